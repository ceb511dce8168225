#pragma once
// Small pieces the benchmarks share: timing a piece of work outside Google Benchmark's own
// runs (for the printed ratios) and the check for the test server.

#include "TestDatabase.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

namespace velmor::bench {

// Mean wall-clock seconds of one run of `work` over `runs` runs.
inline double secondsPerRun(const std::function<void()> &work, int runs)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
}

// Lets the server finish the background work of what ran before (purging old row
// versions, flushing pages) so that a timed run does not pay for the one before it.
inline void letServerSettle()
{
    std::this_thread::sleep_for(std::chrono::seconds(1));
}

// False, with the reason on standard error, when the VELMOR_DB_* variables of the test
// server are not set.
inline bool testServerConfigured()
{
    if (test::serverConfigured())
        return true;
    std::fprintf(stderr, "Set VELMOR_DB_HOST and the other VELMOR_DB_* variables (scripts/test starts the server).\n");
    return false;
}

} // namespace velmor::bench
