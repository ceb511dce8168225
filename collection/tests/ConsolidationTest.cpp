// Consolidation of raw punches into asiste on the test server.

#include "CollectionFixture.h"
#include "Consolidation.h"
#include "PrivateServer.h"
#include "Tprocesarmarcas.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSqlQuery>

#include <QDir>

#include <algorithm>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

using namespace velmor;

namespace {

class ConsolidationTest : public test::CollectionFixture {
protected:
    void SetUp() override
    {
        CollectionFixture::SetUp();
        if (!db)
            return;
        db->exec("INSERT INTO personal (codperson,nomperson,dniperson,activo,horario,gpgrupo,gpempresa) VALUES"
                 " ('00000001','PEREZ LOPEZ, ANA MARIA DEL CARMEN','11111111','S','01','GRU01','EMP01'),"
                 " ('00000002','RETIRADO, JOSE','22222222','N','01','GRU01','EMP01')");
    }
    void raw(const char *code, const char *date, const char *time)
    {
        db->exec(QStringLiteral("INSERT INTO fmarcas (codperson,fecha,hora,device) VALUES ('%1','%2','%3','001')")
                     .arg(code, date, time));
    }
    ConsolidationOutcome run(int window, QDate from = QDate(2014, 1, 1), QDate to = QDate(2015, 12, 31))
    {
        Consolidation c(*modulo, progress);
        c.setBatchRows(2);
        return c.run(from, to, window, "OPER1");
    }
    int open() const { return count("SELECT COUNT(*) FROM fmarcas WHERE verificado<>'X'"); }
    // A database of its own on `server` with one active employee and `punches` raw punches
    // ten minutes apart from 2014-01-01 on, and the connection file that reaches it.
    static void oneEmployeeWithPunches(test::TestDatabase &own, int punches)
    {
        for (const char *t : {"fmarcas", "asiste", "personal", "zfreloj"})
            test::createSchemaTable(own, t);
        own.exec("INSERT INTO personal (codperson,nomperson,dniperson,activo,horario,gpgrupo,gpempresa) VALUES"
                 " ('00000001','PEREZ LOPEZ, ANA','11111111','S','01','GRU01','EMP01')");
        own.exec(QStringLiteral("INSERT INTO fmarcas (codperson,fecha,hora,device) SELECT '00000001',"
                                " DATE_ADD('2014-01-01', INTERVAL seq DIV 100 DAY), SEC_TO_TIME((seq MOD 100) * 600),"
                                " '001' FROM seq_0_to_%1")
                     .arg(punches - 1));
        own.writeConnectionFile();
    }
    NoProgress progress;
};

TEST_F(ConsolidationTest, FirstOfTwoPunchesWithinTheWindowIsTaken)
{
    raw("00000001", "2014-08-12", "08:05:00");
    raw("00000001", "2014-08-12", "08:00:00");
    const ConsolidationOutcome o = run(420);
    EXPECT_EQ(o.taken, 1);
    EXPECT_EQ(o.inWindow, 1);
    EXPECT_EQ(db->scalar("SELECT hora FROM asiste").toString(), "08:00:00");
    EXPECT_EQ(db->scalar("SELECT verificado FROM fmarcas WHERE hora='08:00:00'").toString(), "X");
    EXPECT_EQ(db->scalar("SELECT verificado FROM fmarcas WHERE hora='08:05:00'").toString().trimmed(), "");
    EXPECT_EQ(db->scalar("SELECT CONCAT(archivo,'|',nombre,'|',codsoc,'|',tipo,'|',aempresa,'|',agrupo,'|',"
                         "apellidos,'|',equipo) FROM asiste")
                  .toString(),
              QString::number(20140812LL * 86400 + 8 * 3600) + "|PEREZ LOPEZ, ANA MARIA DEL CAR|11111111|01|EMP01|"
                                                               "GRU01|OPER1|001");
    // A rerun takes nothing twice.
    EXPECT_EQ(run(420).taken, 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM asiste"), 1);
}

TEST_F(ConsolidationTest, WindowsAcrossDayMonthAndYearEnds)
{
    struct Case {
        const char *d1, *d2;
    } cases[] = {{"2014-08-12", "2014-08-13"}, {"2014-08-31", "2014-09-01"}, {"2014-12-31", "2015-01-01"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.d1);
        db->exec("DELETE FROM fmarcas");
        db->exec("DELETE FROM asiste");
        raw("00000001", c.d1, "23:58:00");
        raw("00000001", c.d2, "00:03:00");
        EXPECT_EQ(run(420).taken, 1); // 300 seconds apart
        EXPECT_EQ(open(), 1);
        EXPECT_EQ(run(240).taken, 1); // outside a 4-minute window
        EXPECT_EQ(open(), 0);
    }
}

TEST_F(ConsolidationTest, ExistingPunchesOutsideTheRangeCountForTheWindow)
{
    db->exec("INSERT INTO asiste (codpersona,fecha,hora) VALUES ('00000001','2014-08-31','23:59:00'),"
             " ('00000001','2014-09-01','xx')");
    raw("00000001", "2014-09-01", "00:02:00");
    raw("00000001", "2014-09-01", "08:00:00");
    const ConsolidationOutcome o = run(420, QDate(2014, 9, 1), QDate(2014, 9, 30));
    EXPECT_EQ(o.taken, 1);
    EXPECT_EQ(o.inWindow, 1);
}

TEST_F(ConsolidationTest, OnlyRealPunchesHoldARawPunchOut)
{
    // An hour permission from 08:00 to 10:00 and a leave day are no punches: the raw
    // punches at 08:03 and on the leave day are taken; the one beside a real punch is not.
    db->exec("INSERT INTO asiste (codpersona,fecha,hora,atiempo,estado,control) VALUES"
             " ('00000001','2014-08-12','08:00','10:00','P','OK'),"
             " ('00000001','2014-08-13','xx','','V','OK'),"
             " ('00000001','2014-08-14','17:00:00','','','')");
    raw("00000001", "2014-08-12", "08:03:00");
    raw("00000001", "2014-08-13", "00:02:00");
    raw("00000001", "2014-08-14", "17:02:00");
    const ConsolidationOutcome o = run(420);
    EXPECT_EQ(o.taken, 2);
    EXPECT_EQ(o.inWindow, 1);
    EXPECT_EQ(db->scalar("SELECT verificado FROM fmarcas WHERE hora='08:03:00'").toString(), "X");
    EXPECT_EQ(db->scalar("SELECT verificado FROM fmarcas WHERE hora='17:02:00'").toString().trimmed(), "");
    // Taken again on every run before; now nothing is left to take.
    EXPECT_EQ(run(420).taken, 0);
}

TEST_F(ConsolidationTest, InactiveAndUnknownEmployeesStayOpen)
{
    raw("00000002", "2014-08-12", "08:00:00");
    raw("00000009", "2014-08-12", "08:00:00");
    const ConsolidationOutcome o = run(420);
    EXPECT_EQ(o.taken, 0);
    EXPECT_EQ(o.notActive, 2);
    EXPECT_EQ(open(), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM asiste"), 0);
}

TEST_F(ConsolidationTest, ZeroWindowSkipsOnlyAnEqualPunch)
{
    db->exec("INSERT INTO asiste (codpersona,fecha,hora) VALUES ('00000001','2014-08-12','08:00:00')");
    raw("00000001", "2014-08-12", "08:00:00");
    raw("00000001", "2014-08-12", "08:00:01");
    const ConsolidationOutcome o = run(0);
    EXPECT_EQ(o.taken, 1);
    EXPECT_EQ(o.inWindow, 1);
}

TEST_F(ConsolidationTest, RangeWithoutOpenRowsChangesNothing)
{
    raw("00000001", "2014-08-12", "08:00:00");
    EXPECT_EQ(run(420, QDate(2014, 9, 1), QDate(2014, 9, 30)).read, 0);
    EXPECT_EQ(open(), 1);
}

TEST_F(ConsolidationTest, ARawRowIsMarkedOnlyAfterItsInsertSucceeded)
{
    db->exec("CREATE TRIGGER asiste_refuses BEFORE INSERT ON asiste FOR EACH ROW"
             " BEGIN IF NEW.hora = '12:00:00' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; END IF; END");
    raw("00000001", "2014-08-12", "08:00:00");
    raw("00000001", "2014-08-12", "12:00:00");
    raw("00000001", "2014-08-12", "17:00:00");
    const ConsolidationOutcome o = run(420);
    db->exec("DROP TRIGGER asiste_refuses");
    EXPECT_EQ(o.taken, 2);
    EXPECT_EQ(o.failed, 1);
    EXPECT_EQ(db->scalar("SELECT verificado FROM fmarcas WHERE hora='12:00:00'").toString().trimmed(), "");
    EXPECT_EQ(count("SELECT COUNT(*) FROM fmarcas WHERE verificado='X'"), 2);
    EXPECT_EQ(run(420).taken, 1);
}

TEST_F(ConsolidationTest, TheOverlappedRunTakesAndMarksWhatARunOneStepAfterTheOtherDoes)
{
    // 45 codes of 300 punches each, four minutes apart: every second one lies in the window
    // of the one before; codes 7, 14, ... are inactive and 41 to 45 unknown; some employees
    // have punches in asiste already. More than one piece of reading and many transactions.
    // Employee "77" punches under "77" (read in the last piece), between punches under " 77"
    // (in the first) and "77" with a tab (in the last), codes of nobody for the server: each
    // of his punches lies in the window of one under another code, and one is in asiste.
    db->exec("DELETE FROM personal");
    db->exec("INSERT INTO personal (codperson,nomperson,dniperson,activo,horario,gpgrupo,gpempresa)"
             " SELECT LPAD(seq, 8, '0'), CONCAT('EMPLEADO ', seq), seq + 10000000, IF(seq MOD 7 = 0, 'N', 'S'),"
             " '01', 'GRU01', 'EMP01' FROM seq_1_to_40");
    db->exec("INSERT INTO personal (codperson,nomperson,dniperson,activo,horario,gpgrupo,gpempresa)"
             " VALUES ('77','SETENTA, SIETE','77777777','S','01','GRU01','EMP01')");
    db->exec("INSERT INTO fmarcas (codperson,fecha,hora,device) SELECT LPAD(seq MOD 45 + 1, 8, '0'),"
             " DATE_ADD('2014-08-01', INTERVAL (seq DIV 45) DIV 10 DAY),"
             " SEC_TO_TIME(8 * 3600 + ((seq DIV 45) MOD 10) * 240), '001' FROM seq_0_to_13499");
    db->exec("INSERT INTO fmarcas (codperson,fecha,hora,device) SELECT ELT(1 + seq MOD 3, ' 77', '77\t', '77'),"
             " DATE_ADD('2014-08-01', INTERVAL seq DIV 12 DAY), SEC_TO_TIME(9 * 3600 + (seq MOD 12) * 200), '001'"
             " FROM seq_0_to_359");
    db->exec("INSERT INTO asiste (codpersona,fecha,hora,apellidos) VALUES ('00000003','2014-08-02','08:05:00','ANTES'),"
             " ('00000020','2014-08-10','08:30:00','ANTES'), ('00000039','2014-08-30','07:55:00','ANTES'),"
             " ('77','2014-08-07','09:16:40','ANTES')");
    const auto stored = [&] {
        QStringList rows;
        QSqlQuery q(db->connection());
        q.exec("SELECT CONCAT_WS('|', codpersona, fecha, hora, archivo, equipo, nombre, codsoc, tipo, aempresa,"
               " agrupo, apellidos) FROM asiste ORDER BY codpersona, fecha, hora");
        while (q.next())
            rows << q.value(0).toString();
        q.exec("SELECT CONCAT_WS('|', codperson, fecha, hora) FROM fmarcas WHERE verificado = 'X'"
               " ORDER BY codperson, fecha, hora");
        while (q.next())
            rows << q.value(0).toString();
        return rows;
    };
    // The second case refuses one taken punch of every active employee (35 in all): they
    // lie in both halves of many transactions, which are then written piece by piece.
    for (const bool refusing : {false, true}) {
        SCOPED_TRACE(refusing ? "one punch of each employee refused" : "every punch stored");
        if (refusing)
            db->exec("CREATE TRIGGER asiste_refuses BEFORE INSERT ON asiste FOR EACH ROW BEGIN"
                     " IF NEW.fecha = '2014-08-05' AND NEW.hora = '08:16:00' THEN"
                     " SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; END IF; END");
        std::vector<ConsolidationOutcome> outcomes;
        std::vector<QList<RawPunch>> shown;
        std::vector<QStringList> results;
        std::vector<qsizetype> shownBoxes;
        for (const bool overlapped : {false, true}) {
            boxes.clear();
            Consolidation c(*modulo, progress);
            c.setTransactionRows(1000);
            c.setBatchRows(50);
            c.setOverlapped(overlapped);
            QList<RawPunch> taken;
            c.setTaken([&](const RawPunch &p) { taken.append(p); });
            outcomes.push_back(c.run(QDate(2014, 8, 1), QDate(2014, 8, 31), 420, "OPER1"));
            shown.push_back(taken);
            results.push_back(stored());
            shownBoxes.push_back(boxes.count("stop"));
            db->exec("DELETE FROM asiste WHERE apellidos = 'OPER1'");
            db->exec("UPDATE fmarcas SET verificado = ' '");
        }
        if (refusing)
            db->exec("DROP TRIGGER asiste_refuses");
        const ConsolidationOutcome &alone = outcomes[0], &overlapped = outcomes[1];
        EXPECT_EQ(alone.read, 13500 + 360);
        EXPECT_GT(alone.taken, 5000);
        EXPECT_GT(alone.inWindow, 5000);
        EXPECT_EQ(alone.notActive, 300 * 10 + 240);
        const auto takenOf77 = [](const QList<RawPunch> &taken) {
            return std::count_if(taken.begin(), taken.end(),
                                 [](const RawPunch &p) { return p.code.trimmed() == QLatin1String("77"); });
        };
        EXPECT_EQ(takenOf77(shown[0]), 30 * 4 - 1) << "four punches a day, one held out by asiste";
        EXPECT_EQ(takenOf77(shown[1]), takenOf77(shown[0]));
        EXPECT_EQ(alone.failed, refusing ? 35 : 0);
        EXPECT_EQ(overlapped.read, alone.read);
        EXPECT_EQ(overlapped.taken, alone.taken);
        EXPECT_EQ(overlapped.inWindow, alone.inWindow);
        EXPECT_EQ(overlapped.notActive, alone.notActive);
        EXPECT_EQ(overlapped.failed, alone.failed);
        EXPECT_EQ(alone.inAsiste, 1);
        EXPECT_EQ(overlapped.inAsiste, alone.inAsiste);
        EXPECT_EQ(results[0].size(), 4 + 2 * alone.taken + alone.inAsiste) << "asiste rows and marked raw rows";
        EXPECT_EQ(results[1], results[0]);
        ASSERT_EQ(shown[1].size(), shown[0].size());
        for (qsizetype i = 0; i < shown[0].size(); ++i)
            ASSERT_EQ(shown[1][i].code + shown[1][i].date + shown[1][i].time,
                      shown[0][i].code + shown[0][i].date + shown[0][i].time)
                << "taken in the same order, at " << i;
        // A refused statement and each of its refused rows show their box.
        EXPECT_EQ(shownBoxes[0], refusing ? 2 * 35 : 0);
        EXPECT_EQ(shownBoxes[1], shownBoxes[0]);
    }
}

// Two stations consolidating the same range at once. 40 employees with 600 raw punches
// each, four minutes apart (every second one in the window of the one before): more than
// one piece of reading and several transactions.
class TwoStationsTest : public ConsolidationTest {
protected:
    void SetUp() override
    {
        ConsolidationTest::SetUp();
        if (!db)
            return;
        db->exec("DELETE FROM personal");
        db->exec("DELETE FROM asiste");
        db->exec("DELETE FROM fmarcas");
        db->exec("INSERT INTO personal (codperson,nomperson,dniperson,activo,horario,gpgrupo,gpempresa)"
                 " SELECT LPAD(seq, 8, '0'), CONCAT('EMPLEADO ', seq), seq + 10000000, 'S', '01', 'GRU01', 'EMP01'"
                 " FROM seq_1_to_40");
        db->exec("INSERT INTO fmarcas (codperson,fecha,hora,device) SELECT LPAD(seq MOD 40 + 1, 8, '0'),"
                 " DATE_ADD('2014-08-01', INTERVAL (seq DIV 40) DIV 100 DAY),"
                 " SEC_TO_TIME(6 * 3600 + ((seq DIV 40) MOD 100) * 240), '001' FROM seq_0_to_23999");
    }
    ConsolidationOutcome consolidate(TModulo &on, Progress &progress)
    {
        Consolidation c(on, progress);
        c.setTransactionRows(2000);
        return c.run(QDate(2014, 8, 1), QDate(2014, 8, 31), 420, "OPER1");
    }
    // The asiste rows and the marked raw rows.
    QStringList stored() const
    {
        QStringList rows;
        QSqlQuery q(db->connection());
        q.exec("SELECT CONCAT_WS('|', codpersona, fecha, hora, archivo, equipo, nombre, codsoc, tipo, aempresa,"
               " agrupo, apellidos) FROM asiste ORDER BY codpersona, fecha, hora");
        while (q.next())
            rows << q.value(0).toString();
        q.exec("SELECT CONCAT_WS('|', codperson, fecha, hora) FROM fmarcas WHERE verificado = 'X'"
               " ORDER BY codperson, fecha, hora");
        while (q.next())
            rows << q.value(0).toString();
        return rows;
    }
    void reset() const
    {
        db->exec("DELETE FROM asiste");
        db->exec("UPDATE fmarcas SET verificado = ' '");
    }
    // What both runs took together, and the punches each found in asiste, against one run.
    static void expectOneRun(const ConsolidationOutcome &a, const ConsolidationOutcome &b,
                             const ConsolidationOutcome &alone)
    {
        EXPECT_EQ(a.taken + b.taken, alone.taken);
        EXPECT_EQ(a.inAsiste + b.inAsiste, alone.taken) << "what one took, the other found in asiste";
        for (const ConsolidationOutcome *o : {&a, &b}) {
            EXPECT_EQ(o->read, alone.read);
            EXPECT_EQ(o->failed, 0);
            EXPECT_EQ(o->inWindow - o->inAsiste, alone.inWindow);
            EXPECT_FALSE(o->stopped());
        }
    }
};

// Runs `other` once, when the stage of the consolidation's writing reaches `step`: the
// punches decided up to there are written after it ran.
class RunAtStep : public NoProgress {
public:
    RunAtStep(int step, std::function<void()> other) : m_step(step), m_other(std::move(other)) {}
    void advance(int done) override
    {
        if (done == m_step && m_other)
            std::exchange(m_other, nullptr)();
    }

private:
    int m_step;
    std::function<void()> m_other;
};

TEST_F(TwoStationsTest, APunchAnotherRunStoredMeanwhileCountsAsInAsiste)
{
    NoProgress quiet;
    const ConsolidationOutcome alone = consolidate(*modulo, quiet);
    const QStringList one = stored();
    ASSERT_GT(alone.taken, 10000);
    reset();
    boxes.clear();

    // The other station runs whole while this one has decided its first punches and
    // written none: every one of this run's writes meets punches the other one stored.
    ConsolidationOutcome other;
    RunAtStep meanwhile(1000, [&] {
        TModulo station;
        NoProgress none;
        other = consolidate(station, none);
    });
    const ConsolidationOutcome here = consolidate(*modulo, meanwhile);
    EXPECT_EQ(other.taken, alone.taken);
    EXPECT_EQ(here.taken, 0);
    expectOneRun(here, other, alone);
    EXPECT_EQ(stored(), one);
    EXPECT_EQ(boxes.count("stop"), 0) << (boxes.boxes().isEmpty() ? "" : boxes.boxes().front().text.toStdString());
}

// A transaction that meets a conflict is tried again whole, and every raw row it marks
// has its row in asiste:
// - a deadlock, here once on a row of its later half;
// - its two halves, which go into asiste on two connections at once, waiting for each
//   other: where one waits for a lock the other holds (rows of deleted punches written
//   again can make such locks while the server purges), neither wait would end before the
//   server's lock wait time-out (50 s). Here every row of employees 2 (first half) and 6
//   (later half) of the first transaction takes one lock: the run gives up on the halves
//   soon and writes that transaction on one connection.
TEST_F(TwoStationsTest, ATransactionTriedAgainAfterAConflictStoresEveryRowItMarks)
{
    struct Case {
        const char *what;
        QStringList setUp;
        QStringList tearDown;
    };
    const Case cases[] = {
        {"a deadlock once",
         {"CREATE TABLE conflict_once (n INT) ENGINE=MEMORY", "INSERT INTO conflict_once VALUES (1)",
          "CREATE TRIGGER asiste_conflicts BEFORE INSERT ON asiste FOR EACH ROW BEGIN"
          " IF NEW.codpersona = '00000006' AND (SELECT n FROM conflict_once) = 1 THEN"
          " UPDATE conflict_once SET n = 0;"
          " SIGNAL SQLSTATE '40001' SET MYSQL_ERRNO = 1213, MESSAGE_TEXT = 'Deadlock found';"
          " END IF; END"},
         {"DROP TRIGGER asiste_conflicts", "DROP TABLE conflict_once"}},
        {"halves waiting for each other",
         {"CREATE TABLE held (k INT PRIMARY KEY, n INT) ENGINE=InnoDB",
          "CREATE TRIGGER asiste_holds BEFORE INSERT ON asiste FOR EACH ROW BEGIN"
          " IF NEW.codpersona IN ('00000002', '00000006') THEN"
          " INSERT INTO held VALUES (1, 1) ON DUPLICATE KEY UPDATE n = n + 1;"
          " END IF; END"},
         {"DROP TRIGGER asiste_holds", "DROP TABLE held"}},
    };
    NoProgress quiet;
    const ConsolidationOutcome alone = consolidate(*modulo, quiet);
    const QStringList one = stored();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        boxes.clear();
        for (const QString &statement : c.setUp)
            db->exec(statement);
        QElapsedTimer clock;
        clock.start();
        const ConsolidationOutcome again = consolidate(*modulo, quiet);
        const qint64 elapsed = clock.elapsed();
        for (const QString &statement : c.tearDown)
            db->exec(statement);
        EXPECT_EQ(again.taken, alone.taken);
        EXPECT_EQ(again.failed, 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM fmarcas f LEFT JOIN asiste a ON a.codpersona = f.codperson"
                        " AND a.fecha = f.fecha AND a.hora = f.hora WHERE f.verificado = 'X' AND a.codpersona IS NULL"),
                  0)
            << "raw rows marked taken without their row in asiste";
        EXPECT_TRUE(stored() == one) << "asiste and the marks as one run leaves them";
        EXPECT_EQ(boxes.count("stop"), 0);
        EXPECT_LT(elapsed, 25000) << "the run's connections waited for each other until the server gave up";
    }
}

TEST_F(TwoStationsTest, TwoRunsAtOnceTakeEachPunchOnceWithoutABox)
{
    NoProgress quiet;
    const ConsolidationOutcome alone = consolidate(*modulo, quiet);
    const QStringList one = stored();
    reset();
    boxes.clear();

    ConsolidationOutcome other;
    std::thread station([&] {
        TModulo own;
        own.setFolder(QDir::currentPath());
        NoProgress none;
        other = consolidate(own, none);
    });
    const ConsolidationOutcome here = consolidate(*modulo, quiet);
    station.join();
    expectOneRun(here, other, alone);
    EXPECT_EQ(stored(), one);
    EXPECT_EQ(boxes.count("stop"), 0) << (boxes.boxes().isEmpty() ? "" : boxes.boxes().front().text.toStdString());
}

TEST_F(ConsolidationTest, AServerLostInTheMiddleStopsTheRunWithOneMessage)
{
    test::PrivateServer server;
    ASSERT_TRUE(server.running()) << server.failure().toStdString();
    test::TestDatabase own(QStringLiteral("consol"), server.address());
    // 25,000 punches: more than one transaction holds.
    oneEmployeeWithPunches(own, 25000);
    TModulo modulo;
    test::KillAtStep killer(server, QStringLiteral("Ingresando"), 22000);
    Consolidation c(modulo, killer);
    const ConsolidationOutcome o = c.run(QDate(2014, 1, 1), QDate(2014, 12, 31), 420, "OPER1");
    ASSERT_TRUE(killer.killed);
    EXPECT_TRUE(o.connectionLost);
    EXPECT_EQ(o.read, 25000);
    EXPECT_EQ(o.taken, 20000) << "the first transaction";
    ASSERT_EQ(boxes.count("stop"), 1);
    EXPECT_TRUE(boxes.boxes().front().text.contains(QStringLiteral("20000 de 25000")))
        << boxes.boxes().front().text.toStdString();

    // Nothing is lost: once the server is back, a rerun takes the rest.
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    own.reopen();
    EXPECT_EQ(own.scalar("SELECT COUNT(*) FROM asiste").toInt(), 20000);
    EXPECT_EQ(own.scalar("SELECT COUNT(*) FROM fmarcas WHERE verificado = 'X'").toInt(), 20000);
    NoProgress quiet;
    Consolidation again(modulo, quiet);
    EXPECT_EQ(again.run(QDate(2014, 1, 1), QDate(2014, 12, 31), 420, "OPER1").taken, 5000);
    EXPECT_EQ(own.scalar("SELECT COUNT(*) FROM asiste").toInt(), 25000);
}

// Employees 00000001 and 00000003 to 00000006 active, with two punches each (and one of
// 00000001 inside the window of his first), and one punch of the inactive 00000002: of
// the 12 open raw punches 10 can be taken, 6 of them before those of 00000005.
class RefusingServerTest : public ConsolidationTest {
protected:
    void SetUp() override
    {
        ConsolidationTest::SetUp();
        if (!db)
            return;
        db->exec("INSERT INTO personal (codperson,nomperson,dniperson,activo,horario,gpgrupo,gpempresa)"
                 " SELECT LPAD(seq, 8, '0'), CONCAT('EMPLEADO ', seq), seq, 'S', '01', 'GRU01', 'EMP01'"
                 " FROM seq_3_to_6");
        for (const char *code : {"00000001", "00000003", "00000004", "00000005", "00000006"}) {
            raw(code, qPrintable(day), "08:00:00");
            raw(code, qPrintable(day), "17:00:00");
        }
        raw("00000001", qPrintable(day), "08:05:00");
        raw("00000002", qPrintable(day), "08:00:00");
    }
    // The server refuses the inserts of 00000005 into asiste: with the error of a full
    // table (which refuses every row), or for the values of those rows alone.
    void refuseFromEmployeeFive(bool full) const
    {
        db->exec(QStringLiteral("CREATE TRIGGER asiste_refuses BEFORE INSERT ON asiste FOR EACH ROW BEGIN"
                                " IF NEW.codpersona = '00000005' THEN SIGNAL SQLSTATE %1; END IF; END")
                     .arg(full ? QStringLiteral("'HY000' SET MYSQL_ERRNO = 1114,"
                                                " MESSAGE_TEXT = 'The table ''asiste'' is full'")
                               : QStringLiteral("'45000' SET MESSAGE_TEXT = 'refused'")));
    }
    qlonglong connectionId() const { return modulo->QueryVALUE("SELECT CONNECTION_ID()").toLongLong(); }
    const QString day = QDate::currentDate().toString(Qt::ISODate);
};

// A server that takes no more rows stops the run with one message that says how much of
// what could be taken was stored; a row refused for its own values is written again alone
// and the run goes on. Neither connects again.
TEST_F(RefusingServerTest, AFullTableStopsTheRunWithOneMessageAndARefusedRowIsTriedAlone)
{
    struct Case {
        bool full;
        bool overlapped;
    };
    for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
        SCOPED_TRACE(QStringLiteral("%1, %2").arg(c.full ? "full" : "rows refused", c.overlapped ? "overlapped" : "one connection").toStdString());
        db->exec("DELETE FROM asiste");
        db->exec("UPDATE fmarcas SET verificado = ' '");
        boxes.clear();
        refuseFromEmployeeFive(c.full);
        const qlonglong connection = connectionId();
        Consolidation consolidation(*modulo, progress);
        consolidation.setTransactionRows(2);
        consolidation.setBatchRows(2);
        consolidation.setOverlapped(c.overlapped);
        const ConsolidationOutcome o = consolidation.run(QDate::currentDate(), QDate::currentDate(), 420, "OPER1");
        db->exec("DROP TRIGGER asiste_refuses");
        EXPECT_EQ(connectionId(), connection) << "a refusal keeps the connection";
        EXPECT_EQ(o.read, 12);
        EXPECT_EQ(o.takeable(), 10);
        EXPECT_EQ(o.writesRefused, c.full);
        EXPECT_FALSE(o.connectionLost);
        EXPECT_EQ(o.taken, c.full ? 6 : 8) << "every punch before 00000005, and 00000006 when only rows are refused";
        EXPECT_EQ(o.failed, c.full ? 0 : 2);
        EXPECT_EQ(count("SELECT COUNT(*) FROM asiste"), o.taken);
        EXPECT_EQ(count("SELECT COUNT(*) FROM fmarcas WHERE verificado = 'X'"), o.taken);
        if (c.full) {
            ASSERT_EQ(boxes.count("stop"), 1);
            EXPECT_TRUE(boxes.boxes().front().text.contains(QStringLiteral("6 de 10")))
                << boxes.boxes().front().text.toStdString();
        } else {
            EXPECT_EQ(boxes.count("stop"), 1 + 2) << "the refused statement and each of its rows";
        }
        // Once the server takes them, a rerun takes the rest.
        EXPECT_EQ(consolidation.run(QDate::currentDate(), QDate::currentDate(), 420, "OPER1").taken, 10 - o.taken);
    }
}

