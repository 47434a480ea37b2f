/*
 * ymap_oc_bgp_api.h - what libymap_oc_bgp.so exports by hand: the two entry
 * points, the hand-written mappings the walks call by name, and the result
 * codes.
 *
 * The generated handlers and augment hooks, one per schema node, are
 * exported too but declared in no header: the walks call them by their weak
 * names, which a definition linked into the library replaces.  A function
 * answers YMAP_OK, a code below, or the result of a host call it made.
 *
 * Must stay valid C11 and C++.
 */
#ifndef YMAP_OC_BGP_API_H
#define YMAP_OC_BGP_API_H

#include <stdint.h>

#include "zel_map.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- result codes ------------------------------------------------------- */

#define YMAP_OK 0u
/* a handler of an OpenConfig node without a native counterpart: nothing added */
#define YMAP_RC_NO_MAPPING 51u
/* a child count without a child array, a child without a tag, or a list of
 * request kind 1 given without keys */
#define YMAP_ERR_NO_SUBTREES 0xaaf29e00u
/* a null node or output tree, or an afi-safi-name of no AFI the mapping has */
#define YMAP_ERR_INVALID_ARGS 0xaaf2a000u
/* a request node of the OpenConfig namespace that no schema node takes (its
 * tag in the request's error_tag), or an afi-safi-name identity of another
 * module (error_tag "type") */
#define YMAP_ERR_UNSUPPORTED_TAG 0xaaf2e600u
/* a `when` that is false: a native list entry answering it is skipped, its
 * siblings still walked */
#define YMAP_ERR_WHEN_FALSE 0xaaf2ec00u
/* a foreign node to be created through this mapping (its tag in error_tag) */
#define YMAP_ERR_AUGMENT_ADD 0xaaf2ee00u

/* ---- namespaces of the nodes the walks add ------------------------------ */

#define YMAP_NATIVE_NS "http://norvane.example/ns/yang/Norvane-Velanos-ipv4-bgp-oc-oper"
#define YMAP_OC_RIB_BGP_NS "http://openconfig.net/yang/rib/bgp"
/* the value namespace of an afi-safi-name key (IPV4_UNICAST, IPV6_UNICAST) */
#define YMAP_OC_RIB_BGP_TYPES_NS "http://openconfig.net/yang/bgp-types"

/* ---- entry points -------------------------------------------------------
 *
 * Both ask: ctx not null (a null ctx aborts, with the assertion line on
 * stderr); ctx->request, its req_info, node and out not null (else "Invalid
 * arguments passed!" and YMAP_ERR_INVALID_ARGS, nothing else asked of the
 * host); the request's walk fields 0; node the top container (its tag is not
 * checked), its tree laid out and flagged as zel_map.h says.  Each answers
 * YMAP_OK, a code above (YMAP_RC_NO_MAPPING too, from a request leaf without
 * a native counterpart) or what a host call answered; what was added before
 * a failure stays in the output tree.
 *
 * Threads: the library keeps no state of its own, but for the log filter
 * words it hands the host and never touches, so any number of threads may
 * walk at once, each with its own ctx, request and trees (the OpenConfig
 * walk writes into its request tree).  Every host call is made on the
 * thread that called the entry point. */

/* Native to OpenConfig: the native tree below `node` (the native top
 * container oc-bgp) into the OpenConfig output tree `out`. */
uint32_t ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp(zel_map_ctx *ctx, zel_map_node *node,
                                                               zel_datatree *out);

/* OpenConfig to native: the request below `node` (the OpenConfig top
 * container bgp-rib) into the native request `out`. */
uint32_t ymap_ov_oc_rib_openconfigribbgp_lvla_bgprib(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out);

/* ---- native to OpenConfig: hand-written handlers ------------------------ */

/* The AFI containers: the OpenConfig afi-safi entry and its identity key, then
 * the generated container handler. */
uint32_t ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_cont_lvla_ocbgp_afisafitable_ipv4unicast(
    zel_map_ctx *ctx, zel_map_node *node, uint32_t count, zel_datatree *out);
uint32_t ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_cont_lvla_ocbgp_afisafitable_ipv6unicast(
    zel_map_ctx *ctx, zel_map_node *node, uint32_t count, zel_datatree *out);

/* A community or extended-community list entry's value: one member of the
 * OpenConfig leaf-list, at each route level (a to j). */
uint32_t ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_leaf_lvla_ocbgp_community_objects(
    zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out);
uint32_t ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_leaf_lvla_ocbgp_extcommunity_objects(
    zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out);
uint32_t ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_leaf_lvlb_ocbgp_community_objects(
    zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out);
uint32_t ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_leaf_lvlb_ocbgp_extcommunity_objects(
    zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out);
uint32_t ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_leaf_lvlc_ocbgp_community_objects(
    zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out);
uint32_t ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_leaf_lvlc_ocbgp_extcommunity_objects(
    zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out);
uint32_t ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_leaf_lvld_ocbgp_community_objects(
    zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out);
uint32_t ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_leaf_lvld_ocbgp_extcommunity_objects(
    zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out);
uint32_t ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_leaf_lvle_ocbgp_community_objects(
    zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out);
