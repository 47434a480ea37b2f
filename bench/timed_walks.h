// The timed walks both benchmarks run over each case's tree:
//   Library    the entry point on the null host: the library's own cost,
//              with the heap allocations it makes (counter "allocs");
//   EndToEnd   the entry point on a stand-in host, made anew for each walk
//              outside the timing;
//   DirectFloor  the case's direct floor, on the null host.
#ifndef OCBGP_BENCH_TIMED_WALKS_H
#define OCBGP_BENCH_TIMED_WALKS_H

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>

#include "direct_floor.h"
#include "zel_host.h"

namespace bench {

using EntryPoint = uint32_t (*)(zel_map_ctx *, zel_map_node *, zel_datatree *);

// What a case walks: its tree, the items its times are per.
struct Walked {
    virtual ~Walked() = default;
    virtual zel_map_node *root() = 0;
    virtual double entries() const = 0; // routes, or entries named
    virtual void set_rates(benchmark::State &state) const = 0;
};

// Registers "Library/<name>", "EndToEnd/<name>" (when given how to set the
// stand-in host up) and "DirectFloor/<name>" (when the case has one).
// The case is made when first timed and kept: with random interleaving the
// cases take turns.
void register_walks(const std::string &name, EntryPoint entry, std::function<std::unique_ptr<Walked>()> make,
                    void (*prepare)(zel::Host &), DirectFloor direct);

// Counter `name`: the iteration time per `per` items ("t/route" and the like).
void set_rate(benchmark::State &state, const char *name, double per);

// Runs floor_check for one direction ("vo" or "ov"), a program of its own so
// that no timed walk pays for its recording, its report of each case
// silenced; exits unless the direct floors make the library's host calls.
void require_floor_check(const char *direction);

} // namespace bench

#endif
