// Cost of the native-to-OpenConfig walk, per route and per native node, over
// synthetic RIBs with the full attribute set, laid out in one block
// ("loc-rib") or scattered over the heap ("loc-rib-scattered"):
//   Library      the entry point on the null host: the library's own cost;
//   EndToEnd     the entry point on the stand-in host building the output tree;
//   DirectFloor  the library's host calls from straight-line code that tests
//                every answer as any correct walk must: what the library
//                costs beyond it is its own (bench/README.md).
// The direct floor is held to the library by floor_check, which runs first.
// Also libyang parsing the same routes' OpenConfig JSON (as the runner
// prints it), per data node, the cost of the host dispatch, and the heap
// allocations of a library walk.  After the runs a summary gives the ratios.
// --paired=ROUNDS times the library against the direct floor in paired
// rounds instead (paired.h).
#include <benchmark/benchmark.h>
#include <libyang/libyang.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "direct_floor.h"
#include "paired.h"
#include "results.h"
#include "rfc7951.h"
#include "scattered_tree.h"
#include "synthetic_rib.h"
#include "timed_walks.h"
#include "ymap_oc_bgp_api.h"
#include "zel_host.h"

namespace {

using namespace ocbgp_test;

uint32_t map_tree(zel_map_ctx *ctx, zel_map_node *root, zel_datatree *out) {
    return ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp(ctx, root, out);
}

[[noreturn]] void die(const std::string &why) {
    fprintf(stderr, "vo_bench: %s\n", why.c_str());
    exit(1);
}

// ---- the cases -----------------------------------------------------------------

constexpr const char *kEntryPoint = "ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp";

// A case's tree; `scattered`: walked in a copy scattered over the heap.
struct Walked : bench::Walked {
    Walked(const Shape &shape, bool scattered) : tree(shape) {
        if (scattered)
            scattered_copy = std::make_unique<ScatteredTree>(*tree.root());
    }
    zel_map_node *root() override { return scattered_copy ? scattered_copy->root() : tree.root(); }
    double entries() const override { return static_cast<double>(tree.routes()); }
    void set_rates(benchmark::State &state) const override {
        state.counters["routes"] = static_cast<double>(tree.routes());
        state.counters["nodes"] = static_cast<double>(tree.nodes());
        bench::set_rate(state, "t/route", static_cast<double>(tree.routes()));
        bench::set_rate(state, "t/node", static_cast<double>(tree.nodes()));
    }

