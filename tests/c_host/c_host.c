/*
 * c_host: a ZEL host written in C11 from the library's public headers alone.
 *
 *   c_host LIBRARY request | native [no-request | no-request-info]
 *
 * It defines every host call of zel_map.h, loads LIBRARY with dlopen and
 * maps one input tree, built here by hand: the bundled request
 * (examples/oc-request.json) through the OpenConfig-to-native entry point,
 * or the small native tree of native-route.json through the other; with
 * the request, or its request info, left out when asked.  It prints each
 * add as it is made, then what the walk left:
 *
 *   add <out | @input tag> <path> ns=<ns> value=<value> src=<0|1> out=<0|1> multi=<n> flag=<n>
 *   log <format>            (only without a request: the log gate is open)
 *   trace <line>            (likewise: trace_on is set)
 *   value_ns <path> <ns>    a record handed back through out_node, as the library left it
 *   result 0x<code>
 *   calls <n>               host calls made beside logging and matching
 *   balanced | unbalanced <what>
 *
 * Exit status 0 once the walk ran, whatever it answered; 2 on a wrong
 * command line or a library that does not load.
 */
#define _POSIX_C_SOURCE 200809L /* struct addrinfo, getaddrinfo, dlopen */

#include <dlfcn.h>
#include <netdb.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ymap_oc_bgp_api.h"
#include "zel_map.h"

enum { MAX_DEPTH = 64, MAX_LISTS = 32, MAX_RECORDS = 16, MAX_OUT = 64, MAX_COPIES = 16 };

/* A list announced with zel_map_update_current_list_node, and its entry. */
struct current_list {
    char path[256];
    zel_map_node *entry;
};

/* A record handed back through out_node, and the path it was added at. */
struct out_record {
    char path[256];
    zel_map_node node;
};

/* One walk's host state, reached through ctx->framework. */
struct host {
    zel_map_ctx ctx;
    zel_map_request request;
    zel_map_req_info req_info;
    zel_map_node *request_tree; /* get_node_info answers from it; null: none */
    int logs_open;              /* the log gate's answer */
    unsigned long calls;

    struct {
        zel_map_node *node;
        uint32_t kind;
    } hierarchy[MAX_DEPTH];
    unsigned depth;
    int mismatches;

    struct current_list lists[MAX_LISTS];
    unsigned list_count;

    zel_itree_rec records[MAX_RECORDS];
    unsigned record_count;

    struct out_record out[MAX_OUT];
    unsigned out_count;
    int on_output_list;
};

/* What the calls without ctx need: the host of the walk on this thread. */
static _Thread_local struct host *t_host;
static _Thread_local uint32_t t_trace_index;
static _Thread_local char *t_copies[MAX_COPIES];
static _Thread_local unsigned t_copy_count;

static struct host *host_of(zel_map_ctx *ctx)
{
    struct host *h = ctx->framework;
    h->calls++;
    return h;
}

static const char *or_null(const char *s) { return s != NULL ? s : "null"; }

static int has_tag(const zel_map_node *n, const char *tag)
{
    return n->tag != NULL && tag != NULL && strcmp(n->tag, tag) == 0;
}

/* ---- framework calls ---------------------------------------------------- */

uint32_t zel_map_datatree_add_path_flagged(zel_map_ctx *ctx, void *parent, const char *path, const char *ns,
                                           const char *value, zel_map_node *src_node, zel_map_node **out_node,
                                           uint32_t multi, uint32_t add_flag)
{
    struct host *h = host_of(ctx);
    /* Below an input node (a list entry's missing key) the path is a bare name. */
    const zel_map_node *input = parent != (void *)h ? parent : NULL;
    printf("add %s%s %s ns=%s value=%s src=%d out=%d multi=%u flag=%u\n", input != NULL ? "@" : "",
           input != NULL ? or_null(input->tag) : "out", or_null(path), or_null(ns), or_null(value),
           src_node != NULL, out_node != NULL, (unsigned)multi, (unsigned)add_flag);
    if (out_node != NULL && h->out_count < MAX_OUT) {
        struct out_record *r = &h->out[h->out_count++];
        snprintf(r->path, sizeof r->path, "%s", or_null(path));
        r->node.tag = strrchr(r->path, '/') != NULL ? strrchr(r->path, '/') + 1 : r->path;
        *out_node = &r->node;
    }
    return 0;
}

