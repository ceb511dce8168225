// Each bulk path against its floor, both timed in this run and printed as a ratio (target
// at most 1.3) with the run's peak memory: the consolidation of 200,000 raw punches of 2,000
// employees (four a day over 25 days; --staff N, --days N) against the same asiste rows
// written as 500-row literal multi-row INSERTs in one transaction; the download of 50,000
// punches (--punches N) end to end (emulated terminal, velcontroler, fmarcas) against the
// library-level read of the same log plus the floor insert of the same fmarcas rows. The
// floors are made and sent piece by piece.
// Run with the test server's VELMOR_DB_* variables set (as scripts/test sets them):
//   build/bin/bench_collection [--staff N] [--days N] [--punches N] [--rounds N] [Google Benchmark flags]

#include "BenchSize.h"
#include "BenchSupport.h"
#include "CollectionFixture.h"
#include "Consolidation.h"
#include "FloorInsert.h"
#include "LoopbackTerminal.h"
#include "PeakMemory.h"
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
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace velmor;

namespace {

int g_employees = 2000;      // --staff
int g_days = 25;             // --days: four punches a day
int g_downloadPunches = 50000; // --punches
int g_rounds = 3;            // --rounds
const QDate kFirstDay(2014, 8, 1);

int punchesPerEmployee()
{
    return 4 * g_days;
}

// The largest growth of the peak memory over one run of each path; the controller's.
double g_consolidationPeakMiB = 0;
double g_downloadPeakMiB = 0;

struct Setup {
    std::unique_ptr<test::TestWorkDir> dir;
    std::unique_ptr<test::TestDatabase> db;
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
    s.db->exec(QStringLiteral("INSERT INTO personal (codperson,nomperson,dniperson,activo,horario,gpgrupo,gpempresa)"
                              " SELECT LPAD(seq, 8, '0'), CONCAT('EMPLEADO ', LPAD(seq, 8, '0')), 9999999 + seq,"
                              " 'S', '01', 'GRU01', 'EMP01' FROM seq_1_to_%1")
                   .arg(g_employees));
    s.db->writeConnectionFile();
}

// A few thousand employees a statement, made by the server (its sequence tables).
constexpr int kEmployeesPerFill = 5000;

void fillRaw()
{
    Setup &s = setup();
    s.db->exec("TRUNCATE TABLE fmarcas");
    s.db->exec("TRUNCATE TABLE asiste");
    // Four punches every day from the first (minutes by code).
    for (int from = 0; from < g_employees; from += kEmployeesPerFill)
        s.db->exec(QStringLiteral("INSERT INTO fmarcas (codperson,fecha,hora,device)"
                                  " SELECT LPAD(p.seq, 8, '0'), '%1' + INTERVAL d.seq DAY,"
                                  " ELT(t.seq, CONCAT('08:0', MOD(p.seq - 1, 10), ':00'), '12:00:00', '13:00:00',"
                                  " CONCAT('17:1', MOD(p.seq - 1, 10), ':00')), '001'"
                                  " FROM seq_%2_to_%3 p, seq_0_to_%4 d, seq_1_to_4 t")
                       .arg(kFirstDay.toString(Qt::ISODate))
                       .arg(from + 1)
                       .arg(std::min(g_employees, from + kEmployeesPerFill))
                       .arg(g_days - 1));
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
        bench::PeakMemory memory;
        memory.start();
        QElapsedTimer t;
        t.start();
        const ConsolidationOutcome o = run.run(kFirstDay, QDate(2014, 9, 30), 420, "BENCH");
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        g_consolidationPeakMiB = std::max(g_consolidationPeakMiB, memory.growthMiB());
        if (o.taken != g_employees * punchesPerEmployee())
            state.SkipWithError("not every punch was taken");
    }
    state.counters["peak_MiB"] = g_consolidationPeakMiB;
}

// The floor of the consolidation: the asiste rows it writes from the raw punches (every one
// is taken), made a few hundred employees at a time from the raw rows, read in code order
// on a connection of their own outside the clock. The seconds of the writes.
double writeConsolidationFloor()
{
    constexpr int kEmployeesPerPiece = 500;
    TModulo modulo;
    const QList<ActiveEmployee> staff = PunchStore(modulo).activeEmployees();
    QHash<QString, const ActiveEmployee *> byCode;
    for (const ActiveEmployee &e : staff)
        byCode.insert(e.code, &e);
    return bench::sendFloorByPieces(
        setup().db->connection(),
        QStringLiteral("SELECT codperson, fecha, hora, device FROM fmarcas WHERE codperson BETWEEN ? AND ?"
                       " ORDER BY codperson, fecha, hora"),
        g_employees, kEmployeesPerPiece, code, QStringLiteral("asiste"),
        {"codpersona", "fecha", "hora", "archivo", "equipo", "nombre", "codsoc", "tipo", "aempresa", "agrupo",
         "apellidos"},
        [&byCode](const QSqlQuery &read, QVariantList &values) {
            const QString person = read.value(0).toString();
            const QString date = read.value(1).toDate().toString(Qt::ISODate);
            const QString time = read.value(2).toString();
            const ActiveEmployee *e = byCode.value(person);
            if (!e)
                return false;
            values << person << date << time << punchKey(date, time) << read.value(3).toString() << e->name.left(30)
                   << e->dni << e->schedule << e->company << e->group << QStringLiteral("BENCH");
            return true;
        });
}

