/*
 * zel_map.h - the ZEL mapping framework as a mapping library sees it.
 *
 * Records are declared in the order the framework lays them out; only the
 * fields a mapping library touches are named, the rest of each record is the
 * framework's own.  The calls below are provided by the host process (the
 * framework and the platform), never by the mapping library: the library
 * leaves them undefined and binds them when it is loaded, so a host defines
 * every one of them where the loader finds it (docs/host.md).
 *
 * Each call is made on the thread that called the entry point.  Most take
 * the walk's ctx; zel_map_do_these_match, zel_map_is_request_add/_delete,
 * zel_strdup, ret_nc_zel_trace_index_incr and the address-resolution calls
 * do not, so whatever of the walk they need is per-thread host state.
 *
 * Must stay valid C11 and C++.
 */
#ifndef ZEL_MAP_H
#define ZEL_MAP_H

#include <stdint.h>
#include <netdb.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- constants ---------------------------------------------------------- */

/* zel_map_add_to_node_hierarchy kinds: a container, a list entry */
#define ZEL_HIER_CONTAINER 1u
#define ZEL_HIER_LIST 2u

/* zel_map_node.node_flags, which the host sets on every input node. */
/* `value` holds the node's value.  A request leaf with it is a content
 * match, one without a selection: the flag decides, `value` is what is
 * mapped. */
#define ZEL_NODE_HAS_VALUE 0x02u
/* `operation` holds the node's edit operation (is_request_add/_delete,
 * ctx->list_operation).  Operation replace is read from `operation` alone:
 * leave it ZEL_OP_NONE on a node without one. */
#define ZEL_NODE_HAS_OPERATION 0x10u
/* `children` and `child_count` are valid.  Without it a node has no
 * children, whatever those fields hold: a native node maps nothing below it
 * (and answers YMAP_OK), a request node counts as given without children
 * and is expanded whole. */
#define ZEL_NODE_HAS_CHILDREN 0x40u

/* zel_map_node.node_flags2: set by the library, ZEL_NODE2_LIST_KEY on the
 * key leaves it walks or adds, ZEL_NODE2_VALUE_NS with value_ns on the
 * afi-safi-name key it adds */
#define ZEL_NODE2_LIST_KEY 0x02u
#define ZEL_NODE2_VALUE_NS 0x10u

/* zel_map_node.map_flags: set by the OpenConfig-to-native walk on each
 * request node it maps, with mapped_kind */
#define ZEL_NODE_MAPPED 0x02u

/* zel_map_node.mapped_kind (6: a leaf given with a value) */
#define ZEL_MAPPED_LEAF 1
#define ZEL_MAPPED_LEAF_LIST 2
#define ZEL_MAPPED_CONTAINER 3
#define ZEL_MAPPED_LIST_ENTRY 4
#define ZEL_MAPPED_CONTENT_MATCH 6

/* zel_map_node.operation (edit operations of a request) */
#define ZEL_OP_NONE 0
#define ZEL_OP_REPLACE 1
#define ZEL_OP_CREATE 2
#define ZEL_OP_MERGE 3
#define ZEL_OP_DELETE 4
#define ZEL_OP_REMOVE 5

/* zel_map_request.replace_pass: FIRST while a node with operation replace is
 * walked as deleted, SECOND while a container is walked again as given (a
 * list entry's second pass shows neither) */
#define ZEL_REPLACE_FIRST_PASS 0x40
#define ZEL_REPLACE_SECOND_PASS 0x80

/* zel_map_request.filter_state: the subtree filter's notes on the siblings
 * being walked; HAS_CONTENT_MATCH, once a content match was walked, is never
 * cleared by the library */
#define ZEL_FILTER_SELECT_ALL 0x1u
#define ZEL_FILTER_SELECTION_SEEN 0x2u
#define ZEL_FILTER_CONTENT_MATCH_SEEN 0x4u
#define ZEL_FILTER_HAS_CONTENT_MATCH 0x10000u

/* zel_map_req_info.request_kind values a mapping library tests: only 10
 * walks below the top node (any other kind maps the top node alone, its
 * children ignored or, in a request, refused); 0 and 10 map request values
 * and keep the subtree filter; 1 is tested below the top node only */
#define ZEL_REQUEST_KIND_0 0u
#define ZEL_REQUEST_KIND_1 1u
#define ZEL_REQUEST_KIND_10 10u

/* flag word of every trace-buffer line */
#define ZEL_BKTRACE_FLAGS 0x10101000000ULL

