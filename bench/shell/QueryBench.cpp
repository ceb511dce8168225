// QuerySELECT of 100,000 rows through TModulo against a bare QSqlQuery loop on the same
// server, and their ratio. Needs the test server of scripts/test (VELMOR_DB_* variables).

#include "BenchMessages.h"
#include "BenchSupport.h"
#include "db/TModulo.h"
#include "RecordingMessages.h"
#include "TestDatabase.h"
#include "TestWorkDir.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

using namespace velmor;

namespace {
// Compares fetching one table through TModulo with fetching it through a plain QSqlQuery. main
// creates and fills the table and writes the connection file before any TModulo is made. The
// registered benchmarks report each way alone, then main times both again for the ratio.
constexpr int kRows = 100000;
test::TestDatabase *g_db = nullptr;
const char *kSelect = "SELECT codigo, fecha, hora, reloj FROM marcas";

// The remainders keep the values in range: seq MOD 86400 stays below one day, so the time fits
// CHAR(8). Row 100,000 gets 13,600 seconds, which is 03:46:40.
void fill(test::TestDatabase &db)
{
    db.exec("CREATE TABLE marcas (codigo CHAR(8), fecha DATE, hora CHAR(8), reloj CHAR(3))");
    db.exec(QStringLiteral("INSERT INTO marcas SELECT LPAD(seq MOD 500, 8, '0'), DATE_ADD('2009-01-01', INTERVAL seq MOD 365 DAY), "
                           "SEC_TO_TIME(seq MOD 86400), '001' FROM seq_1_to_%1").arg(kRows));
}

// Collects the rows into lists instead of only stepping over them, so the baseline also pays for
// building a full result in memory.
qsizetype bareLoop(QSqlDatabase db)
{
    QSqlQuery q(db);
    // Must be set before exec; it spares the driver from caching rows for backward moves.
    q.setForwardOnly(true);
    q.exec(QString::fromLatin1(kSelect));
    QList<QVariantList> rows;
    const int columns = q.record().count();
    while (q.next()) {
        QVariantList row;
        for (int c = 0; c < columns; ++c)
            row.append(q.value(c));
        rows.append(row);
    }
    return rows.size();
}

void BM_BareQuery(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(bareLoop(g_db->connection()));
}

void BM_QuerySELECT(benchmark::State &state)
{
    TModulo m;
    for (auto _ : state)
        benchmark::DoNotOptimize(m.QuerySELECT(QString::fromLatin1(kSelect)).size());
}

BENCHMARK(BM_BareQuery)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_QuerySELECT)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!bench::testServerConfigured())
        return 1;
    test::TestWorkDir dir;
    test::RecordingMessages boxes;
    test::TestDatabase db(QStringLiteral("bench"));
    // BM_BareQuery reads this pointer, so it is set before the benchmarks run, and the database
    // outlives them as a local of main.
    g_db = &db;
    fill(db);
    db.writeConnectionFile();
    benchmark::Initialize(&argc, argv);
    const bench::EndOnStop endOnStop; // a failed statement ends the run with its message
    benchmark::RunSpecifiedBenchmarks();
    TModulo m;
    const double bare = bench::secondsPerRun([&] { bareLoop(db.connection()); }, 5);
    const double modulo = bench::secondsPerRun([&] { m.QuerySELECT(QString::fromLatin1(kSelect)); }, 5);
    std::printf("QuerySELECT / bare QSqlQuery for %d rows: %.2f (target: at most 1.3)\n", kRows, modulo / bare);
    benchmark::Shutdown();
    return 0;
}
