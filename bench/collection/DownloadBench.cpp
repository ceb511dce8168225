// "DESC" of 50 000 punches from the emulated terminal: the whole road of the main program
// (runController, the velcontroler process, "data.vel") against the library-level read of
// the same log in this process. Prints the ratio of the two (target: at most 1.5) and the
// controller's bare start and end.

#include "LoopbackTerminal.h"
#include "RunController.h"
#include "TCZKEM.h"
#include "security/SecuritySettings.h"
#include "ui/MessageService.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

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

ControllerBlock downloadBlock(const Fixture &f)
{
    ControllerBlock block;
    block.version = QStringLiteral("Velmor Duv - 4.0.0.13 ");
    block.family = QStringLiteral("ZK");
    block.number = QStringLiteral("001");
    block.ip = f.address;
    block.name = QStringLiteral("BENCH");
    return block;
}

// The whole road of the main program; false when the download did not arrive whole.
bool downloadThroughTheController(const Fixture &f)
{
    ControllerRunOptions options;
    options.program = QStringLiteral(VELCONTROLER_PATH);
    options.pauseMs = 0;
    const ControllerResult result = runController(verb::DESC, downloadBlock(f), options);
    return result.ok && result.text.count('\n') == kPunches;
}

// The controller's own start and end, with no terminal work: the verb alone.
void controllerStartOnly()
{
    QProcess controller;
    controller.start(QStringLiteral(VELCONTROLER_PATH), {QStringLiteral("DESC")});
    controller.waitForFinished(-1);
}

bool libraryRead(const Fixture &f)
{
    TCZKEM zkem;
    int count = 0, read = 0;
    if (!zkem.CONNECT_NET(f.address, 4370) || !zkem.READALLGLOGDATA(1) || !zkem.GETDEVICESTATUS(1, 6, count))
        return false;
    QString user;
    int v, s, y, mo, d, h, mi, sec, w;
    while (read < count && zkem.SSR_GETGENERALLOGDATA(1, user, v, s, y, mo, d, h, mi, sec, w))
        ++read;
    zkem.DISCONNECT();
    return read == kPunches;
}

template <typename F>
double millisecondsOf(F &&f)
{
    QElapsedTimer timer;
    timer.start();
    f();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct Figures {
    double whole = 0, library = 0, start = 0, ratio = 0;
};
Figures g_figures;

// The machine is shared with other work: each round measures the three one after the
// other, so that a busy moment weighs on all of them, and the figures are medians.
void BM_DownloadRounds(benchmark::State &state)
{
    Fixture &f = fixture();
    libraryRead(f); // the library's figure is its steady state, not its first run
    std::vector<double> whole, library, start, ratio;
    for (auto _ : state) {
        bool ok = true;
        library.push_back(millisecondsOf([&] { ok = libraryRead(f) && ok; }));
        whole.push_back(millisecondsOf([&] { ok = downloadThroughTheController(f) && ok; }));
        start.push_back(millisecondsOf(controllerStartOnly));
        if (!ok)
            state.SkipWithError("download failed");
        ratio.push_back(whole.back() / library.back());
        state.SetIterationTime(whole.back() / 1000.0);
    }
    g_figures = {median(whole), median(library), median(start), median(ratio)};
    state.counters["whole_ms"] = g_figures.whole;
    state.counters["library_ms"] = g_figures.library;
    state.counters["start_ms"] = g_figures.start;
    state.counters["ratio"] = g_figures.ratio;
}

BENCHMARK(BM_DownloadRounds)->Unit(benchmark::kMillisecond)->Iterations(15)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    UnattendedMessageService quiet;
    setMessageService(&quiet);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (g_figures.library > 0)
        std::printf("DESC of %d punches, medians of paired rounds: whole process %.0f ms, library read %.0f ms, "
                    "ratio %.2f (target: at most 1.5); the controller's start and end alone: %.0f ms\n",
                    kPunches, g_figures.whole, g_figures.library, g_figures.ratio, g_figures.start);
    benchmark::Shutdown();
    return 0;
}
