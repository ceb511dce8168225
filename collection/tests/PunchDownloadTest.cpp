// Downloads end to end: the real velcontroler program reads an emulated terminal (a ZK
// terminal on its own loopback address, a QW terminal of the qwterm emulator), the punches
// go into fmarcas on the test server, and the log is cleared through TCZKEM or TONDRASIL.

#include "CollectionFixture.h"
#include "CollectionForms.h"
#include "LoopbackTerminal.h"
#include "OpenRegistered.h"
#include "PrivateServer.h"
#include "PunchDownload.h"
#include "TCZKEM.h"
#include "TONDRASIL.h"
#include "Timportarreloji.h"

#include "app/ProgramVariables.h"
#include "db/ConnectionFile.h"
#include "signin/WorkingData.h"

#include "QwTestTerminal.h"
#include "qwterm/Emulator.h"
#include "security/SecuritySettings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QThread>
#include <QToolBar>

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

using namespace velmor;
using namespace velmor::zk;

namespace {

// The working folder the controller program runs in: the security settings, the
// connection file and a runtime folder of its own for the instance lock.
class ControllerFixture : public test::CollectionFixture {
protected:
    void SetUp() override
    {
        CollectionFixture::SetUp();
        if (!db)
            return;
        const auto settings = ensureSecuritySettings(dir.file(QString::fromLatin1(kSettingsFileName)));
        ASSERT_TRUE(settings);
        setCurrentSecurity(*settings);
        // The connection file is read with the settings of this folder.
        db->writeConnectionFile();
        modulo = std::make_unique<TModulo>();
        previousRuntime = qgetenv("XDG_RUNTIME_DIR");
        QDir().mkpath(dir.file("run"));
        QFile::setPermissions(dir.file("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir.file("run").toLocal8Bit());
        options.program = QStringLiteral(VELCONTROLER_PATH);
    }
    void TearDown() override
    {
        if (previousRuntime.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", previousRuntime);
    }
    DownloadOutcome download(TerminalLogClearer &zk, TerminalLogClearer &qn, bool clear)
    {
        PunchDownload d(*modulo, progress, &zk, &qn);
        d.setControllerOptions(options);
        d.setClock([] { return QDateTime(QDate(2014, 8, 12), QTime(14, 5)); });
        return d.download(terminal, clear);
    }
    // "Descargar desde reloj" on the download form, with the terminal as the only one of
    // the program's list; the grid's rows and the memo's text afterwards.
    struct FormRun {
        QList<QStringList> grid;
        QString memo;
        DownloadOutcome outcome;
    };
    FormRun runDownloadForm(bool clear)
    {
        globals().ARELOJES = {{terminal.number, terminal.name, "F", terminal.ip, terminal.family, "", "", ""}};
        Timportarreloji form;
        form.setControllerOptions(options);
        form.terminals()->setCurrentIndex(1);
        form.clearLog()->setChecked(clear);
        const QList<QAction *> actions = form.toolBar()->actions();
        EXPECT_EQ(actions.value(0)->text(), " Descargar desde reloj ");
        actions.value(0)->trigger();
        FormRun run;
        for (int r = 0; r < form.grid()->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < form.grid()->columnCount(); ++c)
                row << form.grid()->text(r, c);
            run.grid << row;
        }
        run.memo = form.memo()->toPlainText();
        run.outcome = form.lastOutcome();
        globals().ARELOJES.clear();
        return run;
    }
    static QStringList backupFiles() { return QDir().entryList({"*bak*.dat"}, QDir::Files); }
    // Makes the server refuse the punches of employee 7 on 2 August 2014.
    void refuseOnePunchDay(const QString &day = QStringLiteral("2014-08-02")) const
    {
        db->exec("CREATE TRIGGER fmarcas_refuses BEFORE INSERT ON fmarcas FOR EACH ROW"
                 " BEGIN IF NEW.codperson = '00000007' AND NEW.fecha = '" + day + "' THEN"
                 " SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; END IF; END");
    }

    TerminalEntry terminal;
    ControllerRunOptions options;
    NoProgress progress;
    QByteArray previousRuntime;
};

// The punch of index i of a test log: 40 employees, 20 punches an hour, 480 a day.
struct TestPunch {
    int code, day, hour, minute;
    explicit TestPunch(int i) : code(i % 40 + 1), day(1 + i / 480), hour(i / 20 % 24), minute(i % 20) {}
};

// A click of the operator's mouse in the middle of `w`.
void click(QWidget *w)
{
    const QPoint at = w->rect().center();
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(t, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton,
                      t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
}

// Runs something on the terminal just before the clearing, then clears.
class BeforeClearing : public TerminalLogClearer {
public:
    BeforeClearing(TerminalLogClearer &clearer, std::function<void()> first)
        : m_clearer(clearer), m_first(std::move(first))
    {
    }
    Result clearLog(const TerminalEntry &terminal, int expected) override
    {
        m_first();
        return m_clearer.clearLog(terminal, expected);
    }

private:
    TerminalLogClearer &m_clearer;
    std::function<void()> m_first;
};

class PunchDownloadTest : public ControllerFixture {
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        if (!db)
            return;
        terminal.number = "001";
        terminal.name = "PUERTA";
        terminal.family = "ZK";
        terminal.ip = test::startOnLoopback(server);
        ASSERT_FALSE(terminal.ip.isEmpty());
    }
    void punches(int n)
    {
        server.withStore([n](ZkTerminalStore &s) {
            for (int i = 0; i < n; ++i) {
                const TestPunch p(i);
                s.addPunch(std::to_string(p.code), {2014, 8, p.day, p.hour, p.minute, 0});
            }
        });
    }
    std::size_t logSize()
    {
        return server.withStore([](ZkTerminalStore &s) { return s.attLog.size(); });
    }
    DownloadOutcome download(bool clear) { return ControllerFixture::download(clearer, noQn, clear); }

    ZkTerminalServer server;
    TCZKEM zkem;
    ZkLogClearer clearer{zkem};
    TONDRASIL qw;
    QnLogClearer noQn{qw};
};

TEST_F(PunchDownloadTest, FiveHundredAndOnePunchesInTwoStatementsAndARerunAddingNone)
{
    punches(501);
    const DownloadOutcome first = download(false);
    ASSERT_EQ(first.kind, DownloadOutcome::Kind::Done);
    EXPECT_EQ(first.records, 501);
    EXPECT_EQ(first.batches.statements, 2);
    EXPECT_EQ(first.batches.inserted, 501);
    EXPECT_EQ(count("SELECT COUNT(*) FROM fmarcas WHERE device='001'"), 501);
    EXPECT_TRUE(boxes.has("Proceso De Descarga Terminado"));
    EXPECT_TRUE(QFile::exists("aver.txt"));
    EXPECT_EQ(logSize(), 501u); // not asked to clear

    const DownloadOutcome again = download(false);
    EXPECT_EQ(again.batches.inserted, 0);
    EXPECT_EQ(again.batches.failed, 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM fmarcas"), 501);
}

TEST_F(PunchDownloadTest, TheLogIsClearedAfterAFullDownloadWithItsBackup)
{
    punches(3);
    const DownloadOutcome o = download(true);
    ASSERT_EQ(o.kind, DownloadOutcome::Kind::Done);
    EXPECT_TRUE(o.cleared);
    EXPECT_EQ(o.backupFile, "001bak20140812-14-05.dat");
    QFile backup(o.backupFile);
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll().count("\r\n"), 3);
    EXPECT_EQ(logSize(), 0u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM fmarcas"), 3);
}

// A register row written by other means than the form, whose number is not three digits:
// the number read from the table never becomes part of the backup's path, the log stays on
// the terminal and the operator is told why; nothing is written outside the folder.
TEST_F(PunchDownloadTest, ATerminalNumberThatIsNotThreeDigitsNeverReachesTheBackupPath)
{
    const QDir outside = QDir(QDir::current().absoluteFilePath(QStringLiteral("..")));
    const QStringList outsideBefore = outside.entryList({"*bak*.dat"}, QDir::Files);
    for (const char *number : {"../", "/tm", "1/2", "12"}) {
        SCOPED_TRACE(number);
        db->exec("DELETE FROM zfreloj");
        db->exec(QStringLiteral("INSERT INTO zfreloj (zfnumero,zfnombre,zftipo,zfip,zfcom) VALUES ('%1','PUERTA','F','%2','ZK')")
                     .arg(QLatin1String(number), terminal.ip));
        const QList<QVariantList> arelojes = loadTerminals(*modulo);
        ASSERT_EQ(arelojes.size(), 1);
        terminal = TerminalEntry::fromArelojes(arelojes.first());
        ASSERT_EQ(terminal.number, QLatin1String(number));
        server.withStore([](ZkTerminalStore &s) { s.attLog.clear(); });
        punches(3);
        boxes.clear();
        const DownloadOutcome o = download(true);
        EXPECT_FALSE(o.cleared);
        EXPECT_TRUE(o.backupFile.isEmpty()) << o.backupFile.toStdString();
        EXPECT_EQ(logSize(), 3u);
        EXPECT_TRUE(boxes.has(QStringLiteral("No se eliminaron las Marcaciones del Reloj PUERTA: el numero del reloj \"%1\" no es de 3 digitos")
                                  .arg(QLatin1String(number))));
        EXPECT_TRUE(backupFiles().isEmpty());
        EXPECT_FALSE(QFile::exists(QStringLiteral("/tmbak20140812-14-05.dat")));
        QFile::remove(QStringLiteral("/tmbak20140812-14-05.dat"));
        EXPECT_EQ(outside.entryList({"*bak*.dat"}, QDir::Files), outsideBefore);
    }
}

TEST_F(PunchDownloadTest, ARefusedInsertKeepsTheTerminalLog)
{
    punches(501);
    refuseOnePunchDay();
    const DownloadOutcome o = download(true);
    db->exec("DROP TRIGGER fmarcas_refuses");
    EXPECT_EQ(o.batches.failed, 1);
    EXPECT_FALSE(o.cleared);
    EXPECT_EQ(logSize(), 501u);
    EXPECT_TRUE(boxes.has("No se eliminaron las Marcaciones del Reloj PUERTA"));
    // The next download brings the rest once the table takes them.
    const DownloadOutcome again = download(true);
    EXPECT_TRUE(again.cleared);
    EXPECT_EQ(count("SELECT COUNT(*) FROM fmarcas"), 501);
}

// A log of more rows than one request: its first 5,000 rows go on the form's connection
// and the rest on a second one, each in a transaction of its own. A refusal on either
// side sends every statement again one by one, so every statement of 500 rows without
// the refused day is stored, also where the other side had committed its rows.
TEST_F(PunchDownloadTest, ARefusalOnEitherConnectionIsSentAgainStatementByStatement)
{
    struct Case {
        const char *refusedDay;
        int stored; // rows stored by the first download, of 5,600
    };
    // 00000007 on 2014-08-02: the 1st and 2nd statements (the form's connection);
    // on 2014-08-12: the 11th and 12th (the second connection).
    for (const Case c : {Case{"2014-08-02", 4600}, Case{"2014-08-12", 5000}}) {
        SCOPED_TRACE(c.refusedDay);
        db->exec("TRUNCATE TABLE fmarcas");
        punches(5600);
        refuseOnePunchDay(QString::fromLatin1(c.refusedDay));
        const DownloadOutcome o = download(true);
        db->exec("DROP TRIGGER fmarcas_refuses");
        EXPECT_EQ(o.batches.statements, 12);
        EXPECT_EQ(o.batches.failed, 2);
        EXPECT_EQ(o.batches.inserted, c.stored);
        EXPECT_EQ(count("SELECT COUNT(*) FROM fmarcas"), c.stored);
        EXPECT_FALSE(o.cleared);
        EXPECT_EQ(logSize(), 5600u);
        const DownloadOutcome again = download(true);
        EXPECT_EQ(again.batches.statements, 12);
        EXPECT_EQ(again.batches.inserted, 5600 - c.stored);
        EXPECT_TRUE(again.cleared);
        EXPECT_EQ(count("SELECT COUNT(*) FROM fmarcas"), 5600);
        EXPECT_EQ(logSize(), 0u);
    }
}

// The rows of a large download written on two connections at once are the rows written
// statement by statement on one connection (as into a table without transactions).
TEST_F(PunchDownloadTest, ALargeDownloadOnTwoConnectionsStoresTheRowsOfOneStatementAtATime)
{
    punches(12000);
    const QString rows = QStringLiteral(
        "SELECT CONCAT(COUNT(*), ' ', SUM(CRC32(CONCAT_WS('|', codperson, dniperson, fecha, archivo, hora, device,"
        " motivo, origen, verificado)))) FROM fmarcas");
    db->exec("ALTER TABLE fmarcas ENGINE=MyISAM");
    const DownloadOutcome oneByOne = download(false);
    const QString oneByOneRows = db->scalar(rows).toString();
    db->exec("TRUNCATE TABLE fmarcas");
    db->exec("ALTER TABLE fmarcas ENGINE=InnoDB");
    const DownloadOutcome together = download(false);
    EXPECT_EQ(oneByOne.batches.statements, 24);
    EXPECT_EQ(together.batches.statements, 24);
    EXPECT_EQ(oneByOne.batches.inserted, 12000);
    EXPECT_EQ(together.batches.inserted, 12000);
    EXPECT_EQ(together.batches.failed, 0);
    EXPECT_TRUE(oneByOneRows.startsWith(QStringLiteral("12000 ")));
    EXPECT_EQ(db->scalar(rows).toString(), oneByOneRows);
}

// Does `act` when the storing of the punches reaches step `step` (for a download of one
// transaction: just before its commit).
class AtStoringStep : public Progress {
public:
    AtStoringStep(int step, std::function<void()> act) : m_step(step), m_act(std::move(act)) {}
    void begin(const QString &text, int) override { m_storing = text.startsWith(QStringLiteral("Grabando")); }
    void advance(int done) override
    {
        if (m_storing && done == m_step && m_act)
            std::exchange(m_act, {})();
    }
    void setText(const QString &) override {}
    void end() override {}

private:
    int m_step;
    std::function<void()> m_act;
    bool m_storing = false;
};

// A server that takes no more rows, or that goes away, while the punches are stored: the
// download stops at once with one message that says how many punches the server holds,
// the log stays on the terminal and nothing says the download ended. Where the answer to
// the commit is lost, the server is asked what it holds before anything is said.
TEST_F(PunchDownloadTest, AServerThatTakesNoMoreRowsOrIsGoneStopsTheDownloadWithOneMessage)
{
    test::PrivateServer mariadb;
    ASSERT_TRUE(mariadb.running()) << mariadb.failure().toStdString();
    test::TestDatabase own(QStringLiteral("descarga"), mariadb.address());
    test::createSchemaTable(own, "fmarcas");
    // The download's own connection goes to that server; the controller keeps the fixture's.
    const QString folder = dir.file("aparte");
    ASSERT_TRUE(QDir().mkpath(folder));
    // A time-out that a server started again meets also on a busy machine.
    ConnectionSettings settings = own.connectionSettings();
    settings.timeout = QStringLiteral("8000");
    ASSERT_TRUE(writeConnectionFile(QDir(folder).filePath(QString::fromLatin1(kConnectionFileName)), settings));
    TModulo apart;
    apart.setFolder(folder);
    punches(600);
    const auto makeFull = [](const test::TestDatabase &d) {
        d.exec("CREATE TRIGGER fmarcas_full BEFORE INSERT ON fmarcas FOR EACH ROW BEGIN"
               " IF NEW.codperson = '00000021' THEN SIGNAL SQLSTATE 'HY000' SET MYSQL_ERRNO = 1114,"
               " MESSAGE_TEXT = 'The table ''fmarcas'' is full'; END IF; END");
    };
    const auto restart = [&] {
        mariadb.kill();
        ASSERT_TRUE(mariadb.start()) << mariadb.failure().toStdString();
        own.reopen();
    };
    struct Case {
        const char *fault;
        TModulo *db;
        std::function<void()> before, atCommit, after;
        bool stops;
        const char *box; // the one stop box
    };
    const Case cases[] = {
        {"table full", modulo.get(), [&] { makeFull(*db); }, {}, [&] { db->exec("DROP TRIGGER fmarcas_full"); }, true,
         "El servidor no acepta mas datos (tabla o disco lleno, o solo lectura): se grabaron 0 de 600 marcaciones"},
        // The commit's answer is lost and the server does not come back within the
        // connection's time-out: what it holds cannot be known.
        {"server killed", &apart, {}, [&] { mariadb.kill(); }, restart, true,
         "Se perdio la conexion con el servidor: no se pudo saber cuantas de las 600 marcaciones del Reloj PUERTA"
         " se grabaron"},
        // The punches are in the table from a download before; after the restart the table
        // takes no more rows, so sending them again would fail.
        {"server restarted at the commit, its table full since",
         &apart,
         [&] {
             PunchDownload first(apart, progress, &clearer, &noQn);
             first.setControllerOptions(options);
             ASSERT_EQ(first.download(terminal, false).batches.stored, 600);
         },
         [&] {
             restart();
             makeFull(own);
         },
         [&] { own.exec("DROP TRIGGER fmarcas_full"); }, false, nullptr},
        // The server is still starting when it is asked what it holds: it is asked again
        // until it answers. (The punches are in the table from the download before.)
        {"server restarted at the commit, still starting when asked",
         &apart,
         [&] { punches(600); },
         [&] {
             mariadb.kill();
             ASSERT_TRUE(mariadb.startWithoutWaiting());
         },
         [&] {
             ASSERT_TRUE(mariadb.start()) << mariadb.failure().toStdString();
             own.reopen();
         },
         false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        if (c.before)
            c.before();
        boxes.clear();
        const qlonglong connection = c.db->QueryVALUE("SELECT CONNECTION_ID()").toLongLong();
        AtStoringStep fault(600, c.atCommit);
        PunchDownload d(*c.db, fault, &clearer, &noQn);
        d.setControllerOptions(options);
        d.setClock([] { return QDateTime(QDate(2014, 8, 12), QTime(14, 5)); });
        const DownloadOutcome o = d.download(terminal, true);
        if (c.fault == cases[0].fault) {
            EXPECT_EQ(c.db->QueryVALUE("SELECT CONNECTION_ID()").toLongLong(), connection)
                << "a refusal keeps the connection";
        }
        c.after();
        EXPECT_EQ(o.kind, c.stops ? DownloadOutcome::Kind::Stopped : DownloadOutcome::Kind::Done);
        EXPECT_EQ(o.cleared, !c.stops);
        EXPECT_EQ(logSize(), c.stops ? 600u : 0u);
        EXPECT_EQ(boxes.has("Proceso De Descarga Terminado"), !c.stops);
        EXPECT_EQ(own.scalar("SELECT COUNT(*) FROM fmarcas").toInt(), c.db == &apart && !c.stops ? 600 : 0);
        if (c.stops) {
            EXPECT_EQ(o.batches.stored, 0);
            EXPECT_EQ(o.batches.storedKnown, c.fault != cases[1].fault);
            ASSERT_EQ(boxes.count("stop"), 1);
            EXPECT_TRUE(boxes.boxes().front().text.startsWith(QString::fromUtf8(c.box)))
                << boxes.boxes().front().text.toStdString();
        } else {
            EXPECT_EQ(o.batches.stored, 600);
            EXPECT_EQ(boxes.count("stop"), 0);
        }
    }
}


// A result file cut while its punches are stored: the download ends with the file's
// failure and says how many punches the server holds; the log stays on the terminal and
// nothing says the download ended.
TEST_F(PunchDownloadTest, AResultFileCutWhileItIsStoredIsAFileFailure)
{
    // Larger than a few of the pieces the text is read in, so that its first part can be read.
    punches(6000);
    class CutWhenStoring : public Progress {
    public:
        void begin(const QString &text, int) override
        {
            if (!text.startsWith(QStringLiteral("Grabando")))
                return;
            QFile file(resultFilePath());
            cut = file.resize(file.size() / 2);
        }
        void advance(int) override {}
        void setText(const QString &) override {}
        void end() override {}
        bool cut = false;
    } cutter;
    PunchDownload d(*modulo, cutter, &clearer, &noQn);
    d.setControllerOptions(options);
    d.setClock([] { return QDateTime(QDate(2014, 8, 12), QTime(14, 5)); });
    const DownloadOutcome o = d.download(terminal, true);
    ASSERT_TRUE(cutter.cut);
    const int stored = db->scalar("SELECT COUNT(*) FROM fmarcas").toInt();
    EXPECT_GT(stored, 0);
    EXPECT_LT(stored, 6000);
    EXPECT_EQ(o.batches.stored, stored);
    EXPECT_FALSE(o.cleared);
    EXPECT_EQ(logSize(), 6000u);
    EXPECT_FALSE(boxes.has("Proceso De Descarga Terminado"));
    ASSERT_EQ(boxes.count("stop"), 1);
    const QString text = boxes.boxes().front().text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("No se pudo leer el archivo de resultados data.vel"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("se grabaron %1 de 6000").arg(stored))) << text.toStdString();
}

// Punches that cannot be stored: a user number wider than the result file's 8 columns,
// and user IDs that are not all digits. They are kept whole in the rejected-punches file
// before the log is cleared, and no employee gets them.
TEST_F(PunchDownloadTest, PunchesThatCannotBeStoredAreKeptInTheRejectedFileBeforeTheClearing)
{
    const char *users[] = {"123456789", "12A", "ABC"};
    punches(2);
    server.withStore([&users](ZkTerminalStore &s) {
        int minute = 30;
        for (const char *user : users)
            s.addPunch(user, {2014, 8, 2, 9, minute++, 0});
    });
    QStringList keptAtClearing;
    BeforeClearing look(clearer, [&keptAtClearing] {
        QFile kept(QStringLiteral("MarcasRechazadas.txt"));
        if (kept.open(QIODevice::ReadOnly))
            keptAtClearing = QString::fromLatin1(kept.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    });
    const DownloadOutcome o = ControllerFixture::download(look, noQn, true);
    ASSERT_EQ(o.kind, DownloadOutcome::Kind::Done);
    EXPECT_EQ(o.records, 5);
    EXPECT_EQ(o.batches.inserted, 2);
    EXPECT_TRUE(o.cleared);
    EXPECT_EQ(logSize(), 0u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM fmarcas"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM fmarcas WHERE codperson IN ('00000012','00000000','12345678','23456789')"), 0);
    ASSERT_EQ(keptAtClearing.size(), 3) << keptAtClearing.join('|').toStdString();
    int minute = 30;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(users[i]);
        const QString line = keptAtClearing.at(i);
        EXPECT_TRUE(line.contains(QStringLiteral("2014-08-02 - 09:%1:00").arg(minute++))) << line.toStdString();
        EXPECT_TRUE(line.endsWith(QStringLiteral(" - ") + QLatin1String(users[i]))) << line.toStdString();
    }
    const QString where = QFileInfo(QStringLiteral("MarcasRechazadas.txt")).absoluteFilePath();
    EXPECT_TRUE(std::any_of(boxes.boxes().begin(), boxes.boxes().end(),
                            [&where](const auto &b) { return b.text.contains(where) && b.text.contains(QLatin1String("3 ")); }));
    EXPECT_TRUE(boxes.has("Proceso De Descarga Terminado"));

    // A later download adds its own, after those already kept.
    server.withStore([](ZkTerminalStore &s) { s.addPunch("987654321", {2014, 8, 3, 7, 0, 0}); });
    EXPECT_TRUE(download(true).cleared);
    QFile kept(QStringLiteral("MarcasRechazadas.txt"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const QStringList all = QString::fromLatin1(kept.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(all.size(), 4);
    EXPECT_EQ(all.mid(0, 3), keptAtClearing);
    EXPECT_TRUE(all.last().endsWith(QStringLiteral(" - 987654321")));
}

// Each line that cannot be stored is told with its own reason; without the clearing it
// stays on the terminal and the operator is told so; a clearing tried again keeps each
// line once.
TEST_F(PunchDownloadTest, RejectedLinesAreToldWithTheirReasonsAndKeptOnceHoweverOftenTheClearingIsTried)
{
    punches(2);
    server.withStore([](ZkTerminalStore &s) {
        s.addPunch("123456789", {2014, 8, 2, 9, 30, 0});
        s.addPunch("15", {2014, 2, 30, 8, 0, 0}); // the terminal's calendar has a 30 February
    });
    const auto rejectedBox = [this] {
        for (const auto &b : boxes.boxes())
            if (b.text.contains(QLatin1String("no se pueden grabar")))
                return b.text;
        return QString();
    };
    const auto kept = [] {
        QFile file(QStringLiteral("MarcasRechazadas.txt"));
        return file.open(QIODevice::ReadOnly)
                   ? QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)
                   : QStringList();
    };

    DownloadOutcome o = download(false);
    EXPECT_EQ(o.batches.inserted, 2);
    QString told = rejectedBox();
    EXPECT_TRUE(told.startsWith(QStringLiteral("2 marcaciones del Reloj PUERTA no se pueden grabar"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("1 codigo de usuario no valido"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("1 fecha no valida"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("quedan en el reloj"))) << told.toStdString();
    EXPECT_TRUE(kept().isEmpty());
    EXPECT_EQ(logSize(), 4u);

    // The first clearing finds a punch that came in after the download and leaves the log.
    boxes.clear();
    BeforeClearing late(clearer, [this] { server.withStore([](ZkTerminalStore &s) { s.addPunch("16", {2014, 8, 3, 7, 0, 0}); }); });
    o = ControllerFixture::download(late, noQn, true);
    EXPECT_FALSE(o.cleared);
    told = rejectedBox();
    EXPECT_TRUE(told.contains(QStringLiteral("se guardaron en"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("1 fecha no valida"))) << told.toStdString();
    const QStringList first = kept();
    ASSERT_EQ(first.size(), 2) << first.join('|').toStdString();

    boxes.clear();
    o = download(true);
    EXPECT_TRUE(o.cleared);
    EXPECT_EQ(logSize(), 0u);
    EXPECT_EQ(kept(), first) << "each line once";
    EXPECT_EQ(count("SELECT COUNT(*) FROM fmarcas"), 3);
}

// A rejected-punches file that cannot be written keeps the log on the terminal.
TEST_F(PunchDownloadTest, ARejectedFileThatCannotBeWrittenKeepsTheTerminalLog)
{
    punches(1);
    server.withStore([](ZkTerminalStore &s) { s.addPunch("123456789", {2014, 8, 2, 9, 30, 0}); });
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("MarcasRechazadas.txt"))); // a folder in its place
    const DownloadOutcome o = download(true);
    EXPECT_EQ(o.batches.inserted, 1);
    EXPECT_FALSE(o.cleared);
    EXPECT_EQ(logSize(), 2u);
    EXPECT_TRUE(backupFiles().isEmpty());
    EXPECT_TRUE(boxes.has("No se eliminaron las Marcaciones del Reloj PUERTA"));
}

// Each file a download writes, when a folder stands in its place, is told with its path and
// the reason: the trace of the last statement does not keep the log, the rejected punches
// and the backup do.
TEST_F(PunchDownloadTest, AFileThatCannotBeWrittenIsToldWithItsPathAndTheReason)
{
    struct Case {
        const char *file;
        bool cleared;
    };
    for (const Case c : {Case{"aver.txt", true}, Case{kRejectedPunchesFile, false},
                         Case{"001bak20140812-14-05.dat", false}}) {
        SCOPED_TRACE(c.file);
        const QString file = QString::fromLatin1(c.file);
        server.withStore([](ZkTerminalStore &s) {
            s.attLog.clear();
            s.addPunch("7", {2014, 8, 2, 9, 30, 0});
            s.addPunch("123456789", {2014, 8, 2, 9, 31, 0}); // no punch: kept in the rejected file
        });
        ASSERT_TRUE(QDir().mkdir(file));
        boxes.clear();
        const DownloadOutcome o = download(true);
        EXPECT_EQ(o.cleared, c.cleared);
        EXPECT_EQ(logSize(), c.cleared ? 0u : 2u);
        const QString told = QStringLiteral("No se pudo escribir el archivo %1: el nombre es el de una carpeta")
                                 .arg(QDir::current().absoluteFilePath(file));
        EXPECT_TRUE(boxes.has(told)) << told.toStdString();
        EXPECT_EQ(boxes.has(QStringLiteral("No se eliminaron las Marcaciones del Reloj PUERTA")), !c.cleared);
        QDir().rmdir(file);
        QFile::remove(QString::fromLatin1(kRejectedPunchesFile));
        for (const QString &backup : backupFiles())
            QFile::remove(backup);
    }
}

TEST_F(PunchDownloadTest, APunchArrivingBeforeTheClearingKeepsTheLog)
{
    punches(2);
    PunchDownload d(*modulo, progress, &clearer);
    const QString text = "\r\n00000001 - 2014-08-01 - 00:00:00 - 001";
    // Two records on the terminal, one downloaded.
    EXPECT_FALSE(d.store(terminal, text, true).cleared);
    EXPECT_EQ(logSize(), 2u);
    EXPECT_TRUE(boxes.has("vuelva a descargar"));
}

TEST_F(PunchDownloadTest, NoConnectionIsAFailureNotAnEmptyLog)
{
    terminal.ip = test::silentLoopbackAddress();
    const DownloadOutcome o = download(true);
    EXPECT_EQ(o.kind, DownloadOutcome::Kind::NoConnection);
    EXPECT_TRUE(boxes.has("Fallo de Conexion con el Reloj PUERTA"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM fmarcas"), 0);
}

TEST_F(PunchDownloadTest, AnEmptyLogInsertsAndShowsNothing)
{
    const DownloadOutcome o = download(true);
    EXPECT_EQ(o.kind, DownloadOutcome::Kind::Empty);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(PunchDownloadTest, TheDownloadFormShowsThePunchesAndClearsTheLog)
{
    punches(3);
    const FormRun run = runDownloadForm(true);
    ASSERT_EQ(run.grid.size(), 3);
    EXPECT_EQ(run.grid[0], (QStringList{"00000001", "2014-08-01", "00:00:00", "001"}));
    EXPECT_EQ(run.memo, "00000003 - 2014-08-01 - 00:02:00 - 001");
    EXPECT_TRUE(run.outcome.cleared);
    EXPECT_EQ(backupFiles().size(), 1);
    EXPECT_EQ(logSize(), 0u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM fmarcas"), 3);
    EXPECT_TRUE(boxes.has("Proceso De Descarga Terminado"));
}

// A download the server refuses is told in the form's own words, with the server's reason
// and what was stored, in one box.
TEST_F(PunchDownloadTest, TheDownloadFormSaysItsOwnWordsWhenTheServerRefusesThePunches)
{
    punches(3);
    db->exec("CREATE TRIGGER fmarcas_full BEFORE INSERT ON fmarcas FOR EACH ROW"
             " SIGNAL SQLSTATE 'HY000' SET MYSQL_ERRNO = 1114, MESSAGE_TEXT = 'The table ''fmarcas'' is full'");
    const FormRun run = runDownloadForm(false);
    db->exec("DROP TRIGGER fmarcas_full");
    EXPECT_EQ(run.outcome.kind, DownloadOutcome::Kind::Stopped);
    EXPECT_EQ(count("SELECT COUNT(*) FROM fmarcas"), 0);
    QStringList stops;
    for (const auto &b : boxes.boxes())
        if (b.kind == QLatin1String("stop") && !b.text.contains(QLatin1String("full")))
            stops << b.text;
    ASSERT_EQ(stops.size(), 1) << stops.join('|').toStdString();
    EXPECT_TRUE(stops[0].startsWith(QLatin1String("Error al Descargar datos desde el Reloj. El servidor no acepta mas datos")))
        << stops[0].toStdString();
    EXPECT_TRUE(stops[0].contains(QLatin1String("se grabaron 0 de 3 marcaciones del Reloj PUERTA")));
    EXPECT_FALSE(boxes.has("Proceso De Descarga Terminado"));
}

// The download form is read at a glance: its grid takes the form's height beside a memo of
// one line, and after a download the label of the terminal names the terminal read, and only
// when it was read.
TEST_F(PunchDownloadTest, TheDownloadFormShowsThePunchesAndTheTerminalItRead)
{
    punches(40);
    globals().ARELOJES = {{terminal.number, terminal.name, "F", terminal.ip, terminal.family, "", "", ""}};
    registerCollectionForms();
    const bool opened = test::openRegistered<Timportarreloji>(QStringLiteral("Timportarreloji"), [&](Timportarreloji &form) {
        EXPECT_EQ(form.deviceState()->text().toStdString(), "Ningun dispositivo conectado");
        form.terminals()->setCurrentIndex(1);
        // The label tells the terminal was read while the end message is on screen.
        QString labelAtEnd;
        boxes.setOnBox([&](const test::RecordedMessage &box) {
            if (box.text == QStringLiteral("Proceso De Descarga Terminado"))
                labelAtEnd = form.deviceState()->text();
        });
        for (QAction *a : form.toolBar()->actions())
            if (a->text() == " Descargar desde reloj ")
                click(form.toolBar()->widgetForAction(a));
        boxes.setOnBox({});
        ASSERT_EQ(form.grid()->rowCount(), 40);
        EXPECT_EQ(labelAtEnd.toStdString(), "Reloj PUERTA Descargado");
        EXPECT_EQ(form.deviceState()->text().toStdString(), "Reloj PUERTA Descargado");
        QApplication::processEvents();
        const QTableView *view = form.findChild<QTableView *>();
        int whole = 0;
        for (int r = 0; r < form.grid()->rowCount(); ++r)
            if (view->rowViewportPosition(r) >= 0
                && view->rowViewportPosition(r) + view->rowHeight(r) <= view->viewport()->height())
                ++whole;
        EXPECT_GE(whole, 10);
        EXPECT_LT(form.memo()->viewport()->height(), 2 * form.memo()->fontMetrics().lineSpacing());
        EXPECT_EQ(form.memo()->toPlainText().toStdString(), "00000040 - 2014-08-01 - 01:19:00 - 001");
        // A terminal that does not answer is not read.
        globals().ARELOJES.first()[3] = test::silentLoopbackAddress();
        form.descargar();
        EXPECT_EQ(form.deviceState()->text().toStdString(), "Ningun dispositivo conectado");
    });
    globals().ARELOJES.clear();
    formOpeners().clear();
    EXPECT_TRUE(opened);
    EXPECT_EQ(count("SELECT COUNT(*) FROM fmarcas"), 40);
}

// A QW-family terminal: the qwterm emulator on the family's fixed port 5005 of its own address.
class QnDownloadTest : public ControllerFixture {
protected:
    static constexpr int kMachine = 12;

    void SetUp() override
    {
        ControllerFixture::SetUp();
        if (!db)
            return;
        qwtest::quickTimings();
        qwtest::usualTerminal(emulator, kMachine);
        // The family's port is fixed: the test has a loopback address of its own.
        const QString address =
            test::startOnLoopback([this](const std::string &a) { return emulator.listenTcp(5005, a) != 0; });
        ASSERT_FALSE(address.isEmpty());
        terminal.number = "012";
        terminal.name = "COMEDOR";
        terminal.family = "QN";
        terminal.ip = address;
    }
    void TearDown() override
    {
        emulator.stop();
        ondrasil::setDeviceTimings({});
        ControllerFixture::TearDown();
    }
    void punches(int n)
    {
        emulator.withModel([n](qwterm::TerminalModel &m) {
            for (int i = 0; i < n; ++i) {
                const TestPunch p(i);
                m.addAttendance(std::uint32_t(p.code), 1, 0, 2014, 8, p.day, p.hour, p.minute, 0);
            }
        });
    }
    std::size_t logSize()
    {
        return emulator.withModel([](qwterm::TerminalModel &m) { return m.attendanceLog.size() / 8; });
    }
    bool terminalEnabled()
    {
        return emulator.withModel([](qwterm::TerminalModel &m) { return m.enabled; });
    }
    DownloadOutcome download(bool clear) { return download(clearer, clear); }
    DownloadOutcome download(TerminalLogClearer &qn, bool clear)
    {
        return ControllerFixture::download(noZk, qn, clear);
    }

    qwterm::Emulator emulator;
    TONDRASIL qw;
    QnLogClearer clearer{qw};
    TCZKEM zkem;
    ZkLogClearer noZk{zkem};
};

TEST_F(QnDownloadTest, TheLogIsClearedAfterAFullDownloadWithItsBackup)
{
    punches(501);
    // An earlier download of new records only marked the first 100 as read: the count to
    // compare is that of the whole log, which the download reads.
    emulator.withModel([](qwterm::TerminalModel &m) { m.attendanceRead = 100 * 8; });
    const DownloadOutcome o = download(true);
    ASSERT_EQ(o.kind, DownloadOutcome::Kind::Done);
    EXPECT_EQ(o.records, 501);
    EXPECT_EQ(o.batches.statements, 2);
    EXPECT_TRUE(o.cleared);
    EXPECT_EQ(o.backupFile, "012bak20140812-14-05.dat");
    QFile backup(o.backupFile);
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll().count("\r\n"), 501);
    EXPECT_EQ(logSize(), 0u);
    EXPECT_TRUE(terminalEnabled());
    EXPECT_EQ(count("SELECT COUNT(*) FROM fmarcas WHERE device='012'"), 501);
    EXPECT_EQ(db->scalar("SELECT CONCAT(codperson,' ',fecha,' ',hora) FROM fmarcas ORDER BY fecha DESC, hora DESC,"
                         " codperson DESC LIMIT 1").toString(),
              "00000021 2014-08-02 01:00:00");
    EXPECT_TRUE(boxes.has("Proceso De Descarga Terminado"));
}

TEST_F(QnDownloadTest, AUserNumberWiderThanEightDigitsIsKeptInTheRejectedFileAndTheLogCleared)
{
    punches(2);
    emulator.withModel([](qwterm::TerminalModel &m) { m.addAttendance(123456789u, 1, 0, 2014, 8, 2, 9, 30, 0); });
    const DownloadOutcome o = download(true);
    ASSERT_EQ(o.kind, DownloadOutcome::Kind::Done);
    EXPECT_EQ(o.batches.inserted, 2);
    EXPECT_TRUE(o.cleared);
    EXPECT_EQ(logSize(), 0u);
    QFile kept(QStringLiteral("MarcasRechazadas.txt"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(kept.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().contains(QStringLiteral("2014-08-02 - 09:30:00 - 012"))) << lines.first().toStdString();
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral(" - 123456789"))) << lines.first().toStdString();
}

TEST_F(QnDownloadTest, ARefusedStatementKeepsTheTerminalLog)
{
    punches(501);
    refuseOnePunchDay();
    const DownloadOutcome o = download(true);
    db->exec("DROP TRIGGER fmarcas_refuses");
    EXPECT_EQ(o.batches.failed, 1);
    EXPECT_FALSE(o.cleared);
    EXPECT_EQ(logSize(), 501u);
    EXPECT_TRUE(terminalEnabled());
    EXPECT_TRUE(boxes.has("No se eliminaron las Marcaciones del Reloj COMEDOR: no todas las marcaciones"));
    const DownloadOutcome again = download(true);
    EXPECT_TRUE(again.cleared);
    EXPECT_EQ(count("SELECT COUNT(*) FROM fmarcas"), 501);
    EXPECT_EQ(logSize(), 0u);
}

TEST_F(QnDownloadTest, APunchArrivingBeforeTheClearingKeepsTheLog)
{
    punches(3);
    BeforeClearing punchFirst(clearer, [this] { emulator.punch(99, 1, 0, 2014, 8, 12, 14, 6, 0); });
    const DownloadOutcome o = download(punchFirst, true);
    ASSERT_EQ(o.kind, DownloadOutcome::Kind::Done);
    EXPECT_FALSE(o.cleared);
    EXPECT_EQ(logSize(), 4u);
    EXPECT_TRUE(terminalEnabled());
    EXPECT_TRUE(boxes.has("No se eliminaron las Marcaciones del Reloj COMEDOR: el reloj tiene marcaciones que no se"
                          " descargaron"));
    // The next download takes the new punch as well and clears.
    EXPECT_TRUE(download(true).cleared);
    EXPECT_EQ(count("SELECT COUNT(*) FROM fmarcas"), 4);
}

TEST_F(QnDownloadTest, TheDownloadFormClearsAQwTerminal)
{
    punches(2);
    const FormRun unticked = runDownloadForm(false);
    EXPECT_EQ(unticked.grid.size(), 2);
    EXPECT_FALSE(unticked.outcome.clearRequested);
    EXPECT_EQ(logSize(), 2u);
    EXPECT_TRUE(backupFiles().isEmpty());

    const FormRun run = runDownloadForm(true);
    ASSERT_EQ(run.grid.size(), 2);
    EXPECT_EQ(run.grid[1], (QStringList{"00000002", "2014-08-01", "00:01:00", "012"}));
    EXPECT_EQ(run.memo, "00000002 - 2014-08-01 - 00:01:00 - 012");
    EXPECT_TRUE(run.outcome.cleared);
    EXPECT_EQ(backupFiles().size(), 1);
    EXPECT_EQ(logSize(), 0u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM fmarcas"), 2);
    EXPECT_FALSE(boxes.has("No se eliminaron"));
}

TEST_F(QnDownloadTest, ATerminalGoneBeforeTheClearingIsAClearingFailure)
{
    punches(2);
    // The terminal drops every connection from now on. (Stopping the emulator would free
    // the port for the emulator of another test.)
    BeforeClearing stopFirst(clearer, [this] {
        qwterm::Faults faults;
        faults.dropConnection = -1;
        emulator.setFaults(faults);
    });
    const DownloadOutcome o = download(stopFirst, true);
    EXPECT_FALSE(o.cleared);
    EXPECT_TRUE(boxes.has("Fallo de eliminacion de Marcaciones en el Reloj COMEDOR"));
    EXPECT_EQ(logSize(), 2u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM fmarcas"), 2);
}

} // namespace

#include "Trelojes.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

TEST_F(PunchDownloadTest, RegisterAndTestATerminal)
{
    server.withStore([](ZkTerminalStore &s) { addDemoData(s, 2, 3); });
    Trelojes form;
    form.setControllerOptions(options);
    // An empty register opens in "Agregar".
    EXPECT_EQ(form.codigo()->text(), "001");
    EXPECT_TRUE(form.familyZk()->isChecked());
    EXPECT_EQ(form.puerto()->text(), "4370");
    form.familyQn()->setChecked(true);
    EXPECT_EQ(form.puerto()->text(), "5005");
    form.familyZk()->setChecked(true);
    form.descripcion()->setText("PUERTA");
    const QStringList ip = terminal.ip.split('.');
    for (int i = 0; i < 4; ++i)
        form.ipField(i)->setText(i == 1 ? "256" : ip[i]);
    form.grabar();
    EXPECT_TRUE(boxes.has("Error en el Formato de la IP"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM zfreloj"), 0);
    form.ipField(1)->setText(ip[1]);
    form.grabar();
    ASSERT_EQ(count("SELECT COUNT(*) FROM zfreloj"), 1);
    EXPECT_EQ(form.message()->text(), "Falta Testear Reloj PUERTA");
    EXPECT_TRUE(form.testDue());
    form.salir();
    EXPECT_TRUE(boxes.has("Tiene que testear el Reloj"));

    form.test();
    EXPECT_EQ(form.message()->text(), "Reloj PUERTA Testeado Correctamente");
    EXPECT_EQ(form.serial()->text(), "EMU4370A000001");
    EXPECT_EQ(form.counter(1)->text(), "3");
    EXPECT_EQ(form.counter(3)->text(), "2");
    EXPECT_FALSE(form.testDue());
    EXPECT_EQ(db->scalar("SELECT CONCAT(zfcom,'|',zfmodelo,'|',modo,'|',zkpuerto) FROM zfreloj").toString(),
              "ZK|ZK|S|4370");

    form.eliminarAdmin();
    EXPECT_TRUE(boxes.has("Se Elimino al Administrador del Reloj"));
}

// The register keeps its shape while it is used: unticking "Web Service" leaves the fields
// around it where they were, and a test puts its results, with the face counters or
// without, in room the form already has.
TEST_F(PunchDownloadTest, TheRegisterKeepsItsShapeWhileItIsUsed)
{
    db->exec(QStringLiteral("INSERT INTO zfreloj (zfnumero,zfnombre,zfip,zfcom,zkpuerto,modo,zftipo)"
                            " VALUES ('001','PUERTA','%1','ZK','4370','S','F')")
                 .arg(terminal.ip));
    registerCollectionForms();
    for (const char *model : {"ZF1000 Face", "IFACE302 TFT"}) {
        SCOPED_TRACE(model);
        server.withConfig([model](ZkTerminalConfig &config) {
            config.options["~DeviceName"] = model;
            config.faceCapacity = 400;
        });
        const bool opened = test::openRegistered<Trelojes>(QStringLiteral("Trelojes"), [&](Trelojes &form) {
            QWidget *testButton = nullptr;
            for (QPushButton *b : form.findChildren<QPushButton *>())
                if (b->text() == "Test")
                    testButton = b;
            ASSERT_NE(testButton, nullptr);
            // The form's size and where the fields around the port, the options and the message are.
            const auto shape = [&] {
                QApplication::processEvents();
                QStringList out{QStringLiteral("%1x%2").arg(form.width()).arg(form.height())};
                for (QWidget *w : std::initializer_list<QWidget *>{form.codigo(), form.webService(), form.nameDni(),
                                                                    testButton, form.message()}) {
                    const QPoint at = w->mapTo(&form, QPoint());
                    out << QStringLiteral("%1,%2").arg(at.x()).arg(at.y());
                }
                return out.join(' ').toStdString();
            };
            const std::string before = shape();
            QToolBar *toolBar = form.findChild<QToolBar *>();
            for (QAction *a : toolBar->actions())
                if (a->text() == " Editar ")
                    click(toolBar->widgetForAction(a));
            ASSERT_TRUE(form.webService()->isEnabled());
            click(form.webService());
            ASSERT_FALSE(form.webService()->isChecked());
            EXPECT_TRUE(form.puerto()->isHidden());
            EXPECT_EQ(shape(), before) << "Web Service unticked";
            click(testButton);
            ASSERT_EQ(form.message()->text(), "Reloj PUERTA Testeado Correctamente");
            ASSERT_EQ(form.modelo()->text(), model);
            EXPECT_EQ(shape(), before) << "after the test";
        });
        EXPECT_TRUE(opened);
    }
    formOpeners().clear();
}

// A terminal that is reached but refuses or leaves unanswered its status read is not a
// tested terminal: the register says the test failed and keeps the test due.
TEST_F(PunchDownloadTest, TestOfATerminalThatRefusesItsStatus)
{
    db->exec(QStringLiteral("INSERT INTO zfreloj (zfnumero,zfnombre,zfip,zfcom) VALUES ('001','PUERTA','%1','ZK')")
                 .arg(terminal.ip));
    const QString model = db->scalar("SELECT COALESCE(zfmodelo,'') FROM zfreloj").toString();
    Trelojes form;
    form.setControllerOptions(options);
    server.addFault({FaultKind::Error, cmd::GET_FREE_SIZES, 0, zk::reply::ACK_ERROR, -1});
    form.test();
    EXPECT_EQ(form.message()->text(), "Conexion Fallida con PUERTA");
    EXPECT_TRUE(boxes.has("El Equipo no se pudo conectar con el Sistema"));
    EXPECT_TRUE(form.serial()->text().isEmpty());
    EXPECT_EQ(db->scalar("SELECT COALESCE(zfmodelo,'') FROM zfreloj").toString(), model) << "no model of a failed test";
}

TEST_F(PunchDownloadTest, TestOfASilentTerminal)
{
    db->exec(QStringLiteral("INSERT INTO zfreloj (zfnumero,zfnombre,zfip,zfcom) VALUES ('001','PATIO','%1','ZK')")
                 .arg(test::silentLoopbackAddress()));
    Trelojes form;
    form.setControllerOptions(options);
    form.test();
    EXPECT_EQ(form.message()->text(), "Conexion Fallida con PATIO");
    EXPECT_TRUE(boxes.has("El Equipo no se pudo conectar con el Sistema"));
}

} // namespace

namespace {

// The model name comes from the terminal: a ZK terminal tells its own after the test, and a
// model whose name begins with "ZF" shows the face counters with their captions.
TEST_F(PunchDownloadTest, ATestTakesTheModelNameFromTheTerminalAndShowsFacesForZfModels)
{
    db->exec(QStringLiteral("INSERT INTO zfreloj (zfnumero,zfnombre,zfip,zfcom) VALUES ('001','PUERTA','%1','ZK')")
                 .arg(terminal.ip));
    const struct {
        const char *deviceName;
        const char *model;
        bool faces;
    } cases[] = {{"ZF1000 Face", "ZF1000 Face", true}, {"IFACE302 TFT-EXTRA", "IFACE302 TFT", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.deviceName);
        server.withConfig([&c](ZkTerminalConfig &config) {
            config.options["~DeviceName"] = c.deviceName;
            config.faceCapacity = 400;
        });
        Trelojes form;
        form.setControllerOptions(options);
        form.test();
        EXPECT_EQ(form.message()->text(), "Reloj PUERTA Testeado Correctamente");
        EXPECT_EQ(form.modelo()->text(), c.model);
        EXPECT_EQ(db->scalar("SELECT zfmodelo FROM zfreloj WHERE zfnumero='001'").toString(), c.model);
        for (int i : {6, 7})
            EXPECT_EQ(!form.counter(i)->isHidden(), c.faces) << i;
        EXPECT_FALSE(form.counter(5)->isHidden());
    }
}

// A QN terminal's model is its product text; the capacities and free places come from it.
TEST_F(QnDownloadTest, ATestOfAQnTerminalComputesItsCapacitiesFromItsModel)
{
    db->exec(QStringLiteral("INSERT INTO zfreloj (zfnumero,zfnombre,zfip,zfcom) VALUES ('012','COMEDOR','%1','QN')")
                 .arg(terminal.ip));
    const struct {
        const char *product;
        const char *model;
        QStringList counters; // Huellas, Registros, Cap. Usuarios, Usuarios Reg., Huellas Libres., Reg. Libres
    } cases[] = {
        {"QW-1000 V2", "QW-1000 V2", {"40", "1200", "1000", "25", "960", "98800"}},
        {"QW-3100 PLUS EDITION", "QW-3100 PLUS", {"40", "1200", "3000", "25", "2960", "58800"}},
        {"OTRO", "OTRO", {"40", "1200", "", "25", "", ""}}, // a model the register does not know
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.product);
        emulator.withModel([&c](qwterm::TerminalModel &m) {
            m.productRecord.fill(0);
            std::memcpy(m.productRecord.data() + 96, c.product, std::strlen(c.product));
            m.statusValues[2] = 25;
            m.statusValues[3] = 40;
            m.statusValues[7] = 1200;
        });
        Trelojes form;
        form.setControllerOptions(options);
        form.test();
        EXPECT_EQ(form.message()->text(), "Reloj COMEDOR Testeado Correctamente");
        EXPECT_EQ(form.modelo()->text(), c.model);
        QStringList shown;
        for (int i = 0; i < 6; ++i)
            shown << form.counter(i)->text();
        EXPECT_EQ(shown, c.counters);
        EXPECT_TRUE(form.counter(6)->isHidden());
        EXPECT_EQ(db->scalar("SELECT CONCAT(zfcom,'|',zfmodelo) FROM zfreloj").toString(), QString("QN|") + c.model);
    }
}

} // namespace

#include "security/Scramble.h"
#include "terminalops/TChequeousuarios.h"
#include "terminalops/TSincRelojPc.h"

namespace {

// What a test leaves in the register, and what the forms that read the register show of it:
// the model in the user check's "Equipo ... Conectado", the serial and model in the clock form.
void expectRegisterAndFormsHold(const test::TestDatabase &db, const ControllerRunOptions &options, const QString &number,
                                const QString &model, const QString &serial)
{
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT zfmodelo FROM zfreloj WHERE zfnumero='%1'").arg(number)).toString(), model);
    EXPECT_EQ(DECRY(db.scalar(QStringLiteral("SELECT zfserie FROM zfreloj WHERE zfnumero='%1'").arg(number)).toString())
                  .trimmed(),
              serial);
    TChequeousuarios check;
    check.setControllerOptions(options);
    check.terminals()->setCurrentIndex(1);
    check.mConectar();
    EXPECT_EQ(check.connectionLabel()->text(), QStringLiteral("Equipo ") + model + QStringLiteral(" Conectado"));
    check.mConectar();
    TSincRelojPc clock;
    clock.setControllerOptions(options);
    clock.terminals()->setCurrentIndex(1);
    clock.mConectar();
    EXPECT_EQ(clock.serial()->text(), serial);
    EXPECT_EQ(clock.model()->text(), model);
}

// A ZK terminal's serial is the first line of its test; its model the name it gives of itself,
// or the family when it gives none.
TEST_F(PunchDownloadTest, ATestStoresTheSerialAndModelOfAZkTerminalForTheOtherForms)
{
    db->exec(QStringLiteral("INSERT INTO zfreloj (zfnumero,zfnombre,zfip,zfcom) VALUES ('001','PUERTA','%1','ZK')")
                 .arg(terminal.ip));
    const struct {
        const char *deviceName;
        const char *model;
    } cases[] = {{"ZEM560", "ZEM560"}, {"", "ZK"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.deviceName);
        server.withConfig([&c](ZkTerminalConfig &config) { config.options["~DeviceName"] = c.deviceName; });
        Trelojes form;
        form.setControllerOptions(options);
        form.test();
        ASSERT_EQ(form.message()->text(), "Reloj PUERTA Testeado Correctamente");
        expectRegisterAndFormsHold(*db, options, "001", c.model, "EMU4370A000001");
    }
}

// A QN terminal's test gives its product text, which is both its serial and its model; a
// terminal whose product text is empty is known by its family.
TEST_F(QnDownloadTest, ATestStoresTheSerialAndModelOfAQnTerminalForTheOtherForms)
{
    db->exec(QStringLiteral("INSERT INTO zfreloj (zfnumero,zfnombre,zfip,zfcom) VALUES ('012','COMEDOR','%1','QN')")
                 .arg(terminal.ip));
    const struct {
        const char *product;
        const char *model;
        const char *serial;
    } cases[] = {{"QW-3000", "QW-3000", "QW-3000"}, {"QW-3100 PLUS EDITION", "QW-3100 PLUS", "QW-3100 PLUS EDI"}, {"", "QN", ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.product);
        emulator.withModel([&c](qwterm::TerminalModel &m) {
            m.productRecord.fill(0);
            std::memcpy(m.productRecord.data() + 96, c.product, std::strlen(c.product));
        });
        Trelojes form;
        form.setControllerOptions(options);
        form.test();
        ASSERT_EQ(form.message()->text(), "Reloj COMEDOR Testeado Correctamente");
        expectRegisterAndFormsHold(*db, options, "012", c.model, c.serial);
    }
}

} // namespace
