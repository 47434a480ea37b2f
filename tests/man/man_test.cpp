// Hand-written mappings: AFI containers, community values, afi-safi-name,
// the `when` checks and the next-hop address family.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "records.h"
#include "symbols.h"
#include "ymap_oc_bgp_api.h"
#include "zel_host.h"

namespace {

using ocbgp_test::adds_of;
using ocbgp_test::log_texts;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

// List path on the OpenConfig side. The expected adds of the AFI containers are built on it.
constexpr const char *kAfiSafi = "/bgp-rib/afi-safis/afi-safi";
// Native paths that afi-safi-name maps to, one for each AFI. The leaf name is there twice because
// num-routes sits in a container of the same name.
constexpr const char *kV4NumRoutes = "/oc-bgp/bgp-rib/afi-safi-table/ipv4-unicast/loc-rib/num-routes/num-routes";
constexpr const char *kV6NumRoutes = "/oc-bgp/bgp-rib/afi-safi-table/ipv6-unicast/loc-rib/num-routes/num-routes";

// Builds a request node whose ZEL_NODE_HAS_VALUE flag always agrees with its value pointer. The
// strings are not copied, so they must outlive the node; the tests pass literals or strings held
// by their case tables.
zel_map_node node(const char *tag, const char *value = nullptr) {
    zel_map_node n{};
    n.tag = tag;
    n.value = value;
    n.node_flags = value ? ZEL_NODE_HAS_VALUE : 0;
    return n;
}

// ---- AFI containers ---------------------------------------------------------

const zel_map_node *afi_safi_name_out(const zel::Host &host) {
    // Goes down from the root through the last child of each level and returns the first
    // afi-safi-name found among the children on the way. With the key at
    // /bgp-rib/afi-safis/afi-safi it is found before the walk could step into the ipv6-unicast
    // container next to it. The result points into the host's tree and is valid only as long as
    // the Host.
    for (const zel::OutNode *n = &host.out_root(); n != nullptr;) {
        const zel::OutNode *next = nullptr;
        for (const zel::OutNode *c : n->children) {
            if (c->tag() == "afi-safi-name")
                return &c->rec;
            // Overwritten by each child, so the last one, which is the newest branch, is where the
            // walk goes on.
            next = c;
        }
        // Stays null when the level had no children, which ends the loop.
        n = next;
    }
    return nullptr;
}

// One run of the container handler. count is the number of children passed to it, and add_results
// maps the 1-based number of an add to the code it returns. value_ns says whether the key leaf
// must end up with a namespace for its value.
struct AfiCase {
    const char *name;
    uint32_t count;
    std::map<int, uint32_t> add_results;
    bool no_out_node;
    bool strdup_fails;
    uint32_t rc;
    bool value_ns;
};

// The handler opens a list entry, gives it its key and then, only without children, adds the
// container itself. The failure cases show that a failed entry or key add doesn't stop the later
// ones, and that its code is still what the handler returns.
TEST(AfiContainerOverride, AddsEntryAndKeyThenTheContainerRule) {
    // Only the entry add has multi=1, as it must open a new list entry; the key and the container
    // then go into that entry.
    const std::string entry = std::string("add ") + kAfiSafi + " ns=oc value=null src=1 out=0 multi=1 flag=0";
    // The key is the one add that asks for its node back (out=1), because the handler still has to
    // set the namespace of the value on it.
    const std::string key = std::string("add ") + kAfiSafi + "/afi-safi-name ns=oc value=IPV6_UNICAST src=1 out=1 multi=0 flag=0";
    const std::string cont = std::string("add ") + kAfiSafi + "/ipv6-unicast ns=oc value=null src=0 out=0 multi=0 flag=0";
    // The last two cases return 0: when the key node isn't handed back or the namespace can't be
    // copied, the value merely goes without its namespace and the mapping counts as done.
    const AfiCase cases[] = {
        {"no children", 0, {}, false, false, 0, true},
        {"children", 4, {}, false, false, 0, true},
        {"container add fails", 0, {{3, 7}}, false, false, 7, true},
        // A failed entry or key add is the result; the adds still all happen.
        {"entry add fails", 4, {{1, 5}}, false, false, 5, true},
        {"key add fails", 0, {{2, 9}}, false, false, 9, false},
        {"key node not handed back", 4, {}, true, false, 0, false},
        {"namespace copy fails", 4, {}, false, true, 0, false},
    };
    auto fn = ocbgp_test::vo_cont("cont_lvla_ocbgp_afisafitable_ipv6unicast");
    for (const AfiCase &c : cases) {
        SCOPED_TRACE(c.name);
        zel::Host host;
        host.script.add_results = c.add_results;
        host.script.add_gives_no_out_node = c.no_out_node;
        host.script.strdup_fails = c.strdup_fails;
        zel_map_node n = node("ipv6-unicast");
        EXPECT_EQ(fn(host.ctx(), &n, c.count, host.out()), c.rc);
        // With children present the container add is left out. In the "children" case, count 4,
        // exactly two adds are expected.
        if (c.count == 0)
            EXPECT_THAT(adds_of(host), ElementsAre(entry, key, cont));
        else
            EXPECT_THAT(adds_of(host), ElementsAre(entry, key));
        // The new list entry must name the request node itself as its source, not a copy of it.
        EXPECT_EQ(host.adds()[0].src_node, &n);
        // May be null: when the key add fails, the tree holds no afi-safi-name at all, and the
        // checks below allow for that.
        const zel_map_node *k = afi_safi_name_out(host);
        if (c.value_ns) {
            ASSERT_NE(k, nullptr);
            EXPECT_STREQ(k->value_ns, YMAP_OC_RIB_BGP_TYPES_NS);
            // The flag and the string belong together. Set alone, the flag would announce a
            // namespace that isn't there.
            EXPECT_EQ(k->node_flags2 & ZEL_NODE2_VALUE_NS, ZEL_NODE2_VALUE_NS);
        } else if (k != nullptr) {
            EXPECT_EQ(k->value_ns, nullptr);
            // Checked along with the null string, so that a failed copy can't leave the flag
            // behind.
            EXPECT_EQ(k->node_flags2 & ZEL_NODE2_VALUE_NS, 0);
        }
        // The generated handler is the one that traces; under its strong name.
        ASSERT_FALSE(host.trace().empty());
        EXPECT_THAT(host.trace()[0].line, testing::HasSubstr(": TRC: __ymap_vo_"));
    }
}

// A null node is refused before anything else is logged: "Start" and the error appear, but no
// "End", as this way out skips it.
TEST(AfiContainerOverride, MissingNodeIsTheGeneratedHandlersError) {
    zel::Host host;
    auto fn = ocbgp_test::vo_cont("cont_lvla_ocbgp_afisafitable_ipv4unicast");
    EXPECT_EQ(fn(host.ctx(), nullptr, 0, host.out()), YMAP_ERR_INVALID_ARGS);
    EXPECT_THAT(log_texts(host), ElementsAre("Start", "Invalid arguments passed!"));
}

// ---- community values -------------------------------------------------------

TEST(CommunityOverride, EachValueIsOneLeafListMember) {
    // The path ends at ext-community and not at "objects": the request's inner leaf has no
    // counterpart here, and each of its values becomes one member of the leaf-list above it.
    const std::string path =
        "/bgp-rib/afi-safis/afi-safi/ipv6-unicast/neighbors/neighbor/adj-rib-in-pre/routes/route/ext-attributes/ext-community";
    auto fn = ocbgp_test::vo_node("leaf_lvlj_ocbgp_extcommunity_objects");
    zel::Host host;
    zel_map_node a = node("objects", "route-target:65000:1");
    // A node without a value is still added, with value=null, so a selection of the leaf reaches
    // the output as well.
    zel_map_node none = node("objects");
    // Fails the third add of this Host, which is the third handler call below. Its code 4 must
    // come back unchanged.
    host.script.add_results[3] = 4;
    EXPECT_EQ(fn(host.ctx(), &a, host.out()), 0u);
    EXPECT_EQ(fn(host.ctx(), &none, host.out()), 0u);
    EXPECT_EQ(fn(host.ctx(), &a, host.out()), 4u);
    // Without an output node the handler refuses before it adds, which is why four calls leave
    // only three adds.
    EXPECT_EQ(fn(host.ctx(), &a, nullptr), YMAP_ERR_INVALID_ARGS);
    const std::string tail = " src=0 out=0 multi=1 flag=0";
    // Compares all host calls and not just the adds, so the handler must do nothing else to the
    // host.
    EXPECT_THAT(host.calls(), ElementsAre("add " + path + " ns=oc value=route-target:65000:1" + tail,
                                          "add " + path + " ns=oc value=null" + tail,
                                          "add " + path + " ns=oc value=route-target:65000:1" + tail));
    // The failing third call still logs a plain Start and End. Only the missing output node gives
    // an error line.
    EXPECT_THAT(log_texts(host), ElementsAre("Start", "End", "Start", "End", "Start", "End", "Start",
                                             "Invalid arguments passed!"));
    EXPECT_THAT(host.trace()[0].line,
                testing::HasSubstr(": TRC: ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_leaf_lvlj_ocbgp_extcommunity_objects:"));
}

TEST(CommunityOverrideDeathTest, AssertionNamesTheHandWrittenSource) {
    zel_map_node a = node("objects", "1:1");
    // The message must name the hand-written source file, unlike that of the generated handlers,
    // which names ymap_handlers.cpp.
    EXPECT_DEATH(ocbgp_test::vo_node("leaf_lvla_ocbgp_community_objects")(nullptr, &a, nullptr),
                 "^manageability/yang/framework/mapping/oc-bgp/src/oc_bgp_ymap_man.cpp: [0-9]+ NULL != ctx");
}

// ---- afi-safi-name ----------------------------------------------------------

struct NameCase {
    // One run of the afi-safi-name handler. validate is what the host's namespace check returns,
    // where 0 accepts the value; added lists the native paths expected, in order.
    const char *name;
    const char *value;
    uint32_t validate;
    std::map<int, uint32_t> add_results;
    uint32_t rc;
    std::vector<const char *> added;
    std::vector<const char *> logs;
};

// A known identity adds the num-routes path of its AFI, and no value adds both. An unknown
// identity and one that fails the namespace check add nothing, but with different codes, and only
// the second logs an error.
TEST(AfiSafiName, MapsTheIdentityToItsAfi) {
    const NameCase cases[] = {
        {"ipv4", "IPV4_UNICAST", 0, {}, 0, {kV4NumRoutes}, {"Start", "End"}},
        {"ipv6", "IPV6_UNICAST", 0, {{1, 6}}, 6, {kV6NumRoutes}, {"Start", "End"}},
        {"no value: both AFIs", nullptr, 0, {}, 0, {kV4NumRoutes, kV6NumRoutes}, {"Start", "End"}},
        // The first failure is the result, though the second add succeeds.
        {"no value, first add fails", nullptr, 0, {{1, 7}}, 7, {kV4NumRoutes, kV6NumRoutes}, {"Start", "End"}},
        {"no value, second add fails", nullptr, 0, {{2, 8}}, 8, {kV4NumRoutes, kV6NumRoutes}, {"Start", "End"}},
        {"another identity", "L2VPN_EVPN", 0, {}, YMAP_ERR_INVALID_ARGS, {}, {"Start", "End"}},
        {"identity of another module", "IPV4_UNICAST", 1, {}, YMAP_ERR_UNSUPPORTED_TAG, {},
         {"Start", "Identityref node validation failed!", "End"}},
    };
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.name);
        zel::Host host(ZEL_REQUEST_KIND_1);
        // The check counts for more than the value: in the last case the value is the known
        // IPV4_UNICAST, yet a result of 1 leads to the unsupported-tag error and no add.
        host.script.validate_ns_result = c.validate;
        host.script.add_results = c.add_results;
        zel_map_node n = node("afi-safi-name", c.value);
        EXPECT_EQ(ymap_ov_oc_rib_openconfigribbgp_man_leaf_lvla_bgprib_afisafi_afisafiname(host.ctx(), &n, host.out()),
                  c.rc);
        std::vector<std::string> want;
        // Every expected add is a bare selection in the native namespace: the identity picks the
        // path and is not itself passed on as a value.
        for (const char *p : c.added)
            want.push_back(std::string("add ") + p + " ns=native value=null src=0 out=0 multi=0 flag=0");
        EXPECT_THAT(adds_of(host), ElementsAreArray(want));
        EXPECT_THAT(log_texts(host), ElementsAreArray(c.logs));
        // A failed namespace check also leaves the error tag "type" on the request, made with the
        // host's strdup.
        if (c.validate) {
            ASSERT_NE(host.request()->error_tag, nullptr);
            EXPECT_STREQ(host.request()->error_tag, "type");
            EXPECT_THAT(host.calls(), testing::Contains("strdup type ZEL MAP"));
        } else {
            // An unknown identity ends here too: it returns an error code but must leave the
            // request's error tag unset.
            EXPECT_EQ(host.request()->error_tag, nullptr);
        }
    }
}

