#include "PeriodFixture.h"
#include "PeriodRun.h"
#include "PrivateServer.h"
#include "db/TModulo.h"
#include "ui/Progress.h"
#include "worktables/RowFields.h"

#include <QSqlQuery>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

using namespace velmor;

namespace {

const QDate kMonday(2014, 9, 8);
const QDate kSunday(2014, 9, 14);

// Records the stages and the last step of each.
class RecordingProgress : public Progress {
public:
    void begin(const QString &text, int total) override { stages << QStringLiteral("%1/%2").arg(text.trimmed()).arg(total); }
    void advance(int done) override { last = done; }
    void setText(const QString &) override {}
    void end() override {}
    QStringList stages;
    int last = 0;
};

class PeriodStoreTest : public test::PeriodFixture {
protected:
    PeriodRun::Result run(const PeriodFilter &filter = {}, bool retirement = false)
    {
        TModulo modulo;
        PeriodRun r(modulo, progress);
        return r.run({kMonday, kSunday, retirement}, filter);
    }
    void failInsertsOf(const char *employee)
    {
        db->exec(QStringLiteral("CREATE TRIGGER bpdata_fails BEFORE INSERT ON bpdata FOR EACH ROW"
                                " BEGIN IF NEW.codigo = '%1' THEN SIGNAL SQLSTATE '45000'"
                                " SET MESSAGE_TEXT = 'injected failure'; END IF; END")
                     .arg(QLatin1String(employee)));
    }
    RecordingProgress progress;
};

TEST_F(PeriodStoreTest, PunchesBecomeProcessedDaysAndARerunGivesTheSameRows)
{
    const PeriodRun::Result result = run();
    ASSERT_EQ(result.outcome, PeriodRun::Outcome::Done);
    EXPECT_EQ(result.employees, 2); // the inactive employee is left out
    EXPECT_EQ(result.failed, 0);
    EXPECT_EQ(boxes.count("stop"), 0);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM bpdata").toInt(), 14);
    EXPECT_EQ(progress.stages.last(), "Generando La Data Procesada/2");
    EXPECT_EQ(progress.last, 2);

    // Ana: her Monday punches carry another company and still count.
    EXPECT_EQ(value("00000001", "2014-09-08", "nombre"), "O'BRIEN PEREZ, ANA");
    EXPECT_EQ(value("00000001", "2014-09-08", "marca1"), "08:05");
    EXPECT_EQ(value("00000001", "2014-09-08", "tardanza"), "00:05");
    EXPECT_EQ(value("00000001", "2014-09-08", "horas"), "07:55");
    EXPECT_EQ(value("00000001", "2014-09-08", "dia"), "Lun");
    EXPECT_EQ(value("00000001", "2014-09-08", "zfnumero"), "001");
    EXPECT_EQ(value("00000001", "2014-09-08", "sueldot").toDouble(), 1500.0);
    EXPECT_EQ(value("00000001", "2014-09-10", "vacacion"), "S");
    EXPECT_EQ(value("00000001", "2014-09-10", "observaci"), "VAC");
    EXPECT_EQ(value("00000001", "2014-09-11", "antes"), "00:30");
    EXPECT_EQ(value("00000001", "2014-09-12", "feriado"), "S");
    EXPECT_EQ(value("00000001", "2014-09-12", "marca1"), ""); // the annulled punch is not read
    EXPECT_EQ(value("00000001", "2014-09-12", "falta"), "");
    EXPECT_EQ(value("00000001", "2014-09-13", "falta"), "S");
    EXPECT_EQ(value("00000001", "2014-09-14", "descanso"), "S");
    // Luis: nights; the last night's morning comes from the day after the period.
    EXPECT_EQ(value("00000002", "2014-09-08", "horas"), "08:00");
    EXPECT_EQ(value("00000002", "2014-09-12", "hed100"), "08:00"); // a night on the holiday
    EXPECT_EQ(value("00000002", "2014-09-13", "descanso"), "S");
    EXPECT_EQ(value("00000002", "2014-09-14", "marca2"), "06:00");
    EXPECT_EQ(value("00000002", "2014-09-14", "horas"), "08:00");
    EXPECT_EQ(value("00000002", "2014-09-14", "tft"), "");

    const QStringList first = storedDays();
    ASSERT_EQ(run().outcome, PeriodRun::Outcome::Done);
    EXPECT_EQ(storedDays(), first);
}

TEST_F(PeriodStoreTest, ConsecutiveRangesGiveTheRowsOfOneRangeOverBoth)
{
    // Luis works nights: the exit on the morning a range begins belongs to the night before.
    ASSERT_EQ(run().outcome, PeriodRun::Outcome::Done);
    const QStringList whole = storedDays();
    db->exec("DELETE FROM bpdata");
    TModulo modulo;
    PeriodRun r(modulo, progress);
    ASSERT_EQ(r.run({kMonday, QDate(2014, 9, 10), false}, {}).failed, 0);
    ASSERT_EQ(r.run({QDate(2014, 9, 11), kSunday, false}, {}).failed, 0);
    EXPECT_EQ(storedDays(), whole);
    EXPECT_EQ(value("00000002", "2014-09-11", "marca1"), "22:00");
    EXPECT_EQ(value("00000002", "2014-09-11", "marca2"), "06:00");
}

TEST_F(PeriodStoreTest, ARangeOfMoreDaysThanOneStatementHolds)
{
    // 145 values a row: 460 days of one employee are more than one statement can bind.
    TModulo modulo;
    PeriodRun r(modulo, progress);
    const QDate last = kMonday.addDays(459);
    const PeriodRun::Result result = r.run({kMonday, last, false}, {});
    EXPECT_EQ(result.employees, 2);
    EXPECT_EQ(result.failed, 0);
    EXPECT_EQ(boxes.count("stop"), 0);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM bpdata WHERE codigo = '00000001'").toInt(), 460);
    EXPECT_EQ(db->scalar("SELECT MAX(fecha) FROM bpdata").toDate(), last);
}

TEST_F(PeriodStoreTest, DaysComputedOnWorkersAheadOfTheWriterAreTheRowsOfOneEmployeeAtATime)
{
    // 200 more employees over a month, day and night schedules, late, early, missing and
    // odd punches and leave: more rows than one write batch, so the workers run ahead of
    // the writer while it writes.
    QStringList people, punches;
    for (int i = 101; i <= 300; ++i) {
        const QString code = QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0'));
        const bool nights = i % 3 == 0;
        people << QStringLiteral("('%1','EMPLEADO %1','S','EMP01','GRU0%2','OPC01','E',%3,'%4')")
                      .arg(code).arg(1 + i % 2).arg(900 + i).arg(nights ? "03" : "01");
        for (int day = 1; day <= 30; ++day) {
            if ((i + day) % 11 == 0)
                continue; // absent
            const QString date = QStringLiteral("2014-09-%1").arg(day, 2, 10, QLatin1Char('0'));
            if ((i + day) % 17 == 0) {
                punches << QStringLiteral("('%1','%2','xx','01','V')").arg(code, date);
                continue;
            }
            const int late = (i * day) % 23;
            if (nights) {
                punches << QStringLiteral("('%1','%2','22:%3:00','03','')").arg(code, date).arg(late, 2, 10, QLatin1Char('0'));
                const QString next = QDate(2014, 9, day).addDays(1).toString(Qt::ISODate);
                punches << QStringLiteral("('%1','%2','06:%3:00','03','')").arg(code, next).arg(late, 2, 10, QLatin1Char('0'));
                continue;
            }
            punches << QStringLiteral("('%1','%2','08:%3:00','01','')").arg(code, date).arg(late, 2, 10, QLatin1Char('0'));
            if ((i + day) % 5 != 0)
                punches << QStringLiteral("('%1','%2','12:00:00','01',''),('%1','%2','13:0%3:00','01','')")
                               .arg(code, date).arg(day % 10);
            punches << QStringLiteral("('%1','%2','1%3:%4:00','01','')")
                           .arg(code, date).arg(6 + (i + day) % 3).arg(late * 2, 2, 10, QLatin1Char('0'));
        }
    }
    db->exec(QStringLiteral("INSERT INTO personal (codperson, nomperson, activo, gpempresa, gpgrupo, gpopcional,"
                            " tipotrab, sueldo, horario) VALUES %1")
                 .arg(people.join(',')));
    db->exec(QStringLiteral("INSERT INTO asiste (codpersona, fecha, hora, tipo, estado) VALUES %1").arg(punches.join(',')));

    const PeriodRange month{QDate(2014, 9, 1), QDate(2014, 9, 30), false};
    auto runWith = [&](int threads) {
        db->exec("DELETE FROM bpdata");
        TModulo modulo;
        PeriodRun r(modulo, progress);
        r.setWorkerThreads(threads);
        const PeriodRun::Result result = r.run(month, {});
        EXPECT_EQ(result.employees, 202);
        EXPECT_EQ(result.failed, 0);
        EXPECT_EQ(progress.last, 202);
        return storedDays();
    };
    const QStringList oneAtATime = runWith(0);
    ASSERT_EQ(oneAtATime.size(), 202 * 30);
    EXPECT_EQ(runWith(4), oneAtATime);
    EXPECT_EQ(runWith(1), oneAtATime);
    EXPECT_EQ(boxes.count("stop"), 0);
}

TEST_F(PeriodStoreTest, PunchesReadInRangesOfEmployeesGiveTheRowsOfOneRead)
{
    // 400 more employees with punches of their own every day of the week (a night worker
    // every third one), read all at once or in ranges of 3, 6, 12, ... 40 employees.
    db->exec("INSERT INTO personal (codperson, nomperson, activo, gpempresa, gpgrupo, horario)"
             " SELECT LPAD(seq, 8, '0'), CONCAT('EMPLEADO ', seq), 'S', 'EMP01', 'GRU01', IF(seq % 3 = 0, '03', '01')"
             " FROM seq_1001_to_1400");
    db->exec("INSERT INTO asiste (codpersona, fecha, hora, tipo) SELECT LPAD(p.seq, 8, '0'), '2014-09-08' + INTERVAL d.seq DAY,"
             " IF(p.seq % 3 = 0, CONCAT('22:', LPAD(p.seq % 60, 2, '0'), ':00'), CONCAT('08:', LPAD(p.seq % 60, 2, '0'), ':00')),"
             " IF(p.seq % 3 = 0, '03', '01') FROM seq_1001_to_1400 p, seq_0_to_6 d");
    db->exec("INSERT INTO asiste (codpersona, fecha, hora, tipo) SELECT LPAD(p.seq, 8, '0'), '2014-09-08' + INTERVAL d.seq DAY,"
             " IF(p.seq % 3 = 0, '06:00:00', '17:00:00'), IF(p.seq % 3 = 0, '03', '01')"
             " FROM seq_1001_to_1400 p, seq_0_to_7 d WHERE p.seq % 3 = 0 AND d.seq > 0 OR p.seq % 3 <> 0 AND d.seq < 7");
    auto runWith = [&](int threads, int first, int most) {
        db->exec("DELETE FROM bpdata");
        TModulo modulo;
        PeriodRun r(modulo, progress);
        r.setWorkerThreads(threads);
        r.setEmployeesPerRead(first, most);
        EXPECT_EQ(r.run({kMonday, kSunday, false}, {}).employees, 402);
        return storedDays();
    };
    const QStringList oneRead = runWith(0, 1000, 1000);
    ASSERT_EQ(oneRead.size(), 402 * 7);
    EXPECT_EQ(runWith(0, 3, 40), oneRead);
    EXPECT_EQ(runWith(4, 3, 40), oneRead);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM bpdata WHERE codigo >= '00001001' AND marca1 <> ''"
                         " AND marca2 IN ('06:00', '17:00')").toInt(), 400 * 7)
        << "every day has both its punches, a night's exit of the day after the week too";
    EXPECT_EQ(boxes.count("stop"), 0);
}

