// Cost of what ocbgp-map does around the walks, over synthetic IPv4 Loc-RIBs
// of one route list, each route with the full attribute set:
//   Read            a native tree's RFC 7951 text read into input records;
//   PrintTyped      the OpenConfig output tree typed against the model and
//                   printed as JSON, not validated by libyang;
//   PrintValidated  the same, validated by libyang as well, which builds its
//                   keyless route list in time growing with its square;
//   NativePrint     the native tree of a request naming each route by its
//                   prefix (ocbgp-map ov) printed as JSON.
// Time per route stays flat where a stage is linear; each benchmark fits its
// complexity over the sizes it runs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "native_json.h"
#include "rfc7951.h"
#include "synthetic_rib.h"
#include "ymap_oc_bgp_api.h"
#include "zel_host.h"

namespace {

using namespace ocbgp_test;

[[noreturn]] void die(const std::string &why) {
    fprintf(stderr, "runner_bench: %s\n", why.c_str());
    exit(1);
}

// n's children as the members of a JSON object; siblings of one tag make one
// array when there are several.
void members(std::string &out, const zel_map_node &n) {
    out += '{';
    for (uint32_t i = 0, end; i < n.child_count; i = end) {
        const zel_map_node &c = n.children[i];
        for (end = i + 1; end < n.child_count && strcmp(n.children[end].tag, c.tag) == 0;)
            end++;
        out += (i != 0 ? ",\"" : "\"") + std::string(c.tag) + "\":";
        if (end - i > 1)
            out += '[';
        for (uint32_t k = i; k < end; k++) {
            if (k != i)
                out += ',';
            const zel_map_node &e = n.children[k];
            if ((e.node_flags & ZEL_NODE_HAS_CHILDREN) != 0)
                members(out, e);
            else
                out.append("\"").append(e.value != nullptr ? e.value : "").append("\"");
        }
        if (end - i > 1)
            out += ']';
    }
    out += '}';
}

// The native document of a Loc-RIB of `routes` routes.
std::string native_text(uint32_t routes) {
    SyntheticTree tree(rib_tree_shape({{"ipv4-unicast", "loc-rib", routes}}));
    std::string text = "{\"Norvane-Velanos-ipv4-bgp-oc-oper:oc-bgp\":";
    members(text, *tree.root());
    return text + "}";
}

// A request naming `routes` IPv4 Loc-RIB routes by their prefixes.
std::string request_text(uint32_t routes) {
    std::string text = R"({"openconfig-rib-bgp:bgp-rib": {"afi-safis": {"afi-safi": [{"afi-safi-name": )"
                       R"("openconfig-bgp-types:IPV4_UNICAST", "ipv4-unicast": {"loc-rib": {"routes": {"route": [)";
    for (uint32_t i = 0; i < routes; i++) {
        char prefix[48];
        snprintf(prefix, sizeof prefix, "%s{\"prefix\": \"10.%u.%u.%u/32\"}", i != 0 ? "," : "", (i >> 16) & 0xff,
                 (i >> 8) & 0xff, i & 0xff);
        text += prefix;
    }
    return text + "]}}}}]}}}";
}

const zel::OcModel &model() {
    static const zel::OcModel m;
    return m;
}

void per_route(benchmark::State &state) {
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

void BM_Read(benchmark::State &state) {
    const std::string text = native_text(static_cast<uint32_t>(state.range(0)));
    for (auto _ : state) {
        zel::JsonTree tree(text, zel::JsonTree::Mode::data_tree, &zel::native_schema());
        benchmark::DoNotOptimize(tree.top().data());
    }
    per_route(state);
}

// The OpenConfig tree the walk makes of a Loc-RIB, on a host that lives as
// long as the benchmark.
struct VoOutput {
    explicit VoOutput(uint32_t routes) : tree(rib_tree_shape({{"ipv4-unicast", "loc-rib", routes}})) {
        host.recording = false;
        host.ctx()->trace_on = 0;
        if (ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp(host.ctx(), tree.root(), host.out()) != 0)
            die("the walk failed");
    }
    SyntheticTree tree;
    zel::Host host;
};

void print_oc(benchmark::State &state, std::size_t validate_up_to) {
    const VoOutput vo(static_cast<uint32_t>(state.range(0)));
    std::string text;
    for (auto _ : state) {
        text.clear();
        zel::TextOutput out(text);
        model().print(vo.host.out_root(), {zel::OcModel::Format::json, validate_up_to}, out);
        benchmark::DoNotOptimize(text.data());
    }
    per_route(state);
}

void BM_PrintTyped(benchmark::State &state) { print_oc(state, 0); }
void BM_PrintValidated(benchmark::State &state) { print_oc(state, zel::OcModel::kAlwaysValidate); }

void BM_NativePrint(benchmark::State &state) {
    zel::JsonTree request(request_text(static_cast<uint32_t>(state.range(0))), zel::JsonTree::Mode::request);
    zel::Host host;
    host.recording = false;
    host.ctx()->trace_on = 0;
    host.set_request_tree(&request.top()[0]);
    host.multi_instance = zel::native_multi_instance;
    if (ymap_ov_oc_rib_openconfigribbgp_lvla_bgprib(host.ctx(), &request.top()[0], host.out()) != 0)
        die("the walk failed");
    std::string text;
    for (auto _ : state) {
        text.clear();
        zel::TextOutput out(text);
        zel::print_native(host.out_root(), out);
        benchmark::DoNotOptimize(text.data());
    }
    per_route(state);
}

BENCHMARK(BM_Read)->Arg(5000)->Arg(50000)->Arg(200000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintTyped)->Arg(5000)->Arg(50000)->Arg(200000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintValidated)->Arg(2500)->Arg(5000)->Arg(10000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NativePrint)->Arg(5000)->Arg(50000)->Arg(200000)->Complexity()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
