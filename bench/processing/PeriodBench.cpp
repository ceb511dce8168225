// Period processing of 2,000 employees over 31 days (or --staff N) against its floor: the
// same `bpdata` rows written as 500-row literal multi-row INSERTs in one transaction on the
// same server. Each round runs the two one right after the other on the same data (which
// goes first alternates); the median of the rounds' ratios is printed with their spread,
// the buffer-pool reads of each side per employee and the run's peak memory. The floor
// writes the rows the first run wrote, read back piece by piece. Also the in-memory core
// alone. Run with the test server's VELMOR_DB_HOST, VELMOR_DB_PORT, VELMOR_DB_USER and
// VELMOR_DB_PASSWORD set (as scripts/test sets them):
//   build/bin/bench_processing [--staff N] [--rounds N] [--roster] [Google Benchmark flags]
// Rounds: 5 by default, 3 from 10,000 employees on. --roster gives every employee a roster
// day for every day of the run (and the day before it): the same shift as his own schedule
// on weekdays, a rest day on weekends.

#include "BenchSize.h"
#include "BenchSupport.h"
#include "FloorInsert.h"
#include "PeriodCore.h"
#include "PeriodRun.h"
#include "PeriodStore.h"
#include "PeakMemory.h"
#include "Rounds.h"
#include "SchemaTables.h"
#include "TestDatabase.h"
#include "TestWorkDir.h"
#include "db/TModulo.h"
#include "time/CalendarStore.h"
#include "ui/MessageService.h"
#include "ui/Progress.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

using namespace velmor;

