// The walks of both directions: the descriptors of their parse functions, the
// parse families that take them, and the steps both walks share.  Generated
// walk sources include this.
#ifndef YMAP_WALK_H
#define YMAP_WALK_H

#include <cstdint>

#include "ymap_bound.h"
#include "ymap_compiler.h"
#include "ymap_handlers.h"
#include "zel_map.h"

// ---- both walks ---------------------------------------------------------

// "Failed to get subtrees!" and "End", for a count without an array; false.
[[gnu::cold, gnu::noinline]] bool ymap_children_failed(zel_map_ctx *ctx, const char *trace_name,
                                                       uint32_t *failed_word, uint32_t *failed_end_word);

// The node's child array and count, none without ZEL_NODE_HAS_CHILDREN;
// false, after "Failed to get subtrees!" and "End", for a count without an
// array, unless `array_may_wait`: a list of a plain request leaves that to its
// child walk, since a record the host pushes during the list handler stands
// in for the node's children.
inline bool ymap_children_of(zel_map_ctx *ctx, const char *trace_name, const zel_map_node *node,
                             zel_map_node **children, uint32_t *count, uint32_t *failed_word,
                             uint32_t *failed_end_word, bool array_may_wait = false) {
    const bool has = (node->node_flags & ZEL_NODE_HAS_CHILDREN) != 0;
    *children = has ? node->children : nullptr;
    *count = has ? node->child_count : 0;
    if (*count == 0 || *children != nullptr || array_may_wait) [[likely]]
        return true;
    return ymap_children_failed(ctx, trace_name, failed_word, failed_end_word);
}

// An entry point's check beside its container's: the request and its kind,
// which both walks read, are the host's to hand in.  A null ctx passes, for
// the container's first log point to assert.
inline bool ymap_request_missing(const zel_map_ctx *ctx) {
    return ctx != nullptr && (ctx->request == nullptr || ctx->request->req_info == nullptr);
}

// An entry point's answer to a missing request: "Start" and "Invalid
// arguments passed!" at its own log points, as for a missing node.
[[gnu::cold, gnu::noinline]] uint32_t ymap_entry_refused(zel_map_ctx *ctx, const char *trace_name,
                                                         uint32_t *start_word, uint32_t *invalid_word);

// The entry point of either walk: the request checked, then the top container
// by its family's routine like any other.  A call around the routine, not a
// check flattened into it, so that the code every other container runs stays
// as it is.  The slots are the container family's "Start" and
// invalid-arguments ones.
template <class Desc>
inline uint32_t ymap_parse_top(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out, const Desc &d,
                               uint32_t (*container)(zel_map_ctx *, zel_map_node *, zel_datatree *, const Desc &),
                               uint32_t start_slot, uint32_t invalid_slot) {
    if (ymap_request_missing(ctx)) [[unlikely]]
        return ymap_entry_refused(ctx, d.trace_name, &d.log_words[start_slot], &d.log_words[invalid_slot]);
    return container(ctx, node, out, d);
}

// Where the search below starts, given `next`, the schema child after the
// last match: children mostly come in schema order, and a list's entries one
// after another with their tag at one address, so a child whose tag is its
// elder sibling's (`again`) starts at the last match.
constexpr uint32_t ymap_schema_child_start(bool again, uint32_t next, uint32_t count) {
    return !again ? next : next > 0 ? next - 1 : count - 1;
}

// The schema child after schema[s], of `count`, wrapping round.
constexpr uint32_t ymap_schema_child_after(uint32_t s, uint32_t count) { return s + 1 < count ? s + 1 : 0; }

// The first of `left` schema children (of `count`, in test order) from
// schema[s] on, wrapping round, that `tag` names, or null; moves `*next`
// past the match.
template <class Child>
YMAP_INLINE const Child *ymap_schema_child_search(const Child *schema, uint32_t count, const char *tag,
                                                 uint32_t s, uint32_t left, uint32_t *next) {
    for (; left != 0; left--) {
        if (zel_map_do_these_match(tag, schema[s].tag)) {
            *next = ymap_schema_child_after(s, count);
            return &schema[s];
        }
        s = ymap_schema_child_after(s, count);
    }
    return nullptr;
}

