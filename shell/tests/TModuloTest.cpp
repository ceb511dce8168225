/*
 * Drives TModulo against a live test server and checks what a caller can see: the returned values,
 * the state after a call, the boxes shown and the records left in the error table. A TModulo
 * connects on the first statement that finds it unconnected, reading the connection file at that
 * moment, so tests steer it by rewriting that file between statements. A failed statement drops
 * the connection, which is why the next one picks up the new file. The fixture refills one small
 * table before each test, and most expected counts start from its two rows. Tests that freeze or
 * kill a server start a private one, and the last tests cover work on a second thread and rows
 * sent in bulk.
 */
#include "app/ProgramProfile.h"
#include "db/ArrayInsert.h"
#include "db/ConnectionFile.h"
#include "db/DatabaseThread.h"
#include "db/TModulo.h"
#include "dbase/DbfTable.h"
#include "security/SecuritySettings.h"
#include "DatabaseSuite.h"
#include "PrivateServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

using namespace velmor;

namespace {
// First line of the box for a failed connect, whatever the cause; the reason follows it after a
// line break.
const QString kConnectFailed = QStringLiteral("Error al Conectar, Revise su Conexion");

// Lambdas without captures below use db, so it is a static member that the tests of this suite
// share: tables and rows made by one test are still there for the next. The recorded boxes also
// come from the base class.
class TModuloTest : public test::DatabaseSuite<TModuloTest> {
public:
    static constexpr const char *kPrefix = "modulo";

protected:
    void SetUp() override
    {
        DatabaseSuite::SetUp();
        // A skip raised inside the base's SetUp returns only from that function, so without this
        // check the statements below would still run for a skipped test.
        if (IsSkipped())
            return;
        // The table outlives each test, hence IF NOT EXISTS and the DELETE before the rows go in.
        // Tests count on exactly these two rows: id 1 with a date, and id 2 whose NULL date is one
        // of the 501 counted in the bulk test.
        db->exec("CREATE TABLE IF NOT EXISTS item (id INT PRIMARY KEY, name VARCHAR(40), born DATE)");
        db->exec("DELETE FROM item");
        db->exec("INSERT INTO item VALUES (1,'uno','2009-08-12'),(2,'dos',NULL)");
    }
    // The program kind is kept outside the fixture object, so a test that changes it, even one
    // that an ASSERT ends early, would otherwise hand its kind on to the tests after it.
    void TearDown() override { setCurrentProgram(ProgramKind::Main); }

    // Records of the error table in the working folder.
    QStringList errorRecords(const QString &table = QStringLiteral("velmorerr.log"))
    {
        // A table that cannot be opened gives an empty list, the same as one without failures, so
        // callers compare the size with the number of records they expect before they index into
        // it.
        DbfTable t;
        QStringList out;
        if (!t.open(table, DbfTable::OpenMode::ReadOnly))
            return out;
        // Record numbers start at 0: after three failures the table holds four records, and 1 to 3
        // are read. Field 1, the second one, holds the text.
        for (quint32 i = 1; i < t.recordCount(); ++i) // the first record is the empty one
            out.append(t.readRecord(i).value(1).toString());
        return out;
    }
};
} // namespace

TEST_F(TModuloTest, RunsStatementsWithBoundValues)
{
    // Nothing connects explicitly here; the first SELECT does it, which is why lConnected is true
    // further down.
    TModulo m;
    const Rows rows = m.QuerySELECT("SELECT id, name, born FROM item ORDER BY id");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][1].toString(), "uno");
    EXPECT_EQ(rows[0][2].toDate(), QDate(2009, 8, 12));
    EXPECT_TRUE(rows[1][2].isNull());
    EXPECT_EQ(m.lastColumns(), (QStringList{"id", "name", "born"}));
    EXPECT_TRUE(m.lConnected);

    // Joined into the statement, this text would close its quotes and drop the table. Bound as a
    // value it must come back character for character, and the count of 3 after it shows that the
    // table is still there.
    const QString hostile = QStringLiteral("O'Brien'); DROP TABLE item; --");
    EXPECT_TRUE(m.QueryDATA("INSERT INTO item (id, name) VALUES (?, ?)", {3, hostile}));
    EXPECT_EQ(m.QueryVALUE("SELECT name FROM item WHERE id = ?", {3}).toString(), hostile);
    EXPECT_EQ(m.QueryVALUE("SELECT COUNT(*) FROM item").toInt(), 3);
    // No row found gives an invalid value but is not a failure: the check on the next line finds
    // no box at all.
    EXPECT_FALSE(m.QueryVALUE("SELECT name FROM item WHERE id = 99").isValid());
    EXPECT_EQ(boxes.boxes().size(), 0);
}

