// The consolidation of a 31-day shift programme of 1,000 employees into tareos (one read of
// the period's keys, then 500-row upserts in one transaction) against the same tareos rows
// written by 500-row multi-row INSERTs in one transaction on the same server; prints the
// ratio (target at most 2).
// Run with the test server's VELMOR_DB_* variables set (as scripts/test sets them):
// build/bin/programme_consolidation_bench

#include "BenchMessages.h"
#include "BenchSupport.h"
#include "ProgrammeStore.h"
#include "RatioReporter.h"
#include "SchemaRegistry.h"
#include "SchemaSql.h"
#include "ShiftProgramme.h"
#include "TestDatabase.h"
#include "TestWorkDir.h"
#include "db/TModulo.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace velmor;
using namespace velmor::programme;

namespace {

// Times two ways of writing one prepared set of programme rows into the tareos table and prints
// how many times slower the store's path is than plain INSERTs. The rows are built once in main,
// before any benchmark runs, and kept in a function-local static that both benchmarks read. Each
// iteration empties the table off the clock and then writes the whole set. The reporter gathers
// the times, from which main forms the ratio before it tears the database down.
constexpr int kEmployees = 1000;
const QDate kStart(2014, 8, 1);

struct Setup {
    std::unique_ptr<test::TestWorkDir> dir;
    std::unique_ptr<test::TestDatabase> db;
    QList<WorkRow> rows;
};

Setup &setup()
{
    static Setup s;
    return s;
}

void prepare()
{
    Setup &s = setup();
    s.dir = std::make_unique<test::TestWorkDir>();
    s.db = std::make_unique<test::TestDatabase>(QStringLiteral("pbench"));
    const schema::TableSpec *spec = schema::findTable(QStringLiteral("tareos"));
    s.db->exec(schema::createTableStatement(*spec, schema::Shape::Current));
    s.db->writeConnectionFile();
    QList<ProgrammeDay> grid = emptyDays(kStart, kStart.addDays(30));
    // Six days on, one off, counted from the start date and not by weekday: indices 6, 13, 20 and
    // 27 stay empty, which are 7, 14, 21 and 28 August.
    for (int d = 0; d < grid.size(); ++d)
        if (d % 7 < 6)
            assign(grid[d], {QStringLiteral("MT"), "08:00", "12:00", "13:00", "17:00", {}});
    WorkProgramme p;
    // Codes are eight digits, zero-padded: i = 0 gives 00000001 and i = 999 gives 00001000. Every
    // employee gets the same grid.
    for (int i = 0; i < kEmployees; ++i)
        p.apply(QString::number(i + 1).rightJustified(8, QLatin1Char('0')), grid);
    s.rows = p.rows();
}

void consolidation(benchmark::State &state)
{
    TModulo modulo;
    ProgrammeStore store(modulo);
    for (auto _ : state) {
        state.PauseTiming();
        // Emptied with the clock paused, so each iteration writes into an empty table and the
        // check below can expect every row to count as added.
        modulo.QueryDATA(QStringLiteral("TRUNCATE TABLE tareos"));
        state.ResumeTiming();
        const ProgrammeConsolidation c = store.consolidate(setup().rows);
        if (c.failed || c.added != setup().rows.size())
            state.SkipWithError("not every row was written");
    }
}

// The floor: the same rows and columns as plain 500-row multi-row INSERTs in one transaction.
void multiRowInsert(benchmark::State &state)
{
    TModulo modulo;
    // 1 + 8 * 2 = 17 columns that get an empty string in every row. With the ten named below, a
    // tuple has 27 placeholders, so a full statement of 500 rows binds 13,500 values.
    QStringList required{QStringLiteral("codesc1")};
    for (int i = 1; i <= 8; ++i)
        required << QStringLiteral("codcic%1").arg(i) << QStringLiteral("codmat%1").arg(i);
    const QString columns = QStringLiteral("codperson, fecha, ing1, sal1, ing2, sal2, ing3, sal3, horas, horario, ")
                            + required.join(QStringLiteral(", "));
    QStringList marks;
    for (int i = 0; i < 10 + required.size(); ++i)
        marks << QStringLiteral("?");
    const QString tuple = QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    const QList<WorkRow> &rows = setup().rows;
    for (auto _ : state) {
        state.PauseTiming();
        modulo.QueryDATA(QStringLiteral("TRUNCATE TABLE tareos"));
        state.ResumeTiming();
        // The clock already runs here, so the floor pays for the transaction, the commit and the
        // building of texts and parameters.
        modulo.begin();
        for (qsizetype at = 0; at < rows.size(); at += 500) {
            QStringList tuples;
            QVariantList params;
            for (const WorkRow &r : rows.mid(at, 500)) {
                tuples << tuple;
                // The order must follow the column list: ing, ref1, ref2 and sal fill ing1, sal1,
                // ing2 and sal2, and the third pair stays empty. Qt binds a null QString as SQL
                // NULL, hence the replacement by an empty string.
                params << r.codperson << r.day.fecha.toString(QStringLiteral("yyyy-MM-dd"))
                       << (r.day.ing.isNull() ? QStringLiteral("") : r.day.ing)
                       << (r.day.ref1.isNull() ? QStringLiteral("") : r.day.ref1)
                       << (r.day.ref2.isNull() ? QStringLiteral("") : r.day.ref2)
                       << (r.day.sal.isNull() ? QStringLiteral("") : r.day.sal) << QStringLiteral("")
                       << QStringLiteral("") << (r.day.horas.isNull() ? QStringLiteral("") : r.day.horas)
                       << (r.day.code.isNull() ? QStringLiteral("") : r.day.code);
                for (int i = 0; i < required.size(); ++i)
                    params << QStringLiteral("");
            }
            if (!modulo.QueryDATA(QStringLiteral("INSERT INTO tareos (%1) VALUES %2").arg(columns, tuples.join(',')),
                                  params))
                state.SkipWithError("insert failed");
        }
        modulo.commit();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const bench::EndOnStop endOnStop; // a failed statement ends the run with its message
    // Without a configured server the run ends as a success, before anything is created.
    if (!bench::testServerConfigured())
        return 0;
    prepare();
    const std::string run = "Consolidation/31 days of 1000 employees";
    const std::string floor = "MultiRowInsert/the same tareos rows";
    benchmark::RegisterBenchmark(run.c_str(), consolidation)->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(floor.c_str(), multiRowInsert)->Iterations(3)->Unit(benchmark::kMillisecond);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Matched by prefix, because the library appends the iteration count to the registered name. A
    // benchmark that was filtered out gives 0, and the ratio is then not printed.
    auto timeOf = [&](const std::string &name) {
        for (const auto &[runName, seconds] : reporter.times)
            if (runName.rfind(name, 0) == 0)
                return seconds;
        return 0.0;
    };
    if (timeOf(run) > 0 && timeOf(floor) > 0)
        std::printf("consolidation / multi-row insert: %.2f (target at most 2)\n", timeOf(run) / timeOf(floor));
    // Released by hand while the application object still exists; the static itself is destroyed
    // only after main has returned. The database goes before its working folder.
    setup().db.reset();
    setup().dir.reset();
    benchmark::Shutdown();
    return 0;
}
