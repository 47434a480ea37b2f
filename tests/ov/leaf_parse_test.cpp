// OpenConfig-to-native leaf parse functions and the next-hop path table
// templates: internal to the library, reached through its static archive.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "symbols.h"
#include "ymap_handlers.h"
#include "ymap_oc_bgp_api.h"
#include "ymap_ov_parse_index.h"
#include "zel_host.h"

// Generated, internal: the next-hop tables' value callback and templates.
extern "C" {
// Declared here because expect_entry compares each row's get_value with this function's address.
// It needs C linkage to match the library's symbol.
const char *ymap_ov_oc_rib_openconfigribbgp_node_value(zel_map_node *node);
// The arrays are declared without a bound, so a test cannot ask for their size and has to know
// where each one ends: two target rows and a terminator, or one target row and a terminator for
// the IPv4 adj-rib-in-post table.
extern const oc_bgp_nhop_entry oc_bgp_v4_nhop_tbl_loc_rib[], oc_bgp_v4_nhop_tbl_adj_rib_in_pre[],
    oc_bgp_v4_nhop_tbl_adj_rib_in_post[], oc_bgp_v4_nhop_tbl_adj_rib_out_pre[],
    oc_bgp_v4_nhop_tbl_adj_rib_out_post[], oc_bgp_v6_nhop_tbl_loc_rib[], oc_bgp_v6_nhop_tbl_adj_rib_in_pre[],
    oc_bgp_v6_nhop_tbl_adj_rib_in_post[], oc_bgp_v6_nhop_tbl_adj_rib_out_pre[],
    oc_bgp_v6_nhop_tbl_adj_rib_out_post[];
}

