// The line the runner prints after a walk: the failure with its result name
// and the request's error tag, and what the walk left on the host's stacks.
// A correct library leaves nothing behind, so only a host left so by hand
// shows the imbalance lines.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runner.h"
#include "ymap_oc_bgp_api.h"

namespace {

zel_map_node g_a{}, g_b{};

struct WalkCase {
    const char *name;
    std::function<void(zel::Host &)> leave; // what the walk left; may be empty
    uint32_t rc;
    const char *line;
};

void push(zel::Host &h, zel_map_node *n, int times) {
    for (int i = 0; i < times; i++)
        zel_map_add_to_node_hierarchy(h.ctx(), n, ZEL_HIER_CONTAINER);
}

const WalkCase kWalks[] = {
    {"MappedAndBalanced",
     [](zel::Host &h) {
         push(h, &g_a, 1);
         zel_map_remove_from_node_hierarchy(h.ctx(), &g_a);
     },
     YMAP_OK, ""},
    {"FailureNamed", nullptr, YMAP_ERR_UNSUPPORTED_TAG, "mapping failed: 0xaaf2e600 YMAP_ERR_UNSUPPORTED_TAG"},
    {"HostCodeHasNoName", nullptr, 0x12345678, "mapping failed: 0x12345678 host error"},
    {"ErrorTagQuoted", [](zel::Host &h) { h.request()->error_tag = zel_strdup("a\"b\n", "test"); },
     YMAP_ERR_UNSUPPORTED_TAG, "mapping failed: 0xaaf2e600 YMAP_ERR_UNSUPPORTED_TAG (error_tag \"a\\\"b\\n\")"},
    {"ErrorTagOfASuccessIsNoFailure", [](zel::Host &h) { h.request()->error_tag = zel_strdup("x", "test"); },
     YMAP_OK, ""},
    {"NodeLeftOnTheHierarchy", [](zel::Host &h) { push(h, &g_a, 1); }, YMAP_OK,
     "the walk left the host's stacks unbalanced: 1 node left on the node hierarchy"},
    {"PopOfANodeNotOnTop",
     [](zel::Host &h) {
         push(h, &g_a, 1);
         zel_map_remove_from_node_hierarchy(h.ctx(), &g_b);
     },
     YMAP_OK, "the walk left the host's stacks unbalanced: 1 pop of a node not on top of the node hierarchy"},
    {"EverythingAtOnce",
     [](zel::Host &h) {
         push(h, &g_a, 3);
         zel_map_remove_from_node_hierarchy(h.ctx(), &g_b);
         zel_map_remove_from_node_hierarchy(h.ctx(), &g_b);
         zel_map_util_itree_stack_push(h.ctx(), &g_a, 1, nullptr);
         zel_map_util_itree_stack_push(h.ctx(), &g_b, 1, nullptr);
         h.request()->error_tag = zel_strdup("afi-safis", "test");
     },
     YMAP_ERR_WHEN_FALSE,
     "mapping failed: 0xaaf2ec00 YMAP_ERR_WHEN_FALSE (error_tag \"afi-safis\"); the walk left the host's stacks "
     "unbalanced: 1 node left on the node hierarchy, 2 pops of a node not on top of the node hierarchy, 2 records "
     "left on the input-tree stack"},
    {"ErrorTagEchoed", [](zel::Host &h) { h.request()->error_tag = zel_strdup("x\xff\x1b", "test"); },
     YMAP_ERR_UNSUPPORTED_TAG, "mapping failed: 0xaaf2e600 YMAP_ERR_UNSUPPORTED_TAG (error_tag \"x\\xff\\u001b\")"},
};

class WalkLine : public testing::TestWithParam<WalkCase> {};

TEST_P(WalkLine, SaysWhatWentWrong) {
    const WalkCase &c = GetParam();
    zel::Host host;
    if (c.leave)
        c.leave(host);
    EXPECT_EQ(ocbgp_map::walk_failure(host, c.rc), c.line);
}

INSTANTIATE_TEST_SUITE_P(Runner, WalkLine, testing::ValuesIn(kWalks),
                         [](const auto &info) { return std::string(info.param.name); });

// Whatever a failure line holds, it is one line of valid UTF-8, and what
// was echoed before is not escaped again.
TEST(RunnerLine, IsOneLineWhateverItHolds) {
    const std::string x5000(5000, 'x');
    const struct {
        std::string what, line;
    } cases[] = {
        {"value \"x\nocbgp-map: forged\" rejected", "ocbgp-map: value \"x\\nocbgp-map: forged\" rejected\n"},
        {"bad \xff\xc3 byte\r", "ocbgp-map: bad \\xff\\xc3 byte\\r\n"},
        {"echoed " + zel::elide("a\nb") + " " + ocbgp_map::quoted("\"\x01"),
         "ocbgp-map: echoed a\\nb \"\\\"\\u0001\"\n"},
        {x5000 + "\n", "ocbgp-map: " + x5000.substr(0, 512) + "\u2026" + x5000.substr(0, 510) + "\\n\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what.substr(0, 40));
        testing::internal::CaptureStderr();
        EXPECT_EQ(ocbgp_map::fail(c.what), ocbgp_map::EXIT_FAILED);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    }
}

// The command line: a flag's value joined to it by "=", and "-" for
// standard input.
struct ArgsCase {
    const char *name;
    std::vector<std::string> args; // after the program name
    std::string error;             // the first stderr line after "ocbgp-map: "; empty: parsed
    uint32_t kind = ZEL_REQUEST_KIND_10;
    std::string file = {};         // empty: the bundled one
    bool trace = false;
};

const ArgsCase kArgs[] = {
    {"KindJoined", {"ov", "--kind=7", "--trace"}, "", 7, "", true},
    {"KindJoinedAfterTheFile", {"ov", "r.json", "--kind=0"}, "", 0, "r.json"},
    {"KindJoinedEmpty", {"ov", "--kind="}, "bad --kind value \"\": a request kind is an unsigned 32-bit decimal number"},
    {"KindJoinedWithAnotherEquals", {"ov", "--kind=1=2"}, "bad --kind value \"1=2\""},
    {"KindOfTheOtherDirectionJoined", {"vo", "--kind=1"}, "\"--kind\" is an option of ov, not of vo"},
    {"UnknownOptionJoined", {"ov", "--kinds=1"}, "unknown option \"--kinds=1\""},
    {"FlagGivenAValue", {"vo", "--trace=x"}, "--trace takes no value: \"--trace=x\""},
    {"FlagGivenAnEmptyValue", {"vo", "--xml="}, "--xml takes no value: \"--xml=\""},
    {"HelpGivenAValue", {"ov", "--help=x"}, "--help takes no value: \"--help=x\""},
    {"SingleDashOptionIsNoJoin", {"vo", "-x=1"}, "unknown option \"-x=1\""},
    {"StandardInput", {"vo", "-", "--trace"}, "", ZEL_REQUEST_KIND_10, "-", true},
    {"StandardInputIsAFile", {"vo", "a.json", "-"}, "extra argument \"-\": one FILE at most"},
    {"StandardInputIsNoKind", {"ov", "--kind", "-"}, "bad --kind value \"-\""},
};

class Args : public testing::TestWithParam<ArgsCase> {};

TEST_P(Args, ParseOrSayWhy) {
    const ArgsCase &c = GetParam();
    std::vector<std::string> args = {"ocbgp-map"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    testing::internal::CaptureStderr();
    const std::optional<ocbgp_map::Options> o = ocbgp_map::parse_args(static_cast<int>(argv.size()), argv.data());
    const std::string err = testing::internal::GetCapturedStderr();
    if (!c.error.empty()) {
        EXPECT_FALSE(o);
        EXPECT_THAT(err, testing::StartsWith("ocbgp-map: " + c.error));
        EXPECT_THAT(err, testing::HasSubstr("\nusage: "));
        return;
    }
    ASSERT_TRUE(o) << err;
    EXPECT_EQ(o->kind, c.kind);
    EXPECT_EQ(o->trace, c.trace);
    if (!c.file.empty()) {
        EXPECT_EQ(o->file, c.file);
    }
}

INSTANTIATE_TEST_SUITE_P(Runner, Args, testing::ValuesIn(kArgs),
                         [](const auto &info) { return std::string(info.param.name); });

// What a run writes on stdout and the one line it ends with: the walk's
// failure before a lost write, a lost write whenever it happened, the
// document refused before anything of it was written.
struct OutputCase {
    const char *name;
    bool full;                     // the stream is /dev/full
    std::vector<std::string> puts; // the --adds lines, as the walk goes
    uint32_t rc;                   // the walk's result
    std::function<void(zel::TextOutput &)> document; // after a walk that mapped; may be empty
    const char *written;           // what the stream holds
    const char *line;              // stderr; "" for none
};

void refuse(zel::TextOutput &) { throw std::runtime_error("no such node"); }

const char *const kNoSpace = "ocbgp-map: cannot write the output: No space left on device\n";
const char *const kFailed = "ocbgp-map: mapping failed: 0xaaf2e600 YMAP_ERR_UNSUPPORTED_TAG\n";

const OutputCase kOutputs[] = {
    {"AddsWritten", false, {"a\n", "b\n"}, YMAP_OK, nullptr, "a\nb\n", ""},
    {"AddsThenTheWalksFailure", false, {"a\n"}, YMAP_ERR_UNSUPPORTED_TAG, nullptr, "a\n", kFailed},
    {"AddsLost", true, {"a\n"}, YMAP_OK, nullptr, "", kNoSpace},
    {"AddsLostAndTheWalkFailed", true, {"a\n"}, YMAP_ERR_UNSUPPORTED_TAG, nullptr, "", kFailed},
    // More than a buffer of adds: lost while the walk goes on.
    {"AddsLostOnTheWay", true, {std::string(100000, 'a')}, YMAP_OK, nullptr, "", kNoSpace},
    {"Document", false, {}, YMAP_OK, [](zel::TextOutput &o) { o.put("{}\n"); }, "{}\n", ""},
    {"DocumentLost", true, {}, YMAP_OK, [](zel::TextOutput &o) { o.put("{}\n"); }, "", kNoSpace},
    {"DocumentRefused", true, {}, YMAP_OK, refuse, "", "ocbgp-map: refused: no such node\n"},
    {"NoDocumentAfterAFailure", false, {}, YMAP_ERR_UNSUPPORTED_TAG, refuse, "", kFailed},
};

class Output : public testing::TestWithParam<OutputCase> {};

TEST_P(Output, OneLineForTheRun) {
    const OutputCase &c = GetParam();
    char path[] = "/tmp/ocbgp-output-XXXXXX";
    close(mkstemp(path));
    std::FILE *stream = std::fopen(c.full ? "/dev/full" : path, "w");
    ASSERT_NE(stream, nullptr) << "the test writes to /dev/full, which this system lacks";
    zel::Host host;
    ocbgp_map::RunOutput out(stream);
    for (const std::string &line : c.puts)
        out.put(line);
    if (out.walked(host, c.rc) && c.document)
        out.print(c.document, "refused");
    testing::internal::CaptureStderr();
    const int exit_code = out.finish();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    EXPECT_EQ(exit_code, *c.line == '\0' ? ocbgp_map::EXIT_OK : ocbgp_map::EXIT_FAILED);
    std::ifstream in(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.written);
    std::remove(path);
}

INSTANTIATE_TEST_SUITE_P(Runner, Output, testing::ValuesIn(kOutputs),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
