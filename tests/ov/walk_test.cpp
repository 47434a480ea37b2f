// The OpenConfig-to-native walk: through its entry point, and, for the rules
// a walk from the entry point cannot reach (request kinds other than 10
// below the root), through its internal parse functions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "native_tree.h"
#include "records.h"
#include "ymap_handlers.h"
#include "ymap_oc_bgp_api.h"
#include "ymap_ov_parse_index.h"
#include "zel_host.h"

namespace {

using ocbgp_test::adds_of;
using ocbgp_test::calls_of;
using ocbgp_test::foreign;
using ocbgp_test::log_texts;
using ocbgp_test::trace_texts_of;
using ocbgp_test::NodeDescription;
using ocbgp_test::Tree;
using ocbgp_test::with_operation;
using ocbgp_test::req::N;
using ocbgp_test::req::S;
using ocbgp_test::req::V;
namespace req = ocbgp_test::req;
using testing::Contains;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;
using testing::Not;

// Put before a short name to get the full one, both for looking up the index and for picking out
// one function's trace lines.
constexpr const char *kOv = "ymap_ov_oc_rib_openconfigribbgp_";
const std::string kNative = "/oc-bgp/bgp-rib/afi-safi-table";
const std::string kV4LocRib = kNative + "/ipv4-unicast/loc-rib";
const std::string kV4Neighbor = kNative + "/ipv4-unicast/open-config-neighbors/open-config-neighbor";

// Runs the entry point on a complete request. The root of the tree has to be the bgp-rib node, as
// this function handles that level itself.
uint32_t map(zel::Host &host, Tree &tree) {
    return ymap_ov_oc_rib_openconfigribbgp_lvla_bgprib(host.ctx(), tree.root(), host.out());
}

// An internal parse function by the name it traces under.
ymap_node_fn parse_fn(const std::string &rest) {
    // A miss is recorded with the wanted name before null goes back, so the test output shows
    // which name the index lacks.
    for (std::size_t i = 0; i < ymap_ov_parse_index_size; i++)
        if (kOv + rest == ymap_ov_parse_index[i].name)
            return ymap_ov_parse_index[i].fn;
    ADD_FAILURE() << "no parse function " << rest;
    return nullptr;
}

// Starts the walk in the middle: the root of the tree is taken as the node of that level and none
// of its ancestors is pushed. This is how request kinds the entry point refuses are brought to the
// lower levels.
uint32_t parse(const std::string &rest, zel::Host &host, Tree &tree) {
    return parse_fn(rest)(host.ctx(), tree.root(), host.out());
}

// What every walk leaves as it found it.
void expect_balanced(zel::Host &host) {
    // Everything is compared with zero, the state of a fresh Host, so a test that presets one of
    // these request fields has to reset it before calling this. The last check catches pops in the
    // wrong order, which leave the depth correct.
    EXPECT_EQ(host.hierarchy_depth(), 0u);
    EXPECT_EQ(host.itree_size(), 0u);
    EXPECT_EQ(host.request()->expanding, 0);
    EXPECT_EQ(host.request()->list_delete_mode, 0);
    EXPECT_EQ(host.request()->replace_pass, 0);
    EXPECT_THAT(host.calls(), Not(Contains(testing::HasSubstr("MISMATCH"))));
}

// Builds the line the host records for an add to the native tree. add("/x", "5") gives "add /x
// ns=native value=5 src=0 out=0 multi=0 flag=0". A null value is written as "null", multi is 1 for
// list entries and leaf-lists, and src is 1 for an entry being deleted.
std::string add(const std::string &path, const char *value = nullptr, int multi = 0, bool src = false) {
    return "add " + path + " ns=native value=" + (value ? value : "null") + " src=" + (src ? "1" : "0") +
           " out=0 multi=" + std::to_string(multi) + " flag=0";
}

// The native adds of a whole route entry expanded at a route level, value
// `v` everywhere (the value of the node being expanded).
std::vector<std::string> whole_route(const std::string &entry, char level, const char *v = nullptr) {
    // The callers compare with ElementsAreArray, so the order of the lines matters as much as
    // their content. Levels a, b, f, g and h give 28 adds, level c 27 and levels d, e, i and j 29.
    const std::string a = entry + "/route-attr-list";
    const std::string x = entry + "/ext-attributes-list";
    // The entry and its containers are added with a null value even when v is given; v goes to the
    // leaves.
    std::vector<std::string> out = {add(entry, nullptr, 1), add(entry + "/route", v), add(a, nullptr),
                                    add(a + "/origin-type", v), add(a + "/as-path", v)};
    // Just the adj-rib-out levels have a native as4-path, so an expansion elsewhere passes over it
    // without failing.
    if (std::string("deij").find(level) != std::string::npos)
        out.push_back(add(a + "/as4-path", v));
    out.push_back(add(a + "/next-hop/ipv4-address", v));
    // The IPv4 adj-rib-in-post level has no native IPv6 next-hop target.
    if (level != 'c')
        out.push_back(add(a + "/next-hop/ipv6-address", v));
    for (const char *leaf : {"/med", "/local-pref", "/atomic-aggr"})
        out.push_back(add(a + leaf, v));
    out.push_back(add(a + "/aggregrator-attributes", nullptr));
    for (const char *leaf : {"/as", "/as4", "/address"})
        out.push_back(add(a + "/aggregrator-attributes" + leaf, v));
    // Leaf-lists carry multi 1, since each value is an instance of its own.
    out.push_back(add(a + "/community/objects", v, 1));
    out.push_back(add(x, nullptr));
    out.push_back(add(x + "/originator-id", v));
    out.push_back(add(x + "/cluster", v, 1));
    out.push_back(add(x + "/ext-community/objects", v, 1));
    out.push_back(add(x + "/aigp", v));
    out.push_back(add(x + "/path-id", v));
    out.push_back(add(x + "/unknown-attributes", nullptr, 1));
    for (const char *leaf : {"/attribute-type", "/attribute-length", "/attribute-value"})
        out.push_back(add(x + "/unknown-attributes" + leaf, v));
    out.push_back(add(entry + "/last-modified-date/time-value", v));
    out.push_back(add(entry + "/valid-route", v));
    out.push_back(add(entry + "/best-path", v));
    return out;
}

// Wraps the given children in the three levels from the root down to one afi-safi entry. The
// caller has to supply the key among them.
NodeDescription afi_safi(std::vector<NodeDescription> kids) {
    return N("bgp-rib", {N("afi-safis", {N("afi-safi", std::move(kids))})});
}

// Names the family by the key and then goes into its container, with the key first as the tests on
// children[0] expect.
NodeDescription v4_loc_rib(NodeDescription routes) {
    return afi_safi({req::afi_safi_name("IPV4_UNICAST"), N("ipv4-unicast", {N("loc-rib", {std::move(routes)})})});
}

// Scripts the answer to the walk's question for the current entry's afi-safi-name. These Hosts
// have no request tree set, so without the script the question would go unanswered.
void name_the_afi(zel::Host &host, const char *name) {
    host.script.node_info["/bgp-rib/afi-safis/afi-safi|afi-safi-name"] = {0, std::string(name)};
}

// ---- the road of one request ------------------------------------------------------

TEST(OvWalk, TheLocRibRoutesOfOneAfi) {
    // The request names the routes container and nothing below it, so everything from the route
    // down has to come from expansion.
    Tree tree(v4_loc_rib(N("routes")));
    zel::Host host;
    name_the_afi(host, "IPV4_UNICAST");
    EXPECT_EQ(map(host, tree), 0u);
    // What comes before the route itself: the Loc-RIB's num-routes, then the routes container,
    // which is added because it has no children of its own.
    std::vector<std::string> want = {add(kV4LocRib + "/num-routes/num-routes"), add(kV4LocRib + "/routes")};
    const auto route = whole_route(kV4LocRib + "/routes/route", 'a');
    want.insert(want.end(), route.begin(), route.end());
    EXPECT_THAT(adds_of(host), ElementsAreArray(want));
    // Nodes of the request are pushed and popped in strict nesting, afi-safi as a list (2) and the
    // others as containers (1). The push ends at routes: the expanded levels below it never appear
    // here.
    EXPECT_THAT(calls_of(host, {"hier"}),
                ElementsAre("hier+ bgp-rib 1", "hier+ afi-safis 1", "hier+ afi-safi 2", "hier+ ipv4-unicast 1",
                            "hier+ loc-rib 1", "hier+ routes 1", "hier- routes", "hier- loc-rib",
                            "hier- ipv4-unicast", "hier- afi-safi", "hier- afi-safis", "hier- bgp-rib"));
    // The route and unknown-attribute lists are announced although no entry of theirs was pushed,
    // because expansion announces the lists it goes through.
    EXPECT_THAT(calls_of(host, {"list "}),
                ElementsAre("list /bgp-rib/afi-safis/afi-safi",
                            "list /bgp-rib/afi-safis/afi-safi/ipv4-unicast/loc-rib/routes/route",
                            "list /bgp-rib/afi-safis/afi-safi/ipv4-unicast/loc-rib/routes/route/ext-attributes/"
                            "unknown-attribute"));
    EXPECT_EQ(tree.root()->mapped_kind, ZEL_MAPPED_CONTAINER);
    // The first child of afi-safis, the one afi-safi entry. Its key has a value and is still
    // marked as a plain leaf, not as a content match; otherwise each named entry would be expanded
    // whole.
    const zel_map_node &entry = tree.root()->children[0].children[0];
    EXPECT_EQ(entry.mapped_kind, ZEL_MAPPED_LIST_ENTRY);
    EXPECT_EQ(entry.children[0].mapped_kind, ZEL_MAPPED_LEAF);
    EXPECT_EQ(entry.children[0].is_list_key, 1);
    EXPECT_EQ(host.request()->error_tag, nullptr);
    expect_balanced(host);
}

// Builds the same bare routes request for each of the ten RIBs and compares the result with
// whole_route for that level's letter, so the differences between levels are all held in that one
// helper.
TEST(OvWalk, EveryRouteLevelExpandsItsWholeRoute) {
    struct Level {
        char x;
        const char *afi;
        const char *rib; // empty: the Loc-RIB
    } levels[] = {{'a', "IPV4_UNICAST", ""},
                  {'b', "IPV4_UNICAST", "adj-rib-in-pre"},
                  {'c', "IPV4_UNICAST", "adj-rib-in-post"},
                  {'d', "IPV4_UNICAST", "adj-rib-out-pre"},
                  {'e', "IPV4_UNICAST", "adj-rib-out-post"},
                  {'f', "IPV6_UNICAST", ""},
                  {'g', "IPV6_UNICAST", "adj-rib-in-pre"},
                  {'h', "IPV6_UNICAST", "adj-rib-in-post"},
                  {'i', "IPV6_UNICAST", "adj-rib-out-pre"},
                  {'j', "IPV6_UNICAST", "adj-rib-out-post"}};
    for (const Level &l : levels) {
        SCOPED_TRACE(l.x);
        const bool v4 = std::string(l.afi) == "IPV4_UNICAST";
        const char *afi = v4 ? "ipv4-unicast" : "ipv6-unicast";
        const std::string rib = *l.rib ? l.rib : "loc-rib";
        NodeDescription rib_node = N(rib.c_str(), {N("routes")});
        // The Loc-RIB sits directly below the family, while the other RIBs need a neighbor entry
        // with its key around them.
        NodeDescription under = *l.rib ? N("neighbors", {N("neighbor", {V("neighbor-address", "192.0.2.7"), rib_node})})
                            : rib_node;
        Tree tree(afi_safi({req::afi_safi_name(l.afi), N(afi, {under})}));
        zel::Host host;
        name_the_afi(host, l.afi);
        EXPECT_EQ(map(host, tree), 0u);
        std::string native = kNative + "/" + afi;
        native += *l.rib ? "/open-config-neighbors/open-config-neighbor/" + rib : "/loc-rib";
        auto adds = adds_of(host);
        // The adds before the routes container differ between RIBs, for example the neighbor entry
        // and its key. The comparison therefore starts right after that container and runs to the
        // end, so nothing may follow the route either.
        const auto at = std::find(adds.begin(), adds.end(), add(native + "/routes"));
        ASSERT_NE(at, adds.end());
        EXPECT_THAT(std::vector<std::string>(at + 1, adds.end()),
                    ElementsAreArray(whole_route(native + "/routes/route", l.x)));
        expect_balanced(host);
    }
}

// ---- the subtree filter ---------------------------------------------------------------

TEST(OvWalk, AContentMatchSelectsTheWholeEntry) {
    Tree tree(v4_loc_rib(N("routes", {N("route", {V("prefix", "192.0.2.0/24")})})));
    zel::Host host;
    name_the_afi(host, "IPV4_UNICAST");
    EXPECT_EQ(map(host, tree), 0u);
    const std::string entry = kV4LocRib + "/routes/route";
    // The named entry with its prefix, then, the prefix being a content
    // match, the whole entry: ext-attributes and unknown-attribute too.
    std::vector<std::string> want = {add(kV4LocRib + "/num-routes/num-routes"), add(entry, nullptr, 1),
                                     add(entry + "/route", "192.0.2.0/24")};
    const auto route = whole_route(entry, 'a');
    want.insert(want.end(), route.begin(), route.end());
    EXPECT_THAT(adds_of(host), ElementsAreArray(want));
    EXPECT_EQ(host.request()->error_tag, nullptr) << host.request()->error_tag;
    // The prefix set two bits, and just the lasting one is left: ZEL_FILTER_CONTENT_MATCH_SEEN has
    // been cleared by the time the enclosing containers are done.
    EXPECT_EQ(host.request()->filter_state, ZEL_FILTER_HAS_CONTENT_MATCH);
    expect_balanced(host);
}

TEST(OvWalk, ASelectionBesideAContentMatchExpandsNothing) {
    // The prefix is a content match and best-path a selection. Once something is selected, the
    // entry returns just those two leaves, so nothing of whole_route may appear.
    Tree tree(v4_loc_rib(N("routes", {N("route", {V("prefix", "192.0.2.0/24"), S("best-path")})})));
    zel::Host host;
    name_the_afi(host, "IPV4_UNICAST");
    EXPECT_EQ(map(host, tree), 0u);
    const std::string entry = kV4LocRib + "/routes/route";
    EXPECT_THAT(adds_of(host), ElementsAre(add(kV4LocRib + "/num-routes/num-routes"), add(entry, nullptr, 1),
                                           add(entry + "/route", "192.0.2.0/24"), add(entry + "/best-path")));
    expect_balanced(host);
}

// A container clears the notes it finds but the bits kFilterMask keeps
// (ZEL_FILTER_HAS_CONTENT_MATCH and bits the walk never sets); its children
// then note what they are.
TEST(OvWalk, AContainerStartsItsChildrenWithoutNotes) {
    Tree tree(N("aggregator", {S("as4")}));
    zel::Host host;
    // Sets all bits, so the state seen at the add shows directly which ones survive: 0xffffffff
    // becomes 0x11111110.
    host.request()->filter_state = 0xffffffffu;
    std::vector<uint32_t> seen;
    host.script.on_call = [&](zel::Host &h, const std::string &line) {
        if (line.starts_with("add "))
            seen.push_back(h.request()->filter_state);
    };
    EXPECT_EQ(parse("lvla_bgprib_attributes_aggregator", host, tree), 0u);
    // There is one add, for as4, as a container with children adds nothing for itself. It still
    // sees no selection bit; that bit is in the final state, so the leaf is noted after its
    // handler has run.
    EXPECT_THAT(seen, ElementsAre(0x11111110u));
    EXPECT_EQ(host.request()->filter_state, 0x11111110u | ZEL_FILTER_SELECTION_SEEN);
    expect_balanced(host);
}

// ---- failures and refusals ------------------------------------------------------------

TEST(OvWalk, ALeafWithoutCounterpartStopsItsSiblings) {
    // The same three leaves at two levels. With adj-rib-in-pre, origin is mapped, as4-path returns
    // YMAP_RC_NO_MAPPING and med is never reached. With adj-rib-out-pre as4-path has a
    // counterpart, so all three are added and the result is 0.
    for (const char *rib : {"adj-rib-in-pre", "adj-rib-out-pre"}) {
        SCOPED_TRACE(rib);
        Tree tree(afi_safi({req::afi_safi_name("IPV4_UNICAST"),
                            N("ipv4-unicast", {N("neighbors", {N("neighbor", {V("neighbor-address", "192.0.2.7"),
                                                                               N(rib, {N("routes", {N("route", {N("attributes", {S("origin"), S("as4-path"), S("med")})})})})})})})}));
        zel::Host host;
        name_the_afi(host, "IPV4_UNICAST");
        const bool out = std::string(rib) == "adj-rib-out-pre";
        EXPECT_EQ(map(host, tree), out ? 0u : YMAP_RC_NO_MAPPING);
        const std::string a = kV4Neighbor + "/" + rib + "/routes/route/route-attr-list";
        auto adds = adds_of(host);
        EXPECT_THAT(adds, Contains(add(a + "/origin-type")));
        // The count for med separates stopping from merely reporting: 0 where as4-path failed
        // before it, 1 where it did not.
        EXPECT_EQ(std::count(adds.begin(), adds.end(), add(a + "/med")), out ? 1 : 0);
        expect_balanced(host);
    }
}

struct RootCase {
    const char *name;
    uint32_t kind;
    NodeDescription child;
    uint32_t rc;
    // Null means that the request's error_tag has to stay null.
    const char *error_tag;
    // Whether at least one error log is expected. Refusing to create foreign data sets the tag and
    // a return code but logs no error.
    bool error_logged;
};

// Each case puts a single child below bgp-rib. A child that belongs to the model but not at this
// place, or a request of kind 1, is refused with a logged error. Foreign data is skipped with
// result 0 unless it is to be created.
TEST(OvWalk, TheRootRefusesWhatItCannotMap) {
    const RootCase cases[] = {
        {"another request kind", 1, N("afi-safis"), YMAP_ERR_UNSUPPORTED_TAG, "afi-safis", true},
        {"an unknown tag of the model", 10, N("afi-safi"), YMAP_ERR_UNSUPPORTED_TAG, "afi-safi", true},
        {"foreign data to create", 10, with_operation(foreign(N("extra")), ZEL_OP_CREATE), YMAP_ERR_AUGMENT_ADD,
         "extra", false},
        {"foreign data to read", 10, foreign(N("extra")), 0, nullptr, false},
        {"foreign data, another kind", 0, foreign(V("x", "1")), 0, nullptr, false},
    };
    for (const RootCase &c : cases) {
        SCOPED_TRACE(c.name);
        Tree tree(N("bgp-rib", {c.child}));
        zel::Host host(c.kind);
        EXPECT_EQ(map(host, tree), c.rc);
        if (c.error_tag) {
            ASSERT_NE(host.request()->error_tag, nullptr);
            EXPECT_STREQ(host.request()->error_tag, c.error_tag);
        } else {
            EXPECT_EQ(host.request()->error_tag, nullptr);
        }
        bool logged = false;
        for (const auto &l : host.logs())
            logged = logged || l.error;
        EXPECT_EQ(logged, c.error_logged);
        // The root is pushed before its child is looked at and popped again on every outcome,
        // refusals included.
        EXPECT_THAT(calls_of(host, {"hier"}), ElementsAre("hier+ bgp-rib 1", "hier- bgp-rib"));
        EXPECT_THAT(adds_of(host), IsEmpty());
        expect_balanced(host);
    }
}

TEST(OvWalk, AChildWithoutTagEndsTheWalkAfterItsElderSiblings) {
    // The children are handled in order, so med and origin are already in the output when the
    // nameless node is met. Those adds stay, and local-pref after it is not reached.
    NodeDescription nameless = N("x");
    nameless.tag = nullptr;
    Tree tree(v4_loc_rib(N("routes", {N("route", {N("attributes", {V("med", "5"), V("origin", "igp"), nameless,
                                                                    V("local-pref", "100")})})})));
    zel::Host host;
    EXPECT_EQ(map(host, tree), YMAP_ERR_NO_SUBTREES);
    const std::string a = kV4LocRib + "/routes/route/route-attr-list";
    auto adds = adds_of(host);
    EXPECT_THAT(adds, Contains(add(a + "/med", "5")));
    EXPECT_THAT(adds, Contains(add(a + "/origin-type", "igp")));
    EXPECT_THAT(adds, Not(Contains(add(a + "/local-pref", "100"))));
    expect_balanced(host);
}

// A count without a child array.  A container, or a list of a request of
// another kind, fails before anything is pushed.  A list of a plain request
// goes on to its handler, where the host may push a record that stands in
// for the children; without one its child walk fails, and the close runs.
struct MissingArrayCase {
    const char *name;
    const char *tag;
    const char *fn;
    uint32_t kind;
    // Asks for a record at the list handler's add. The keyed list under kind 1 asks for one as
    // well, yet expects no calls, because the walk fails before that handler runs.
    bool record; // pushed during the list handler
    uint32_t rc;
    // Compared in full, so a second error line or a missing "End" fails the case.
    std::vector<std::string> traced; // the function's own lines
    // An empty list means that the function failed before it touched the host's hierarchy or the
    // output.
    std::vector<std::string> calls;  // hierarchy, stack, announcements, adds
};

TEST(OvWalk, ACountWithoutAChildArray) {
    const std::string route = kV4LocRib + "/routes/route";
    const std::string list = "list /bgp-rib/afi-safis/afi-safi/ipv4-unicast/loc-rib/routes/route";
    const std::string neighbors = "list /bgp-rib/afi-safis/afi-safi/ipv4-unicast/neighbors/neighbor";
    // The early failure and the late one leave the same three lines; the two are told apart by the
    // calls.
    const std::vector<std::string> failed = {"Start", "Failed to get subtrees!", "End"};
    const std::vector<std::string> ok = {"Start", "End"};
    const MissingArrayCase cases[] = {
        {"container", "routes", "lvla_bgprib_locrib_routes", ZEL_REQUEST_KIND_10, false, YMAP_ERR_NO_SUBTREES,
         failed, {}},
        {"route list, kind 1", "route", "lvla_bgprib_routes_route", ZEL_REQUEST_KIND_1, false,
         YMAP_ERR_NO_SUBTREES, failed, {}},
        {"route list, kind 7", "route", "lvla_bgprib_routes_route", 7, false, YMAP_ERR_NO_SUBTREES, failed, {}},
        {"keyed list, kind 1", "neighbor", "lvla_bgprib_neighbors_neighbor", ZEL_REQUEST_KIND_1, true,
         YMAP_ERR_NO_SUBTREES, failed, {}},
        {"route list, kind 10, no record", "route", "lvla_bgprib_routes_route", ZEL_REQUEST_KIND_10, false,
         YMAP_ERR_NO_SUBTREES, failed, {"hier+ route 2", list, add(route, nullptr, 1), "hier- route"}},
        {"route list, kind 0, no record", "route", "lvla_bgprib_routes_route", ZEL_REQUEST_KIND_0, false,
         YMAP_ERR_NO_SUBTREES, failed, {"hier+ route 2", list, add(route, nullptr, 1), "hier- route"}},
        {"keyed list, kind 10, no record", "neighbor", "lvla_bgprib_neighbors_neighbor", ZEL_REQUEST_KIND_10,
         false, YMAP_ERR_NO_SUBTREES, failed,
         {"hier+ neighbor 2", neighbors, add(kV4Neighbor, nullptr, 1), "hier- neighbor"}},
        {"route list, kind 10, a record", "route", "lvla_bgprib_routes_route", ZEL_REQUEST_KIND_10, true, 0, ok,
         {"hier+ route 2", list, add(route, nullptr, 1), "itree+ 1", add(route + "/route", "10.0.0.0/8"),
          "itree-", "hier- route"}},
        {"route list, kind 0, a record of an entry without children", "route", "lvla_bgprib_routes_route",
         ZEL_REQUEST_KIND_0, true, 0, ok,
         {"hier+ route 2", list, add(route, nullptr, 1), "itree+ 1", "itree-", "hier- route"}},
        {"keyed list, kind 10, a record", "neighbor", "lvla_bgprib_neighbors_neighbor", ZEL_REQUEST_KIND_10,
         true, 0, ok,
         {"hier+ neighbor 2", neighbors, add(kV4Neighbor, nullptr, 1), "itree+ 1",
          add(kV4Neighbor + "/neighbor-address"), "itree-", "hier- neighbor"}},
    };
    for (const MissingArrayCase &c : cases) {
        SCOPED_TRACE(c.name);
        Tree tree(N(c.tag));
        zel_map_node *n = tree.root();
        // Flag and count promise two children while the array is null, so a walk that relied on
        // the count alone would read through a null pointer.
        n->node_flags |= ZEL_NODE_HAS_CHILDREN;
        n->children = nullptr;
        n->child_count = 2;
        // The entry that stands in for the missing children. The kind 0 case takes one without
        // children, so nothing is added between its itree+ and itree-; the others hold one child
        // whose add shows that the record was walked.
        const NodeDescription entry = c.kind == ZEL_REQUEST_KIND_0         ? N("e0")
                           : std::string(c.tag) == "route" ? N("e0", {V("prefix", "10.0.0.0/8")})
                                                           : N("e0", {S("neighbor-address")});
        // The stack holds a pointer into this tree, so it is declared before the Host and outlives
        // it.
        Tree record(N("record", {entry}));
        zel::Host host(c.kind);
        // Tracing is switched on because the function's own lines are part of what is compared.
        host.ctx()->trace_on = 1;
        // Pushes the record from inside the first add, which is the list handler's. The test for
        // an empty stack keeps the adds made while walking the record from pushing it again.
        host.script.on_call = [&](zel::Host &h, const std::string &line) {
            if (c.record && line.starts_with("add ") && h.itree_size() == 0)
                h.itree_push(record.root()->children, 1, nullptr);
        };
        EXPECT_EQ(parse(c.fn, host, tree), c.rc);
        EXPECT_THAT(trace_texts_of(host, kOv + std::string(c.fn)), ElementsAreArray(c.traced));
        EXPECT_THAT(calls_of(host, {"hier", "itree+", "itree-", "list ", "add "}), ElementsAreArray(c.calls));
        expect_balanced(host);
    }
}

// ---- operation 1 ------------------------------------------------------------------------

TEST(OvWalk, AContainerWithOperation1IsWalkedInTwoPasses) {
    // The container is first walked as if it had no children and so expanded whole, then walked
    // again with the children it was given. That makes four adds with null values followed by
    // three for the children.
    Tree tree(with_operation(N("aggregator", {V("as", "65000"), S("as4"), S("address")}), ZEL_OP_REPLACE));
    zel::Host host;
    // -1 marks that no add has been seen yet, so later adds do not overwrite the pass of the first
    // one.
    int32_t pass_at_first_add = -1;
    host.script.on_call = [&](zel::Host &h, const std::string &line) {
        if (line.starts_with("add ") && pass_at_first_add < 0)
            pass_at_first_add = h.request()->replace_pass;
    };
    EXPECT_EQ(parse("lvla_bgprib_attributes_aggregator", host, tree), 0u);
    const std::string g = kV4LocRib + "/routes/route/route-attr-list/aggregrator-attributes";
    // First pass: no children, so the container and its expansion; then
    // the children as given.
    EXPECT_THAT(adds_of(host), ElementsAre(add(g), add(g + "/as"), add(g + "/as4"), add(g + "/address"),
                                           add(g + "/as", "65000"), add(g + "/as4"), add(g + "/address")));
    EXPECT_EQ(pass_at_first_add, ZEL_REPLACE_FIRST_PASS);
    zel_map_node *n = tree.root();
    // The operation is consumed: it ends as ZEL_OP_NONE while the flag announcing an operation
    // stays set. The children hidden for the first pass are back, with their flag, count and
    // array.
    EXPECT_EQ(n->operation, ZEL_OP_NONE);
    EXPECT_NE(n->node_flags & ZEL_NODE_HAS_OPERATION, 0);
    EXPECT_NE(n->node_flags & ZEL_NODE_HAS_CHILDREN, 0);
    EXPECT_EQ(n->child_count, 3u);
    ASSERT_NE(n->children, nullptr);
    EXPECT_STREQ(n->children[0].tag, "as");
    expect_balanced(host);
}

// What each add sees of the passes: a container's second pass is marked, a
// list entry's is not.
struct ReplacePassCase {
    const char *name;
    const char *fn;
    NodeDescription node;
    std::vector<int32_t> passes; // replace_pass at each add
};

// Both rows give seven adds, four in the first pass and three in the second. For the list entry
// the first four are the deletion, the key and the two other leaves; the entry itself comes again
// at the fifth, where replace_pass already reads 0.
TEST(OvWalk, Operation1ShowsItsPassAtEveryAdd) {
    constexpr int32_t first = ZEL_REPLACE_FIRST_PASS, second = ZEL_REPLACE_SECOND_PASS;
    const ReplacePassCase cases[] = {
        {"container", "lvla_bgprib_attributes_aggregator", N("aggregator", {V("as", "65000"), S("as4"), S("address")}),
         {first, first, first, first, second, second, second}},
        {"list entry", "lvla_bgprib_extattributes_unknownattribute",
         N("unknown-attribute", {V("attr-type", "7"), V("attr-len", "2")}), {first, first, first, first, 0, 0, 0}},
    };
    for (const ReplacePassCase &c : cases) {
        SCOPED_TRACE(c.name);
        Tree tree(with_operation(c.node, ZEL_OP_REPLACE));
        zel::Host host;
        std::vector<int32_t> seen;
        host.script.on_call = [&](zel::Host &h, const std::string &line) {
            if (line.starts_with("add "))
                seen.push_back(h.request()->replace_pass);
        };
        EXPECT_EQ(parse(c.fn, host, tree), 0u);
        EXPECT_THAT(seen, ElementsAreArray(c.passes));
        EXPECT_EQ(tree.root()->operation, ZEL_OP_NONE);
        expect_balanced(host);
    }
}

TEST(OvWalk, AListEntryWithOperation1NamesItselfByItsKeyFirst) {
    // The two adds of the entry differ in src alone, 1 for the deletion and 0 for the entry made
    // anew. In the first pass just the key keeps its value: attribute-length is null there and
    // gets its "2" in the second pass.
    Tree tree(with_operation(N("unknown-attribute", {V("attr-type", "7"), V("attr-len", "2")}), ZEL_OP_REPLACE));
    zel::Host host;
    EXPECT_EQ(parse("lvla_bgprib_extattributes_unknownattribute", host, tree), 0u);
    const std::string u = kV4LocRib + "/routes/route/ext-attributes-list/unknown-attributes";
    // First pass: deleted by its key, the key, then the entry by its key
    // values; second pass: as given, every child.
    EXPECT_THAT(adds_of(host),
                ElementsAre(add(u, nullptr, 1, true), add(u + "/attribute-type", "7"),
                            add(u + "/attribute-length"), add(u + "/attribute-value"), add(u, nullptr, 1, false),
                            add(u + "/attribute-type", "7"), add(u + "/attribute-length", "2")));
    EXPECT_EQ(tree.root()->operation, ZEL_OP_NONE);
    expect_balanced(host);
}

// ---- records of the input-tree stack ------------------------------------------------------

struct RecordCase {
    const char *name;
    // Whether record_callback is pushed with the record, or null.
    bool callback;
    // Puts the list node among the host's deleted nodes; its own add then has src=1 and the
    // record's entries are expected to carry operation 4.
    bool deleted;
    std::map<int, uint32_t> announce_results; // by call number: 1 is the node's own
    // How many of the record's three entries are pushed. Zero pushes a record without entries, and
    // the node's own children are walked in that case.
    uint32_t count;
    uint32_t rc;
    std::vector<std::string> calls;
};

// The callback shows in the host's calls: as a tagged copy it asks for.
uint32_t record_callback(zel_map_ctx *, zel_map_node *entry, zel_datatree *, uint32_t arg) {
    // Notes the operation as the callback sees it, which shows that an entry is marked deleted
    // before the callback runs and not after.
    const std::string seen = std::string(entry->tag) + " op=" + std::to_string(entry->operation) +
                             " arg=" + std::to_string(arg);
    // The copy is not used. The call is made for the line it leaves in the host's record, such as
    // "strdup e0 op=0 arg=0 callback", which places the callback among the adds and pushes.
    zel_strdup(seen.c_str(), "callback");
    return 99; // ignored
}

TEST(OvWalk, EntriesOfARecordPushedDuringTheListHandlerAreWalkedInstead) {
    const std::string entry = kV4LocRib + "/routes/route";
    const std::string best = "add " + entry + "/best-path ns=native value=null src=0 out=0 multi=0 flag=0";
    // Builds the line that record_callback leaves behind, so the expected lists show where the
    // callback falls in the sequence.
    auto cb = [](const char *seen) { return std::string("strdup ") + seen + " callback"; };
    const std::string list = "list /bgp-rib/afi-safis/afi-safi/ipv4-unicast/loc-rib/routes/route";
    // The first entry has no push or announcement of its own, since those of the list node stand
    // for it; e1 and e2 are each pushed, announced and popped. When the announcement of e1 returns
    // 9, its callback has still run, but its children and e2 are skipped, and both e1 and the
    // record are popped.
    const RecordCase cases[] = {
        {"with callback", true, false, {}, 3, 0,
         {cb("e0 op=0 arg=0"), best, "hier+ e1 2", list, cb("e1 op=0 arg=0"), best, "hier- e1", "hier+ e2 2", list,
          cb("e2 op=0 arg=0"), best, "hier- e2", "itree-"}},
        {"without callback", false, false, {}, 3, 0,
         {best, "hier+ e1 2", list, best, "hier- e1", "hier+ e2 2", list, best, "hier- e2", "itree-"}},
        {"node deleted: entries marked deleted", true, true, {}, 2, 0,
         {cb("e0 op=4 arg=0"), best, "hier+ e1 2", list, cb("e1 op=4 arg=0"), best, "hier- e1", "itree-"}},
        {"failed announce of the second entry", true, false, {{2, 9}}, 3, 9,
         {cb("e0 op=0 arg=0"), best, "hier+ e1 2", list, cb("e1 op=0 arg=0"), "hier- e1", "itree-"}},
        {"no entries: the node's own children, no callback", true, false, {}, 0, 0,
         {"add " + entry + "/route ns=native value=null src=0 out=0 multi=0 flag=0", "itree-"}},
    };
    for (const RecordCase &c : cases) {
        SCOPED_TRACE(c.name);
        Tree record(N("record", {N("e0", {S("best-path")}), N("e1", {S("best-path")}), N("e2", {S("best-path")})}));
        // Its child differs from those of the record, so an add ending in "/route" instead of
        // "/best-path" shows that the node's own children were walked.
        Tree tree(N("route", {S("prefix")}));
        zel::Host host;
        host.script.update_list_results = c.announce_results;
        if (c.deleted)
            host.script.deleted_nodes.insert(tree.root());
        const std::string handler_add = add(entry, nullptr, 1, c.deleted);
        // Matches the handler's complete line, src included, so the record is pushed once and
        // exactly while the list handler is running.
        host.script.on_call = [&](zel::Host &h, const std::string &line) {
            if (line == handler_add)
                h.itree_push(record.root()->children, c.count, c.callback ? record_callback : nullptr);
        };
        EXPECT_EQ(parse("lvla_bgprib_routes_route", host, tree), c.rc);
        const auto all = calls_of(host, {"add ", "hier", "itree-", "list ", "strdup "});
        // The node's own push, announcement and handler add are the same in each case, so the
        // comparison begins after them.
        const auto after = std::find(all.begin(), all.end(), handler_add);
        ASSERT_NE(after, all.end());
        std::vector<std::string> got(after + 1, all.end());
        // The closing pop of the list node is dropped as well, which leaves just what was done for
        // the record.
        if (!got.empty() && got.back() == "hier- route")
            got.pop_back();
        EXPECT_THAT(got, ElementsAreArray(c.calls));
        expect_balanced(host);
    }
}

// ---- keyed lists ----------------------------------------------------------------------------

TEST(OvWalk, ANeighborGivenByItsKeyIsExpandedThroughTheInputTreeStack) {
    // A neighbor with nothing but its key asks for the whole entry. The walk maps the entry and
    // its key, then puts the node on the input-tree stack and expands it with its children hidden.
    Tree tree(N("neighbor", {V("neighbor-address", "192.0.2.7")}));
    zel::Host host;
    std::vector<std::string> seen;
    std::vector<int32_t> expanding; // at each add
    host.script.on_call = [&](zel::Host &h, const std::string &line) {
        if (line.starts_with("add "))
            expanding.push_back(h.request()->expanding);
        // The space at the end limits the match to the add of the container itself; paths below
        // adj-rib-in-pre continue with a slash.
        if (line.starts_with("add " + kV4Neighbor + "/adj-rib-in-pre "))
            seen.push_back("stack " + std::to_string(h.itree_size()) + ", children " +
                           std::to_string(tree.root()->child_count) + ", expanding " +
                           std::to_string(h.request()->expanding));
    };
    EXPECT_EQ(parse("lvla_bgprib_neighbors_neighbor", host, tree), 0u);
    auto adds = adds_of(host);
    ASSERT_GE(adds.size(), 3u);
    EXPECT_EQ(adds[0], add(kV4Neighbor, nullptr, 1));
    EXPECT_EQ(adds[1], add(kV4Neighbor + "/neighbor-address", "192.0.2.7"));
    EXPECT_EQ(adds[2], add(kV4Neighbor + "/adj-rib-in-pre"));
    for (const char *rib : {"adj-rib-in-post", "adj-rib-out-pre", "adj-rib-out-post"})
        EXPECT_THAT(adds, Contains(add(kV4Neighbor + "/" + rib)));
    // During the expansion the node claims to have no children, and the record on the stack is the
    // place where its key can still be found.
    EXPECT_THAT(seen, ElementsAre("stack 1, children 0, expanding 1"));
    // The handler and the key as given, then the expansion, whose nested
    // expansions of the RIB containers leave it expanding.
    ASSERT_EQ(expanding.size(), adds.size());
    EXPECT_EQ(expanding[0], 0);
    EXPECT_EQ(expanding[1], 0);
    EXPECT_THAT(std::vector<int32_t>(expanding.begin() + 2, expanding.end()), testing::Each(1));
    EXPECT_THAT(calls_of(host, {"itree"}), ElementsAre("itree+ 1", "itree-"));
    // The hidden child is back after the walk, and it has been marked as a key in both of the
    // node's fields for that.
    EXPECT_EQ(tree.root()->child_count, 1u);
    EXPECT_NE(tree.root()->node_flags & ZEL_NODE_HAS_CHILDREN, 0);
    EXPECT_EQ(tree.root()->children[0].is_list_key, 1);
    EXPECT_NE(tree.root()->children[0].node_flags2 & ZEL_NODE2_LIST_KEY, 0);
    expect_balanced(host);
}

TEST(OvWalk, AKeyWithoutValueIsNoExpansion) {
    // A key without a value is a selection of that one leaf. It names no entry, so neither the
    // stack nor the expansion comes into play.
    Tree tree(N("neighbor", {S("neighbor-address")}));
    zel::Host host;
    EXPECT_EQ(parse("lvla_bgprib_neighbors_neighbor", host, tree), 0u);
    EXPECT_THAT(adds_of(host), ElementsAre(add(kV4Neighbor, nullptr, 1), add(kV4Neighbor + "/neighbor-address")));
    expect_balanced(host);
}

TEST(OvWalk, AnAfiSafiGivenByItsKeyIsExpandedUnderItsOwnFamilyOnly) {
    // name_the_afi is not called here. The family has to be settled without a scripted answer, and
    // the stack is asked twice at level 1 while the record of the entry is on it.
    Tree tree(afi_safi({req::afi_safi_name("IPV4_UNICAST")}));
    zel::Host host;
    EXPECT_EQ(map(host, tree), 0u);
    auto adds = adds_of(host);
    EXPECT_THAT(adds, Contains(add(kNative + "/ipv4-unicast")));
    EXPECT_THAT(adds, Contains(add(kV4LocRib + "/routes/route", nullptr, 1)));
    // An expansion that ignored the key's value would go into both family containers, so the whole
    // output is searched for the other one.
    for (const auto &a : adds)
        EXPECT_EQ(a.find("/ipv6-unicast"), std::string::npos) << a;
    EXPECT_THAT(calls_of(host, {"itree"}), ElementsAre("itree+ 1", "itree_peak_level 1", "itree_peak_level 1",
                                                       "itree-"));
    expect_balanced(host);
}

TEST(OvWalk, AnEntryDeletedByItsKeyIsDeletedThenExpanded) {
    Tree tree(with_operation(N("neighbor", {V("neighbor-address", "192.0.2.7")}), ZEL_OP_DELETE));
    zel::Host host;
    // Filled from inside the adds, because list_delete_mode is back at 0 once the walk is over.
    std::vector<std::string> modes;
    host.script.on_call = [&](zel::Host &h, const std::string &line) {
        if (line.starts_with("add "))
            modes.push_back(std::to_string(h.request()->list_delete_mode));
    };
    EXPECT_EQ(parse("lvla_bgprib_neighbors_neighbor", host, tree), 0u);
    auto adds = adds_of(host);
    ASSERT_GE(adds.size(), 3u);
    // src is 1 for the entry alone; the key that follows is added like any other leaf.
    EXPECT_EQ(adds[0], add(kV4Neighbor, nullptr, 1, true));
    EXPECT_EQ(adds[1], add(kV4Neighbor + "/neighbor-address", "192.0.2.7"));
    // The handler under 2, the key under 0, the keys-only expansion under 1.
    ASSERT_GE(modes.size(), 3u);
    EXPECT_EQ(modes[0], "2");
    EXPECT_EQ(modes[1], "0");
    EXPECT_EQ(modes[2], "1");
    // Unlike a replace, which ends as ZEL_OP_NONE, a delete leaves the node's operation in place.
    EXPECT_EQ(tree.root()->operation, ZEL_OP_DELETE);
    expect_balanced(host);
}

TEST(OvWalk, AnEntrySelectingContentWithoutItsKeyGetsTheKeyAdded) {
    // Runs once with everything succeeding and once with the third add failing. The first two adds
    // are the entry and attribute-length, so the third is the key that the walk supplies.
    for (uint32_t fail : {0u, 6u}) {
        SCOPED_TRACE(fail);
        Tree tree(N("unknown-attribute", {S("attr-len")}));
        zel::Host host;
        if (fail)
            host.script.add_results[3] = fail;
        // The host's own code, 6, comes back unchanged as the result of the walk.
        EXPECT_EQ(parse("lvla_bgprib_extattributes_unknownattribute", host, tree), fail);
        // This add goes to the request and not to the native tree: it is made below the input
        // node, with a relative path and the OpenConfig namespace. out=1 says that the new node is
        // asked for, so that it can be marked.
        EXPECT_EQ(adds_of(host).back(), "add @unknown-attribute attr-type ns=oc value=null src=0 out=1 multi=0 flag=0");
        const zel::OutNode *key = host.added_below(tree.root());
        if (!fail) {
            ASSERT_NE(key, nullptr);
            // Exactly one key was added, and it is marked in both fields, just like a key that
            // came with the request.
            ASSERT_EQ(key->children.size(), 1u);
            EXPECT_EQ(key->children[0]->rec.is_list_key, 1);
            EXPECT_NE(key->children[0]->rec.node_flags2 & ZEL_NODE2_LIST_KEY, 0);
        }
        expect_balanced(host);
    }
}

// ---- request kind 1, reached only below the root -----------------------------------------

TEST(OvWalk, Kind1ChecksEachKeyAsALeafrefFirst) {
    // Two keys, of which the first fails its check, so it can be seen whether the walk goes on to
    // the second.
    Tree tree(N("neighbor", {V("neighbor-address", "192.0.2.7"), V("neighbor-address", "192.0.2.8")}));
    zel::Host host(ZEL_REQUEST_KIND_1);
    // Keyed by list path, "config" and leaf name, joined with bars; the 5 is what the walk has to
    // return.
    host.script.leafref_results["/bgp-rib/afi-safis/afi-safi/ipv4-unicast/neighbors/neighbor|config|neighbor-address"] = 5;
    EXPECT_EQ(parse("lvla_bgprib_neighbors_neighbor", host, tree), 5u);
    EXPECT_THAT(log_texts(host), ElementsAre("Start", "leafref value check fail", "End"));
    // No add appears: the check comes before the list handler and before the key is mapped. The
    // entry had already been pushed by then, so it is popped on the way out.
    EXPECT_THAT(calls_of(host, {"hier", "leafref", "add"}),
                ElementsAre("hier+ neighbor 2",
                            "leafref /bgp-rib/afi-safis/afi-safi/ipv4-unicast/neighbors/neighbor config neighbor-address",
                            "hier- neighbor"));
    // The second key was not even marked, so the loop over the keys ended at the first failure.
    EXPECT_EQ(tree.root()->children[1].is_list_key, 0);
    expect_balanced(host);
}

TEST(OvWalk, Kind1RefusesAListEntryWithoutKeys) {
    // Covers a route list and a keyed list, as each has a parse function of its own and both are
    // expected to refuse in the same way.
    for (const char *fn : {"lvla_bgprib_routes_route", "lvla_bgprib_neighbors_neighbor"}) {
        SCOPED_TRACE(fn);
        Tree tree(N("entry"));
        zel::Host host(ZEL_REQUEST_KIND_1);
        EXPECT_EQ(parse(fn, host, tree), YMAP_ERR_NO_SUBTREES);
        EXPECT_THAT(log_texts(host), ElementsAre("Start", "No keys specified with a list node.", "End"));
        // The refusal comes before any push and before the node is marked, so both the host and
        // the node stay as they were.
        EXPECT_THAT(host.calls(), IsEmpty());
        EXPECT_EQ(tree.root()->mapped_kind, 0);
        // Not while a list entry is being deleted.
        host.request()->list_delete_mode = 1;
        // The same childless node on the same Host now passes, so list_delete_mode alone makes the
        // difference.
        EXPECT_EQ(parse(fn, host, tree), 0u);
        host.request()->list_delete_mode = 0;
    }
}

} // namespace