int zel_map_do_these_match(const char *a, const char *b) { return a != NULL && b != NULL && strcmp(a, b) == 0; }

uint32_t zel_map_add_to_node_hierarchy(zel_map_ctx *ctx, zel_map_node *node, uint32_t kind)
{
    struct host *h = host_of(ctx);
    if (h->depth == MAX_DEPTH)
        return 1;
    h->hierarchy[h->depth].node = node;
    h->hierarchy[h->depth].kind = kind;
    h->depth++;
    return 0;
}

uint32_t zel_map_remove_from_node_hierarchy(zel_map_ctx *ctx, zel_map_node *node)
{
    struct host *h = host_of(ctx);
    if (h->depth == 0 || h->hierarchy[h->depth - 1].node != node)
        h->mismatches++;
    if (h->depth > 0)
        h->depth--;
    return 0;
}

/* The entry on top of the hierarchy is the list's current one; inside an
 * expansion no entry of that list is on top, and the current one stays. */
uint32_t zel_map_update_current_list_node(zel_map_ctx *ctx, const char *list_path)
{
    struct host *h = host_of(ctx);
    if (list_path == NULL || h->depth == 0 || h->hierarchy[h->depth - 1].kind != ZEL_HIER_LIST)
        return 0;
    unsigned i = 0;
    while (i < h->list_count && strcmp(h->lists[i].path, list_path) != 0)
        i++;
    if (i == h->list_count) {
        if (h->list_count == MAX_LISTS)
            return 1;
        h->list_count++;
        snprintf(h->lists[i].path, sizeof h->lists[i].path, "%s", list_path);
    }
    h->lists[i].entry = h->hierarchy[h->depth - 1].node;
    return 0;
}

/* From the node itself: the walk sets operations as it goes. */
static int has_operation(const zel_map_node *node, int32_t a, int32_t b)
{
    return node != NULL && (node->node_flags & ZEL_NODE_HAS_OPERATION) != 0 &&
           (node->operation == a || node->operation == b);
}

int zel_map_is_request_add(zel_map_node *node)
{
    t_host->calls++;
    return has_operation(node, ZEL_OP_CREATE, ZEL_OP_MERGE);
}

int zel_map_is_request_delete(zel_map_node *node)
{
    t_host->calls++;
    return has_operation(node, ZEL_OP_DELETE, ZEL_OP_REMOVE);
}

uint32_t zel_map_util_itree_stack_push(zel_map_ctx *ctx, zel_map_node *entries, uint32_t count,
                                       zel_itree_callback callback)
{
    struct host *h = host_of(ctx);
    if (h->record_count == MAX_RECORDS)
        return 1;
    h->records[h->record_count].entries = entries;
    h->records[h->record_count].count = count;
    h->records[h->record_count].callback = callback;
    h->record_count++;
    return 0;
}

uint32_t zel_map_util_itree_stack_pop(zel_map_ctx *ctx)
{
    struct host *h = host_of(ctx);
    if (h->record_count == 0)
        return 1;
    h->record_count--;
    return 0;
}

uint32_t zel_map_util_itree_stack_peak(zel_map_ctx *ctx, zel_itree_rec **rec)
{
    struct host *h = host_of(ctx);
    *rec = h->record_count > 0 ? &h->records[h->record_count - 1] : NULL;
    return h->record_count > 0 ? 0 : 1;
}

