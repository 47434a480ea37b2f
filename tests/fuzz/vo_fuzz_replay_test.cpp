// Every seed of the fuzz corpus and every input the fuzzer failed on
// (fuzz/regressions/), replayed under the harness's own checks, so that a
// fault once found stays found in every build, sanitized or not.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "vo_fuzz_input.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> inputs_in(const char *dir) {
    std::vector<fs::path> files;
    const fs::path at = fs::path(OCBGP_FUZZ_DIR) / dir;
    if (fs::is_directory(at))
        for (const auto &e : fs::directory_iterator(at))
            if (e.is_regular_file())
                files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

void replay(const fs::path &file) {
    SCOPED_TRACE(file.filename().string());
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ocbgp_fuzz::Input input(bytes.data(), bytes.size());
    EXPECT_EQ(ocbgp_fuzz::map_and_check(input), "");
}

TEST(VoFuzzReplay, SeedCorpusKeepsTheContract) {
    const auto seeds = inputs_in("corpus");
    ASSERT_FALSE(seeds.empty()) << "no seeds in " << OCBGP_FUZZ_DIR << "/corpus";
    for (const auto &f : seeds)
        replay(f);
}

TEST(VoFuzzReplay, EveryFormerFindingKeepsTheContract) {
    for (const auto &f : inputs_in("regressions"))
        replay(f);
}

// The decoder itself: bytes past the end read as 0, and a child count stops
// where the input does.
TEST(VoFuzzReplay, ShortInputsDecodeToSmallTrees) {
    const uint8_t none[1] = {};
    ocbgp_fuzz::Input empty(none, 0);
    EXPECT_EQ(empty.request_kind, ZEL_REQUEST_KIND_10);
    EXPECT_EQ(empty.root()->child_count, 0u);
    // A root claiming 15 children with one present.
    const uint8_t one_child[] = {0, 0, 0, 0, 0xf6, 6, 'o', 'c', '-', 'b', 'g', 'p', 0, 0x40, 0, 0, 0x0f,
                                 0xf0, 1, 'x'};
    ocbgp_fuzz::Input truncated(one_child, sizeof one_child);
    EXPECT_STREQ(truncated.root()->tag, "oc-bgp");
    ASSERT_EQ(truncated.root()->child_count, 1u);
    EXPECT_STREQ(truncated.root()->children[0].tag, "x");
    // A count without a child array.
    const uint8_t no_array[] = {0, 0, 0, 0, 0xf0, 1, 'r', 0, 0, 0, 0, 0x13};
    ocbgp_fuzz::Input counted(no_array, sizeof no_array);
    EXPECT_EQ(counted.root()->child_count, 3u);
    EXPECT_EQ(counted.root()->children, nullptr);
}

} // namespace