// A stopped run counts what a later run can take over the whole range, also the punches
// after the stop that no run takes (inside the window, of no active employee): the number
// its message gives is the one a rerun brings asiste to.
TEST_F(RefusingServerTest, AStoppedRunSaysHowManyOfTheRangeCanBeTaken)
{
    raw("00000006", qPrintable(day), "17:03:00");
    raw("00000009", qPrintable(day), "09:00:00");
    for (const bool overlapped : {true, false}) {
        SCOPED_TRACE(overlapped ? "overlapped" : "one connection");
        db->exec("DELETE FROM asiste");
        db->exec("UPDATE fmarcas SET verificado = ' '");
        boxes.clear();
        refuseFromEmployeeFive(true);
        Consolidation consolidation(*modulo, progress);
        consolidation.setTransactionRows(2);
        consolidation.setBatchRows(2);
        consolidation.setOverlapped(overlapped);
        const ConsolidationOutcome o = consolidation.run(QDate::currentDate(), QDate::currentDate(), 420, "OPER1");
        db->exec("DROP TRIGGER asiste_refuses");
        ASSERT_TRUE(o.writesRefused);
        EXPECT_EQ(count("SELECT COUNT(*) FROM asiste"), o.taken);
        EXPECT_EQ(consolidation.run(QDate::currentDate(), QDate::currentDate(), 420, "OPER1").taken, 10 - o.taken);
        const int takeable = count("SELECT COUNT(*) FROM asiste");
        ASSERT_EQ(takeable, 10);
        ASSERT_EQ(boxes.count("stop"), 1);
        EXPECT_TRUE(boxes.boxes().front().text.contains(QStringLiteral("%1 de %2").arg(o.taken).arg(takeable)))
            << boxes.boxes().front().text.toStdString();
    }
}