namespace {

int g_employees = 2000; // --staff
int g_rounds = 0;        // --rounds (by default by the staff)
bool g_roster = false;   // --roster
double g_runPeakMiB = 0; // the largest growth of the peak memory over one run
const QDate kFirst(2014, 8, 1);
const QDate kLast(2014, 8, 31);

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

// A roster day for every employee and every day of the run and the day before it, made
// by the server: the employees' own schedule "01" on weekdays, a rest day (no entry) on
// Saturday and Sunday, so that the run writes the days it writes without a roster.
void fillRoster()
{
    QStringList codes; // codesc1 .. codsec8: no default
    for (const char *prefix : {"codesc", "codcic", "codmat", "codsec"})
        for (int i = 1; i <= 8; ++i)
            codes << QString::fromLatin1(prefix) + QString::number(i);
    const QString blanks = QStringLiteral(", ''").repeated(codes.size());
    const QString days = QStringLiteral("(SELECT '%1' + INTERVAL seq DAY AS day, WEEKDAY('%1' + INTERVAL seq DAY) >= 5"
                                        " AS weekend FROM seq_0_to_%2)")
                             .arg(kFirst.addDays(-1).toString(Qt::ISODate))
                             .arg(kFirst.daysTo(kLast) + 1);
    constexpr int kPerStatement = 5000;
    for (int from = 0; from < g_employees; from += kPerStatement) {
        const QString people = QStringLiteral("seq_%1_to_%2").arg(from + 1).arg(std::min(g_employees, from + kPerStatement));
        setup().db->exec(QStringLiteral("INSERT INTO tareos (codperson, fecha, ing1, sal1, ing2, sal2, horas, horario, %1)"
                                        " SELECT LPAD(p.seq, 8, '0'), d.day, IF(d.weekend, '', '08:00'),"
                                        " IF(d.weekend, '', '12:00'), IF(d.weekend, '', '13:00'),"
                                        " IF(d.weekend, '', '17:00'), IF(d.weekend, '', '08:00'), '01'%2"
                                        " FROM %3 p, %4 d")
                             .arg(codes.join(QStringLiteral(", ")), blanks, people, days));
    }
}

void prepare()
{
    Setup &s = setup();
    s.dir = std::make_unique<test::TestWorkDir>();
    s.db = std::make_unique<test::TestDatabase>(QStringLiteral("bench"));
    for (const char *t : {"asiste", "tareos", "horario", "feriado", "gconceptos", "personal", "bpdata"})
        test::createTable(*s.db, t);
    s.db->exec("INSERT INTO horario (codhorario, ingreso1, salida1, ingreso2, salida2, ingreso3, salida3, descanso,"
               " thorario, corteds, cierredia, horactref) VALUES"
               " ('01','08:00','12:00','00:00','00:00','13:00','17:00',' SA_DO_','N','05:00','01:00','06:00')");
    s.db->exec("INSERT INTO gconceptos VALUES ('V','Vacaciones','VAC','D','N')");
    s.db->exec("INSERT INTO feriado (fecha, tipo) VALUES ('2014-08-30','Santa Rosa')");
    // The staff and their punches are made by the server (its sequence tables), a few
    // thousand employees a statement, so that large staffs are set up quickly: codes
    // "00000001" on, four punches every weekday of the month (minutes by code).
    constexpr int kPerStatement = 5000;
    for (int from = 0; from < g_employees; from += kPerStatement) {
        const QString people = QStringLiteral("seq_%1_to_%2").arg(from + 1).arg(std::min(g_employees, from + kPerStatement));
        s.db->exec(QStringLiteral("INSERT INTO personal (codperson, nomperson, dniperson, activo, gpempresa, gpgrupo,"
                                  " gpopcional, tipotrab, sueldo, horario) SELECT LPAD(seq, 8, '0'),"
                                  " CONCAT('EMPLEADO ', LPAD(seq, 8, '0')), 9999999 + seq, 'S', 'EMP01', 'GRU01',"
                                  " 'OPC01', 'E', 1500, '01' FROM %1")
                       .arg(people));
        s.db->exec(QStringLiteral("INSERT INTO asiste (codpersona, fecha, hora, tipo, equipo, control)"
                                  " SELECT LPAD(p.seq, 8, '0'), '%2' + INTERVAL d.seq DAY,"
                                  " ELT(t.seq, CONCAT('08:0', MOD(p.seq - 1, 10), ':00'), '12:00:00', '13:00:00',"
                                  " CONCAT('17:1', MOD(p.seq - 1, 10), ':00')), '01', '1', ''"
                                  " FROM %1 p, seq_0_to_%3 d, seq_1_to_4 t"
                                  " WHERE WEEKDAY('%2' + INTERVAL d.seq DAY) < 5")
                       .arg(people, kFirst.toString(Qt::ISODate))
                       .arg(kFirst.daysTo(kLast)));
    }
    if (g_roster)
        fillRoster();
    s.db->writeConnectionFile();
}

void emptyBpdata()
{
    setup().db->exec("TRUNCATE TABLE bpdata");
}

// One run of the period processing into an empty `bpdata`: its seconds, or -1 when it did
// not rebuild every employee.
double timeTheRun()
{
    emptyBpdata();
    bench::letServerSettle();
    TModulo modulo;
    NoProgress progress;
    PeriodRun run(modulo, progress);
    bench::PeakMemory memory;
    memory.start();
    QElapsedTimer t;
    t.start();
    const PeriodRun::Result r = run.run({kFirst, kLast, false}, {});
    const double seconds = t.nsecsElapsed() / 1e9;
    g_runPeakMiB = std::max(g_runPeakMiB, memory.growthMiB());
    return r.employees == g_employees ? seconds : -1;
}

// The rows the run wrote, moved aside to `bpfloor` once, to be written again by the floor.
bool keepRowsOfTheRun()
{
    Setup &s = setup();
    s.db->exec("DROP TABLE IF EXISTS bpfloor");
    s.db->exec("RENAME TABLE bpdata TO bpfloor");
    s.db->exec("CREATE TABLE bpdata LIKE bpfloor");
    return s.db->scalar("SELECT COUNT(*) FROM bpfloor").toLongLong() == qlonglong(g_employees) * 31;
}

// The floor: the kept rows, read a few hundred employees at a time on a connection of
// their own (outside the clock) and written as literal 500-row statements in one
// transaction into an empty `bpdata`. The seconds of the writes, -1 when they failed.
double timeTheFloor()
{
    emptyBpdata();
    bench::letServerSettle();
    constexpr int kEmployeesPerPiece = 200;
    const QStringList columns = bpdataColumns();
    return bench::sendFloorByPieces(
        setup().db->connection(),
        QStringLiteral("SELECT %1 FROM bpfloor WHERE codigo BETWEEN ? AND ? ORDER BY codigo, fecha")
            .arg(columns.join(QLatin1Char(','))),
        g_employees, kEmployeesPerPiece, code, QStringLiteral("bpdata"), columns,
        [width = columns.size()](const QSqlQuery &read, QVariantList &values) {
            for (int c = 0; c < width; ++c)
                values.append(read.value(c));
            return true;
        });
}

bench::Rounds g_measured;

// Each round runs the processing and its floor one right after the other (which goes first
// alternates); the first round's run gives the rows the floors write.
void processingRounds(benchmark::State &state)
{
    const QSqlDatabase db = setup().db->connection();
    bool kept = false;
    int round = 0;
    for (auto _ : state) {
        const bool floorFirst = kept && bench::floorFirst(round);
        bench::Side path, floor;
        bool ok = true;
        if (floorFirst)
            ok = bench::measure(db, floor, timeTheFloor);
        ok = ok && bench::measure(db, path, timeTheRun);
        if (ok && !kept)
            ok = kept = keepRowsOfTheRun();
        if (ok && !floorFirst)
            ok = bench::measure(db, floor, timeTheFloor);
        if (!ok) {
            state.SkipWithError("the run did not write a row a day for every employee, or the floor failed");
            break;
        }
        state.SetIterationTime(path.seconds);
        g_measured.add("period processing", path, floor, floorFirst);
        ++round;
    }
    state.counters["employee_days"] = g_employees * 31;
    state.counters["peak_MiB"] = g_runPeakMiB;
}

// The run's boxes, on standard error: a failed run says why.
class PrintedMessages : public MessageService {
public:
    void stop(const QString &, const QString &text) override { std::fprintf(stderr, "stop: %s\n", qPrintable(text)); }
    void info(const QString &, const QString &) override {}
    bool ask(const QString &, const QString &) override { return true; }
};

void coreOnly(benchmark::State &state)
{
    Schedule s;
    s.code = "01";
    s.thorario = "N";
    s.ingreso1 = "08:00";
    s.salida1 = "12:00";
    s.ingreso3 = "13:00";
    s.salida3 = "17:00";
    s.descanso = " SA_DO_";
    s.corteds = "05:00";
    const RosterSet roster;
    const ScheduleSet schedules({s});
    const HolidayCalendar holidays({{QDate(2014, 8, 30), "Santa Rosa"}});
    const ConceptList concepts({{"V", "Vacaciones", "VAC", "D", "N"}});
    const PeriodTables tables{roster, schedules, holidays, concepts};
    const PeriodEmployee employee{"00000001", "1", "EMPLEADO", QDate(), "EMP01", "GRU01", "E", 1500, "01"};
    QList<PeriodPunch> punches;
    for (QDate d = kFirst; d <= kLast; d = d.addDays(1))
        for (const char *t : {"08:05:00", "12:00:00", "13:00:00", "17:10:00"})
            punches.append({"", "00000001", d, t, 0, "01", "", "", "", "1", QDate()});
    for (auto _ : state)
        benchmark::DoNotOptimize(processEmployee(employee, {kFirst, kLast, false}, punches, tables));
    state.counters["employee_days_per_s"] =
        benchmark::Counter(double(state.iterations()) * 31, benchmark::Counter::kIsRate);
}

} // namespace

