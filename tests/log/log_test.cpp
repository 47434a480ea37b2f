// Log points: texts, levels, both channels and their gates, filter words and
// the assertion.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "symbols.h"
#include "ymap_log.h"
#include "zel_host.h"

namespace {

// A log point with the file and line YMAP_LOG would give it.
void log_point(zel_map_ctx *ctx, const char *func, const char *file, int line, ymap_log_id id,
               uint32_t *filter_word) {
    // ymap_log_point takes the function name and the filter word as callables, so each is wrapped
    // in a lambda. The lambdas capture by copy, and the word's address rather than its content is
    // what gets handed on.
    ymap_log_point(ctx, [=] { return func; }, file, line, id, [=] { return filter_word; });
}

// Renders a pointer with %p so that the expected "ctx=" part of a line can be built from the live
// context, whose address differs from run to run.
std::string ptr(const void *p) {
    char buf[32];
    snprintf(buf, sizeof buf, "%p", p);
    return buf;
}

// One log id with its expected text. The error flag settles three expectations together: the ERR
// or TRC prefix, the error mark on the host's log record, and level 0 or 3.
struct TextCase {
    ymap_log_id id;
    bool error;
    const char *text;
};

// Texts are compared whole, so the trailing blank of when_no_input counts. A new log id needs a
// row here to have its text and level checked.
constexpr TextCase kTexts[] = {
    {ymap_log_id::start, false, "Start"},
    {ymap_log_id::end, false, "End"},
    {ymap_log_id::no_subtrees, false, "No subtrees"},
    {ymap_log_id::no_mapping, false, "No mapping done for this node"},
    {ymap_log_id::unsupported_ignored, false, "Unsupported tag. Ignoring."},
    {ymap_log_id::when_no_input, false, "No valid input to validate when statement "},
    {ymap_log_id::invalid_args, true, "Invalid arguments passed!"},
    {ymap_log_id::failed_subtrees, true, "Failed to get subtrees!"},
    {ymap_log_id::tag_unavailable, true, "Tag name is not available!"},
    {ymap_log_id::no_keys, true, "No keys specified with a list node."},
    {ymap_log_id::unsupported_tag, true, "Unsupported tag is specified in the request."},
    {ymap_log_id::leafref_failed, true, "leafref value check fail"},
    {ymap_log_id::identityref_failed, true, "Identityref node validation failed!"},
    {ymap_log_id::peak_level_failed, true, "zel_map_util_itree_stack_peak_level failed!"},
};

// Each id goes through a fresh Host, which is why every trace line is expected to be number 1 and
// exactly one line is expected on each channel.
TEST(LogPoint, WritesTextLevelAndTraceLine) {
    for (const TextCase &c : kTexts) {
        SCOPED_TRACE(c.text);
        zel::Host host;
        uint32_t word = 0xffffffffu;
        log_point(host.ctx(), "fn_name", "some/file.cpp", 42, c.id, &word);
        const std::string kind = c.error ? "ERR" : "TRC";
        const std::string p = ptr(host.ctx());
        ASSERT_EQ(host.logs().size(), 1u);
        // The two channels differ in layout: the host log has the kind, "ZEL:", the context and
        // the text, while the trace line adds its index and function:line. The file name is in
        // neither; it shows up only in the assertion message.
        EXPECT_EQ(host.logs()[0].text, kind + ": ZEL: ctx=" + p + "," + c.text);
        EXPECT_EQ(host.logs()[0].error, c.error);
        // Compares addresses, not contents: the log must receive the caller's own word.
        EXPECT_EQ(host.logs()[0].filter_word, &word);
        ASSERT_EQ(host.trace().size(), 1u);
        EXPECT_EQ(host.trace()[0].line, "#1: " + kind + ": fn_name:42 ctx=" + p + "," + c.text);
        EXPECT_EQ(host.trace()[0].flags, 0x10101000000ULL);
        EXPECT_EQ(ymap_log_text_of(c.id).level, c.error ? 0u : 3u);
    }
}

TEST(LogPoint, ChannelsAreGatedApart) {
    uint32_t word = 0xffffffffu;
    {
        zel::Host host;
        // should_log closes the host log alone, so the trace line must still be written.
        host.script.should_log = false;
        log_point(host.ctx(), "f", "x.cpp", 1, ymap_log_id::start, &word);
        EXPECT_TRUE(host.logs().empty());
        EXPECT_EQ(host.trace().size(), 1u);
    }
    {
        zel::Host host;
        // The reverse case: trace_on closes the trace alone, and an error text is used to show
        // that the host log still gets it.
        host.ctx()->trace_on = 0;
        log_point(host.ctx(), "f", "x.cpp", 1, ymap_log_id::invalid_args, &word);
        EXPECT_EQ(host.logs().size(), 1u);
        EXPECT_TRUE(host.trace().empty());
        EXPECT_EQ(host.trace_index(), 0u) << "no trace index may be drawn while trace_on is 0";
    }
}

// The index belongs to the Host and grows by one with each traced line, so three calls from the
// same log point give #1, #2 and #3.
TEST(LogPoint, TraceIndexNumbersLines) {
    zel::Host host;
    uint32_t word = 0;
    for (int i = 0; i < 3; i++)
        log_point(host.ctx(), "f", "x.cpp", 7, ymap_log_id::end, &word);
    ASSERT_EQ(host.trace().size(), 3u);
    EXPECT_THAT(host.trace()[2].line, testing::StartsWith("#3: TRC: f:7 "));
}

// Handlers behave the same whether or not anything is logged.
TEST(LogPoint, GatesDoNotChangeWhatHandlersDo) {
    auto fn = ocbgp_test::vo_cont("cont_lvla_ocbgp_bgprib_afisafitable");
    zel_map_node n{};
    n.tag = "afi-safi-table";
    std::vector<std::string> loud_calls;
    uint32_t loud_rc;
    {
        // The first Host lives in its own scope so that the two are never alive together; a call
        // that carries no context would otherwise reach the newest one. Its calls are copied out
        // because they die with it.
        zel::Host loud;
        loud_rc = fn(loud.ctx(), &n, 0, loud.out());
        loud_calls = loud.calls();
        // Proves that the gates were open in the first run. Without these three lines the
        // comparison below would set one silent run against another.
        EXPECT_EQ(loud.logs().size(), 3u);
    }
    zel::Host quiet;
    quiet.script.should_log = false;
    quiet.ctx()->trace_on = 0;
    EXPECT_EQ(fn(quiet.ctx(), &n, 0, quiet.out()), loud_rc);
    // Compares the recorded host calls in order, so a host operation that happened only while
    // logging was on would show up here.
    EXPECT_EQ(quiet.calls(), loud_calls);
    EXPECT_TRUE(quiet.logs().empty());
    EXPECT_EQ(quiet.trace_index(), 0u);
}

TEST(LogPoint, EachLogPointOwnsOneFilterWordWithAllBitsSet) {
    zel::Host host;
    zel_map_node n{};
    n.tag = "routes";
    // The child count picks the middle log point: 0 reaches "No subtrees" and 3 reaches "No
    // mapping". The third call uses another handler, whose log points must have words of their
    // own.
    ocbgp_test::vo_cont("cont_lvla_ocbgp_locrib_routes")(host.ctx(), &n, 0, host.out());
    ocbgp_test::vo_cont("cont_lvla_ocbgp_locrib_routes")(host.ctx(), &n, 3, host.out());
    ocbgp_test::vo_cont("cont_lvlb_ocbgp_locrib_routes")(host.ctx(), &n, 0, host.out());
    // A set of addresses, so that a log point reached twice counts once.
    std::set<const uint32_t *> words;
    for (const auto &l : host.logs()) {
        ASSERT_NE(l.filter_word, nullptr);
        EXPECT_EQ(*l.filter_word, 0xffffffffu);
        words.insert(l.filter_word);
    }
    // Start, No subtrees, End; No mapping (Start and End again); then another handler's three.
    EXPECT_EQ(host.logs().size(), 9u);
    // The first handler uses four words over its two calls, since Start and End repeat, and the
    // second handler uses three more: 4 + 3 = 7 words for 9 lines.
    EXPECT_EQ(words.size(), 7u);
}

using LogPointDeathTest = testing::Test;

TEST(LogPointDeathTest, NullCtxAbortsWithTheAssertionLine) {
    // The null filter word does no harm here because the assertion on the context ends the process
    // first.
    EXPECT_DEATH(log_point(nullptr, "f", "some/file.cpp", 42, ymap_log_id::start, nullptr),
                 "^some/file.cpp: 42 NULL != ctx -- assertion failed\n");
    zel_map_node n{};
    // The line number is matched as a pattern, so edits to the handler source don't break the
    // test, while the path must stay as written.
    EXPECT_DEATH(ocbgp_test::vo_node("leaf_lvla_ocbgp_route_bestpath")(nullptr, &n, nullptr),
                 "^manageability/yang/framework/mapping/oc-bgp/src/ymap_handlers.cpp: [0-9]+ "
                 "NULL != ctx -- assertion failed\n");
    // Default handlers assert at their only log point, "End".
    EXPECT_DEATH(ocbgp_test::vo_node("leaf_lvla_ocbgp_route_pathid")(nullptr, nullptr, nullptr),
                 "NULL != ctx -- assertion failed");
}

} // namespace
