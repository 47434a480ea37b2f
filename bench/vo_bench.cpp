// Cost of the native-to-OpenConfig walk, per route and per native node, over
// synthetic RIBs with the full attribute set:
//   Library   the entry point on the null host: the library's own cost;
//   EndToEnd  the entry point on the stand-in host building the output tree;
//   Floor     a bare recursive walk making the same adds with paths worked
//             out before timing, on the null host: what any walk must pay.
// Also libyang parsing the same routes' OpenConfig JSON (as the runner
// prints it), per data node, the cost of the host dispatch, and the heap
// allocations of a library walk.
// After the runs a summary gives the ratios.
#include <benchmark/benchmark.h>
#include <libyang/libyang.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "alloc_count.h"
#include "rfc7951.h"
#include "synthetic_rib.h"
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

// ---- the floor ---------------------------------------------------------------

// One add the library makes for a node.
struct Add {
    std::string path;
    bool with_value; // the node's own value
    const char *fixed_value;
    uint32_t multi;
};

// What the floor does at a node of a shape, and at its children, kid by kid.
struct Plan {
    std::vector<Add> adds;
    std::vector<Plan> kids;
    std::vector<uint32_t> copies;
};

// The handler list: native path -> binding and OpenConfig target.
struct Binding {
    std::string binding, target;
};

std::map<std::string, Binding> read_handler_list() {
    std::ifstream in(YMAP_VO_HANDLERS);
    if (!in)
        die(std::string("cannot read ") + YMAP_VO_HANDLERS);
    std::map<std::string, Binding> list;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string path, kind, handler, binding, target;
        if (f >> path >> kind >> handler >> binding >> target)
            list[path] = {binding, target};
    }
    return list;
}

std::string parent_of(const std::string &path) { return path.substr(0, path.rfind('/')); }

// The adds of each family, as its routine makes them on success.
Plan plan_of(const Shape &s, const std::string &native, const std::map<std::string, Binding> &list) {
    Plan p;
    const auto it = list.find(native);
    if (it == list.end())
        die("no handler for " + native);
    const Binding &b = it->second;
    const bool childless = s.kids.empty();
    if (b.binding == "override-afi") {
        const std::string entry = parent_of(b.target);
        const char *identity = s.tag == std::string("ipv4-unicast") ? "IPV4_UNICAST" : "IPV6_UNICAST";
        p.adds.push_back({entry, false, nullptr, 1});
        p.adds.push_back({entry + "/afi-safi-name", false, identity, 0});
        if (childless)
            p.adds.push_back({b.target, false, nullptr, 0});
    } else if (b.binding == "container" && childless) {
        p.adds.push_back({b.target, false, nullptr, 0});
    } else if (b.binding == "list") {
        p.adds.push_back({b.target, false, nullptr, 1});
    } else if (b.binding == "value") {
        p.adds.push_back({b.target, true, nullptr, 0});
    } else if (b.binding == "leaf-list" || b.binding == "override-value") {
        p.adds.push_back({b.target, true, nullptr, 1});
    }
    for (const Shape &k : s.kids) {
        p.kids.push_back(plan_of(k, native + "/" + k.tag, list));
        p.copies.push_back(k.copies);
    }
    return p;
}

void floor_walk(zel_map_ctx *ctx, zel_datatree *out, zel_map_node *n, const Plan &p) {
    for (const Add &a : p.adds)
        zel_map_datatree_add_path_flagged(ctx, out, a.path.c_str(), YMAP_OC_RIB_BGP_NS,
                                          a.with_value ? n->value : a.fixed_value, nullptr, nullptr,
                                          a.multi, 0);
    zel_map_node *child = n->children;
    for (std::size_t k = 0; k < p.kids.size(); k++)
        for (uint32_t c = 0; c < p.copies[k]; c++)
            floor_walk(ctx, out, child++, p.kids[k]);
}

// ---- the cases -----------------------------------------------------------------

struct Case {
    std::string name;
    std::function<Shape()> shape;
};

Shape loc_rib(uint32_t routes) { return rib_tree_shape({{"ipv4-unicast", "loc-rib", routes}}); }

// One tree at a time: the 1M-route tree alone takes gigabytes.
struct Built {
    std::string name;
    std::unique_ptr<SyntheticTree> tree;
    Plan plan;
} g_built;

const std::map<std::string, Binding> &handler_list() {
    static const auto list = read_handler_list();
    return list;
}

Built &built(const Case &c) {
    if (g_built.name != c.name) {
        g_built.tree.reset();
        const Shape s = c.shape();
        g_built.tree = std::make_unique<SyntheticTree>(s);
        g_built.plan = plan_of(s, std::string("/") + s.tag, handler_list());
        g_built.name = c.name;
    }
    return g_built;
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
        const uint32_t rc = map_tree(host.ctx(), b.tree->root(), host.out());
        allocs += alloc_count_stop();
        if (rc != 0) {
            state.SkipWithError("walk failed");
            break;
        }
    }
    set_rates(state, *b.tree);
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
        if (map_tree(host->ctx(), b.tree->root(), host->out()) != 0) {
            state.SkipWithError("walk failed");
            break;
        }
    }
    host.reset(); // the timing has stopped with the loop
    set_rates(state, *b.tree);
}

