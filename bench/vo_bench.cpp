// Cost of the native-to-OpenConfig walk, per route and per native node, over
// synthetic RIBs with the full attribute set:
//   Library    the entry point on the null host: the library's own cost;
//   EndToEnd   the entry point on the stand-in host building the output tree;
//   FairFloor  a bare recursive walk making every host call the library
//              makes, in its order: the walk's cost beyond them is the
//              library's own overhead;
//   BareFloor  the same walk making only the adds: what any walk must pay.
// The floors are laid out before timing and held against the library by
// floor_check, which runs first.  Also libyang parsing the same routes'
// OpenConfig JSON (as the runner prints it), per data node, the cost of the
// host dispatch, and the heap allocations of a library walk.  After the runs
// a summary gives the ratios.
#include <benchmark/benchmark.h>
#include <libyang/libyang.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "alloc_count.h"
#include "floor.h"
#include "results.h"
#include "rfc7951.h"
#include "synthetic_rib.h"
#include "vo_floor.h"
#include "zel_host.h"

extern "C" uint32_t ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp(zel_map_ctx *, zel_map_node *,
                                                                          zel_datatree *);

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

struct Case {
    std::string name;
    Shape shape;
    bool end_to_end; // the stand-in host's output tree of 1M routes alone takes 10 GB
};

// A case's tree and floors, made once and kept: with random interleaving the
// cases take turns.
struct Built {
    explicit Built(const Case &c, const bench::VoSchema &schema) : tree(c.shape), floor(bench::vo_floor(c.shape, schema)) {}
    SyntheticTree tree;
    bench::Floor floor;
};

Built &built(const Case &c) {
    static const bench::VoSchema schema(YMAP_VO_HANDLERS);
    static std::map<std::string, std::unique_ptr<Built>> made;
    auto &b = made[c.name];
    if (!b)
        b = std::make_unique<Built>(c, schema);
    return *b;
}

void set_rates(benchmark::State &state, const SyntheticTree &t) {
    using C = benchmark::Counter;
    state.counters["routes"] = static_cast<double>(t.routes());
    state.counters["nodes"] = static_cast<double>(t.nodes());
    state.counters["t/route"] = C(static_cast<double>(t.routes()), C::kIsIterationInvariantRate | C::kInvert);
    state.counters["t/node"] = C(static_cast<double>(t.nodes()), C::kIsIterationInvariantRate | C::kInvert);
}

void bm_library(benchmark::State &state, const Case &c) {
    Built &b = built(c);
    zel::NullHost host;
    uint64_t allocs = 0;
    for (auto _ : state) {
        alloc_count_start();
        const uint32_t rc = map_tree(host.ctx(), b.tree.root(), host.out());
        allocs += alloc_count_stop();
        if (rc != 0) {
            state.SkipWithError("walk failed");
            break;
        }
    }
    set_rates(state, b.tree);
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
}

void bm_end_to_end(benchmark::State &state, const Case &c) {
    Built &b = built(c);
    std::optional<zel::Host> host;
    for (auto _ : state) {
        state.PauseTiming();
        host.reset();
        host.emplace();
        host->recording = false;
        host->script.should_log = false;
        host->ctx()->trace_on = 0;
        state.ResumeTiming();
        if (map_tree(host->ctx(), b.tree.root(), host->out()) != 0) {
            state.SkipWithError("walk failed");
            break;
        }
    }
    host.reset(); // the timing has stopped with the loop
    set_rates(state, b.tree);
}

template <void (*Walk)(zel_map_ctx *, zel_datatree *, zel_map_node *, const bench::Plan &),
          bench::Plan bench::Floor::*Which>
void bm_floor(benchmark::State &state, const Case &c) {
    Built &b = built(c);
    zel::NullHost host;
    for (auto _ : state)
        Walk(host.ctx(), host.out(), b.tree.root(), b.floor.*Which);
    set_rates(state, b.tree);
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

void print_summary(const bench::Results &r, const std::vector<Case> &cases) {
    printf("\nper route, ns (medians)   library  end-to-end  fair floor  bare floor  lib/fair  lib/bare\n");
    for (const Case &c : cases) {
        const auto *a = r.find("Library/" + c.name), *f = r.find("FairFloor/" + c.name),
                   *b = r.find("BareFloor/" + c.name), *e = r.find("EndToEnd/" + c.name);
        if (!a || !f || !b)
            continue;
        const double lib = a->ns("t/route");
        printf("%-22s %11.1f %11.1f %11.1f %11.1f %9.3f %9.2f\n", c.name.c_str(), lib, e ? e->ns("t/route") : 0.0,
               f->ns("t/route"), b->ns("t/route"), lib / f->ns("t/route"), lib / b->ns("t/route"));
        const bench::CallCounts calls = bench::calls_of(built(c).floor.fair);
        const double routes = static_cast<double>(built(c).tree.routes());
        std::map<std::string, uint64_t> by_name;
        for (int k = 0; k < bench::Step::kinds; k++)
            by_name[bench::name_of(static_cast<bench::Step::Kind>(k))] += calls.of[k];
        printf("%-22s host calls per route %.1f:", "", static_cast<double>(calls.total()) / routes);
        for (const auto &[name, n] : by_name)
            if (n != 0)
                printf(" %s %.1f", name.c_str(), static_cast<double>(n) / routes);
        printf("\n");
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
    bench::require_floor_check("vo");
    std::vector<Case> cases;
    for (uint32_t n : {1000u, 10000u, 100000u, 1000000u})
        cases.push_back({"loc-rib/" + std::to_string(n), loc_rib_shape(n), n <= 100000});
    cases.push_back({"all-levels/100000", all_levels_shape(10000), true});

    for (const Case &c : cases) {
        const auto unit = benchmark::kMillisecond;
        benchmark::RegisterBenchmark(("Library/" + c.name).c_str(), bm_library, c)->Unit(unit);
        if (c.end_to_end)
            benchmark::RegisterBenchmark(("EndToEnd/" + c.name).c_str(), bm_end_to_end, c)->Unit(unit);
        benchmark::RegisterBenchmark(("FairFloor/" + c.name).c_str(),
                                     bm_floor<bench::fair_walk, &bench::Floor::fair>, c)->Unit(unit);
        benchmark::RegisterBenchmark(("BareFloor/" + c.name).c_str(),
                                     bm_floor<bench::bare_walk, &bench::Floor::bare>, c)->Unit(unit);
    }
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

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::Results results;
    benchmark::RunSpecifiedBenchmarks(&results);
    print_summary(results, cases);
    benchmark::Shutdown();
    return 0;
}