// A strict SQL mode refuses a row that leaves out a NOT NULL column without a default, here n, and
// NO_ZERO_DATE together with it refuses the zero date. Both must pass, so the session of a TModulo
// has to run without these restrictions.
TEST_F(TModuloTest, ZeroDatesAndOmittedColumnsAreAccepted)
{
    db->exec("CREATE TABLE IF NOT EXISTS strict_item (id INT PRIMARY KEY, d DATE NOT NULL, n VARCHAR(5) NOT NULL)");
    TModulo m;
    EXPECT_TRUE(m.QueryDATA("INSERT INTO strict_item (id, d) VALUES (1, '0000-00-00')"));
    EXPECT_FALSE(m.lastFailed());
}

// A false from QueryDATA has two meanings under Main and Support: the statement failed, or it ran
// and touched no row. Only lastFailed() tells them apart, so callers that care must ask it.
// Controller and Agent get true for zero rows.
TEST_F(TModuloTest, QueryDataOnZeroRowsDependsOnTheProgram)
{
    struct Case { ProgramKind program; bool expected; };
    for (const Case c : {Case{ProgramKind::Main, false}, Case{ProgramKind::Support, false},
                         Case{ProgramKind::Controller, true}, Case{ProgramKind::Agent, true}}) {
        setCurrentProgram(c.program);
        TModulo m;
        EXPECT_EQ(m.QueryDATA("UPDATE item SET name = 'x' WHERE id = 99"), c.expected) << int(c.program);
        EXPECT_FALSE(m.lastFailed());
        // CONCAT makes the name longer on each pass (uno, unox, unoxx and so on), so the row
        // really changes every time. A fixed value would change nothing from the second program
        // on, and the server could then report zero changed rows.
        EXPECT_TRUE(m.QueryDATA("UPDATE item SET name = CONCAT(name, 'x') WHERE id = 1"))
            << "a changed row is always true";
    }
}

TEST_F(TModuloTest, FailedStatementsAreLoggedAndTheNextOneReconnects)
{
    TModulo m;
    // Each failure leaves the object disconnected, so each pass connects anew before it fails
    // again: three passes give three boxes and three records, none merged.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(m.QuerySELECT("SELECT nothing FROM missing_table").isEmpty());
    EXPECT_EQ(boxes.count("stop"), 3);
    EXPECT_FALSE(m.lConnected);
    const QStringList records = errorRecords();
    ASSERT_EQ(records.size(), 3);
    // The record names the source the statement went through.
    EXPECT_TRUE(records[0].startsWith(test::odbcSource() ? "ODBC - " : "MySQL - ")) << records[0].toStdString();
    EXPECT_TRUE(records[0].contains("missing_table"));
    EXPECT_TRUE(records[0].endsWith("TModulo:QuerySELECT"));
    // The box gives the server's own words and what they mean, without Qt's; the error
    // table keeps those too.
    EXPECT_TRUE(records[0].contains(test::odbcSource() ? "QODBC: Unable to execute statement"
                                                       : "QMYSQL: Unable to execute query"))
        << records[0].toStdString();
    const QString own = QStringLiteral("Table '%1.missing_table' doesn't exist").arg(db->name());
    EXPECT_EQ(m.lastErrorText(), own);
    EXPECT_EQ(m.failureReason(), QStringLiteral("Falta una tabla en la base de datos: ") + own);
    EXPECT_EQ(boxes.boxes().last().text, QStringLiteral("Ocurrio un error en el Proceso Realizado\n") + m.failureReason());

    // The next statement reads the connection file again: point it elsewhere first.
    test::TestDatabase other(QStringLiteral("other"));
    // Three rows against the two of the fixture's table: a count of 3 can only come from this
    // database, which proves that the file was read again and the old connection was not reused.
    other.exec("CREATE TABLE item (id INT)");
    other.exec("INSERT INTO item VALUES (7),(8),(9)");
    other.writeConnectionFile();
    EXPECT_EQ(m.QueryVALUE("SELECT COUNT(*) FROM item").toInt(), 3);
    EXPECT_TRUE(m.lConnected);
}