// After a run that stopped or could not store every punch, the punch forms say what was
// stored: no "Proceso Completado", and a punch not stored is not counted as omitted.
TEST_F(RefusingServerTest, ThePunchFormsSayWhatWasStored)
{
    // The forms write the 10 punches in one transaction.
    struct Case {
        bool zeroList;
        bool full;
        const char *label;
    };
    const Case cases[] = {
        {false, true, "Marcas Procesadas 0"},
        {false, false, "Marcas Procesadas 8, Omitidas 2, No Grabadas 2"},
        {true, true, "Marcas Procesadas 0"},
        {true, false, "Marcas Procesadas 8, No Grabadas 2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        db->exec("DELETE FROM asiste");
        db->exec("UPDATE fmarcas SET verificado = ' '");
        boxes.clear();
        refuseFromEmployeeFive(c.full);
        std::unique_ptr<Tprocesarmarcas> form =
            c.zeroList ? std::make_unique<TprocesarReloj>() : std::make_unique<Tprocesarmarcas>();
        form->procesar();
        db->exec("DROP TRIGGER asiste_refuses");
        EXPECT_EQ(form->stateLabel()->text().toStdString(), c.label);
        EXPECT_EQ(boxes.count("info"), 0) << "no \"Proceso Completado\"";
        EXPECT_FALSE(form->memo()->toPlainText().contains("Proceso Finalizado"));
    }
}

// Raw rows whose punch went into asiste while their marks were refused stay open; a later
// run finds their punch in asiste and marks them, so that only punches still to be taken
// stay open.
TEST_F(RefusingServerTest, ALaterRunMarksTheRawRowsWhosePunchIsInAsiste)
{
    for (const bool overlapped : {true, false}) {
        SCOPED_TRACE(overlapped ? "overlapped" : "one connection");
        db->exec("DELETE FROM asiste");
        db->exec("UPDATE fmarcas SET verificado = ' '");
        db->exec("CREATE TRIGGER fmarcas_refuses BEFORE UPDATE ON fmarcas FOR EACH ROW BEGIN"
                 " IF NEW.codperson = '00000003' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; END IF; END");
        Consolidation first(*modulo, progress);
        first.setTransactionRows(4);
        first.setBatchRows(2);
        first.setOverlapped(overlapped);
        const ConsolidationOutcome o = first.run(QDate::currentDate(), QDate::currentDate(), 420, "OPER1");
        db->exec("DROP TRIGGER fmarcas_refuses");
        ASSERT_EQ(o.failed, 2) << "the punches of 00000003, in asiste and not marked";
        ASSERT_EQ(count("SELECT COUNT(*) FROM asiste"), 10);
        ASSERT_EQ(open(), 4);

        Consolidation again(*modulo, progress);
        again.setOverlapped(overlapped);
        const ConsolidationOutcome later = again.run(QDate::currentDate(), QDate::currentDate(), 420, "OPER1");
        EXPECT_EQ(later.taken, 0);
        EXPECT_EQ(later.inAsiste, 2);
        EXPECT_EQ(later.inWindow, 3);
        EXPECT_EQ(count("SELECT COUNT(*) FROM fmarcas WHERE codperson = '00000003' AND verificado = 'X'"), 2);
        EXPECT_EQ(open(), 2) << "the punch inside the window and the inactive employee's";
        EXPECT_EQ(count("SELECT COUNT(*) FROM asiste"), 10);
    }
}

// A server that stops answering: the run ends when its one message is shown, one read
// time-out after the server froze, and no connection waits for a second one.
TEST_F(ConsolidationTest, AStoppedServerEndsTheRunWhenItsMessageIsShown)
{
    test::PrivateServer server;
    ASSERT_TRUE(server.running()) << server.failure().toStdString();
    test::TestDatabase own(QStringLiteral("frozen"), server.address());
    // Two pieces of reading, read before the server freezes; one transaction.
    oneEmployeeWithPunches(own, 6000);

    struct TimedBoxes : test::RecordingMessages {
        void stop(const QString &title, const QString &text) override
        {
            RecordingMessages::stop(title, text);
            shownAt = clock.elapsed();
        }
        QElapsedTimer clock;
        qint64 shownAt = -1;
    } timed;
    struct FreezeAtStep : Progress {
        explicit FreezeAtStep(test::PrivateServer &s) : server(s) {}
        void begin(const QString &text, int) override { inStage = text.startsWith(QStringLiteral("Ingresando")); }
        void advance(int done) override
        {
            if (inStage && done == 5999)
                server.freeze();
        }
        void setText(const QString &) override {}
        void end() override {}
        test::PrivateServer &server;
        bool inStage = false;
    } freezer(server);

    constexpr int kTimeoutSeconds = 3;
    TModulo modulo;
    modulo.setReadTimeout(kTimeoutSeconds);
    Consolidation c(modulo, freezer);
    timed.clock.start();
    const ConsolidationOutcome o = c.run(QDate(2014, 1, 1), QDate(2014, 12, 31), 420, "OPER1");
    const qint64 returnedAt = timed.clock.elapsed();
    server.thaw();
    EXPECT_TRUE(o.connectionLost);
    ASSERT_EQ(timed.count("stop"), 1);
    EXPECT_TRUE(timed.boxes().front().text.contains(QStringLiteral("0 de 6000"))) << timed.boxes().front().text.toStdString();
    EXPECT_LT(returnedAt - timed.shownAt, kTimeoutSeconds * 1000 / 2) << "the run returns once its message is shown";
}

} // namespace
