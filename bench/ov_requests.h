// The OpenConfig requests ov_bench times and floor_check holds the direct
// floors to, request kind 10.
#ifndef OCBGP_BENCH_OV_REQUESTS_H
#define OCBGP_BENCH_OV_REQUESTS_H

#include <cstdint>
#include <deque>
#include <string>

#include "native_tree.h"

namespace bench {

// A request and the values its nodes point at.
struct OvRequest {
    ocbgp_test::NodeDescription description;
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
