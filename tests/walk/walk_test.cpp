// The native-to-OpenConfig walk through its entry point: dispatch, malformed
// trees, the sources of YMAP_ERR_WHEN_FALSE, output-list bookkeeping and the
// route levels.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "native_tree.h"
#include "records.h"
#include "ymap_oc_bgp_api.h"
#include "zel_host.h"

namespace {

using namespace ocbgp_test;
using testing::Contains;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;
using testing::Not;

// Handler name as the trace prints it. The tests compare trace text against it, and the name of
// the hook for foreign children is built from it, so it has to match the generated function letter
// for letter.
constexpr const char *kRoute = "ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp_routes_route";
constexpr const char *kOcLocRib = "/bgp-rib/afi-safis/afi-safi[1]/ipv4-unicast/loc-rib";

// Returns the walk's own status, so a test can check the result and then look at what the host
// recorded. Keep the host alive after the call: the output paths, calls and traces are all read
// from it.
uint32_t map(zel::Host &host, Tree &tree) {
    return ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp(host.ctx(), tree.root(), host.out());
}

// The nesting matters to the tests that reach into the built tree: from the root, five steps
// through children[0] arrive at the routes container, and a sixth at its first route.
NodeDescription loc_rib_routes(std::vector<NodeDescription> routes) {
    return in_afi("ipv4-unicast", C("loc-rib", {C("routes", std::move(routes))}));
}

// "function: text" of every trace line.
std::vector<std::string> traced(const zel::Host &host) {
    std::vector<std::string> out;
    for (const auto &t : host.trace()) {
        // The first colon is skipped, and the name starts after the next colon that is followed by
        // a space. A line shaped like "a.c:12: f:3,Start" gives the name "f".
        const auto name = t.line.find(": ", t.line.find(':') + 1) + 2;
        const auto colon = t.line.find(':', name);
        // The text is whatever follows the first comma of the whole line, so a comma earlier in
        // the line would shift it. The shaped line above becomes "f: Start".
        out.push_back(t.line.substr(name, colon - name) + ": " + t.line.substr(t.line.find(',') + 1));
    }
    return out;
}

// Keeps what lies below the routes container of the IPv4 loc-rib and cuts the path up to loc-rib,
// leaving for example "/routes/route[1]". The closing slash in the prefix leaves out the routes
// container itself.
std::vector<std::string> route_paths(const zel::Host &host) {
    std::vector<std::string> out;
    for (const auto &p : host.out_paths())
        if (p.starts_with(std::string(kOcLocRib) + "/routes/"))
            out.push_back(p.substr(std::string(kOcLocRib).size()));
    return out;
}

// ElementsAre fixes the order as well as the content: each container or entry appears before what
// it holds, and the leaves of the route keep their input order.
TEST(VoWalk, MapsATreeEndToEnd) {
    Tree tree(loc_rib_routes({C("route", {L("route", "10.0.0.0/8"), L("best-path", "true")})}));
    zel::Host host;
    EXPECT_EQ(map(host, tree), 0u);
    EXPECT_THAT(host.out_paths(),
                ElementsAre("/bgp-rib", "/bgp-rib/afi-safis", "/bgp-rib/afi-safis/afi-safi[1]",
                            "/bgp-rib/afi-safis/afi-safi[1]/afi-safi-name=IPV4_UNICAST",
                            "/bgp-rib/afi-safis/afi-safi[1]/ipv4-unicast", std::string(kOcLocRib),
                            std::string(kOcLocRib) + "/routes", std::string(kOcLocRib) + "/routes/route[1]",
                            std::string(kOcLocRib) + "/routes/route[1]/prefix=10.0.0.0/8",
                            std::string(kOcLocRib) + "/routes/route[1]/best-path=true"));
    // Both counts return to zero because each level pushed and each output-list entry added is
    // taken back by the end of the walk. The current list is different: it still names the route
    // list afterwards.
    EXPECT_EQ(host.hierarchy_depth(), 0u);
    EXPECT_EQ(host.output_list_size(), 0u);
    EXPECT_THAT(host.current_lists(),
                ElementsAre("/oc-bgp/bgp-rib/afi-safi-table/ipv4-unicast/loc-rib/routes/route"));
}

// One child placed alone under a route, with the paths and traces it must cause. Empty paths mean
// that the child is dropped while its route is still mapped.
struct DispatchCase {
    const char *name;
    NodeDescription child;
    std::vector<std::string> paths; // below the loc-rib
    std::vector<std::string> traces; // "function: text" lines beyond the route entry's own
};

// The tag is tried first: a foreign child whose tag the route knows is mapped like a native one.
// Where no schema child matches, a native child is reported as unsupported and a foreign one goes
// to the augment hook. Neither outcome is an error.
TEST(VoWalk, DispatchesChildrenByTagThenRequestKind) {
    const std::string hook = std::string("__") + kRoute + "_parse_augments";
    // Both container cases carry a leaf of their own to show that the walk does not descend into a
    // stranger. The best-path leaf inside "extra" would be mapped directly under the route, but
    // here it adds no path.
    const DispatchCase cases[] = {
        {"schema child", L("best-path", "false"), {"/routes/route[1]/best-path=false"}, {}},
        {"native stranger", L("bogus", "1"), {}, {std::string(kRoute) + ": Unsupported tag. Ignoring."}},
        {"native stranger with the usual spelling", C("aggregator-attributes", {L("as", "1")}), {},
         {std::string(kRoute) + ": Unsupported tag. Ignoring."}},
        {"foreign stranger", foreign(C("extra", {L("best-path", "true")})), {},
         {hook + ": Start", hook + ": End"}},
        {"foreign child with a schema tag", foreign(L("best-path", "true")), {"/routes/route[1]/best-path=true"}, {}},
    };
    for (const DispatchCase &c : cases) {
        SCOPED_TRACE(c.name);
        Tree tree(loc_rib_routes({C("route", {c.child})}));
        zel::Host host;
        EXPECT_EQ(map(host, tree), 0u);
        // The route entry comes first in every case, since dropping its child does not undo the
        // entry.
        std::vector<std::string> want = {"/routes/route[1]"};
        want.insert(want.end(), c.paths.begin(), c.paths.end());
        EXPECT_THAT(route_paths(host), ElementsAreArray(want));
        // Traces are narrowed to the two kinds that tell the cases apart, so Start and End lines
        // of the ordinary handlers do not have to be listed.
        std::vector<std::string> extra;
        for (const auto &t : traced(host))
            if (t.find("Unsupported") != std::string::npos || t.find("parse_augments") != std::string::npos)
                extra.push_back(t);
        EXPECT_THAT(extra, ElementsAreArray(c.traces));
    }
}

// With this request kind even bgp-rib, which the other tests map, is reported as unsupported. The
// root is pushed and popped once and nothing is added to the output, yet the walk returns 0.
TEST(VoWalk, OtherRequestKindsMapOnlyTheRoot) {
    Tree tree(C("oc-bgp", {C("bgp-rib", {C("afi-safi-table")}), foreign(C("x")), L("y", "1")}));
    zel::Host host(ZEL_REQUEST_KIND_0);
    EXPECT_EQ(map(host, tree), 0u);
    EXPECT_THAT(calls_of(host, {"add", "hier"}), ElementsAre("hier+ oc-bgp 1", "hier- oc-bgp"));
    const std::string root = "ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp";
    const std::string hook = "__" + root + "_parse_augments";
    // The middle lines follow the order of the three children: bgp-rib is ignored, the foreign x
    // passes through the hook, and the native y is ignored.
    EXPECT_THAT(traced(host),
                ElementsAre(root + ": Start", "ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_duck_map_container: End",
                            root + ": Unsupported tag. Ignoring.", hook + ": Start", hook + ": End",
                            root + ": Unsupported tag. Ignoring.", root + ": End"));
}

// Each block damages a tree after it was built, or withholds the output, and checks three things:
// the status, what was already mapped, and that no level stays pushed.
TEST(VoWalk, MalformedTreesFailWithoutLosingWhatWasMapped) {
    // A child without a tag between two mapped leaves.
    {
        Tree tree(loc_rib_routes({C("route", {L("route", "10.0.0.0/8"), L("x", "1"), L("best-path", "true")})}));
        // Six steps reach the route and children[1] is its middle leaf, so the walk meets the
        // missing tag after the prefix and before best-path.
        tree.root()->children[0].children[0].children[0].children[0].children[0].children[0].children[1].tag = nullptr;
        zel::Host host;
        EXPECT_EQ(map(host, tree), YMAP_ERR_NO_SUBTREES);
        // The prefix stays in the output although the walk fails, and best-path is absent because
        // the failure ends the loop over the children.
        EXPECT_THAT(route_paths(host), ElementsAre("/routes/route[1]", "/routes/route[1]/prefix=10.0.0.0/8"));
        EXPECT_THAT(traced(host), Contains(std::string(kRoute) + ": Tag name is not available!"));
        EXPECT_EQ(host.hierarchy_depth(), 0u);
        EXPECT_EQ(host.output_list_size(), 0u);
    }
    // A child count without a child array: nothing pushed for that node.
    {
        Tree tree(loc_rib_routes({}));
        zel_map_node &routes = tree.root()->children[0].children[0].children[0].children[0].children[0];
        routes.child_count = 3;
        zel::Host host;
        EXPECT_EQ(map(host, tree), YMAP_ERR_NO_SUBTREES);
        // The count is checked against the array before the push, so there is no level to pop for
        // this node. The depth check below covers the outer levels, which had been pushed and must
        // unwind on the error path.
        EXPECT_THAT(calls_of(host, {"hier+ routes"}), IsEmpty());
        EXPECT_THAT(traced(host), Contains("ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp_locrib_routes: "
                                           "Failed to get subtrees!"));
        EXPECT_EQ(host.hierarchy_depth(), 0u);
    }
    // Without ZEL_NODE_HAS_CHILDREN a container is handed 0 children, and its
    // own fields are not read.
    {
        Tree tree(loc_rib_routes({C("route", {L("route", "10.0.0.0/8")})}));
        zel_map_node &routes = tree.root()->children[0].children[0].children[0].children[0].children[0];
        // Only the flag is cleared; the child count and array still describe one route. The flag
        // therefore decides: the routes container is mapped, its route is not, and the status is
        // 0.
        routes.node_flags &= ~ZEL_NODE_HAS_CHILDREN;
        zel::Host host;
        EXPECT_EQ(map(host, tree), 0u);
        EXPECT_THAT(route_paths(host), IsEmpty());
        EXPECT_THAT(host.out_paths(), Contains(std::string(kOcLocRib) + "/routes"));
    }
    {
        Tree tree(loc_rib_routes({}));
        zel::Host host;
        EXPECT_EQ(ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp(host.ctx(), tree.root(), nullptr),
                  YMAP_ERR_INVALID_ARGS);
        // The missing output is rejected before the first recorded host call, so there is nothing
        // to unwind.
        EXPECT_THAT(host.calls(), IsEmpty());
    }
}

// The two maps script a result for a numbered host call, counted over the whole walk. In these
// trees add 3 is the first route's own and add 4 is the first one below it, which is how a case
// picks its place of failure.
struct WhenFalseCase {
    const char *name;
    NodeDescription first_route;
    std::map<int, uint32_t> add_results;
    std::map<int, uint32_t> update_results;
    std::vector<std::string> first_route_calls; // its list, add and output-list calls
};

// However a route entry comes to YMAP_ERR_WHEN_FALSE, that entry is passed
// over and the next one is mapped.
TEST(VoWalk, WhenFalseSkipsOnlyItsListEntry) {
    // Recorded add calls name the schema path without entry indexes, unlike the output paths, so
    // both routes produce the same text and have to be told apart by position.
    const std::string route = "add /bgp-rib/afi-safis/afi-safi/ipv4-unicast/loc-rib/routes/route";
    const std::string tail = " src=0 out=0 multi=";
    const std::string list = "list /oc-bgp/bgp-rib/afi-safi-table/ipv4-unicast/loc-rib/routes/route";
    const NodeDescription plain = C("route", {L("route", "10.1.0.0/16")});
    const WhenFalseCase cases[] = {
        {"from the update call", plain, {}, {{1, YMAP_ERR_WHEN_FALSE}}, {list, "output+ route", "output- route"}},
        {"from the handler", plain, {{3, YMAP_ERR_WHEN_FALSE}}, {}, {list, route + " ns=oc value=null" + tail + "1 flag=0"}},
        {"from a leaf below", plain, {{4, YMAP_ERR_WHEN_FALSE}}, {},
         {list, route + " ns=oc value=null" + tail + "1 flag=0", "output+ route",
          route + "/prefix ns=oc value=10.1.0.0/16" + tail + "0 flag=0", "output- route"}},
        {"from a container below", C("route", {C("route-attr-list")}), {{4, YMAP_ERR_WHEN_FALSE}}, {},
         {list, route + " ns=oc value=null" + tail + "1 flag=0", "output+ route",
          route + "/attributes ns=oc value=null" + tail + "0 flag=0", "output- route"}},
    };
    for (const WhenFalseCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The second route is the witness: its prefix can reach the output only if the walk went
        // on after the first entry was passed over.
        Tree tree(loc_rib_routes({c.first_route, C("route", {L("route", "10.2.0.0/16")})}));
        zel::Host host;
        host.script.add_results = c.add_results;
        host.script.update_list_results = c.update_results;
        EXPECT_EQ(map(host, tree), 0u);
        auto calls = calls_of(host, {"list", "add /bgp-rib/afi-safis/afi-safi/ipv4-unicast", "output"});
        // The first recorded call is the first entry's own list announcement, so the search starts
        // one past it. The next announcement opens the second entry, and everything before it
        // belongs to the first.
        const auto second = std::find(calls.begin() + 1, calls.end(), list);
        EXPECT_THAT(std::vector<std::string>(calls.begin(), second), ElementsAreArray(c.first_route_calls));
        EXPECT_THAT(host.out_paths(), Contains(testing::EndsWith("/prefix=10.2.0.0/16")));
        EXPECT_EQ(host.hierarchy_depth(), 0u);
        EXPECT_EQ(host.output_list_size(), 0u);
    }
}

// The status that costs a single entry inside a list has no entry to skip here, so it travels up
// to the caller unchanged. The levels already pushed are still popped on the way.
TEST(VoWalk, WhenFalseOutsideAListEntryEndsTheWalk) {
    Tree tree(in_afi("ipv4-unicast", C("loc-rib")));
    zel::Host host;
    host.script.add_results[3] = YMAP_ERR_WHEN_FALSE; // the loc-rib container, handed no children
    EXPECT_EQ(map(host, tree), YMAP_ERR_WHEN_FALSE);
    EXPECT_EQ(host.hierarchy_depth(), 0u);
}

// The counter's value before the walk, how far the host moves it, and whether the entry must then
// be removed.
struct OutputListCase {
    const char *name;
    uint8_t counter;
    uint8_t growth;
    bool removed;
};

// Removal depends on the counter being different, not larger. In an 8-bit counter 255 + 1 gives 0,
// which is below the starting value, and the entry must still go.
TEST(VoWalk, OutputListEntryIsRemovedWhenTheCounterMoved) {
    const OutputListCase cases[] = {
        {"counter grows", 4, 1, true},
        {"counter stays", 4, 0, false},
        {"counter wraps from 255", 255, 1, true},
    };
    for (const OutputListCase &c : cases) {
        SCOPED_TRACE(c.name);
        Tree tree(loc_rib_routes({C("route", {L("route", "10.0.0.0/8")})}));
        zel::Host host;
        host.request()->output_list_counter = c.counter;
        host.script.output_list_growth = c.growth;
        EXPECT_EQ(map(host, tree), 0u);
        // The order is part of the check: the route's level is popped before its output-list entry
        // is removed.
        std::vector<std::string> want = {"output+ route", "hier- route"};
        if (c.removed)
            want.push_back("output- route");
        std::vector<std::string> got;
        // The filter text "hier- route" also matches the pop of the enclosing routes container,
        // which is dropped here.
        for (const auto &line : calls_of(host, {"output", "hier- route"}))
            if (line != "hier- routes")
                got.push_back(line);
        EXPECT_THAT(got, ElementsAreArray(want));
    }
}

// A route with no leaves has no key, which is traced but is not an error: the entry is added and
// its output-list entry is removed as usual. This holds both for an empty child array and for a
// node with all its flags cleared.
TEST(VoWalk, ListEntryWithoutChildrenIsStillMapped) {
    for (bool flag : {true, false}) {
        SCOPED_TRACE(flag ? "empty child array" : "no child array");
        Tree tree(loc_rib_routes({C("route")}));
        if (!flag)
            tree.root()->children[0].children[0].children[0].children[0].children[0].children[0].node_flags = 0;
        zel::Host host;
        EXPECT_EQ(map(host, tree), 0u);
        EXPECT_THAT(route_paths(host), ElementsAre("/routes/route[1]"));
        EXPECT_THAT(traced(host), Contains(std::string(kRoute) + ": No keys specified with a list node."));
        EXPECT_THAT(calls_of(host, {"output"}), ElementsAre("output+ route", "output- route"));
    }
}

TEST(VoWalk, EachListEntryAnnouncesItsList) {
    // The best-path leaf stands after the community list so that the walk comes back to the route
    // once the inner entry is done. Three announcements in all show that this return makes no
    // further one.
    Tree tree(in_afi("ipv6-unicast",
                     C("adj-rib-in-pre", {C("routes", {C("route", {C("route-attr-list", {C("community", {L("objects", "65000:1")})}),
                                                                   L("best-path", "true")})})})));
    zel::Host host;
    EXPECT_EQ(map(host, tree), 0u);
    const std::string n = "/oc-bgp/bgp-rib/afi-safi-table/ipv6-unicast/open-config-neighbors/open-config-neighbor";
    // Nothing sets the current list back after an inner list's entry.
    EXPECT_THAT(host.current_lists(), ElementsAre(n, n + "/adj-rib-in-pre/routes/route",
                                                  n + "/adj-rib-in-pre/routes/route/route-attr-list/community"));
    // The community entry takes the value of its objects leaf directly, so the output has no level
    // for objects.
    EXPECT_THAT(host.out_paths(), Contains("/bgp-rib/afi-safis/afi-safi[1]/ipv6-unicast/neighbors/neighbor[1]/"
                                           "adj-rib-in-pre/routes/route[1]/attributes/community[1]=65000:1"));
}

// One address family and RIB, where its routes must land, and whether two attributes that not all
// levels carry are expected there.
struct LevelCase {
    const char *afi;
    const char *rib;       // native RIB container
    const char *oc_rib;    // below the afi-safi entry
    bool as4_path;
    bool ipv6_next_hop;
};

// Two address families with five RIBs each give ten rows. The as4-path is expected only in the two
// adj-rib-out RIBs, and the IPv6 next hop everywhere except the IPv4 adj-rib-in-post. Routes
// outside the loc-rib sit below a neighbor entry.
TEST(VoWalk, EveryRouteLevelLandsInItsOwnRib) {
    const LevelCase cases[] = {
        {"ipv4-unicast", "loc-rib", "ipv4-unicast/loc-rib", false, true},
        {"ipv4-unicast", "adj-rib-in-post", "ipv4-unicast/neighbors/neighbor[1]/adj-rib-in-post", false, false},
        {"ipv4-unicast", "adj-rib-out-post", "ipv4-unicast/neighbors/neighbor[1]/adj-rib-out-post", true, true},
        {"ipv4-unicast", "adj-rib-out-pre", "ipv4-unicast/neighbors/neighbor[1]/adj-rib-out-pre", true, true},
        {"ipv4-unicast", "adj-rib-in-pre", "ipv4-unicast/neighbors/neighbor[1]/adj-rib-in-pre", false, true},
        {"ipv6-unicast", "loc-rib", "ipv6-unicast/loc-rib", false, true},
        {"ipv6-unicast", "adj-rib-in-post", "ipv6-unicast/neighbors/neighbor[1]/adj-rib-in-post", false, true},
        {"ipv6-unicast", "adj-rib-out-post", "ipv6-unicast/neighbors/neighbor[1]/adj-rib-out-post", true, true},
        {"ipv6-unicast", "adj-rib-out-pre", "ipv6-unicast/neighbors/neighbor[1]/adj-rib-out-pre", true, true},
        {"ipv6-unicast", "adj-rib-in-pre", "ipv6-unicast/neighbors/neighbor[1]/adj-rib-in-pre", false, true},
    };
    for (const LevelCase &c : cases) {
        SCOPED_TRACE(std::string(c.afi) + " " + c.rib);
        // All rows get the same content, so a difference in the output comes from the level alone.
        // "P" is no real prefix; it is expected back as it stands, since the value is passed on as
        // text.
        Tree tree(in_afi(c.afi, C(c.rib, {C("num-routes", {L("num-routes", "1")}),
                                          C("routes", {C("route", {L("route", "P"),
                                                                   C("route-attr-list", {C("next-hop", {L("ipv6-address", "2001:db8::1")}),
                                                                                         L("as4-path", "65000 65001")})})})})));
        zel::Host host;
        EXPECT_EQ(map(host, tree), 0u);
        const std::string rib = std::string("/bgp-rib/afi-safis/afi-safi[1]/") + c.oc_rib;
        const auto paths = host.out_paths();
        // The native num-routes container and the leaf of the same name inside it become a single
        // leaf.
        EXPECT_THAT(paths, Contains(rib + "/num-routes=1"));
        EXPECT_THAT(paths, Contains(rib + "/routes/route[1]/prefix=P"));
        const auto as4 = Contains(rib + "/routes/route[1]/attributes/as4-path=65000 65001");
        const auto nh = Contains(rib + "/routes/route[1]/attributes/next-hop=2001:db8::1");
        // The absent case is checked as strictly as the present one, so a level that starts or
        // stops mapping the attribute fails its row. An attribute that a level does not map leaves
        // the status at 0.
        if (c.as4_path)
            EXPECT_THAT(paths, as4);
        else
            EXPECT_THAT(paths, Not(as4));
        if (c.ipv6_next_hop)
            EXPECT_THAT(paths, nh);
        else
            EXPECT_THAT(paths, Not(nh));
    }
}

} // namespace
