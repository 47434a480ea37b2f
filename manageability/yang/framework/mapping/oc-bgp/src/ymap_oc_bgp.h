// Internal header of the oc-bgp mapping library: result codes, namespaces,
// log points and the records the generated tables are made of.  Generated
// sources include this; hand-written sources never include generated ones.
#ifndef YMAP_OC_BGP_H
#define YMAP_OC_BGP_H

#include <cstddef>
#include <cstdint>

#include "zel_map.h"

#define YMAP_EXPORT extern "C" __attribute__((visibility("default")))

// Bumped whenever the records below change shape; generated sources check it.
#define YMAP_GEN_FORMAT 1

// ---- result codes --------------------------------------------------------

enum : uint32_t {
    YMAP_OK = 0,
    YMAP_RC_NO_MAPPING = 51,
    YMAP_ERR_NO_SUBTREES = 0xaaf29e00u,
    YMAP_ERR_INVALID_ARGS = 0xaaf2a000u,
    YMAP_ERR_UNSUPPORTED_TAG = 0xaaf2e600u,
    YMAP_ERR_WHEN_FALSE = 0xaaf2ec00u,
    YMAP_ERR_AUGMENT_ADD = 0xaaf2ee00u,
};

// ---- namespaces ----------------------------------------------------------

#define YMAP_NATIVE_NS "http://norvane.example/ns/yang/Norvane-Velanos-ipv4-bgp-oc-oper"
#define YMAP_OC_RIB_BGP_NS "http://openconfig.net/yang/rib/bgp"
#define YMAP_OC_RIB_BGP_TYPES_NS "http://openconfig.net/yang/bgp-types"

#define YMAP_MEMTAG_MAP "ZEL MAP"
#define YMAP_MEMTAG_TYPES_NS "ZEL OC-BGP-TYPES NS"

// ---- log points ----------------------------------------------------------

enum class ymap_log_id : uint8_t {
    start,
    end,
    no_subtrees,
    no_mapping,
    unsupported_ignored,
    when_no_input,
    invalid_args,
    failed_subtrees,
    tag_unavailable,
    no_keys,
    unsupported_tag,
    leafref_failed,
    identityref_failed,
    peak_level_failed,
};

enum : uint32_t { YMAP_LEVEL_ERROR = 0, YMAP_LEVEL_TRACE = 3 };

struct ymap_log_text {
    uint32_t level;         // level asked of zel_debug_should_log
    const char *log_format; // filtered-log text, "%p" takes ctx
    const char *text;       // the bare text, for the trace-buffer line
};

const ymap_log_text &ymap_log_text_of(ymap_log_id id);

// One log point: asserts ctx, then feeds the filtered log and the trace
// buffer.  file and line are those of the call (YMAP_LOG).
void ymap_log_point(zel_map_ctx *ctx, const char *func, const char *file, int line,
                    ymap_log_id id, uint32_t *filter_word);

#define YMAP_LOG(ctx, func, id, word) \
    ymap_log_point((ctx), (func), __FILE__, __LINE__, ymap_log_id::id, (word))

// "Start", then the argument check of every function that takes a node and
// an output tree: a missing one is logged and answered, with no "End".
#define YMAP_START_CHECK_ARGS_RET(ctx, func, node, out, start_word, invalid_word) \
    do {                                                                           \
        YMAP_LOG(ctx, func, start, start_word);                                    \
        if ((node) == nullptr || (out) == nullptr) {                               \
            YMAP_LOG(ctx, func, invalid_args, invalid_word);                       \
            return YMAP_ERR_INVALID_ARGS;                                          \
        }                                                                          \
    } while (0)

// Locks stderr, prints the assertion line and aborts.
[[noreturn]] void ymap_assert_failed(const char *file, int line, const char *expr);

// Log filter words: module data, all bits set at load, never read by us.
template <std::size_t N>
struct ymap_log_words {
    uint32_t w[N];
    constexpr ymap_log_words() : w{} {
        for (auto &x : w)
            x = 0xffffffffu;
    }
};

// ---- native-to-OpenConfig handlers ---------------------------------------

