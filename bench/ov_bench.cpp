// Cost of the OpenConfig-to-native walk, per entry named, over three kinds of
// request:
//   bgp-rib       bgp-rib given without children: the whole native tree;
//   routes/N      N IPv4 Loc-RIB routes, each named by its prefix: a content
//                 match, so each entry, then one whole route;
//   neighbors/M   M IPv4 neighbors, each by its key alone: each expanded
//                 whole but for its key.
// Routes also in a request scattered over the heap ("routes-scattered").
// Each through:
//   Library      the entry point on the null host: the library's own cost;
//   EndToEnd     the entry point on the stand-in host building the native tree;
//   DirectFloor  the library's host calls from straight-line code that tests
//                every answer as any correct walk must: what the library
//                costs beyond it is its own (bench/README.md).
// The direct floor is held to the library by floor_check, which runs first.
// After the runs a summary gives the ratios.  --paired=ROUNDS times the
// library against the direct floor in paired rounds instead (paired.h).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "direct_floor.h"
#include "native_tree.h"
#include "ov_requests.h"
#include "paired.h"
#include "results.h"
#include "scattered_tree.h"
#include "timed_walks.h"
#include "ymap_oc_bgp_api.h"
#include "zel_host.h"

namespace {

constexpr const char *kEntryPoint = "ymap_ov_oc_rib_openconfigribbgp_lvla_bgprib";

// A case's request tree; `scattered`: walked in a copy scattered over the heap.
struct Walked : bench::Walked {
    Walked(bench::OvRequest r, bool scattered) : request(std::move(r)), tree(request.description) {
        if (scattered)
            scattered_copy = std::make_unique<ocbgp_test::ScatteredTree>(*tree.root());
    }
    zel_map_node *root() override { return scattered_copy ? scattered_copy->root() : tree.root(); }
    double entries() const override { return request.entries; }
    void set_rates(benchmark::State &state) const override {
        state.counters["entries"] = request.entries;
        bench::set_rate(state, "t/entry", request.entries);
    }

    bench::OvRequest request;
    ocbgp_test::Tree tree;
    std::unique_ptr<ocbgp_test::ScatteredTree> scattered_copy;
};

struct Case {
    std::string name;
    uint32_t entries;
};

// The stand-in host knows the AFI-SAFI of the request only when told.
void name_the_afi(zel::Host &host) {
    host.script.node_info["/bgp-rib/afi-safis/afi-safi|afi-safi-name"] = {0, std::string("IPV4_UNICAST")};
}

using Request = bench::OvRequest (*)(uint32_t);

bench::OvRequest whole_bgp_rib(uint32_t) { return bench::whole_bgp_rib(); }

Case ov_case(const std::string &name, uint32_t entries, Request request, bench::DirectFloor direct,
             bool scattered = false) {
    auto make = [entries, request, scattered]() -> std::unique_ptr<bench::Walked> {
        return std::make_unique<Walked>(request(entries), scattered);
    };
    bench::register_walks(name, ymap_ov_oc_rib_openconfigribbgp_lvla_bgprib, make, scattered ? nullptr : name_the_afi,
                          direct);
    return {name, entries};
}

// The request as laid out (and, if `scattered`, scattered over the heap),
// each through the library, the direct floor and the other build if any.
bench::PairedCase paired_request(const bench::EntryPoints &libraries, uint32_t entries, Request request,
                                 bench::DirectFloor direct, bool scattered) {
    bench::PairedCase c;
    auto r = std::make_shared<bench::OvRequest>(request(entries));
    auto tree = std::make_shared<ocbgp_test::Tree>(r->description);
    c.keep = {r, tree};
    c.entries = r->entries;
    const auto in_block = bench::add_tree_walks(c, "contiguous", tree->root(), libraries, direct);
    if (scattered) {
        auto apart = std::make_shared<ocbgp_test::ScatteredTree>(*tree->root());
        c.keep.push_back(apart);
        const auto w = bench::add_tree_walks(c, "scattered", apart->root(), libraries, direct);
        c.ratios.push_back({w.library, in_block.library});
        c.ratios.push_back({w.direct, in_block.direct});
    }
    return c;
}

void print_summary(const bench::Results &r, const std::vector<Case> &cases) {
    printf("\nper entry, ns (medians)      library  end-to-end  direct floor  lib/direct  heap allocations a walk\n");
    for (const Case &c : cases) {
        const auto *a = r.find("Library/" + c.name), *f = r.find("DirectFloor/" + c.name),
                   *e = r.find("EndToEnd/" + c.name);
        if (!a || !f)
            continue;
        printf("%-25s %11.1f %11.1f %13.1f %11.3f %24.0f\n", c.name.c_str(), a->ns("t/entry"),
               e ? e->ns("t/entry") : 0.0, f->ns("t/entry"), a->ns("t/entry") / f->ns("t/entry"), a->of("allocs"));
    }
    for (const char *kind : {"routes", "neighbors"}) {
        const Case *small = nullptr, *large = nullptr;
        for (const Case &c : cases)
            if (c.name.starts_with(std::string(kind) + "/")) {
                if (c.entries == 1000)
                    small = &c;
                if (!large || c.entries > large->entries)
                    large = &c;
            }
        const auto *s = small ? r.find("Library/" + small->name) : nullptr;
        const auto *l = large ? r.find("Library/" + large->name) : nullptr;
        if (s && l && s != l)
            printf("linearity: library per entry at %s / at %s = %.2f\n", large->name.c_str(), small->name.c_str(),
                   l->ns("t/entry") / s->ns("t/entry"));
    }
}

} // namespace

int main(int argc, char **argv) {
    const bench::PairedArgs paired = bench::take_paired_args(argc, argv);
    bench::require_floor_check("ov");
    if (paired.rounds != 0) {
        const bench::EntryPoints e =
            bench::entry_points(paired, kEntryPoint, ymap_ov_oc_rib_openconfigribbgp_lvla_bgprib);
        std::vector<std::pair<std::string, std::function<bench::PairedCase()>>> cases;
        cases.emplace_back("bgp-rib",
                           [e] { return paired_request(e, 1, whole_bgp_rib, bench::direct_ov_bgp_rib, false); });
        for (uint32_t n : {1000u, 10000u, 100000u})
            cases.emplace_back("routes/" + std::to_string(n),
                               [e, n] { return paired_request(e, n, bench::loc_rib_routes, bench::direct_ov_routes, true); });
        for (uint32_t m : {1u, 100u, 1000u})
            cases.emplace_back("neighbors/" + std::to_string(m), [e, m] {
                return paired_request(e, m, bench::ipv4_neighbors, bench::direct_ov_neighbors, true);
            });
        bench::run_paired(cases, paired);
        return 0;
    }
    std::vector<Case> cases = {ov_case("bgp-rib", 1, whole_bgp_rib, bench::direct_ov_bgp_rib)};
    for (uint32_t n : {1u, 1000u, 10000u, 100000u})
        cases.push_back(ov_case("routes/" + std::to_string(n), n, bench::loc_rib_routes, bench::direct_ov_routes));
    cases.push_back(ov_case("routes-scattered/100000", 100000, bench::loc_rib_routes, bench::direct_ov_routes, true));
    for (uint32_t m : {1u, 100u, 1000u})
        cases.push_back(ov_case("neighbors/" + std::to_string(m), m, bench::ipv4_neighbors, bench::direct_ov_neighbors));

    return bench::run_benchmarks(argc, argv, [&](const bench::Results &r) { print_summary(r, cases); });
}
