// Both entry points: a request the host left out is refused before the walk
// reads it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "native_tree.h"
#include "records.h"
#include "ymap_oc_bgp_api.h"
#include "zel_host.h"

namespace {

using namespace ocbgp_test;
using testing::ElementsAre;
using testing::IsEmpty;

using EntryPoint = uint32_t (*)(zel_map_ctx *, zel_map_node *, zel_datatree *);

struct Direction {
    const char *name;
    EntryPoint entry;
    NodeDescription tree; // a tree the entry point maps when the request is there
};

struct Missing {
    const char *name;
    void (*leave_out)(zel::Host &);
};

TEST(EntryPoint, AMissingRequestIsAnInvalidArgument) {
    const Direction directions[] = {
        {"ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp",
         ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp,
         in_afi("ipv4-unicast", C("loc-rib", {C("routes", {C("route", {L("route", "10.0.0.0/8")})})}))},
        {"ymap_ov_oc_rib_openconfigribbgp_lvla_bgprib", ymap_ov_oc_rib_openconfigribbgp_lvla_bgprib,
         req::N("bgp-rib", {req::N("afi-safis")})},
    };
    const Missing missing[] = {
        {"no request", [](zel::Host &h) { h.ctx()->request = nullptr; }},
        {"no request info", [](zel::Host &h) { h.request()->req_info = nullptr; }},
    };
    for (const Direction &d : directions) {
        for (const Missing &m : missing) {
            SCOPED_TRACE(std::string(d.name) + ", " + m.name);
            Tree tree(d.tree);
            zel::Host host;
            m.leave_out(host);
            EXPECT_EQ(d.entry(host.ctx(), tree.root(), host.out()), YMAP_ERR_INVALID_ARGS);
            // Through the entry point's own invalid-arguments log point, and
            // nothing else asked of the host or written to the tree.
            EXPECT_THAT(trace_texts_of(host, d.name), ElementsAre("Start", "Invalid arguments passed!"));
            EXPECT_THAT(log_texts(host), ElementsAre("Start", "Invalid arguments passed!"));
            EXPECT_TRUE(host.logs().back().error);
            EXPECT_THAT(host.calls(), IsEmpty());
            EXPECT_EQ(tree.root()->map_flags, 0u);
        }
        SCOPED_TRACE(std::string(d.name) + ", the request there");
        Tree tree(d.tree);
        zel::Host host;
        EXPECT_EQ(d.entry(host.ctx(), tree.root(), host.out()), YMAP_OK);
        EXPECT_THAT(adds_of(host), testing::Not(IsEmpty()));
    }
}

} // namespace