/* ---- records, in record order ------------------------------------------- */

typedef struct zel_debug_ctx {
    uint32_t level; /* the framework's own; only its address is passed on */
} zel_debug_ctx;

typedef struct zel_map_req_info {
    uint32_t request_kind;
} zel_map_req_info;

/* One request, the host's.  The host sets the walk fields (replace_pass,
 * list_delete_mode, expanding, filter_state) to 0 before it calls an entry
 * point; while the walk runs they are the walk's: a host call may read them
 * and never writes them (one that sets expanding during an add changes the
 * calls that follow, and leaves it set). */
typedef struct zel_map_request {
    zel_map_req_info *req_info;
    /* a zel_strdup copy of what failed: the tag refused, or "type" for an
     * identity of another module; overwritten, never freed or cleared by the
     * library; meaningful only beside a failure (an expansion ignores what
     * it calls answer, so it may leave one after YMAP_OK) */
    char *error_tag;
    /* not saved around a nested replace: its end clears the enclosing
     * container's ZEL_REPLACE_SECOND_PASS for the rest of that pass.  A
     * route entry has no key, so its first pass skips every child: the
     * delete of a replaced route carries no prefix. */
    int32_t replace_pass;
    uint8_t output_list_counter; /* the host's, grown by zel_add_to_output_list_ctx */
    /* 2 while the handler of a list entry deleted by its keys alone runs, 1
     * while a deleted entry is expanded (also in the second pass of a
     * replaced keyed entry given by its key alone), else 0 */
    int32_t list_delete_mode;
    /* 1 while a node is expanded: the node a call gets is then the expanded
     * one, an ancestor of what the call maps */
    int32_t expanding;
    uint32_t filter_state;
} zel_map_request;

/* One walk's context, the host's: walks that run at once each have their
 * own, and their own request. */
typedef struct zel_map_ctx {
    void *framework; /* the framework's own */
    zel_map_request *request; /* null, or a null req_info: YMAP_ERR_INVALID_ARGS */
    zel_debug_ctx _debug_ctx;
    uint64_t err_log;   /* handed back to _vos_dt_log_filter_adv for error texts */
    uint64_t trc_log;   /* ... and for trace texts */
    uint64_t trace_buf; /* handed back to _bktrace */
    uint32_t trace_on;  /* non-zero: every log point also writes a trace line */
    /* written by the OpenConfig-to-native walk after each list handler that
     * succeeds: the entry's operation with ZEL_NODE_HAS_OPERATION, else 0 */
    int32_t list_operation;
} zel_map_ctx;

/* A node of an input tree (its children a contiguous array), or a node of
 * the output tree the host hands back through out_node.  The host sets tag,
 * value, ns (its module's namespace URI: a child no schema node takes is
 * refused or ignored when of the walk's own namespace, handed to the augment
 * hook otherwise), operation, children, child_count, value_ns (the module of
 * an identity value) and node_flags.  The native-to-OpenConfig walk writes
 * nothing into its input tree.  The OpenConfig-to-native walk marks each
 * request node it maps (mapped_kind, map_flags, is_list_key and
 * ZEL_NODE2_LIST_KEY on keys), and while it walks rewrites operation and
 * children: a node with operation replace is left with ZEL_OP_NONE, and a
 * container walked twice gets its own children back, or, had it
 * ZEL_NODE_HAS_CHILDREN clear, none (children null, child_count 0) with the
 * flag set.  So a request tree is writable and walked by one thread. */
typedef struct zel_map_node {
    const char *tag;
    const char *value;
    const char *ns;
    int32_t operation;
    struct zel_map_node *children;
    uint32_t child_count;
    int32_t mapped_kind;
    uint8_t map_flags;
    uint8_t is_list_key;
    const char *value_ns;
    uint8_t node_flags;
    uint8_t node_flags2;
} zel_map_node;

/* The output tree; opaque to a mapping library. */
typedef struct zel_datatree zel_datatree;

/* Called by the walk for each entry of a record the host pushed (arg 0);
 * what it answers is not judged. */
typedef uint32_t (*zel_itree_callback)(zel_map_ctx *ctx, zel_map_node *entry,
                                       zel_datatree *out, uint32_t arg);

/* One record of the input-tree stack: entries that stand in for a request
 * list entry (one walk of the entry's children per element).  An entry's
 * children and child_count are read as they are, whatever its node_flags. */