// The rows the server reports it read on the connection (SHOW SESSION STATUS), in total.
qlonglong rowsReadBy(TModulo &modulo)
{
    qlonglong rows = 0;
    for (const QVariantList &r : modulo.QuerySELECT("SHOW SESSION STATUS LIKE 'Handler_read%'"))
        rows += r.value(1).toLongLong();
    return rows;
}

// 400 more employees ("00001001" on), two punches every day of the week.
void addStaffWithTwoPunchesADay(test::TestDatabase &db)
{
    db.exec("INSERT INTO personal (codperson, nomperson, activo, gpempresa, gpgrupo, horario)"
            " SELECT LPAD(seq, 8, '0'), CONCAT('EMPLEADO ', seq), 'S', 'EMP01', 'GRU01', '01' FROM seq_1001_to_1400");
    db.exec("INSERT INTO asiste (codpersona, fecha, hora, tipo) SELECT LPAD(p.seq, 8, '0'),"
            " '2014-09-08' + INTERVAL d.seq DAY, t.h, '01' FROM seq_1001_to_1400 p, seq_0_to_6 d,"
            " (SELECT '08:00:00' AS h UNION ALL SELECT '17:00:00') t");
}

TEST_F(PeriodStoreTest, TheServerReadsEachPunchOnceHoweverManyRangesTheRunReads)
{
    // Their punches read five or ten employees at a time (81 or 41 ranges), on the run's
    // own connection, whose reads the server counts. The punch table is keyed by date
    // first, so a read of a range straight from it goes over the punches of every
    // employee of the period.
    addStaffWithTwoPunchesADay(*db);
    QStringList days;
    auto readsWith = [&](int perRead) {
        db->exec("DELETE FROM bpdata");
        TModulo modulo;
        PeriodRun r(modulo, progress);
        r.setWorkerThreads(0);
        r.setEmployeesPerRead(perRead, perRead);
        const qlonglong before = rowsReadBy(modulo);
        EXPECT_EQ(r.run({kMonday, kSunday, false}, {}).employees, 402);
        const qlonglong read = rowsReadBy(modulo) - before;
        days = storedDays();
        return read;
    };
    readsWith(1000);
    const QStringList oneRead = days;
    const qlonglong ten = readsWith(10);
    EXPECT_EQ(days, oneRead);
    const qlonglong five = readsWith(5);
    EXPECT_EQ(days, oneRead);
    EXPECT_LT(double(five), 1.5 * double(ten)) << "ranges of 10 employees: " << ten << " rows read; of 5: " << five;
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM bpdata WHERE codigo >= '00001001' AND marca1 = '08:00'"
                         " AND marca2 = '17:00'").toInt(), 400 * 7);
    EXPECT_EQ(boxes.count("stop"), 0);
}