void consolidationFloor(benchmark::State &state)
{
    if (setup().db->scalar("SELECT COUNT(*) FROM fmarcas").toLongLong() == 0)
        fillRaw();
    for (auto _ : state) {
        state.PauseTiming();
        setup().db->exec("TRUNCATE TABLE asiste");
        bench::letServerSettle();
        state.ResumeTiming();
        const double seconds = writeConsolidationFloor();
        if (seconds < 0)
            state.SkipWithError("the floor insert failed");
        state.SetIterationTime(std::max(seconds, 0.0));
    }
}

class QuietMessages : public MessageService {
public:
    void stop(const QString &, const QString &text) override { std::fprintf(stderr, "stop: %s\n", qPrintable(text)); }
    void info(const QString &, const QString &) override {}
    bool ask(const QString &, const QString &) override { return true; }
};

// The emulated terminal of the download, with its punches (200 a day, 25 days a month), and
// the controller's working folder.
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
            for (int i = 0; i < g_downloadPunches; ++i) {
                const int month = i / 5000; // from January 2014
                store.addPunch(std::to_string(i % 500 + 1),
                               {2014 + month / 12, 1 + month % 12, 1 + i / 200 % 25, i / 8 % 24, i % 60, 0});
            }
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
        bench::PeakMemory memory;
        ControllerRunOptions options;
        options.program = QStringLiteral(VELCONTROLER_PATH);
        options.resultWaitMs = 30000;
        // The emulated terminal serves its log from this process while the controller reads
        // it (the controller's peak is its own, below): the program's own peak counts from
        // the controller's end, where its reading and storing of the punches start.
        options.duringPause = [&memory] { memory.start(); };
        d.setControllerOptions(options);
        QElapsedTimer t;
        t.start();
        const DownloadOutcome o = d.download(dt.terminal, false);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        g_downloadPeakMiB = std::max(g_downloadPeakMiB, memory.growthMiB());
        if (o.batches.inserted != g_downloadPunches)
            state.SkipWithError("not every punch was stored");
    }
    state.counters["peak_MiB"] = g_downloadPeakMiB;
    state.counters["controller_peak_MiB"] = bench::childrenPeakMiB();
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
    constexpr qsizetype kRowsPerPiece = 10000;
    for (auto _ : state) {
        state.PauseTiming();
        setup().db->exec("TRUNCATE TABLE fmarcas");
        state.ResumeTiming();
        // The read is timed whole; of the insert, only the server's work, piece by piece.
        QElapsedTimer t;
        t.start();
        const QVariantList values = libraryRead(dt.terminal);
        const double readSeconds = t.nsecsElapsed() / 1e9;
        bench::FloorTransaction floor(setup().db->connection());
        bool ok = true;
        for (qsizetype at = 0; ok && at < values.size(); at += kRowsPerPiece * 4)
            ok = floor.send(QStringLiteral("fmarcas"), columns, values.mid(at, kRowsPerPiece * 4));
        if (!ok || !floor.commit())
            state.SkipWithError("the floor insert failed");
        state.SetIterationTime(readSeconds + floor.seconds());
        if (values.size() / 4 != g_downloadPunches)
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
    g_employees = bench::takeSizeFlag(argc, argv, "staff", g_employees);
    g_days = bench::takeSizeFlag(argc, argv, "days", g_days);
    g_downloadPunches = bench::takeSizeFlag(argc, argv, "punches", g_downloadPunches);
    g_rounds = bench::takeSizeFlag(argc, argv, "rounds", g_rounds);
    if (g_days > 61) {
        std::fprintf(stderr, "--days: the consolidation covers August and September 2014, at most 61 days\n");
        return 2;
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!test::serverConfigured()) {
        std::fprintf(stderr, "no test server (VELMOR_DB_*): nothing to measure\n");
        return 0;
    }
    prepare();
    QuietMessages quiet;
    setMessageService(&quiet);
    const std::string raw = std::to_string(g_employees * punchesPerEmployee()) + " punches of "
                            + std::to_string(g_employees) + " employees";
    const std::string log = std::to_string(g_downloadPunches) + " punches";
    benchmark::RegisterBenchmark(("Consolidation/" + raw).c_str(), consolidation)
        ->UseManualTime()->Iterations(g_rounds)->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("ConsolidationFloor/the same asiste rows", consolidationFloor)
        ->UseManualTime()->Iterations(g_rounds)->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark(("Download/" + log + " end to end").c_str(), download)
        ->UseManualTime()->Iterations(g_rounds)->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("DownloadFloor/library read and the same fmarcas rows", downloadFloor)
        ->UseManualTime()->Iterations(g_rounds)->Unit(benchmark::kSecond);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatio("consolidation", reporter.time("Consolidation/"), reporter.time("ConsolidationFloor/"), 1.3);
    if (reporter.time("Consolidation/") > 0)
        std::printf("consolidation of %s: peak memory of the run %.0f MiB\n", raw.c_str(), g_consolidationPeakMiB);
    printRatio("download and insert", reporter.time("Download/"), reporter.time("DownloadFloor/"), 1.3);
    if (reporter.time("Download/") > 0)
        std::printf("download of %s: peak memory of the run %.0f MiB in this process, %.0f MiB in the controller\n",
                    log.c_str(), g_downloadPeakMiB, bench::childrenPeakMiB());
    setMessageService(nullptr);
    setup().db.reset();
    setup().dir.reset();
    benchmark::Shutdown();
    return 0;
}