// Either missing argument is refused before the host is asked for anything, so the list of calls
// stays empty and "End" is not logged.
TEST(AfiSafiName, MissingArgumentsAreInvalid) {
    zel::Host host;
    zel_map_node n = node("afi-safi-name", "IPV4_UNICAST");
    EXPECT_EQ(ymap_ov_oc_rib_openconfigribbgp_man_leaf_lvla_bgprib_afisafi_afisafiname(host.ctx(), &n, nullptr),
              YMAP_ERR_INVALID_ARGS);
    EXPECT_EQ(ymap_ov_oc_rib_openconfigribbgp_man_leaf_lvla_bgprib_afisafi_afisafiname(host.ctx(), nullptr, host.out()),
              YMAP_ERR_INVALID_ARGS);
    EXPECT_THAT(host.calls(), IsEmpty());
    EXPECT_THAT(log_texts(host), ElementsAre("Start", "Invalid arguments passed!", "Start", "Invalid arguments passed!"));
}

// ---- when checks ------------------------------------------------------------

struct WhenCase {
    // One run of a when check. info is the scripted answer for the name; with no info nothing is
    // scripted, whereas an info without a string is an answer that carries no value. peak_rc and
    // record script the lookup on the input-tree stack, and record tells an empty record from
    // none.
    const char *name;
    bool v4; // which check
    bool node;
    int expanding;
    std::optional<zel::Script::NodeInfo> info;
    std::optional<uint32_t> peak_rc;
    std::vector<std::pair<const char *, const char *>> entries; // level-1 record, if any
    bool record;
    uint32_t rc;
    std::vector<const char *> logs;
};