/* Level 1 is the record pushed first; nothing pushed is no error. */
uint32_t zel_map_util_itree_stack_peak_level(zel_map_ctx *ctx, uint32_t level, zel_itree_rec **rec)
{
    struct host *h = host_of(ctx);
    *rec = NULL;
    if (h->record_count == 0)
        return 0;
    if (level == 0 || level > h->record_count)
        return 1;
    *rec = &h->records[level - 1];
    return 0;
}

uint32_t zel_map_util_itree_stack_size(zel_map_ctx *ctx) { return host_of(ctx)->record_count; }

uint32_t zel_map_check_oc_leafref(zel_map_ctx *ctx, const char *list_path, const char *container, const char *key,
                                  zel_map_node *list_node)
{
    (void)list_path, (void)container, (void)key, (void)list_node;
    host_of(ctx);
    return 0;
}

/* The child of `parent` a step to `tag` takes: the current entry of the list
 * at `path` when it is one of parent's children, else the first of that tag. */
static zel_map_node *request_step(struct host *h, zel_map_node *parent, const char *tag, const char *path)
{
    if ((parent->node_flags & ZEL_NODE_HAS_CHILDREN) == 0 || parent->children == NULL)
        return NULL;
    for (unsigned i = 0; path != NULL && i < h->list_count; i++) {
        zel_map_node *e = h->lists[i].entry;
        if (strcmp(h->lists[i].path, path) == 0 && e >= parent->children &&
            e < parent->children + parent->child_count && has_tag(e, tag))
            return e;
    }
    for (uint32_t i = 0; i < parent->child_count; i++)
        if (has_tag(&parent->children[i], tag))
            return &parent->children[i];
    return NULL;
}

/* The request's leaf at an absolute schema path without keys (its first
 * step the top node), at the current list entries. */
uint32_t zel_map_get_node_info(zel_map_ctx *ctx, const char *path, const char *leaf, const char **value)
{
    struct host *h = host_of(ctx);
    char walked[256], step[256];
    const char *at = path != NULL && path[0] == '/' ? path + 1 : NULL;
    zel_map_node *n = NULL;
    size_t walked_len = 0;
    while (at != NULL && *at != '\0') {
        const size_t len = strcspn(at, "/");
        if (len >= sizeof step || walked_len + len + 1 >= sizeof walked)
            return 0;
        memcpy(step, at, len);
        step[len] = '\0';
        walked[walked_len++] = '/';
        memcpy(walked + walked_len, step, len + 1);
        walked_len += len;
        if (n == NULL)
            n = h->request_tree != NULL && has_tag(h->request_tree, step) ? h->request_tree : NULL;
        else
            n = request_step(h, n, step, walked);
        if (n == NULL)
            return 0;
        at += len;
        at += *at == '/';
    }
    zel_map_node *found = n != NULL ? request_step(h, n, leaf, NULL) : NULL;
    if (found != NULL && (found->node_flags & ZEL_NODE_HAS_VALUE) != 0)
        *value = found->value;
    return 0;
}

/* An identity with no module named passes. */
uint32_t zel_map_validate_data_ns(zel_map_ctx *ctx, zel_map_node *node, const char *ns, uint32_t flags)
{
    (void)flags;
    host_of(ctx);
    return node != NULL && node->value_ns != NULL && !zel_map_do_these_match(node->value_ns, ns);
}

uint32_t zel_add_to_output_list_ctx(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out)
{
    (void)node, (void)out;
    struct host *h = host_of(ctx);
    h->on_output_list++;
    h->request.output_list_counter++;
    return 0;
}

uint32_t zel_remove_from_output_list_ctx(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out)
{
    (void)node, (void)out;
    host_of(ctx)->on_output_list--;
    return 0;
}

/* The copies are this thread's, freed when its walk is done. */
char *zel_strdup(const char *s, const char *mem_tag)
{
    (void)mem_tag;
    t_host->calls++;
    if (s == NULL || t_copy_count == MAX_COPIES)
        return NULL;
    char *copy = malloc(strlen(s) + 1);
    if (copy != NULL)
        t_copies[t_copy_count++] = strcpy(copy, s);
    return copy;
}

