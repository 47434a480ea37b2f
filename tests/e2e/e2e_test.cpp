// Native trees in RFC 7951 JSON through the entry point (request kind 10),
// printed by the published model and compared with the expected OpenConfig
// document.  UPDATE_GOLDEN=1 rewrites the expected files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "rfc7951.h"
#include "time_zone.h"
#include "ymap_oc_bgp_api.h"

namespace {

struct Fixture {
    const char *name;   // fixtures/<name>.expected.json
    const char *native; // null: fixtures/<name>.native.json
};

const Fixture kFixtures[] = {
    // Routes at levels a to e (f to j) with both next-hop forms and an AS4
    // path: the IPv4 Adj-RIB-In-Post keeps only the IPv4 next hop, the AS4
    // path maps in the Adj-RIBs-Out only.
    {"route-levels-ipv4", nullptr},
    {"route-levels-ipv6", nullptr},
    // Foreign subtrees at every depth and an unknown native tag add nothing.
    {"foreign", nullptr},
    // Neighbors without RIBs, a RIB with its count only, an empty AFI.
    {"sparse", nullptr},
    {"sample", OCBGP_SAMPLE},
};

std::string slurp(const std::string &path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class EndToEnd : public testing::TestWithParam<Fixture> {};

TEST_P(EndToEnd, MapsToTheExpectedDocument) {
    const std::string dir = E2E_FIXTURES;
    const Fixture &f = GetParam();
    const std::string native = f.native ? f.native : dir + "/" + f.name + ".native.json";
    const std::string expected_path = dir + "/" + f.name + ".expected.json";

    auto tree = zel::JsonTree::from_file(native);
    ASSERT_EQ(tree->top().size(), 1u);
    zel::Host host;
    host.recording = false;
    host.ctx()->trace_on = 0;
    ASSERT_EQ(ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp(host.ctx(), &tree->top()[0], host.out()), 0u);
    const zel::OcModel model;
    const std::string printed = model.print(host.out_root(), zel::OcModel::Format::json);
    // XML has no expected file: it is what libyang prints of the same tree,
    // its dates as the model's only in a process at UTC.
    const ScopedTimeZone utc("UTC0");
    EXPECT_EQ(model.print(host.out_root(), zel::OcModel::Format::xml),
              model.print_by_libyang(host.out_root(), zel::OcModel::Format::xml));

    if (const char *u = std::getenv("UPDATE_GOLDEN"); u != nullptr && std::string(u) == "1") {
        std::ofstream(expected_path) << printed;
        GTEST_SKIP() << "rewrote " << expected_path;
    }
    const std::string expected = slurp(expected_path);
    ASSERT_FALSE(expected.empty()) << expected_path << " is missing; UPDATE_GOLDEN=1 writes it";
    EXPECT_EQ(printed, expected) << "from " << native << "; UPDATE_GOLDEN=1 rewrites " << expected_path;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, EndToEnd, testing::ValuesIn(kFixtures), [](const auto &info) {
    std::string n = info.param.name;
    for (char &c : n)
        if (c == '-')
            c = '_';
    return n;
});

} // namespace
