// Native-to-OpenConfig handlers: the families, their binding and targets,
// swept over the ten route levels.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "records.h"
#include "symbols.h"
#include "zel_host.h"

namespace {

using ocbgp_test::adds_of;
using ocbgp_test::log_texts;
using ocbgp_test::symbol;
using ocbgp_test::vo_cont;
using ocbgp_test::vo_node;
using testing::ElementsAre;
using testing::IsEmpty;

// Builds the text a host must have recorded for one add call. The out=0 and flag=0 parts are
// fixed, so a handler that passes anything else there fails each comparison made through this
// helper. For example, add_line("/bgp-rib", nullptr, 0, 0) gives "add /bgp-rib ns=oc value=null
// src=0 out=0 multi=0 flag=0".
std::string add_line(const std::string &path, const char *value, int src, int multi) {
    // A null value has to become the word "null" first, because building a std::string from a null
    // pointer is undefined.
    return "add " + path + " ns=oc value=" + (value ? value : "null") +
           " src=" + std::to_string(src) + " out=0 multi=" + std::to_string(multi) + " flag=0";
}

// Native node as input for a handler; fields not set here stay zero.
zel_map_node leaf(const char *tag, const char *value) {
    zel_map_node n{};
    n.tag = tag;
    n.value = value;
    n.ns = YMAP_NATIVE_NS;
    // The flag follows the pointer, not the text, so an empty string still counts as a value and
    // only null clears it.
    n.node_flags = value ? ZEL_NODE_HAS_VALUE : 0;
    return n;
}

// ---- families ---------------------------------------------------------------

TEST(VoContainerFamily, AddsOnlyWhenHandedNoChildren) {
    // The third argument decides the outcome: with 0 the container adds itself, with 7 it adds
    // nothing, and both return 0. Each block takes a new host so that calls and logs start empty.
    auto fn = vo_cont("cont_lvla_ocbgp_bgprib");
    ASSERT_NE(fn, nullptr);
    zel_map_node n = leaf("bgp-rib", nullptr);
    {
        zel::Host host;
        EXPECT_EQ(fn(host.ctx(), &n, 0, host.out()), 0u);
        EXPECT_THAT(host.calls(), ElementsAre(add_line("/bgp-rib", nullptr, 0, 0)));
        EXPECT_THAT(log_texts(host), ElementsAre("Start", "No subtrees", "End"));
    }
    {
        zel::Host host;
        EXPECT_EQ(fn(host.ctx(), &n, 7, host.out()), 0u);
        EXPECT_THAT(host.calls(), IsEmpty());
        EXPECT_THAT(log_texts(host), ElementsAre("Start", "No mapping done for this node", "End"));
    }
    {
        zel::Host host;
        // Scripted results are keyed by the number of the add call, counted from 1, so the
        // handler's first add returns 7 and the handler must hand that on.
        host.script.add_results[1] = 7;
        EXPECT_EQ(fn(host.ctx(), &n, 0, host.out()), 7u);
    }
}

// Handlers that do check their arguments must stop before any host call and before the closing
// "End" log, even one that maps to nothing.
TEST(VoFamilies, MissingNodeOrTreeIsInvalidWithoutEnd) {
    zel::Host host;
    zel_map_node n = leaf("x", "1");
    struct Case {
        const char *name;
        // Container handlers take one argument more than the others, so the lambdas bring all of
        // them to one signature.
        std::function<uint32_t(zel_map_node *, zel_datatree *)> call;
    } cases[] = {
        {"container", [&](auto *node, auto *out) {
             return vo_cont("cont_lvla_ocbgp_bgprib_afisafitable")(host.ctx(), node, 0, out); }},
        {"list", [&](auto *node, auto *out) {
             return vo_node("list_lvlc_ocbgp_routes_route")(host.ctx(), node, out); }},
        {"value", [&](auto *node, auto *out) {
             return vo_node("leaf_lvla_ocbgp_routeattrlist_med")(host.ctx(), node, out); }},
        {"leaf-list", [&](auto *node, auto *out) {
             return vo_node("leaf_lvla_ocbgp_extattributeslist_cluster")(host.ctx(), node, out); }},
        {"unmapped", [&](auto *node, auto *out) {
             // At level a this leaf has no target, so it shows that the argument check does not
             // depend on there being something to add.
             return vo_node("leaf_lvla_ocbgp_routeattrlist_as4path")(host.ctx(), node, out); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // One argument is missing at a time: first the node, then the tree. The casts give both
        // pairs the same type, which the braced list needs in order to be iterated.
        for (auto [node, out] : {std::pair{(zel_map_node *)nullptr, host.out()},
                                 std::pair{&n, (zel_datatree *)nullptr}}) {
            // The host is shared by all the cases, so records of the previous call must go before
            // the exact comparisons below.
            host.clear_records();
            EXPECT_EQ(c.call(node, out), YMAP_ERR_INVALID_ARGS);
            EXPECT_THAT(host.calls(), IsEmpty());
            EXPECT_THAT(log_texts(host), ElementsAre("Start", "Invalid arguments passed!"));
            // Stops the test here if the count is wrong, since the next line indexes the second
            // log entry.
            ASSERT_EQ(host.logs().size(), 2u);
            EXPECT_TRUE(host.logs()[1].error);
        }
    }
}

TEST(VoListFamily, TiesTheEntryToItsNodeOnlyWhenDeleted) {
    auto fn = vo_node("list_lvla_ocbgp_openconfigneighbors_openconfigneighbor");
    const std::string path = "/bgp-rib/afi-safis/afi-safi/ipv4-unicast/neighbors/neighbor";
    zel_map_node n = leaf("open-config-neighbor", nullptr);
    zel::Host host;
    EXPECT_EQ(fn(host.ctx(), &n, host.out()), 0u);
    // Marks this very node as deleted, by address, between two otherwise equal calls, so any
    // difference in the adds comes from the deletion state alone.
    host.script.deleted_nodes.insert(&n);
    EXPECT_EQ(fn(host.ctx(), &n, host.out()), 0u);
    EXPECT_THAT(host.calls(),
                ElementsAre("is_delete open-config-neighbor", add_line(path, nullptr, 0, 1),
                            "is_delete open-config-neighbor", add_line(path, nullptr, 1, 1)));
    // The recorded text shows the source only as 0 or 1, so the pointer itself is compared. Index
    // 1 is the second add, as the is_delete queries are not counted among the adds.
    EXPECT_EQ(host.adds()[1].src_node, &n);
}

TEST(VoLeafFamily, PassesValueAndResultThrough) {
    auto fn = vo_node("leaf_lvla_ocbgp_routeattrlist_med");
    const std::string path = "/bgp-rib/afi-safis/afi-safi/ipv4-unicast/loc-rib/routes/route/attributes/med";
    zel_map_node with = leaf("med", " 0100 ");
    zel_map_node without = leaf("med", nullptr);
    zel::Host host;
    // Only the second add fails. The first call must return 0 and the second 7, and the logs must
    // still show "End" after the failed add.
    host.script.add_results[2] = 7;
    EXPECT_EQ(fn(host.ctx(), &with, host.out()), 0u);
    EXPECT_EQ(fn(host.ctx(), &without, host.out()), 7u);
    // The blanks and the leading zero of " 0100 " must arrive unchanged, and a missing value is
    // still added, as null.
    EXPECT_THAT(host.calls(), ElementsAre(add_line(path, " 0100 ", 0, 0), add_line(path, nullptr, 0, 0)));
    EXPECT_THAT(log_texts(host), ElementsAre("Start", "End", "Start", "End"));
}

// Several handler names share one implementation per kind. It accepts null for node and tree,
// returns 0, adds nothing and logs "End" without a "Start".
TEST(VoDefaultHandlers, CheckNothingAndTraceUnderTheirOwnName) {
    struct Case {
        const char *alias;
        const char *own;
        bool container;
    } cases[] = {
        {"cont_lvla_ocbgp", "duck_map_container", true},
        {"cont_lvlj_ocbgp_routeattrlist_nexthop", "duck_map_container", true},
        {"cont_lvlb_ocbgp_adjriboutpre_numroutes", "duck_map_container", true},
        {"leaf_lvlc_ocbgp_route_invalidreason", "duck_map_leaf", false},
        {"leaf_lvlf_ocbgp_nexthop_afi", "duck_map_leaf", false},
        {"list_lvle_ocbgp_extattributeslist_extcommunity", "duck_map_list", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.alias);
        zel::Host host;
        uint32_t rc = c.container ? vo_cont(c.alias)(host.ctx(), nullptr, 0, nullptr)
                                  : vo_node(c.alias)(host.ctx(), nullptr, nullptr);
        EXPECT_EQ(rc, 0u);
        EXPECT_THAT(host.calls(), IsEmpty());
        EXPECT_THAT(log_texts(host), ElementsAre("End"));
        ASSERT_EQ(host.trace().size(), 1u);
        // The trace must carry the shared function's name, not the alias used for the lookup.
        EXPECT_THAT(host.trace()[0].line,
                    testing::HasSubstr(std::string(": TRC: ") + ocbgp_test::kVoPrefix + c.own + ":"));
    }
}

// A direct call of a generated objects handler adds a leaf-list member as a
// plain leaf; the walk never calls it (the hand-written one has the name).
TEST(VoObjectsHandlers, GeneratedOnesAddWithMultiZero) {
    const std::string route = "/bgp-rib/afi-safis/afi-safi/ipv4-unicast/loc-rib/routes/route";
    zel_map_node n = leaf("objects", "65000:1");
    zel::Host host;
    auto gen = symbol<ymap_node_fn>(std::string("__") + ocbgp_test::kVoPrefix + "leaf_lvla_ocbgp_community_objects");
    auto man = vo_node("leaf_lvla_ocbgp_community_objects");
    ASSERT_NE(gen, nullptr);
    // If both lookups gave the same function, comparing the two adds below would prove nothing.
    ASSERT_NE(gen, man);
    gen(host.ctx(), &n, host.out());
    man(host.ctx(), &n, host.out());
    EXPECT_THAT(host.calls(), ElementsAre(add_line(route + "/attributes/community", "65000:1", 0, 0),
                                          add_line(route + "/attributes/community", "65000:1", 0, 1)));
}

// ---- route levels -----------------------------------------------------------

struct RouteLevel {
    // Letter placed after "_lvl" in the handler names.
    char x;
    const char *route; // OpenConfig route entry path
};

// Levels f to j repeat the rib order of a to e for IPv6, so b and g are both adj-rib-in-post. The
// letter alone says nothing about the rib; this table is what ties them together.
constexpr RouteLevel kLevels[] = {
    {'a', "/bgp-rib/afi-safis/afi-safi/ipv4-unicast/loc-rib/routes/route"},
    {'b', "/bgp-rib/afi-safis/afi-safi/ipv4-unicast/neighbors/neighbor/adj-rib-in-post/routes/route"},
    {'c', "/bgp-rib/afi-safis/afi-safi/ipv4-unicast/neighbors/neighbor/adj-rib-out-post/routes/route"},
    {'d', "/bgp-rib/afi-safis/afi-safi/ipv4-unicast/neighbors/neighbor/adj-rib-out-pre/routes/route"},
    {'e', "/bgp-rib/afi-safis/afi-safi/ipv4-unicast/neighbors/neighbor/adj-rib-in-pre/routes/route"},
    {'f', "/bgp-rib/afi-safis/afi-safi/ipv6-unicast/loc-rib/routes/route"},
    {'g', "/bgp-rib/afi-safis/afi-safi/ipv6-unicast/neighbors/neighbor/adj-rib-in-post/routes/route"},
    {'h', "/bgp-rib/afi-safis/afi-safi/ipv6-unicast/neighbors/neighbor/adj-rib-out-post/routes/route"},
    {'i', "/bgp-rib/afi-safis/afi-safi/ipv6-unicast/neighbors/neighbor/adj-rib-out-pre/routes/route"},
    {'j', "/bgp-rib/afi-safis/afi-safi/ipv6-unicast/neighbors/neighbor/adj-rib-in-pre/routes/route"},
};

// A route-level node: its handler name after "<kind>_lvl<x>_ocbgp_", where it
// lands below the route entry ("" for nothing), and the levels at which it
// lands nowhere.
struct LevelNode {
    // "cont" selects the container signature, and only "leaf" expects the node's value in the add.
    const char *kind;
    const char *name;
    // Null means no add at any level, while "" means the route entry itself, as for routes_route.
    const char *target;
    int multi;
    // One character per level: "abefgj" leaves as4path mapped at c, d, h and i only.
    const char *unmapped_at;
};

constexpr LevelNode kLevelNodes[] = {
    {"list", "routes_route", "", 1, ""},
    {"leaf", "route_route", "/prefix", 0, ""},
    {"leaf", "prefix_ipv4address", nullptr, 0, ""},
    {"leaf", "routeattrlist_origintype", "/attributes/origin", 0, ""},
    {"leaf", "routeattrlist_as4path", "/attributes/as4-path", 0, "abefgj"},
    {"leaf", "nexthop_ipv4address", "/attributes/next-hop", 0, ""},
    {"leaf", "nexthop_ipv6address", "/attributes/next-hop", 0, "b"},
    {"leaf", "aggregratorattributes_as4", "/attributes/aggregator/as4", 0, ""},
    {"leaf", "community_objects", "/attributes/community", 1, ""},
    {"leaf", "extcommunity_objects", "/ext-attributes/ext-community", 1, ""},
    {"leaf", "extattributeslist_cluster", "/ext-attributes/cluster-list", 1, ""},
    {"leaf", "extattributeslist_pathid", "/ext-attributes/path-id", 0, ""},
    {"list", "extattributeslist_unknownattributes", "/ext-attributes/unknown-attribute", 1, ""},
    {"leaf", "unknownattributes_attributelength", "/ext-attributes/unknown-attribute/attr-len", 0, ""},
    {"leaf", "lastmodifieddate_timevalue", "/last-modified-date", 0, ""},
    {"leaf", "lastupdaterecieved_timevalue", nullptr, 0, ""},
    {"leaf", "route_bestpath", "/best-path", 0, ""},
    {"cont", "route_routeattrlist", "/attributes", 0, ""},
    {"cont", "routeattrlist_aggregratorattributes", "/attributes/aggregator", 0, ""},
    {"cont", "route_extattributeslist", "/ext-attributes", 0, ""},
};

// Runs every row at every level, 20 rows by 10 levels, each with its own host.
TEST(VoRouteLevels, EveryLevelMapsToItsOwnRib) {
    for (const RouteLevel &lvl : kLevels) {
        for (const LevelNode &n : kLevelNodes) {
            const std::string name = std::string(n.kind) + "_lvl" + lvl.x + "_ocbgp_" + n.name;
            SCOPED_TRACE(name);
            zel::Host host;
            // Containers and lists get the value "v" too, so the null expected for them below
            // shows that they do not pass it on.
            zel_map_node node = leaf("t", "v");
            const bool cont = std::string(n.kind) == "cont";
            auto fn_cont = cont ? vo_cont(name) : nullptr;
            auto fn_node = cont ? nullptr : vo_node(name);
            ASSERT_TRUE(fn_cont || fn_node);
            // The count of 0 is what makes a container add itself.
            const uint32_t rc = cont ? fn_cont(host.ctx(), &node, 0, host.out())
                                     : fn_node(host.ctx(), &node, host.out());
            EXPECT_EQ(rc, 0u);
            const bool maps = n.target && std::string(n.unmapped_at).find(lvl.x) == std::string::npos;
            std::vector<std::string> adds;
            // List handlers also record an is_delete query, so only the adds are kept for the
            // comparison.
            for (const auto &c : host.calls())
                if (c.starts_with("add "))
                    adds.push_back(c);
            if (maps)
                EXPECT_THAT(adds, ElementsAre(add_line(std::string(lvl.route) + n.target,
                                                       n.kind == std::string("leaf") ? "v" : nullptr,
                                                       0, n.multi)));
            else
                EXPECT_THAT(adds, IsEmpty());
            // Generated handlers trace under their own strong name, the
            // hand-written ones under the plain name.
            ASSERT_FALSE(host.trace().empty());
            // The colon ends the name, so a longer name that merely starts the same does not
            // match.
            EXPECT_THAT(host.trace()[0].line, testing::HasSubstr(name + ":"));
        }
    }
}

TEST(VoRouteLevels, RouteCountsAboveTheEntry) {
    for (const RouteLevel &lvl : kLevels) {
        const std::string name = std::string("leaf_lvl") + lvl.x + "_ocbgp_numroutes_numroutes";
        SCOPED_TRACE(name);
        std::string rib = lvl.route;
        // Cuts the 13 characters of "/routes/route", which every path in kLevels ends with:
        // ".../loc-rib/routes/route" becomes ".../loc-rib", and the count is expected at
        // ".../loc-rib/num-routes". A level path with another ending would be cut in the wrong
        // place.
        rib.resize(rib.size() - std::string("/routes/route").size());
        zel::Host host;
        zel_map_node node = leaf("num-routes", "12");
        EXPECT_EQ(vo_node(name)(host.ctx(), &node, host.out()), 0u);
        EXPECT_THAT(host.calls(), ElementsAre(add_line(rib + "/num-routes", "12", 0, 0)));
    }
}

} // namespace
