// The stand-in host itself: the output tree it builds from added paths, its
// bookkeeping, and which Host each call reaches.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "zel_host.h"

namespace {

using testing::ElementsAre;

uint32_t add(zel::Host &h, const char *path, const char *value, uint32_t multi,
             zel_map_node **out = nullptr) {
    return zel_map_datatree_add_path_flagged(h.ctx(), h.out(), path, "urn:x", value, nullptr, out,
                                             multi, 0);
}

TEST(HostTree, BuildsListsAndLeafListsFromPaths) {
    zel::Host h;
    add(h, "/r/l", nullptr, 1);
    add(h, "/r/l/k", "1", 0);
    add(h, "/r/l", nullptr, 1);
    add(h, "/r/l/k", "2", 0);
    add(h, "/r/l/k", "3", 0); // a second add of one leaf replaces its value
    add(h, "/r/ll", "a", 1);
    add(h, "/r/ll", "b", 1);
    add(h, "/r/c/x", "v", 0);
    EXPECT_THAT(h.out_paths(), ElementsAre("/r", "/r/l[1]", "/r/l[1]/k=1", "/r/l[2]", "/r/l[2]/k=3",
                                           "/r/ll[1]=a", "/r/ll[2]=b", "/r/c", "/r/c/x=v"));
}

// With the schema's word on which step of a path is the list, a multi add
// of a leaf inside a list entry makes a new entry holding that leaf.
TEST(HostTree, MultiAddsMakeTheStepTheSchemaNames) {
    zel::Host h;
    h.multi_instance = [](std::string_view path) {
        return path.starts_with("/r/l/") ? std::string_view("/r/l").size() : path.size();
    };
    add(h, "/r/l/k", "1", 1);
    add(h, "/r/l/k", "2", 1);
    add(h, "/r/l/m", "3", 0); // to the newest entry
    add(h, "/r/ll", "a", 1);
    add(h, "/r/l/k", "4", 0); // no new entry without multi
    zel_map_node input{};
    input.tag = "in";
    zel_map_datatree_add_path_flagged(h.ctx(), &input, "x/y", "urn:x", "v", nullptr, nullptr, 1, 0);
    EXPECT_THAT(h.out_paths(), ElementsAre("/r", "/r/l[1]", "/r/l[1]/k=1", "/r/l[2]", "/r/l[2]/k=4",
                                           "/r/l[2]/m=3", "/r/ll[1]=a"));
    ASSERT_NE(h.added_below(&input), nullptr);
    EXPECT_TRUE(h.added_below(&input)->children.at(0)->children.at(0)->multi)
        << "below an input node the last step stays the new one";
}

TEST(HostTree, HandsBackWritableNodesAndFailsAsScripted) {
    zel::Host h;
    zel_map_node *n = nullptr;
    EXPECT_EQ(add(h, "/r/k", "IPV4_UNICAST", 0, &n), 0u);
    ASSERT_NE(n, nullptr);
    EXPECT_STREQ(n->tag, "k");
    EXPECT_STREQ(n->value, "IPV4_UNICAST");
    n->node_flags2 |= ZEL_NODE2_VALUE_NS;

    h.script.add_results[2] = 0x1234;
    zel_map_node *untouched = nullptr;
    EXPECT_EQ(add(h, "/r/q", "v", 0, &untouched), 0x1234u);
    EXPECT_EQ(untouched, nullptr);
    EXPECT_THAT(h.out_paths(), ElementsAre("/r", "/r/k=IPV4_UNICAST"));
    EXPECT_EQ(h.adds().size(), 2u);
}

TEST(HostBookkeeping, OutputListCounterWrapsAtEightBits) {
    zel::Host h;
    zel_map_node a{};
    a.tag = "a";
    h.request()->output_list_counter = 255;
    zel_add_to_output_list_ctx(h.ctx(), &a, h.out());
    EXPECT_EQ(h.request()->output_list_counter, 0);
    h.script.output_list_growth = 0;
    zel_add_to_output_list_ctx(h.ctx(), &a, h.out());
    EXPECT_EQ(h.request()->output_list_counter, 0);
    EXPECT_EQ(h.output_list_size(), 2u);
    zel_remove_from_output_list_ctx(h.ctx(), &a, h.out());
    EXPECT_EQ(h.output_list_size(), 1u);
}

TEST(HostBookkeeping, HierarchyAndItreeStack) {
    zel::Host h;
    zel_map_node a{}, b{};
    a.tag = "a";
    b.tag = "b";
    zel_map_add_to_node_hierarchy(h.ctx(), &a, ZEL_HIER_CONTAINER);
    zel_map_add_to_node_hierarchy(h.ctx(), &b, ZEL_HIER_LIST);
    zel_map_remove_from_node_hierarchy(h.ctx(), &a); // out of order: flagged
    zel_map_remove_from_node_hierarchy(h.ctx(), &a);
    EXPECT_EQ(h.hierarchy_depth(), 0u);
    EXPECT_THAT(h.calls(), ElementsAre("hier+ a 1", "hier+ b 2", "hier- a MISMATCH", "hier- a"));

    zel_map_util_itree_stack_push(h.ctx(), &a, 1, nullptr);
    zel_map_util_itree_stack_push(h.ctx(), &b, 1, nullptr);
    zel_itree_rec *rec = nullptr;
    EXPECT_EQ(zel_map_util_itree_stack_peak_level(h.ctx(), 1, &rec), 0u);
    EXPECT_EQ(rec->entries, &a);
    EXPECT_EQ(zel_map_util_itree_stack_peak(h.ctx(), &rec), 0u);
    EXPECT_EQ(rec->entries, &b);
    EXPECT_EQ(zel_map_util_itree_stack_size(h.ctx()), 2u);
}

// Two Hosts alive at once: each call reaches the one it belongs to.
TEST(HostDispatch, CallsReachTheirOwnHost) {
    zel::Host outer;
    uint32_t word = 0;
    {
        zel::Host inner;
        EXPECT_EQ(zel::Host::current(), &inner);
        _vos_dt_log_filter_adv(outer.ctx()->trc_log, 0, 0, 0, 0, 0, &word, "to %s", "outer");
        _bktrace(inner.ctx()->trace_buf, ZEL_BKTRACE_FLAGS, "to inner");
        EXPECT_EQ(ret_nc_zel_trace_index_incr(), 1u);
        EXPECT_EQ(inner.trace_index(), 1u);
        EXPECT_EQ(inner.trace().size(), 1u);
        EXPECT_TRUE(inner.logs().empty());
    }
    EXPECT_EQ(zel::Host::current(), &outer);
    ASSERT_EQ(outer.logs().size(), 1u);
    EXPECT_EQ(outer.logs()[0].text, "to outer");
    EXPECT_FALSE(outer.logs()[0].error);
    EXPECT_EQ(zel_debug_should_log(&outer.ctx()->_debug_ctx, 3), 1);
    outer.script.should_log = false;
    EXPECT_EQ(zel_debug_should_log(&outer.ctx()->_debug_ctx, 3), 0);
}

TEST(HostDispatch, MatchAndRequestOperations) {
    zel::Host h;
    EXPECT_NE(zel_map_do_these_match("a", "a"), 0);
    EXPECT_EQ(zel_map_do_these_match(nullptr, "a"), 0);
    EXPECT_EQ(zel_map_do_these_match("a", nullptr), 0);
    zel_map_node n{};
    n.tag = "n";
    n.operation = ZEL_OP_DELETE;
    EXPECT_EQ(zel_map_is_request_delete(&n), 0) << "operation counts only with its flag";
    n.node_flags = ZEL_NODE_HAS_OPERATION;
    EXPECT_NE(zel_map_is_request_delete(&n), 0);
    EXPECT_EQ(zel_map_is_request_add(&n), 0);
    n.operation = ZEL_OP_CREATE;
    EXPECT_NE(zel_map_is_request_add(&n), 0);
}

// A value an add gives a node holding another is kept by the tree, as the
// library asked, and the first such replace is noted: that tree has lost a
// value.
struct ConflictAdd {
    const char *path;
    const char *value;
    uint32_t multi = 0;
    bool below_input = false; // below the input node "in" instead of the output tree
};

struct ConflictCase {
    const char *name;
    std::vector<ConflictAdd> adds;
    const char *path = nullptr; // the conflict noted; null: none
    const char *held = "", *offered = "";
    int failing_add = 0; // the add (1-based) the host fails
};

const ConflictCase kConflictCases[] = {
    {"AnotherValueInTheNewestEntry",
     {{"/r/l", nullptr, 1}, {"/r/l/k", "1"}, {"/r/l", nullptr, 1}, {"/r/l/k", "2"}, {"/r/l/k", "3"}},
     "/r/l[2]/k", "2", "3"},
    {"OnlyTheFirstIsNoted", {{"/r/k", "1"}, {"/r/k", "2"}, {"/r/m", "a"}, {"/r/m", "b"}}, "/r/k", "1", "2"},
    {"BelowAnInputNode", {{"x/y", "1", 0, true}, {"x/y", "2", 0, true}}, "/in/x/y", "1", "2"},
    {"TheSameValueAgain", {{"/r/k", "1"}, {"/r/k", "1"}}},
    // A selection after a content match: the value stays.
    {"NoValueKeepsTheValue", {{"/r/k", "1"}, {"/r/k", nullptr}, {"/r/k", "1"}}},
    {"LeafListValuesAreInstancesOfTheirOwn", {{"/r/ll", "a", 1}, {"/r/ll", "b", 1}, {"/r/ll", "a", 1}}},
    {"AFailedAddReplacesNothing", {{"/r/k", "1"}, {"/r/k", "2"}}, nullptr, "", "", 2},
};

TEST(HostTree, NotesTheFirstValueAnAddReplaces) {
    for (const ConflictCase &c : kConflictCases) {
        SCOPED_TRACE(c.name);
        zel::Host h;
        if (c.failing_add != 0)
            h.script.add_results[c.failing_add] = 0x1234;
        zel_map_node input{};
        input.tag = "in";
        for (const ConflictAdd &a : c.adds)
            zel_map_datatree_add_path_flagged(h.ctx(), a.below_input ? static_cast<void *>(&input) : h.out(), a.path,
                                              "urn:x", a.value, nullptr, nullptr, a.multi, 0);
        if (c.path == nullptr) {
            EXPECT_FALSE(h.value_conflict()) << h.value_conflict()->path;
            continue;
        }
        ASSERT_TRUE(h.value_conflict());
        EXPECT_EQ(h.value_conflict()->path, c.path);
        EXPECT_EQ(h.value_conflict()->held, c.held);
        EXPECT_EQ(h.value_conflict()->offered, c.offered);
    }
}

} // namespace
