// Small input trees for tests, native data or OpenConfig requests, written
// as nested initialiser lists and laid out as the framework lays them: each
// node's children contiguous.
#ifndef OCBGP_TEST_NATIVE_TREE_H
#define OCBGP_TEST_NATIVE_TREE_H

#include <deque>
#include <string>
#include <vector>

#include "ymap_oc_bgp_api.h"

namespace ocbgp_test {

// One node of an input tree, with its subtree, as Tree lays it out.
struct NodeDescription {
    const char *tag;
    const char *value = nullptr;
    std::vector<NodeDescription> kids = {};
    bool inner = false; // a container or list entry: ZEL_NODE_HAS_CHILDREN
    const char *ns = YMAP_NATIVE_NS;
    int32_t operation = -1; // an edit operation (ZEL_NODE_HAS_OPERATION), or none
    const char *value_ns = nullptr; // an identity's module
};

// A container or list entry.
inline NodeDescription C(const char *tag, std::vector<NodeDescription> kids = {}) {
    return {tag, nullptr, std::move(kids), true};
}
// A leaf.
inline NodeDescription L(const char *tag, const char *value) { return {tag, value}; }
// The same node in another module's namespace.
inline NodeDescription foreign(NodeDescription s) {
    s.ns = "urn:example:other";
    return s;
}

class Tree {
  public:
    explicit Tree(const NodeDescription &root) { lay(root_, root); }
    zel_map_node *root() { return &root_; }

  private:
    void lay(zel_map_node &n, const NodeDescription &s) {
        n = zel_map_node{};
        n.tag = s.tag;
        n.value = s.value;
        n.ns = s.ns;
        n.node_flags = s.value ? ZEL_NODE_HAS_VALUE : 0;
        n.value_ns = s.value_ns;
        if (s.operation >= 0) {
            n.operation = s.operation;
            n.node_flags |= ZEL_NODE_HAS_OPERATION;
        }
        if (!s.inner)
            return;
        n.node_flags |= ZEL_NODE_HAS_CHILDREN;
        auto &kids = arrays_.emplace_back(s.kids.size());
        for (std::size_t i = 0; i < s.kids.size(); i++)
            lay(kids[i], s.kids[i]);
        n.children = kids.empty() ? nullptr : kids.data();
        n.child_count = static_cast<uint32_t>(kids.size());
    }

    zel_map_node root_{};
    std::deque<std::vector<zel_map_node>> arrays_;
};

// OpenConfig request nodes: a container or list entry, a leaf with a value
// (a content match), a leaf without (a selection).
namespace req {
inline NodeDescription N(const char *tag, std::vector<NodeDescription> kids = {}) {
    return {tag, nullptr, std::move(kids), true, YMAP_OC_RIB_BGP_NS};
}
inline NodeDescription V(const char *tag, const char *value) { return {tag, value, {}, false, YMAP_OC_RIB_BGP_NS}; }
inline NodeDescription S(const char *tag) { return {tag, nullptr, {}, false, YMAP_OC_RIB_BGP_NS}; }
// An AFI-SAFI name: an identity of the BGP types module.
inline NodeDescription afi_safi_name(const char *name) {
    NodeDescription s = V("afi-safi-name", name);
    s.value_ns = YMAP_OC_RIB_BGP_TYPES_NS;
    return s;
}
} // namespace req

inline NodeDescription with_operation(NodeDescription s, int32_t op) {
    s.operation = op;
    return s;
}

// A whole native tree holding `rib` (a RIB container's description) under
// the IPv4 or IPv6 AFI container, as the Loc-RIB or as an Adj-RIB of one
// neighbor.
inline NodeDescription in_afi(const char *afi, NodeDescription rib) {
    std::vector<NodeDescription> afi_kids;
    if (std::string(rib.tag) == "loc-rib")
        afi_kids.push_back(std::move(rib));
    else
        afi_kids.push_back(C("open-config-neighbors", {C("open-config-neighbor", {std::move(rib)})}));
    return C("oc-bgp", {C("bgp-rib", {C("afi-safi-table", {C(afi, std::move(afi_kids))})})});
}

} // namespace ocbgp_test

#endif
