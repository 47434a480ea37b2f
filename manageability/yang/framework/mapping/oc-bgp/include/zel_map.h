/*
 * zel_map.h - the ZEL mapping framework as a mapping library sees it.
 *
 * Records are declared in the order the framework lays them out; only the
 * fields a mapping library touches are named, the rest of each record is the
 * framework's own.  The calls below are provided by the host process (the
 * framework and the platform), never by the mapping library.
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

/* zel_map_add_to_node_hierarchy kinds */
#define ZEL_HIER_CONTAINER 1u
#define ZEL_HIER_LIST 2u

/* zel_map_node.node_flags */
#define ZEL_NODE_HAS_VALUE 0x02u
#define ZEL_NODE_HAS_OPERATION 0x10u
#define ZEL_NODE_HAS_CHILDREN 0x40u

/* zel_map_node.node_flags2 */
#define ZEL_NODE2_LIST_KEY 0x02u
#define ZEL_NODE2_VALUE_NS 0x10u

/* zel_map_node.map_flags */
#define ZEL_NODE_MAPPED 0x02u

/* zel_map_node.mapped_kind */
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

/* zel_map_request.replace_pass */
#define ZEL_REPLACE_FIRST_PASS 0x40
#define ZEL_REPLACE_SECOND_PASS 0x80

/* zel_map_request.filter_state */
#define ZEL_FILTER_SELECT_ALL 0x1u
#define ZEL_FILTER_SELECTION_SEEN 0x2u
#define ZEL_FILTER_CONTENT_MATCH_SEEN 0x4u
#define ZEL_FILTER_HAS_CONTENT_MATCH 0x10000u

/* zel_map_req_info.request_kind values a mapping library tests */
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

typedef struct zel_map_request {
    zel_map_req_info *req_info;
    char *error_tag;
    int32_t replace_pass;
    uint8_t output_list_counter;
    int32_t list_delete_mode;
    int32_t expanding;
    uint32_t filter_state;
} zel_map_request;

typedef struct zel_map_ctx {
    void *framework; /* the framework's own */
    zel_map_request *request;
    zel_debug_ctx _debug_ctx;
    uint64_t err_log;
    uint64_t trc_log;
    uint64_t trace_buf;
    uint32_t trace_on;
    int32_t list_operation;
} zel_map_ctx;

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

typedef uint32_t (*zel_itree_callback)(zel_map_ctx *ctx, zel_map_node *entry,
                                       zel_datatree *out, uint32_t arg);

typedef struct zel_itree_rec {
    zel_map_node *entries;
    uint32_t count;
    zel_itree_callback callback;
} zel_itree_rec;

/* ---- framework calls ---------------------------------------------------- */

/* parent: the output tree, or an input node (then path is a bare child name) */
uint32_t zel_map_datatree_add_path_flagged(zel_map_ctx *ctx, void *parent, const char *path,
                                           const char *ns, const char *value,
                                           zel_map_node *src_node, zel_map_node **out_node,
                                           uint32_t multi, uint32_t add_flag);
int zel_map_do_these_match(const char *a, const char *b);

uint32_t zel_map_add_to_node_hierarchy(zel_map_ctx *ctx, zel_map_node *node, uint32_t kind);
uint32_t zel_map_remove_from_node_hierarchy(zel_map_ctx *ctx, zel_map_node *node);
uint32_t zel_map_update_current_list_node(zel_map_ctx *ctx, const char *list_path);

int zel_map_is_request_add(zel_map_node *node);
int zel_map_is_request_delete(zel_map_node *node);

uint32_t zel_map_util_itree_stack_push(zel_map_ctx *ctx, zel_map_node *entries, uint32_t count,
                                       zel_itree_callback callback);
uint32_t zel_map_util_itree_stack_pop(zel_map_ctx *ctx);
uint32_t zel_map_util_itree_stack_peak(zel_map_ctx *ctx, zel_itree_rec **rec);
uint32_t zel_map_util_itree_stack_peak_level(zel_map_ctx *ctx, uint32_t level,
                                             zel_itree_rec **rec);
uint32_t zel_map_util_itree_stack_size(zel_map_ctx *ctx);

uint32_t zel_map_check_oc_leafref(zel_map_ctx *ctx, const char *list_path, const char *container,
                                  const char *key, zel_map_node *list_node);
uint32_t zel_map_get_node_info(zel_map_ctx *ctx, const char *path, const char *leaf,
                               const char **value);
uint32_t zel_map_validate_data_ns(zel_map_ctx *ctx, zel_map_node *node, const char *ns,
                                  uint32_t flags);

uint32_t zel_add_to_output_list_ctx(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out);
uint32_t zel_remove_from_output_list_ctx(zel_map_ctx *ctx, zel_map_node *node,
                                         zel_datatree *out);

char *zel_strdup(const char *s, const char *mem_tag);

int zel_debug_should_log(zel_debug_ctx *dbg, uint32_t level);
uint32_t ret_nc_zel_trace_index_incr(void);

/* ---- platform calls ----------------------------------------------------- */

/* netdb.h declares it only under POSIX feature macros; a strict C11 includer
 * still needs the tag at file scope, not just inside a parameter list. */
struct addrinfo;

void _vos_dt_log_filter_adv(uint64_t log, uint32_t a0, uint32_t a1, uint32_t a2, uint32_t a3,
                            uint64_t a4, uint32_t *filter_word, const char *fmt, ...);
void _bktrace(uint64_t trace_buf, uint64_t flags, const char *line, ...);

int getaddrinfo_velanos(const char *node, const char *service, const struct addrinfo *hints,
                        struct addrinfo **res);
void freeaddrinfo_velanos(struct addrinfo *res);

#ifdef __cplusplus
}
#endif

#endif /* ZEL_MAP_H */
