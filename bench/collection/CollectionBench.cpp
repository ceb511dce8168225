// Each bulk path against its floor, in rounds that run the two one right after the other
// on the same data (which goes first alternates), printed as the median of the rounds'
// ratios (target at most 1.3) with their spread, the buffer-pool reads of each side per
// employee or per punch, and the run's peak memory: the consolidation of 200,000 raw
// punches of 2,000 employees (four a day over 25 days; --staff N, --days N) against every
// write it makes, the same asiste rows written as 500-row literal multi-row INSERTs and the
// same fmarcas rows marked taken by plain UPDATEs, in one transaction; the download of
// 50,000 punches (--punches N) end to end (emulated terminal, velcontroler, fmarcas) against
// the library-level read of the same log plus the floor insert of the same fmarcas rows and
// the 0.1 s pause the main program keeps after the controller has ended (a pause the path
// must make, so the floor counts it too), with the controller's own peak memory against its
// peak for a log of 50,000 punches in the same run (target at most 1.5: the controller's
// memory does not grow with the log). The floors are made and sent piece by piece.
// Run with the test server's VELMOR_DB_* variables set (as scripts/test sets them):
//   build/bin/bench_collection [--staff N] [--days N] [--punches N] [--rounds N] [Google Benchmark flags]
// Rounds: 5 by default, 3 from 10,000 employees on; --benchmark_filter=Consolidation or
// =Download runs one path.

#include "BenchSize.h"
#include "BenchSupport.h"
#include "ChildPeak.h"
#include "CollectionFixture.h"
#include "Consolidation.h"
#include "FloorInsert.h"
#include "LoopbackTerminal.h"
#include "PeakMemory.h"
#include "PunchDownload.h"
#include "PunchStore.h"
#include "RunController.h"
#include "Rounds.h"
#include "TCZKEM.h"
#include "TestDatabase.h"
#include "TestWorkDir.h"
#include "security/SecuritySettings.h"
#include "ui/MessageService.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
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
int g_rounds = 0;            // --rounds (by default by the staff)
const QDate kFirstDay(2014, 8, 1);

int punchesPerEmployee()
{
    return 4 * g_days;
}

// The largest growth of the peak memory over one run of each path; the controller's own
// peak.
double g_consolidationPeakMiB = 0;
double g_downloadPeakMiB = 0;
double g_controllerPeakMiB = 0;
// The controller's own peak for a log of kPeakFloorPunches, the floor of its peak.
constexpr int kPeakFloorPunches = 50000;
double g_controllerFloorPeakMiB = 0;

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

const QDate kLastDay(2014, 9, 30);

// One consolidation of fresh raw punches into an empty asiste: its seconds, -1 when it did
// not take every punch.
double timeTheConsolidation()
{
    fillRaw();
    bench::letServerSettle();
    TModulo modulo;
    NoProgress progress;
    Consolidation run(modulo, progress);
    bench::PeakMemory memory;
    memory.start();
    QElapsedTimer t;
    t.start();
    const ConsolidationOutcome o = run.run(kFirstDay, kLastDay, 420, "BENCH");
    const double seconds = t.nsecsElapsed() / 1e9;
    g_consolidationPeakMiB = std::max(g_consolidationPeakMiB, memory.growthMiB());
    return o.taken == g_employees * punchesPerEmployee() ? seconds : -1;
}

// The floor of the consolidation: every write the run makes from the same fresh raw
// punches (every one is taken), a few hundred employees at a time: the asiste rows as
// literal 500-row INSERTs, then the raw rows of the same employees marked taken by one
// plain UPDATE, all in one transaction. The rows are made from the raw ones, read in code
// order on a connection of their own outside the clock. The seconds of the writes.
double timeTheConsolidationFloor()
{
    fillRaw();
    bench::letServerSettle();
    constexpr int kEmployeesPerPiece = 500;
    TModulo modulo;
    const QList<ActiveEmployee> staff = PunchStore(modulo).activeEmployees();
    QHash<QString, const ActiveEmployee *> byCode;
    for (const ActiveEmployee &e : staff)
        byCode.insert(e.code, &e);
    const QString days = QStringLiteral(" AND fecha BETWEEN '%1' AND '%2'")
                             .arg(kFirstDay.toString(Qt::ISODate), kLastDay.toString(Qt::ISODate));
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
        },
        [&days](const QString &first, const QString &last) {
            return QStringLiteral("UPDATE fmarcas SET verificado = 'X' WHERE codperson BETWEEN %1 AND %2%3")
                .arg(bench::sqlLiteral(first), bench::sqlLiteral(last), days);
        });
}

bench::Rounds g_consolidationRounds;
bench::Rounds g_downloadRounds;

enum class Failed { Neither, Path, Floor };

