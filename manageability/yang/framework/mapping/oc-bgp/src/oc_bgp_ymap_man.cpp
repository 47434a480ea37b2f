// Hand-written mappings: the nodes that do not map one to one between the
// native model and OpenConfig.
//
// Native to OpenConfig: the AFI containers (an OpenConfig afi-safi entry keyed
// by an identity) and the community / extended-community values (leaf-list
// members).  OpenConfig to native: the afi-safi-name key, the `when` checks of
// the AFI containers and the address family of a next hop.
#include <sys/socket.h>

#include "ymap_handlers.h"
#include "ymap_log.h"
#include "ymap_oc_bgp_api.h"

// ---- OpenConfig paths, by AFI and RIB --------------------------------------

#define OC_AFI_SAFI "/bgp-rib/afi-safis/afi-safi"
#define OC_LOC_RIB(afi) OC_AFI_SAFI "/" afi "/loc-rib"
#define OC_ADJ_RIB(afi, rib) OC_AFI_SAFI "/" afi "/neighbors/neighbor/" rib

// Route levels of the native-to-OpenConfig direction: native letter and the
// OpenConfig RIB container of the same AFI and RIB.
#define VO_ROUTE_LEVELS(X)                                  \
    X(a, OC_LOC_RIB("ipv4-unicast"))                        \
    X(b, OC_ADJ_RIB("ipv4-unicast", "adj-rib-in-post"))     \
    X(c, OC_ADJ_RIB("ipv4-unicast", "adj-rib-out-post"))    \
    X(d, OC_ADJ_RIB("ipv4-unicast", "adj-rib-out-pre"))     \
    X(e, OC_ADJ_RIB("ipv4-unicast", "adj-rib-in-pre"))      \
    X(f, OC_LOC_RIB("ipv6-unicast"))                        \
    X(g, OC_ADJ_RIB("ipv6-unicast", "adj-rib-in-post"))     \
    X(h, OC_ADJ_RIB("ipv6-unicast", "adj-rib-out-post"))    \
    X(i, OC_ADJ_RIB("ipv6-unicast", "adj-rib-out-pre"))     \
    X(j, OC_ADJ_RIB("ipv6-unicast", "adj-rib-in-pre"))

// Next-hop wrappers, one per OpenConfig route level.
#define NHOP_WRAPPERS(X)                                                     \
    X(v4, loc_rib, OC_LOC_RIB("ipv4-unicast"))                               \
    X(v4, adj_rib_in_pre, OC_ADJ_RIB("ipv4-unicast", "adj-rib-in-pre"))      \
    X(v4, adj_rib_in_post, OC_ADJ_RIB("ipv4-unicast", "adj-rib-in-post"))    \
    X(v4, adj_rib_out_pre, OC_ADJ_RIB("ipv4-unicast", "adj-rib-out-pre"))    \
    X(v4, adj_rib_out_post, OC_ADJ_RIB("ipv4-unicast", "adj-rib-out-post"))  \
    X(v6, loc_rib, OC_LOC_RIB("ipv6-unicast"))                               \
    X(v6, adj_rib_in_pre, OC_ADJ_RIB("ipv6-unicast", "adj-rib-in-pre"))      \
    X(v6, adj_rib_in_post, OC_ADJ_RIB("ipv6-unicast", "adj-rib-in-post"))    \
    X(v6, adj_rib_out_pre, OC_ADJ_RIB("ipv6-unicast", "adj-rib-out-pre"))    \
    X(v6, adj_rib_out_post, OC_ADJ_RIB("ipv6-unicast", "adj-rib-out-post"))

#define VO_PREFIX "ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_"
#define OV_PREFIX "ymap_ov_oc_rib_openconfigribbgp_"

