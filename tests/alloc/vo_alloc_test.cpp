// The library allocates nothing: a walk on the null host, whatever the tree
// and whether or not trace lines are formatted, makes no heap allocation.
#include <gtest/gtest.h>

#include <memory>

#include "alloc_count.h"
#include "native_tree.h"
#include "synthetic_rib.h"
#include "ymap_oc_bgp_api.h"
#include "zel_host.h"

namespace {

using namespace ocbgp_test;

// Where the allocation below escapes to: a new and delete of a pointer that
// stays local may be left out altogether (clang does).
void *volatile g_escaped = nullptr;

// The count this test trusts must see an allocation when there is one.
TEST(VoAlloc, CounterSeesAllocations) {
    alloc_count_start();
    auto p = std::make_unique<int>(1);
    g_escaped = p.get();
    const uint64_t n = alloc_count_stop();
    EXPECT_GE(n, 1u);
}

struct AllocCase {
    const char *name;
    uint32_t trace_on;
    uint32_t request_kind;
};

TEST(VoAlloc, WalkOnTheNullHostAllocatesNothing) {
    SyntheticTree all(all_levels_shape(3));
    // Strangers, foreign nodes, a missing tag: the roads that log.
    Tree odd(in_afi("ipv4-unicast", C("loc-rib", {C("routes", {C("route", {L("bogus", "1"), foreign(L("x", "1")),
                                                                          C("route-attr-list")})})})));
    odd.root()->children[0].children[0].children[0].children[0].children[0].children[0].children[1].tag = "y";
    Tree untagged(in_afi("ipv6-unicast", C("loc-rib", {C("routes", {C("route", {L("route", "P"), L("x", "1")})})})));
    untagged.root()->children[0].children[0].children[0].children[0].children[0].children[0].children[1].tag = nullptr;

    const AllocCase cases[] = {
        {"quiet", 0, ZEL_REQUEST_KIND_10},
        {"trace lines formatted", 1, ZEL_REQUEST_KIND_10},
        {"another request kind", 1, ZEL_REQUEST_KIND_1},
    };
    for (const AllocCase &c : cases) {
        for (zel_map_node *root : {all.root(), odd.root(), untagged.root()}) {
            SCOPED_TRACE(c.name);
            zel::NullHost host(c.request_kind);
            host.ctx()->trace_on = c.trace_on;
            alloc_count_start();
            ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp(host.ctx(), root, host.out());
            EXPECT_EQ(alloc_count_stop(), 0u);
        }
    }
}

// The null host answers without reaching any Host, even one alive on the
// thread, and stops doing so when it ends.
TEST(VoAlloc, NullHostShadowsTheStandInHostWhileItLives) {
    Tree tree(in_afi("ipv4-unicast", C("loc-rib", {C("routes", {C("route", {L("route", "10.0.0.0/8")})})})));
    zel::Host host;
    {
        zel::NullHost null;
        EXPECT_EQ(ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp(null.ctx(), tree.root(), null.out()), 0u);
        EXPECT_EQ(ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp(host.ctx(), tree.root(), host.out()), 0u);
        EXPECT_TRUE(zel::NullHost::active());
    }
    EXPECT_FALSE(zel::NullHost::active());
    EXPECT_TRUE(host.calls().empty());
    EXPECT_TRUE(host.out_paths().empty());
    EXPECT_EQ(ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp(host.ctx(), tree.root(), host.out()), 0u);
    EXPECT_FALSE(host.out_paths().empty());
}

} // namespace