// Runs a round of `path` and `floor` (the floor first when `floorFirst`) into `rounds`;
// which of them failed, so the benchmark says whose fault a round that stops is.
template <typename Path, typename Floor>
Failed runRound(const char *what, bench::Rounds &rounds, bool floorFirst, Path &&path, Floor &&floor)
{
    const QSqlDatabase db = setup().db->connection();
    bench::Side p, f;
    if (floorFirst && !bench::measure(db, f, floor))
        return Failed::Floor;
    if (!bench::measure(db, p, path))
        return Failed::Path;
    if (!floorFirst && !bench::measure(db, f, floor))
        return Failed::Floor;
    rounds.add(what, p, f, floorFirst);
    return Failed::Neither;
}

void consolidationRounds(benchmark::State &state)
{
    int round = 0;
    for (auto _ : state) {
        const Failed failed = runRound("consolidation", g_consolidationRounds, bench::floorFirst(round++),
                                       timeTheConsolidation, timeTheConsolidationFloor);
        if (failed != Failed::Neither) {
            state.SkipWithError(failed == Failed::Path ? "the consolidation did not take every punch"
                                                       : "the floor of the consolidation failed");
            break;
        }
        state.SetIterationTime(g_consolidationRounds.lastPathSeconds());
    }
    state.counters["peak_MiB"] = g_consolidationPeakMiB;
}

class QuietMessages : public MessageService {
public:
    void stop(const QString &, const QString &text) override { std::fprintf(stderr, "stop: %s\n", qPrintable(text)); }
    void info(const QString &, const QString &) override {}
    bool ask(const QString &, const QString &) override { return true; }
};

// An emulated terminal of the download, with its punches (200 a day, 25 days a month), and
// the controller's working folder.
struct DownloadTerminal {
    zk::ZkTerminalServer server;
    TerminalEntry terminal;
    bool ready = false;