int zel_debug_should_log(zel_debug_ctx *dbg, uint32_t level)
{
    (void)dbg, (void)level;
    return t_host->logs_open;
}

uint32_t ret_nc_zel_trace_index_incr(void) { return ++t_trace_index; }

/* ---- platform calls ----------------------------------------------------- */

void _vos_dt_log_filter_adv(uint64_t log, uint32_t a0, uint32_t a1, uint32_t a2, uint32_t a3, uint64_t a4,
                            uint32_t *filter_word, const char *fmt, ...)
{
    (void)log, (void)a0, (void)a1, (void)a2, (void)a3, (void)a4, (void)filter_word;
    printf("log %s\n", fmt);
}

void _bktrace(uint64_t trace_buf, uint64_t flags, const char *line, ...)
{
    (void)trace_buf, (void)flags;
    printf("trace %s\n", line);
}

int getaddrinfo_velanos(const char *node, const char *service, const struct addrinfo *hints, struct addrinfo **res)
{
    t_host->calls++;
    return getaddrinfo(node, service, hints, res);
}

void freeaddrinfo_velanos(struct addrinfo *res)
{
    t_host->calls++;
    freeaddrinfo(res);
}

/* ---- the input trees ------------------------------------------------------ */

static zel_map_node inner(const char *tag, const char *ns, zel_map_node *children, uint32_t count)
{
    zel_map_node n = {.tag = tag, .ns = ns, .node_flags = ZEL_NODE_HAS_CHILDREN};
    n.children = count != 0 ? children : NULL;
    n.child_count = count;
    return n;
}

static zel_map_node leaf(const char *tag, const char *ns, const char *value)
{
    zel_map_node n = {.tag = tag, .ns = ns, .value = value, .node_flags = ZEL_NODE_HAS_VALUE};
    return n;
}

/* Each array holds the children of the node it is named after. */

/* examples/oc-request.json: the IPv4 unicast Loc-RIB routes. */
static zel_map_node *bundled_request(void)
{
    static zel_map_node top, bgp_rib[1], afi_safis[1], afi_safi[2], ipv4_unicast[1], loc_rib[1];
    const char *oc = YMAP_OC_RIB_BGP_NS;
    loc_rib[0] = inner("routes", oc, NULL, 0);
    ipv4_unicast[0] = inner("loc-rib", oc, loc_rib, 1);
    afi_safi[0] = leaf("afi-safi-name", oc, "IPV4_UNICAST");
    afi_safi[0].value_ns = YMAP_OC_RIB_BGP_TYPES_NS;
    afi_safi[0].node_flags2 = ZEL_NODE2_VALUE_NS;
    afi_safi[1] = inner("ipv4-unicast", oc, ipv4_unicast, 1);
    afi_safis[0] = inner("afi-safi", oc, afi_safi, 2);
    bgp_rib[0] = inner("afi-safis", oc, afi_safis, 1);
    top = inner("bgp-rib", oc, bgp_rib, 1);
    return &top;
}

/* native-route.json: one IPv4 Loc-RIB route with a next hop, a MED and a
 * community. */
static zel_map_node *native_route(void)
{
    static zel_map_node top, oc_bgp[1], bgp_rib[1], afi_safi_table[1], ipv4_unicast[1], loc_rib[1], routes[1],
        route[3], route_attr_list[3], next_hop[1], community[1];
    const char *nv = YMAP_NATIVE_NS;
    community[0] = leaf("objects", nv, "65000:100");
    next_hop[0] = leaf("ipv4-address", nv, "192.0.2.1");
    route_attr_list[0] = inner("next-hop", nv, next_hop, 1);
    route_attr_list[1] = leaf("med", nv, "101");
    route_attr_list[2] = inner("community", nv, community, 1);
    route[0] = leaf("route", nv, "198.51.100.0/24");
    route[1] = inner("route-attr-list", nv, route_attr_list, 3);
    route[2] = leaf("best-path", nv, "true");
    routes[0] = inner("route", nv, route, 3);
    loc_rib[0] = inner("routes", nv, routes, 1);
    ipv4_unicast[0] = inner("loc-rib", nv, loc_rib, 1);
    afi_safi_table[0] = inner("ipv4-unicast", nv, ipv4_unicast, 1);
    bgp_rib[0] = inner("afi-safi-table", nv, afi_safi_table, 1);
    oc_bgp[0] = inner("bgp-rib", nv, bgp_rib, 1);
    top = inner("oc-bgp", nv, oc_bgp, 1);
    return &top;
}