// One generated handler (or default handler) of the native-to-OpenConfig
// direction.  Its family is the routine its shim calls.
struct ymap_vo_handler_desc {
    const char *trace_name; // strong name, or the default handler's own name
    const char *target;     // OpenConfig path; null when the node has none
    uint32_t multi;         // add's multi: 1 for list entries and leaf-list members
    uint32_t *log_words;    // one per log point of the family
};

// Log point slots of each family, in the order they stand in the routine.
enum : uint32_t { YMAP_CONT_LP_COUNT = 5, YMAP_LEAF_LP_COUNT = 3, YMAP_DEFAULT_LP_COUNT = 1 };

uint32_t ymap_vo_container_handler(zel_map_ctx *ctx, zel_map_node *node, uint32_t count,
                                   zel_datatree *out, const ymap_vo_handler_desc &d);
uint32_t ymap_vo_list_handler(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                              const ymap_vo_handler_desc &d);
// Value leaf and leaf-list value handlers (d.multi tells them apart).
uint32_t ymap_vo_leaf_handler(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                              const ymap_vo_handler_desc &d);
uint32_t ymap_vo_unmapped_leaf_handler(zel_map_ctx *ctx, zel_map_node *node,
                                       zel_datatree *out, const ymap_vo_handler_desc &d);
uint32_t ymap_vo_default_handler(zel_map_ctx *ctx, const ymap_vo_handler_desc &d);

// Handler signatures, as the walk calls them.
typedef uint32_t (*ymap_vo_cont_fn)(zel_map_ctx *, zel_map_node *, uint32_t, zel_datatree *);
typedef uint32_t (*ymap_vo_node_fn)(zel_map_ctx *, zel_map_node *, zel_datatree *);

// Generated AFI container handlers the hand-written overrides wrap.
extern "C" {
uint32_t __ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_cont_lvla_ocbgp_afisafitable_ipv4unicast(
    zel_map_ctx *ctx, zel_map_node *node, uint32_t count, zel_datatree *out);
uint32_t __ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_cont_lvla_ocbgp_afisafitable_ipv6unicast(
    zel_map_ctx *ctx, zel_map_node *node, uint32_t count, zel_datatree *out);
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
    ymap_vo_cont_fn handler;
    ymap_vo_children children;
    uint32_t *log_words;    // YMAP_CONT_PARSE_LP_COUNT
};

struct ymap_vo_list_desc {
    const char *trace_name;
    ymap_vo_node_fn handler;
    const char *list_path;  // absolute native path, announced to the host
    ymap_vo_children children;
    uint32_t *log_words;    // YMAP_LIST_PARSE_LP_COUNT
};

struct ymap_vo_leaf_desc {
    const char *trace_name;
    ymap_vo_node_fn handler;
    uint32_t *log_words;    // YMAP_LEAF_LP_COUNT
};

struct ymap_vo_hook_desc {
    const char *trace_name; // the hook's strong name
    uint32_t *log_words;    // YMAP_LEAF_LP_COUNT
};

enum : uint32_t { YMAP_CONT_PARSE_LP_COUNT = 7, YMAP_LIST_PARSE_LP_COUNT = 9 };

uint32_t ymap_vo_parse_container(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                                 const ymap_vo_container_desc &d);
uint32_t ymap_vo_parse_list_entry(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                                  const ymap_vo_list_desc &d);
uint32_t ymap_vo_parse_leaf(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                            const ymap_vo_leaf_desc &d);
uint32_t ymap_vo_augment_hook(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                              const ymap_vo_hook_desc &d);

// ---- next-hop path tables ------------------------------------------------

typedef const char *(*ymap_node_value_fn)(zel_map_node *node);

struct oc_bgp_nhop_entry {
    char path[250];
    char ns[102];
    ymap_node_value_fn get_value;
    int32_t enabled;
    uint32_t add_flag;
    char aux_text[256];
};

static_assert(sizeof(YMAP_NATIVE_NS) <= sizeof(oc_bgp_nhop_entry::ns),
              "native namespace must fit a next-hop entry");

#endif // YMAP_OC_BGP_H
