// OpenConfig-to-native handlers: the families, the AFI containers and the
// afi-safi-name key, the next hop, and every exported name swept from the
// description's node list.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "records.h"
#include "symbols.h"
#include "zel_host.h"

namespace {

using ocbgp_test::adds_of;
using ocbgp_test::log_texts;
using ocbgp_test::kOvPrefix;
using ocbgp_test::ov_cont;
using ocbgp_test::ov_node;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

// Root shared by every native path the tests expect; the family name, such as ipv4-unicast, comes
// directly below it.
constexpr const char *kNative = "/oc-bgp/bgp-rib/afi-safi-table";

// Builds the text the recording host is expected to hold for one add, so a single string
// comparison covers path, value and flags. A null value is spelled "null", which keeps it apart
// from an empty string. out and flag are fixed at 0, so an add that reports anything else there
// fails the match.
std::string add_line(const std::string &path, const char *value, int src, int multi) {
    return "add " + path + " ns=native value=" + (value ? value : "null") + " src=" + std::to_string(src) +
           " out=0 multi=" + std::to_string(multi) + " flag=0";
}

// Builds a node that borrows its strings: tag and value are stored as pointers, so the caller's
// text must outlive the node. The has-value flag follows the pointer, so an empty but non-null
// value still counts as a value.
zel_map_node leaf(const char *tag, const char *value = nullptr, const char *value_ns = nullptr) {
    zel_map_node n{};
    n.tag = tag;
    n.value = value;
    n.ns = YMAP_OC_RIB_BGP_NS;
    n.value_ns = value_ns;
    n.node_flags = value ? ZEL_NODE_HAS_VALUE : 0;
    return n;
}

// One handler name of the description: "path kind handler binding target".
struct NodeRow {
    std::string path, kind, handler, binding, target;
};

// Reads one row per line of five whitespace-separated words. A line with fewer words is dropped
// silently and an unopenable file gives an empty list, so a test that loops over the rows also has
// to check what it got.
std::vector<NodeRow> ov_nodes() {
    std::vector<NodeRow> rows;
    std::ifstream in(YMAP_OV_NODES);
    for (std::string line; std::getline(in, line);) {
        std::istringstream f(line);
        NodeRow r;
        if (f >> r.path >> r.kind >> r.handler >> r.binding >> r.target)
            rows.push_back(r);
    }
    return rows;
}

// Calls a handler by its kind: a container handler with the given count.
uint32_t call(const NodeRow &r, zel_map_ctx *ctx, zel_map_node *node, zel_datatree *out, uint32_t count = 0) {
    // The lookup helpers take names without the common prefix, so it is cut off by length alone. A
    // row whose handler name is shorter than the prefix makes substr throw.
    const std::string rest = r.handler.substr(std::string(kOvPrefix).size());
    // Only container handlers take a child count, placed between the node and the output tree.
    // Leaf and list rows share the three-argument form, and count is ignored for them.
    if (r.kind == "container")
        return ov_cont(rest)(ctx, node, count, out);
    return ov_node(rest)(ctx, node, out);
}

// ---- families -----------------------------------------------------------------

TEST(OvContainerFamily, AddsItsTargetOnlyWhenHandedNoChildren) {
    // Three calls share one host: no children, three children, then no children again. Only the
    // first and third add, which shows that the count decides, whatever the request kind.
    auto fn = ov_cont("cont_lvlb_bgprib_locrib_routes");
    ASSERT_NE(fn, nullptr);
    const std::string target = std::string(kNative) + "/ipv6-unicast/loc-rib/routes";
    for (uint32_t kind : {0u, 1u, 10u}) {
        SCOPED_TRACE(kind);
        zel_map_node n = leaf("routes");
        zel::Host host(kind);
        // The key is the ordinal of the add on this host, not of the handler call. The call with
        // three children adds nothing, so the third call makes add number 2 and gets the 7.
        host.script.add_results[2] = 7;
        EXPECT_EQ(fn(host.ctx(), &n, 0, host.out()), 0u);
        EXPECT_EQ(fn(host.ctx(), &n, 3, host.out()), 0u);
        EXPECT_EQ(fn(host.ctx(), &n, 0, host.out()), 7u) << "the host's result, after End";
        EXPECT_THAT(host.calls(), ElementsAre(add_line(target, nullptr, 0, 0), add_line(target, nullptr, 0, 0)));
        EXPECT_THAT(log_texts(host), ElementsAre("Start", "No subtrees", "End", "Start",
                                                 "No mapping done for this node", "End", "Start", "No subtrees",
                                                 "End"));
    }
}

TEST(OvListFamily, TiesTheEntryToItsNodeOnlyWhenDeleted) {
    auto fn = ov_node("list_lvla_bgprib_neighbors_neighbor");
    const std::string target = std::string(kNative) + "/ipv4-unicast/open-config-neighbors/open-config-neighbor";
    // The node carries a value so that value=null in the expected lines proves the list handler
    // leaves it out.
    zel_map_node n = leaf("neighbor", "a value never passed");
    for (uint32_t kind : {0u, 1u, 10u}) {
        SCOPED_TRACE(kind);
        zel::Host host(kind);
        EXPECT_EQ(fn(host.ctx(), &n, host.out()), 0u);
        // Deletion is scripted by node address, so the same node turns from live to deleted
        // between the two calls.
        host.script.deleted_nodes.insert(&n);
        EXPECT_EQ(fn(host.ctx(), &n, host.out()), 0u);
        // The delete query comes before the add in both calls and for all three kinds; its answer
        // changes only src, from 0 to 1.
        EXPECT_THAT(host.calls(), ElementsAre("is_delete neighbor", add_line(target, nullptr, 0, 1),
                                              "is_delete neighbor", add_line(target, nullptr, 1, 1)));
        // src=1 in the text shows only that some node was passed; this checks that it is the very
        // node given to the handler.
        EXPECT_EQ(host.adds()[1].src_node, &n);
    }
}

// One handler call and the add it should cause. multi is read only when target is set, so its
// value has no effect in rows that expect no add.
struct LeafCase {
    const char *handler;
    uint32_t kind;
    const char *value;
    std::string target; // empty: nothing added
    int multi;
};

// A kind outside 0 and 10 is not an error: the handler still returns 0 and logs Start and End, so
// the missing add is the only visible difference. With an accepted kind, a leaf without a value is
// still added, with a null value.
TEST(OvLeafFamily, AddsTheValueForRequestKinds0And10Only) {
    const std::string route = std::string(kNative) + "/ipv4-unicast/loc-rib/routes/route";
    const std::string v6in = std::string(kNative) +
                             "/ipv6-unicast/open-config-neighbors/open-config-neighbor/adj-rib-in-pre/routes/route";
    const LeafCase cases[] = {
        {"leaf_lvla_bgprib_route_prefix", 10, "192.0.2.0/24", route + "/route", 0},
        {"leaf_lvla_bgprib_route_prefix", 0, "192.0.2.0/24", route + "/route", 0},
        {"leaf_lvla_bgprib_route_prefix", 10, nullptr, route + "/route", 0},
        {"leaf_lvla_bgprib_route_prefix", 1, "192.0.2.0/24", "", 0},
        {"leaf_lvla_bgprib_route_prefix", 3, nullptr, "", 0},
        {"leaf_lvlg_bgprib_attributes_community", 10, "65000:1", v6in + "/route-attr-list/community/objects", 1},
        {"leaf_lvlg_bgprib_extattributes_clusterlist", 0, "192.0.2.9", v6in + "/ext-attributes-list/cluster", 1},
        {"leaf_lvlg_bgprib_extattributes_extcommunity", 1, "rt:1:1", "", 1},
        {"leaf_lvla_bgprib_unknownattribute_attrtype", 1, "7", "", 0},
        {"leaf_lvlb_bgprib_neighbor_neighboraddress", 10, "2001:db8::2",
         std::string(kNative) + "/ipv6-unicast/open-config-neighbors/open-config-neighbor/neighbor-address", 0},
        {"leaf_lvld_bgprib_attributes_as4path", 0, "65000",
         std::string(kNative) +
             "/ipv4-unicast/open-config-neighbors/open-config-neighbor/adj-rib-out-pre/routes/route/route-attr-list/as4-path",
         0},
    };
    for (const LeafCase &c : cases) {
        SCOPED_TRACE(std::string(c.handler) + " kind " + std::to_string(c.kind));
        // A fresh host per case keeps the exact log comparison below down to a single call.
        zel::Host host(c.kind);
        zel_map_node n = leaf("x", c.value);
        EXPECT_EQ(ov_node(c.handler)(host.ctx(), &n, host.out()), 0u);
        if (c.target.empty())
            EXPECT_THAT(host.calls(), IsEmpty());
        else
            EXPECT_THAT(host.calls(), ElementsAre(add_line(c.target, c.value, 0, c.multi)));
        EXPECT_THAT(log_texts(host), ElementsAre("Start", "End"));
        EXPECT_THAT(host.trace()[0].line, testing::HasSubstr(std::string(": TRC: __") + kOvPrefix + c.handler + ":"));
    }
}

// Works in both directions: each row bound as unmapped or default must answer with the no-mapping
// code, and the set of such names must equal the list built by hand below. A name that gains or
// loses a mapping therefore fails the test.
TEST(OvHandlers, TheNamesWithoutCounterpartAnswer51) {
    std::set<std::string> answering;
    for (const NodeRow &r : ov_nodes()) {
        if (r.binding != "unmapped" && r.binding != "default")
            continue;
        answering.insert(r.handler.substr(std::string(kOvPrefix).size()));
        for (uint32_t kind : {0u, 1u, 10u}) {
            SCOPED_TRACE(r.handler + " kind " + std::to_string(kind));
            zel::Host host(kind);
            zel_map_node n = leaf("x", "1");
            EXPECT_EQ(call(r, host.ctx(), &n, host.out()), YMAP_RC_NO_MAPPING);
            EXPECT_THAT(host.calls(), IsEmpty());
            EXPECT_THAT(log_texts(host), ElementsAre("Start", "End"));
        }
    }
    // Ten letters give two names each, and six of them a third, so 26 names are expected.
    std::set<std::string> want;
    for (char x : std::string("abcdefghij")) {
        want.insert(std::string("leaf_lvl") + x + "_bgprib_route_lastupdatereceived");
        want.insert(std::string("leaf_lvl") + x + "_bgprib_route_invalidreason");
        // The as4path leaf lacks a counterpart at these levels only. At level d, for example, it
        // does map, as the leaf family test shows with its as4-path target.
        if (std::string("abcfgh").find(x) != std::string::npos)
            want.insert(std::string("leaf_lvl") + x + "_bgprib_attributes_as4path");
    }
    EXPECT_EQ(answering, want);
}

// Whose name a handler's trace lines carry: the default-bound names trace
// as the default leaf handler.
TEST(OvHandlers, TraceUnderTheStrongOrTheDefaultName) {
    // The two names differ in binding. The first traces as the shared default handler, without
    // leading underscores; the second traces under its own name with "__" in front.
    const std::pair<const char *, std::string> cases[] = {
        {"leaf_lvlc_bgprib_route_lastupdatereceived", std::string(kOvPrefix) + "duck_map_leaf"},
        {"leaf_lvla_bgprib_attributes_as4path", std::string("__") + kOvPrefix + "leaf_lvla_bgprib_attributes_as4path"},
    };
    for (const auto &[name, traced] : cases) {
        SCOPED_TRACE(name);
        zel::Host host;
        zel_map_node n = leaf("x");
        EXPECT_EQ(ov_node(name)(host.ctx(), &n, host.out()), YMAP_RC_NO_MAPPING);
        // Must hold before the first trace line is indexed; a silent handler would otherwise be
        // read out of bounds.
        ASSERT_EQ(host.trace().size(), 2u);
        EXPECT_THAT(host.trace()[0].line, testing::HasSubstr(": TRC: " + traced + ":"));
    }
}

// Each handler is called twice on one host, first without a node and then without an output tree.
// Both calls must fail with the invalid-arguments code before anything reaches the host.
TEST(OvHandlers, EveryCheckingNameRefusesAMissingNodeOrTree) {
    std::vector<NodeRow> rows = ov_nodes();
    // Pins the size of the node list. Without this an unreadable file would leave only the two
    // default handlers to check, and the test would still pass.
    ASSERT_EQ(rows.size(), 342u) << YMAP_OV_NODES;
    // The two default handlers are added by hand. Their empty binding puts them in the group that
    // logs "Start" first.
    rows.push_back({"", "leaf", std::string(kOvPrefix) + "duck_map_leaf", "", ""});
    rows.push_back({"", "container", std::string(kOvPrefix) + "duck_map_container", "", ""});
    for (const NodeRow &r : rows) {
        if (r.binding == "list-no-target")
            continue; // checks nothing, below
        SCOPED_TRACE(r.handler);
        zel::Host host;
        zel_map_node n = leaf("x", "192.0.2.1");
        EXPECT_EQ(call(r, host.ctx(), nullptr, host.out()), YMAP_ERR_INVALID_ARGS);
        EXPECT_EQ(call(r, host.ctx(), &n, nullptr), YMAP_ERR_INVALID_ARGS);
        EXPECT_THAT(host.calls(), IsEmpty());
        // Next-hop handlers log no "Start".
        const std::vector<std::string> once =
            r.binding.starts_with("next-hop") ? std::vector<std::string>{"Invalid arguments passed!"}
                                              : std::vector<std::string>{"Start", "Invalid arguments passed!"};
        // The log collects both failing calls, so the expected lines of one call appear twice.
        std::vector<std::string> want = once;
        want.insert(want.end(), once.begin(), once.end());
        EXPECT_THAT(log_texts(host), ElementsAreArray(want));
    }
}

// Both pointers are null and the result is still 0, so these two handlers are exempt from the
// argument check that the sweep above demands. They also log "End" without a "Start".
TEST(OvHandlers, TheAfiSafiEntryAndTheDefaultListCheckNothing) {
    for (const char *name : {"list_lvla_bgprib_afisafis_afisafi", "duck_map_list"}) {
        SCOPED_TRACE(name);
        zel::Host host;
        EXPECT_EQ(ov_node(name)(host.ctx(), nullptr, nullptr), 0u);
        EXPECT_THAT(host.calls(), IsEmpty());
        EXPECT_THAT(log_texts(host), ElementsAre("End"));
    }
}

// Unlike the mapped containers, these ignore the child count: with 0 or 2 children they add
// nothing and log neither of the two subtree messages.
TEST(OvHandlers, TheTopContainerAndTheDefaultContainerAddNothing) {
    for (const char *name : {"cont_lvla_bgprib", "duck_map_container"}) {
        for (uint32_t count : {0u, 2u}) {
            SCOPED_TRACE(std::string(name) + " count " + std::to_string(count));
            zel::Host host;
            zel_map_node n = leaf("bgp-rib");
            EXPECT_EQ(ov_cont(name)(host.ctx(), &n, count, host.out()), 0u);
            EXPECT_THAT(host.calls(), IsEmpty());
            EXPECT_THAT(log_texts(host), ElementsAre("Start", "End"));
        }
    }
}

// ---- AFI containers and the afi-safi-name key -----------------------------------

struct WhenCase {
    const char *name;
    const char *container; // ipv4 or ipv6
    // Without a value here the test scripts no lookup answer, which stands for an entry whose name
    // is absent.
    std::optional<std::string> afi_safi_name;
    uint32_t count;
    uint32_t rc;
    bool adds;
    // Log texts of the container handler alone, in order, without those of the when check.
    std::vector<const char *> logs;
};

// In these cases the condition fails only for the opposite family's unicast name. A missing name,
// or an unrelated one such as L3VPN_IPV4_UNICAST, still lets the ipv4 container map.
TEST(OvAfiContainer, MapsOnlyWhileItsWhenHolds) {
    // A refused call logs neither subtree message, even with two children, so the condition has to
    // be tested before the count.
    const std::vector<const char *> refused = {"Start", "End"};
    const std::vector<const char *> mapped = {"Start", "No subtrees", "End"};
    const std::vector<const char *> walked = {"Start", "No mapping done for this node", "End"};
    const WhenCase cases[] = {
        {"v4 under IPV6_UNICAST", "ipv4", "IPV6_UNICAST", 0, YMAP_ERR_WHEN_FALSE, false, refused},
        {"v4 under IPV6_UNICAST, children", "ipv4", "IPV6_UNICAST", 2, YMAP_ERR_WHEN_FALSE, false, refused},
        {"v6 under IPV4_UNICAST", "ipv6", "IPV4_UNICAST", 0, YMAP_ERR_WHEN_FALSE, false, refused},
        {"v4 under its own name", "ipv4", "IPV4_UNICAST", 0, 0, true, mapped},
        {"v4 without a name", "ipv4", std::nullopt, 0, 0, true, mapped},
        {"v4 under another name", "ipv4", "L3VPN_IPV4_UNICAST", 0, 0, true, mapped},
        {"v4 with children", "ipv4", "IPV4_UNICAST", 2, 0, false, walked},
        {"v6 under its own name", "ipv6", "IPV6_UNICAST", 0, 0, true, mapped},
    };
    for (const WhenCase &c : cases) {
        SCOPED_TRACE(c.name);
        zel::Host host(ZEL_REQUEST_KIND_1);
        // Lookup answers are keyed by parent path and leaf name joined with "|", and hold a return
        // code followed by the value.
        if (c.afi_safi_name)
            host.script.node_info["/bgp-rib/afi-safis/afi-safi|afi-safi-name"] = {0, c.afi_safi_name};
        // Kept in a named string because the node stores only a pointer to its characters.
        const std::string afi = std::string(c.container) + "-unicast";
        zel_map_node n = leaf(afi.c_str());
        auto fn = ov_cont(std::string("cont_lvla_bgprib_afisafi_") + c.container + "unicast");
        EXPECT_EQ(fn(host.ctx(), &n, c.count, host.out()), c.rc);
        // Compares adds alone, since looking up the name can leave call records of its own.
        if (c.adds)
            EXPECT_THAT(adds_of(host), ElementsAre(add_line(std::string(kNative) + "/" + afi, nullptr, 0, 0)));
        else
            EXPECT_THAT(adds_of(host), IsEmpty());
        // The handler's own log points; the when check traces under its own name.
        std::vector<std::string> own;
        // Keeps the lines that name a container handler and cuts each after its first comma, which
        // leaves the log text.
        for (const auto &l : host.trace())
            if (l.line.find(std::string("__") + kOvPrefix + "cont_") != std::string::npos)
                own.push_back(l.line.substr(l.line.find(',') + 1));
        EXPECT_THAT(own, ElementsAreArray(c.logs));
    }
}

// Runs one refused and one mapped call on the same host, then compares the filter word addresses
// of their closing log lines. Different addresses mean that the early return and the normal return
// log from separate points.
TEST(OvAfiContainer, TheEarlyEndHasAFilterWordOfItsOwn) {
    auto fn = ov_cont("cont_lvla_bgprib_afisafi_ipv4unicast");
    zel_map_node n = leaf("ipv4-unicast");
    zel::Host host;
    host.script.node_info["/bgp-rib/afi-safis/afi-safi|afi-safi-name"] = {0, std::string("IPV6_UNICAST")};
    fn(host.ctx(), &n, 0, host.out());
    // With the scripted name gone the condition no longer fails, so the second call takes the
    // mapping path.
    host.script.node_info.clear();
    fn(host.ctx(), &n, 0, host.out());
    std::vector<const uint32_t *> ends;
    for (const auto &l : host.logs())
        if (l.text.ends_with(",End") && l.filter_word != nullptr)
            ends.push_back(l.filter_word);
    // check End, handler End (refused); check End, handler End (mapped).
    ASSERT_EQ(ends.size(), 4u);
    // Each call contributes the check's End and then the handler's, so index 1 is the handler's
    // End when refused and index 3 its End when mapped.
    EXPECT_NE(ends[1], ends[3]);
}

// With expanding set, the ipv6 container finds IPV4_UNICAST in the key pushed on the stack and
// refuses.
TEST(OvAfiContainer, WhileExpandingTheNameComesFromTheInputTreeStack) {
    auto fn = ov_cont("cont_lvla_bgprib_afisafi_ipv6unicast");
    zel_map_node entry = leaf("afi-safi");
    zel_map_node key[] = {leaf("afi-safi-name", "IPV4_UNICAST")};
    zel::Host host;
    host.request()->expanding = 1;
    host.itree_push(key, 1, nullptr);
    // Drops whatever the setup recorded, so that the exact call list below covers the handler
    // alone.
    host.clear_records();
    EXPECT_EQ(fn(host.ctx(), &entry, 0, host.out()), YMAP_ERR_WHEN_FALSE);
    // A single stack read at level 1 and nothing else: the name is not also asked for by path.
    EXPECT_THAT(host.calls(), ElementsAre("itree_peak_level 1"));
}

// Unlike the plain leaves, this key also maps for kind 1. Its add targets the route counter of the
// family it names and carries a null value, although the node has one.
TEST(OvAfiSafiName, MapsForEveryRequestKind) {
    auto fn = ov_node("leaf_lvla_bgprib_afisafi_afisafiname");
    for (uint32_t kind : {0u, 1u, 10u}) {
        SCOPED_TRACE(kind);
        zel::Host host(kind);
        zel_map_node n = leaf("afi-safi-name", "IPV4_UNICAST", YMAP_OC_RIB_BGP_TYPES_NS);
        EXPECT_EQ(fn(host.ctx(), &n, host.out()), 0u);
        EXPECT_THAT(adds_of(host),
                    ElementsAre(add_line(std::string(kNative) + "/ipv4-unicast/loc-rib/num-routes/num-routes", nullptr,
                                         0, 0)));
    }
}

// The value is the same IPV4_UNICAST that maps in the test above; only the namespace of the value
// differs. The refusal therefore rests on the namespace, and it sets the request's error tag as
// well as the return code.
TEST(OvAfiSafiName, AnIdentityOfAnotherModuleIsRefused) {
    auto fn = ov_node("leaf_lvla_bgprib_afisafi_afisafiname");
    zel::Host host;
    zel_map_node n = leaf("afi-safi-name", "IPV4_UNICAST", "http://openconfig.net/yang/rib/bgp-types");
    EXPECT_EQ(fn(host.ctx(), &n, host.out()), YMAP_ERR_UNSUPPORTED_TAG);
    ASSERT_NE(host.request()->error_tag, nullptr);
    EXPECT_STREQ(host.request()->error_tag, "type");
    EXPECT_THAT(adds_of(host), IsEmpty());
    // The handler's End follows the mapping's own.
    EXPECT_THAT(log_texts(host), ElementsAre("Start", "Start", "Identityref node validation failed!", "End", "End"));
}

// ---- next hop -------------------------------------------------------------------

struct NhopLevel {
    // The level letter that goes into the handler name after "leaf_lvl".
    char x;
    std::string rib; // OpenConfig RIB path below afi-safi
    std::string native; // native route entry
    // False where the level has no native ipv6-address leaf to fill, so an expected ipv6 entry is
    // dropped there.
    bool ipv6_entry;
};

// Derives the ten levels in letter order. ipv4 takes a for loc-rib and b to e for the four
// adjacency RIBs; ipv6 takes f for loc-rib and g to j. The order of ribs is therefore part of the
// mapping: swapping two entries would pair letters with the wrong paths.
std::vector<NhopLevel> nhop_levels() {
    std::vector<NhopLevel> levels;
    const char *ribs[] = {"adj-rib-in-pre", "adj-rib-in-post", "adj-rib-out-pre", "adj-rib-out-post"};
    char x = 'a';
    for (const char *afi : {"ipv4-unicast", "ipv6-unicast"}) {
        const std::string oc = std::string("/bgp-rib/afi-safis/afi-safi/") + afi;
        const std::string nat = std::string(kNative) + "/" + afi;
        levels.push_back({x++, oc + "/loc-rib", nat + "/loc-rib/routes/route", true});
        for (const char *rib : ribs) {
            // Level c, the ipv4 adj-rib-in-post, is the only one without an ipv6 entry.
            levels.push_back({x, oc + "/neighbors/neighbor/" + rib,
                              nat + "/open-config-neighbors/open-config-neighbor/" + rib + "/routes/route", x != 'c'});
            x++;
        }
    }
    return levels;
}

struct NhopCase {
    const char *name;
    uint32_t kind;
    int expanding;
    // The host's answer when asked for the next hop by path; without one, no answer is scripted.
    std::optional<zel::Script::NodeInfo> info;
    bool deleted;
    // Maps the ordinal of an add, counted from 1, to the result the host gives it.
    std::map<int, uint32_t> add_results;
    // Entries for a level that has both; the ipv6 one is removed later for a level that lacks it.
    std::vector<int> entries; // 4 or 6, added in this order
    bool with_value;
    bool with_src;
};

// Runs every case at every level. The looked-up address only selects which leaves are added, by
// its family, while the value written comes from the node itself; the two texts differ so that a
// mix-up shows.
TEST(OvNextHop, AddsOneNativeLeafPerEnabledEntry) {
    const auto info = [](uint32_t rc, std::optional<std::string> v) { return zel::Script::NodeInfo{rc, v}; };
    // A missing value or an expanding request enables both entries, while a failed lookup or text
    // that is no address enables none and still returns 0.
    const NhopCase cases[] = {
        {"ipv4 value", 10, 0, info(0, "192.0.2.1"), false, {}, {4}, true, false},
        {"ipv6 value, kind 0", 0, 0, info(0, "2001:db8::1"), false, {}, {6}, true, false},
        {"no value: both", 10, 0, info(0, std::nullopt), false, {}, {4, 6}, true, false},
        {"expanding: both", 10, 1, info(0, "192.0.2.1"), false, {}, {4, 6}, true, false},
        {"host lookup fails: none", 10, 0, info(3, "192.0.2.1"), false, {}, {}, true, false},
        {"no address: none", 10, 0, info(0, "not-an-address"), false, {}, {}, true, false},
        {"kind 1: value and node", 1, 0, info(0, "192.0.2.1"), false, {}, {4}, true, true},
        {"kind 1, deleted: no value", 1, 0, info(0, "192.0.2.1"), true, {}, {4}, false, true},
        {"kind 1, deleted, nothing enabled", 1, 0, info(0, "bad"), true, {}, {}, false, true},
        {"first add fails", 10, 1, std::nullopt, false, {{1, 5}}, {4, 6}, true, false},
        {"both fail: the first failure", 10, 1, std::nullopt, false, {{1, 5}, {2, 7}}, {4, 6}, true, false},
        {"second fails", 10, 1, std::nullopt, false, {{2, 7}}, {4, 6}, true, false},
    };
    for (const NhopLevel &lvl : nhop_levels()) {
        for (const NhopCase &c : cases) {
            SCOPED_TRACE(std::string("lvl") + lvl.x + ": " + c.name);
            zel::Host host(c.kind);
            host.request()->expanding = c.expanding;
            host.script.add_results = c.add_results;
            if (c.info)
                host.script.node_info[lvl.rib + "/routes/route/attributes|next-hop"] = *c.info;
            zel_map_node n = leaf("next-hop", "the node's own value");
            if (c.deleted)
                host.script.deleted_nodes.insert(&n);
            auto fn = ov_node(std::string("leaf_lvl") + lvl.x + "_bgprib_attributes_nexthop");
            ASSERT_NE(fn, nullptr);
            std::vector<std::string> want;
            for (int e : c.entries)
                if (e == 4 || lvl.ipv6_entry)
                    want.push_back(add_line(lvl.native + "/route-attr-list/next-hop/ipv" + std::to_string(e) + "-address",
                                            c.with_value ? "the node's own value" : nullptr, c.with_src, 0));
            // The first failure of the adds made is the result.
            uint32_t rc = 0;
            // Stops at the first scripted failure among the adds that really happen. With add 1
            // giving 5 and add 2 giving 7, the result is 5, yet both adds are still expected. When
            // only add 2 fails the result is 7, but 0 at level c, where there is no second add.
            for (int i = 1; i <= static_cast<int>(want.size()) && rc == 0; i++)
                if (const auto it = c.add_results.find(i); it != c.add_results.end())
                    rc = it->second;
            EXPECT_EQ(fn(host.ctx(), &n, host.out()), rc);
            EXPECT_THAT(adds_of(host), ElementsAreArray(want));
            const bool asked_delete = std::find(host.calls().begin(), host.calls().end(), "is_delete next-hop") !=
                                      host.calls().end();
            // For kind 1 the query is expected even when no entry is enabled, so it cannot depend
            // on there being something to add.
            EXPECT_EQ(asked_delete, c.kind == 1) << "the delete query is for edit requests only";
            std::vector<std::string> own;
            for (const auto &l : host.trace())
                if (l.line.find("_nexthop:") != std::string::npos)
                    own.push_back(l.line.substr(l.line.find(',') + 1));
            EXPECT_THAT(own, ElementsAre("End"));
        }
    }
}

// Uses one host and one node for both calls and changes only the looked-up address from ipv4 to
// ipv6. If the entry enabled by the first call were still set, the second would add the ipv4 leaf
// again and three adds would be recorded instead of two.
TEST(OvNextHop, EachCallStartsFromAFreshTable) {
    auto fn = ov_node("leaf_lvlf_bgprib_attributes_nexthop");
    const std::string path = "/bgp-rib/afi-safis/afi-safi/ipv6-unicast/loc-rib/routes/route/attributes|next-hop";
    const std::string leaf_of = std::string(kNative) + "/ipv6-unicast/loc-rib/routes/route/route-attr-list/next-hop/";
    zel::Host host;
    zel_map_node n = leaf("next-hop", "v");
    host.script.node_info[path] = {0, std::string("192.0.2.1")};
    fn(host.ctx(), &n, host.out());
    host.script.node_info[path] = {0, std::string("2001:db8::1")};
    fn(host.ctx(), &n, host.out());
    EXPECT_THAT(adds_of(host), ElementsAre(add_line(leaf_of + "ipv4-address", "v", 0, 0),
                                           add_line(leaf_of + "ipv6-address", "v", 0, 0)));
}

} // namespace