// The rows the server sorted on the connection (SHOW SESSION STATUS).
qlonglong rowsSortedBy(TModulo &modulo)
{
    return modulo.QueryVALUE("SELECT VARIABLE_VALUE FROM information_schema.SESSION_STATUS"
                             " WHERE VARIABLE_NAME = 'SORT_ROWS'")
        .toLongLong();
}

TEST_F(PeriodStoreTest, ARunOfManyRangesHasTheServerSortNoneOfItsPunches)
{
    // A sort of the whole period's punches by employee spills to disk once they outgrow the
    // server's memory, and then costs more the larger the staff: the run reads them in the
    // order the server holds them. Its other reads (the staff, the schedules) may sort
    // their few rows. On the run's own connection, whose sorts the server counts.
    addStaffWithTwoPunchesADay(*db);
    const qlonglong punches = db->scalar("SELECT COUNT(*) FROM asiste").toLongLong();
    TModulo modulo;
    PeriodRun r(modulo, progress);
    r.setWorkerThreads(0);
    r.setEmployeesPerRead(10, 10);
    const qlonglong before = rowsSortedBy(modulo);
    EXPECT_EQ(r.run({kMonday, kSunday, false}, {}).employees, 402);
    const qlonglong sorted = rowsSortedBy(modulo) - before;
    EXPECT_LT(sorted, punches / 4) << sorted << " rows sorted for " << punches << " punches";
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM bpdata WHERE codigo >= '00001001' AND marca1 = '08:00'"
                         " AND marca2 = '17:00'").toInt(), 400 * 7);
    EXPECT_EQ(boxes.count("stop"), 0);
}

TEST_F(PeriodStoreTest, ARangeReadFromTheWorkTableReadsEachOfItsPunchesOnce)
{
    // Ten employees of the staged punches of 400, read as a run reads its ranges: the rows
    // of the range alone, once each (the punch table is not looked up again for each one).
    addStaffWithTwoPunchesADay(*db);
    TModulo modulo;
    PeriodStore store(modulo);
    QList<QStringList> parts(3);
    for (int e = 1001; e <= 1400; ++e)
        parts[e < 1101 ? 0 : e <= 1110 ? 1 : 2].append(QString::number(e).rightJustified(8, QLatin1Char('0')));
    ASSERT_TRUE(store.stagePunches(parts, kMonday, kSunday));
    const qlonglong before = rowsReadBy(modulo);
    const auto range = store.stagedPunches(1);
    const qlonglong read = rowsReadBy(modulo) - before;
    ASSERT_TRUE(range);
    ASSERT_EQ(range->size(), 10 * 7 * 2);
    EXPECT_EQ(range->first().person, QStringLiteral("00001101"));
    EXPECT_EQ(range->last().person, QStringLiteral("00001110"));
    EXPECT_LE(read, range->size() + 2) << "rows read for a range of " << range->size() << " punches";
    store.dropStagedPunches();
}

namespace {
// Every value of the punches, a null text marked apart from an empty one.
QStringList flattened(const QList<PeriodPunch> &punches)
{
    QStringList out;
    const auto text = [&out](const QString &t) { out << (t.isNull() ? QStringLiteral("<null>") : t); };
    for (const PeriodPunch &p : punches) {
        for (const QString *t : {&p.codsoc, &p.person, &p.time, &p.type, &p.rosterFlag, &p.name, &p.state, &p.terminal})
            text(*t);
        out << (p.date.isValid() ? p.date.toString(Qt::ISODate) : QStringLiteral("<no date>"))
            << QString::number(p.ordinal);
    }
    return out;
}

// The punches of a statement as the rows of QuerySELECT give them.
QList<PeriodPunch> selectedPunches(TModulo &m, const QString &sql, const QVariantList &params)
{
    QList<PeriodPunch> out;
    for (const QVariantList &r : m.QuerySELECT(sql, params)) {
        PeriodPunch p;
        p.codsoc = valueText(r[0]);
        p.person = valueText(r[1]);
        p.date = valueDate(r[2]);
        p.time = valueText(r[3]);
        p.ordinal = r[4].toInt();
        p.type = valueText(r[5]);
        p.rosterFlag = valueText(r[6]);
        p.name = valueText(r[7]);
        p.state = valueText(r[8]);
        p.terminal = valueText(r[9]);
        out.append(p);
    }
    return out;
}
} // namespace