// The checks turn false only on a name that speaks against them. No name, or for the IPv6 check an
// identity such as L3VPN, leaves the condition true with result 0.
TEST(WhenCheck, JudgesTheAfiSafiName) {
    using E = std::vector<std::pair<const char *, const char *>>;
    const auto info = [](uint32_t rc, std::optional<std::string> v) { return zel::Script::NodeInfo{rc, v}; };
    const std::vector<const char *> plain = {"Start", "End"};
    const std::vector<const char *> peak_failed = {"Start", "zel_map_util_itree_stack_peak_level failed!", "End"};
    // In the expanding cases a stack result counts as failed when its top bit is set, or when it
    // is non-zero and no record came back; it is then logged and returned. 0x11 with a record is
    // no failure: the name is still judged, so IPV4_UNICAST returns 0x11 and IPV6_UNICAST turns
    // the IPv4 check false.
    const WhenCase cases[] = {
        {"v4: other name", true, true, 0, info(0, "IPV6_UNICAST"), {}, {}, false, YMAP_ERR_WHEN_FALSE, plain},
        {"v4: own name", true, true, 0, info(0, "IPV4_UNICAST"), {}, {}, false, 0, plain},
        {"v4: no name", true, true, 0, std::nullopt, {}, {}, false, 0, plain},
        {"v4: lookup fails, no name", true, true, 0, info(5, std::nullopt), {}, {}, false, 0, plain},
        {"v6: other name", false, true, 0, info(0, "IPV4_UNICAST"), {}, {}, false, YMAP_ERR_WHEN_FALSE, plain},
        {"v6: own name", false, true, 0, info(0, "IPV6_UNICAST"), {}, {}, false, 0, plain},
        {"v6: some other identity", false, true, 0, info(0, "L3VPN"), {}, {}, false, 0, plain},
        {"missing node", true, false, 0, std::nullopt, {}, {}, false, 1,
         {"Start", "No valid input to validate when statement ", "End"}},
        // Expanding: the name comes from the input-tree record of level 1.
        {"expanding: first name wins", true, true, 1, std::nullopt, 0,
         E{{"x", "IPV6_UNICAST"}, {"afi-safi-name", "IPV6_UNICAST"}, {"afi-safi-name", "IPV4_UNICAST"}}, true,
         YMAP_ERR_WHEN_FALSE, plain},
        {"expanding: own name", true, true, 1, std::nullopt, 0, E{{"afi-safi-name", "IPV4_UNICAST"}}, true, 0, plain},
        {"expanding: empty record", true, true, 1, std::nullopt, 0, E{}, true, 0, plain},
        {"expanding: no record, 0", true, true, 1, std::nullopt, 0, {}, false, 0, plain},
        {"expanding: no record, non-zero", true, true, 1, std::nullopt, 3, {}, false, 3, peak_failed},
        {"expanding: top bit", true, true, 1, std::nullopt, 0x80000001u, E{{"afi-safi-name", "IPV4_UNICAST"}}, true,
         0x80000001u, peak_failed},
        {"expanding: low bits pass on", true, true, 1, std::nullopt, 0x11, E{{"afi-safi-name", "IPV4_UNICAST"}}, true,
         0x11, plain},
        {"expanding: low bits, other name", true, true, 1, std::nullopt, 0x11, E{{"afi-safi-name", "IPV6_UNICAST"}},
         true, YMAP_ERR_WHEN_FALSE, plain},
    };
    for (const WhenCase &c : cases) {
        SCOPED_TRACE(c.name);
        zel::Host host;
        // Chooses where the name comes from: the host's node_info when 0, the level-1 record of
        // the input-tree stack when 1.
        host.request()->expanding = c.expanding;
        if (c.info)
            host.script.node_info["/bgp-rib/afi-safis/afi-safi|afi-safi-name"] = *c.info;
        // Owns the nodes that rec points to, so it must live until the check has returned. It is
        // filled completely before data() is taken, since growing the vector could move the nodes.
        std::vector<zel_map_node> entries;
        for (auto [tag, value] : c.entries)
            entries.push_back(node(tag, value));
        // An empty list gives a null pointer with count 0, which is the "empty record" case.
        zel_itree_rec rec{entries.empty() ? nullptr : entries.data(), static_cast<uint32_t>(entries.size()), nullptr};
        // The record is handed over only if the case has one; otherwise the lookup gives its code
        // with a null record.
        if (c.peak_rc)
            host.script.peak_level = zel::Script::PeakLevel{*c.peak_rc, c.record ? &rec : nullptr};
        zel_map_node n = node(c.v4 ? "ipv4-unicast" : "ipv6-unicast");
        zel_map_node *arg = c.node ? &n : nullptr;
        const uint32_t rc =
            c.v4 ? ymap_ov_oc_rib_openconfigribbgp_cont_lvla_bgprib_afisafi_ipv4unicast_handle_when(host.ctx(), arg)
                 : ymap_ov_oc_rib_openconfigribbgp_cont_lvla_bgprib_afisafi_ipv6unicast_handle_when(host.ctx(), arg);
        EXPECT_EQ(rc, c.rc);
        EXPECT_THAT(log_texts(host), ElementsAreArray(c.logs));
        // A when check only judges; it must not put anything into the output tree.
        EXPECT_THAT(adds_of(host), IsEmpty());
    }
}