// Each case spoils the connection file in its own way, checks two failing statements on a new
// object, then restores the file and expects the same object to work again.
TEST_F(TModuloTest, UnusableConnectionFilesFailWithTheMessageAndRetry)
{
    struct Case { const char *name; std::function<void()> spoil; };
    // Taken before anything is spoiled. The lambdas capture it by value and change only a copy, so
    // one case cannot leak its wrong password or kind into the next.
    const ConnectionSettings good = db->connectionSettings();
    const Case cases[] = {
        {"missing", [] { QFile::remove(kConnectionFileName); }},
        {"empty", [] { QFile f(kConnectionFileName); f.open(QIODevice::WriteOnly | QIODevice::Truncate); }},
        {"corrupt", [] { QFile f(kConnectionFileName); f.open(QIODevice::WriteOnly | QIODevice::Truncate); f.write(QByteArray(200, 'x')); }},
        {"no record", [] { DbfTable::create(kConnectionFileName, {{"a1", 'C', 32}}, 0); }},
        {"stopped server", [] { writeConnectionFile(kConnectionFileName, db->settingsAtPort(1)); }},
        {"wrong password", [good] { auto s = good; s.password = "Zq9-secret-77"; writeConnectionFile(kConnectionFileName, s); }},
        {"unknown kind", [good] { auto s = good; s.kind = "sqlse"; writeConnectionFile(kConnectionFileName, s); }},
    };
    for (const Case &c : cases) {
        // Spoiled before the object exists, so that its very first connect meets the bad file.
        c.spoil();
        boxes.clear();
        TModulo m;
        EXPECT_TRUE(m.QuerySELECT("SELECT 1").isEmpty()) << c.name;
        EXPECT_FALSE(m.QueryDATA("UPDATE item SET name = 'a'")) << c.name;
        // The second statement must try to connect again and report for itself; an object that
        // remembered the first failure and kept quiet would leave one box here.
        EXPECT_EQ(boxes.count("stop"), 2) << c.name << ": one box per statement";
        EXPECT_TRUE(boxes.has(kConnectFailed)) << c.name;
        // The box says why, in the operator's words and the server's, without the layers'.
        EXPECT_TRUE(m.failureReason().startsWith("No se pudo conectar con el servidor de la base de datos: "))
            << c.name << ": " << m.failureReason().toStdString();
        EXPECT_TRUE(boxes.has(m.failureReason())) << c.name;
        // The names of the driver and of the internal method belong in the error table only, not
        // in the text an operator reads.
        for (const char *layer : {"QMYSQL", "fConectar"})
            EXPECT_FALSE(m.failureReason().contains(QLatin1String(layer))) << c.name << ": " << m.failureReason().toStdString();
        // The error table grows from case to case, so this looks through the records of the
        // earlier cases as well as those of this one.
        for (const QString &record : errorRecords())
            EXPECT_FALSE(record.contains("Zq9-secret-77")) << "no password in the log";
        db->writeConnectionFile();
        // The same object recovers as soon as the file is good, without being made anew or told to
        // reconnect.
        EXPECT_EQ(m.QueryVALUE("SELECT 41 + 1").toInt(), 42) << c.name << ": the next statement retries";
    }
}

TEST_F(TModuloTest, AConnectionFileOfAnotherInstallationSaysSo)
{
    // The order matters: the file is written while the other key is current, and the own key is
    // back before m reads it. Without the restore, file and reader would agree and the connect
    // would succeed.
    const SecuritySettings mine = currentSecurity();
    SecuritySettings other = mine;
    other.programKey = QStringLiteral("OtraClave-16-car");
    setCurrentSecurity(other);
    db->writeConnectionFile();
    setCurrentSecurity(mine);
    TModulo m;
    EXPECT_TRUE(m.QuerySELECT("SELECT 1").isEmpty());
    // The text after the line break tells this case from an ordinary failed connect, so the
    // operator learns that the file belongs to other keys.
    EXPECT_TRUE(boxes.has(kConnectFailed + QStringLiteral("\n") + QString::fromLatin1(kOtherKeysMessage)));
    db->writeConnectionFile();
    EXPECT_EQ(m.QueryVALUE("SELECT 41 + 1").toInt(), 42) << "the next statement reads the file again";
}

// The two checks differ in what they leave behind: fCheckConeccion tries a connection and ends
// disconnected, while fCheckConexion stays connected. Both return false on an object that is
// already connected, so false does not mean that the server is out of reach. The calls depend on
// each other and must stay in this order.
TEST_F(TModuloTest, ConnectionTests)
{
    TModulo m;
    EXPECT_TRUE(m.fCheckConeccion());
    EXPECT_FALSE(m.lConnected);
    EXPECT_TRUE(m.fCheckConexion());
    EXPECT_TRUE(m.lConnected);
    EXPECT_FALSE(m.fCheckConexion()) << "already connected";
    EXPECT_FALSE(m.fCheckConeccion()) << "already connected";
    m.mDesconectar();
    EXPECT_FALSE(m.lConnected);
}

