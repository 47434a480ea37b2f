// The two directions name the same native tree: every native node that the
// native-to-OpenConfig walk maps from the bundled sample is a native path
// that a request for the whole OpenConfig tree adds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "native_tree.h"
#include "rfc7951.h"
#include "ymap_oc_bgp_api.h"
#include "zel_host.h"

namespace {

// Native schema path -> binding, from the native description's node list.
std::map<std::string, std::string> native_bindings() {
    std::map<std::string, std::string> bindings;
    std::ifstream in(YMAP_VO_HANDLERS);
    for (std::string line; std::getline(in, line);) {
        std::istringstream f(line);
        std::string path, kind, handler, binding;
        if (f >> path >> kind >> handler >> binding)
            bindings[path] = binding;
    }
    return bindings;
}

// The bindings whose handlers add the node's counterpart.
bool maps(const std::string &binding) { return binding != "default" && binding != "unmapped"; }

void mapped_paths(const zel_map_node &n, const std::string &parent,
                  const std::map<std::string, std::string> &bindings, std::set<std::string> &out) {
    const std::string path = parent + "/" + n.tag;
    const auto b = bindings.find(path);
    if (b != bindings.end() && maps(b->second))
        out.insert(path);
    if ((n.node_flags & ZEL_NODE_HAS_CHILDREN) != 0)
        for (uint32_t i = 0; i < n.child_count; i++)
            mapped_paths(n.children[i], path, bindings, out);
}

TEST(CrossDirection, TheWholeRequestCoversWhatTheSampleMaps) {
    const auto bindings = native_bindings();
    ASSERT_FALSE(bindings.empty()) << YMAP_VO_HANDLERS;
    auto sample = zel::JsonTree::from_file(OCBGP_SAMPLE);
    ASSERT_EQ(sample->top().size(), 1u);
    std::set<std::string> from_sample;
    mapped_paths(sample->top()[0], "", bindings, from_sample);
    {
        zel::Host host;
        host.recording = false;
        ASSERT_EQ(ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp(host.ctx(), &sample->top()[0], host.out()),
                  0u);
    }

    ocbgp_test::Tree request(ocbgp_test::req::N("bgp-rib"));
    zel::Host host;
    ASSERT_EQ(ymap_ov_oc_rib_openconfigribbgp_lvla_bgprib(host.ctx(), request.root(), host.out()), 0u);
    // An add makes the path's ancestors too.
    std::set<std::string> requested;
    for (const auto &a : host.adds())
        for (auto end = a.path.size(); end != 0 && end != std::string::npos; end = a.path.rfind('/', end - 1))
            requested.insert(a.path.substr(0, end));

    std::set<std::string> missing;
    for (const auto &p : from_sample)
        if (requested.count(p) == 0)
            missing.insert(p);
    EXPECT_GT(from_sample.size(), 40u);
    EXPECT_THAT(missing, testing::IsEmpty());
}

} // namespace
