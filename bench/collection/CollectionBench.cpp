// Consolidation of 200,000 raw punches of 2,000 employees against a bare multi-row insert
// of the same asiste rows on the same server (printed as a ratio, target at most 3), and
// the download of 50,000 punches end to end (emulated terminal, velcontroler, fmarcas),
// printed as punches per second.
// Run with the test server's VELMOR_DB_* variables set (as scripts/test sets them):
// build/bin/bench_collection

#include "CollectionFixture.h"
#include "Consolidation.h"
#include "LoopbackTerminal.h"
#include "PunchDownload.h"
#include "PunchStore.h"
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
    QList<TakenPunch> taken;
    QList<ActiveEmployee> staff;
    double runSeconds = 0;
    double insertSeconds = 0;
    double downloadSeconds = 0;
};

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
        state.ResumeTiming();
        TModulo modulo;
        NoProgress progress;
        Consolidation run(modulo, progress);
        QList<RawPunch> taken;
        run.setTaken([&](const RawPunch &p) { taken.append(p); });
        QElapsedTimer t;
        t.start();
        const ConsolidationOutcome o = run.run(QDate(2014, 8, 1), QDate(2014, 9, 30), 420, "BENCH");
        setup().runSeconds = t.nsecsElapsed() / 1e9;
        state.SetIterationTime(setup().runSeconds);
        if (o.taken != kEmployees * kPunchesPerEmployee)
            state.SkipWithError("not every punch was taken");
        setup().staff = PunchStore(modulo).activeEmployees();
        QHash<QString, const ActiveEmployee *> byCode;
        for (const ActiveEmployee &e : setup().staff)
            byCode.insert(e.code, &e);
        setup().taken.clear();
        for (const RawPunch &p : taken)
            setup().taken.append({p, punchKey(p.date, p.time), byCode.value(p.code)});
    }
}

void bareInsert(benchmark::State &state)
{
    TModulo modulo;
    PunchStore store(modulo);
    const QList<TakenPunch> &rows = setup().taken;
    for (auto _ : state) {
        modulo.QueryDATA(QStringLiteral("TRUNCATE TABLE asiste"));
        QElapsedTimer t;
        t.start();
        for (qsizetype at = 0; at < rows.size(); at += 500)
            store.insertTaken(rows.mid(at, 500), QStringLiteral("BENCH"));
        setup().insertSeconds = t.nsecsElapsed() / 1e9;
        state.SetIterationTime(setup().insertSeconds);
    }
}

class QuietMessages : public MessageService {
public:
    void stop(const QString &, const QString &text) override { std::fprintf(stderr, "stop: %s\n", qPrintable(text)); }
    void info(const QString &, const QString &) override {}
    bool ask(const QString &, const QString &) override { return true; }
};

void download(benchmark::State &state)
{
    Setup &s = setup();
    const auto settings = ensureSecuritySettings(s.dir->file(QString::fromLatin1(kSettingsFileName)));
    if (!settings) {
        state.SkipWithError("no security settings");
        return;
    }
    setCurrentSecurity(*settings);
    s.db->writeConnectionFile();
    QDir().mkpath(s.dir->file("run"));
    QFile::setPermissions(s.dir->file("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", s.dir->file("run").toLocal8Bit());
    zk::ZkTerminalServer server;
    TerminalEntry terminal{"001", "PUERTA", test::startOnLoopback(server), "ZK", "4370", true};
    server.withStore([](zk::ZkTerminalStore &store) {
        for (int i = 0; i < kDownloadPunches; ++i)
            store.addPunch(std::to_string(i % 500 + 1), {2014, 1 + i / 5000, 1 + i / 200 % 25, i / 8 % 24, i % 60, 0});
    });
    QuietMessages quiet;
    setMessageService(&quiet);
    for (auto _ : state) {
        state.PauseTiming();
        s.db->exec("TRUNCATE TABLE fmarcas");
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
        const DownloadOutcome o = d.download(terminal, false);
        s.downloadSeconds = t.nsecsElapsed() / 1e9;
        state.SetIterationTime(s.downloadSeconds);
        if (o.batches.inserted != kDownloadPunches)
            state.SkipWithError("not every punch was stored");
    }
    setMessageService(nullptr);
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
    benchmark::RegisterBenchmark("Consolidation/200000 punches of 2000 employees", consolidation)
        ->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("BareInsert/the same asiste rows", bareInsert)
        ->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("Download/50000 punches end to end", download)
        ->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
    benchmark::RunSpecifiedBenchmarks();
    if (setup().insertSeconds > 0)
        std::printf("consolidation / bare insert: %.2f (target at most 3)\n", setup().runSeconds / setup().insertSeconds);
    if (setup().downloadSeconds > 0)
        std::printf("download and insert: %.0f punches per second\n", kDownloadPunches / setup().downloadSeconds);
    setup().db.reset();
    setup().dir.reset();
    benchmark::Shutdown();
    return 0;
}
