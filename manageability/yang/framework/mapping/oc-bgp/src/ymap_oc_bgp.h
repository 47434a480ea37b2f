// Internal header of the oc-bgp mapping library: result codes, namespaces,
// log points and the records the generated tables are made of.  Generated
// sources include this.  Of the generated files, hand-written sources include
// only the lists of parse families to instantiate (*_parse_families.inc),
// each at the end of the walk source that defines those families.
#ifndef YMAP_OC_BGP_H
#define YMAP_OC_BGP_H

#include <cstddef>
#include <cstdint>

#include "zel_map.h"

#define YMAP_EXPORT extern "C" __attribute__((visibility("default")))

// Bumped whenever the records below change shape; generated sources check it.
#define YMAP_GEN_FORMAT 1

// ---- inlining -------------------------------------------------------------

// A step of the walks, inlined wherever it is taken.
#define YMAP_INLINE [[gnu::always_inline]] inline
// A parse family compiled as one function with every step it takes, its
// child loop among them: only host calls, what is never inlined (the cold
// log routines) and the handlers and parse functions it calls through its
// tables stay calls.
#define YMAP_FLATTEN [[gnu::flatten]]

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

// The trace texts come first, then the error texts.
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

// Known where the log point stands, so that its gate needs no table.
constexpr uint32_t ymap_log_level(ymap_log_id id) {
    return id < ymap_log_id::invalid_args ? YMAP_LEVEL_TRACE : YMAP_LEVEL_ERROR;
}

// Locks stderr, prints the assertion line and aborts.
[[noreturn, gnu::cold, gnu::noinline]] void ymap_assert_failed(const char *file, int line, const char *expr);

// What a channel does once its gate is open, kept out of the walk's way:
// never inlined, not even into a flattened family, whose frame would then
// hold the trace line's buffer.
[[gnu::cold, gnu::noinline]] void ymap_log_write(zel_map_ctx *ctx, ymap_log_id id, uint32_t *filter_word);
[[gnu::cold, gnu::noinline]] void ymap_log_trace(zel_map_ctx *ctx, const char *func, int line,
                                                 ymap_log_id id);

// One log point: asserts ctx, then feeds the filtered log and the trace
// buffer.  file and line are those of the call (YMAP_LOG).  Inline, so that
// a quiet log point costs one host call and one test; the name and the word
// are read only once a gate is open, so the walk keeps no registers for them.
template <class Func, class Word>
YMAP_INLINE void ymap_log_point(zel_map_ctx *ctx, Func func, const char *file, int line, ymap_log_id id,
                                Word filter_word) {
    if (ctx == nullptr) [[unlikely]]
        ymap_assert_failed(file, line, "NULL != ctx");
    // The second assertion of the convention, "NULL != (&((ctx)->_debug_ctx))",
    // cannot fail once ctx is known to be non-null.
    if (zel_debug_should_log(&ctx->_debug_ctx, ymap_log_level(id)) != 0) [[unlikely]]
        ymap_log_write(ctx, id, filter_word());
    if (ctx->trace_on != 0) [[unlikely]]
        ymap_log_trace(ctx, func(), line, id);
}

#define YMAP_LOG(ctx, func, id, word)                                                  \
    ymap_log_point((ctx), [&] { return (func); }, __FILE__, __LINE__, ymap_log_id::id, \
                   [&] { return (word); })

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

// Log filter words: module data, all bits set at load, never read by us.
template <std::size_t N>
struct ymap_log_words {
    uint32_t w[N];
    constexpr ymap_log_words() : w{} {
        for (auto &x : w)
            x = 0xffffffffu;
    }
};

// ---- request kinds ------------------------------------------------------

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

// ---- results --------------------------------------------------------------

// Of several results, the first failure, else the last one.
inline uint32_t ymap_first_failure(uint32_t kept, uint32_t next) { return kept != YMAP_OK ? kept : next; }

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
// The OpenConfig walk's only: in the native walk it cost 3 to 12 % on a
// tree laid out in order, where the hardware fetches the next entries
// itself, though it won up to a fifth on one scattered over the heap.
inline void ymap_prefetch_ahead(const zel_map_node *children, uint32_t i, uint32_t count) {
    if (i + 2 < count)
        YMAP_PREFETCH(children[i + 2].children);
}

// ---- handlers of both directions ------------------------------------------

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