    SyntheticTree tree;
    std::unique_ptr<ScatteredTree> scattered_copy;
};

// Without end to end where the stand-in host's output tree would not fit:
// that of 1M routes alone takes 10 GB.
std::string vo_case(const std::string &name, Shape shape, bool end_to_end, bench::DirectFloor direct,
             bool scattered = false) {
    auto make = [shape = std::move(shape), scattered]() -> std::unique_ptr<bench::Walked> {
        return std::make_unique<Walked>(shape, scattered);
    };
    void (*as_made)(zel::Host &) = [](zel::Host &) {};
    bench::register_walks(name, map_tree, make, end_to_end ? as_made : nullptr, direct);
    return name;
}

// The Loc-RIB's routes in both layouts, each through the library, the
// direct floor and the other build if any.
bench::PairedCase paired_loc_rib(uint32_t routes, const bench::EntryPoints &libraries) {
    bench::PairedCase c;
    auto tree = std::make_shared<SyntheticTree>(loc_rib_shape(routes));
    auto scattered = std::make_shared<ScatteredTree>(*tree->root());
    c.keep = {tree, scattered};
    c.entries = routes;
    const auto in_block = bench::add_tree_walks(c, "contiguous", tree->root(), libraries, bench::direct_vo_loc_rib);
    const auto apart = bench::add_tree_walks(c, "scattered", scattered->root(), libraries, bench::direct_vo_loc_rib);
    c.ratios.push_back({apart.library, in_block.library});
    c.ratios.push_back({apart.direct, in_block.direct});
    return c;
}

// ---- libyang reference -------------------------------------------------------------

struct LyCtx {
    ly_ctx *ctx = nullptr;
    LyCtx() {
        if (ly_ctx_new(OCBGP_YANG_DIR, 0, &ctx) != LY_SUCCESS)
            die(std::string("cannot open ") + OCBGP_YANG_DIR);
        // The AFI-SAFI identities are named in data: their module must be implemented.
        for (const char *module : {"openconfig-rib-bgp", "openconfig-bgp-types"})
            if (ly_ctx_load_module(ctx, module, nullptr, nullptr) == nullptr)
                die(std::string("cannot load ") + module + " from " + OCBGP_YANG_DIR);
    }
    ~LyCtx() { ly_ctx_destroy(ctx); }
};

struct OcJson {
    std::string text;
    std::size_t nodes = 0; // data nodes libyang makes of it
};

// The routes' OpenConfig JSON as the runner prints it, and its node count.
const OcJson &oc_json(LyCtx &ly, uint32_t routes) {
    static std::map<uint32_t, OcJson> made;
    OcJson &j = made[routes];
    if (!j.text.empty())
        return j;
    SyntheticTree tree(loc_rib_shape(routes));
    zel::Host host;
    host.recording = false;
    host.ctx()->trace_on = 0;
    if (map_tree(host.ctx(), tree.root(), host.out()) != 0)
        die("the walk failed");
    j.text = zel::OcModel(OCBGP_YANG_DIR).print(host.out_root(), zel::OcModel::Format::json);
    lyd_node *top = nullptr;
    if (lyd_parse_data_mem(ly.ctx, j.text.c_str(), LYD_JSON, LYD_PARSE_ONLY, 0, &top) != LY_SUCCESS)
        die(std::string("libyang cannot read the printed JSON: ") + ly_errmsg(ly.ctx));
    for (const lyd_node *sibling = top; sibling != nullptr; sibling = sibling->next) {
        const lyd_node *elem;
        LYD_TREE_DFS_BEGIN(sibling, elem) {
            j.nodes++;
            LYD_TREE_DFS_END(sibling, elem);
        }
    }
    lyd_free_all(top);
    return j;
}

void bm_libyang_parse(benchmark::State &state, uint32_t routes, uint32_t parse_options, uint32_t validate_options) {
    LyCtx ly;
    const OcJson &j = oc_json(ly, routes);
    for (auto _ : state) {
        lyd_node *tree = nullptr;
        if (lyd_parse_data_mem(ly.ctx, j.text.c_str(), LYD_JSON, parse_options, validate_options, &tree) !=
            LY_SUCCESS) {
            state.SkipWithError(ly_errmsg(ly.ctx));
            break;
        }
        state.PauseTiming();
        lyd_free_all(tree);
        state.ResumeTiming();
    }
    using C = benchmark::Counter;
    state.counters["routes"] = routes;
    state.counters["nodes"] = static_cast<double>(j.nodes);
    state.counters["t/node"] = C(static_cast<double>(j.nodes), C::kIsIterationInvariantRate | C::kInvert);
}

// ---- host dispatch ----------------------------------------------------------------

// A push and a pop of the node hierarchy through the C calls (each testing
// for a null host first) and straight into the Host: the difference bounds
// what the dispatch adds to a stand-in host call.
void bm_dispatch_through_c(benchmark::State &state) {
    zel::Host host;
    host.recording = false;
    zel_map_node n{};
    for (auto _ : state) {
        zel_map_add_to_node_hierarchy(host.ctx(), &n, ZEL_HIER_LIST);
        zel_map_remove_from_node_hierarchy(host.ctx(), &n);
    }
}

void bm_dispatch_direct(benchmark::State &state) {
    zel::Host host;
    host.recording = false;
    zel_map_node n{};
    for (auto _ : state) {
        host.hier_push(&n, ZEL_HIER_LIST);
        host.hier_pop(&n);
        benchmark::ClobberMemory();
    }
}

void bm_dispatch_null(benchmark::State &state) {
    zel::NullHost host;
    zel_map_node n{};
    for (auto _ : state) {
        zel_map_add_to_node_hierarchy(host.ctx(), &n, ZEL_HIER_LIST);
        zel_map_remove_from_node_hierarchy(host.ctx(), &n);
    }
}

// ---- summary --------------------------------------------------------------------

void print_summary(const bench::Results &r, const std::vector<std::string> &cases) {
    printf("\nper route, ns (medians)        library  end-to-end  direct floor  lib/direct\n");
    for (const std::string &c : cases) {
        const auto *a = r.find("Library/" + c), *d = r.find("DirectFloor/" + c), *e = r.find("EndToEnd/" + c);
        if (!a)
            continue;
        const double lib = a->ns("t/route"), direct = d ? d->ns("t/route") : 0.0;
        printf("%-27s %11.1f %11.1f %13.1f %11.3f\n", c.c_str(), lib, e ? e->ns("t/route") : 0.0, direct,
               d ? lib / direct : 0.0);
    }
    const auto *k10 = r.find("Library/loc-rib/10000"), *m1 = r.find("Library/loc-rib/1000000");
    if (k10 && m1)
        printf("linearity: library per route at 1M / at 10k = %.2f\n", m1->ns("t/route") / k10->ns("t/route"));
    const auto *e10 = r.find("EndToEnd/loc-rib/10000"), *e100 = r.find("EndToEnd/loc-rib/100000");
    if (e10 && e100)
        printf("linearity: end-to-end per route at 100k / at 10k = %.2f\n",
               e100->ns("t/route") / e10->ns("t/route"));
    for (const char *n : {"1000", "10000"})
        for (const char *mode : {"parse-only", "validated"}) {
            const std::string name = std::string("LibyangParse/") + mode + "/" + n;
            const auto *l = r.find(name), *lib = r.find(std::string("Library/loc-rib/") + n);
            if (l && lib)
                printf("%s: %.1f ns per OpenConfig node = %.0fx the library's %.2f ns per native node\n",
                       name.c_str(), l->ns("t/node"), l->ns("t/node") / lib->ns("t/node"), lib->ns("t/node"));
        }
    const auto *through = r.find("Dispatch/through-c"), *direct = r.find("Dispatch/direct");
    if (through && direct)
        printf("dispatch: %.2f ns per host call beyond a direct call\n", (through->ns("real") - direct->ns("real")) / 2);
    const auto *allocs = r.find("Library/loc-rib/10000");
    if (allocs)
        printf("heap allocations per library walk: %.0f\n", allocs->of("allocs"));
}

} // namespace

