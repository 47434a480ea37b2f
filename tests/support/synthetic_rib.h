// Synthetic native RIBs of any size, laid out as the framework lays trees out
// (each node's children contiguous, a route's nodes close together), for
// benchmarks and load tests.  Every route carries the full attribute set.
#ifndef OCBGP_TEST_SYNTHETIC_RIB_H
#define OCBGP_TEST_SYNTHETIC_RIB_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "ymap_oc_bgp_api.h"

namespace ocbgp_test {

// A node of a tree's shape.  `copies` consecutive siblings are made from it
// (the route entries of a RIB); a keyed leaf holds its route's own prefix.
struct Shape {
    enum Key : uint8_t { none, ipv4_prefix, ipv6_prefix };
    const char *tag;
    const char *value = nullptr;
    std::vector<Shape> kids = {};
    bool inner = false;
    uint32_t copies = 1;
    Key key = none;
};

inline Shape inner(const char *tag, std::vector<Shape> kids) { return {tag, nullptr, std::move(kids), true}; }
inline Shape leaf(const char *tag, const char *value) { return {tag, value}; }

// One route of the given AFI ("ipv4-unicast" or "ipv6-unicast"), `copies` times.
inline Shape route_shape(const std::string &afi, uint32_t copies) {
    const bool v4 = afi == "ipv4-unicast";
    const char *addr = v4 ? "ipv4-address" : "ipv6-address";
    Shape key = leaf("route", nullptr);
    key.key = v4 ? Shape::ipv4_prefix : Shape::ipv6_prefix;
    Shape r = inner("route", {
        key,
        inner("prefix-name", {inner("prefix", {leaf("afi", v4 ? "ipv4" : "ipv6"), leaf(addr, v4 ? "10.0.0.0" : "2001:db8::")}),
                              leaf("prefix-length", v4 ? "32" : "128")}),
        inner("route-attr-list", {
            inner("next-hop", {leaf(addr, v4 ? "192.0.2.1" : "2001:db8::1")}),
            inner("aggregrator-attributes", {leaf("as", "65001"), leaf("as4", "65001"), leaf("address", "192.0.2.9")}),
            leaf("origin-type", "IGP"), leaf("as-path", "65001 65002"), leaf("med", "100"),
            leaf("local-pref", "200"), leaf("atomic-aggr", "true"),
            inner("community", {leaf("objects", "65000:1")}), inner("community", {leaf("objects", "65000:2")}),
        }),
        inner("ext-attributes-list", {
            leaf("originator-id", "192.0.2.7"), leaf("aigp", "1000"), leaf("path-id", "7"),
            leaf("cluster", "192.0.2.8"), leaf("cluster", "192.0.2.9"),
            inner("ext-community", {leaf("objects", "route-target:65000:1")}),
            inner("unknown-attributes", {leaf("attribute-type", "99"), leaf("attribute-length", "3"),
                                         leaf("attribute-value", "AAEC")}),
        }),
        inner("last-modified-date", {leaf("time-value", "2016-04-11T10:00:00Z")}),
        leaf("valid-route", "true"),
        leaf("best-path", "true"),
    });
    r.copies = copies;
    return r;
}

// Tags are kept, not copied: give string literals.
struct RibRoutes {
    const char *afi; // "ipv4-unicast" or "ipv6-unicast"
    const char *rib; // "loc-rib" or an Adj-RIB of the neighbor entry
    uint32_t routes;
};

// oc-bgp holding the routes of each RIB; Adj-RIBs of one AFI share one
// neighbor entry.
inline Shape rib_tree_shape(const std::vector<RibRoutes> &ribs) {
    std::vector<Shape> afis;
    for (const char *afi : {"ipv4-unicast", "ipv6-unicast"}) {
        std::vector<Shape> afi_kids, adj;
        for (const RibRoutes &r : ribs) {
            if (std::string_view(r.afi) != afi)
                continue;
            Shape rib = inner(r.rib, {inner("routes", {route_shape(afi, r.routes)}),
                                               inner("num-routes", {leaf("num-routes", "0")})});
            (std::string_view(r.rib) == "loc-rib" ? afi_kids : adj).push_back(std::move(rib));
        }
        if (!adj.empty()) {
            adj.push_back(leaf("neighbor-address", "192.0.2.2"));
            afi_kids.push_back(inner("open-config-neighbors", {inner("open-config-neighbor", std::move(adj))}));
        }
        if (!afi_kids.empty())
            afis.push_back(inner(afi, std::move(afi_kids)));
    }
    return inner("oc-bgp", {inner("bgp-rib", {inner("afi-safi-table", std::move(afis))})});
}

// The IPv4 Loc-RIB alone.
inline Shape loc_rib_shape(uint32_t routes) { return rib_tree_shape({{"ipv4-unicast", "loc-rib", routes}}); }

// Every RIB of both AFIs, `per_rib` routes each: all ten route levels.
inline Shape all_levels_shape(uint32_t per_rib) {
    std::vector<RibRoutes> ribs;
    for (const char *afi : {"ipv4-unicast", "ipv6-unicast"})
        for (const char *rib : {"loc-rib", "adj-rib-in-post", "adj-rib-out-post", "adj-rib-out-pre", "adj-rib-in-pre"})
            ribs.push_back({afi, rib, per_rib});
    return rib_tree_shape(ribs);
}

// A native tree laid out from a shape in one block of records.
class SyntheticTree {
  public:
    explicit SyntheticTree(const Shape &shape) {
        const Size size = size_of(shape);
        nodes_.resize(size.nodes - 1); // all but the root
        routes_ = size.keys;
        prefixes_.resize(routes_ * kPrefixSize);
        lay(root_, shape);
    }
    SyntheticTree(const SyntheticTree &) = delete;
    SyntheticTree &operator=(const SyntheticTree &) = delete;