// ---- next hop ---------------------------------------------------------------

struct NhopCase {
    // One run of the next-hop mapping. In the expected table, entry 0 stands for IPv4 and entry 1
    // for IPv6; looks_up says whether the value must reach getaddrinfo, and frees how many results
    // must be released.
    const char *name;
    int expanding;
    std::optional<zel::Script::NodeInfo> info;
    uint32_t count;
    int preset; // entry enabled before the call, or -1
    std::vector<int> enabled;
    bool looks_up;
    int frees;
};

// An unknown value enables both families, since either may turn out to be needed, while a failed
// lookup or a value that is no address enables none.
TEST(NextHopFamily, EnablesTheEntriesOfTheValuesFamily) {
    const auto info = [](uint32_t rc, std::optional<std::string> v) { return zel::Script::NodeInfo{rc, v}; };
    const NhopCase cases[] = {
        {"expanding: both, host not asked", 1, info(0, "192.0.2.1"), 2, -1, {1, 1, 0}, false, 0},
        {"no value: both", 0, info(0, std::nullopt), 2, -1, {1, 1, 0}, false, 0},
        {"lookup fails: none", 0, info(3, "192.0.2.1"), 2, -1, {0, 0, 0}, false, 0},
        {"ipv4", 0, info(0, "192.0.2.1"), 2, -1, {1, 0, 0}, true, 1},
        {"ipv6", 0, info(0, "2001:db8::1"), 2, -1, {0, 1, 0}, true, 1},
        {"ipv4-mapped ipv6", 0, info(0, "::ffff:192.0.2.1"), 2, -1, {0, 1, 0}, true, 1},
        {"not an address", 0, info(0, "not-an-address"), 2, -1, {0, 0, 0}, true, 0},
        // A host name is never resolved: the value takes the failed road.
        {"host name", 0, info(0, "localhost"), 2, -1, {0, 0, 0}, true, 0},
        {"one entry, ipv6", 0, info(0, "2001:db8::1"), 1, -1, {0, 0, 0}, true, 1},
        {"one entry, expanding", 1, std::nullopt, 1, -1, {1, 0, 0}, false, 0},
        {"one entry, no value", 0, info(0, std::nullopt), 1, -1, {1, 0, 0}, false, 0},
        {"enabled stays enabled", 0, info(0, "2001:db8::1"), 2, 0, {1, 1, 0}, true, 1},
    };
    const char *path = "/bgp-rib/afi-safis/afi-safi/ipv4-unicast/loc-rib/routes/route/attributes";
    for (const NhopCase &c : cases) {
        SCOPED_TRACE(c.name);
        zel::Host host;
        host.request()->expanding = c.expanding;
        if (c.info)
            host.script.node_info[std::string(path) + "|next-hop"] = *c.info;
        // One entry more than the largest count used. The third must stay 0 in every case, which
        // would reveal a write past count.
        oc_bgp_nhop_entry table[3] = {};
        // Presets an entry to show that the mapping only switches entries on: with entry 0 preset,
        // an IPv6 value leaves both enabled.
        if (c.preset >= 0)
            table[c.preset].enabled = 1;
        // The result is 0 in every case, even when the lookup fails or the value is no address;
        // the outcome shows only in the table.
        EXPECT_EQ(oc_bgp_nhop_map(host.ctx(), c.count, table, path, "next-hop"), 0u);
        EXPECT_THAT((std::vector<int>{table[0].enabled, table[1].enabled, table[2].enabled}),
                    ElementsAreArray(c.enabled));
        bool looked_up = false;
        for (const auto &call : host.calls())
            if (call.starts_with("getaddrinfo ")) {
                looked_up = true;
                // Family 0 leaves the address family open, so a single call recognises both kinds
                // and its answer decides the entry.
                EXPECT_THAT(call, testing::HasSubstr("flags=0x4 family=0")); // AI_NUMERICHOST
            }
        EXPECT_EQ(looked_up, c.looks_up);
        // A result is released exactly once when parsing succeeded and not at all when it failed,
        // as there is nothing to release then.
        EXPECT_EQ(host.freeaddrinfo_count(), c.frees);
        // Both sides must agree: the node_info call is missing exactly when the request is
        // expanding.
        EXPECT_EQ(c.expanding == 1, std::find(host.calls().begin(), host.calls().end(),
                                              std::string("node_info ") + path + " next-hop") == host.calls().end());
        EXPECT_THAT(log_texts(host), ElementsAre("Start", "End"));
    }
}

