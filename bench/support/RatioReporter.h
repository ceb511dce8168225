#pragma once
// The console reporter of the benchmarks that print ratios: it keeps each run's real time
// per iteration under the run's name, for the figures printed after the runs.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace velmor::bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto &run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                times[run.benchmark_name()] = run.real_accumulated_time / static_cast<double>(run.iterations);
    }
    // The time of the first run whose name begins with `prefix`; 0 when none ran.
    double time(const std::string &prefix) const
    {
        for (const auto &[name, seconds] : times)
            if (name.rfind(prefix, 0) == 0)
                return seconds;
        return 0;
    }

    std::map<std::string, double> times;
};

} // namespace velmor::bench