    explicit DownloadTerminal(int punches)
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
        server.withStore([punches](zk::ZkTerminalStore &store) {
            for (int i = 0; i < punches; ++i) {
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
    static DownloadTerminal t(g_downloadPunches);
    return t;
}

// The controller alone ("DESC" into "data.vel", no database) on a log of kPeakFloorPunches:
// its own peak memory, in MiB; 0 when it wrote no download.
double controllerPeakAtTheFloor()
{
    static DownloadTerminal floorTerminal(kPeakFloorPunches);
    if (!floorTerminal.ready)
        return 0;
    ControllerBlock block;
    block.version = QStringLiteral("Velmor Duv - 4.0.0.13 ");
    block.family = floorTerminal.terminal.family;
    block.number = floorTerminal.terminal.number;
    block.ip = floorTerminal.terminal.ip;
    block.name = floorTerminal.terminal.name;
    ControllerRunOptions options;
    options.program = QStringLiteral(VELCONTROLER_PATH);
    options.resultWaitMs = 30000;
    options.readWhole = false;
    const bench::ChildPeakWatch controller(QFileInfo(options.program).fileName().left(15).toStdString());
    const ControllerResult r = runController(QStringLiteral("DESC"), block, options);
    return r.ok && r.file && r.file->lineBreaks() == kPeakFloorPunches ? controller.peakMiB() : 0;
}

// One download of the whole log into an empty fmarcas, end to end: its seconds, -1 when
// not every punch was stored.
double timeTheDownload()
{
    DownloadTerminal &dt = downloadTerminal();
    setup().db->exec("TRUNCATE TABLE fmarcas");
    bench::letServerSettle();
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
    // it (the controller's peak is its own, watched on its process): the program's own
    // peak counts from the controller's end, where its reading and storing of the punches
    // start.
    options.duringPause = [&memory] { memory.start(); };
    d.setControllerOptions(options);
    const bench::ChildPeakWatch controller(QFileInfo(options.program).fileName().left(15).toStdString());
    QElapsedTimer t;
    t.start();
    const DownloadOutcome o = d.download(dt.terminal, false);
    const double seconds = t.nsecsElapsed() / 1e9;
    g_downloadPeakMiB = std::max(g_downloadPeakMiB, memory.growthMiB());
    g_controllerPeakMiB = std::max(g_controllerPeakMiB, controller.peakMiB());
    return o.batches.inserted == g_downloadPunches ? seconds : -1;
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

// The floor of the download: the log read through the terminal object in this process
// (timed whole) and the same fmarcas rows written into an empty table as literal 500-row
// INSERTs in one transaction, piece by piece (the server's work alone). Its seconds, -1
// when a punch was missed or the writes failed.
double timeTheDownloadFloor()
{
    DownloadTerminal &dt = downloadTerminal();
    setup().db->exec("TRUNCATE TABLE fmarcas");
    bench::letServerSettle();
    const QStringList columns = {"codperson", "fecha", "hora", "device"};
    constexpr qsizetype kRowsPerPiece = 10000;
    QElapsedTimer t;
    t.start();
    const QVariantList values = libraryRead(dt.terminal);
    const double readSeconds = t.nsecsElapsed() / 1e9;
    if (values.size() / 4 != g_downloadPunches) {
        std::fprintf(stderr, "floor: the in-process read of the log gave %lld of %lld punches\n",
                     static_cast<long long>(values.size() / 4), static_cast<long long>(g_downloadPunches));
        return -1;
    }
    bench::FloorTransaction floor(setup().db->connection());
    bool ok = true;
    for (qsizetype at = 0; ok && at < values.size(); at += kRowsPerPiece * 4)
        ok = floor.send(QStringLiteral("fmarcas"), columns, values.mid(at, kRowsPerPiece * 4));
    ok = ok && floor.commit();
    if (!ok)
        std::fprintf(stderr, "floor: the insert of the punches failed\n");
    // The main program's pause after the controller (ControllerRunOptions::pauseMs), which
    // the path makes whatever its speed.
    const double prescribedPause = ControllerRunOptions().pauseMs / 1000.0;
    return ok && values.size() / 4 == g_downloadPunches ? readSeconds + floor.seconds() + prescribedPause : -1;
}

void downloadRounds(benchmark::State &state)
{
    if (!downloadTerminal().ready) {
        state.SkipWithError("no emulated terminal");
        return;
    }
    // The emulated terminal lives in this process: its first large read makes the memory of
    // the set and of the frame for the first time, which no later read pays and which is no
    // work of either side. One read outside the rounds, so the first round does not carry it.
    libraryRead(downloadTerminal().terminal);
    int round = 0;
    for (auto _ : state) {
        const Failed failed = runRound("download and insert", g_downloadRounds, bench::floorFirst(round++),
                                       timeTheDownload, timeTheDownloadFloor);
        if (failed != Failed::Neither) {
            state.SkipWithError(failed == Failed::Path ? "the download did not store every punch"
                                                       : "the floor of the download failed (see its line above)");
            break;
        }
        const double floorPeak = controllerPeakAtTheFloor();
        if (floorPeak <= 0) {
            state.SkipWithError("the controller did not download the log of the peak's floor");
            break;
        }
        g_controllerFloorPeakMiB = std::max(g_controllerFloorPeakMiB, floorPeak);
        state.SetIterationTime(g_downloadRounds.lastPathSeconds());
    }
    state.counters["peak_MiB"] = g_downloadPeakMiB;
    state.counters["controller_peak_MiB"] = g_controllerPeakMiB;
}

} // namespace

int main(int argc, char **argv)
{
    g_employees = bench::takeSizeFlag(argc, argv, "staff", g_employees);
    g_days = bench::takeSizeFlag(argc, argv, "days", g_days);
    g_downloadPunches = bench::takeSizeFlag(argc, argv, "punches", g_downloadPunches);
    g_rounds = bench::takeSizeFlag(argc, argv, "rounds", bench::defaultRounds(g_employees));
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
    benchmark::RegisterBenchmark(("ConsolidationAndFloor/" + raw).c_str(), consolidationRounds)
        ->UseManualTime()->Iterations(g_rounds)->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark(("DownloadAndFloor/" + log + " end to end").c_str(), downloadRounds)
        ->UseManualTime()->Iterations(g_rounds)->Unit(benchmark::kSecond);
    benchmark::RunSpecifiedBenchmarks();
    const std::string consolidation = "consolidation of " + raw
                                      + " against its floor (the same asiste rows as 500-row literal INSERTs and the"
                                        " same fmarcas rows marked by plain UPDATEs, one transaction)";
    g_consolidationRounds.print(consolidation.c_str(), 1.3, "employee", g_employees);
    if (g_consolidationRounds.count() > 0)
        std::printf("consolidation of %s: peak memory of the run %.0f MiB\n", raw.c_str(), g_consolidationPeakMiB);
    const std::string download = "download and insert of " + log
                                 + " against its floor (the library read, the same fmarcas rows as 500-row"
                                   " literal INSERTs and the main program's 0.1 s pause after the controller)";
    g_downloadRounds.print(download.c_str(), 1.3, "punch", g_downloadPunches);
    if (g_downloadRounds.count() > 0)
        std::printf("download of %s: peak memory of the run %.0f MiB in this process, %.0f MiB in the controller\n",
                    log.c_str(), g_downloadPeakMiB, g_controllerPeakMiB);
    if (g_controllerFloorPeakMiB > 0)
        std::printf("download of %s: the controller's peak %.1f MiB against its peak for %d punches %.1f MiB (the"
                    " largest of the rounds each), ratio %.2f (target at most 1.5)\n",
                    log.c_str(), g_controllerPeakMiB, kPeakFloorPunches, g_controllerFloorPeakMiB,
                    g_controllerPeakMiB / g_controllerFloorPeakMiB);
    setMessageService(nullptr);
    setup().db.reset();
    setup().dir.reset();
    benchmark::Shutdown();
    return 0;
}
