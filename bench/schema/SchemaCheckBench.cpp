// The check of an up-to-date database holding 1,000,000 raw punches and 300,000 punches,
// against the same check of an empty up-to-date database, and their ratio: nothing needs
// rebuilding, so the stored rows should cost next to nothing. Needs the test server of
// scripts/test (VELMOR_DB_* variables).

#include "BenchMessages.h"
#include "BenchSupport.h"
#include "SchemaUpgrade.h"
#include "db/ConnectionFile.h"
#include "db/TModulo.h"
#include "RecordingMessages.h"
#include "TestDatabase.h"
#include "TestWorkDir.h"

#include <QCoreApplication>
#include <QDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>

using namespace velmor;

namespace {
// Measures whether the cost of a schema check grows with the rows stored. main creates two
// databases with the same schema, each reached through a connection file in its own folder, and
// fills only one. The registered benchmarks report the time of a check on each, and main then
// times both again on connections already in use to print the ratio.
constexpr int kRawPunches = 1000000;
constexpr int kPunches = 300000;

struct Checked {
    QString folder; // holds the database's connection file
};
Checked g_full;
Checked g_empty;

void writeConnection(const test::TestDatabase &db, const QString &folder)
{
    QDir().mkpath(folder);
    writeConnectionFile(QDir(folder).filePath(QString::fromLatin1(kConnectionFileName)), db.connectionSettings());
}

// Builds a new SchemaUpgrade for each call but works on the caller's TModulo, so repeated checks
// can share one connection.
schema::UpgradeReport check(TModulo &m)
{
    NoProgress none;
    schema::SchemaUpgrade upgrade(m, {none, none, none});
    return upgrade.procesar();
}

void create(const QString &folder)
{
    TModulo m;
    m.setFolder(folder);
    NoProgress none;
    schema::SchemaUpgrade upgrade(m, {none, none, none});
    schema::UpgradeReport report;
    upgrade.createDatabase(report);
}

// Rows come from MariaDB's sequence tables, whose upper bound is inclusive, hence the minus 1.
// Each day holds 1000 codes: seq 2500 gives code 00000500 on 2020-01-03. The raw punches span 1000
// days and the punches 300.
void fill(test::TestDatabase &db)
{
    // Without strict mode, columns that the inserts leave out and that have no default take an
    // implicit one instead of failing the statement. The setting belongs to the session, so it
    // must precede the inserts on the same connection.
    db.exec("SET SESSION sql_mode = 'NO_ENGINE_SUBSTITUTION'");
    db.exec(QStringLiteral("INSERT INTO fmarcas (codperson, dniperson, fecha, hora, device, verificado) "
                           "SELECT LPAD(seq MOD 1000, 8, '0'), '', DATE_ADD('2020-01-01', INTERVAL seq DIV 1000 DAY), "
                           "'08:00:00', '001', 'X' FROM seq_0_to_%1")
                .arg(kRawPunches - 1));
    db.exec(QStringLiteral("INSERT INTO asiste (codpersona, fecha, hora, equipo) "
                           "SELECT LPAD(seq MOD 1000, 8, '0'), DATE_ADD('2020-01-01', INTERVAL seq DIV 1000 DAY), "
                           "'08:00', '001' FROM seq_0_to_%1")
                .arg(kPunches - 1));
}

// The TModulo is made once, outside the loop, and has run no check before it, so the first of the
// five iterations also bears any connecting.
void runChecks(benchmark::State &state, const Checked &target)
{
    TModulo m;
    m.setFolder(target.folder);
    for (auto _ : state)
        benchmark::DoNotOptimize(check(m).alterations());
}

void BM_CheckEmpty(benchmark::State &state)
{
    runChecks(state, g_empty);
}

void BM_CheckFull(benchmark::State &state)
{
    runChecks(state, g_full);
}

BENCHMARK(BM_CheckEmpty)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CheckFull)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!bench::testServerConfigured())
        return 1;
    test::TestWorkDir dir;
    test::RecordingMessages boxes;
    boxes.answer(false);
    test::TestDatabase full(QStringLiteral("bchful"));
    test::TestDatabase empty(QStringLiteral("bchemp"));
    g_full.folder = dir.file(QStringLiteral("full"));
    g_empty.folder = dir.file(QStringLiteral("empty"));
    // The connection files must exist before create() opens the folders, and the tables before
    // fill() inserts into them.
    writeConnection(full, g_full.folder);
    writeConnection(empty, g_empty.folder);
    create(g_full.folder);
    create(g_empty.folder);
    fill(full);
    std::printf("rows: fmarcas %lld, asiste %lld\n", full.scalar("SELECT COUNT(*) FROM fmarcas").toLongLong(),
                full.scalar("SELECT COUNT(*) FROM asiste").toLongLong());

    benchmark::Initialize(&argc, argv);

    // Installed only now, so it governs the timed checks and not the creating and filling above.
    const bench::EndOnStop endOnStop; // a failed statement ends the run with its message
    benchmark::RunSpecifiedBenchmarks();

    TModulo fullDb;
    fullDb.setFolder(g_full.folder);
    TModulo emptyDb;
    emptyDb.setFolder(g_empty.folder);
    check(fullDb); // connect both before timing
    check(emptyDb);
    // Means of five checks each: 60 ms with rows and 50 ms without would print 1.20.
    const double withRows = bench::secondsPerRun([&] { check(fullDb); }, 5);
    const double withoutRows = bench::secondsPerRun([&] { check(emptyDb); }, 5);
    std::printf("check with %d raw punches and %d punches / check of an empty database: %.2f (target: at most 1.5)\n",
                kRawPunches, kPunches, withRows / withoutRows);
    benchmark::Shutdown();
    return 0;
}