// The schema child (of `count`) that the tag of `child` names, or null
// (`has_elder`: child[-1] is its elder sibling); moves `*next` past the
// match.  The search goes on from its start in order, wrapping round.  The
// generator refuses two siblings of one tag, so any order finds the child a
// scan in test order finds.  The first schema child is tried apart: it is
// mostly the one, and a loop of one turn would hold the registers the
// caller's loop wants across the call.
template <class Child>
YMAP_INLINE const Child *ymap_schema_child_of(const Child *schema, uint32_t count, const zel_map_node *child,
                                             bool has_elder, uint32_t *next) {
    if (count == 0)
        return nullptr;
    const char *tag = child->tag;
    const uint32_t s = ymap_schema_child_start(has_elder && tag == child[-1].tag, *next, count);
    if (zel_map_do_these_match(tag, schema[s].tag)) [[likely]] {
        *next = ymap_schema_child_after(s, count);
        return &schema[s];
    }
    return ymap_schema_child_search(schema, count, tag, ymap_schema_child_after(s, count), count - 1, next);
}

// A prefetch of the walks, none in a build with YMAP_NO_PREFETCH (the CMake
// option OCBGP_NO_PREFETCH), to time what it wins.
#ifdef YMAP_NO_PREFETCH
#define YMAP_PREFETCH(address) ((void)(address))
#else
#define YMAP_PREFETCH(address) __builtin_prefetch(address)
#endif

// Asks memory early for the child array of the sibling two after children[i]:
// in a long list the walk of one entry then hides the wait for the next ones'.
// The OpenConfig walk's only: in the native walk it costs 3 to 12 % on a
// tree laid out in order, where the hardware fetches the next entries
// itself, though it wins up to a fifth on one scattered over the heap.
inline void ymap_prefetch_ahead(const zel_map_node *children, uint32_t i, uint32_t count) {
    if (i + 2 < count)
        YMAP_PREFETCH(children[i + 2].children);
}

// ---- native-to-OpenConfig walk -------------------------------------------

typedef uint32_t (*ymap_vo_parse_fn)(zel_map_ctx *, zel_map_node *, zel_datatree *);

// One schema child of a container or list entry, in test order.
struct ymap_vo_schema_child {
    const char *tag;        // as the native model spells it
    ymap_vo_parse_fn parse;
    bool is_list;           // a list entry's YMAP_ERR_WHEN_FALSE is 0 to its parent
};

// What a container or list entry walks its children with.
struct ymap_vo_children {
    const ymap_vo_schema_child *schema;
    uint32_t count;
    ymap_vo_parse_fn hook;  // takes what no schema child takes, if foreign
};

struct ymap_vo_container_desc {
    const char *trace_name;
    ymap_cont_fn handler;
    ymap_vo_children children;
    uint32_t *log_words;    // YMAP_CONT_PARSE_LP_COUNT
    ymap_bound<ymap_cont_fn> bound;
};

struct ymap_vo_list_desc {
    const char *trace_name;
    ymap_node_fn handler;
    const char *list_path;  // absolute native path, announced to the host
    ymap_vo_children children;
    uint32_t *log_words;    // YMAP_LIST_PARSE_LP_COUNT
    ymap_bound<ymap_node_fn> bound;
};

struct ymap_vo_leaf_desc {
    const char *trace_name;
    ymap_node_fn handler;
    uint32_t *log_words;    // YMAP_LEAF_LP_COUNT
    ymap_bound<ymap_node_fn> bound;
};

struct ymap_vo_hook_desc {
    const char *trace_name; // the hook's strong name
    uint32_t *log_words;    // YMAP_LEAF_LP_COUNT
};

enum : uint32_t { YMAP_CONT_PARSE_LP_COUNT = 7, YMAP_LIST_PARSE_LP_COUNT = 9 };

