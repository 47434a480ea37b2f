// An OpenConfig output tree whose one fault only libyang's validation finds:
// an IPv4 unicast container under an IPV6_UNICAST entry, against its `when`.
// Typing takes it; a tree refused for it was validated.
#ifndef OCBGP_TEST_WHEN_FALSE_TREE_H
#define OCBGP_TEST_WHEN_FALSE_TREE_H

#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ymap_oc_bgp_api.h"
#include "zel_host.h"

namespace ocbgp_test {

inline constexpr const char *kWhenFalseRefused =
    "the output tree is not valid: When condition \"../afi-safi-name = 'oc-bgpt:IPV4_UNICAST'\" not satisfied.";

// The tree on host, its loc-rib holding one route for each element of
// `routes`, with that many communities.
inline void add_when_false_tree(zel::Host &host, const std::vector<std::size_t> &routes) {
    const auto add = [&host](const char *path, const char *value, uint32_t multi) {
        zel_map_node *rec = nullptr;
        EXPECT_EQ(zel_map_datatree_add_path_flagged(host.ctx(), host.out(), path, YMAP_OC_RIB_BGP_NS, value, nullptr,
                                                    &rec, multi, 0),
                  0u)
            << path;
        return rec;
    };
    add("/bgp-rib/afi-safis/afi-safi", nullptr, 1);
    zel_map_node *name = add("/bgp-rib/afi-safis/afi-safi/afi-safi-name", "IPV6_UNICAST", 0);
    name->value_ns = YMAP_OC_RIB_BGP_TYPES_NS;
    name->node_flags2 |= ZEL_NODE2_VALUE_NS;
    add("/bgp-rib/afi-safis/afi-safi/ipv4-unicast", nullptr, 0);
    for (const std::size_t communities : routes) {
        add("/bgp-rib/afi-safis/afi-safi/ipv4-unicast/loc-rib/routes/route", nullptr, 1);
        for (std::size_t i = 0; i < communities; i++)
            add("/bgp-rib/afi-safis/afi-safi/ipv4-unicast/loc-rib/routes/route/attributes/community",
                ("65000:" + std::to_string(i)).c_str(), 1);
    }
}

} // namespace ocbgp_test

#endif
