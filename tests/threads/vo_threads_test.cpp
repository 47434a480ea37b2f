// Handlers share no writable data and take no lock: eight threads mapping at
// once, each with its own host, request and trees, get what one thread alone
// gets.  Run under ThreadSanitizer (tsan preset) this also shows no race.
#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "rfc7951.h"
#include "synthetic_rib.h"
#include "zel_host.h"

extern "C" uint32_t ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp(zel_map_ctx *, zel_map_node *,
                                                                          zel_datatree *);

namespace {

using namespace ocbgp_test;

struct Outcome {
    uint32_t result = 0;
    std::vector<std::string> paths, calls, log_texts;
    std::size_t trace_lines = 0;
};

// A tree of this thread's own, mapped on a host of its own, every host call
// listed, logged and traced, so that every shared road is taken.
Outcome map_on_own_host(zel_map_node *root) {
    zel::Host host;
    Outcome o;
    o.result = ymap_vo_oc_rib_norvanevelanosipv4bgpocoper_lvla_ocbgp(host.ctx(), root, host.out());
    o.paths = host.out_paths();
    o.calls = host.calls();
    for (const auto &l : host.logs())
        o.log_texts.push_back(l.text.substr(l.text.find(',')));
    o.trace_lines = host.trace().size();
    return o;
}

// The bundled sample: both AFIs, the Loc-RIB and the Adj-RIBs.
Outcome map_sample() {
    const auto tree = zel::JsonTree::from_file(OCBGP_SAMPLE);
    return map_on_own_host(&tree->top()[0]);
}

// Every RIB of both AFIs with several routes each: longer walks, more overlap.
Outcome map_synthetic() {
    SyntheticTree tree(all_levels_shape(4));
    return map_on_own_host(tree.root());
}

void expect_same_on_eight_threads(Outcome (*map)(), const Outcome &alone) {
    constexpr int kThreads = 8, kRounds = 3;
    std::vector<std::vector<Outcome>> got(kThreads);
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++)
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int r = 0; r < kRounds; r++)
                got[t].push_back(map());
        });
    for (auto &th : threads)
        th.join();

    for (int t = 0; t < kThreads; t++)
        for (int r = 0; r < kRounds; r++) {
            SCOPED_TRACE("thread " + std::to_string(t) + " round " + std::to_string(r));
            const Outcome &o = got[t][r];
            EXPECT_EQ(o.result, alone.result);
            EXPECT_EQ(o.paths, alone.paths);
            EXPECT_EQ(o.calls, alone.calls);
            EXPECT_EQ(o.log_texts, alone.log_texts);
            EXPECT_EQ(o.trace_lines, alone.trace_lines);
        }
}

TEST(VoThreads, EightThreadsAtOnceMapAsOneDoes) {
    const struct {
        const char *name;
        Outcome (*map)();
    } trees[] = {{"bundled sample", map_sample}, {"every RIB, four routes each", map_synthetic}};
    for (const auto &t : trees) {
        SCOPED_TRACE(t.name);
        const Outcome alone = t.map();
        ASSERT_EQ(alone.result, 0u);
        ASSERT_FALSE(alone.paths.empty());
        expect_same_on_eight_threads(t.map, alone);
    }
}

} // namespace