// Log point slots of each family: how many, and which log points take them.
enum : uint32_t {
    YMAP_CONT_LP_COUNT = 5,    // Start, invalid, No subtrees, No mapping, End
    YMAP_LEAF_LP_COUNT = 3,    // Start, invalid, End
    YMAP_END_LP_COUNT = 1,     // End
    YMAP_OV_WHEN_LP_COUNT = 6, // the container's, and the End after a failed check
    YMAP_OV_NHOP_LP_COUNT = 2, // invalid, End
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

// ---- handlers run in place of their call ------------------------------------

// The handler a walk's handler name is bound to at generation: its function
// and the descriptor its family routine takes.  A parse function runs that
// routine in line while the name is still bound to that function, that is
// unless hand-written code linked into the library defines the name; then,
// and without `fn`, it calls the name.
template <class Fn>
struct ymap_bound {
    Fn fn;
    const ymap_handler_desc *desc;
};

// The family routine a parse function runs for its bound handler.
enum class ymap_run : uint8_t {
    call,        // none: the handler is called
    end_only,    // ymap_end_only_handler
    accept,      // ymap_accept_handler
    list,        // ymap_list_handler
    container,   // ymap_container_handler (container handlers only)
    vo_value,    // ymap_vo_leaf_handler
    ov_value,    // ymap_ov_leaf_handler
    ov_unmapped, // ymap_ov_unmapped_leaf_handler
};

// The family routine R of a bound handler; `count` for container handlers.
template <ymap_run R>
YMAP_INLINE uint32_t ymap_bound_routine(zel_map_ctx *ctx, zel_map_node *node, uint32_t count,
                                        zel_datatree *out, const ymap_handler_desc &d) {
    if constexpr (R == ymap_run::end_only)
        return ymap_end_only_handler(ctx, d);
    else if constexpr (R == ymap_run::accept)
        return ymap_accept_handler(ctx, node, out, d);
    else if constexpr (R == ymap_run::list)
        return ymap_list_handler(ctx, node, out, d);
    else if constexpr (R == ymap_run::container)
        return ymap_container_handler(ctx, node, count, out, d);
    else if constexpr (R == ymap_run::vo_value)
        return ymap_vo_leaf_handler(ctx, node, out, d);
    else if constexpr (R == ymap_run::ov_value)
        return ymap_ov_leaf_handler(ctx, node, out, d);
    else
        return ymap_ov_unmapped_leaf_handler(ctx, node, out, d);
}

// A leaf or list handler, by its name `handler` bound as `b` says.
template <ymap_run R>
YMAP_INLINE uint32_t ymap_node_handler(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                                       ymap_node_fn handler, const ymap_bound<ymap_node_fn> &b) {
    static_assert(R != ymap_run::container, "a container family for a node handler");
    if constexpr (R != ymap_run::call)
        if (handler == b.fn)
            return ymap_bound_routine<R>(ctx, node, 0, out, *b.desc);
    return handler(ctx, node, out);
}

// A container handler, likewise.
template <ymap_run R>
YMAP_INLINE uint32_t ymap_cont_handler(zel_map_ctx *ctx, zel_map_node *node, uint32_t count,
                                       zel_datatree *out, ymap_cont_fn handler,
                                       const ymap_bound<ymap_cont_fn> &b) {
    static_assert(R == ymap_run::call || R == ymap_run::end_only || R == ymap_run::accept ||
                      R == ymap_run::container,
                  "a node family for a container handler");
    if constexpr (R != ymap_run::call)
        if (handler == b.fn)
            return ymap_bound_routine<R>(ctx, node, count, out, *b.desc);
    return handler(ctx, node, count, out);
}

// An instantiation of a parse family for handlers bound to family `run`: the
// generated lists of parse families are made of these.
#define YMAP_PARSE_FAMILY(routine, desc, run)                                                   \
    template uint32_t routine<ymap_run::run>(zel_map_ctx *, zel_map_node *, zel_datatree *, \
                                             const desc &);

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
template <ymap_run R>
uint32_t ymap_vo_parse_list_entry(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                                  const ymap_vo_list_desc &d);
template <ymap_run R>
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

// A route level's wrapper of oc_bgp_nhop_map: (ctx, path entries, table).
typedef uint32_t (*ymap_ov_nhop_wrapper_fn)(zel_map_ctx *, uint32_t, oc_bgp_nhop_entry *);

// The longest next-hop path table: two path entries and the terminator.
enum : uint32_t { YMAP_NHOP_TABLE_MAX = 3 };

// A next-hop handler: its route level's table template, which it copies
// per call, and the wrapper that enables entries of the copy.
struct ymap_ov_nhop_desc {
    const char *trace_name;
    const oc_bgp_nhop_entry *table; // the template, terminator included
    uint32_t table_size;            // entries of the template
    uint32_t paths;                 // path entries, the ones added when enabled
    ymap_ov_nhop_wrapper_fn wrapper;
    uint32_t *log_words; // YMAP_OV_NHOP_LP_COUNT
};

uint32_t ymap_ov_nexthop_handler(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                                 const ymap_ov_nhop_desc &d);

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

// Every internal parse function of the walk by its trace name, for white-box
// tests that link the library as a static archive.
struct ymap_ov_parse_entry {
    const char *name;
    ymap_node_fn fn;
    const char *family; // container, route-list, keyed-list, or the leaf's marking rule
};
extern const ymap_ov_parse_entry ymap_ov_parse_index[];
extern const std::size_t ymap_ov_parse_index_size;

#endif // YMAP_OC_BGP_H
