// The timed walks both benchmarks run over each case's tree:
//   Library    the entry point on the null host: the library's own cost,
//              with the heap allocations it makes (counter "allocs");
//   EndToEnd   the entry point on a stand-in host, made anew for each walk
//              outside the timing;
//   DirectFloor, BareFloor   the floors, on the null host.
#ifndef OCBGP_BENCH_TIMED_WALKS_H
#define OCBGP_BENCH_TIMED_WALKS_H

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>

#include "direct_floor.h"
#include "floor.h"
#include "zel_host.h"

namespace bench {

using EntryPoint = uint32_t (*)(zel_map_ctx *, zel_map_node *, zel_datatree *);

// What a case walks: its tree, its floors, the items its times are per.
struct Walked {
    virtual ~Walked() = default;
    virtual zel_map_node *root() = 0;
    virtual const Floor &floor() const = 0;
    virtual double entries() const = 0; // routes, or entries named
    virtual void set_rates(benchmark::State &state) const = 0;
};

// One case, made when first timed and kept: with random interleaving the
// cases take turns.
class Timed {
  public:
    explicit Timed(std::function<std::unique_ptr<Walked>()> make) : make_(std::move(make)) {}
    Walked &walked();

  private:
    std::function<std::unique_ptr<Walked>()> make_;
    std::unique_ptr<Walked> made_;
};

// Registers "Library/<name>", "EndToEnd/<name>" (when given how to set the
// stand-in host up), "DirectFloor/<name>" (when the case has one) and
// "BareFloor/<name>".
std::shared_ptr<Timed> register_walks(const std::string &name, EntryPoint entry,
                                      std::function<std::unique_ptr<Walked>()> make,
                                      void (*prepare)(zel::Host &), DirectFloor direct);

// Counter `name`: the iteration time per `per` items ("t/route" and the like).
void set_rate(benchmark::State &state, const char *name, double per);

} // namespace bench

#endif
