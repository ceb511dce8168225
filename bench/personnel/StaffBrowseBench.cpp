// Opening the staff browse over 10,000 employees with 30,000 fingerprint rows (the list
// statement, the visibility rule and the grid) against the bare query of the same rows: the
// employees joined with their fingerprint, group, option and schedule rows, read by a plain
// QSqlQuery loop. Prints the ratio (target at most 2).
// Run with the test server's VELMOR_DB_* variables set (as scripts/test sets them), on the
// offscreen platform: QT_QPA_PLATFORM=offscreen build/bin/bench_personnel

#include "BenchMessages.h"
#include "BenchSupport.h"
#include "RatioReporter.h"
#include "RecordingMessages.h"
#include "SchemaTables.h"
#include "StaffListModel.h"
#include "TPERSONAL.h"
#include "TestDatabase.h"
#include "TestWorkDir.h"

#include "app/ProgramVariables.h"

#include <QApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>

#include <cstdio>

using namespace velmor;

namespace {

// Fills a test database once, then times two readers of it: a plain query loop that returns one
// row per fingerprint, and a staff form that is constructed and destroyed in every pass. main owns
// the database and lends it to the query through g_db, so the pointer has to be set before the
// benchmarks run. Both timings come back through the reporter, and main divides them.
constexpr int kEmployees = 10000;
constexpr int kFingersEach = 3;
// Points at the database local to main and does not own it; bareJoin dereferences it without a
// check.
test::TestDatabase *g_db = nullptr;

// The left joins keep an employee who lacks a related row. With three fingerprints for each of
// 10,000 employees the result has 30,000 rows, and the sort by name covers them all.
const char *kBareJoin =
    "SELECT p.codperson, p.nomperson, p.dniperson, p.fotocheck, p.gpempresa, p.gpgrupo, p.gpopcional, p.horario,"
    " p.tipotrab, h.codperson, p.dirperson, p.fechanac, p.telefono1, p.telefono2, p.mail, p.cusspp, p.autogenera,"
    " p.cargperson, r.ingreso1, r.salida1, r.ingreso3, r.salida3, p.referencia, p.dirrefer, g.gpdesgrup,"
    " o.gpdesopc1, p.fechaing, p.activo"
    " FROM personal p LEFT JOIN hphuella h ON h.codperson = p.codperson"
    " LEFT JOIN gpgrupo g ON g.gpgrupo = p.gpgrupo LEFT JOIN gpopcion o ON o.gpopcion = p.gpopcional"
    " LEFT JOIN horario r ON r.codhorario = p.horario ORDER BY p.nomperson";

void fill(test::TestDatabase &db)
{
    // The tables must exist before the inserts below. csystem, fpersonal and bpdata get no rows
    // here.
    for (const char *t : {"personal", "hphuella", "gpgrupo", "gpopcion", "horario", "csystem", "fpersonal", "bpdata"})
        test::createTable(db, QString::fromLatin1(t));
    db.exec("INSERT INTO gpgrupo (gpgrupo, gpdesgrup) VALUES ('GRU01','GRUPO UNO'), ('GRU02','GRUPO DOS')");
    db.exec("INSERT INTO gpopcion (gpopcion, gpdesopc1) VALUES ('OPC01','OPCION UNO')");
    db.exec("INSERT INTO horario (codhorario, ingreso1, salida1, ingreso3, salida3) VALUES ('01','08:00','12:00','13:00','17:00')");
    // seq_1_to_N is a virtual table of MariaDB's sequence engine, so the server makes the rows
    // itself. Names repeat after 7,000: employees 1 and 7001 are both "EMPLEADO 1", which gives
    // the sort ties to handle. Odd numbers go to GRU01, even ones to GRU02.
    db.exec(QStringLiteral("INSERT INTO personal (codperson, nomperson, dniperson, gpempresa, gpgrupo, gpopcional,"
                           " activo, horario, tipotrab, fechaing, fechanac, dirperson)"
                           " SELECT LPAD(seq, 8, '0'), CONCAT('EMPLEADO ', seq MOD 7000), LPAD(seq, 9, '4'), 'EMP01',"
                           " IF(seq MOD 2, 'GRU01', 'GRU02'), 'OPC01', 'S', '01', 'E', '2010-01-01', '1980-01-01',"
                           " 'AV. PRINCIPAL 123' FROM seq_1_to_%1")
                .arg(kEmployees));
    // The join has no condition, so it pairs every employee with every finger number: 10,000 x 3 =
    // 30,000 rows. The codes are padded as in personal, or the joins would find no match.
    db.exec(QStringLiteral("INSERT INTO hphuella (codperson, ndedo, zfcom, hstring)"
                           " SELECT LPAD(p.seq, 8, '0'), f.seq, 'QN', REPEAT('A', 64)"
                           " FROM seq_1_to_%1 p JOIN seq_1_to_%2 f")
                .arg(kEmployees)
                .arg(kFingersEach));
}

qsizetype bareJoin()
{
    QSqlQuery q(g_db->connection());
    // Has to be set before exec; it tells the driver that rows are read once in order, so it need
    // not keep them for going back.
    q.setForwardOnly(true);
    q.exec(QString::fromLatin1(kBareJoin));
    QList<QVariantList> rows;
    const int columns = q.record().count();
    while (q.next()) {
        QVariantList row;
        row.reserve(columns);
        // Every value is fetched and kept, so the baseline pays for converting and storing the
        // rows as well as for the statement.
        for (int c = 0; c < columns; ++c)
            row.append(q.value(c));
        rows.append(row);
    }
    return rows.size();
}

qsizetype openBrowse()
{
    // A new form per call makes its construction and destruction part of the measured time. The
    // row count is taken before the form goes away.
    TPERSONAL form;
    return form.staffModel()->rows().size();
}

void BM_BareJoin(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(bareJoin());
}

void BM_OpenStaffBrowse(benchmark::State &state)
{
    // The browse must show one row per employee, 10,000, although the bare join yields 30,000; any
    // other count marks the run as failed.
    for (auto _ : state)
        if (openBrowse() != kEmployees)
            state.SkipWithError("the browse did not list every employee");
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when the application object is built, so this has to come
    // first. A value already set is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    if (!bench::testServerConfigured())
        return 1;
    test::TestWorkDir dir;
    test::RecordingMessages boxes;
    test::TestDatabase db(QStringLiteral("bench"));
    g_db = &db;
    fill(db);
    db.writeConnectionFile();
    // Set before any form opens; the value is padded with blanks to eight characters.
    globals().COPERADOR = QStringLiteral("BENCH   ");
    benchmark::Initialize(&argc, argv);
    const bench::EndOnStop endOnStop; // a failed statement ends the run with its message
    // A fixed iteration count makes the library append "/iterations:5" to the run's name.
    benchmark::RegisterBenchmark("BareJoin/10000x3", BM_BareJoin)->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("OpenStaffBrowse/10000x3", BM_OpenStaffBrowse)->Unit(benchmark::kMillisecond)->Iterations(5);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Searches by prefix, so "BareJoin/" finds "BareJoin/10000x3/iterations:5" whatever the sizes
    // or counts are. Returns 0 when no run matches, which the check below uses to avoid dividing
    // by zero.
    auto timeOf = [&](const std::string &name) {
        for (const auto &[run, seconds] : reporter.times)
            if (run.rfind(name, 0) == 0)
                return seconds;
        return 0.0;
    };
    const double bare = timeOf("BareJoin/");
    const double browse = timeOf("OpenStaffBrowse/");
    if (bare > 0)
        std::printf("staff browse / bare query: %.2f (target at most 2)\n", browse / bare);
    benchmark::Shutdown();
    return 0;
}
