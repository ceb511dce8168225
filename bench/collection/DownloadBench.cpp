// "DESC" of 50 000 punches from the emulated terminal: the whole road of the main program
// (runController, the velcontroler process, "data.vel") against the library-level read of
// the same log in this process. Prints the ratio of the two (target: at most 1.5).

#include "LoopbackTerminal.h"
#include "RunController.h"
#include "TCZKEM.h"
#include "security/SecuritySettings.h"
#include "ui/MessageService.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace velmor;

namespace {

constexpr int kPunches = 50000;

struct Fixture {
    QTemporaryDir dir;
    zk::ZkTerminalServer server;
    QString address;

    Fixture()
    {
        QDir::setCurrent(dir.path());
        setCurrentSecurity(*ensureSecuritySettings(dir.filePath(QString::fromLatin1(kSettingsFileName))));
        QDir().mkpath(dir.filePath("run"));
        QFile::setPermissions(dir.filePath("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir.filePath("run").toLocal8Bit());
        server.withConfig([](zk::ZkTerminalConfig &c) { c.recordFrames = false; });
        server.withStore([](zk::ZkTerminalStore &s) { zk::addDemoData(s, 500, kPunches); });
        address = test::startOnLoopback(server);
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_DownloadThroughTheController(benchmark::State &state)
{
    Fixture &f = fixture();
    ControllerBlock block;
    block.version = QStringLiteral("Velmor Duv - 4.0.0.13 ");
    block.family = QStringLiteral("ZK");
    block.number = QStringLiteral("001");
    block.ip = f.address;
    block.name = QStringLiteral("BENCH");
    ControllerRunOptions options;
    options.program = QStringLiteral(VELCONTROLER_PATH);
    options.pauseMs = 0;
    for (auto _ : state) {
        const ControllerResult result = runController(verb::DESC, block, options);
        if (!result.ok || result.text.count('\n') != kPunches)
            state.SkipWithError("download failed");
        benchmark::DoNotOptimize(result.text.size());
    }
}

// The controller's own start and end, with no terminal work: the verb alone.
void BM_ControllerStartOnly(benchmark::State &state)
{
    fixture();
    for (auto _ : state) {
        QProcess controller;
        controller.start(QStringLiteral(VELCONTROLER_PATH), {QStringLiteral("DESC")});
        controller.waitForFinished(-1);
    }
}

void BM_LibraryRead(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        TCZKEM zkem;
        int count = 0, read = 0;
        if (!zkem.CONNECT_NET(f.address, 4370) || !zkem.READALLGLOGDATA(1) || !zkem.GETDEVICESTATUS(1, 6, count))
            state.SkipWithError("read failed");
        QString user;
        int v, s, y, mo, d, h, mi, sec, w;
        while (read < count && zkem.SSR_GETGENERALLOGDATA(1, user, v, s, y, mo, d, h, mi, sec, w))
            ++read;
        zkem.DISCONNECT();
        if (read != kPunches)
            state.SkipWithError("short read");
    }
}

BENCHMARK(BM_DownloadThroughTheController)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ControllerStartOnly)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_LibraryRead)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    UnattendedMessageService quiet;
    setMessageService(&quiet);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double whole = 0, library = 0, start = 0;
    for (const auto &[name, time] : reporter.times) {
        if (name.find("ThroughTheController") != std::string::npos)
            whole = time;
        if (name.find("LibraryRead") != std::string::npos)
            library = time;
        if (name.find("StartOnly") != std::string::npos)
            start = time;
    }
    if (whole > 0 && library > 0)
        std::printf("DESC of %d punches: whole process / library read = %.2f (target: at most 1.5); "
                    "of the whole, %.0f ms is the controller's start and end alone\n",
                    kPunches, whole / library, start);
    benchmark::Shutdown();
    return 0;
}
