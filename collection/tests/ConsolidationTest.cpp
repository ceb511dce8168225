// Consolidation of raw punches into asiste on the test server.

#include "CollectionFixture.h"
#include "Consolidation.h"
#include "PrivateServer.h"

#include <QSqlQuery>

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
    db->exec("DELETE FROM personal");
    db->exec("INSERT INTO personal (codperson,nomperson,dniperson,activo,horario,gpgrupo,gpempresa)"
             " SELECT LPAD(seq, 8, '0'), CONCAT('EMPLEADO ', seq), seq + 10000000, IF(seq MOD 7 = 0, 'N', 'S'),"
             " '01', 'GRU01', 'EMP01' FROM seq_1_to_40");
    db->exec("INSERT INTO fmarcas (codperson,fecha,hora,device) SELECT LPAD(seq MOD 45 + 1, 8, '0'),"
             " DATE_ADD('2014-08-01', INTERVAL (seq DIV 45) DIV 10 DAY),"
             " SEC_TO_TIME(8 * 3600 + ((seq DIV 45) MOD 10) * 240), '001' FROM seq_0_to_13499");
    db->exec("INSERT INTO asiste (codpersona,fecha,hora,apellidos) VALUES ('00000003','2014-08-02','08:05:00','ANTES'),"
             " ('00000020','2014-08-10','08:30:00','ANTES'), ('00000039','2014-08-30','07:55:00','ANTES')");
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
        EXPECT_EQ(alone.read, 13500);
        EXPECT_GT(alone.taken, 5000);
        EXPECT_GT(alone.inWindow, 5000);
        EXPECT_EQ(alone.notActive, 300 * 10);
        EXPECT_EQ(alone.failed, refusing ? 35 : 0);
        EXPECT_EQ(overlapped.read, alone.read);
        EXPECT_EQ(overlapped.taken, alone.taken);
        EXPECT_EQ(overlapped.inWindow, alone.inWindow);
        EXPECT_EQ(overlapped.notActive, alone.notActive);
        EXPECT_EQ(overlapped.failed, alone.failed);
        EXPECT_EQ(results[0].size(), 3 + 2 * alone.taken);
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

TEST_F(ConsolidationTest, AServerLostInTheMiddleStopsTheRunWithOneMessage)
{
    test::PrivateServer server;
    ASSERT_TRUE(server.running()) << server.failure().toStdString();
    test::TestDatabase own(QStringLiteral("consol"), server.address());
    for (const char *t : {"fmarcas", "asiste", "personal", "zfreloj"})
        test::createSchemaTable(own, t);
    own.exec("INSERT INTO personal (codperson,nomperson,dniperson,activo,horario,gpgrupo,gpempresa) VALUES"
             " ('00000001','PEREZ LOPEZ, ANA','11111111','S','01','GRU01','EMP01')");
    // 25,000 punches ten minutes apart: more than one transaction holds.
    own.exec("INSERT INTO fmarcas (codperson,fecha,hora,device) SELECT '00000001',"
             " DATE_ADD('2014-01-01', INTERVAL seq DIV 100 DAY), SEC_TO_TIME((seq MOD 100) * 600), '001'"
             " FROM seq_0_to_24999");
    own.writeConnectionFile();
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

} // namespace
