// The OpenConfig-to-native walk allocates nothing either: a walk on the null
// host, whatever the request and whether or not trace lines are formatted,
// makes no heap allocation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alloc_count.h"
#include "native_tree.h"
#include "ymap_oc_bgp_api.h"
#include "zel_host.h"

namespace {

using namespace ocbgp_test;
using namespace ocbgp_test::req;

// The key leaf comes first in the afi-safi entry and ipv4-unicast second, so `content` sits at
// children[0].children[0].children[1].children[0] of the root; the missing-tag test below indexes
// by that order.
NodeDescription ipv4(NodeDescription content) {
    return N("bgp-rib", {N("afi-safis", {N("afi-safi", {afi_safi_name("IPV4_UNICAST"), N("ipv4-unicast", {content})})})});
}

// The requests of each road: expansions of the whole tree, of a content
// match, of keys; operations; strangers, foreign nodes and a missing tag.
std::vector<NodeDescription> requests() {
    return {
        N("bgp-rib"),
        ipv4(N("loc-rib", {N("routes", {N("route", {V("prefix", "192.0.2.0/24")}), N("route", {S("prefix")})})})),
        ipv4(N("neighbors", {N("neighbor", {V("neighbor-address", "192.0.2.7")})})),
        ipv4(N("neighbors", {with_operation(N("neighbor", {V("neighbor-address", "192.0.2.7")}), ZEL_OP_DELETE)})),
        ipv4(with_operation(N("loc-rib", {N("routes", {N("route", {V("prefix", "10.0.0.0/8"), S("best-path")})})}),
                            ZEL_OP_REPLACE)),
        ipv4(N("loc-rib", {N("routes", {N("route", {N("attributes", {V("next-hop", "192.0.2.1"), S("med")})})})})),
        N("bgp-rib", {N("afi-safis", {N("afi-safi", {afi_safi_name("IPV4_UNICAST")})})}),
        ipv4(N("loc-rib", {N("bogus")})),
        ipv4(N("loc-rib", {foreign(N("x", {V("y", "1")}))})),
    };
}

// One host setting for the walks: `trace_on` is written into the context, `request_kind` goes to
// the null host's constructor.
struct AllocCase {
    const char *name;
    uint32_t trace_on;
    uint32_t request_kind;
};

TEST(OvAlloc, WalkOnTheNullHostAllocatesNothing) {
    // Each setting meets each request: 4 settings by 9 requests make 36 counted walks.
    const AllocCase cases[] = {
        {"quiet", 0, ZEL_REQUEST_KIND_10},
        {"trace lines formatted", 1, ZEL_REQUEST_KIND_10},
        {"another request kind", 1, ZEL_REQUEST_KIND_1},
        {"request kind 0", 0, ZEL_REQUEST_KIND_0},
    };
    const std::vector<NodeDescription> descriptions = requests();
    for (const AllocCase &c : cases) {
        for (std::size_t i = 0; i < descriptions.size(); i++) {
            SCOPED_TRACE(std::string(c.name) + ", request " + std::to_string(i));
            // Tree, host and trace label are made before the count starts, so whatever they
            // allocate stays out of it.
            Tree tree(descriptions[i]);
            zel::NullHost host(c.request_kind);
            host.ctx()->trace_on = c.trace_on;
            alloc_count_start();
            // The result is dropped, as only the allocations matter here, whatever the walk
            // answers.
            ymap_ov_oc_rib_openconfigribbgp_lvla_bgprib(host.ctx(), tree.root(), host.out());
            EXPECT_EQ(alloc_count_stop(), 0u);
        }
    }
}

TEST(OvAlloc, AMissingTagEndsTheWalkWithoutAllocating) {
    Tree tree(ipv4(N("loc-rib", {N("routes"), S("num-routes")})));
    // Down from bgp-rib: afi-safis, afi-safi, ipv4-unicast (index 1, after the key), loc-rib, then
    // num-routes (index 1, after routes), which loses its tag.
    tree.root()->children[0].children[0].children[1].children[0].children[1].tag = nullptr;
    zel::NullHost host;
    alloc_count_start();
    // This comparison runs while the count is on, so a wrong result would build its failure
    // message inside the count and could fail the next check too.
    EXPECT_EQ(ymap_ov_oc_rib_openconfigribbgp_lvla_bgprib(host.ctx(), tree.root(), host.out()), YMAP_ERR_NO_SUBTREES);
    EXPECT_EQ(alloc_count_stop(), 0u);
}

} // namespace