TEST_F(PeriodStoreTest, PunchesReadRowByRowHoldTheValuesOfTheirRowsAsQuerySelectGivesThem)
{
    // An older table may hold NULLs; names with accents, empty values, a punch ordinal.
    db->exec("ALTER TABLE asiste MODIFY nombre CHAR(30) NULL, MODIFY equipo CHAR(3) NULL");
    TModulo modulo;
    ASSERT_TRUE(modulo.QueryDATA(
        "INSERT INTO asiste (codsoc, codpersona, fecha, hora, tordenac, tipo, tareo, nombre, estado, equipo)"
        " VALUES (?,?,?,?,?,?,?,?,?,?),(?,?,?,?,?,?,?,?,?,?)",
        {QStringLiteral("ÑANDÚ"), "00000001", "2014-09-13", "09:00:00", 3, "01", "S", QStringLiteral("Peña Núñez, José €"),
         "", QVariant(), "", "00000002", "2014-09-13", "", 0, "", "", QVariant(), " ", ""}));
    PeriodStore store(modulo);
    const auto read = store.punches({}, kMonday.addDays(-1), kSunday.addDays(1));
    // One part each: within a part the employees' punches come by date and time.
    ASSERT_TRUE(store.stagePunches({{"00000001"}, {"00000002"}}, kMonday.addDays(-1), kSunday.addDays(1)));
    auto staged = store.stagedPunches(0);
    const auto second = store.stagedPunches(1);
    ASSERT_TRUE(read && staged && second);
    staged->append(*second);
    const QString columns = QStringLiteral("a.codsoc, a.codpersona, a.fecha, a.hora, a.tordenac, a.tipo, a.tareo,"
                                           " a.nombre, a.estado, a.equipo");
    const QList<PeriodPunch> selected = selectedPunches(
        modulo,
        QStringLiteral("SELECT %1 FROM asiste a JOIN personal p ON p.codperson = a.codpersona WHERE p.activo = 'S'"
                       " AND a.fecha >= ? AND a.fecha <= ? AND a.control <> 'XX' ORDER BY a.codpersona, a.fecha, a.hora")
            .arg(columns),
        {"2014-09-07", "2014-09-15"});
    ASSERT_EQ(selected.size(), 27);
    EXPECT_EQ(flattened(*read), flattened(selected));
    EXPECT_EQ(flattened(*staged), flattened(selected));
    const auto accented = std::find_if(read->begin(), read->end(), [](const PeriodPunch &p) { return p.ordinal == 3; });
    ASSERT_NE(accented, read->end());
    EXPECT_EQ(accented->name, QStringLiteral("Peña Núñez, José €"));
    EXPECT_EQ(accented->codsoc, QStringLiteral("ÑANDÚ"));
    EXPECT_TRUE(accented->terminal.isNull());
    EXPECT_EQ(boxes.count("stop"), 0);
    store.dropStagedPunches();
}

TEST_F(PeriodStoreTest, AWorkTableThatTakesLongerThanAnOrdinaryAnswerIsWaitedFor)
{
    // The punch table held by another connection for longer than the run's connection
    // waits for an answer: the copy of a large run's punches, one statement over the whole
    // period, takes minutes on a busy server.
    using namespace std::chrono_literals;
    addStaffWithTwoPunchesADay(*db);
    std::promise<void> locked;
    std::thread holder([&locked, name = db->connection().connectionName()] {
        const QString mine = QStringLiteral("asiste_holder");
        {
            QSqlDatabase c = QSqlDatabase::cloneDatabase(name, mine);
            QSqlQuery q(c);
            const bool ok = c.open() && q.exec(QStringLiteral("LOCK TABLES asiste WRITE"));
            locked.set_value();
            if (ok) {
                std::this_thread::sleep_for(5s);
                q.exec(QStringLiteral("UNLOCK TABLES"));
            }
        }
        QSqlDatabase::removeDatabase(mine);
    });
    locked.get_future().wait();
    TModulo modulo;
    modulo.setReadTimeout(1);
    PeriodRun r(modulo, progress);
    r.setEmployeesPerRead(10, 10);
    const PeriodRun::Result result = r.run({kMonday, kSunday, false}, {});
    holder.join();
    EXPECT_EQ(result.outcome, PeriodRun::Outcome::Done);
    EXPECT_EQ(result.employees, 402);
    EXPECT_EQ(boxes.count("stop"), 0);
}

TEST_F(PeriodStoreTest, AFailedInsertKeepsTheOldRows)
{
    ASSERT_EQ(run().outcome, PeriodRun::Outcome::Done);
    const QStringList luis = storedDays("codigo = '00000002'");
    db->exec("DELETE FROM asiste WHERE codpersona IN ('00000001','00000002') AND fecha = '2014-09-08'");
    failInsertsOf("00000002");

    const PeriodRun::Result result = run();
    EXPECT_EQ(result.employees, 1);
    EXPECT_EQ(result.failed, 1);
    EXPECT_EQ(boxes.count("stop"), 1); // shown by the database object
    EXPECT_EQ(storedDays("codigo = '00000002'"), luis);
    EXPECT_EQ(value("00000001", "2014-09-08", "falta"), "S"); // the other employee was rebuilt
}

TEST_F(PeriodStoreTest, AFailureInABatchOfAHundredEmployeesStoresTheOtherNinetyNine)
{
    QStringList people;
    for (int i = 101; i <= 198; ++i)
        people << QStringLiteral("('%1','EMPLEADO %1','S','EMP01','GRU01','01')").arg(i, 8, 10, QLatin1Char('0'));
    db->exec(QStringLiteral("INSERT INTO personal (codperson, nomperson, activo, gpempresa, gpgrupo, horario) VALUES %1")
                 .arg(people.join(',')));
    ASSERT_EQ(run().employees, 100);
    db->exec("UPDATE bpdata SET observaci = 'ANTES'");
    failInsertsOf("00000150");

    const PeriodRun::Result result = run();
    EXPECT_EQ(result.employees, 99);
    EXPECT_EQ(result.failed, 1);
    EXPECT_EQ(boxes.count("stop"), 1); // the failed employee, once
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM bpdata").toInt(), 700);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM bpdata WHERE observaci = 'ANTES'").toInt(), 7);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM bpdata WHERE observaci = 'ANTES' AND codigo = '00000150'").toInt(), 7);
}