void bm_floor(benchmark::State &state, const Case &c) {
    Built &b = built(c);
    zel::NullHost host;
    for (auto _ : state)
        floor_walk(host.ctx(), host.out(), b.tree->root(), b.plan);
    set_rates(state, *b.tree);
}

// The floor must make the library's adds, in the library's order.
void check_floor_matches_library(const Case &c) {
    const Shape s = c.shape();
    SyntheticTree tree(s);
    const Plan plan = plan_of(s, std::string("/") + s.tag, handler_list());
    auto adds_of = [](const zel::Host &h) {
        std::vector<std::string> out;
        for (const zel::AddCall &a : h.adds())
            out.push_back(a.path + " " + a.ns.value_or("null") + " " + a.value.value_or("null") + " " +
                          std::to_string(a.multi));
        return out;
    };
    zel::Host lib, floor;
    lib.ctx()->trace_on = floor.ctx()->trace_on = 0;
    if (map_tree(lib.ctx(), tree.root(), lib.out()) != 0)
        die(c.name + ": the walk failed");
    floor_walk(floor.ctx(), floor.out(), tree.root(), plan);
    if (adds_of(lib) != adds_of(floor))
        die(c.name + ": the floor makes other adds than the library");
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
    SyntheticTree tree(loc_rib(routes));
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

// Keeps each run's time per route and per node for the summary; with
// --benchmark_repetitions, the median of the repetitions.
class Summary : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &r : runs)
            if (!r.error_occurred && (r.run_type == Run::RT_Iteration || r.aggregate_name == "median")) {
                auto get = [&](const char *k) {
                    const auto it = r.counters.find(k);
                    return it != r.counters.end() ? static_cast<double>(it->second) : 0.0;
                };
                results_[r.run_name.function_name] = {get("t/route") * 1e9, get("t/node") * 1e9,
                                                      r.GetAdjustedRealTime()};
            }
        ConsoleReporter::ReportRuns(runs);
    }

    void print(const std::vector<Case> &cases) const {
        printf("\nper route / per native node, ns   (a) library  (b) end-to-end  (c) floor   a/c\n");
        for (const Case &c : cases) {
            const auto a = find("Library/" + c.name), b = find("EndToEnd/" + c.name), f = find("Floor/" + c.name);
            if (!a || !b || !f)
                continue;
            printf("%-22s route %9.1f %13.1f %11.1f %6.2f\n", c.name.c_str(), a->route_ns, b->route_ns,
                   f->route_ns, a->route_ns / f->route_ns);
            printf("%-22s node  %9.2f %13.2f %11.2f\n", "", a->node_ns, b->node_ns, f->node_ns);
        }
        const auto k10 = find("Library/loc-rib/10000"), m1 = find("Library/loc-rib/1000000");
        if (k10 && m1)
            printf("linearity: library per route at 1M / at 10k = %.2f\n", m1->route_ns / k10->route_ns);
        const auto e10 = find("EndToEnd/loc-rib/10000"), e1 = find("EndToEnd/loc-rib/1000000");
        if (e10 && e1)
            printf("linearity: end-to-end per route at 1M / at 10k = %.2f\n", e1->route_ns / e10->route_ns);
        for (const char *n : {"1000", "10000"})
            for (const char *mode : {"parse-only", "validated"}) {
                const std::string name = std::string("LibyangParse/") + mode + "/" + n;
                const auto l = find(name), lib = find(std::string("Library/loc-rib/") + n);
                if (l && lib)
                    printf("%s: %.1f ns per OpenConfig node = %.0fx the library's %.2f ns per native node\n",
                           name.c_str(), l->node_ns, l->node_ns / lib->node_ns, lib->node_ns);
            }
        const auto through = find("Dispatch/through-c"), direct = find("Dispatch/direct");
        if (through && direct)
            printf("dispatch: %.2f ns per host call beyond a direct call\n",
                   (through->real_ns - direct->real_ns) / 2);
    }

  private:
    struct Result {
        double route_ns, node_ns, real_ns;
    };
    std::optional<Result> find(const std::string &name) const {
        const auto it = results_.find(name);
        return it != results_.end() ? std::optional<Result>(it->second) : std::nullopt;
    }
    std::map<std::string, Result> results_;
};

} // namespace

int main(int argc, char **argv) {
    std::vector<Case> cases;
    for (uint32_t n : {1000u, 10000u, 100000u, 1000000u})
        cases.push_back({"loc-rib/" + std::to_string(n), [n] { return loc_rib(n); }});
    cases.push_back({"all-levels/100000", [] { return all_levels_shape(10000); }});

    check_floor_matches_library({"loc-rib", [] { return loc_rib(3); }});
    check_floor_matches_library({"all-levels", [] { return all_levels_shape(2); }});

    for (const Case &c : cases) {
        benchmark::RegisterBenchmark(("Library/" + c.name).c_str(), bm_library, c)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("EndToEnd/" + c.name).c_str(), bm_end_to_end, c)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Floor/" + c.name).c_str(), bm_floor, c)->Unit(benchmark::kMillisecond);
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
    Summary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);
    summary.print(cases);
    benchmark::Shutdown();
    return 0;
}