int main(int argc, char **argv) {
    const bench::PairedArgs paired = bench::take_paired_args(argc, argv);
    bench::require_floor_check("vo");
    if (paired.rounds != 0) {
        const bench::EntryPoints libraries = bench::entry_points(paired, kEntryPoint, map_tree);
        std::vector<std::pair<std::string, std::function<bench::PairedCase()>>> cases;
        for (uint32_t n : {1000u, 10000u, 100000u})
            cases.emplace_back("loc-rib/" + std::to_string(n), [n, libraries] { return paired_loc_rib(n, libraries); });
        bench::run_paired(cases, paired);
        return 0;
    }
    std::vector<std::string> cases;
    for (uint32_t n : {1000u, 10000u, 100000u, 1000000u})
        cases.push_back(vo_case("loc-rib/" + std::to_string(n), loc_rib_shape(n), n <= 100000,
                                bench::direct_vo_loc_rib));
    for (uint32_t n : {10000u, 100000u})
        cases.push_back(vo_case("loc-rib-scattered/" + std::to_string(n), loc_rib_shape(n), false,
                                bench::direct_vo_loc_rib, true));
    cases.push_back(vo_case("all-levels/100000", all_levels_shape(10000), true, nullptr));

    // 10k routes as asked; 1k too, as libyang slows down on long keyless lists.
    for (uint32_t n : {1000u, 10000u}) {
        const std::string routes = std::to_string(n);
        benchmark::RegisterBenchmark(("LibyangParse/parse-only/" + routes).c_str(), bm_libyang_parse, n,
                                     LYD_PARSE_ONLY | LYD_PARSE_STRICT, 0u)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("LibyangParse/validated/" + routes).c_str(), bm_libyang_parse, n,
                                     LYD_PARSE_STRICT, LYD_VALIDATE_PRESENT)->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("Dispatch/through-c", bm_dispatch_through_c);
    benchmark::RegisterBenchmark("Dispatch/direct", bm_dispatch_direct);
    benchmark::RegisterBenchmark("Dispatch/null-host", bm_dispatch_null);

    return bench::run_benchmarks(argc, argv, [&](const bench::Results &r) { print_summary(r, cases); });
}
