// The native tree the stand-in host builds reads as the request it came
// from: a content-match value survives the select-all that re-adds its leaf
// without one, and a node added for a source node being deleted or removed
// carries that edit operation as an RFC 7951 annotation the reader reads
// back.  Requests go through the runner (ocbgp-map ov); what only other
// request kinds make (a leaf tied to its source node) is added on a host.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "native_json.h"
#include "rfc7951.h"
#include "ymap_oc_bgp_api.h"

namespace {

using Json = nlohmann::ordered_json;

#define OC_ROUTES                                                                                                  \
    R"({"openconfig-rib-bgp:bgp-rib": {"afi-safis": {"afi-safi": [{"afi-safi-name": "openconfig-bgp-types:IPV4_UNICAST",)" \
    R"( "ipv4-unicast": {"loc-rib": {"routes": {"route": [)"
#define OC_END "]}}}}]}}}"
#define LOC_RIB "/oc-bgp/bgp-rib/afi-safi-table/ipv4-unicast/loc-rib"
#define ROUTE LOC_RIB "/routes/route"
#define ROUTE_0 "/Norvane-Velanos-ipv4-bgp-oc-oper:oc-bgp/bgp-rib/afi-safi-table/ipv4-unicast/loc-rib/routes/route/0"

// An add made on a host; a source node with `operation` when it has one.
struct Add {
    const char *path;
    const char *value = nullptr;
    uint32_t multi = 0;
    int32_t operation = -1; // -1: no source node
};

struct Case {
    const char *name;
    const char *request;   // run through ocbgp-map ov; null: `adds` on a host
    std::vector<Add> adds;
    std::vector<std::pair<const char *, Json>> members; // JSON pointer, value printed there
    std::vector<std::string> operations;                // "path op" of each node the printed tree reads back with one
};

const Case kCases[] = {
    {"ContentMatchKeepsItsValue",
     OC_ROUTES R"({"prefix": "10.0.0.1/32", "attributes": {"med": 10}})" OC_END,
     {},
     {{ROUTE_0 "/route", "10.0.0.1/32"}, {ROUTE_0 "/route-attr-list/med", "10"},
      {ROUTE_0 "/route-attr-list/local-pref", nullptr}},
     {}},
    {"DeletedEntry",
     OC_ROUTES R"({"@": {"ietf-netconf:operation": "delete"}, "prefix": "10.0.0.1/32"})" OC_END,
     {},
     {{ROUTE_0 "/@", {{"ietf-netconf:operation", "delete"}}}, {ROUTE_0 "/route", "10.0.0.1/32"}},
     {ROUTE " delete"}},
    {"RemovedEntry",
     OC_ROUTES R"({"@": {"ietf-netconf:operation": "remove"}, "prefix": "10.0.0.1/32"})" OC_END,
     {},
     {{ROUTE_0 "/@", {{"ietf-netconf:operation", "remove"}}}},
     {ROUTE " remove"}},
    // Other operations are not deletes: nothing to carry.
    {"MergedEntry",
     OC_ROUTES R"({"@": {"ietf-netconf:operation": "merge"}, "prefix": "10.0.0.1/32"})" OC_END,
     {},
     {{ROUTE_0 "/route", "10.0.0.1/32"}},
     {}},
    {"DeletedLeaf",
     nullptr,
     {{ROUTE, nullptr, 1}, {ROUTE "/route", "10.0.0.0/8"}, {ROUTE "/route-attr-list/med", nullptr, 0, ZEL_OP_DELETE}},
     {{ROUTE_0 "/route-attr-list/med", nullptr},
      {ROUTE_0 "/route-attr-list/@med", {{"ietf-netconf:operation", "delete"}}}},
     {ROUTE "/route-attr-list/med delete"}},
    {"DeletedLeafListValue",
     nullptr,
     {{ROUTE, nullptr, 1},
      {ROUTE "/ext-attributes-list/cluster", "192.0.2.1", 1},
      {ROUTE "/ext-attributes-list/cluster", "192.0.2.2", 1, ZEL_OP_DELETE}},
     {{ROUTE_0 "/ext-attributes-list/cluster", {"192.0.2.1", "192.0.2.2"}},
      {ROUTE_0 "/ext-attributes-list/@cluster", {nullptr, {{"ietf-netconf:operation", "delete"}}}}},
     {ROUTE "/ext-attributes-list/cluster delete"}},
    // A replace walks its node twice, first as deleted: the last add with a
    // source node decides.
    {"AddedAgainUndeleted",
     nullptr,
     {{ROUTE, nullptr, 1},
      {ROUTE "/route", "10.0.0.0/8", 0, ZEL_OP_DELETE},
      {ROUTE "/route", nullptr, 0, ZEL_OP_NONE}},
     {{ROUTE_0 "/route", "10.0.0.0/8"}},
     {}},
};

std::string runner_ov(const std::string &request) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("ocbgp-native-tree-" + std::to_string(getpid()) + ".json");
    std::ofstream(file) << request;
    std::string out;
    if (FILE *p = popen((std::string(OCBGP_MAP_EXE) + " ov '" + file.string() + "'").c_str(), "r")) {
        char buf[4096];
        for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) != 0;)
            out.append(buf, n);
        EXPECT_EQ(pclose(p), 0) << out;
    }
    std::filesystem::remove(file);
    return out;
}

std::string host_print(const std::vector<Add> &adds) {
    zel::Host host;
    host.multi_instance = zel::native_multi_instance;
    std::vector<zel_map_node> sources(adds.size());
    for (std::size_t i = 0; i < adds.size(); i++) {
        const Add &a = adds[i];
        zel_map_node *src = nullptr;
        if (a.operation >= 0) {
            src = &sources[i];
            src->operation = a.operation;
            src->node_flags = ZEL_NODE_HAS_OPERATION;
        }
        EXPECT_EQ(zel_map_datatree_add_path_flagged(host.ctx(), host.out(), a.path, YMAP_NATIVE_NS, a.value, src,
                                                    nullptr, a.multi, 0),
                  0u);
    }
    return zel::print_native(host.out_root());
}

// "path op" of every node read with an edit operation, in document order.
void operations(const zel_map_node &n, const std::string &path, std::vector<std::string> &out) {
    const std::string here = path + "/" + n.tag;
    if ((n.node_flags & ZEL_NODE_HAS_OPERATION) != 0)
        out.push_back(here + " " + zel::edit_operation_name(n.operation));
    for (uint32_t i = 0; i < n.child_count; i++)
        operations(n.children[i], here, out);
}

class NativeTree : public testing::TestWithParam<Case> {};

TEST_P(NativeTree, ReadsAsTheRequest) {
    const Case &c = GetParam();
    const std::string printed = c.request != nullptr ? runner_ov(c.request) : host_print(c.adds);
    const Json doc = Json::parse(printed);
    for (const auto &[pointer, value] : c.members) {
        const Json::json_pointer at(pointer);
        ASSERT_TRUE(doc.contains(at)) << pointer << " in\n" << printed;
        EXPECT_EQ(doc[at], value) << pointer;
    }
    zel::JsonTree read(printed, zel::JsonTree::Mode::request, &zel::native_schema());
    std::vector<std::string> found;
    operations(read.top()[0], "", found);
    EXPECT_EQ(found, c.operations) << printed;
}

INSTANTIATE_TEST_SUITE_P(NativeTree, NativeTree, testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