// A batch's transaction that the server ends on its own (a deadlock, a lock held by another
// station past the lock wait) is tried again whole; employees whose rows still cannot be
// replaced keep their old rows and are named in one message at the end, which says how
// many of the employees were stored, as bpdata holds them.
TEST_F(PeriodStoreTest, ATransactionTheServerEndsIsTriedAgainWholeOrItsEmployeesAreNamed)
{
    QStringList people;
    for (int i = 101; i <= 198; ++i)
        people << QStringLiteral("('%1','EMPLEADO %1','S','EMP01','GRU01','01')").arg(i, 8, 10, QLatin1Char('0'));
    db->exec(QStringLiteral("INSERT INTO personal (codperson, nomperson, activo, gpempresa, gpgrupo, horario) VALUES %1")
                 .arg(people.join(',')));
    db->exec("CREATE TABLE deadlocks_left (n INT) ENGINE=MyISAM");
    const auto deadlockFor = [&](int times) {
        db->exec(QStringLiteral("UPDATE deadlocks_left SET n = %1").arg(times));
        db->exec("CREATE TRIGGER bpdata_fails BEFORE INSERT ON bpdata FOR EACH ROW"
                 " BEGIN IF NEW.codigo IN ('00000150', '00000160') AND NEW.fecha = '2014-09-10'"
                 " AND (SELECT n FROM deadlocks_left) > 0 THEN"
                 " UPDATE deadlocks_left SET n = n - 1;"
                 " SIGNAL SQLSTATE '40001' SET MYSQL_ERRNO = 1213, MESSAGE_TEXT = 'Deadlock found when trying to get lock';"
                 " END IF; END");
    };
    db->exec("INSERT INTO deadlocks_left VALUES (0)");
    struct Case {
        const char *what;
        int deadlocks;     // tries the trigger refuses
        bool lockHeld;     // another connection holds the rows of both employees on one day
        QStringList notStored;
    };
    const QStringList both = {QStringLiteral("00000150"), QStringLiteral("00000160")};
    for (const Case &c : {Case{"a deadlock once", 1, false, {}}, Case{"a deadlock on every try", 1000, false, both},
                          Case{"a lock held past the lock wait", 0, true, both}}) {
        SCOPED_TRACE(c.what);
        db->exec("DROP TRIGGER IF EXISTS bpdata_fails");
        ASSERT_EQ(run().employees, 100);
        db->exec("UPDATE bpdata SET observaci = 'ANTES'");
        boxes.clear();
        if (c.deadlocks > 0)
            deadlockFor(c.deadlocks);
        QSqlQuery holder(db->connection());
        if (c.lockHeld) {
            ASSERT_TRUE(holder.exec("START TRANSACTION"));
            ASSERT_TRUE(holder.exec("SELECT codigo FROM bpdata WHERE codigo IN ('00000150', '00000160')"
                                    " AND fecha = '2014-09-10' FOR UPDATE"));
        }
        TModulo modulo;
        modulo.QueryDATA("SET SESSION innodb_lock_wait_timeout = 1");
        const PeriodRun::Result result = PeriodRun(modulo, progress).run({kMonday, kSunday, false}, {});
        if (c.lockHeld) {
            ASSERT_TRUE(holder.exec("ROLLBACK"));
        }

        const int stored = 100 - int(c.notStored.size());
        EXPECT_EQ(result.employees, stored);
        EXPECT_EQ(result.notStored, c.notStored);
        EXPECT_EQ(db->scalar("SELECT COUNT(DISTINCT codigo) FROM bpdata WHERE observaci <> 'ANTES'").toInt(), stored);
        QStringList old;
        QSqlQuery q(db->connection());
        q.exec("SELECT DISTINCT codigo FROM bpdata WHERE observaci = 'ANTES' ORDER BY codigo");
        while (q.next())
            old << q.value(0).toString();
        EXPECT_EQ(old, c.notStored) << "their old rows stay, every day of them";
        EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM bpdata WHERE observaci = 'ANTES'").toInt(), 7 * int(c.notStored.size()));
        if (c.notStored.isEmpty()) {
            EXPECT_EQ(result.outcome, PeriodRun::Outcome::Done);
            EXPECT_EQ(boxes.count("stop"), 0);
            continue;
        }
        EXPECT_EQ(result.outcome, PeriodRun::Outcome::NotAllStored);
        ASSERT_EQ(boxes.count("stop"), 1) << "one message at the end";
        const QString text = boxes.boxes().front().text;
        EXPECT_TRUE(text.contains(QStringLiteral("Se grabaron %1 de 100 empleados").arg(stored))) << text.toStdString();
        EXPECT_TRUE(text.contains(c.notStored.join(QStringLiteral(", ")))) << text.toStdString();
    }
}

TEST_F(PeriodStoreTest, WithoutTransactionsTheNewRowsAreWrittenFirst)
{
    fill(QStringLiteral("MyISAM"));
    ASSERT_EQ(run().outcome, PeriodRun::Outcome::Done);
    const QStringList luis = storedDays("codigo = '00000002'");
    ASSERT_EQ(luis.size(), 7);

    failInsertsOf("00000002");
    EXPECT_EQ(run({}, true).failed, 1);
    EXPECT_EQ(storedDays("codigo = '00000002'"), luis); // nothing removed when the write failed

    db->exec("DROP TRIGGER bpdata_fails");
    EXPECT_EQ(run({}, true).failed, 0);
    // Retired on Friday: his later days of the range are gone, the others rewritten.
    EXPECT_EQ(db->scalar("SELECT MAX(fecha) FROM bpdata WHERE codigo = '00000002'").toDate(), QDate(2014, 9, 12));
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM bpdata WHERE codigo = '00000002'").toInt(), 5);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM bpdata WHERE codigo = '00000001'").toInt(), 7);
}