// Two AFIs with five RIBs each make ten wrappers, which differ only in the path they ask about.
TEST(NextHopFamily, WrappersPassTheirRouteLevelsPath) {
    const char *afis[] = {"v4", "v6"};
    const struct {
        const char *suffix;
        const char *rib;
    } ribs[] = {
        {"loc_rib", "/loc-rib"},
        {"adj_rib_in_pre", "/neighbors/neighbor/adj-rib-in-pre"},
        {"adj_rib_in_post", "/neighbors/neighbor/adj-rib-in-post"},
        {"adj_rib_out_pre", "/neighbors/neighbor/adj-rib-out-pre"},
        {"adj_rib_out_post", "/neighbors/neighbor/adj-rib-out-post"},
    };
    using wrapper_fn = uint32_t (*)(zel_map_ctx *, uint32_t, oc_bgp_nhop_entry *);
    for (const char *afi : afis) {
        for (const auto &r : ribs) {
            // Wrapper name and path are built from the same two parts: "v4" and "loc_rib" give
            // oc_bgp_v4_nhop_map_loc_rib and a path through ipv4-unicast/loc-rib.
            const std::string name = std::string("oc_bgp_") + afi + "_nhop_map_" + r.suffix;
            SCOPED_TRACE(name);
            auto fn = ocbgp_test::symbol<wrapper_fn>(name);
            ASSERT_NE(fn, nullptr);
            zel::Host host;
            const std::string path = std::string("/bgp-rib/afi-safis/afi-safi/ip") + afi + "-unicast" + r.rib +
                                     "/routes/route/attributes";
            // The answer is scripted for this one path, so a wrapper that asks about another route
            // level doesn't get it.
            host.script.node_info[path + "|next-hop"] = {0, std::string("2001:db8::1")};
            oc_bgp_nhop_entry table[2] = {};
            EXPECT_EQ(fn(host.ctx(), 1, table), 0u);
            EXPECT_THAT(host.calls(), testing::Contains("node_info " + path + " next-hop"));
            // The IPv6 value would enable entry 1 if the wrapper passed on a count of 2; with the
            // count of 1 given here it must stay off.
            EXPECT_EQ(table[1].enabled, 0) << "the count is passed through";
        }
    }
}

} // namespace