typedef struct zel_itree_rec {
    zel_map_node *entries;
    uint32_t count;
    zel_itree_callback callback;
} zel_itree_rec;

/* ---- framework calls ---------------------------------------------------- */

/* Adds a node to the output tree; 0 on success.  Anything else ends the
 * walk with it, but inside an expansion, which ignores what it calls
 * answer, and below a native list entry, which YMAP_ERR_WHEN_FALSE skips.
 * path: absolute in the other model, no keys or prefixes
 * ("/bgp-rib/afi-safis/afi-safi/..." or "/oc-bgp/..."), with ns its
 * namespace.  parent: the entry point's output tree; or a request list entry
 * given without its key, then path is the key leaf's bare name, ns the
 * entry's own, to add the key below that input node.  value: null for none;
 * the host copies what it keeps.  src_node: the input node the added one
 * stands for (a list entry being deleted, the native AFI container, a next
 * hop of a request of a kind other than 0 and 10), else null.  out_node:
 * when not null (*out_node null), the host points it at the added node's
 * record, which the host owns and the library then writes value_ns and
 * node_flags2 (or is_list_key) into; it may leave it null.  multi 1: a new
 * instance of the innermost list or leaf-list on the path
 * (".../routes/route"; ".../community/objects" a new community entry),
 * while later adds below that list go to its newest entry.  add_flag: a
 * next-hop entry's, else 0. */
uint32_t zel_map_datatree_add_path_flagged(zel_map_ctx *ctx, void *parent, const char *path,
                                           const char *ns, const char *value,
                                           zel_map_node *src_node, zel_map_node **out_node,
                                           uint32_t multi, uint32_t add_flag);
/* Non-zero when both strings are there and equal, 0 otherwise (either may
 * be null): tags, namespaces and values.  Not strcmp's sense. */
int zel_map_do_these_match(const char *a, const char *b);

/* Each input container (ZEL_HIER_CONTAINER) and list entry (ZEL_HIER_LIST)
 * the walk enters is pushed, and popped as it leaves it, innermost first;
 * nothing is pushed inside an expansion.  Results are not judged. */
uint32_t zel_map_add_to_node_hierarchy(zel_map_ctx *ctx, zel_map_node *node, uint32_t kind);
uint32_t zel_map_remove_from_node_hierarchy(zel_map_ctx *ctx, zel_map_node *node);
/* Announces the list, by its absolute schema path in the walk's own model,
 * of the list entry just pushed: it is that list's current entry.  Also
 * called inside an expansion, where nothing new is on top.  Non-zero: the
 * entry's handler and children are skipped (a request entry without
 * children is still expanded) and the walk ends with it, but for
 * YMAP_ERR_WHEN_FALSE below a native list, which skips the entry. */
uint32_t zel_map_update_current_list_node(zel_map_ctx *ctx, const char *list_path);

/* Non-zero when the node's operation, with ZEL_NODE_HAS_OPERATION, is create
 * or merge (_add), delete or remove (_delete).  The walk sets operations
 * itself (delete, for a replace's first pass and a deleted entry's records),
 * so answer from the node as it is at the call.  No ctx. */
int zel_map_is_request_add(zel_map_node *node);
int zel_map_is_request_delete(zel_map_node *node);

/* The input-tree stack.  A host may push records while a request list
 * entry's handler runs (from any call it makes): the walk then walks the
 * top one, an entry at a time, and pops all it found pushed when it leaves
 * the list; a host never pops those itself.  The walk pushes one too, the
 * children of an entry given by its keys alone (no callback), and pops it.
 * Results of push, pop and peak are not judged. */
uint32_t zel_map_util_itree_stack_push(zel_map_ctx *ctx, zel_map_node *entries, uint32_t count,
                                       zel_itree_callback callback);
uint32_t zel_map_util_itree_stack_pop(zel_map_ctx *ctx);
/* The top record; asked only after the stack grew. */
uint32_t zel_map_util_itree_stack_peak(zel_map_ctx *ctx, zel_itree_rec **rec);
/* The record at level (1: the first pushed; the walk asks 1 only, while
 * expanding): 0 and *rec null when nothing is pushed, non-zero for a level
 * the stack lacks.  A result with a bit of 0xe0000000, or non-zero without
 * a record, fails the walk. */
uint32_t zel_map_util_itree_stack_peak_level(zel_map_ctx *ctx, uint32_t level,
                                             zel_itree_rec **rec);