namespace {

using ocbgp_test::kOvPrefix;
using testing::Contains;
using testing::HasSubstr;

// Finds a parse function by its name without the common prefix, with a linear search over the
// generated index. An unknown name gives null. The marking test asserts on that for each case,
// while the tests that use fixed names call the result directly, so those names have to stay in
// the index.
ymap_node_fn parse_fn(const std::string &rest) {
    const std::string name = kOvPrefix + rest;
    for (std::size_t i = 0; i < ymap_ov_parse_index_size; i++)
        if (name == ymap_ov_parse_index[i].name)
            return ymap_ov_parse_index[i].fn;
    return nullptr;
}

// Copies just the text of each trace record, in order, so that string matchers can be applied to
// the whole list or to one element.
std::vector<std::string> trace_lines(const zel::Host &host) {
    std::vector<std::string> lines;
    for (const auto &t : host.trace())
        lines.push_back(t.line);
    return lines;
}

// ---- marking ---------------------------------------------------------------------

struct MarkCase {
    const char *name;
    const char *fn;
    // Handed to the Host constructor as the request kind. In the table, kinds 0 and 10 let a plain
    // leaf count as content match or selection; under kind 1 it becomes an ordinary leaf and the
    // filter state stays as it was.
    uint32_t kind;
    const char *value;
    bool has_value; // ZEL_NODE_HAS_VALUE, apart from the pointer
    // Copied into the request unchanged. The value is compared with exactly 1: the case with 2 is
    // marked just like the one with 0.
    int expanding;
    // Both 1 and 2 suppress marking, for plain leaves and keys alike.
    int list_delete_mode;
    int32_t mapped_kind;  // expected; 3 (what it held before) when unmarked
    uint8_t map_flags;    // expected; 0x80 held before
    uint32_t filter;      // expected; 0x100 held before
    // The handler's result, which the parse function passes on. A leaf can be marked and still
    // return YMAP_RC_NO_MAPPING.
    uint32_t rc;
};

constexpr const char *kPlain = "lvla_bgprib_attributes_med";
constexpr const char *kKey = "lvla_bgprib_neighbor_neighboraddress";
constexpr const char *kLeafList = "lvlg_bgprib_attributes_community";
// The expected masks carry the bit that was set beforehand, so a function that assigned the flags
// instead of OR-ing into them would fail the comparison.
constexpr uint8_t kMarked = 0x80 | ZEL_NODE_MAPPED;
constexpr uint32_t kMatch = 0x100 | ZEL_FILTER_CONTENT_MATCH_SEEN | ZEL_FILTER_HAS_CONTENT_MATCH;
constexpr uint32_t kSelection = 0x100 | ZEL_FILTER_SELECTION_SEEN;

// Runs one parse function per row on a node and a request that already hold recognisable values.
// For a plain leaf under kind 10 the flag decides and the pointer does not: value "5" without
// ZEL_NODE_HAS_VALUE is a selection and ends with filter state 0x100 | ZEL_FILTER_SELECTION_SEEN,
// while the flag with a null pointer is a content match.
TEST(OvLeafParse, MarksTheNodeByItsRule) {
    const MarkCase cases[] = {
        {"plain, value, kind 10", kPlain, 10, "5", true, 0, 0, ZEL_MAPPED_CONTENT_MATCH, kMarked, kMatch, 0},
        {"plain, value, kind 0", kPlain, 0, "5", true, 0, 0, ZEL_MAPPED_CONTENT_MATCH, kMarked, kMatch, 0},
        {"plain, no value", kPlain, 10, nullptr, false, 0, 0, ZEL_MAPPED_LEAF, kMarked, kSelection, 0},
        {"plain, a value pointer without the flag", kPlain, 10, "5", false, 0, 0, ZEL_MAPPED_LEAF, kMarked,
         kSelection, 0},
        {"plain, the flag without a pointer", kPlain, 10, nullptr, true, 0, 0, ZEL_MAPPED_CONTENT_MATCH, kMarked,
         kMatch, 0},
        {"plain, kind 1", kPlain, 1, "5", true, 0, 0, ZEL_MAPPED_LEAF, kMarked, 0x100, 0},
        {"key, value", kKey, 10, "192.0.2.2", true, 0, 0, ZEL_MAPPED_LEAF, kMarked, 0x100, 0},
        {"key, no value", kKey, 0, nullptr, false, 0, 0, ZEL_MAPPED_LEAF, kMarked, 0x100, 0},
        {"leaf-list, value", kLeafList, 10, "65000:1", true, 0, 0, ZEL_MAPPED_LEAF_LIST, kMarked, 0x100, 0},
        {"leaf-list, kind 1", kLeafList, 1, nullptr, false, 0, 0, ZEL_MAPPED_LEAF_LIST, kMarked, 0x100, 0},
        {"expanding", kPlain, 10, "5", true, 1, 0, 3, 0x80, 0x100, 0},
        {"expanding 2 is not expanding", kPlain, 10, "5", true, 2, 0, ZEL_MAPPED_CONTENT_MATCH, kMarked, kMatch, 0},
        {"list delete 1", kPlain, 10, "5", true, 0, 1, 3, 0x80, 0x100, 0},
        {"list delete 2", kKey, 10, "5", true, 0, 2, 3, 0x80, 0x100, 0},
        {"51, still marked", "lvla_bgprib_attributes_as4path", 10, "65000", true, 0, 0, ZEL_MAPPED_CONTENT_MATCH,
         kMarked, kMatch, YMAP_RC_NO_MAPPING},
        {"default-bound, still marked", "lvlh_bgprib_route_lastupdatereceived", 10, nullptr, false, 0, 0,
         ZEL_MAPPED_LEAF, kMarked, kSelection, YMAP_RC_NO_MAPPING},
    };
    for (const MarkCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new Host for each row, since filter_state and the recorded adds would otherwise carry
        // over into the next case.
        zel::Host host(c.kind);
        host.request()->expanding = c.expanding;
        host.request()->list_delete_mode = c.list_delete_mode;
        host.request()->filter_state = 0x100;
        zel_map_node n{};
        n.tag = "x";
        n.value = c.value;
        n.node_flags = c.has_value ? ZEL_NODE_HAS_VALUE : 0;
        // Kind 3, flag 0x80 and filter bit 0x100 serve as markers. A row that expects no marking
        // wants exactly these back, which zeroes could not tell apart from a function that cleared
        // the fields.
        n.mapped_kind = 3;
        n.map_flags = 0x80;
        auto fn = parse_fn(c.fn);
        ASSERT_NE(fn, nullptr);
        EXPECT_EQ(fn(host.ctx(), &n, host.out()), c.rc);
        EXPECT_EQ(n.mapped_kind, c.mapped_kind);
        EXPECT_EQ(n.map_flags, c.map_flags);
        EXPECT_EQ(host.request()->filter_state, c.filter);
        // The handler ran whatever the marks: it maps the value pointer.
        if (c.rc == 0 && c.kind != 1) {
            // Limited to rows that succeed under a kind other than 1; for the rest the number of
            // adds is left open.
            ASSERT_EQ(host.adds().size(), 1u);
        }
        // Whenever something was added, its value has to be the node's pointer, even where the
        // flag denies a value. "5" without the flag is marked as a selection and still added as
        // "5".
        if (!host.adds().empty()) {
            EXPECT_EQ(host.adds()[0].value.value_or("null"), c.value ? c.value : "null");
        }
    }
}

// Two leaves share one request, one with a value and one without. Running both orders catches a
// function that overwrites filter_state, because the bits of whichever leaf came first would then
// be lost.
TEST(OvLeafParse, SiblingsGatherBothFilterBits) {
    for (bool value_first : {true, false}) {
        SCOPED_TRACE(value_first);
        zel::Host host;
        zel_map_node with{}, without{};
        with.value = "5";
        with.node_flags = ZEL_NODE_HAS_VALUE;
        auto med = parse_fn("lvla_bgprib_attributes_med");
        auto pref = parse_fn("lvla_bgprib_attributes_localpref");
        if (value_first) {
            med(host.ctx(), &with, host.out());
            pref(host.ctx(), &without, host.out());
        } else {
            pref(host.ctx(), &without, host.out());
            med(host.ctx(), &with, host.out());
        }
        EXPECT_EQ(host.request()->filter_state, ZEL_FILTER_SELECTION_SEEN | ZEL_FILTER_CONTENT_MATCH_SEEN |
                                                    ZEL_FILTER_HAS_CONTENT_MATCH);
    }
}

TEST(OvLeafParse, AMissingNodeOrTreeReachesNoHandler) {
    auto fn = parse_fn(kPlain);
    zel::Host host;
    zel_map_node n{};
    // The flag is set so that marking, had it happened in the second call, would show in
    // mapped_kind and filter_state.
    n.node_flags = ZEL_NODE_HAS_VALUE;
    EXPECT_EQ(fn(host.ctx(), nullptr, host.out()), YMAP_ERR_INVALID_ARGS);
    EXPECT_EQ(fn(host.ctx(), &n, nullptr), YMAP_ERR_INVALID_ARGS);
    EXPECT_TRUE(host.calls().empty());
    EXPECT_EQ(n.mapped_kind, 0);
    EXPECT_EQ(host.request()->filter_state, 0u);
    // Four lines are the total for the two refused calls. The second line is the error and carries
    // the parse function's own name, not that of a handler.
    ASSERT_EQ(host.trace().size(), 4u);
    EXPECT_THAT(host.trace()[1].line, HasSubstr(": ERR: " + std::string(kOvPrefix) + kPlain + ":"));
}

// Every leaf parse function calls its own leaf's handler and marks by the
// leaf's rule: keys and leaf-lists by name, every other leaf plain.
TEST(OvLeafParse, EveryLeafCallsItsHandlerAndMarksByItsRule) {
    // Counted so that leaves missing from the index are noticed; the loop alone would pass on an
    // index that had shrunk.
    int leaves = 0, keys = 0, leaf_lists = 0;
    for (std::size_t i = 0; i < ymap_ov_parse_index_size; i++) {
        const std::string family = ymap_ov_parse_index[i].family;
        // The index also lists functions of other families, such as containers and lists, which
        // have no leaf handler to look for.
        if (family != "plain" && family != "key" && family != "leaf-list")
            continue;
        leaves++;
        const std::string name = ymap_ov_parse_index[i].name;
        SCOPED_TRACE(name);
        const std::string rest = name.substr(std::string(kOvPrefix).size());
        zel::Host host;
        zel_map_node n{};
        n.tag = "x";
        // One value and the flag for all leaves: with them the three families end in three
        // different mapped kinds, so a leaf marked by the wrong rule shows.
        n.value = "192.0.2.1";
        n.value_ns = YMAP_OC_RIB_BGP_TYPES_NS;
        n.node_flags = ZEL_NODE_HAS_VALUE;
        // The return code is ignored because the leaves without a native counterpart, checked
        // below, return YMAP_RC_NO_MAPPING and are still marked.
        ymap_ov_parse_index[i].fn(host.ctx(), &n, host.out());
        const auto lines = trace_lines(host);
        ASSERT_FALSE(lines.empty());
        EXPECT_THAT(lines[0], HasSubstr(": TRC: " + name + ":"));
        // Leaves with these two endings share one handler, duck_map_leaf, instead of having a
        // handler named after themselves.
        const bool unmapped = rest.ends_with("_lastupdatereceived") || rest.ends_with("_invalidreason");
        const std::string handler = unmapped ? std::string(kOvPrefix) + "duck_map_leaf"
                                              : "__" + std::string(kOvPrefix) + "leaf_" + rest;
        EXPECT_THAT(lines, Contains(HasSubstr(": TRC: " + handler + ":")));
        // Worked out from the name and not from the index's family, so that the last check in the
        // loop compares two independent sources.
        const bool key = rest.ends_with("_afisafiname") || rest.ends_with("_neighboraddress") ||
                         rest.ends_with("_attrtype");
        // "_extcommunity" needs its own test: it does not end in "_community", as the character
        // before "community" is a t and not an underscore.
        const bool leaf_list = rest.ends_with("_community") || rest.ends_with("_clusterlist") ||
                               rest.ends_with("_extcommunity");
        keys += key;
        leaf_lists += leaf_list;
        EXPECT_EQ(n.mapped_kind, key ? ZEL_MAPPED_LEAF : leaf_list ? ZEL_MAPPED_LEAF_LIST : ZEL_MAPPED_CONTENT_MATCH);
        EXPECT_EQ(family, key ? "key" : leaf_list ? "leaf-list" : "plain");
    }
    // The totals pin the size of the index: 263 leaves less 13 keys and 30 leaf-lists leaves 220
    // plain ones. Adding or removing a leaf means changing these numbers too.
    EXPECT_EQ(leaves, 263);
    EXPECT_EQ(keys, 13);
    EXPECT_EQ(leaf_lists, 30);
}

// ---- next-hop path tables -----------------------------------------------------------

struct Template {
    const char *name;
    const oc_bgp_nhop_entry *table;
    // Completes the handler name "leaf_lvl" + x + "_bgprib_attributes_nexthop"; a to e are the
    // IPv4 levels and f to j the IPv6 ones.
    char x; // route level
    // The native path down to the RIB, without the "/routes/route" that the test appends.
    std::string native_entry;
};

std::vector<Template> templates() {
    const std::string v4 = "/oc-bgp/bgp-rib/afi-safi-table/ipv4-unicast";
    const std::string v6 = "/oc-bgp/bgp-rib/afi-safi-table/ipv6-unicast";
    const std::string nb = "/open-config-neighbors/open-config-neighbor/";
    return {
        {"v4 loc-rib", oc_bgp_v4_nhop_tbl_loc_rib, 'a', v4 + "/loc-rib"},
        {"v4 in-pre", oc_bgp_v4_nhop_tbl_adj_rib_in_pre, 'b', v4 + nb + "adj-rib-in-pre"},
        {"v4 in-post", oc_bgp_v4_nhop_tbl_adj_rib_in_post, 'c', v4 + nb + "adj-rib-in-post"},
        {"v4 out-pre", oc_bgp_v4_nhop_tbl_adj_rib_out_pre, 'd', v4 + nb + "adj-rib-out-pre"},
        {"v4 out-post", oc_bgp_v4_nhop_tbl_adj_rib_out_post, 'e', v4 + nb + "adj-rib-out-post"},
        {"v6 loc-rib", oc_bgp_v6_nhop_tbl_loc_rib, 'f', v6 + "/loc-rib"},
        {"v6 in-pre", oc_bgp_v6_nhop_tbl_adj_rib_in_pre, 'g', v6 + nb + "adj-rib-in-pre"},
        {"v6 in-post", oc_bgp_v6_nhop_tbl_adj_rib_in_post, 'h', v6 + nb + "adj-rib-in-post"},
        {"v6 out-pre", oc_bgp_v6_nhop_tbl_adj_rib_out_pre, 'i', v6 + nb + "adj-rib-out-pre"},
        {"v6 out-post", oc_bgp_v6_nhop_tbl_adj_rib_out_post, 'j', v6 + nb + "adj-rib-out-post"},
    };
}

// Checks one row in its resting state: not enabled, with no add flag. The terminator goes through
// the same checks; it is a row holding the texts "NULL" and "None", not null pointers, and it has
// the same value callback as the targets.
void expect_entry(const oc_bgp_nhop_entry &e, const std::string &path, const char *ns, const char *aux) {
    EXPECT_EQ(std::string(e.path), path);
    EXPECT_STREQ(e.ns, ns);
    EXPECT_EQ(e.get_value, ymap_ov_oc_rib_openconfigribbgp_node_value);
    EXPECT_EQ(e.enabled, 0);
    EXPECT_EQ(e.add_flag, 0u);
    EXPECT_STREQ(e.aux_text, aux);
    // Zero-filled to the full width.
    for (std::size_t i = strlen(e.path); i < sizeof e.path; i++)
        ASSERT_EQ(e.path[i], 0);
}

// Uses the tables first and inspects them afterwards. A handler that enabled rows in the shared
// template instead of in a copy would leave enabled set here, and the second round would start
// from the changed rows.
TEST(OvNextHopTables, TemplatesStayAsBuiltAfterUse) {
    // Enable every entry of every level, twice over.
    for (int round = 0; round < 2; round++)
        for (const Template &t : templates()) {
            zel::Host host;
            // While expanding, the handler adds every target its table has, whatever address
            // family the value belongs to, so the number of adds gives the number of targets.
            host.request()->expanding = 1;
            zel_map_node n{};
            n.value = "192.0.2.1";
            ocbgp_test::ov_node(std::string("leaf_lvl") + t.x + "_bgprib_attributes_nexthop")(host.ctx(), &n,
                                                                                                host.out());
            EXPECT_EQ(host.adds().size(), t.x == 'c' ? 1u : 2u);
        }
    for (const Template &t : templates()) {
        SCOPED_TRACE(t.name);
        const std::string leaf = t.native_entry + "/routes/route/route-attr-list/next-hop/";
        expect_entry(t.table[0], leaf + "ipv4-address", YMAP_NATIVE_NS, "NULL");
        // Starts at the row after the first target and moves one further for the levels with an
        // IPv6 target, so level c is expected to end at row 1 and the others at row 2.
        const oc_bgp_nhop_entry *terminator = &t.table[1];
        if (t.x != 'c') {
            expect_entry(t.table[1], leaf + "ipv6-address", YMAP_NATIVE_NS, "NULL");
            terminator = &t.table[2];
        }
        expect_entry(*terminator, "NULL", "NULL", "None");
    }
}

// Not expanding this time, so the value's family matters. An IPv6 next hop finds no target at this
// level, and the handler reports success without adding anything.
TEST(OvNextHopTables, OfTheIpv4AdjRibInPostOnlyTheIpv4TargetCanBeAdded) {
    zel::Host host;
    // The script is keyed by path, a bar and the leaf name. It gives the host the same address
    // that the node carries.
    host.script.node_info["/bgp-rib/afi-safis/afi-safi/ipv4-unicast/neighbors/neighbor/adj-rib-in-post/routes/"
                          "route/attributes|next-hop"] = {0, std::string("2001:db8::1")};
    zel_map_node n{};
    n.value = "2001:db8::1";
    EXPECT_EQ(ocbgp_test::ov_node("leaf_lvlc_bgprib_attributes_nexthop")(host.ctx(), &n, host.out()), 0u);
    EXPECT_TRUE(host.adds().empty());
}

} // namespace