TEST_F(PeriodStoreTest, AServerLostInTheMiddleStopsTheRunWithOneMessage)
{
    test::PrivateServer server;
    ASSERT_TRUE(server.running()) << server.failure().toStdString();
    test::TestDatabase own(QStringLiteral("lost"), server.address());
    // The fixture's company, and a thousand more employees, on the server of this test.
    struct Restore {
        test::TestDatabase *&slot;
        test::TestDatabase *saved;
        ~Restore() { slot = saved; }
    } restore{db, db};
    db = &own;
    fill(QStringLiteral("InnoDB"));
    own.exec("INSERT INTO personal (codperson, nomperson, activo, gpempresa, gpgrupo, horario)"
             " SELECT LPAD(seq, 8, '0'), CONCAT('EMPLEADO ', seq), 'S', 'EMP01', 'GRU01', '01' FROM seq_1001_to_2000");
    own.writeConnectionFile();

    TModulo modulo;
    test::KillAtStep killer(server, QStringLiteral("Generando"), 800);
    const PeriodRun::Result result = PeriodRun(modulo, killer).run({kMonday, kSunday, false}, {});
    ASSERT_TRUE(killer.killed);
    EXPECT_TRUE(result.connectionLost);
    EXPECT_GT(result.employees, 0) << "the first transaction";
    EXPECT_LT(result.employees, 800);
    ASSERT_EQ(boxes.count("stop"), 1);
    EXPECT_TRUE(boxes.boxes().front().text.contains(QStringLiteral("%1 de 1002").arg(result.employees)))
        << boxes.boxes().front().text.toStdString();

    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    own.reopen();
    EXPECT_EQ(own.scalar("SELECT COUNT(DISTINCT codigo) FROM bpdata").toInt(), result.employees);
    EXPECT_EQ(PeriodRun(modulo, progress).run({kMonday, kSunday, false}, {}).employees, 1002) << "a rerun stores all";
}

// A server that takes no more rows (here its table is full from employee 00001800 on)
// stops the run with one message that says how many employees were stored, instead of
// trying every employee after it alone; the connection is not made again.
TEST_F(PeriodStoreTest, AFullTableStopsTheRunWithOneMessage)
{
    db->exec("INSERT INTO personal (codperson, nomperson, activo, gpempresa, gpgrupo, horario)"
             " SELECT LPAD(seq, 8, '0'), CONCAT('EMPLEADO ', seq), 'S', 'EMP01', 'GRU01', '01' FROM seq_1001_to_2000");
    db->exec("CREATE TRIGGER bpdata_full BEFORE INSERT ON bpdata FOR EACH ROW BEGIN IF NEW.codigo >= '00001800' THEN"
             " SIGNAL SQLSTATE 'HY000' SET MYSQL_ERRNO = 1114, MESSAGE_TEXT = 'The table ''bpdata'' is full';"
             " END IF; END");
    TModulo modulo;
    const qlonglong connection = modulo.QueryVALUE("SELECT CONNECTION_ID()").toLongLong();
    const PeriodRun::Result result = PeriodRun(modulo, progress).run({kMonday, kSunday, false}, {});
    db->exec("DROP TRIGGER bpdata_full");
    EXPECT_EQ(modulo.QueryVALUE("SELECT CONNECTION_ID()").toLongLong(), connection);
    EXPECT_EQ(result.outcome, PeriodRun::Outcome::WritesRefused);
    EXPECT_TRUE(result.writesRefused);
    EXPECT_FALSE(result.connectionLost);
    EXPECT_EQ(result.failed, 0);
    EXPECT_GT(result.employees, 0) << "the first transaction";
    EXPECT_LT(result.employees, 1002 - 201);
    EXPECT_EQ(db->scalar("SELECT COUNT(DISTINCT codigo) FROM bpdata").toInt(), result.employees);
    ASSERT_EQ(boxes.count("stop"), 1);
    EXPECT_TRUE(boxes.boxes().front().text.contains(QStringLiteral("%1 de 1002").arg(result.employees)))
        << boxes.boxes().front().text.toStdString();
}

// A server that takes no row at all from the start (its disk full after a restart): the
// run's one box says that none was stored and why, in the operator's words and the server's.
TEST_F(PeriodStoreTest, AServerFullFromTheFirstRowGivesOneBoxWithTheReason)
{
    db->exec("CREATE TRIGGER bpdata_full BEFORE INSERT ON bpdata FOR EACH ROW"
             " SIGNAL SQLSTATE 'HY000' SET MYSQL_ERRNO = 1114, MESSAGE_TEXT = 'The table ''bpdata'' is full'");
    TModulo modulo;
    const PeriodRun::Result result = PeriodRun(modulo, progress).run({kMonday, kSunday, false}, {});
    db->exec("DROP TRIGGER bpdata_full");
    EXPECT_EQ(result.outcome, PeriodRun::Outcome::WritesRefused);
    EXPECT_EQ(result.employees, 0);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM bpdata").toInt(), 0);
    ASSERT_EQ(boxes.boxes().size(), 1);
    const QString box = boxes.boxes().front().text;
    EXPECT_TRUE(box.startsWith(QStringLiteral("El servidor no acepta mas datos (tabla o disco lleno, o solo lectura): se "
                                              "grabaron 0 de %1 empleados.").arg(result.selected)))
        << box.toStdString();
    EXPECT_TRUE(box.endsWith("\nEl servidor no acepta mas datos (tabla o disco lleno): The table 'bpdata' is full"))
        << box.toStdString();
}

// Does `fault` once the rebuild reaches step `step`.
class FaultAtStep : public Progress {
public:
    FaultAtStep(int step, std::function<void()> fault) : m_step(step), m_fault(std::move(fault)) {}
    void begin(const QString &text, int) override { m_inRebuild = text.startsWith(QStringLiteral("Generando")); }
    void advance(int done) override
    {
        if (m_inRebuild && done == m_step && !faulted) {
            m_fault();
            faulted = true;
        }
    }
    void setText(const QString &) override {}
    void end() override {}
    bool faulted = false;

private:
    int m_step;
    std::function<void()> m_fault;
    bool m_inRebuild = false;
};