uint32_t ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_leaf_lvle_ocbgp_extcommunity_objects(
    zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out);
uint32_t ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_leaf_lvlf_ocbgp_community_objects(
    zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out);
uint32_t ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_leaf_lvlf_ocbgp_extcommunity_objects(
    zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out);
uint32_t ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_leaf_lvlg_ocbgp_community_objects(
    zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out);
uint32_t ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_leaf_lvlg_ocbgp_extcommunity_objects(
    zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out);
uint32_t ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_leaf_lvlh_ocbgp_community_objects(
    zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out);
uint32_t ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_leaf_lvlh_ocbgp_extcommunity_objects(
    zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out);
uint32_t ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_leaf_lvli_ocbgp_community_objects(
    zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out);
uint32_t ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_leaf_lvli_ocbgp_extcommunity_objects(
    zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out);
uint32_t ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_leaf_lvlj_ocbgp_community_objects(
    zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out);
uint32_t ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_leaf_lvlj_ocbgp_extcommunity_objects(
    zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out);

/* ---- OpenConfig to native: hand-written mappings ------------------------ */

/* The afi-safi-name key: the native Loc-RIB route count of the AFI it names,
 * of both AFIs when it has no value. */
uint32_t ymap_ov_oc_rib_openconfigribbgp_man_leaf_lvla_bgprib_afisafi_afisafiname(
    zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out);

/* The `when` checks of the AFI containers: YMAP_ERR_WHEN_FALSE below an
 * afi-safi entry of the other AFI, 1 given no node. */
uint32_t ymap_ov_oc_rib_openconfigribbgp_cont_lvla_bgprib_afisafi_ipv4unicast_handle_when(
    zel_map_ctx *ctx, zel_map_node *node);
uint32_t ymap_ov_oc_rib_openconfigribbgp_cont_lvla_bgprib_afisafi_ipv6unicast_handle_when(
    zel_map_ctx *ctx, zel_map_node *node);

/* ---- OpenConfig to native: the address family of a next hop ------------- */

/* The value of a request node that a next-hop path entry adds. */
typedef const char *(*ymap_node_value_fn)(zel_map_node *node);

/* One entry of a next-hop path table: a native path the next-hop handler
 * adds the request's next hop at when the entry is enabled.  A table holds
 * the path entries (the IPv4 address first, then the IPv6 one), then a
 * terminator whose path is "NULL". */
typedef struct oc_bgp_nhop_entry {
    char path[250];               /* absolute native path */
    char ns[102];                 /* its namespace */
    ymap_node_value_fn get_value; /* the value added there */
    int32_t enabled;              /* non-zero: added */
    uint32_t add_flag;            /* passed to zel_map_datatree_add_path_flagged */
    char aux_text[256];           /* not read by the library */
} oc_bgp_nhop_entry;

/* Enables, among the first `count` entries of `table`, the one of the address
 * family of the request's `leaf` at `path`: both while expanding or when the
 * request gives the leaf no value, none when its value is no numeric address
 * or the host has no answer.  Answers YMAP_OK. */
uint32_t oc_bgp_nhop_map(zel_map_ctx *ctx, uint32_t count, oc_bgp_nhop_entry *table, const char *path,
                         const char *leaf);

/* oc_bgp_nhop_map of each OpenConfig route level's next-hop leaf. */
uint32_t oc_bgp_v4_nhop_map_loc_rib(zel_map_ctx *ctx, uint32_t count, oc_bgp_nhop_entry *table);
uint32_t oc_bgp_v4_nhop_map_adj_rib_in_pre(zel_map_ctx *ctx, uint32_t count, oc_bgp_nhop_entry *table);
uint32_t oc_bgp_v4_nhop_map_adj_rib_in_post(zel_map_ctx *ctx, uint32_t count, oc_bgp_nhop_entry *table);
uint32_t oc_bgp_v4_nhop_map_adj_rib_out_pre(zel_map_ctx *ctx, uint32_t count, oc_bgp_nhop_entry *table);
uint32_t oc_bgp_v4_nhop_map_adj_rib_out_post(zel_map_ctx *ctx, uint32_t count, oc_bgp_nhop_entry *table);
uint32_t oc_bgp_v6_nhop_map_loc_rib(zel_map_ctx *ctx, uint32_t count, oc_bgp_nhop_entry *table);
uint32_t oc_bgp_v6_nhop_map_adj_rib_in_pre(zel_map_ctx *ctx, uint32_t count, oc_bgp_nhop_entry *table);
uint32_t oc_bgp_v6_nhop_map_adj_rib_in_post(zel_map_ctx *ctx, uint32_t count, oc_bgp_nhop_entry *table);
uint32_t oc_bgp_v6_nhop_map_adj_rib_out_pre(zel_map_ctx *ctx, uint32_t count, oc_bgp_nhop_entry *table);
uint32_t oc_bgp_v6_nhop_map_adj_rib_out_post(zel_map_ctx *ctx, uint32_t count, oc_bgp_nhop_entry *table);

#ifdef __cplusplus
}
#endif

#endif /* YMAP_OC_BGP_API_H */
