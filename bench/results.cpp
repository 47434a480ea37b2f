/*
 * Prints runs to the console as usual while keeping their counters by benchmark name.
 * run_benchmarks passes the kept results to the summary once the selected benchmarks are done.
 */
#include "results.h"

namespace bench {

double Results::Result::of(const std::string &counter) const {
    const auto it = counters.find(counter);
    return it != counters.end() ? it->second : 0.0;
}

double Results::Result::ns(const std::string &counter) const { return of(counter) * 1e9; }

void Results::ReportRuns(const std::vector<Run> &runs) {
    for (const Run &r : runs)
        if (!r.error_occurred && (r.run_type == Run::RT_Iteration || r.aggregate_name == "median")) {
            // A later run of the same name overwrites the counters, so the median, reported after
            // its repetitions, is what stays.
            Result &kept = results_[r.run_name.function_name];
            for (const auto &[name, counter] : r.counters)
                kept.counters[name] = counter.value;
            // Stored in seconds an iteration whatever the unit shown, 250 us as 0.00025, so that
            // ns() applies to it too.
            kept.counters["real"] = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
        }
    ConsoleReporter::ReportRuns(runs);
}

// Null when no such benchmark ran, for instance when the command line left it out.
const Results::Result *Results::find(const std::string &name) const {
    const auto it = results_.find(name);
    return it != results_.end() ? &it->second : nullptr;
}

int run_benchmarks(int argc, char **argv, const std::function<void(const Results &)> &summary) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Results results;
    benchmark::RunSpecifiedBenchmarks(&results);
    summary(results);
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