TEST_F(PeriodStoreTest, TheRosterOfEachRangeOfEmployeesIsReadWithItsPunches)
{
    // 400 more employees with a roster for every day of the week and the day before it
    // (a night every third one, Sunday a rest day for the others) and punches on its
    // working days, read all at once or ten employees at a time.
    db->exec("INSERT INTO personal (codperson, nomperson, activo, gpempresa, gpgrupo, horario)"
             " SELECT LPAD(seq, 8, '0'), CONCAT('EMPLEADO ', seq), 'S', 'EMP01', 'GRU01', '01' FROM seq_1001_to_1400");
    QStringList codes; // codesc1 .. codsec8
    for (const char *prefix : {"codesc", "codcic", "codmat", "codsec"})
        for (int i = 1; i <= 8; ++i)
            codes << QString::fromLatin1(prefix) + QString::number(i);
    db->exec(QStringLiteral("INSERT INTO tareos (codperson, fecha, ing1, sal1, horas, horario, %1)"
                            " SELECT LPAD(p.seq, 8, '0'), '2014-09-07' + INTERVAL d.seq DAY,"
                            " IF(p.seq % 3 = 0, '22:00', IF(d.seq % 7 = 0, '', '08:00')),"
                            " IF(p.seq % 3 = 0, '06:00', IF(d.seq % 7 = 0, '', '17:00')), '08:00',"
                            " IF(p.seq % 3 = 0, '03', '01')%2 FROM seq_1001_to_1400 p, seq_0_to_7 d")
                 .arg(codes.join(", "), QStringLiteral(", ''").repeated(codes.size())));
    db->exec("INSERT INTO asiste (codpersona, fecha, hora, tipo) SELECT LPAD(p.seq, 8, '0'), '2014-09-07' + INTERVAL d.seq DAY,"
             " IF(p.seq % 3 = 0, '22:00:00', '08:00:00'), '01' FROM seq_1001_to_1400 p, seq_1_to_6 d");
    db->exec("INSERT INTO asiste (codpersona, fecha, hora, tipo) SELECT LPAD(p.seq, 8, '0'), '2014-09-07' + INTERVAL d.seq DAY,"
             " IF(p.seq % 3 = 0, '06:00:00', '17:00:00'), '01' FROM seq_1001_to_1400 p, seq_1_to_7 d"
             " WHERE p.seq % 3 = 0 AND d.seq > 1 OR p.seq % 3 <> 0 AND d.seq < 7");
    // Once ten employees are written, the last employee's Sunday rest takes another schedule.
    const auto changeTheLastRoster = [&] { db->exec("UPDATE tareos SET horario = '03' WHERE codperson = '00001400'"
                                                    " AND fecha = '2014-09-14'"); };
    auto runWith = [&](int threads, int perRead) {
        db->exec("DELETE FROM bpdata");
        db->exec("UPDATE tareos SET horario = '01' WHERE codperson = '00001400'");
        TModulo modulo;
        FaultAtStep change(10, changeTheLastRoster);
        PeriodRun r(modulo, change);
        r.setWorkerThreads(threads);
        r.setEmployeesPerRead(perRead, perRead);
        EXPECT_EQ(r.run({kMonday, kSunday, false}, {}).employees, 402);
        EXPECT_TRUE(change.faulted);
        return storedDays("codigo <> '00001400'");
    };
    const QStringList oneRead = runWith(0, 1000);
    ASSERT_EQ(oneRead.size(), 401 * 7);
    EXPECT_EQ(value("00001400", "2014-09-14", "ho"), "01") << "one read takes the roster before the change";
    for (const int threads : {0, 4}) {
        SCOPED_TRACE(threads);
        EXPECT_EQ(runWith(threads, 10), oneRead);
        EXPECT_EQ(value("00001400", "2014-09-14", "ho"), "03")
            << "the roster of the last range is read with its punches, after the first ones are written";
    }
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM bpdata WHERE codigo >= '00001001' AND ho = '03' AND marca1 = '22:00'"
                         " AND marca2 = '06:00'").toInt(), 133 * 6)
        << "every night takes its roster and its morning exit";
    EXPECT_EQ(boxes.count("stop"), 0);
}