/* ---- one walk ----------------------------------------------------------- */

typedef uint32_t (*entry_point)(zel_map_ctx *, zel_map_node *, zel_datatree *);

static void host_init(struct host *h)
{
    memset(h, 0, sizeof *h);
    h->req_info.request_kind = ZEL_REQUEST_KIND_10;
    h->request.req_info = &h->req_info;
    h->ctx.framework = h;
    h->ctx.request = &h->request;
    h->ctx.err_log = 1;
    h->ctx.trc_log = 2;
    h->ctx.trace_buf = 3;
    t_host = h;
}

static void host_report(struct host *h, uint32_t rc)
{
    for (unsigned i = 0; i < h->out_count; i++)
        if ((h->out[i].node.node_flags2 & ZEL_NODE2_VALUE_NS) != 0)
            printf("value_ns %s %s\n", h->out[i].path, or_null(h->out[i].node.value_ns));
    printf("result 0x%08x\n", (unsigned)rc);
    printf("calls %lu\n", h->calls);
    if (h->depth != 0 || h->mismatches != 0 || h->record_count != 0 || h->on_output_list != 0)
        printf("unbalanced hierarchy=%u mismatches=%d records=%u output_list=%d\n", h->depth, h->mismatches,
               h->record_count, h->on_output_list);
    else
        printf("balanced\n");
    while (t_copy_count > 0)
        free(t_copies[--t_copy_count]);
    t_host = NULL;
}

static entry_point entry_named(void *library, const char *name)
{
    /* POSIX's way from dlsym's object pointer to a function pointer. */
    void *symbol = dlsym(library, name);
    entry_point fn = NULL;
    if (symbol != NULL)
        memcpy(&fn, &symbol, sizeof fn);
    return fn;
}

int main(int argc, char **argv)
{
    const int native = argc >= 3 && strcmp(argv[2], "native") == 0;
    const char *left_out = argc == 4 ? argv[3] : "";
    if (argc < 3 || argc > 4 || (!native && strcmp(argv[2], "request") != 0) ||
        (argc == 4 && strcmp(left_out, "no-request") != 0 && strcmp(left_out, "no-request-info") != 0)) {
        fprintf(stderr, "usage: c_host LIBRARY request | native [no-request | no-request-info]\n");
        return 2;
    }
    void *library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == NULL) {
        fprintf(stderr, "c_host: %s\n", dlerror());
        return 2;
    }
    entry_point map = entry_named(library, native ? "ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp"
                                                  : "ymap_ov_oc_rib_openconfigribbgp_lvla_bgprib");
    if (map == NULL) {
        fprintf(stderr, "c_host: %s\n", dlerror());
        return 2;
    }

    static struct host h;
    host_init(&h);
    zel_map_node *tree = native ? native_route() : bundled_request();
    h.request_tree = native ? NULL : tree;
    if (argc == 4) {
        h.logs_open = 1;
        h.ctx.trace_on = 1;
        if (strcmp(left_out, "no-request") == 0)
            h.ctx.request = NULL;
        else
            h.request.req_info = NULL;
    }
    const uint32_t rc = map(&h.ctx, tree, (zel_datatree *)&h);
    host_report(&h, rc);
    dlclose(library);
    return 0;
}
