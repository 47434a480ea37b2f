// Every OpenConfig target of the native description, and every node of the
// OpenConfig description, is a node of the published openconfig-rib-bgp
// model, of the kind the description says.
#include <libyang/libyang.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char *kModelDir = OCBGP_YANG_DIR;
constexpr const char *kTargetsFile = YMAP_VO_TARGETS;
constexpr const char *kHandlersFile = YMAP_VO_HANDLERS;
constexpr const char *kOvNodesFile = YMAP_OV_NODES;
constexpr const char *kModule = "openconfig-rib-bgp";

std::vector<std::string> read_lines(const char *file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

class OcModel : public testing::Test {
protected:
    void SetUp() override {
        // A missing model must fail, not skip: CI has to see it.
        ASSERT_TRUE(std::filesystem::is_directory(kModelDir))
            << "OpenConfig model directory " << kModelDir
            << " does not exist; point the CMake cache variable OCBGP_YANG_DIR at it";
        ly_log_options(LY_LOSTORE_LAST);  // failed look-ups are expected; keep stderr quiet
        ASSERT_EQ(ly_ctx_new(kModelDir, 0, &ctx_), LY_SUCCESS) << "cannot open " << kModelDir;
        for (const char *module : {kModule, "openconfig-bgp-types"})
            ASSERT_NE(ly_ctx_load_module(ctx_, module, nullptr, nullptr), nullptr)
                << "cannot load " << module << " from " << kModelDir << ": " << ly_errmsg(ctx_);
    }
    void TearDown() override { ly_ctx_destroy(ctx_); }

    // Our paths carry no prefixes; libyang wants the first node qualified.
    const lysc_node *find(const std::string &path) const {
        const std::string qualified = "/" + std::string(kModule) + ":" + path.substr(1);
        return lys_find_path(ctx_, nullptr, qualified.c_str(), 0);
    }

    ly_ctx *ctx_ = nullptr;
};

TEST_F(OcModel, EveryTargetResolves) {
    const auto targets = read_lines(kTargetsFile);
    ASSERT_FALSE(targets.empty()) << kTargetsFile << " is missing or empty";
    std::ostringstream unresolved;
    for (const auto &path : targets)
        if (find(path) == nullptr)
            unresolved << "\n  " << path;
    EXPECT_TRUE(unresolved.str().empty()) << "targets not in " << kModule << ":" << unresolved.str();
}

// Native spellings must not slip through: the look-up has to be able to fail.
TEST_F(OcModel, NativeSpellingsDoNotResolve) {
    for (const char *path : {
             "/bgp-rib/afi-safi-table",
             "/bgp-rib/afi-safis/afi-safi/ipv4-unicast/open-config-neighbors",
             "/bgp-rib/afi-safis/afi-safi/ipv4-unicast/loc-rib/routes/route/attributes/origin-type",
             "/bgp-rib/afi-safis/afi-safi/ipv4-unicast/loc-rib/num-routes/num-routes",
             "/bgp-rib/afi-safis/afi-safi/ipv6-unicast/loc-rib/routes/route/ext-attributes/cluster",
         })
        EXPECT_EQ(find(path), nullptr) << path;
}

TEST_F(OcModel, TargetKindFitsTheBinding) {
    // The objects overrides add leaf-list members; every other leaf binding a leaf.
    const std::map<std::string, uint16_t> kind_of_binding = {
        {"container", LYS_CONTAINER}, {"override-afi", LYS_CONTAINER}, {"list", LYS_LIST},
        {"value", LYS_LEAF},          {"override-value", LYS_LEAFLIST}, {"leaf-list", LYS_LEAFLIST},
    };
    const auto rows = read_lines(kHandlersFile);
    ASSERT_FALSE(rows.empty()) << kHandlersFile << " is missing or empty";
    for (const auto &row : rows) {
        std::istringstream fields(row);
        std::string native, kind, handler, binding, target;
        ASSERT_TRUE(fields >> native >> kind >> handler >> binding >> target) << "bad row: " << row;
        const auto want = kind_of_binding.find(binding);
        if (want == kind_of_binding.end()) {
            EXPECT_EQ(target, "-") << native << " is " << binding << " and has a target";
            continue;
        }
        const lysc_node *node = find(target);
        ASSERT_NE(node, nullptr) << target;
        EXPECT_EQ(node->nodetype, want->second)
            << native << " (" << binding << ") targets " << target << ", a " << lys_nodetype2str(node->nodetype);
    }
}

// The OpenConfig-to-native walk dispatches by these paths: each must be the
// model's node of that kind, so that the walk follows the model.
TEST_F(OcModel, EveryOpenConfigNodeOfTheWalkResolvesAsItsKind) {
    const std::map<std::string, uint16_t> kind_of = {
        {"container", LYS_CONTAINER}, {"list", LYS_LIST}, {"leaf", LYS_LEAF}, {"leaf-list", LYS_LEAFLIST}};
    const auto rows = read_lines(kOvNodesFile);
    ASSERT_EQ(rows.size(), 342u) << kOvNodesFile;
    for (const auto &row : rows) {
        std::istringstream fields(row);
        std::string path, kind;
        ASSERT_TRUE(fields >> path >> kind) << "bad row: " << row;
        const lysc_node *node = find(path);
        ASSERT_NE(node, nullptr) << path << " is not in " << kModule;
        EXPECT_EQ(node->nodetype, kind_of.at(kind)) << path << " is a " << lys_nodetype2str(node->nodetype);
    }
}

} // namespace