namespace {

constexpr const char *kIpv4Unicast = "IPV4_UNICAST";
constexpr const char *kIpv6Unicast = "IPV6_UNICAST";

// ---- native AFI containers -------------------------------------------------

struct afi_container {
    const char *identity;
    ymap_cont_fn generated; // the container handler this one wraps
};

constexpr afi_container kIpv4Container{
    kIpv4Unicast, __ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_cont_lvla_ocbgp_afisafitable_ipv4unicast};
constexpr afi_container kIpv6Container{
    kIpv6Unicast, __ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_cont_lvla_ocbgp_afisafitable_ipv6unicast};

// The afi-safi entry and its identity key, whatever the child count; then the
// generated container handler.  The first failure is the result.
uint32_t map_afi_container(zel_map_ctx *ctx, zel_map_node *node, uint32_t count,
                           zel_datatree *out, const afi_container &afi) {
    const uint32_t entry_rc = zel_map_datatree_add_path_flagged(
        ctx, out, OC_AFI_SAFI, YMAP_OC_RIB_BGP_NS, nullptr, node, nullptr, 1, 0);
    zel_map_node *key = nullptr;
    const uint32_t key_rc =
        zel_map_datatree_add_path_flagged(ctx, out, OC_AFI_SAFI "/afi-safi-name",
                                          YMAP_OC_RIB_BGP_NS, afi.identity, node, &key, 0, 0);
    if (key_rc == YMAP_OK && key != nullptr) {
        // The key names an identity of another module: the host must know which.
        if (char *ns = zel_strdup(YMAP_OC_RIB_BGP_TYPES_NS, YMAP_MEMTAG_TYPES_NS)) {
            key->value_ns = ns;
            key->node_flags2 |= ZEL_NODE2_VALUE_NS;
        }
    }
    const uint32_t container_rc = afi.generated(ctx, node, count, out);
    return ymap_first_failure(ymap_first_failure(entry_rc, key_rc), container_rc);
}

// ---- community and extended-community values -------------------------------

// One native list entry's value becomes one member of an OpenConfig leaf-list.
uint32_t map_leaf_list_member(zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out,
                              const ymap_handler_desc &d) {
    YMAP_START_CHECK_ARGS_RET(ctx, d.trace_name, node, out, &d.log_words[LEAF_START],
                              &d.log_words[LEAF_INVALID]);
    const uint32_t rc = zel_map_datatree_add_path_flagged(ctx, out, d.target, d.ns, node->value,
                                                          nullptr, nullptr, d.multi, 0);
    YMAP_LOG(ctx, d.trace_name, end, &d.log_words[LEAF_END]);
    return rc;
}

#define MEMBER_DESCS(x, rib)                                                            \
    constinit ymap_log_words<YMAP_LEAF_LP_COUNT> lw_community_##x;                      \
    constinit ymap_log_words<YMAP_LEAF_LP_COUNT> lw_extcommunity_##x;                   \
    constexpr ymap_handler_desc d_community_##x{                                        \
        VO_PREFIX "leaf_lvl" #x "_ocbgp_community_objects",                             \
        rib "/routes/route/attributes/community", YMAP_OC_RIB_BGP_NS, 1,                \
        lw_community_##x.w};                                                            \
    constexpr ymap_handler_desc d_extcommunity_##x{                                     \
        VO_PREFIX "leaf_lvl" #x "_ocbgp_extcommunity_objects",                          \
        rib "/routes/route/ext-attributes/ext-community", YMAP_OC_RIB_BGP_NS, 1,        \
        lw_extcommunity_##x.w};
VO_ROUTE_LEVELS(MEMBER_DESCS)
#undef MEMBER_DESCS

// ---- afi-safi-name ---------------------------------------------------------

struct afi_num_routes {
    const char *identity;
    const char *path; // the native Loc-RIB route count of that AFI
};

constexpr afi_num_routes kAfiNumRoutes[] = {
    {kIpv4Unicast, "/oc-bgp/bgp-rib/afi-safi-table/ipv4-unicast/loc-rib/num-routes/num-routes"},
    {kIpv6Unicast, "/oc-bgp/bgp-rib/afi-safi-table/ipv6-unicast/loc-rib/num-routes/num-routes"},
};

enum : uint32_t { NAME_START, NAME_INVALID, NAME_IDENTITY, NAME_IDENTITY_END, NAME_END };
constexpr uint32_t kNameLpCount = 5;
static_assert(NAME_END + 1 == kNameLpCount);
constinit ymap_log_words<kNameLpCount> lw_afi_safi_name;
constexpr const char *kAfiSafiNameFn = OV_PREFIX "man_leaf_lvla_bgprib_afisafi_afisafiname";

uint32_t add_num_routes(zel_map_ctx *ctx, zel_datatree *out, const afi_num_routes &afi) {
    return zel_map_datatree_add_path_flagged(ctx, out, afi.path, YMAP_NATIVE_NS, nullptr, nullptr,
                                             nullptr, 0, 0);
}

// ---- when checks -----------------------------------------------------------

struct when_check {
    const char *trace_name;
    const char *other_identity; // the name under which the container may not stand
    uint32_t *log_words;
};

enum : uint32_t { WHEN_START, WHEN_PEAK_FAILED, WHEN_PEAK_END, WHEN_NO_INPUT, WHEN_END };
constexpr uint32_t kWhenLpCount = 5;
static_assert(WHEN_END + 1 == kWhenLpCount);
constexpr uint32_t kPeakLevelFailureBits = 0xe0000000u;
constinit ymap_log_words<kWhenLpCount> lw_when_ipv4;
constinit ymap_log_words<kWhenLpCount> lw_when_ipv6;
constexpr when_check kWhenIpv4{
    OV_PREFIX "cont_lvla_bgprib_afisafi_ipv4unicast_handle_when", kIpv6Unicast, lw_when_ipv4.w};
constexpr when_check kWhenIpv6{
    OV_PREFIX "cont_lvla_bgprib_afisafi_ipv6unicast_handle_when", kIpv4Unicast, lw_when_ipv6.w};

// The afi-safi-name of the entry being expanded: the first one of the
// input-tree record at level 1.
const char *afi_safi_name_of(const zel_itree_rec *rec) {
    if (rec == nullptr || rec->entries == nullptr)
        return nullptr;
    for (uint32_t i = 0; i < rec->count; i++)
        if (zel_map_do_these_match(rec->entries[i].tag, "afi-safi-name"))
            return rec->entries[i].value;
    return nullptr;
}

uint32_t check_when(zel_map_ctx *ctx, zel_map_node *node, const when_check &w) {
    YMAP_LOG(ctx, w.trace_name, start, &w.log_words[WHEN_START]);
    uint32_t rc = YMAP_OK;
    if (node == nullptr) {
        YMAP_LOG(ctx, w.trace_name, when_no_input, &w.log_words[WHEN_NO_INPUT]);
        rc = 1;
    } else {
        const char *name = nullptr;
        if (ctx->request->expanding == 1) {
            zel_itree_rec *rec = nullptr;
            rc = zel_map_util_itree_stack_peak_level(ctx, 1, &rec);
            if ((rc & kPeakLevelFailureBits) != 0 || (rec == nullptr && rc != YMAP_OK)) {
                YMAP_LOG(ctx, w.trace_name, peak_level_failed, &w.log_words[WHEN_PEAK_FAILED]);
                YMAP_LOG(ctx, w.trace_name, end, &w.log_words[WHEN_PEAK_END]);
                return rc;
            }
            name = afi_safi_name_of(rec);
        } else {
            // Its result is not judged: no name stored means no name to refuse.
            zel_map_get_node_info(ctx, OC_AFI_SAFI, "afi-safi-name", &name);
        }
        if (zel_map_do_these_match(name, w.other_identity))
            rc = YMAP_ERR_WHEN_FALSE;
    }
    YMAP_LOG(ctx, w.trace_name, end, &w.log_words[WHEN_END]);
    return rc;
}

// ---- next-hop address family ------------------------------------------------

enum : uint32_t { NHOP_START, NHOP_END };
constexpr uint32_t kNhopLpCount = 2;
static_assert(NHOP_END + 1 == kNhopLpCount);
enum : uint32_t { NHOP_IPV4_ENTRY, NHOP_IPV6_ENTRY };
constinit ymap_log_words<kNhopLpCount> lw_nhop_map;

// Entries at or beyond count are not the caller's path entries.
void enable_entry(oc_bgp_nhop_entry *table, uint32_t count, uint32_t index) {
    if (index < count)
        table[index].enabled = 1;
}

void enable_both(oc_bgp_nhop_entry *table, uint32_t count) {
    enable_entry(table, count, NHOP_IPV4_ENTRY);
    enable_entry(table, count, NHOP_IPV6_ENTRY);
}

// The entry of the value's address family; none for a value that is no
// numeric IPv4 or IPv6 address.
void enable_by_address(oc_bgp_nhop_entry *table, uint32_t count, const char *value) {
    // Numeric only: a value from a request must never start a name lookup.
    struct addrinfo hints = {};
    hints.ai_flags = AI_NUMERICHOST;
    struct addrinfo *res = nullptr;
    if (getaddrinfo_velanos(value, nullptr, &hints, &res) != 0)
        return;
    const int family = res != nullptr ? res->ai_family : AF_UNSPEC;
    if (family == AF_INET)
        enable_entry(table, count, NHOP_IPV4_ENTRY);
    else if (family == AF_INET6)
        enable_entry(table, count, NHOP_IPV6_ENTRY);
    freeaddrinfo_velanos(res);
}

} // namespace

