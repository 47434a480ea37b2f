// A handler name defined by code linked into the library replaces the
// generated or default handler for the walk, which otherwise runs that
// handler's routine in line: leaves, lists and containers of both
// directions, generated and default-bound.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "native_tree.h"
#include "ymap_oc_bgp_api.h"
#include "zel_host.h"

#define VO "ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_"
#define OV "ymap_ov_oc_rib_openconfigribbgp_"

namespace {

using namespace ocbgp_test;
using testing::Contains;
using testing::Not;

std::map<std::string, int> g_calls;

// Adds nothing and counts its calls by name.
uint32_t counted(const char *name) {
    g_calls[name]++;
    return YMAP_OK;
}

} // namespace

// The overrides: a leaf, a list and a container with generated handlers, a
// leaf whose name is bound to the default handler, and an OpenConfig leaf.
#define OVERRIDE_NODE(name) \
    extern "C" uint32_t name(zel_map_ctx *, zel_map_node *, zel_datatree *) { return counted(#name); }
#define OVERRIDE_CONT(name) \
    extern "C" uint32_t name(zel_map_ctx *, zel_map_node *, uint32_t, zel_datatree *) { return counted(#name); }
OVERRIDE_NODE(ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_leaf_lvla_ocbgp_route_route)
OVERRIDE_NODE(ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_leaf_lvla_ocbgp_route_neighboraddress)
OVERRIDE_NODE(ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_list_lvla_ocbgp_routeattrlist_community)
OVERRIDE_CONT(ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_cont_lvla_ocbgp_route_extattributeslist)
OVERRIDE_NODE(ymap_ov_oc_rib_openconfigribbgp_leaf_lvla_bgprib_route_prefix)

namespace {

TEST(HandlerOverride, ReplacesTheBoundHandlerForTheWalk) {
    struct Case {
        const char *what;
        NodeDescription tree;
        uint32_t (*entry)(zel_map_ctx *, zel_map_node *, zel_datatree *);
        std::map<std::string, int> calls; // of the overrides
        const char *kept;                 // a path a handler left in place adds
        std::vector<std::string> gone;    // paths only the replaced handlers would add
    };
    const Case cases[] = {
        {"native route",
         in_afi("ipv4-unicast",
                     C("loc-rib", {C("routes", {C("route", {L("route", "10.0.0.0/8"), L("neighbor-address", "192.0.2.1"),
                                                           C("route-attr-list", {L("med", "5"),
                                                                                 C("community", {L("objects", "65000:1")})}),
                                                           C("ext-attributes-list", {L("aigp", "7")})})})})),
         ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp,
         {{VO "leaf_lvla_ocbgp_route_route", 1},
          {VO "leaf_lvla_ocbgp_route_neighboraddress", 1},
          {VO "list_lvla_ocbgp_routeattrlist_community", 1},
          {VO "cont_lvla_ocbgp_route_extattributeslist", 1}},
         "/routes/route[1]/attributes/med=5",
         {"/routes/route[1]/prefix=10.0.0.0/8"}},
        {"OpenConfig route by prefix",
         req::N("bgp-rib",
                     {req::N("afi-safis",
                             {req::N("afi-safi",
                                     {req::afi_safi_name("IPV4_UNICAST"),
                                      req::N("ipv4-unicast",
                                             {req::N("loc-rib",
                                                     {req::N("routes", {req::N("route", {req::V("prefix",
                                                                                                "192.0.2.0/24")})})})})})})}),
         ymap_ov_oc_rib_openconfigribbgp_lvla_bgprib,
         {{OV "leaf_lvla_bgprib_route_prefix", 2}}, // named, then in the entry's expansion
         "/routes/route[2]/route-attr-list/med",
         {"/routes/route[1]/route=192.0.2.0/24", "/routes/route[2]/route"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_calls.clear();
        Tree tree(c.tree);
        zel::Host host;
        host.script.node_info["/bgp-rib/afi-safis/afi-safi|afi-safi-name"] = {0, std::string("IPV4_UNICAST")};
        EXPECT_EQ(c.entry(host.ctx(), tree.root(), host.out()), 0u);
        EXPECT_EQ(g_calls, c.calls);
        std::vector<std::string> tails;
        for (const std::string &p : host.out_paths())
            if (const auto at = p.rfind("/routes/"); at != std::string::npos)
                tails.push_back(p.substr(at));
        EXPECT_THAT(tails, Contains(c.kept));
        for (const std::string &g : c.gone)
            EXPECT_THAT(tails, Not(Contains(g)));
    }
}

} // namespace
