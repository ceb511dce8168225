// Period processing of 2,000 employees over 31 days against its floor, the same `bpdata`
// rows written as 500-row literal multi-row INSERTs in one transaction on the same server
// (both timed in this run, ratio printed), and the in-memory core alone.
// Run with the test server's VELMOR_DB_HOST, VELMOR_DB_PORT, VELMOR_DB_USER and
// VELMOR_DB_PASSWORD set (as scripts/test sets them): build/bin/bench_processing

#include "FloorInsert.h"
#include "PeriodCore.h"
#include "PeriodRun.h"
#include "PeriodStore.h"
#include "RatioReporter.h"
#include "SchemaTables.h"
#include "TestDatabase.h"
#include "TestWorkDir.h"
#include "db/TModulo.h"
#include "time/CalendarStore.h"
#include "ui/Progress.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace velmor;

namespace {

constexpr int kEmployees = 2000;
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
    QStringList people;
    for (int i = 0; i < kEmployees; ++i)
        people << QStringLiteral("('%1','EMPLEADO %1','%2','S','EMP01','GRU01','OPC01','E',1500,'01')")
                      .arg(code(i))
                      .arg(10000000 + i);
    s.db->exec(QStringLiteral("INSERT INTO personal (codperson, nomperson, dniperson, activo, gpempresa, gpgrupo,"
                              " gpopcional, tipotrab, sueldo, horario) VALUES %1")
                   .arg(people.join(',')));
    const char *times[] = {"08:0%1:00", "12:00:00", "13:00:00", "17:1%1:00"};
    for (int i = 0; i < kEmployees; ++i) {
        QStringList rows;
        for (QDate d = kFirst; d <= kLast; d = d.addDays(1)) {
            if (d.dayOfWeek() >= 6)
                continue;
            for (const char *t : times) {
                QString time = QString::fromLatin1(t);
                if (time.contains(QLatin1Char('%')))
                    time = time.arg(i % 10);
                rows << QStringLiteral("('%1','%2','%3','01','1','')").arg(code(i), d.toString(Qt::ISODate), time);
            }
        }
        s.db->exec(QStringLiteral("INSERT INTO asiste (codpersona, fecha, hora, tipo, equipo, control) VALUES %1")
                       .arg(rows.join(',')));
    }
    s.db->writeConnectionFile();
}

constexpr int kRounds = 3;

void emptyBpdata()
{
    setup().db->exec("TRUNCATE TABLE bpdata");
}

void processingRun(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        emptyBpdata();
        state.ResumeTiming();
        TModulo modulo;
        NoProgress progress;
        PeriodRun run(modulo, progress);
        QElapsedTimer t;
        t.start();
        const PeriodRun::Result r = run.run({kFirst, kLast, false}, {});
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        if (r.employees != kEmployees)
            state.SkipWithError("the run did not rebuild every employee");
    }
    state.counters["employee_days"] = kEmployees * 31;
}

// The rows of the run, computed outside the clock, as literal 500-row statements.
QStringList floorOfTheRun()
{
    TModulo modulo;
    CalendarStore calendar(modulo);
    PeriodStore store(modulo);
    const auto employees = store.employees({});
    auto punches = store.punches({}, kFirst.addDays(-1), kLast.addDays(1));
    const auto roster = calendar.roster(kFirst.addDays(-1), kLast);
    const auto schedules = calendar.schedules();
    const auto holidays = calendar.holidays(kFirst, kLast);
    const auto concepts = calendar.concepts();
    const PeriodTables tables{*roster, *schedules, *holidays, *concepts};
    QList<DayRow> all;
    qsizetype p = 0;
    for (const PeriodEmployee &e : *employees) {
        QList<PeriodPunch> his;
        while (p < punches->size() && (*punches)[p].person == e.code)
            his.append((*punches)[p++]);
        all.append(processEmployee(e, {kFirst, kLast, false}, his, tables));
    }
    return bench::floorStatements(QStringLiteral("bpdata"), bpdataColumns(), dayRowParams(all));
}

void floorInsert(benchmark::State &state)
{
    const QStringList statements = floorOfTheRun();
    for (auto _ : state) {
        state.PauseTiming();
        emptyBpdata();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        if (!bench::runInOneTransaction(setup().db->connection(), statements))
            state.SkipWithError("the floor insert failed");
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
    state.counters["rows"] = kEmployees * 31;
}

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
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const bool server = test::serverConfigured();
    if (server) {
        prepare();
        benchmark::RegisterBenchmark("PeriodRun/2000x31", processingRun)
            ->UseManualTime()->Iterations(kRounds)->Unit(benchmark::kSecond);
        benchmark::RegisterBenchmark("Floor/2000x31", floorInsert)
            ->UseManualTime()->Iterations(kRounds)->Unit(benchmark::kSecond);
    } else {
        std::fprintf(stderr, "no test server (VELMOR_DB_*): only the core is measured\n");
    }
    benchmark::RegisterBenchmark("Core/one employee x 31 days", coreOnly)->Unit(benchmark::kMicrosecond);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double run = reporter.time("PeriodRun/");
    const double floor = reporter.time("Floor/");
    if (run > 0 && floor > 0)
        std::printf("period processing %.2f s, floor (500-row literal INSERTs, one transaction) %.2f s:"
                    " ratio %.2f (target at most 1.2)\n",
                    run, floor, run / floor);
    setup().db.reset();
    setup().dir.reset();
    benchmark::Shutdown();
    return 0;
}
