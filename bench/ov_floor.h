// The floors of the OpenConfig-to-native walk over a request tree, request
// kind 10, on the null host (its calls succeed, hand back no node, find no
// value and no input-tree record); and the requests ov_bench times.
#ifndef OCBGP_BENCH_OV_FLOOR_H
#define OCBGP_BENCH_OV_FLOOR_H

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "floor.h"
#include "native_tree.h"

namespace bench {

// The OpenConfig description as the node list gives it.
class OvSchema {
  public:
    struct Node {
        std::string path, tag, kind, binding, target, key;
        std::vector<const Node *> kids; // in test order
        std::vector<std::string> kid_tags;
    };

    explicit OvSchema(const std::string &node_list);
    const Node &root() const { return *root_; }

  private:
    std::deque<Node> nodes_;
    const Node *root_ = nullptr;
};

Floor ov_floor(const ocbgp_test::Spec &request, const OvSchema &schema);

// A request and the values its nodes point at.
struct OvRequest {
    ocbgp_test::Spec spec;
    std::deque<std::string> values;
    uint32_t entries = 1; // route or neighbor entries named
};

// bgp-rib given without children: the whole tree.
OvRequest whole_bgp_rib();
// N IPv4 Loc-RIB routes, each named by its prefix: a content match.
OvRequest loc_rib_routes(uint32_t n);
// M IPv4 neighbors, each named by its key alone.
OvRequest ipv4_neighbors(uint32_t m);

} // namespace bench

#endif