    zel_map_node *root() { return &root_; }
    std::size_t nodes() const { return nodes_.size() + 1; }
    std::size_t routes() const { return routes_; }

  private:
    static constexpr std::size_t kPrefixSize = 48;

    struct Size {
        std::size_t nodes, keys;
    };

    static Size size_of(const Shape &s) {
        Size size{1, s.key != Shape::none ? 1u : 0u};
        for (const Shape &k : s.kids) {
            const Size kid = size_of(k);
            size.nodes += k.copies * kid.nodes;
            size.keys += k.copies * kid.keys;
        }
        return size;
    }

    const char *prefix(Shape::Key key) {
        char *p = &prefixes_[used_prefixes_++ * kPrefixSize];
        const unsigned i = static_cast<unsigned>(used_prefixes_);
        if (key == Shape::ipv4_prefix)
            snprintf(p, kPrefixSize, "10.%u.%u.%u/32", (i >> 16) & 0xff, (i >> 8) & 0xff, i & 0xff);
        else
            snprintf(p, kPrefixSize, "2001:db8::%x:%x/128", i >> 16, i & 0xffff);
        return p;
    }

    void lay(zel_map_node &n, const Shape &s) {
        n = zel_map_node{};
        n.tag = s.tag;
        n.ns = YMAP_NATIVE_NS;
        n.value = s.key != Shape::none ? prefix(s.key) : s.value;
        n.node_flags = n.value != nullptr ? ZEL_NODE_HAS_VALUE : 0;
        if (!s.inner)
            return;
        n.node_flags |= ZEL_NODE_HAS_CHILDREN;
        std::size_t kids = 0;
        for (const Shape &k : s.kids)
            kids += k.copies;
        if (kids == 0)
            return;
        zel_map_node *block = &nodes_[used_];
        used_ += kids;
        n.children = block;
        n.child_count = static_cast<uint32_t>(kids);
        for (const Shape &k : s.kids)
            for (uint32_t c = 0; c < k.copies; c++)
                lay(*block++, k);
    }

    zel_map_node root_{};
    std::vector<zel_map_node> nodes_;
    std::vector<char> prefixes_;
    std::size_t used_ = 0, routes_ = 0, used_prefixes_ = 0;
};

} // namespace ocbgp_test

#endif