TEST_F(PeriodStoreTest, APunchReadThatFailsInTheMiddleKeepsTheRowsOfTheEmployeesNotRead)
{
    // 600 more employees over a month (more than one write batch before the fault), their
    // punches read ten employees at a time; at employee 200 the roster goes away, or the
    // connection that reads the punches is ended by the server. The punch table going away
    // then changes nothing: the ranges read the punches the run copied at its start.
    db->exec("INSERT INTO personal (codperson, nomperson, activo, gpempresa, gpgrupo, horario)"
             " SELECT LPAD(seq, 8, '0'), CONCAT('EMPLEADO ', seq), 'S', 'EMP01', 'GRU01', '01' FROM seq_1001_to_1600");
    db->exec("INSERT INTO asiste (codpersona, fecha, hora, tipo) SELECT LPAD(seq, 8, '0'), '2014-09-02', '08:10:00', '01'"
             " FROM seq_1001_to_1600");
    const PeriodRange month{QDate(2014, 9, 1), QDate(2014, 9, 30), false};
    constexpr int kEmployees = 602;
    constexpr int kPerRead = 10;
    constexpr int kFaultAt = 200;
    TModulo modulo;
    ASSERT_EQ(PeriodRun(modulo, progress).run(month, {}).employees, kEmployees);
    const QStringList first = storedDays("codigo IN ('00000001','00001001')");
    qlonglong writer = 0; // the run's connection (a failed statement makes it anew)

    const auto renameAsiste = [&](int) { db->exec("RENAME TABLE asiste TO asiste_away"); };
    const auto renameTareos = [&](int) { db->exec("RENAME TABLE tareos TO tareos_away"); };
    // The other connections to this database, the first made first: with worker threads,
    // the one that reads the punches and those it made its work table on with it.
    const auto readingConnections = [&] {
        QSqlQuery q(db->connection());
        q.exec(QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE DB = '%1'"
                              " AND ID NOT IN (CONNECTION_ID(), %2) ORDER BY ID")
                   .arg(db->name())
                   .arg(writer));
        QList<qlonglong> ids;
        while (q.next())
            ids << q.value(0).toLongLong();
        return ids;
    };
    const auto kill = [&](const QList<qlonglong> &ids) {
        QSqlQuery q(db->connection());
        for (const qlonglong id : ids)
            q.exec(QStringLiteral("KILL CONNECTION %1").arg(id));
    };
    // Without worker threads the run reads on its own connection; with them, on the other
    // connections to this database, which all end.
    const auto killReader = [&](int threads) {
        const QList<qlonglong> ids = threads > 0 ? readingConnections() : QList<qlonglong>{writer};
        ASSERT_GE(ids.size(), 1);
        kill(ids);
    };
    struct Case {
        const char *fault;
        int threads;
        std::function<void(int)> act;
        bool lost;
    };
    const Case cases[] = {
        {"tareos renamed", 0, renameTareos, false},
        {"tareos renamed", 4, renameTareos, false},
        {"reading connection ended", 0, killReader, true},
        {"reading connection ended", 4, killReader, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1, %2 threads").arg(QLatin1String(c.fault)).arg(c.threads).toStdString());
        db->exec("UPDATE bpdata SET observaci = 'ANTES'");
        boxes.clear();
        writer = modulo.QueryVALUE("SELECT CONNECTION_ID()").toLongLong();

        FaultAtStep fault(kFaultAt, [&] { c.act(c.threads); });
        PeriodRun r(modulo, fault);
        r.setWorkerThreads(c.threads);
        r.setEmployeesPerRead(kPerRead, kPerRead);
        const PeriodRun::Result result = r.run(month, {});
        if (!c.lost)
            db->exec(QStringLiteral("RENAME TABLE %1_away TO %1").arg(QString::fromLatin1(c.fault).section(' ', 0, 0)));
        ASSERT_TRUE(fault.faulted);

        EXPECT_EQ(result.outcome, c.lost ? PeriodRun::Outcome::ConnectionLost : PeriodRun::Outcome::LoadFailed);
        EXPECT_EQ(result.connectionLost, c.lost);
        EXPECT_EQ(result.failed, 0);
        // The run stops at the first employee of a range it could not read; the ones before
        // it, up to the fault at least, are rebuilt from their whole punches.
        EXPECT_GE(result.employees, kFaultAt);
        EXPECT_LT(result.employees, kEmployees);
        EXPECT_EQ(result.employees % kPerRead, 0);
        EXPECT_EQ(db->scalar("SELECT COUNT(DISTINCT codigo) FROM bpdata WHERE observaci <> 'ANTES'").toInt(),
                  result.employees);
        EXPECT_EQ(storedDays("codigo IN ('00000001','00001001')"), first);
        EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM bpdata WHERE observaci <> 'ANTES' AND codigo >= '00001001'"
                             " AND fecha = '2014-09-02' AND marca1 <> '08:10'").toInt(), 0)
            << "no employee was rebuilt without his punches";
        // Every employee from there on keeps all his old rows.
        EXPECT_EQ(db->scalar("SELECT COUNT(DISTINCT codigo) FROM bpdata WHERE observaci = 'ANTES'").toInt(),
                  kEmployees - result.employees);
        EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM bpdata WHERE observaci = 'ANTES'").toInt(),
                  (kEmployees - result.employees) * 30);
        EXPECT_LT(db->scalar("SELECT MAX(codigo) FROM bpdata WHERE observaci <> 'ANTES'").toString(),
                  db->scalar("SELECT MIN(codigo) FROM bpdata WHERE observaci = 'ANTES'").toString());
        // One box: the database's, or the stop of a lost connection with what was stored.
        ASSERT_EQ(boxes.count("stop"), 1);
        if (c.lost) {
            EXPECT_TRUE(boxes.boxes().front().text.contains(QStringLiteral("%1 de %2").arg(result.employees).arg(kEmployees)))
                << boxes.boxes().front().text.toStdString();
        }
    }
    for (const int threads : {0, 4}) {
        SCOPED_TRACE(QStringLiteral("asiste renamed, %1 threads").arg(threads).toStdString());
        db->exec("UPDATE bpdata SET observaci = 'ANTES'");
        boxes.clear();
        FaultAtStep fault(kFaultAt, [&] { renameAsiste(threads); });
        PeriodRun r(modulo, fault);
        r.setWorkerThreads(threads);
        r.setEmployeesPerRead(kPerRead, kPerRead);
        const PeriodRun::Result result = r.run(month, {});
        db->exec("RENAME TABLE asiste_away TO asiste");
        ASSERT_TRUE(fault.faulted);
        EXPECT_EQ(result.outcome, PeriodRun::Outcome::Done);
        EXPECT_EQ(result.employees, kEmployees);
        EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM bpdata WHERE observaci = 'ANTES'").toInt(), 0);
        EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM bpdata WHERE codigo >= '00001001' AND fecha = '2014-09-02'"
                             " AND marca1 = '08:10'").toInt(), 600);
        EXPECT_EQ(boxes.count("stop"), 0);
    }
    {
        // The last connection that holds a slice of the copied punches ends: the ranges
        // from there on read their punches from the punch table, and the run ends whole.
        SCOPED_TRACE("a slice's connection ended, 4 threads");
        db->exec("UPDATE bpdata SET observaci = 'ANTES'");
        boxes.clear();
        writer = modulo.QueryVALUE("SELECT CONNECTION_ID()").toLongLong();
        int others = 0;
        FaultAtStep fault(kFaultAt, [&] {
            const QList<qlonglong> ids = readingConnections();
            others = int(ids.size());
            if (others > 1)
                kill({ids.back()});
        });
        PeriodRun r(modulo, fault);
        r.setWorkerThreads(4);
        r.setEmployeesPerRead(kPerRead, kPerRead);
        const PeriodRun::Result result = r.run(month, {});
        ASSERT_TRUE(fault.faulted);
        EXPECT_GT(others, 1) << "the punches were copied on more than the reading connection";
        EXPECT_EQ(result.outcome, PeriodRun::Outcome::Done);
        EXPECT_EQ(result.employees, kEmployees);
        EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM bpdata WHERE observaci = 'ANTES'").toInt(), 0);
        EXPECT_EQ(storedDays("codigo IN ('00000001','00001001')"), first);
        EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM bpdata WHERE codigo >= '00001001' AND fecha = '2014-09-02'"
                             " AND marca1 = '08:10'").toInt(), 600);
        EXPECT_EQ(boxes.count("stop"), 0);
    }
}

TEST_F(PeriodStoreTest, AFailedLoadDeletesNothing)
{
    ASSERT_EQ(run().outcome, PeriodRun::Outcome::Done);
    const QStringList before = storedDays();
    db->exec("RENAME TABLE tareos TO tareos_away");
    EXPECT_EQ(run().outcome, PeriodRun::Outcome::LoadFailed);
    EXPECT_EQ(storedDays(), before);
    EXPECT_EQ(boxes.count("stop"), 1);
    db->exec("RENAME TABLE tareos_away TO tareos");
}

TEST_F(PeriodStoreTest, TheSelectionChoosesTheEmployees)
{
    EXPECT_EQ(run({"EMP02", "", ""}).outcome, PeriodRun::Outcome::NoEmployees);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM bpdata").toInt(), 0);

    const PeriodRun::Result group = run({"EMP01", "GRU02", ""});
    EXPECT_EQ(group.employees, 1);
    EXPECT_EQ(db->scalar("SELECT COUNT(DISTINCT codigo) FROM bpdata").toString(), "1");
    EXPECT_EQ(db->scalar("SELECT MIN(codigo) FROM bpdata").toString(), "00000002");
    EXPECT_EQ(run({"", "", "OPC01"}).employees, 2);
    EXPECT_EQ(run({"", "", "OPC09"}).outcome, PeriodRun::Outcome::NoEmployees);
}

} // namespace
