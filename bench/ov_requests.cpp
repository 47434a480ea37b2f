/*
 * Builds OpenConfig request trees from nested node descriptions. The two list makers create their
 * entries first and then hang them on one shared IPv4 path.
 */
#include "ov_requests.h"

namespace bench {

namespace {

using namespace ocbgp_test::req;
using ocbgp_test::NodeDescription;

NodeDescription ipv4_afi(NodeDescription content) {
    return N("bgp-rib", {N("afi-safis", {N("afi-safi", {afi_safi_name("IPV4_UNICAST"), N("ipv4-unicast", {content})})})});
}

// Distinct dotted quads from 10.0.0.0 on.
std::string address(uint32_t i) {
    // The low 24 bits of i fill the last three parts: i = 258 gives 10.0.1.2. Addresses repeat
    // from i = 16777216 on.
    return "10." + std::to_string((i >> 16) & 0xff) + "." + std::to_string((i >> 8) & 0xff) + "." +
           std::to_string(i & 0xff);
}

} // namespace

OvRequest whole_bgp_rib() { return {N("bgp-rib"), {}, 1}; }

OvRequest loc_rib_routes(uint32_t n) {
    OvRequest r;
    std::vector<NodeDescription> routes;
    // A deque keeps its strings in place as it grows, so each c_str() taken here stays good while
    // later entries are added.
    for (uint32_t i = 0; i < n; i++)
        routes.push_back(N("route", {V("prefix", r.values.emplace_back(address(i) + "/32").c_str())}));
    r.description = ipv4_afi(N("loc-rib", {N("routes", std::move(routes))}));
    r.entries = n;
    return r;
}

OvRequest ipv4_neighbors(uint32_t m) {
    OvRequest r;
    std::vector<NodeDescription> neighbors;
    for (uint32_t i = 0; i < m; i++)
        neighbors.push_back(N("neighbor", {V("neighbor-address", r.values.emplace_back(address(i)).c_str())}));
    r.description = ipv4_afi(N("neighbors", std::move(neighbors)));
    r.entries = m;
    return r;
}

} // namespace bench
