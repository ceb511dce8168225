// Loading and iterating 100,000 attendance records from the terminal emulator over
// loopback TCP through the command library, against the bare link read of the same
// bytes. Prints records per second and the ratio at the end.

#include "ondrasil/OndrasilTuning.h"
#include "ondrasil/ondrasil.h"
#include "qwterm/Emulator.h"
#include "vemlink/LinkFrames.h"
#include "vemlink/QWViaDev.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// The two benchmarks move the same payload: 100000 records of 8 bytes, 800000 bytes per pass.
constexpr int kRecords = 100000;
constexpr std::uint8_t kReadAllAttendance = 164;

// Format-1 records: user i on a valid date.
std::vector<std::uint8_t> attendanceLog()
{
    std::vector<std::uint8_t> log(kRecords * 8);
    for (int i = 0; i < kRecords; ++i) {
        std::uint8_t *r = log.data() + i * 8;
        // The low four bits hold 1 and the user number starts at bit 4: i = 0 gives user 1 and the
        // value 17.
        vemlink::putU32(r, static_cast<std::uint32_t>(i + 1) * 16 + 1);
        vemlink::putU16(r + 4, static_cast<std::uint16_t>((24 << 5) | (3 << 12) | 1));     // 2024-03
        // Day from bit 0, hour from bit 5, minute from bit 10. The day stays within 1 to 28, so it
        // exists in every month, and the largest minute, 59 << 10 = 60416, still fits 16 bits. For
        // i = 59 this gives day 4 at 08:59.
        vemlink::putU16(r + 6, static_cast<std::uint16_t>((1 + i % 28) | (8 << 5) | (i % 60) << 10));
    }
    return log;
}

// The log is in the model before the port opens, so a client cannot connect to a half-filled
// terminal. The benchmarks declare it ahead of their connection and keep it until they return,
// since the emulator serves that connection.
struct Terminal {
    qwterm::Emulator emulator;
    std::uint16_t port = 0;
    Terminal()
    {
        emulator.setRecording(false);
        const auto log = attendanceLog();
        emulator.withModel([&](qwterm::TerminalModel &m) {
            m.deviceHeader[15] = 1;
            m.attendanceLog = log;
        });
        port = emulator.listenTcp();
    }
};

// Connecting stays outside the timed loop; an iteration is one full load plus the walk over its
// records.
void loadAndIterate(benchmark::State &state)
{
    Terminal terminal;
    ondrasil::DeviceTimings timings;
    timings.link.connectSettleMs = 0;
    ondrasil::setDeviceTimings(timings);
    const int32_t handle = QW_ConnectNet(1, "127.0.0.1", terminal.port, 5000, 0, 0);
    if (handle < 1) {
        state.SkipWithError("no connection to the emulator");
        return;
    }
    for (auto _ : state) {
        if (QW_LoadGeneralLogData(handle, 0) != QW_OK)
            state.SkipWithError("load failed");
        int32_t enrol = 0, verify = 0, inOut = 0;
        double date = 0;
        int records = 0;
        while (QW_GetGeneralLogData(handle, &enrol, &verify, &inOut, &date) == QW_OK)
            ++records;
        // The walk ends on any result but QW_OK, so only the count tells a complete log from one
        // cut short.
        if (records != kRecords)
            state.SkipWithError("records missing");
        benchmark::DoNotOptimize(date);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    QW_DisConnect(handle);
}

// The floor: the same log read into one buffer through the link itself, with no records decoded.
void bareLinkRead(benchmark::State &state)
{
    Terminal terminal;
    vemlink::CQWViaDev link;
    link.timings().connectSettleMs = 0;
    if (link.QV_ConnectNet(1, "127.0.0.1", terminal.port, 0, 5000) != vemlink::kLinkSuccess) {
        state.SkipWithError("no connection to the emulator");
        return;
    }
    std::vector<std::uint8_t> buffer(kRecords * 8);
    for (auto _ : state) {
        if (link.QV_ReadDataFromQW(1, kReadAllAttendance, buffer.data(), static_cast<std::int32_t>(buffer.size()), 0,
                                   nullptr, nullptr, 0, nullptr) != vemlink::kLinkSuccess)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    link.QV_DisConnect(1);
}

BENCHMARK(loadAndIterate)->Name("LoadAndIterate100000")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(bareLinkRead)->Name("BareLinkRead100000")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    velmor::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string load = "LoadAndIterate100000/real_time";
    const std::string bare = "BareLinkRead100000/real_time";
    // Both runs must have taken place, as a benchmark filter can leave one out. The kept times are
    // seconds per iteration whatever unit the console shows: 0.5 s would print 200000 records per
    // second.
    if (reporter.times.count(load) && reporter.times.count(bare)) {
        std::printf("records per second: %.0f\n", kRecords / reporter.times[load]);
        std::printf("load and iterate / bare link read = %.2f (target at most 1.5)\n",
                    reporter.times[load] / reporter.times[bare]);
    }
    benchmark::Shutdown();
    return 0;
}
