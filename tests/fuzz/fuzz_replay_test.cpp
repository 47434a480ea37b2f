// Every seed of the fuzz corpora and every input a fuzzer failed on
// (fuzz/regressions/<harness>/), replayed under the harness's own checks, so
// that a fault once found stays found in every build, sanitized or not; and
// the decoders and scripted hosts of the harnesses, which decide what the
// fuzzers can reach at all.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "ov_fuzz_input.h"
#include "rfc7951_fuzz_input.h"
#include "vo_fuzz_input.h"

namespace {

namespace fs = std::filesystem;
using testing::Contains;
using testing::HasSubstr;
using testing::Not;

struct Harness {
    const char *name; // its directories below fuzz/corpus and fuzz/regressions
    std::string (*run)(const uint8_t *, std::size_t);
};

void PrintTo(const Harness &h, std::ostream *os) { *os << h.name; }

const Harness kHarnesses[] = {
    {"vo_fuzz", ocbgp_fuzz::vo::run},
    {"ov_fuzz", ocbgp_fuzz::ov::run},
    {"rfc7951_fuzz", ocbgp_fuzz::rfc7951::run},
};

std::vector<fs::path> inputs_in(const fs::path &dir) {
    std::vector<fs::path> files;
    const fs::path at = fs::path(OCBGP_FUZZ_DIR) / dir;
    if (fs::is_directory(at))
        for (const auto &e : fs::directory_iterator(at))
            if (e.is_regular_file())
                files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<uint8_t> bytes_of(const fs::path &file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void replay(const Harness &h, const fs::path &file) {
    SCOPED_TRACE(file.filename().string());
    const std::vector<uint8_t> bytes = bytes_of(file);
    EXPECT_EQ(h.run(bytes.data(), bytes.size()), "");
}

class FuzzReplay : public testing::TestWithParam<Harness> {};

TEST_P(FuzzReplay, SeedCorpusKeepsTheContract) {
    const auto seeds = inputs_in(fs::path("corpus") / GetParam().name);
    ASSERT_FALSE(seeds.empty()) << "no seeds in " << OCBGP_FUZZ_DIR << "/corpus/" << GetParam().name;
    for (const auto &f : seeds)
        replay(GetParam(), f);
}

// A harness the fuzzer never failed on has no directory of findings: the
// test says so rather than pass on nothing.
TEST_P(FuzzReplay, EveryFormerFindingKeepsTheContract) {
    const auto findings = inputs_in(fs::path("regressions") / GetParam().name);
    if (findings.empty())
        GTEST_SKIP() << "no former findings of " << GetParam().name << ": " << OCBGP_FUZZ_DIR << "/regressions/"
                     << GetParam().name << " holds none";
    for (const auto &f : findings)
        replay(GetParam(), f);
}

INSTANTIATE_TEST_SUITE_P(Harnesses, FuzzReplay, testing::ValuesIn(kHarnesses),
                         [](const testing::TestParamInfo<Harness> &p) { return std::string(p.param.name); });

// One seed of a walk's harness decoded and mapped as the harness does, the
// host recording (which changes no answer): it keeps the contract, answers
// `result` and makes each of `calls`; `then` looks at the host after.
template <class Input>
void map_seed(const char *harness, const char *seed, std::string (*map_and_check)(Input &, zel::Host &),
              uint32_t result, const std::vector<std::string> &calls,
              const std::function<void(const zel::Host &)> &then = nullptr) {
    SCOPED_TRACE(seed);
    const std::vector<uint8_t> bytes = bytes_of(fs::path(OCBGP_FUZZ_DIR) / "corpus" / harness / seed);
    ASSERT_FALSE(bytes.empty());
    Input in(bytes.data(), bytes.size());
    in.sinks.recording = true;
    zel::Host host(in.request_kind);
    EXPECT_EQ(map_and_check(in, host), "");
    EXPECT_EQ(in.result, result);
    for (const std::string &call : calls)
        EXPECT_THAT(host.calls(), Contains(call));
    if (then)
        then(host);
}

// ---- native to OpenConfig --------------------------------------------------------

// The decoder itself: bytes past the end read as 0, and a child count stops
// where the input does.
TEST(VoFuzzReplay, ShortInputsDecodeToSmallTrees) {
    const uint8_t none[1] = {};
    ocbgp_fuzz::vo::Input empty(none, 0);
    EXPECT_EQ(empty.request_kind, ZEL_REQUEST_KIND_10);
    EXPECT_EQ(empty.root()->child_count, 0u);
    // A root claiming 15 children with one present.
    const uint8_t one_child[] = {0, 0, 0, 0, 0xf6, 6, 'o', 'c', '-', 'b', 'g', 'p', 0, 0x40, 0, 0, 0x0f,
                                 0xf0, 1, 'x'};
    ocbgp_fuzz::vo::Input truncated(one_child, sizeof one_child);
    EXPECT_STREQ(truncated.root()->tag, "oc-bgp");
    ASSERT_EQ(truncated.root()->child_count, 1u);
    EXPECT_STREQ(truncated.root()->children[0].tag, "x");
    // A count without a child array.
    const uint8_t no_array[] = {0, 0, 0, 0, 0xf0, 1, 'r', 0, 0, 0, 0, 0x13};
    ocbgp_fuzz::vo::Input counted(no_array, sizeof no_array);
    EXPECT_EQ(counted.root()->child_count, 3u);
    EXPECT_EQ(counted.root()->children, nullptr);
}

// The seeds map what make_corpus.py built them for: a seed the decoder
// reads otherwise would still keep the contract, and the fuzzer would start
// from trees that reach nothing.
struct VoSeedCase {
    const char *seed;
    uint32_t result;
    std::vector<std::string> present, absent; // among the output tree's paths, or not
    std::vector<std::string> calls = {};      // each among the host's calls
};

TEST(VoFuzzReplay, SeedsMapAsTheySay) {
    const std::string v4 = "/bgp-rib/afi-safis/afi-safi[1]/ipv4-unicast/loc-rib";
    const std::string route = v4 + "/routes/route[1]";
    const VoSeedCase cases[] = {
        {"minimal-route", 0, {route + "/prefix=10.0.0.0/8", route + "/best-path=true"}, {}},
        {"full-route-traced", 0,
         {route + "/attributes/community[2]=65000:2", route + "/ext-attributes/unknown-attribute[1]/attr-value=AAEC"},
         {}},
        {"level-ipv6-unicast-adj-rib-in-pre", 0,
         {"/bgp-rib/afi-safis/afi-safi[1]/ipv6-unicast/neighbors/neighbor[1]/adj-rib-in-pre/routes/route[1]/"
          "prefix=2001:db8:9::/48"},
         {}},
        // The foreign best-path is walked by its tag; the stranger is not.
        {"foreign-and-strangers", 0, {route + "/best-path=true"}, {}},
        {"delete-request", 0, {route + "/prefix=10.0.0.0/8"}, {},
         {"add /bgp-rib/afi-safis/afi-safi/ipv4-unicast/loc-rib/routes/route ns=oc value=null src=1 out=0 multi=1 "
          "flag=0"}},
        {"empty-route-entries", 0, {"/bgp-rib/afi-safis/afi-safi[1]/ipv6-unicast/loc-rib/routes/route[2]"}, {}},
        {"other-request-kind", 0, {}, {"/bgp-rib"}},
        {"tag-missing", YMAP_ERR_NO_SUBTREES, {route + "/prefix=10.0.0.0/8"}, {route + "/best-path=true"}},
        {"count-without-children", YMAP_ERR_NO_SUBTREES, {"/bgp-rib/afi-safis/afi-safi[1]/afi-safi-name=IPV4_UNICAST"},
         {"/bgp-rib/afi-safis/afi-safi[1]/ipv4-unicast"}},
        // The 4th add answers YMAP_ERR_WHEN_FALSE: the first route is skipped.
        {"failing-add", 0, {route + "/prefix=10.3.0.0/16"}, {v4 + "/routes/route[2]"}},
        {"failing-list-update", 0x1234, {v4 + "/num-routes=2"}, {v4 + "/routes"}},
    };
    for (const VoSeedCase &c : cases)
        map_seed("vo_fuzz", c.seed, ocbgp_fuzz::vo::map_and_check, c.result, c.calls, [&c](const zel::Host &host) {
            const std::vector<std::string> paths = host.out_paths();
            for (const std::string &p : c.present)
                EXPECT_THAT(paths, Contains(p));
            for (const std::string &p : c.absent)
                EXPECT_THAT(paths, Not(Contains(p)));
        });
}

// ---- OpenConfig to native --------------------------------------------------------

TEST(OvFuzzReplay, ShortInputsDecodeToAPlainRequest) {
    const uint8_t none[1] = {};
    ocbgp_fuzz::ov::Input empty(none, 0);
    EXPECT_EQ(empty.request_kind, ZEL_REQUEST_KIND_10);
    EXPECT_EQ(empty.expanding, 0);
    EXPECT_FALSE(empty.scripted_failure());
    EXPECT_TRUE(empty.pushes().empty());
    EXPECT_FALSE(empty.level_one);
    EXPECT_EQ(empty.root()->tag, ocbgp_fuzz::ov::kTags[0]);
    EXPECT_EQ(empty.root()->child_count, 0u);
}

TEST(OvFuzzReplay, HeaderAndRecordsDecodeAsDocumented) {
    const uint8_t input[] = {
        0x10 | 0x20, 0x04 | 0x10, 0, 1, 1, 0x01 | 0x08, 1, // kind 1, expanding; leafref, level 1
        0x80, 2,                                             // start at the parse function of index 2
        0x80 | 2, 0xf0, 1, 'r', 0, 0, 0, 0, 0, 0x12,        // push at the 3rd entry add, callback, count 2 only
        0x01, 0xf0, 1, 'l', 0, 0, 0, 0, 0, 0,               // level 1: the host code, no entries
        0xf0, 7, 'b', 'g', 'p', '-', 'r', 'i', 'b', 4, 0x40, 0, 0xf0, 1, 'X', 0x06, 0,
    };
    ocbgp_fuzz::ov::Input in(input, sizeof input);
    EXPECT_EQ(in.request_kind, ZEL_REQUEST_KIND_1);
    EXPECT_EQ(in.expanding, 1);
    EXPECT_EQ(in.fail_leafref, 2);
    EXPECT_EQ(in.fail_update, 0);
    EXPECT_EQ(in.host_code, 0x1234u);
    EXPECT_STREQ(in.afi_safi_answer.value, "IPV4_UNICAST");
    EXPECT_STREQ(in.other_answer.value, "192.0.2.1");
    ASSERT_EQ(in.pushes().size(), 1u);
    const ocbgp_fuzz::ov::Push &p = in.pushes()[0];
    EXPECT_EQ(p.at, 3);
    EXPECT_TRUE(p.callback);
    EXPECT_EQ(p.entries.children, nullptr);
    EXPECT_EQ(p.entries.child_count, 2u);
    EXPECT_EQ(in.start, &ymap_ov_parse_index[2]);
    ASSERT_TRUE(in.level_one);
    EXPECT_EQ(in.level_one->result, 0x1234u);
    ASSERT_NE(in.level_one->rec, nullptr);
    EXPECT_EQ(in.level_one->rec->count, 0u);
    const zel_map_node *root = in.root();
    EXPECT_STREQ(root->tag, "bgp-rib");
    EXPECT_STREQ(root->ns, YMAP_OC_RIB_BGP_TYPES_NS);
    EXPECT_STREQ(root->value, "X");
    EXPECT_STREQ(root->value_ns, YMAP_OC_RIB_BGP_NS);
    EXPECT_NE(root->node_flags2 & ZEL_NODE2_VALUE_NS, 0);
}

// The host the seeds script does what the format says: without it the
// fuzzer would never reach the walk's records, announcements or checks.
struct ScriptCase {
    const char *seed;
    uint32_t result;
    std::vector<std::string> calls; // each among the host's calls
};

TEST(OvFuzzReplay, SeedsScriptTheHostAsTheySay) {
    const std::string v4 = "/oc-bgp/bgp-rib/afi-safi-table/ipv4-unicast";
    const std::string route = v4 + "/loc-rib/routes/route";
    const ScriptCase cases[] = {
        {"loc-rib-routes", 0, {"node_info /bgp-rib/afi-safis/afi-safi afi-safi-name"}},
        {"record-with-callback", 0, {"itree+ 3", "itree_peak", "itree-"}},
        {"two-records-at-once", 0, {"itree+ 3"}},
        {"record-without-entries", 0, {"itree+ 2", "itree-"}},
        {"failing-announce", 0x1234, {"itree+ 3"}},
        {"failing-add", 0x1234, {}},
        {"kind-1-edit", YMAP_ERR_UNSUPPORTED_TAG, {"strdup afi-safis ZEL MAP"}},
        {"kind-1-failing-leafref", 0x1234,
         {"leafref /bgp-rib/afi-safis/afi-safi/ipv4-unicast/neighbors/neighbor config neighbor-address"}},
        {"kind-1-list-without-keys", YMAP_ERR_NO_SUBTREES, {}},
        {"kind-1-route-deleted", YMAP_ERR_UNSUPPORTED_TAG, {"itree+ 3", "itree-"}},
        {"next-hop-selected", 0, {"getaddrinfo 2001:db8::1 flags=0x4 family=0"}},
        {"foreign-augment-add", YMAP_ERR_AUGMENT_ADD, {}},
        {"unsupported-and-missing-tags", YMAP_ERR_UNSUPPORTED_TAG, {}},
        {"count-without-children", YMAP_ERR_NO_SUBTREES, {}},
        {"expanding-with-level-one", YMAP_ERR_WHEN_FALSE, {"itree_peak_level 1"}},
    };
    for (const ScriptCase &c : cases)
        map_seed("ov_fuzz", c.seed, ocbgp_fuzz::ov::map_and_check, c.result, c.calls);
}

// ---- the checks themselves -------------------------------------------------------

// Each clause of the contract is seen when broken; a walk that broke none
// leaves nothing to say.
struct CheckCase {
    const char *name;
    void (*breaks)(zel::Host &, zel_map_node &);
    const char *said; // empty: nothing broken
};

TEST(FuzzChecks, EachBrokenClauseIsSeen) {
    const CheckCase cases[] = {
        {"nothing", [](zel::Host &, zel_map_node &) {}, ""},
        {"child array not given back", [](zel::Host &, zel_map_node &n) { n.child_count = 0; },
         "children of n not given back: 0 instead of 2"},
        {"hierarchy left", [](zel::Host &h, zel_map_node &n) { h.hier_push(&n, ZEL_HIER_CONTAINER); },
         "1 node hierarchy entries left"},
        {"pop of a node not on top", [](zel::Host &h, zel_map_node &n) { h.hier_pop(&n); },
         "1 hierarchy pops of a node not on top left"},
        {"record left", [](zel::Host &h, zel_map_node &n) { h.itree_push(n.children, 2, nullptr); },
         "1 input-tree records left"},
        {"output-list entry left", [](zel::Host &h, zel_map_node &n) { h.output_add(&n, h.out()); },
         "1 output-list entries left"},
        {"expanding left", [](zel::Host &h, zel_map_node &) { h.request()->expanding = 1; },
         "expanding 1 instead of 0"},
        {"list_delete_mode left", [](zel::Host &h, zel_map_node &) { h.request()->list_delete_mode = 2; },
         "list_delete_mode 2 instead of 0"},
        {"replace_pass left", [](zel::Host &h, zel_map_node &) { h.request()->replace_pass = ZEL_REPLACE_SECOND_PASS; },
         "replace_pass 128 instead of 0"},
    };
    for (const CheckCase &c : cases) {
        SCOPED_TRACE(c.name);
        zel_map_node kids[2] = {};
        kids[0].tag = kids[1].tag = "k";
        zel_map_node n{};
        n.tag = "n";
        n.node_flags = ZEL_NODE_HAS_CHILDREN;
        n.children = kids;
        n.child_count = 2;
        zel::Host host;
        const ocbgp_fuzz::ChildArrays arrays({&n});
        c.breaks(host, n);
        ocbgp_fuzz::Broken broken;
        broken.expect_balanced(host, 0);
        arrays.expect_unchanged(broken);
        if (*c.said == '\0')
            EXPECT_EQ(broken.text(), "");
        else
            EXPECT_THAT(broken.text(), HasSubstr(c.said));
    }
}

TEST(FuzzChecks, OnlyLibraryAndScriptedCodesAreKnownResults) {
    const struct {
        uint32_t rc, scripted;
        bool known;
    } cases[] = {{0, 0, true},          {YMAP_RC_NO_MAPPING, 0, true}, {YMAP_ERR_AUGMENT_ADD, 0, true},
                 {0x1234, 0x1234, true}, {0x1234, 0, false},            {1, 0, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rc);
        ocbgp_fuzz::Broken broken;
        broken.expect_known_result(c.rc, {c.scripted});
        EXPECT_EQ(broken.text().empty(), c.known) << broken.text();
    }
}

// ---- the RFC 7951 reader ---------------------------------------------------------

struct JsonCase {
    const char *name;
    const char *text;
};

// Documents the reader must refuse or read whole; none may break the checks.
TEST(Rfc7951FuzzReplay, OddDocumentsAreReadOrRefused) {
    const JsonCase cases[] = {
        {"empty", ""},
        {"not JSON", "\xff\xfe"},
        {"scalar document", "1"},
        {"lone surrogate", R"({"m:t": {"s": "\ud800"}})"},
        {"number beyond double", R"({"m:t": {"n": 1e999}})"},
        {"annotation of an empty leaf", R"({"m:t": {"e": [null], "@e": {"ietf-netconf:operation": "create"}}})"},
        {"member named @@", R"({"m:t": {"@@": {}}})"},
        {"operation remove on a leaf-list member", R"({"m:t": {"l": [1], "@l": [{"ietf-netconf:operation": "remove"}]}})"},
    };
    for (const JsonCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string_view t = c.text;
        EXPECT_EQ(ocbgp_fuzz::rfc7951::run(reinterpret_cast<const uint8_t *>(t.data()), t.size()), "");
    }
}

} // namespace
