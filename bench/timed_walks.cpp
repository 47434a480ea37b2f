/*
 * Registers up to three benchmarks for one case: the library on a null host, the library on a full
 * host, and the direct floor. They share one lazily made tree, and after each timing the case sets
 * its own rates. require_floor_check is a separate gate that runs the floor check program and
 * exits if it does not pass.
 */
#include "timed_walks.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "alloc_count.h"

namespace bench {

namespace {

// One case, made when first timed.
class Timed {
  public:
    // The maker runs on the first call and its result is reused, so a case that is filtered out
    // costs nothing, and repeated calls of a benchmark function walk the same tree.
    explicit Timed(std::function<std::unique_ptr<Walked>()> make) : make_(std::move(make)) {}
    Walked &walked() {
        if (!made_)
            made_ = make_();
        return *made_;
    }

  private:
    std::function<std::unique_ptr<Walked>()> make_;
    std::unique_ptr<Walked> made_;
};

void time_library(benchmark::State &state, EntryPoint entry, Walked &w) {
    zel::NullHost host;
    uint64_t allocs = 0;
    for (auto _ : state) {
        // Counting covers the entry call alone. The sum is divided by the iterations at the end: 3
        // walks of 12 allocations each report 12.
        ocbgp_test::alloc_count_start();
        const uint32_t rc = entry(host.ctx(), w.root(), host.out());
        allocs += ocbgp_test::alloc_count_stop();
        if (rc != 0) {
            state.SkipWithError("walk failed");
            // SkipWithError only marks the run; the loop has to be left by hand.
            break;
        }
    }
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
}

// Each iteration gets a fresh host, so no walk adds to the output of the one before.
void time_end_to_end(benchmark::State &state, EntryPoint entry, Walked &w, void (*prepare)(zel::Host &)) {
    std::optional<zel::Host> host;
    for (auto _ : state) {
        state.PauseTiming();
        // The old host is destroyed and the new one set up while the clock is paused. prepare
        // comes after the settings above it, so it can change them.
        host.reset();
        host.emplace();
        host->recording = false;
        host->script.should_log = false;
        host->ctx()->trace_on = 0;
        prepare(*host);
        state.ResumeTiming();
        if (entry(host->ctx(), w.root(), host->out()) != 0) {
            state.SkipWithError("walk failed");
            break;
        }
    }
    host.reset(); // the timing has stopped with the loop
}

void time_direct_floor(benchmark::State &state, DirectFloor direct, Walked &w) {
    zel::NullHost host;
    for (auto _ : state)
        if (direct(host.ctx(), host.out(), w.root()) != 0) {
            state.SkipWithError("the direct floor left the library's calls");
            break;
        }
}

} // namespace

void register_walks(const std::string &name, EntryPoint entry, std::function<std::unique_ptr<Walked>()> make,
                    void (*prepare)(zel::Host &), DirectFloor direct) {
    // Shared ownership, because the registered functions run long after this one has returned.
    auto timed = std::make_shared<Timed>(std::move(make));
    auto reg = [&](const char *walk, std::function<void(benchmark::State &, Walked &)> time) {
        benchmark::RegisterBenchmark((std::string(walk) + "/" + name).c_str(), [timed, time](benchmark::State &state) {
            Walked &w = timed->walked();
            time(state, w);
            w.set_rates(state);
        })->Unit(benchmark::kMicrosecond);
    };
    reg("Library", [entry](benchmark::State &state, Walked &w) { time_library(state, entry, w); });
    // A null prepare or direct leaves out its benchmark, so the timing functions can call them
    // unchecked.
    if (prepare != nullptr)
        reg("EndToEnd", [entry, prepare](benchmark::State &state, Walked &w) { time_end_to_end(state, entry, w, prepare); });
    if (direct != nullptr)
        reg("DirectFloor", [direct](benchmark::State &state, Walked &w) { time_direct_floor(state, direct, w); });
}

// Inverting the rate gives seconds an item: a 2 ms walk with per = 1000 yields 2e-6, which
// Results::Result::ns reads as 2000.
void set_rate(benchmark::State &state, const char *name, double per) {
    using C = benchmark::Counter;
    state.counters[name] = C(per, C::kIsIterationInvariantRate | C::kInvert);
}

void require_floor_check(const char *direction) {
    char program[] = OCBGP_FLOOR_CHECK;
    // Room for seven characters and the terminator; a longer direction is cut. The copy is needed
    // because argv takes non-const strings.
    char dir[8];
    snprintf(dir, sizeof dir, "%s", direction);
    char *argv[] = {program, dir, nullptr};
    // Its report of each case stays out of the figures; a failure goes to stderr.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int status = 0;
    const int spawned = posix_spawn(&pid, program, &quiet, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&quiet);
    // The tests run in this order because pid is set only by a successful spawn, and the exit
    // status means something only after a normal exit. A child ended by a signal counts as a
    // failure.
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "the direct floors do not make the library's host calls (%s %s): no figure would mean anything\n",
                program, direction);
        exit(1);
    }
}

} // namespace bench
