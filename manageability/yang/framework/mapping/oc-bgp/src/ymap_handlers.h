// Handler families of both directions: the descriptors of the generated
// handlers and the family routines their one-line shims call, and what
// handlers and walks ask of a request.  Generated handler sources include
// this.
#ifndef YMAP_HANDLERS_H
#define YMAP_HANDLERS_H

#include <cstdint>

#include "ymap_compiler.h"
#include "ymap_log.h"
#include "ymap_oc_bgp_api.h"
#include "zel_map.h"

// Bumped whenever a record the generated tables are made of changes shape
// (the descriptors, here and in ymap_walk.h and ymap_nhop.h, and the
// next-hop entry); generated sources check it.
#define YMAP_GEN_FORMAT 1

// ---- the request ----------------------------------------------------------

// Memory tags of the strings the library hands the host.
#define YMAP_MEMTAG_MAP "ZEL MAP"
#define YMAP_MEMTAG_TYPES_NS "ZEL OC-BGP-TYPES NS"

inline uint32_t ymap_request_kind(const zel_map_ctx *ctx) {
    return ctx->request->req_info->request_kind;
}

// The kinds of a plain request: their values are mapped and their subtree
// filter is kept.
inline bool ymap_plain_request(uint32_t kind) {
    return kind == ZEL_REQUEST_KIND_0 || kind == ZEL_REQUEST_KIND_10;
}

// The one kind whose children the walks hand to their schema children.
inline bool ymap_dispatches_children(const zel_map_request *rq) {
    return rq->req_info->request_kind == ZEL_REQUEST_KIND_10;
}

// Of several results, the first failure, else the last one.
inline uint32_t ymap_first_failure(uint32_t kept, uint32_t next) { return kept != YMAP_OK ? kept : next; }

// ---- handlers -------------------------------------------------------------

// Handler signatures, as the walks call them.
typedef uint32_t (*ymap_cont_fn)(zel_map_ctx *, zel_map_node *, uint32_t, zel_datatree *);
typedef uint32_t (*ymap_node_fn)(zel_map_ctx *, zel_map_node *, zel_datatree *);

// One generated handler (or default handler).  Its family is the routine its
// shim calls.
struct ymap_handler_desc {
    const char *trace_name; // strong name, or the default handler's own name
    const char *target;     // path in the other model; null when the node has none
    const char *ns;         // the other model's namespace, for the add
    uint32_t multi;         // add's multi: 1 for list entries and leaf-list members
    uint32_t *log_words;    // one per log point of the family
};

// Log point slots of each family beyond the leaves' (YMAP_LEAF_LP_COUNT):
// how many, and which log points take them.
enum : uint32_t {
    YMAP_CONT_LP_COUNT = 5,    // Start, invalid, No subtrees, No mapping, End
    YMAP_END_LP_COUNT = 1,     // End
    YMAP_OV_WHEN_LP_COUNT = 6, // the container's, and the End after a failed check
};

// The target when handed no children, else nothing.
uint32_t ymap_container_handler(zel_map_ctx *ctx, zel_map_node *node, uint32_t count,
                                zel_datatree *out, const ymap_handler_desc &d);
// The target list entry, tied to its node when that is being deleted.
uint32_t ymap_list_handler(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                           const ymap_handler_desc &d);
// Checks its arguments, adds nothing and answers 0.
uint32_t ymap_accept_handler(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                             const ymap_handler_desc &d);
// Checks nothing, adds nothing and answers 0.
uint32_t ymap_end_only_handler(zel_map_ctx *ctx, const ymap_handler_desc &d);

// Native-to-OpenConfig value leaf and leaf-list value handlers (d.multi
// tells them apart).
uint32_t ymap_vo_leaf_handler(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                              const ymap_handler_desc &d);

// OpenConfig-to-native leaf and leaf-list handlers: the value for request
// kinds 0 and 10 only.
uint32_t ymap_ov_leaf_handler(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                              const ymap_handler_desc &d);
// Checks its arguments, adds nothing and answers YMAP_RC_NO_MAPPING.
uint32_t ymap_ov_unmapped_leaf_handler(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                                       const ymap_handler_desc &d);

typedef uint32_t (*ymap_ov_when_fn)(zel_map_ctx *, zel_map_node *);

// An AFI container: its `when` check first, then the container rule.
struct ymap_ov_when_desc {
    const char *trace_name;
    const char *target;
    ymap_ov_when_fn when;
    uint32_t *log_words; // YMAP_OV_WHEN_LP_COUNT
};

uint32_t ymap_ov_when_container_handler(zel_map_ctx *ctx, zel_map_node *node, uint32_t count,
                                        zel_datatree *out, const ymap_ov_when_desc &d);

// A leaf whose hand-written mapping picks the target.
struct ymap_ov_mapping_desc {
    const char *trace_name;
    ymap_node_fn mapping;
    uint32_t *log_words; // YMAP_LEAF_LP_COUNT
};

uint32_t ymap_ov_mapping_leaf_handler(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                                      const ymap_ov_mapping_desc &d);

// Generated AFI container handlers the hand-written overrides wrap.
extern "C" {
uint32_t __ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_cont_lvla_ocbgp_afisafitable_ipv4unicast(
    zel_map_ctx *ctx, zel_map_node *node, uint32_t count, zel_datatree *out);
uint32_t __ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_cont_lvla_ocbgp_afisafitable_ipv6unicast(
    zel_map_ctx *ctx, zel_map_node *node, uint32_t count, zel_datatree *out);
}

#endif // YMAP_HANDLERS_H
