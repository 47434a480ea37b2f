// get_node_info answered from the request tree, and the current list entries
// it follows: which entry a list step takes, what is no node, and which list
// announcements move a current entry.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rfc7951.h"
#include "zel_host.h"

namespace {

using testing::ElementsAre;

// Two AFI-SAFI entries with a route list each; the first route of IPv4 has
// attributes, a selection node among them.
constexpr const char *kRequest = R"({"openconfig-rib-bgp:bgp-rib": {"afi-safis": {"afi-safi": [
  {"afi-safi-name": "openconfig-bgp-types:IPV4_UNICAST", "routes": {"route": [
      {"prefix": "10.0.0.0/8", "attributes": {"med": 5, "next-hop": null}},
      {"prefix": "10.1.0.0/16"}]}},
  {"afi-safi-name": "openconfig-bgp-types:IPV6_UNICAST", "routes": {"route": [{"prefix": "2001:db8::/32"}]}}]},
  "num-routes": null}})";

constexpr const char *kAfiSafi = "/bgp-rib/afi-safis/afi-safi";
constexpr const char *kRoute = "/bgp-rib/afi-safis/afi-safi/routes/route";

// The n-th child of that tag.
zel_map_node &child(zel_map_node &n, std::string_view tag, int nth = 0) {
    for (uint32_t i = 0; i < n.child_count; i++)
        if (n.children[i].tag == tag && nth-- == 0)
            return n.children[i];
    throw std::out_of_range(std::string(tag));
}

class RequestTree : public testing::Test {
  protected:
    RequestTree() : request_(kRequest, zel::JsonTree::Mode::request) { host_.set_request_tree(&root()); }

    zel_map_node &root() { return request_.top()[0]; }
    zel_map_node &afi_safi(int nth) { return child(child(root(), "afi-safis"), "afi-safi", nth); }
    zel_map_node &route(int afi, int nth) { return child(child(afi_safi(afi), "routes"), "route", nth); }

    // The answer's value, or nullopt when it left the value untouched.
    std::optional<std::string> ask(const char *path, const char *leaf) {
        const char *value = nullptr;
        EXPECT_EQ(zel_map_get_node_info(host_.ctx(), path, leaf, &value), 0u) << path << " " << leaf;
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    }

    // What the walk does when it reaches a list entry: push it, announce
    // its list, and go on.
    uint32_t enter(zel_map_node &entry, const char *list_path, uint32_t kind = ZEL_HIER_LIST) {
        zel_map_add_to_node_hierarchy(host_.ctx(), &entry, kind);
        return zel_map_update_current_list_node(host_.ctx(), list_path);
    }
    void leave(zel_map_node &entry) { zel_map_remove_from_node_hierarchy(host_.ctx(), &entry); }

    zel::JsonTree request_;
    zel::Host host_;
};

struct Question {
    const char *path, *leaf;
    std::optional<std::string> value;
};

// Before any list is current every list step takes the first entry.
TEST_F(RequestTree, AnswersFromFirstEntriesAndLeavesTheRestUntouched) {
    const Question questions[] = {
        {kAfiSafi, "afi-safi-name", "IPV4_UNICAST"}, // the value without its module
        {kRoute, "prefix", "10.0.0.0/8"},
        {"/bgp-rib/afi-safis/afi-safi/routes/route/attributes", "med", "5"},
        {"/bgp-rib", "num-routes", std::nullopt},                                         // no value
        {"/bgp-rib/afi-safis/afi-safi/routes/route/attributes", "next-hop", std::nullopt}, // no value
        {"/bgp-rib/afi-safis", "afi-safi", std::nullopt},                                  // an entry
        {"/bgp-rib/afi-safis/afi-safi", "prefix", std::nullopt},                           // not a child
        {"/bgp-rib/neighbors", "neighbor-address", std::nullopt},
        {"/oc-bgp/afi-safis/afi-safi", "afi-safi-name", std::nullopt}, // another root
        {"/bgp-rib/afi-safis/afi-safi/", "afi-safi-name", std::nullopt},
        {"bgp-rib/afi-safis/afi-safi", "afi-safi-name", std::nullopt},
        {"", "afi-safi-name", std::nullopt},
        {"/", "num-routes", std::nullopt},
        {nullptr, "num-routes", std::nullopt},
        {"/bgp-rib", nullptr, std::nullopt},
    };
    for (const Question &q : questions)
        EXPECT_EQ(ask(q.path, q.leaf), q.value) << (q.path ? q.path : "null") << " " << (q.leaf ? q.leaf : "null");
    EXPECT_EQ(host_.calls().front(), std::string("node_info ") + kAfiSafi + " afi-safi-name");
}

