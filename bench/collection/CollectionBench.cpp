// Each bulk path against its floor, both timed in this run and printed as a ratio (target
// at most 1.3): the consolidation of 200,000 raw punches of 2,000 employees against the same
// asiste rows written as 500-row literal multi-row INSERTs in one transaction; the
// download of 50,000 punches end to end (emulated terminal, velcontroler, fmarcas) against
// the library-level read of the same log plus the floor insert of the same fmarcas rows.
// Run with the test server's VELMOR_DB_* variables set (as scripts/test sets them):
// build/bin/bench_collection

#include "BenchSupport.h"
#include "CollectionFixture.h"
#include "Consolidation.h"
#include "FloorInsert.h"
#include "LoopbackTerminal.h"
#include "PunchDownload.h"
#include "PunchStore.h"
#include "RatioReporter.h"
#include "TCZKEM.h"
#include "TestDatabase.h"
#include "TestWorkDir.h"
#include "security/SecuritySettings.h"
#include "ui/MessageService.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace velmor;

namespace {

constexpr int kEmployees = 2000;
constexpr int kPunchesPerEmployee = 100; // 4 a day over 25 days
constexpr int kDownloadPunches = 50000;

struct Setup {
    std::unique_ptr<test::TestWorkDir> dir;
    std::unique_ptr<test::TestDatabase> db;
    QStringList takenFloor; // the asiste rows of the consolidation, as floor statements
};

constexpr int kRounds = 3;

Setup &setup()
{
    static Setup s;
    return s;
}

QString code(int i)
{
    return QString::number(i + 1).rightJustified(8, QLatin1Char('0'));
}

void prepare()
{
    Setup &s = setup();
    s.dir = std::make_unique<test::TestWorkDir>();
    s.db = std::make_unique<test::TestDatabase>(QStringLiteral("cbench"));
    for (const char *t : {"fmarcas", "asiste", "personal", "zfreloj"})
        test::createSchemaTable(*s.db, t);
    QStringList people;
    for (int i = 0; i < kEmployees; ++i)
        people << QStringLiteral("('%1','EMPLEADO %1','%2','S','01','GRU01','EMP01')").arg(code(i)).arg(10000000 + i);
    s.db->exec(QStringLiteral("INSERT INTO personal (codperson,nomperson,dniperson,activo,horario,gpgrupo,gpempresa)"
                              " VALUES %1")
                   .arg(people.join(',')));
    s.db->writeConnectionFile();
}

void fillRaw()
{
    Setup &s = setup();
    s.db->exec("TRUNCATE TABLE fmarcas");
    s.db->exec("TRUNCATE TABLE asiste");
    const char *times[] = {"08:0%1:00", "12:00:00", "13:00:00", "17:1%1:00"};
    for (int i = 0; i < kEmployees; ++i) {
        QStringList rows;
        int n = 0;
        for (QDate d(2014, 8, 1); n < kPunchesPerEmployee; d = d.addDays(1))
            for (const char *t : times) {
                rows << QStringLiteral("('%1','%2','%3','001')")
                            .arg(code(i), d.toString(Qt::ISODate), QString::fromLatin1(t).replace("%1", QString::number(i % 10)));
                ++n;
            }
        s.db->exec(QStringLiteral("INSERT INTO fmarcas (codperson,fecha,hora,device) VALUES %1").arg(rows.join(',')));
    }
}

void consolidation(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        fillRaw();
        bench::letServerSettle();
        state.ResumeTiming();
        TModulo modulo;
        NoProgress progress;
        Consolidation run(modulo, progress);
        QList<RawPunch> taken;
        run.setTaken([&](const RawPunch &p) { taken.append(p); });
        QElapsedTimer t;
        t.start();
        const ConsolidationOutcome o = run.run(QDate(2014, 8, 1), QDate(2014, 9, 30), 420, "BENCH");
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        if (o.taken != kEmployees * kPunchesPerEmployee)
            state.SkipWithError("not every punch was taken");
        state.PauseTiming();
        // The same asiste rows, as the floor writes them.
        const QList<ActiveEmployee> staff = PunchStore(modulo).activeEmployees();
        QHash<QString, const ActiveEmployee *> byCode;
        for (const ActiveEmployee &e : staff)
            byCode.insert(e.code, &e);
        QVariantList values;
        for (const RawPunch &p : taken) {
            const ActiveEmployee &e = *byCode.value(p.code);
            values << p.code << p.date << p.time << punchKey(p.date, p.time) << p.device << e.name.left(30) << e.dni
                   << e.schedule << e.company << e.group << QStringLiteral("BENCH");
        }
        setup().takenFloor = bench::floorStatements(
            QStringLiteral("asiste"),
            {"codpersona", "fecha", "hora", "archivo", "equipo", "nombre", "codsoc", "tipo", "aempresa", "agrupo",
             "apellidos"},
            values);
        state.ResumeTiming();
    }
}

void consolidationFloor(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        setup().db->exec("TRUNCATE TABLE asiste");
        bench::letServerSettle();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        if (!bench::runInOneTransaction(setup().db->connection(), setup().takenFloor))
            state.SkipWithError("the floor insert failed");
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
}

class QuietMessages : public MessageService {
public:
    void stop(const QString &, const QString &text) override { std::fprintf(stderr, "stop: %s\n", qPrintable(text)); }
    void info(const QString &, const QString &) override {}
    bool ask(const QString &, const QString &) override { return true; }
};