int main(int argc, char **argv)
{
    g_employees = bench::takeSizeFlag(argc, argv, "staff", g_employees);
    g_rounds = bench::takeSizeFlag(argc, argv, "rounds", bench::defaultRounds(g_employees));
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--roster") == 0) {
            g_roster = true;
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            break;
        }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    PrintedMessages printed;
    setMessageService(&printed);
    const bool server = test::serverConfigured();
    if (server) {
        prepare();
        const std::string size = std::to_string(g_employees) + "x31";
        benchmark::RegisterBenchmark(("PeriodRunAndFloor/" + size).c_str(), processingRounds)
            ->UseManualTime()->Iterations(g_rounds)->Unit(benchmark::kSecond);
    } else {
        std::fprintf(stderr, "no test server (VELMOR_DB_*): only the core is measured\n");
    }
    benchmark::RegisterBenchmark("Core/one employee x 31 days", coreOnly)->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();
    if (g_measured.count() > 0) {
        const std::string what = "period processing of " + std::to_string(g_employees) + " employees x 31 days"
                                 + (g_roster ? " with a roster" : "")
                                 + " against its floor (the same bpdata rows as 500-row literal INSERTs, one transaction)";
        g_measured.print(what.c_str(), 1.2, "employee", g_employees);
        std::printf("peak memory of the run %.0f MiB\n", g_runPeakMiB);
    }
    setMessageService(nullptr);
    setup().db.reset();
    setup().dir.reset();
    benchmark::Shutdown();
    return 0;
}