/* The depth, which the walk compares before and after each list handler. */
uint32_t zel_map_util_itree_stack_size(zel_map_ctx *ctx);

/* Request kind 1, each key of a request list entry: list_path its absolute
 * OpenConfig path, container "config"; non-zero when the key's value fails
 * its leafref.  Lists are below the top node, which an entry point walks for
 * kind 10 only: defined by every host, called by neither entry point. */
uint32_t zel_map_check_oc_leafref(zel_map_ctx *ctx, const char *list_path, const char *container,
                                  const char *key, zel_map_node *list_node);
/* The value of the request's leaf `leaf` below path (absolute OpenConfig
 * schema path, no keys, of a list or a container below one), at the
 * current list entries: *value (null before the call) set to it, left null
 * when the request has no such leaf or no value there; 0.  The afi-safi-name
 * `when` checks ignore the result; the next-hop mapping adds no next hop for
 * a non-zero one, and both address families for a null value. */
uint32_t zel_map_get_node_info(zel_map_ctx *ctx, const char *path, const char *leaf,
                               const char **value);
/* 0 when the identity the node's value names is of module namespace ns
 * (flags 0): the afi-safi-name key; non-zero refuses the key
 * (YMAP_ERR_UNSUPPORTED_TAG, error_tag "type"). */
uint32_t zel_map_validate_data_ns(zel_map_ctx *ctx, zel_map_node *node, const char *ns,
                                  uint32_t flags);

/* Native-to-OpenConfig: each native list entry is put on the host's output
 * list before its children; a host that puts it there grows
 * request->output_list_counter (8 bits, any change counts), and the walk
 * then takes it off after them.  Results are not judged. */
uint32_t zel_add_to_output_list_ctx(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out);
uint32_t zel_remove_from_output_list_ctx(zel_map_ctx *ctx, zel_map_node *node,
                                         zel_datatree *out);

/* A copy of s the host owns and frees, the library never: error_tag values
 * under mem_tag "ZEL MAP", the afi-safi-name key's value_ns under "ZEL
 * OC-BGP-TYPES NS".  Null: none kept (no error_tag, no value_ns).  No ctx. */
char *zel_strdup(const char *s, const char *mem_tag);

/* At every log point: dbg is &ctx->_debug_ctx, level 0 for error texts, 3
 * for trace texts; non-zero writes the log line. */
int zel_debug_should_log(zel_debug_ctx *dbg, uint32_t level);
/* The number of the next trace line; asked once a line, only with
 * ctx->trace_on set.  No ctx. */
uint32_t ret_nc_zel_trace_index_incr(void);

/* ---- platform calls ----------------------------------------------------- */

/* netdb.h declares it only under POSIX feature macros; a strict C11 includer
 * still needs the tag at file scope, not just inside a parameter list.  A
 * host whose getaddrinfo_velanos calls getaddrinfo, or reads the hints,
 * defines _POSIX_C_SOURCE 200112L (or more) before its first include. */
struct addrinfo;

/* A log line: log is ctx->err_log or ctx->trc_log, a0 to a4 0, filter_word
 * the log point's own word (module data shared by every thread, all bits
 * set at load, never read or written by the library), fmt "ERR: ZEL:
 * ctx=%p,<text>" or "TRC: ZEL: ctx=%p,<text>" with ctx as its argument. */
void _vos_dt_log_filter_adv(uint64_t log, uint32_t a0, uint32_t a1, uint32_t a2, uint32_t a3,
                            uint64_t a4, uint32_t *filter_word, const char *fmt, ...);
/* A trace line, whole ("#<n>: TRC: <function>:<line> ctx=<ctx>,<text>", ERR:
 * for an error text; under 1024 bytes, no conversion left in it): trace_buf
 * is ctx->trace_buf, flags ZEL_BKTRACE_FLAGS. */
void _bktrace(uint64_t trace_buf, uint64_t flags, const char *line, ...);

/* A next hop from a request, outside expansions: node its value, service
 * null, hints zeroed but ai_flags AI_NUMERICHOST; 0 with *res the address
 * (its first ai_family AF_INET or AF_INET6 chooses the native leaf), which
 * the library hands to freeaddrinfo_velanos.  No ctx. */
int getaddrinfo_velanos(const char *node, const char *service, const struct addrinfo *hints,
                        struct addrinfo **res);
void freeaddrinfo_velanos(struct addrinfo *res);

#ifdef __cplusplus
}
#endif

#endif /* ZEL_MAP_H */