TEST_F(TModuloTest, TransactionsRollBack)
{
    TModulo m;
    // An ASSERT, because without an open transaction row 50 would be stored at once and the
    // rollback would have nothing to undo.
    ASSERT_TRUE(m.begin());
    EXPECT_TRUE(m.QueryDATA("INSERT INTO item (id, name) VALUES (50, 'temp')"));
    m.rollback();
    EXPECT_EQ(m.QueryVALUE("SELECT COUNT(*) FROM item WHERE id = 50").toInt(), 0);
    // Begins again on the same object, so this also shows that a rollback leaves it ready for
    // another transaction.
    ASSERT_TRUE(m.begin());
    EXPECT_TRUE(m.QueryDATA("INSERT INTO item (id, name) VALUES (51, 'kept')"));
    EXPECT_TRUE(m.commit());
    EXPECT_EQ(m.QueryVALUE("SELECT COUNT(*) FROM item WHERE id = 51").toInt(), 1);
}

// Two transactions take the same two rows in opposite orders: the server refuses one of
// them for a deadlock, and transaction() runs it again whole once the other has ended,
// without a box.
TEST_F(TModuloTest, ATransactionRefusedForADeadlockIsRunAgainWhole)
{
    // Counts the threads that have updated their first row and so hold its lock. Each adds to it
    // once, on its first run, so it stops at 2.
    std::atomic<int> holding{0};
    const auto swap = [&holding](TModulo &m, int first, int second, const QString &name, int &runs) {
        return m.transaction([&] {
            ++runs;
            if (!m.begin())
                return false;
            const auto update = [&](int id) {
                // The result of QueryDATA is passed over because, under this program kind, it is
                // also false when no row changed; only a real failure may end the run.
                m.QueryDATA(QStringLiteral("UPDATE item SET name = ? WHERE id = ?"), {name, id});
                return !m.lastFailed();
            };
            bool ok = update(first);
            if (ok && runs == 1) {
                // Both hold their first row before either asks for the other one.
                ++holding;
                // Waits at most 2000 times 5 ms, about 10 seconds, so that a partner that failed
                // early cannot hang the test. The second run skips the wait.
                for (int i = 0; i < 2000 && holding.load() < 2; ++i)
                    QThread::msleep(5);
            }
            ok = ok && update(second);
            if (!ok) {
                // The body rolls back before it returns false, so a repeated run starts with a
                // begin() of its own and not inside the refused transaction.
                m.rollback();
                return false;
            }
            return m.commit();
        });
    };
    int runsHere = 0, runsThere = 0;
    bool there = false;
    std::thread other([&] {
        // Each thread makes its own object, since a Qt database connection may only be used from
        // the thread that created it.
        TModulo own;
        own.setFolder(QDir::currentPath());
        there = swap(own, 2, 1, QStringLiteral("alla"), runsThere);
    });
    TModulo here;
    const bool stored = swap(here, 1, 2, QStringLiteral("aqui"), runsHere);
    // There and runsThere are plain variables written by the other thread; only after the join may
    // they be read.
    other.join();
    EXPECT_TRUE(stored);
    EXPECT_TRUE(there);
    EXPECT_EQ(runsHere + runsThere, 3) << "one of them ran twice";
    EXPECT_EQ(boxes.count("stop"), 0);
    // Suppose the run started here, rows 1 then 2, is refused. The other one stores alla in both
    // rows, and the repeat then writes aqui to both: one distinct name. Repeating only the refused
    // update would leave alla in row 1 and aqui in row 2, which makes two.
    EXPECT_EQ(db->scalar("SELECT COUNT(DISTINCT name) FROM item WHERE id IN (1, 2)").toInt(), 1)
        << "the one run again wrote both rows last";
}

