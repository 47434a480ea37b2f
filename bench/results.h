// The console report, and each run's counters kept for a summary printed
// after the runs: with --benchmark_repetitions, the median repetition's.
#ifndef OCBGP_BENCH_RESULTS_H
#define OCBGP_BENCH_RESULTS_H

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

class Results : public benchmark::ConsoleReporter {
  public:
    struct Result {
        std::map<std::string, double> counters;
        // A counter given in seconds per item, in nanoseconds; 0 when absent.
        double ns(const std::string &counter) const;
        double of(const std::string &counter) const;
    };

    void ReportRuns(const std::vector<Run> &runs) override;
    const Result *find(const std::string &name) const;

  private:
    std::map<std::string, Result> results_;
};

// Runs the benchmarks the command line selects, then `summary` over their
// results; main's result.
int run_benchmarks(int argc, char **argv, const std::function<void(const Results &)> &summary);

} // namespace bench

#endif
