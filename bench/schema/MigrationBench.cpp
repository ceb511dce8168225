// The migration of an older installation's punch table: 200,000 asiste records of an older
// dBase file into an empty asiste, against the floor of the same rows written as 1,000-row
// multi-row INSERTs in one transaction on the same server, and their ratio. Needs the test
// server of scripts/test (VELMOR_DB_* variables).

#include "BenchMessages.h"
#include "BenchSupport.h"
#include "LegacyMigration.h"
#include "RatioReporter.h"
#include "RecordingMessages.h"
#include "SchemaUpgrade.h"
#include "TestDatabase.h"
#include "TestWorkDir.h"
#include "db/ConnectionFile.h"
#include "db/TModulo.h"
#include "dbase/DbfTable.h"
#include "ui/Progress.h"

#include <QCoreApplication>
#include <QDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace velmor;

namespace {
// Times a migration from a dBase file against plain batched inserts of the same generated records.
// prepare() must run first: it creates the database, writes the records to asiste.dbf and keeps a
// converted copy in memory. The migration reads the file, while the floor sends the copy, and both
// start each iteration from an emptied table. The reporter collects the times by benchmark name,
// and main looks both up to print their quotient.
constexpr int kRows = 200000;
constexpr int kFloorBatch = 1000;

// Held in a function-local static, which would outlive the QCoreApplication in main, so main
// releases the database and then the directory itself before it returns.
struct Setup {
    std::unique_ptr<test::TestWorkDir> dir;
    std::unique_ptr<test::TestDatabase> db;
    QString older;
    QList<QVariantList> rows; // the records as the statements send them
};
Setup &setup()
{
    static Setup s;
    return s;
}

// Yields 2000 employees with one record a day, so 200,000 records cover 100 days and no code
// repeats within a day. Record 4321 is code 00000321 on 2014-01-03 at 07:01, with a false flag
// because 4321 % 7 is 2. The order of the values must stay that of the field list in prepare() and
// of the column list in floorInsert.
QVariantList record(int i)
{
    const QString code = QStringLiteral("%1").arg(i % 2000, 8, 10, QLatin1Char('0'));
    const QDate day = QDate(2014, 1, 1).addDays(i / 2000);
    const QString hour = QStringLiteral("%1:%2").arg(7 + (i / 2000) % 2, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'));
    return {code, QStringLiteral("EMPLEADO %1").arg(i % 2000), "E", "", "", "E0001", "G0001", "", hour, "reloj.txt",
            i % 7 == 0, "", day, ""};
}

void prepare()
{
    Setup &s = setup();
    s.dir = std::make_unique<test::TestWorkDir>();
    s.db = std::make_unique<test::TestDatabase>(QStringLiteral("bchmig"));
    s.db->writeConnectionFile();
    {
        TModulo m;
        NoProgress none;
        schema::SchemaUpgrade upgrade(m, {none, none, none});
        schema::UpgradeReport report;
        upgrade.createDatabase(report);
    }
    s.older = s.dir->file(QStringLiteral("older"));
    QDir().mkpath(s.older);
    const QString path = QDir(s.older).filePath(QStringLiteral("asiste.dbf"));
    // Fourteen fields, matched to the values of record() by position alone. A field added or moved
    // here needs the same change there.
    const QList<DbfField> fields = {{"CODPERSONA", 'C', 8, 0}, {"NOMBRE", 'C', 30, 0}, {"TIPO", 'C', 2, 0},
                                    {"ESTADO", 'C', 1, 0},     {"CODSOC", 'C', 9, 0},  {"AEMPRESA", 'C', 5, 0},
                                    {"AGRUPO", 'C', 5, 0},     {"CONTROL", 'C', 2, 0}, {"HORA", 'C', 8, 0},
                                    {"ARCHIVO", 'C', 40, 0},   {"LMODIF", 'L', 1, 0},  {"ACCESO", 'C', 1, 0},
                                    {"FECHA", 'D', 8, 0},      {"INCIDENCIA", 'C', 1, 0}};
    DbfTable::create(path, fields);
    DbfTable t;
    t.open(path, DbfTable::OpenMode::ReadWrite);
    for (int i = 0; i < kRows; ++i) {
        const QVariantList r = record(i);
        t.appendRecord(r);
        // The floor gets values already in their SQL form: the logical LMODIF becomes S or a blank
        // for cmodif, and the date becomes ISO text. That conversion happens here, outside the
        // timed loop.
        s.rows.append({r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10].toBool() ? "S" : " ", r[11],
                       r[12].toDate().toString(QStringLiteral("yyyy-MM-dd")), r[13]});
    }
}

void empty()
{
    setup().db->exec(QStringLiteral("TRUNCATE TABLE asiste"));
}

void migration(benchmark::State &state)
{
    for (auto _ : state) {
        // Emptying the table and checking the connection of the new TModulo stay out of the
        // measured time, here and in floorInsert alike, so the two times cover only the writing of
        // the rows and, for the migration, the reading of the file.
        state.PauseTiming();
        empty();
        TModulo m;
        m.fCheckConexion();
        state.ResumeTiming();
        NoProgress none;
        const auto report = schema::LegacyMigration(m).migrate(setup().older, none, none);
        benchmark::DoNotOptimize(report.photos);
    }
}

void floorInsert(benchmark::State &state)
{
    const QString head = QStringLiteral("INSERT INTO asiste (codpersona, nombre, tipo, estado, codsoc, aempresa, agrupo,"
                                        " control, hora, archivo, cmodif, acceso, fecha, incidencia) VALUES ");
    // One placeholder for each of the 14 columns in the head. A full batch binds 14,000 values,
    // below the 65,535 that a MySQL or MariaDB prepared statement accepts.
    const QString one = QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    for (auto _ : state) {
        state.PauseTiming();
        empty();
        TModulo m;
        m.fCheckConexion();
        state.ResumeTiming();
        // One transaction spans all 200 batches, so the server makes them durable with a single
        // commit rather than one per statement.
        m.begin();
        const QList<QVariantList> &rows = setup().rows;
        for (int at = 0; at < rows.size(); at += kFloorBatch) {
            // The last batch takes what remains, so a row count that is not a multiple of the
            // batch size would still be sent whole.
            const int n = qMin(kFloorBatch, static_cast<int>(rows.size()) - at);
            QStringList values;
            QVariantList params;
            for (int i = 0; i < n; ++i) {
                values.append(one);
                params += rows.at(at + i);
            }
            m.QueryDATA(head + values.join(QLatin1Char(',')), params);
        }
        m.commit();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const bench::EndOnStop endOnStop; // a failed statement ends the run with its message
    if (!bench::testServerConfigured())
        return 0;
    test::RecordingMessages boxes;
    prepare();
    // Wall-clock time is used because the server works in another process, whose effort would not
    // show in this one's CPU time.
    benchmark::RegisterBenchmark("Migration/200000 asiste records", migration)
        ->Iterations(2)->UseRealTime()->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("Floor/the same rows as 1000-row INSERTs in one transaction", floorInsert)
        ->Iterations(2)->UseRealTime()->Unit(benchmark::kSecond);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Google Benchmark appends the iteration count and the real_time mark to the registered name.
    // These keys must follow any change to the names, Iterations(2) or UseRealTime above;
    // otherwise the lookup fails and the times are listed instead of the ratio.
    const std::string run = "Migration/200000 asiste records/iterations:2/real_time";
    const std::string floor = "Floor/the same rows as 1000-row INSERTs in one transaction/iterations:2/real_time";
    if (reporter.times.count(run) && reporter.times.count(floor))
        std::printf("migration / floor: %.2f (target: at most 2)\n", reporter.times[run] / reporter.times[floor]);
    else
        for (const auto &[name, t] : reporter.times)
            std::printf("%s: %.3f s\n", name.c_str(), t);
    if (!boxes.boxes().isEmpty())
        std::printf("boxes during the runs: %lld (first: %s)\n", static_cast<long long>(boxes.boxes().size()),
                    qPrintable(boxes.boxes().first().text));
    setup().db.reset();
    setup().dir.reset();
    benchmark::Shutdown();
    return 0;
}