TEST_F(RequestTree, ListStepsTakeTheCurrentEntry) {
    ASSERT_EQ(enter(afi_safi(1), kAfiSafi), 0u);
    EXPECT_EQ(host_.current_entry(kAfiSafi), &afi_safi(1));
    EXPECT_EQ(ask(kAfiSafi, "afi-safi-name"), "IPV6_UNICAST");
    EXPECT_EQ(ask(kRoute, "prefix"), "2001:db8::/32") << "the first route of the current AFI-SAFI";
    leave(afi_safi(1));
    EXPECT_EQ(ask(kAfiSafi, "afi-safi-name"), "IPV6_UNICAST") << "a pop keeps the current entry";
}

// A current entry counts only below the entry it was made current in.
TEST_F(RequestTree, AnEntryOfAnotherParentIsNoCurrentEntry) {
    enter(afi_safi(0), kAfiSafi);
    enter(route(0, 1), kRoute);
    EXPECT_EQ(ask(kRoute, "prefix"), "10.1.0.0/16");
    leave(route(0, 1));
    leave(afi_safi(0));
    enter(afi_safi(1), kAfiSafi);
    EXPECT_EQ(ask(kRoute, "prefix"), "2001:db8::/32");
    leave(afi_safi(1));
    enter(afi_safi(0), kAfiSafi);
    EXPECT_EQ(ask(kRoute, "prefix"), "10.1.0.0/16") << "back in its parent, the route is current again";
}

// Only a successful announcement with a list entry on top moves it: the
// walk also announces lists while it expands them, with nothing pushed.
TEST_F(RequestTree, OnlyAListEntryOnTopBecomesCurrent) {
    enter(afi_safi(1), kAfiSafi);
    leave(afi_safi(1));
    zel_map_update_current_list_node(host_.ctx(), kAfiSafi); // nothing on top
    enter(afi_safi(0), kAfiSafi, ZEL_HIER_CONTAINER);
    leave(afi_safi(0));
    host_.script.update_list_results[4] = 9;
    EXPECT_EQ(enter(afi_safi(0), kAfiSafi), 9u);
    leave(afi_safi(0));
    EXPECT_EQ(host_.current_entry(kAfiSafi), &afi_safi(1));
    EXPECT_EQ(ask(kAfiSafi, "afi-safi-name"), "IPV6_UNICAST");
    EXPECT_THAT(host_.current_lists(), ElementsAre(kAfiSafi, kAfiSafi, kAfiSafi));
    EXPECT_EQ(host_.current_entry(kRoute), nullptr);
}

TEST_F(RequestTree, ScriptedAnswersWinAndNoTreeAnswersNothing) {
    host_.script.node_info[std::string(kAfiSafi) + "|afi-safi-name"] = {0, std::string("L2VPN")};
    EXPECT_EQ(ask(kAfiSafi, "afi-safi-name"), "L2VPN");
    host_.set_request_tree(nullptr);
    EXPECT_EQ(ask(kRoute, "prefix"), std::nullopt);
}

// The balance the runner checks after a walk.
TEST_F(RequestTree, DepthsAndMismatchesAfterAWalk) {
    enter(afi_safi(0), kAfiSafi);
    zel_map_util_itree_stack_push(host_.ctx(), &afi_safi(0), 2, nullptr);
    EXPECT_EQ(host_.hierarchy_depth(), 1u);
    EXPECT_EQ(host_.itree_depth(), 1u);
    leave(afi_safi(1));
    leave(afi_safi(0));
    zel_map_util_itree_stack_pop(host_.ctx());
    EXPECT_EQ(host_.hierarchy_depth(), 0u);
    EXPECT_EQ(host_.itree_depth(), 0u);
    EXPECT_EQ(host_.hierarchy_mismatches(), 2u) << "the wrong node, then an empty hierarchy";
}

} // namespace
