// Handlers share no writable data and take no lock: eight threads mapping at
// once, in both directions, each with its own host, context, request and
// trees, get what one thread alone gets.  Run under ThreadSanitizer (tsan
// preset) this also shows no race.
#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "native_tree.h"
#include "rfc7951.h"
#include "synthetic_rib.h"
#include "ymap_oc_bgp_api.h"
#include "zel_host.h"

namespace {

using namespace ocbgp_test;
using req::N;
using req::S;
using req::V;

struct Outcome {
    uint32_t result = 0;
    std::vector<std::string> paths, calls, log_texts;
    std::size_t trace_lines = 0;
};

using EntryPoint = uint32_t (*)(zel_map_ctx *, zel_map_node *, zel_datatree *);

// A tree of this thread's own, mapped on a host of its own, every host call
// listed, logged and traced, so that every shared road is taken.
Outcome map_on_own_host(EntryPoint entry, zel::Host &host, zel_map_node *root) {
    Outcome o;
    o.result = entry(host.ctx(), root, host.out());
    o.paths = host.out_paths();
    o.calls = host.calls();
    for (const auto &l : host.logs())
        o.log_texts.push_back(l.text.substr(l.text.find(',')));
    o.trace_lines = host.trace().size();
    return o;
}

Outcome map_native(zel_map_node *root) {
    zel::Host host;
    return map_on_own_host(ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp, host, root);
}

// ---- native to OpenConfig ------------------------------------------------------

// The bundled sample: both AFIs, the Loc-RIB and the Adj-RIBs.
Outcome map_sample() {
    const auto tree = zel::JsonTree::from_file(OCBGP_SAMPLE);
    return map_native(&tree->top()[0]);
}

// Every RIB of both AFIs with several routes each: longer walks, more overlap.
Outcome map_synthetic() {
    SyntheticTree tree(all_levels_shape(4));
    return map_native(tree.root());
}

// ---- OpenConfig to native ------------------------------------------------------

NodeDescription ipv4_afi_safi(std::vector<NodeDescription> kids) {
    kids.insert(kids.begin(), req::afi_safi_name("IPV4_UNICAST"));
    return N("bgp-rib", {N("afi-safis", {N("afi-safi", std::move(kids))})});
}

NodeDescription ipv4_loc_rib(NodeDescription routes) {
    return ipv4_afi_safi({N("ipv4-unicast", {N("loc-rib", {std::move(routes)})})});
}

// A request on a host that knows the AFI-SAFI asked for, as the framework
// would, and pushes a record of two routes when the first route entry of
// any RIB is added, so that the input-tree stack is taken too.
Outcome map_request(const NodeDescription &request) {
    Tree tree(request);
    Tree record(N("record", {N("route", {V("prefix", "192.0.2.0/24"), S("best-path")}), N("route", {S("prefix")})}));
    zel::Host host;
    host.script.node_info["/bgp-rib/afi-safis/afi-safi|afi-safi-name"] = {0, std::string("IPV4_UNICAST")};
    bool pushed = false;
    host.script.on_call = [&](zel::Host &h, const std::string &line) {
        if (!pushed && line.starts_with("add ") && line.find("/routes/route ns=") != std::string::npos) {
            pushed = true;
            h.itree_push(record.root()->children, record.root()->child_count, nullptr);
        }
    };
    Outcome o = map_on_own_host(ymap_ov_oc_rib_openconfigribbgp_lvla_bgprib, host, tree.root());
    EXPECT_TRUE(pushed);
    return o;
}

Outcome map_loc_rib_routes() { return map_request(ipv4_loc_rib(N("routes"))); }

// No children: the whole model, both AFIs and every RIB, expanded.
Outcome map_whole_bgp_rib() { return map_request(N("bgp-rib")); }

Outcome map_prefix_match() { return map_request(ipv4_loc_rib(N("routes", {N("route", {V("prefix", "10.0.0.0/8")})}))); }

Outcome map_neighbor_by_key() {
    return map_request(
        ipv4_afi_safi({N("ipv4-unicast", {N("neighbors", {N("neighbor", {V("neighbor-address", "192.0.2.7")})})})}));
}

Outcome map_replaced_aggregator() {
    return map_request(ipv4_loc_rib(N("routes", {N("route", {V("prefix", "10.0.0.0/8"),
                                                             N("attributes", {with_operation(N("aggregator", {S("as")}),
                                                                                             ZEL_OP_REPLACE)})})})));
}

// ---- eight threads ---------------------------------------------------------------

struct Job {
    const char *name;
    Outcome (*map)();
};

void expect_same(const Outcome &o, const Outcome &alone) {
    EXPECT_EQ(o.result, alone.result);
    EXPECT_EQ(o.paths, alone.paths);
    EXPECT_EQ(o.calls, alone.calls);
    EXPECT_EQ(o.log_texts, alone.log_texts);
    EXPECT_EQ(o.trace_lines, alone.trace_lines);
}

// Every thread maps every job a few rounds, each thread starting at a job
// of its own, so that different jobs run side by side.
void expect_same_on_eight_threads(const std::vector<Job> &jobs) {
    std::vector<Outcome> alone;
    for (const Job &j : jobs) {
        alone.push_back(j.map());
        EXPECT_EQ(alone.back().result, 0u) << j.name;
        EXPECT_FALSE(alone.back().paths.empty()) << j.name;
    }
    constexpr int kThreads = 8, kRounds = 3;
    const std::size_t runs = jobs.size() * kRounds;
    std::vector<std::vector<Outcome>> got(kThreads, std::vector<Outcome>(runs));
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++)
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (std::size_t i = 0; i < runs; i++) {
                const std::size_t round = i / jobs.size(), job = (t + i) % jobs.size();
                got[t][round * jobs.size() + job] = jobs[job].map();
            }
        });
    for (auto &th : threads)
        th.join();

    for (int t = 0; t < kThreads; t++)
        for (std::size_t i = 0; i < runs; i++) {
            const std::size_t job = i % jobs.size();
            SCOPED_TRACE(std::string(jobs[job].name) + ", thread " + std::to_string(t) + " round " +
                         std::to_string(i / jobs.size()));
            expect_same(got[t][i], alone[job]);
        }
}

TEST(VoThreads, EightThreadsAtOnceMapAsOneDoes) {
    const Job trees[] = {{"bundled sample", map_sample}, {"every RIB, four routes each", map_synthetic}};
    for (const Job &t : trees) {
        SCOPED_TRACE(t.name);
        expect_same_on_eight_threads({t});
    }
}

TEST(BothDirectionsThreads, EightThreadsMappingBothWaysAtOnceMapAsOneDoes) {
    expect_same_on_eight_threads({{"native: bundled sample", map_sample},
                                  {"request: IPv4 Loc-RIB routes", map_loc_rib_routes},
                                  {"request: whole bgp-rib", map_whole_bgp_rib},
                                  {"request: prefix content match", map_prefix_match},
                                  {"request: neighbor by key", map_neighbor_by_key},
                                  {"request: aggregator replaced", map_replaced_aggregator}});
}

} // namespace
