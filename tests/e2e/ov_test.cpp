// OpenConfig requests in RFC 7951 JSON through the OpenConfig-to-native entry
// point (request kind 10), on the stand-in host as the runner sets it up,
// each compared with its expected adds, one line an add.  UPDATE_GOLDEN=1
// rewrites the expected files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "native_json.h"
#include "rfc7951.h"
#include "ymap_oc_bgp_api.h"

namespace {

struct Request {
    const char *name;    // fixtures/ov/<name>.adds
    const char *request; // null: fixtures/ov/<name>.request.json
};

const Request kRequests[] = {
    // The bundled request: the IPv4 unicast Loc-RIB routes.
    {"road", OCBGP_REQUEST},
    // An AFI-SAFI named by its key alone: all of IPv4 unicast, none of IPv6.
    {"afi-safi-by-key", nullptr},
    // bgp-rib given without children: every native path.
    {"whole-tree", nullptr},
    // One route by its prefix: the whole route entry.
    {"prefix-match", nullptr},
    // One IPv6 neighbor by its address: its four Adj-RIBs.
    {"neighbor-by-key", nullptr},
};

std::string slurp(const std::string &path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string add_line(const zel::AddCall &a) {
    std::string line = a.path + " value=" + a.value.value_or("null") + " multi=" + std::to_string(a.multi);
    if (a.src_node != nullptr)
        line += " src";
    return line + "\n";
}

class OvEndToEnd : public testing::TestWithParam<Request> {};

TEST_P(OvEndToEnd, MakesTheExpectedAdds) {
    const std::string dir = std::string(E2E_FIXTURES) + "/ov/";
    const Request &r = GetParam();
    auto tree = zel::JsonTree::from_file(r.request ? r.request : dir + r.name + ".request.json",
                                         zel::JsonTree::Mode::request);
    ASSERT_EQ(tree->top().size(), 1u);
    zel_map_node &root = tree->top()[0];
    zel::Host host;
    host.ctx()->trace_on = 0;
    host.set_request_tree(&root);
    host.multi_instance = zel::native_multi_instance;
    ASSERT_EQ(ymap_ov_oc_rib_openconfigribbgp_lvla_bgprib(host.ctx(), &root, host.out()), 0u);
    EXPECT_EQ(host.hierarchy_depth(), 0u);
    EXPECT_EQ(host.itree_depth(), 0u);
    std::string adds;
    for (const auto &a : host.adds())
        adds += add_line(a);
    // The native tree the adds build fits the native schema.
    EXPECT_NO_THROW(zel::print_native(host.out_root()));

    const std::string expected = dir + r.name + ".adds";
    if (const char *u = std::getenv("UPDATE_GOLDEN"); u != nullptr && std::string(u) == "1")
        std::ofstream(expected) << adds;
    EXPECT_EQ(adds, slurp(expected)) << "rerun with UPDATE_GOLDEN=1 if the change is meant";
}

INSTANTIATE_TEST_SUITE_P(Requests, OvEndToEnd, testing::ValuesIn(kRequests),
                         [](const testing::TestParamInfo<Request> &info) {
                             std::string name;
                             for (const char *c = info.param.name; *c; c++)
                                 if (*c != '-')
                                     name += *c;
                             return name;
                         });

} // namespace