// ---- exported functions ------------------------------------------------------

YMAP_EXPORT uint32_t ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_cont_lvla_ocbgp_afisafitable_ipv4unicast(
    zel_map_ctx *ctx, zel_map_node *node, uint32_t count, zel_datatree *out) {
    return map_afi_container(ctx, node, count, out, kIpv4Container);
}

YMAP_EXPORT uint32_t ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_cont_lvla_ocbgp_afisafitable_ipv6unicast(
    zel_map_ctx *ctx, zel_map_node *node, uint32_t count, zel_datatree *out) {
    return map_afi_container(ctx, node, count, out, kIpv6Container);
}

#define MEMBER_HANDLERS(x, rib)                                                          \
    YMAP_EXPORT uint32_t ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_leaf_lvl##x##_ocbgp_community_objects( \
        zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out) {                       \
        return map_leaf_list_member(ctx, node, out, d_community_##x);                    \
    }                                                                                    \
    YMAP_EXPORT uint32_t ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_leaf_lvl##x##_ocbgp_extcommunity_objects( \
        zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out) {                       \
        return map_leaf_list_member(ctx, node, out, d_extcommunity_##x);                 \
    }
VO_ROUTE_LEVELS(MEMBER_HANDLERS)
#undef MEMBER_HANDLERS

YMAP_EXPORT uint32_t ymap_ov_oc_rib_openconfigribbgp_man_leaf_lvla_bgprib_afisafi_afisafiname(
    zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out) {
    uint32_t *lw = lw_afi_safi_name.w;
    YMAP_START_CHECK_ARGS_RET(ctx, kAfiSafiNameFn, node, out, &lw[NAME_START], &lw[NAME_INVALID]);
    if (zel_map_validate_data_ns(ctx, node, YMAP_OC_RIB_BGP_TYPES_NS, 0) != 0) {
        YMAP_LOG(ctx, kAfiSafiNameFn, identityref_failed, &lw[NAME_IDENTITY]);
        ctx->request->error_tag = zel_strdup("type", YMAP_MEMTAG_MAP);
        YMAP_LOG(ctx, kAfiSafiNameFn, end, &lw[NAME_IDENTITY_END]);
        return YMAP_ERR_UNSUPPORTED_TAG;
    }
    const afi_num_routes *named = nullptr;
    for (const afi_num_routes &afi : kAfiNumRoutes)
        if (named == nullptr && zel_map_do_these_match(node->value, afi.identity))
            named = &afi;
    uint32_t rc = YMAP_ERR_INVALID_ARGS;
    if (named != nullptr) {
        rc = add_num_routes(ctx, out, *named);
    } else if (node->value == nullptr) {
        // No identity given: both AFIs; the first failure is the result.
        rc = YMAP_OK;
        for (const afi_num_routes &afi : kAfiNumRoutes)
            rc = ymap_first_failure(rc, add_num_routes(ctx, out, afi));
    }
    YMAP_LOG(ctx, kAfiSafiNameFn, end, &lw[NAME_END]);
    return rc;
}

YMAP_EXPORT uint32_t ymap_ov_oc_rib_openconfigribbgp_cont_lvla_bgprib_afisafi_ipv4unicast_handle_when(
    zel_map_ctx *ctx, zel_map_node *node) {
    return check_when(ctx, node, kWhenIpv4);
}

YMAP_EXPORT uint32_t ymap_ov_oc_rib_openconfigribbgp_cont_lvla_bgprib_afisafi_ipv6unicast_handle_when(
    zel_map_ctx *ctx, zel_map_node *node) {
    return check_when(ctx, node, kWhenIpv6);
}

YMAP_EXPORT uint32_t oc_bgp_nhop_map(zel_map_ctx *ctx, uint32_t count, oc_bgp_nhop_entry *table,
                                     const char *path, const char *leaf) {
    YMAP_LOG(ctx, "oc_bgp_nhop_map", start, &lw_nhop_map.w[NHOP_START]);
    // Expanding, or no value in the request: either family may be meant.
    if (ctx->request->expanding == 1) {
        enable_both(table, count);
    } else {
        const char *value = nullptr;
        if (zel_map_get_node_info(ctx, path, leaf, &value) == YMAP_OK) {
            if (value == nullptr)
                enable_both(table, count);
            else
                enable_by_address(table, count, value);
        }
    }
    YMAP_LOG(ctx, "oc_bgp_nhop_map", end, &lw_nhop_map.w[NHOP_END]);
    return YMAP_OK;
}

#define NHOP_WRAPPER(afi, rib, path)                                                      \
    YMAP_EXPORT uint32_t oc_bgp_##afi##_nhop_map_##rib(zel_map_ctx *ctx, uint32_t count,  \
                                                       oc_bgp_nhop_entry *table) {        \
        return oc_bgp_nhop_map(ctx, count, table, path "/routes/route/attributes", "next-hop"); \
    }
NHOP_WRAPPERS(NHOP_WRAPPER)
#undef NHOP_WRAPPER