// The emulated terminal of the download, with its 50,000 punches, and the controller's
// working folder.
struct DownloadTerminal {
    zk::ZkTerminalServer server;
    TerminalEntry terminal;
    bool ready = false;

    DownloadTerminal()
    {
        Setup &s = setup();
        const auto settings = ensureSecuritySettings(s.dir->file(QString::fromLatin1(kSettingsFileName)));
        if (!settings)
            return;
        setCurrentSecurity(*settings);
        s.db->writeConnectionFile();
        QDir().mkpath(s.dir->file("run"));
        QFile::setPermissions(s.dir->file("run"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", s.dir->file("run").toLocal8Bit());
        server.withConfig([](zk::ZkTerminalConfig &c) { c.recordFrames = false; });
        terminal = {"001", "PUERTA", test::startOnLoopback(server), "ZK", "4370", true};
        server.withStore([](zk::ZkTerminalStore &store) {
            for (int i = 0; i < kDownloadPunches; ++i)
                store.addPunch(std::to_string(i % 500 + 1),
                               {2014, 1 + i / 5000, 1 + i / 200 % 25, i / 8 % 24, i % 60, 0});
        });
        ready = !terminal.ip.isEmpty();
    }
};

DownloadTerminal &downloadTerminal()
{
    static DownloadTerminal t;
    return t;
}

void download(benchmark::State &state)
{
    DownloadTerminal &dt = downloadTerminal();
    if (!dt.ready) {
        state.SkipWithError("no emulated terminal");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        setup().db->exec("TRUNCATE TABLE fmarcas");
        state.ResumeTiming();
        TModulo modulo;
        NoProgress progress;
        TCZKEM zkem;
        ZkLogClearer clearer(zkem);
        PunchDownload d(modulo, progress, &clearer);
        ControllerRunOptions options;
        options.program = QStringLiteral(VELCONTROLER_PATH);
        options.resultWaitMs = 30000;
        d.setControllerOptions(options);
        QElapsedTimer t;
        t.start();
        const DownloadOutcome o = d.download(dt.terminal, false);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        if (o.batches.inserted != kDownloadPunches)
            state.SkipWithError("not every punch was stored");
    }
}

// The log read through the terminal object in this process; the punches as fmarcas rows.
QVariantList libraryRead(const TerminalEntry &terminal)
{
    QVariantList values;
    TCZKEM zkem;
    int count = 0;
    if (!zkem.CONNECT_NET(terminal.ip, 4370) || !zkem.READALLGLOGDATA(1) || !zkem.GETDEVICESTATUS(1, 6, count))
        return values;
    values.reserve(count * 4);
    QString user;
    int v, s, y, mo, d, h, mi, sec, w;
    for (int read = 0; read < count && zkem.SSR_GETGENERALLOGDATA(1, user, v, s, y, mo, d, h, mi, sec, w); ++read)
        values << user.rightJustified(8, QLatin1Char('0')) << QDate(y, mo, d).toString(Qt::ISODate)
               << QTime(h, mi, sec).toString(QStringLiteral("HH:mm:ss")) << terminal.number;
    zkem.DISCONNECT();
    return values;
}

void downloadFloor(benchmark::State &state)
{
    DownloadTerminal &dt = downloadTerminal();
    if (!dt.ready) {
        state.SkipWithError("no emulated terminal");
        return;
    }
    const QStringList columns = {"codperson", "fecha", "hora", "device"};
    const QStringList statements = bench::floorStatements(QStringLiteral("fmarcas"), columns, libraryRead(dt.terminal));
    for (auto _ : state) {
        state.PauseTiming();
        setup().db->exec("TRUNCATE TABLE fmarcas");
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        const qsizetype read = libraryRead(dt.terminal).size() / 4;
        if (!bench::runInOneTransaction(setup().db->connection(), statements))
            state.SkipWithError("the floor insert failed");
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        if (read != kDownloadPunches)
            state.SkipWithError("the library read missed punches");
    }
}

void printRatio(const char *what, double path, double floor, double target)
{
    if (path > 0 && floor > 0)
        std::printf("%s: %.2f s, floor %.2f s, ratio %.2f (target at most %.1f)\n", what, path, floor, path / floor,
                    target);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!test::serverConfigured()) {
        std::fprintf(stderr, "no test server (VELMOR_DB_*): nothing to measure\n");
        return 0;
    }
    prepare();
    QuietMessages quiet;
    setMessageService(&quiet);
    benchmark::RegisterBenchmark("Consolidation/200000 punches of 2000 employees", consolidation)
        ->UseManualTime()->Iterations(kRounds)->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("ConsolidationFloor/the same asiste rows", consolidationFloor)
        ->UseManualTime()->Iterations(kRounds)->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("Download/50000 punches end to end", download)
        ->UseManualTime()->Iterations(kRounds)->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("DownloadFloor/library read and the same fmarcas rows", downloadFloor)
        ->UseManualTime()->Iterations(kRounds)->Unit(benchmark::kSecond);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatio("consolidation", reporter.time("Consolidation/"), reporter.time("ConsolidationFloor/"), 1.3);
    printRatio("download and insert", reporter.time("Download/"), reporter.time("DownloadFloor/"), 1.3);
    setMessageService(nullptr);
    setup().db.reset();
    setup().dir.reset();
    benchmark::Shutdown();
    return 0;
}