// Each way of calling the server gets a fresh object whose session is killed beneath it. The call
// must fail and report a lost connection, and only the following one connects again. A silent
// reconnect inside the call would hide that a transaction begun on the old session is gone.
TEST_F(TModuloTest, AConnectionTheServerEndedIsMadeAgainByTheNextCall)
{
    struct Case {
        const char *name;
        std::function<bool(TModulo &)> before; // run on the connection before the server ends it
        std::function<bool(TModulo &)> call;
    };
    const auto nothing = [](TModulo &) { return true; };
    // Only commit needs something beforehand, an open transaction; the others run on an idle
    // connection.
    const Case cases[] = {
        {"begin", nothing, [](TModulo &m) { return m.begin(); }},
        {"commit", [](TModulo &m) { return m.begin(); }, [](TModulo &m) { return m.commit(); }},
        {"QueryDATA", nothing, [](TModulo &m) { return m.QueryDATA("UPDATE item SET name = ? WHERE id = 1", {"uno"}); }},
        {"QuerySELECT", nothing, [](TModulo &m) { return !m.QuerySELECT("SELECT id FROM item").isEmpty(); }},
        {"QueryBULK", nothing,
         [](TModulo &m) { return m.QueryBULK("INSERT INTO item (id, name) VALUES (?, ?)", 2, {60, "a", 61, "b"}); }},
        {"QueryEACH", nothing,
         [](TModulo &m) { return m.QueryEACH("SELECT id FROM item WHERE id > ?", {0}, [](const RowValues &) {}); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TModulo m;
        // Makes the connection and notes its id, which is needed both to kill it and to show later
        // that a different session answers.
        const QVariant session = m.QueryVALUE("SELECT CONNECTION_ID()");
        ASSERT_TRUE(session.isValid());
        ASSERT_TRUE(c.before(m));
        // Sent through the fixture's own connection, so the object under test has no warning until
        // its next call.
        db->exec(QStringLiteral("KILL CONNECTION %1").arg(session.toLongLong()));
        EXPECT_FALSE(c.call(m));
        EXPECT_TRUE(m.connectionLost());
        EXPECT_FALSE(m.lConnected);
        // Still two rows, so the bulk insert of ids 60 and 61 stored nothing either.
        EXPECT_EQ(m.QueryVALUE("SELECT COUNT(*) FROM item").toInt(), 2) << "the next call connects again";
        EXPECT_FALSE(m.connectionLost());
        EXPECT_NE(m.QueryVALUE("SELECT CONNECTION_ID()"), session);
    }

    // A statement the server refuses is no lost connection.
    TModulo m;
    // This also fails and disconnects, but connectionLost() stays false, so callers can tell a
    // statement that was refused from a server that went away.
    EXPECT_TRUE(m.QuerySELECT("SELECT nothing FROM missing_table").isEmpty());
    EXPECT_TRUE(m.lastFailed());
    EXPECT_FALSE(m.connectionLost());
}

TEST_F(TModuloTest, AServerThatStopsAnsweringOrIsGoneFailsTheStatementAsALostConnection)
{
    // A server of its own, since freezing or killing the shared one would disturb the other
    // suites. Declared before the database and the object that use it, it is destroyed after them.
    test::PrivateServer server;
    ASSERT_TRUE(server.running()) << server.failure().toStdString();
    test::TestDatabase own(QStringLiteral("gone"), server.address());
    own.writeConnectionFile();
    TModulo m;
    // Set before the first statement, which is the one that makes the connection.
    m.setReadTimeout(2);
    ASSERT_EQ(m.QueryVALUE("SELECT 1").toInt(), 1);

    // Frozen: the statement fails once the time-out has passed, not when the server answers
    // again (here after 60 s at the latest).
    QVariant value = 1;
    // The value starts as a valid 1, so an invalid one afterwards shows that the failed call
    // really returned and was assigned.
    server.frozenWhile([&] { value = m.QueryVALUE("SELECT 1"); });
    EXPECT_FALSE(value.isValid());
    EXPECT_TRUE(m.lastFailed());
    EXPECT_TRUE(m.connectionLost());
    EXPECT_EQ(boxes.count("stop"), 1);
    EXPECT_EQ(m.QueryVALUE("SELECT 1").toInt(), 1) << "answering again";
    // The same for the rows handed one by one.
    int rows = 0;
    server.frozenWhile([&] {
        EXPECT_FALSE(m.QueryEACH("SELECT ?", {1}, [&rows](const RowValues &) { ++rows; }));
    });
    // The callback must not run for a request that fails, so no half-read result reaches the
    // caller.
    EXPECT_EQ(rows, 0);
    EXPECT_TRUE(m.connectionLost()) << m.lastErrorNumber() << " " << m.lastErrorText().toStdString();
    EXPECT_EQ(boxes.count("stop"), 2);
    EXPECT_EQ(m.QueryVALUE("SELECT 1").toInt(), 1) << "answering again";

    // Gone: the statement on the open connection, then the connect.
    server.kill();
    // Two different failures: this statement goes out on a connection that was open and finds it
    // dead, while the next has no connection and fails in the connect itself, which brings the
    // connect box.
    EXPECT_FALSE(m.QueryVALUE("SELECT 1").isValid());
    EXPECT_TRUE(m.connectionLost()) << m.lastErrorNumber() << " " << m.lastErrorText().toStdString();
    EXPECT_FALSE(m.QueryVALUE("SELECT 1").isValid());
    EXPECT_TRUE(m.connectionLost());
    EXPECT_TRUE(boxes.has(kConnectFailed));
    // The connection file is not rewritten, so the server has to come back at the same address for
    // the next statement to reach it.
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    EXPECT_EQ(m.QueryVALUE("SELECT 1").toInt(), 1);
    EXPECT_FALSE(m.connectionLost());
}

// A server that starts removes the temporary tables it finds in its folder for them, so
// each server of a run keeps them in a folder of its own: a private server that one suite
// starts must not take those of the test server from under the statements of the others.
TEST_F(TModuloTest, AServerStartedDuringTheRunLeavesTheTestServersTemporaryTablesAlone)
{
    // The folder is the test server's, which the other suites share, this suite's run through
    // ODBC among them: the probe is this process's own.
    QFile probe(QDir(db->scalar("SELECT @@tmpdir").toString())
                    .filePath(QStringLiteral("#sql-velmor-probe-%1.MAI").arg(QCoreApplication::applicationPid())));
    // Opening creates the file. It fails if the folder named by the test server is not on this
    // machine or not writable for this process.
    ASSERT_TRUE(probe.open(QIODevice::WriteOnly)) << probe.fileName().toStdString();
    probe.close();
    {
        // The inner block puts the whole life of the private server, from start to destruction,
        // between making the probe and looking for it.
        test::PrivateServer server;
        ASSERT_TRUE(server.running()) << server.failure().toStdString();
    }
    EXPECT_TRUE(probe.exists()) << probe.fileName().toStdString();
    probe.remove();
}

TEST_F(TModuloTest, ErrorTableWidthFollowsTheProgram)
{
    const QString longText = QString(400, 'x');
    struct Case { ProgramKind program; const char *table; int width; };
    for (const Case c : {Case{ProgramKind::Main, "velmorerr.log", 1500}, Case{ProgramKind::Controller, "RuskelError.log", 255}}) {
        // Set before the ErrorLog is made, because the table's name follows the program.
        setCurrentProgram(c.program);
        ErrorLog log;
        EXPECT_EQ(log.cNameError, QString::fromLatin1(c.table));
        log.mErrorLog(longText);
        const QStringList records = errorRecords(QString::fromLatin1(c.table));
        ASSERT_EQ(records.size(), 1) << c.table;
        // The text put in front of the message, up to and including the space before the first x,
        // is 26 characters long. With 400 of x that makes 426: it fits whole into the width of
        // 1500 and is cut to 255 in the narrow table.
        EXPECT_EQ(records[0].size(), std::min(c.width, int(longText.size()) + 26));
        EXPECT_TRUE(records[0].startsWith("Error en el Procedimiento xxx"));
    }
    EXPECT_TRUE(boxes.has("Ocurrio un error en el Proceso Realizado"));
}

TEST_F(TModuloTest, ALoopReportsItsFailuresOnce)
{
    TModulo m;
    {
        // While a batch lives, failures on its thread are counted instead of shown, so a loop over
        // many rows does not stop the operator at each one; reportOnce then shows a single box for
        // all of them.
        ErrorBoxBatch batch;
        for (int i = 0; i < 5; ++i)
            m.QueryDATA("INSERT INTO missing_table VALUES (?)", {i});
        EXPECT_EQ(batch.failures(), 5);
        EXPECT_EQ(boxes.count("stop"), 0);
        EXPECT_TRUE(batch.reportOnce(QStringLiteral("Error al Grabar las marcas")));
    }
    EXPECT_EQ(boxes.count("stop"), 1);
    EXPECT_EQ(errorRecords().size(), 5) << "every failure is still recorded";
}

TEST_F(TModuloTest, ADatabaseThreadRunsJobsInOrderOnAConnectionOfItsOwnAndHandsBackTheirFailures)
{
    TModulo m;
    const qlonglong windowConnection = m.QueryVALUE("SELECT CONNECTION_ID()").toLongLong();
    DatabaseThread side(m);
    // Each run() hands back a future at once. All three jobs are queued before the first get(), so
    // the count of 3, two fixture rows and the new one, holds only if the insert ran before it.
    auto insert = side.run([](TModulo &db) { return db.QueryDATA("INSERT INTO item (id, name) VALUES (?, ?)", {3, "tres"}); });
    auto count = side.run([](TModulo &db) { return db.QueryVALUE("SELECT COUNT(*) FROM item").toInt(); });
    auto connection = side.run([](TModulo &db) { return db.QueryVALUE("SELECT CONNECTION_ID()").toLongLong(); });
    EXPECT_TRUE(insert.get().value);
    EXPECT_EQ(count.get().value, 3) << "the jobs run in the order given";
    const auto own = connection.get();
    EXPECT_NE(own.value, windowConnection);
    EXPECT_EQ(own.failures, 0);

    // A refused statement shows no box on the thread: the failure comes back with the job,
    // and only the window thread shows it. A batch of the window thread does not take it.
    ErrorBoxBatch windowBatch;
    // The get() waits for the job to end, so the failure count and message it carries are
    // complete. The open batch above must still read 0 afterwards.
    const auto refused = side.run([](TModulo &db) { return db.QuerySELECT("SELECT nothing FROM missing_table").size(); }).get();
    EXPECT_EQ(refused.failures, 1);
    EXPECT_FALSE(refused.connectionLost);
    EXPECT_EQ(windowBatch.failures(), 0);
    EXPECT_EQ(boxes.count("stop"), 0);
    // The box appears at once although windowBatch is still open, so a job's failure has to be
    // shown by whoever collects it.
    EXPECT_TRUE(refused.showFailure());
    EXPECT_EQ(boxes.count("stop"), 1);
    EXPECT_EQ(boxes.boxes().back().text, refused.message);
    // One record only: it was written when the statement failed on the thread, and showing the box
    // adds no second one.
    ASSERT_EQ(errorRecords().size(), 1);
    EXPECT_TRUE(errorRecords().front().contains("missing_table"));
}

// Both threads append to the same error table at the same time. The names of the two missing
// tables tell who wrote a record, so a lost or overwritten one shows up as fewer than 25 on its
// side.
TEST_F(TModuloTest, FailuresOfTwoThreadsAtOnceAreAllRecorded)
{
    constexpr int kEach = 25;
    TModulo m;
    DatabaseThread side(m);
    auto sideFailures = side.run([](TModulo &db) {
        for (int i = 0; i < kEach; ++i)
            db.QueryDATA("INSERT INTO side_missing VALUES (?)", {i});
        return 0;
    });
    {
        ErrorBoxBatch batch;
        for (int i = 0; i < kEach; ++i)
            m.QueryDATA("INSERT INTO window_missing VALUES (?)", {i});
        EXPECT_EQ(batch.failures(), kEach);
    }
    // Also waits for the thread's job to finish, so it must come before the error table is read.
    EXPECT_EQ(sideFailures.get().failures, kEach);
    const QStringList records = errorRecords();
    EXPECT_EQ(records.filter("side_missing").size(), kEach);
    EXPECT_EQ(records.filter("window_missing").size(), kEach);
}

TEST_F(TModuloTest, BulkRowsAreBoundAsArraysAndKeepAllOrNoneInATransaction)
{
    TModulo m;
    // Connects explicitly, since the check for array binding asks the open data source.
    ASSERT_TRUE(m.fConectar());
    // Through ODBC the rows go as statements of many rows instead.
    EXPECT_EQ(arrayBindingAvailable(m.oDataSource()), !test::odbcSource()) << "the test server offers array binding";
    const QString hostile = QStringLiteral("O'Brien'); DROP TABLE item; --");
    QVariantList values;
    // Ids 10 to 1009 make 1000 rows. The 500 odd ones get a NULL date, and with row 2 of the
    // fixture that gives the 501 counted below.
    for (int id = 10; id < 1010; ++id)
        values << id << (id == 10 ? hostile : QStringLiteral("n%1").arg(id)) << (id % 2 ? QVariant() : QVariant("2014-08-12"));
    EXPECT_TRUE(m.QueryBULK("INSERT INTO item (id, name, born) VALUES (?, ?, ?)", 3, values));
    EXPECT_EQ(m.affectedRows(), 1000);
    EXPECT_EQ(m.QueryVALUE("SELECT name FROM item WHERE id = 10").toString(), hostile);
    EXPECT_EQ(m.QueryVALUE("SELECT COUNT(*) FROM item WHERE born IS NULL").toInt(), 501);
    EXPECT_EQ(m.QueryVALUE("SELECT born FROM item WHERE id = 1008").toDate(), QDate(2014, 8, 12));

    // A refused row fails the request; rolled back, nothing of it stays.
    ASSERT_TRUE(m.begin());
    // The middle row repeats id 1 of the fixture. Rows 2000 and 2001 stand on either side of it,
    // so the final count would reveal a part that was kept from before or after the refusal.
    EXPECT_FALSE(m.QueryBULK("INSERT INTO item (id, name) VALUES (?, ?)", 2, {2000, "a", 1, "dup", 2001, "b"}));
    EXPECT_TRUE(m.lastFailed());
    m.rollback();
    EXPECT_EQ(boxes.count("stop"), 1);
    EXPECT_EQ(m.QueryVALUE("SELECT COUNT(*) FROM item WHERE id >= 2000").toInt(), 0);

    // The same statement text again runs on its kept preparation, with the new values.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(m.QueryDATA("UPDATE item SET name = ? WHERE id = ?", {QStringLiteral("v%1").arg(i), 11}));
    // Only the last of the three values may remain; a preparation that held on to its first values
    // would give v0.
    EXPECT_EQ(m.QueryVALUE("SELECT name FROM item WHERE id = 11").toString(), "v2");
}

TEST_F(TModuloTest, RowsSentAsTheirTextsStoreWhatTheirValuesStore)
{
    TModulo m;
    const QString insert = QStringLiteral("INSERT INTO item (id, name, born) VALUES (?, ?, ?)");
    // Texts that need escaping or more than one byte, empty and NULL values, a number.
    const QVariantList values = {10, QStringLiteral("O'Brien'); DROP TABLE item; --"), "2014-08-12",
                                 11, QStringLiteral("Núñez ÑANDÚ 日本"), QVariant(),
                                 12, QString(""), QVariant(),
                                 13, QVariant(), "2009-08-12"};
    // These rows, sent as plain values, are the standard against which every way of building the
    // texts is compared.
    ASSERT_TRUE(m.QueryBULK(insert, 3, values));
    // Subtracting the first id makes the results of all cases alike: ids 10 to 13 and 110 to 113
    // both read as 0 to 3. The last column tells an empty name from a NULL one, which could
    // compare as equal: 0 for row 12, 1 for row 13.
    const QString read = QStringLiteral("SELECT id - ?, name, born, name IS NULL FROM item WHERE id >= ? ORDER BY id");
    const Rows expected = m.QuerySELECT(read, {10, 10});
    ASSERT_EQ(expected.size(), 4);

    struct Case {
        const char *name;
        int offset;
        std::function<RowTexts(const QVariantList &)> texts;
    };
    // The offsets must rise from case to case, because the query reads every id from the given one
    // upwards; a lower offset after a higher one would also return the earlier rows.
    const std::vector<Case> cases = {
        {"made at once", 100, [](const QVariantList &v) { return RowTexts::fromValues(3, v); }},
        {"joined: rows without NULL before rows with one", 200,
         [](const QVariantList &v) {
             // The last two arguments are the first row and the number of rows: row 0 alone here,
             // then, with no number given, everything from row 1 on.
             RowTexts t = RowTexts::fromValues(3, v, 0, 1);
             t.appendRows(RowTexts::fromValues(3, v, 1));
             return t;
         }},
        {"joined: rows with NULL before rows without", 300,
         [](const QVariantList &v) {
             RowTexts t = RowTexts::fromValues(3, v, 0, 3);
             t.appendRows(RowTexts::fromValues(3, v, 3));
             return t;
         }},
        {"cut from more rows", 400,
         [](const QVariantList &v) {
             // The doubled list holds eight rows; mid(4, 4) keeps rows 4 to 7, the second copy, so
             // a cut that starts in the wrong place would give other values or too few rows.
             RowTexts t = RowTexts::fromValues(3, v + v);
             return t.mid(4, 4);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Only every third value, the id, is moved, for example from 10 to 110, so the new rows do
        // not collide with keys already stored.
        QVariantList shifted = values;
        for (qsizetype i = 0; i < shifted.size(); i += 3)
            shifted[i] = shifted[i].toInt() + c.offset;
        const RowTexts texts = c.texts(shifted);
        ASSERT_EQ(texts.rows(), 4);
        // Index 5 is the third column of the second row, its NULL date, which must survive the way
        // into texts and back.
        EXPECT_EQ(texts.toValues().at(5), QVariant());
        EXPECT_TRUE(m.QueryBULK(insert, texts));
        EXPECT_EQ(m.affectedRows(), 4);
        EXPECT_EQ(m.QuerySELECT(read, {10 + c.offset, 10 + c.offset}), expected);
    }
    EXPECT_EQ(boxes.boxes().size(), 0);
}