// Each instantiated for the handler families its nodes are bound to
// (ymap_run), as the generator lists them.
template <ymap_run R>
uint32_t ymap_vo_parse_container(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                                 const ymap_vo_container_desc &d);
// The top container's: the entry point, the container family after
// ymap_request_missing.
template <ymap_run R>
uint32_t ymap_vo_parse_top(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                           const ymap_vo_container_desc &d);
template <ymap_run R>
uint32_t ymap_vo_parse_list_entry(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                                  const ymap_vo_list_desc &d);
template <ymap_run R>
uint32_t ymap_vo_parse_leaf(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                            const ymap_vo_leaf_desc &d);
uint32_t ymap_vo_augment_hook(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                              const ymap_vo_hook_desc &d);

// ---- OpenConfig-to-native walk -------------------------------------------

// A leaf parse function: its handler, by the name the walk calls and as
// bound when generated.
struct ymap_ov_leaf_desc {
    const char *trace_name;
    ymap_node_fn handler;
    uint32_t *log_words; // YMAP_LEAF_LP_COUNT
    ymap_bound<ymap_node_fn> bound;
};

// One routine per marking rule of the leaf, each for the families its
// handler may be bound to.
template <ymap_run R>
uint32_t ymap_ov_parse_plain_leaf(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                                  const ymap_ov_leaf_desc &d);
template <ymap_run R>
uint32_t ymap_ov_parse_key_leaf(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                                const ymap_ov_leaf_desc &d);
template <ymap_run R>
uint32_t ymap_ov_parse_leaf_list(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                                 const ymap_ov_leaf_desc &d);

// One schema child of a container or list entry, in test order.
struct ymap_ov_schema_child {
    const char *tag;
    ymap_node_fn parse;
};

// What a container or list entry walks its children with.  A keyed list's
// key leaf is its first schema child.
struct ymap_ov_children {
    const ymap_ov_schema_child *schema;
    uint32_t count;
    ymap_node_fn hook; // takes a foreign child, and the node after each expansion
};

enum : uint32_t {
    YMAP_OV_CONT_PARSE_LP_COUNT = 7,
    YMAP_OV_ROUTE_LIST_LP_COUNT = 9,
    YMAP_OV_KEYED_LIST_LP_COUNT = 11, // the route list's, and the leafref check's two
};

struct ymap_ov_container_desc {
    const char *trace_name;
    ymap_cont_fn handler;
    ymap_ov_children children;
    uint32_t *log_words; // YMAP_OV_CONT_PARSE_LP_COUNT
    ymap_bound<ymap_cont_fn> bound;
};

struct ymap_ov_list_desc {
    const char *trace_name;
    ymap_node_fn handler;
    const char *list_path; // absolute OpenConfig path, announced to the host
    ymap_ov_children children;
    uint32_t *log_words; // YMAP_OV_ROUTE_LIST_LP_COUNT or YMAP_OV_KEYED_LIST_LP_COUNT
    ymap_bound<ymap_node_fn> bound;
};

struct ymap_ov_hook_desc {
    const char *trace_name; // the hook's strong name
    uint32_t *log_words;    // YMAP_LEAF_LP_COUNT
};

template <ymap_run R>
uint32_t ymap_ov_parse_container(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                                 const ymap_ov_container_desc &d);
// The top container's: the entry point, the container family after
// ymap_request_missing.
template <ymap_run R>
uint32_t ymap_ov_parse_top(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                           const ymap_ov_container_desc &d);
// A list whose entries the walk takes as they come: the route lists.
template <ymap_run R>
uint32_t ymap_ov_parse_route_list(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                                  const ymap_ov_list_desc &d);
// A list whose key leaf the walk checks, marks and adds.
template <ymap_run R>
uint32_t ymap_ov_parse_keyed_list(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                                  const ymap_ov_list_desc &d);
uint32_t ymap_ov_augment_hook(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                              const ymap_ov_hook_desc &d);

#endif // YMAP_WALK_H
