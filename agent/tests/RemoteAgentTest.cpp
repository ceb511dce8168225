// The agent against the test server and emulated terminals: registration, heartbeat,
// orders and their end states, the punches in fmarcas, and the faults that must lose or
// duplicate nothing.

#include "ControllerOperations.h"
#include "DatabaseSuite.h"
#include "InstanceLock.h"
#include "LoopbackTerminal.h"
#include "OrderBlock.h"
#include "PunchLines.h"
#include "PrivateServer.h"
#include "PunchStore.h"
#include "QtPrinting.h"
#include "QwTestTerminal.h"
#include "RemoteAgent.h"
#include "RemoteStationPanelSteps.h"
#include "RemoteStations.h"
#include "ResultFile.h"
#include "SchemaTables.h"
#include "StationStore.h"
#include "TCZKEM.h"
#include "SettingsFilesAtStart.h"
#include "TestWorkDir.h"
#include "TManFuncion2.h"
#include "TONDRASIL.h"
#include "app/ProgramVariables.h"
#include "dialogs/WaitWindow.h"
#include "db/ConnectionFile.h"
#include "db/TModulo.h"
#include "operators/OperatorStore.h"
#include "security/SecuritySettings.h"
#include "security/Scramble.h"
#include "signin/WorkingData.h"
#include "qwterm/Emulator.h"
#include "zkwire/ZkCodes.h"
#include "zkwire/ZkTerminalServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QThread>
#include <QProcess>

#include <sys/stat.h>
#include <QSqlQuery>

#include <atomic>
#include <thread>

using namespace velmor;
using namespace velmor::zk;

namespace {

// Runs the agent against a real database and terminals emulated on loopback addresses. A typical
// test registers a terminal, creates an agent, has factivar write the station's row in gfuncion,
// puts an order into cparam and calls fCheckop for one poll. It then reads the outcome from the
// row (ctipfuncion for the state, desfuncion for the reason, cparam for the order still waiting)
// and counts the punches in fmarcas. Tests share the fixture's database, work folder and recorded
// messages. The row must exist before an order is written, since orders are updates of it.
class RemoteAgentTest : public test::DatabaseSuite<RemoteAgentTest> {
public:
    static constexpr const char *kPrefix = "agent";

protected:
    void SetUp() override
    {
        DatabaseSuite::SetUp();
        // A skip in the base's SetUp returns only from that function, so it has to be asked here
        // before the database is used.
        if (IsSkipped())
            return;
        setCurrentProgram(ProgramKind::Agent);
        // In order: the stations with their orders, the punches, the registered terminals and the
        // operators.
        for (const char *t : {"gfuncion", "fmarcas", "zfreloj", "aoperador"})
            test::createTable(*db, QString::fromLatin1(t));
        modulo = std::make_unique<TModulo>();
        zkem.setTimeout(1000);
        ops = std::make_unique<ControllerOperations>(zkem, tqw, progress);
        // The tests call fCheckop themselves, so each knows how many polls have run. With settleMs
        // at zero the agent does not pause between reading a terminal and storing its punches.
        settings.pollMs = 50;
        settings.settleMs = 0;
        // The agent's result files, averi.txt and aver.txt, land in the test's own folder.
        settings.folder = dir.path();
    }

    // Starts a ZK terminal with punches of employee 15 and registers it. Two terminals in one test
    // would hold the same employee at the same times, so a different year keeps their punches
    // apart.
    QString startTerminal(ZkTerminalServer &server, const QString &number, int punches, int year = 2024)
    {
        const QString address = test::startOnLoopback(server);
        server.withStore([punches, year](ZkTerminalStore &s) {
            s.addUser("15", "ANA");
            // Days stop at 28, so the date is valid in every month. Months repeat after 336
            // punches, but the minute then differs: punch 0 is 1 January 00:00 and punch 336 is 1
            // January 00:36. All 501 punches of the largest test are therefore distinct.
            for (int i = 0; i < punches; ++i)
                s.addPunch("15", {year, 1 + i / 28 % 12, 1 + i % 28, i % 24, i % 60, 0});
        });
        registerTerminal(number, address, QStringLiteral("ZK"));
        return address;
    }
    // A QW terminal answering as terminal `number` on its port, with `punches` punches of
    // employee 42.
    // With `zkToo`, a ZK terminal answers at the same address on its own port: the address
    // is one where both are free, for other suites listen on loopback addresses too.
    QString startQwTerminal(qwterm::Emulator &emulator, const QString &number, int punches,
                            ZkTerminalServer *zkToo = nullptr)
    {
        qwtest::quickTimings();
        // The number is read as decimal despite its leading zero: "012" becomes 12.
        qwtest::usualTerminal(emulator, number.toInt());
        // The callback answers whether this address can be used; false means that a port on it was
        // not free.
        const QString address = test::startOnLoopback([&emulator, zkToo](const std::string &a) {
            if (zkToo && !zkToo->start(4370, a))
                return false;
            // A result other than 0 means the emulator is listening, so both terminals are up when
            // there are two.
            if (emulator.listenTcp(kQnPort, a) != 0)
                return true;
            // The ZK terminal already took this address. It is stopped so that it can be started
            // again on another one.
            if (zkToo)
                zkToo->stop();
            return false;
        });
        // The punch's index gives the day of March and the minute past eight, so this holds for at
        // most 31 punches.
        emulator.withModel([punches](qwterm::TerminalModel &m) {
            for (int i = 0; i < punches; ++i)
                m.addAttendance(42, 1, 0, 2024, 3, 1 + i, 8, i, 0);
        });
        registerTerminal(number, address, QStringLiteral("QN"));
        return address;
    }
    // The terminal as the register writes it.
    void registerTerminal(const QString &number, const QString &address, const QString &family)
    {
        // Empty but not null: Qt's SQL layer sends a null string bound to a query as NULL, which
        // is a different value.
        const QString none = QStringLiteral("");
        const TerminalRow row{number, QStringLiteral("T") + number, QStringLiteral("F"), address, family, none, none,
                              family == QLatin1String("QN") ? QStringLiteral("5005") : QStringLiteral("4370"), none};
        // A failed ASSERT leaves only this helper. The test goes on with the address it was given,
        // and the failure is still reported.
        ASSERT_TRUE(PunchStore(*modulo).insertTerminal(row));
    }
    int punchesOf(const QString &device) const
    {
        return db->scalar(QStringLiteral("SELECT COUNT(*) FROM fmarcas WHERE device = '%1'").arg(device)).toInt();
    }
    // The serial decides which row the agent works on, so two agents with one serial share a
    // station. Tests that need other settings change them before calling this.
    std::unique_ptr<RemoteAgent> agent(const QString &serial)
    {
        return std::make_unique<RemoteAgent>(*modulo, *ops, StationIdentity{serial, QStringLiteral("PC-") + serial},
                                             settings);
    }
    QString column(const QString &serial, const char *name) const
    {
        // Rows are keyed by the scrambled serial, so the lookup scrambles it too. A column name
        // cannot be a bound value and goes into the text of the statement.
        return db->scalar(QStringLiteral("SELECT %1 FROM gfuncion WHERE desmachine = '%2'")
                              .arg(QLatin1String(name), ENCRY(serial)))
            .toString();
    }
    void order(const QString &serial, const QString &cparam) const
    {
        QSqlQuery q(db->connection());
        // Values are bound because an order holds line breaks. An UPDATE that matches no row also
        // succeeds, so a station that has not registered would lose its order without a failure
        // here.
        q.prepare(QStringLiteral("UPDATE gfuncion SET cparam = ? WHERE desmachine = ?"));
        q.addBindValue(cparam);
        q.addBindValue(ENCRY(serial));
        ASSERT_TRUE(q.exec());
    }
    int punches() const { return db->scalar(QStringLiteral("SELECT COUNT(*) FROM fmarcas")).toInt(); }

    std::unique_ptr<TModulo> modulo;
    TCZKEM zkem;
    TONDRASIL tqw;
    NoProgress progress;
    std::unique_ptr<ControllerOperations> ops;
    AgentSettings settings;
};

// The name matches the one registerTerminal gives, and the empty operator code means the order
// names no operator.
TerminalGroup zkGroup(const QString &number, const QString &ip)
{
    return {QStringLiteral("ZK"), number, ip, QStringLiteral("T") + number, QString()};
}

} // namespace

TEST_F(RemoteAgentTest, RegistersOnceAndKeepsItsRowAlive)
{
    auto a = agent(QStringLiteral("1111"));
    a->factivar();
    EXPECT_TRUE(a->timer().isActive());
    EXPECT_EQ(column("1111", "codfuncion"), "1");
    EXPECT_EQ(column("1111", "ctipfuncion"), "0");
    EXPECT_EQ(DECRY(column("1111", "cingreso")).trimmed(), "PC-1111");
    // Values the agent would not leave there, so the checks after the poll can pass only if the
    // poll itself writes the row.
    db->exec(QStringLiteral("UPDATE gfuncion SET codfuncion = '0', ctipfuncion = '2'"));
    order("1111", QStringLiteral(" "));
    a->fCheckop();
    EXPECT_EQ(column("1111", "codfuncion"), "1") << "a blank order: only the heartbeat";
    EXPECT_EQ(column("1111", "ctipfuncion"), "0");
    // A second agent with the same serial, as after a restart of the program: it must find the
    // existing row by its key.
    auto again = agent(QStringLiteral("1111"));
    again->factivar();
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM gfuncion")).toInt(), 1) << "the row is updated";
    // Stopping both marks the row as inactive and ends the timer, so no later poll can mark it
    // active again.
    a->fdesactivar();
    EXPECT_EQ(column("1111", "codfuncion"), "0");
    EXPECT_FALSE(a->timer().isActive());
}

// A server the agent cannot read: each poll logs why, not only that something failed.
TEST_F(RemoteAgentTest, APollThatCannotReadTheServerLogsWhy)
{
    auto a = agent(QStringLiteral("1212"));
    a->factivar();
    // Drops whatever the start reported, so that the count below covers the two polls alone.
    boxes.clear();
    db->exec(QStringLiteral("RENAME TABLE gfuncion TO gfuncion_aparte"));
    a->fCheckop();
    // The same failure a second time must be logged again and not be held back as already told.
    a->fCheckop();
    // The table gets its name back before the first ASSERT, which could otherwise end the test
    // with the table still renamed.
    db->exec(QStringLiteral("RENAME TABLE gfuncion_aparte TO gfuncion"));
    ASSERT_EQ(boxes.boxes().size(), 2u) << "one line a poll";
    for (const auto &box : boxes.boxes()) {
        EXPECT_TRUE(box.text.startsWith(QStringLiteral("No se pudo leer la estacion en el servidor: "))) << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(QStringLiteral("gfuncion"))) << "the server's reason: " << box.text.toStdString();
    }
    boxes.clear();
    // One good poll is enough to recover: the heartbeat is written without registering again, and
    // nothing is logged.
    a->fCheckop();
    EXPECT_EQ(boxes.boxes().size(), 0u);
    EXPECT_EQ(column("1212", "codfuncion"), "1");
}

TEST_F(RemoteAgentTest, DownloadOrdersOfTwoStationsBringEachPunchOnce)
{
    ZkTerminalServer first, second;
    // One more than the 500 rows that go into one insert, so the download needs a second statement
    // with a single row.
    const QString ip1 = startTerminal(first, QStringLiteral("001"), 501);
    const QString ip2 = startTerminal(second, QStringLiteral("002"), 3, 2025);
    auto a = agent(QStringLiteral("2001"));
    auto b = agent(QStringLiteral("2002"));
    a->factivar();
    b->factivar();
    const QString one = buildStationOrder(QStringLiteral("DESC"), {zkGroup("001", ip1)});
    order("2001", one);
    a->fCheckop();
    EXPECT_EQ(punches(), 501) << "500 and 1 rows";
    EXPECT_EQ(column("2001", "ctipfuncion"), "2");
    // A single blank is the mark of an order that has been taken off the row.
    EXPECT_EQ(column("2001", "cparam"), " ");
    QFile aver(dir.file("aver.txt"));
    ASSERT_TRUE(aver.open(QIODevice::ReadOnly));
    // Each row of the statement opens with a bracket and a quote, so counting that pair counts
    // rows. A count of 1 shows that the file holds the second statement, not the first.
    EXPECT_EQ(aver.readAll().count("('"), 1) << "the last statement holds the 501st row";
    EXPECT_TRUE(QFile::exists(dir.file("averi.txt")));

    // "Descargar Todos" as the panel writes it: both stations, the first terminal again.
    const QString both = downloadOrder(stationListLine("ZK", "001", ip1, "T001") + "\r\n" +
                                           stationListLine("ZK", "002", ip2, "T002"),
                                       QString());
    // Both stations fetch both terminals. The first station adds only the 3 punches of terminal
    // 002 to its 501, and the second finds all 504 already stored.
    order("2001", both);
    order("2002", both);
    a->fCheckop();
    b->fCheckop();
    EXPECT_EQ(punches(), 504) << "punches already there are not duplicated";
    EXPECT_EQ(column("2002", "ctipfuncion"), "2");
    // The finished state lasts until the station's next poll, which gives the panel time to show
    // it.
    a->fCheckop();
    EXPECT_EQ(column("2001", "ctipfuncion"), "0") << "idle again at the next poll";
}

TEST_F(RemoteAgentTest, FinishingClearsOnlyTheOrderThatRan)
{
    auto a = agent(QStringLiteral("3001"));
    a->factivar();
    // The store is called directly, which makes it possible to finish an order other than the one
    // in the row, as happens when the panel writes a new order during a run.
    StationStore store(*modulo);
    const QString cDevice = ENCRY(QStringLiteral("3001"));
    order("3001", QStringLiteral("DESCqueued-during-the-run"));
    // The order that ran is compared with the one in the row. They differ, so the state is written
    // but the queued order stays; the call still counts as a success.
    EXPECT_TRUE(store.finishOrder(cDevice, QStringLiteral("DESCthe-one-that-ran"), stationstate::Finished, {}));
    EXPECT_EQ(column("3001", "cparam"), "DESCqueued-during-the-run");
    EXPECT_EQ(column("3001", "ctipfuncion"), stationstate::Finished);
    // Now the texts are equal, and cparam is blanked.
    EXPECT_TRUE(store.finishOrder(cDevice, QStringLiteral("DESCqueued-during-the-run"), stationstate::Finished, {}));
    EXPECT_EQ(column("3001", "cparam"), " ");
}

TEST_F(RemoteAgentTest, FailuresAreShownAndNothingIsLostOrDuplicated)
{
    // One terminal and one agent go through all the failures in turn, so each step also shows that
    // the one before left nothing behind.
    ZkTerminalServer terminal;
    const QString ip = startTerminal(terminal, QStringLiteral("004"), 200);
    auto a = agent(QStringLiteral("4001"));
    a->factivar();

    // An order naming a terminal that is not registered: refused, nothing contacted.
    order("4001", buildStationOrder(QStringLiteral("DESC"), {zkGroup("099", QStringLiteral("127.0.0.99"))}));
    // A refused order is still taken off the row. If it stayed, every poll would refuse it again.
    a->fCheckop();
    EXPECT_EQ(column("4001", "ctipfuncion"), stationstate::Failed);
    EXPECT_TRUE(column("4001", "desfuncion").contains(QStringLiteral("no registrado"))) << column("4001", "desfuncion").toStdString();
    EXPECT_EQ(column("4001", "cparam"), " ");
    EXPECT_EQ(punches(), 0);

    // An operator code that is not an operator.
    TerminalGroup withOperator = zkGroup("004", ip);
    // The terminal is registered and reachable, so only the operator can be the reason for the
    // refusal.
    withOperator.operatorCode = QStringLiteral("NADIE");
    order("4001", buildStationOrder(QStringLiteral("DESC"), {withOperator}));
    a->fCheckop();
    EXPECT_EQ(column("4001", "ctipfuncion"), stationstate::Failed);
    EXPECT_EQ(punches(), 0);

    // A terminal that drops the connection in the middle of its log.
    terminal.addFault({FaultKind::Drop, cmd::DATA_RDY});
    // The connection drops when the terminal announces its data, after the download has begun.
    order("4001", buildStationOrder(QStringLiteral("DESC"), {zkGroup("004", ip)}));
    a->fCheckop();
    EXPECT_EQ(column("4001", "ctipfuncion"), stationstate::Failed) << "never shown as finished";
    // The reason starts with the terminal's number, which tells the terminals of a longer order
    // apart.
    EXPECT_TRUE(column("4001", "desfuncion").startsWith(QStringLiteral("004: ")));
    // Nothing of an interrupted log is stored. The terminal keeps its punches, and the next order
    // can read them all.
    EXPECT_EQ(punches(), 0);

    // The database refuses the punches: they stay with the agent, the order stays until
    // they are in, and the next poll brings them once.
    db->exec(QStringLiteral("CREATE TRIGGER agent_refuses BEFORE INSERT ON fmarcas FOR EACH ROW"
                            " SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'"));
    const QString download = buildStationOrder(QStringLiteral("DESC"), {zkGroup("004", ip)});
    order("4001", download);
    a->fCheckop();
    // All 200 were read from the terminal, and the agent holds them in memory because the trigger
    // refuses every insert.
    EXPECT_EQ(a->pendingPunches(), 200);
    EXPECT_EQ(column("4001", "cparam"), download) << "not finished while its punches wait";
    db->exec(QStringLiteral("DROP TRIGGER agent_refuses"));
    // With the trigger gone, a poll stores the held punches and only then finishes the order.
    a->fCheckop();
    EXPECT_EQ(a->pendingPunches(), 0);
    EXPECT_EQ(punches(), 200);
    EXPECT_EQ(column("4001", "ctipfuncion"), stationstate::Finished);
    EXPECT_EQ(column("4001", "cparam"), " ");
    // The order is gone and nothing is held, so a further poll must add nothing.
    a->fCheckop();
    EXPECT_EQ(punches(), 200);
}

TEST_F(RemoteAgentTest, AnOrderWhoseChecksCannotBeReadWaitsForTheDatabase)
{
    ZkTerminalServer terminal;
    const QString ip = startTerminal(terminal, QStringLiteral("004"), 20);
    test::createTable(*db, QStringLiteral("csystem"));
    // ANA has to be a valid operator: the second case must succeed once the table can be read
    // again.
    ASSERT_TRUE(OperatorStore(*modulo).save({QStringLiteral("ANA"), QStringLiteral("ANA"), QStringLiteral("A"), {}, {}, {}},
                                            QStringLiteral("clave"), true, {}));
    auto a = agent(QStringLiteral("4101"));
    a->factivar();

    // A table the checks of an order read cannot be read: that says nothing about the
    // terminal or the operator, so the order is neither refused nor run.
    struct Case {
        const char *table;
        const char *operatorCode;
    };
    // The first case names no operator, so the unreadable terminal table is what holds it up. The
    // second names ANA, which makes the agent look in the operator table.
    const Case cases[] = {{"zfreloj", ""}, {"aoperador", "ANA"}};
    const QString signedIn = globals().COPERADOR; // a group's operator becomes the program's
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        TerminalGroup group = zkGroup("004", ip);
        group.operatorCode = QString::fromLatin1(c.operatorCode);
        const QString download = buildStationOrder(QStringLiteral("DESC"), {group});
        order("4101", download);
        const QString table = QString::fromLatin1(c.table);
        db->exec(QStringLiteral("RENAME TABLE %1 TO %1_away").arg(table));
        // The terminal's record of frames grows across both cases, so the test compares counts and
        // does not expect an empty list.
        const size_t framesBefore = terminal.frames().size();
        a->fCheckop();
        // EXPECT is used while the table is renamed: a failed ASSERT would leave before the table
        // gets its name back.
        EXPECT_EQ(column("4101", "cparam"), download) << "the order stays";
        // The state may still be the one the previous case left, so the check rules out only a
        // refusal.
        EXPECT_NE(column("4101", "ctipfuncion"), stationstate::Failed) << column("4101", "desfuncion").toStdString();
        EXPECT_EQ(terminal.frames().size(), framesBefore) << "nothing was contacted";

        db->exec(QStringLiteral("RENAME TABLE %1_away TO %1").arg(table));
        a->fCheckop();
        EXPECT_EQ(column("4101", "ctipfuncion"), stationstate::Finished) << column("4101", "desfuncion").toStdString();
        EXPECT_EQ(column("4101", "cparam"), " ");
        // The second case downloads the same 20 punches again, and the total must not grow.
        EXPECT_EQ(punches(), 20);
    }
    globals().COPERADOR = signedIn;
}

TEST_F(RemoteAgentTest, ThePanelsOrderForAQwAndAZkTerminalBringsThePunchesOfBoth)
{
    // Different counts, 4 and 3, show which terminal's punches are missing if only one is read.
    qwterm::Emulator qw;
    ZkTerminalServer zk;
    startQwTerminal(qw, QStringLiteral("012"), 4);
    startTerminal(zk, QStringLiteral("001"), 3);
    auto a = agent(QStringLiteral("6001"));
    a->factivar();

    // The operator gives the station both terminals and orders its download.
    globals().ARELOJES = loadTerminals(*modulo);
    {
        TManFuncion2 panel;
        // The panel offers terminals from the program's list, which is why the list is filled
        // before the panel is created.
        ASSERT_TRUE(panel.loaded());
        ASSERT_EQ(panel.dispositivos()->count(), 2);
        // The agent above registered the only station, so it stands in row 0.
        test::orderEveryOfferedTerminal(panel, 0);
    }
    // The list belongs to the whole program. Clearing it keeps it from later tests, and the agent
    // then works from the order and the register alone.
    globals().ARELOJES.clear();
    // A blank order would make the next poll a plain heartbeat, and the checks after it would fail
    // without showing that the panel wrote nothing.
    ASSERT_NE(column("6001", "cparam").trimmed(), "");

    a->fCheckop();
    EXPECT_EQ(column("6001", "ctipfuncion"), stationstate::Finished) << column("6001", "desfuncion").toStdString();
    EXPECT_EQ(punchesOf(QStringLiteral("012")), 4) << "the QW terminal on its own port";
    EXPECT_EQ(punchesOf(QStringLiteral("001")), 3);
}

TEST_F(RemoteAgentTest, AnOrderWhoseFamilyIsNotTheTerminalsIsRefused)
{
    // A ZK terminal also answers at the QW terminal's address: an order that took the QW
    // terminal for a ZK one would file that terminal's punches under number 012.
    qwterm::Emulator qw;
    ZkTerminalServer impostor, zk;
    const QString qwIp = startQwTerminal(qw, QStringLiteral("012"), 4, &impostor);
    ASSERT_FALSE(qwIp.isEmpty());
    // One punch is enough to show the mistake: if the agent took the QW terminal for a ZK one,
    // this punch would appear in fmarcas.
    impostor.withStore([](ZkTerminalStore &s) { s.addPunch("15", {2024, 1, 1, 8, 0, 0}); });
    const QString zkIp = startTerminal(zk, QStringLiteral("001"), 3);
    auto a = agent(QStringLiteral("6101"));
    a->factivar();

    struct Case {
        const char *name;
        TerminalGroup group;
    };
    // The family must match the register exactly. Unlike the verb, which is accepted in lower
    // case, "zk" is refused, and so is an empty family.
    const Case cases[] = {
        {"ZK order for a QW terminal", {"ZK", "012", qwIp, "T012", ""}},
        {"QN order for a ZK terminal", {"QN", "001", zkIp, "T001", ""}},
        {"an order without a family", {"", "001", zkIp, "T001", ""}},
        {"lower case", {"zk", "001", zkIp, "T001", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        order("6101", buildStationOrder(QStringLiteral("DESC"), {c.group}));
        // The refusal comes from comparing the order with the register, before a connection is
        // opened.
        a->fCheckop();
        EXPECT_EQ(column("6101", "ctipfuncion"), stationstate::Failed);
        EXPECT_TRUE(column("6101", "desfuncion").contains(QStringLiteral("familia"))) << column("6101", "desfuncion").toStdString();
        EXPECT_EQ(column("6101", "cparam"), " ");
        EXPECT_EQ(punches(), 0);
    }
    // Checked once after all the cases: the first points at the address the impostor shares, the
    // other three at the ZK terminal.
    EXPECT_TRUE(impostor.frames().empty()) << "nothing was contacted";
    EXPECT_TRUE(zk.frames().empty());
}

TEST_F(RemoteAgentTest, AStoppedAgentsStationWaitsUntilTheAgentIsBack)
{
    auto a = agent(QStringLiteral("7001"));
    a->factivar();
    // Otherwise the real timer could add a poll during the minutes in which the agent is meant to
    // be stopped.
    a->timer().stop(); // its polls come from the simulated clock below

    // Ten minutes of the panel's 3-second ticks. The agent polls every 30 s, except from
    // minute 2 to minute 6, when it is stopped.
    const QDateTime start = QDateTime::currentDateTime();
    QDateTime now = start;
    TManFuncion2 panel;
    ASSERT_TRUE(panel.loaded());
    // The clock reads the variable by reference, so changing it in the loop moves the panel's time
    // without waiting.
    panel.setClock([&now] { return now; });
    panel.view()->selectRow(0);
    // Seconds since the start. Margin and check together take 57 s, so 60 s after the stop the
    // station must show as waiting.
    constexpr int stopAt = 120, backAt = 360, end = 600;
    // A stopped agent misses the poll after the panel's last reset: its station shows
    // waiting once the panel's margin (45 s) and one check (12 s) have passed, and from
    // then on, until the agent polls again.
    constexpr int waitingBy = stopAt + 60;
    // Mismatches are collected with their times, so a failure shows the whole stretch that was
    // wrong and not just its first tick.
    QStringList wrong;
    for (int t = 3; t <= end; t += 3) {
        now = start.addSecs(t);
        // The poll due at second 120 is already missed, which makes the one at 90 the last before
        // the gap. The poll at 360 is made again.
        const bool alive = t < stopAt || t >= backAt;
        // 30 is a multiple of the 3-second tick, so every poll falls on a tick. It runs before the
        // panel looks, so at second 360 the panel must already show the station as active.
        if (alive && t % 30 == 0)
            a->fCheckop();
        panel.tick();
        const QString shown = panel.grid()->item(0, 1)->text();
        if (t >= stopAt && t < waitingBy)
            continue; // it may still count as live
        // The text for an active station ends in a blank, and the comparison is exact.
        const QString expected = alive ? QStringLiteral("Activado ") : QStringLiteral("En espera");
        if (shown != expected)
            wrong << QStringLiteral("%1 s: %2").arg(t).arg(shown);
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QStringLiteral(", ")).toStdString();
}

TEST_F(RemoteAgentTest, EachPunchsEmployeeCodeIsCheckedAsTheMainDownloadChecksIt)
{
    qwterm::Emulator qw;
    const QString ip = startQwTerminal(qw, QStringLiteral("012"), 3);
    // A user number too wide for the 8 columns of its line.
    qw.withModel([](qwterm::TerminalModel &m) { m.addAttendance(123456789, 1, 0, 2024, 3, 20, 9, 0, 0); });
    // The terminal now holds four punches: three of employee 42 and one whose nine-digit number
    // cannot be written in its column.
    auto a = agent(QStringLiteral("8001"));
    a->factivar();
    order("8001", buildStationOrder(QStringLiteral("DESC"), {{"QN", "012", ip, "T012", ""}}));
    a->fCheckop();

    // The punches the main download takes from the text the agent read.
    QFile averi(dir.file("averi.txt"));
    ASSERT_TRUE(averi.open(QIODevice::ReadOnly));
    const QStringList lines = decodeResultText(averi.readAll()).split(QStringLiteral("\r\n"));
    // Asterisks stand where the number did not fit. Without such a line the test would not touch
    // the case it is for.
    ASSERT_TRUE(lines.join(QString()).contains(QStringLiteral("********")));
    // The punch that cannot be stored is counted and reported under its terminal's number, and the
    // other three are stored all the same.
    EXPECT_TRUE(boxes.has(QStringLiteral("1 marcaciones del equipo 012 no se pueden grabar "
                                         "(1 codigo de usuario no valido); quedan en el reloj")));
    QStringList taken;
    // downloadLine gives nothing for a line it does not accept, so the line of asterisks leaves no
    // entry.
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (const auto punch = downloadLine(lines[i], QStringLiteral("012")))
            taken << punch->code + ' ' + punch->date + ' ' + punch->time;
    EXPECT_EQ(taken.size(), 3);

    // Sorting by date and time gives the order of the file, as the valid punches fall on 1, 2 and
    // 3 March. Comparing whole texts also checks that the code is stored in the form the main
    // download uses.
    QSqlQuery stored(db->connection());
    ASSERT_TRUE(stored.exec(QStringLiteral("SELECT CONCAT(codperson,' ',fecha,' ',hora) FROM fmarcas ORDER BY fecha, hora")));
    QStringList rows;
    while (stored.next())
        rows << stored.value(0).toString();
    EXPECT_EQ(rows, taken);
}

// A terminal's download runs under the wait window that names the terminal: number in
// width 10, family and address. What the download says comes up under it.
TEST_F(RemoteAgentTest, TheDownloadRunsUnderTheWaitWindowThatNamesTheTerminal)
{
    qwterm::Emulator qw;
    const QString ip = startQwTerminal(qw, QStringLiteral("012"), 1);
    // A user number too wide for its line: the download says so while it runs.
    qw.withModel([](qwterm::TerminalModel &m) { m.addAttendance(123456789, 1, 0, 2024, 3, 20, 9, 0, 0); });
    QStringList waits;
    // Runs at the moment a message is reported, so it sees whether the wait window is open while
    // the download is still going on.
    boxes.setOnBox([&waits](const test::RecordedMessage &) {
        waits << (waitWindow() ? waitWindow()->text() : QStringLiteral("no wait window"));
    });
    auto a = agent(QStringLiteral("8002"));
    a->factivar();
    order("8002", buildStationOrder(QStringLiteral("DESC"), {{"QN", "012", ip, "T012", ""}}));
    a->fCheckop();
    // The callback refers to a variable of this test, while the recorder belongs to the fixture
    // and outlives it.
    boxes.setOnBox({});
    ASSERT_FALSE(waits.isEmpty());
    // The number is padded on the left to ten places: seven blanks and "012".
    EXPECT_EQ(waits.first(), QStringLiteral("Descargando Marcaciones de Equipo Nº : ") + QStringLiteral("       012")
                                 + QStringLiteral(" QN ") + ip);
    EXPECT_EQ(waitWindow(), nullptr) << "closed once the download is over";
}

TEST_F(RemoteAgentTest, AnOrderHeldWhileTheServerRestartsCompletesOnceItIsBack)
{
    // A server of this test alone, killed while the agent holds the punches of an order it
    // has just read and is about to store.
    test::PrivateServer server;
    ASSERT_TRUE(server.running()) << server.failure().toStdString();
    test::TestDatabase own(QStringLiteral("restart"), server.address());
    for (const char *t : {"gfuncion", "fmarcas", "zfreloj", "aoperador"})
        test::createTable(own, QString::fromLatin1(t));
    // The connection file must name the private server before the new TModulo is created, so that
    // the agent works there and not on the suite's database.
    own.writeConnectionFile();
    // startTerminal registers through this object, so the terminal goes into the private server's
    // tables as well.
    modulo = std::make_unique<TModulo>();
    ZkTerminalServer terminal;
    const QString ip = startTerminal(terminal, QStringLiteral("004"), 200);
    // Leaves three seconds in which the terminal has been read and nothing is stored yet; the
    // server is killed in that gap.
    settings.settleMs = 3000; // the agent's wait between reading the terminal and storing
    auto a = agent(QStringLiteral("9001"));
    a->factivar();
    // Hides the fixture's function of the same name, which would read the suite's database. The
    // order is written by hand below for the same reason.
    auto column = [&own](const char *name) {
        return own.scalar(QStringLiteral("SELECT %1 FROM gfuncion WHERE desmachine = '%2'")
                              .arg(QLatin1String(name), ENCRY(QStringLiteral("9001"))))
            .toString();
    };
    const QString download = buildStationOrder(QStringLiteral("DESC"), {zkGroup("004", ip)});
    {
        QSqlQuery q(own.connection());
        q.prepare(QStringLiteral("UPDATE gfuncion SET cparam = ? WHERE desmachine = ?"));
        q.addBindValue(download);
        q.addBindValue(ENCRY(QStringLiteral("9001")));
        ASSERT_TRUE(q.exec());
    }

    // The server dies once the terminal's text is written, while the agent waits.
    std::atomic<bool> killed{false};
    // Taken before the thread starts, so the thread needs only the number and never touches the
    // server object.
    const qint64 pid = server.pid();
    const QString readText = dir.file(QStringLiteral("averi.txt"));
    std::thread killer([&] {
        // Waits up to 30 seconds, 3000 times 10 ms, so a download that never writes its file
        // cannot hang the test.
        for (int i = 0; i < 3000 && !QFile::exists(readText); ++i)
            QThread::msleep(10);
        if (QFile::exists(readText)) {
            test::PrivateServer::killFromAnyThread(pid);
            killed = true;
        }
    });
    a->fCheckop();
    // Joined before any ASSERT: leaving the test with the thread still joinable would end the
    // whole test program.
    killer.join();
    ASSERT_TRUE(killed);
    // The order was read in full and its storing failed, so the 200 punches exist in the agent as
    // well as in the terminal.
    EXPECT_EQ(a->pendingPunches(), 200) << "kept while there is no server";

    server.kill();
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    // The test's own connection died with the server and must be opened again before it can read
    // the results.
    own.reopen();
    // Up to three polls, since the first ones may be spent on getting the connection back. The
    // loop ends early once nothing is held and the order is cleared.
    for (int poll = 0; poll < 3 && (a->pendingPunches() > 0 || column("cparam") != " "); ++poll)
        a->fCheckop();
    EXPECT_EQ(a->pendingPunches(), 0);
    EXPECT_EQ(own.scalar(QStringLiteral("SELECT COUNT(*) FROM fmarcas")).toInt(), 200);
    EXPECT_EQ(column("ctipfuncion"), stationstate::Finished);
    EXPECT_EQ(column("cparam"), " ");
    // Cleared by hand, so the value 1 afterwards can only come from a new poll.
    own.exec(QStringLiteral("UPDATE gfuncion SET codfuncion = '0'"));
    a->fCheckop();
    EXPECT_EQ(column("codfuncion"), "1") << "the heartbeat again";
}

namespace {

// A PC of its own for one agent process: a working folder with the installation's
// secrets, the connection file and the agent's settings, and a runtime folder for its
// single-instance lock.
struct AgentPc {
    QString folder;
    QString runtime;
    // Destroying a QProcess kills a program that is still running, so a failed ASSERT does not
    // leave an agent behind.
    QProcess process;
};

void preparePc(AgentPc &pc, const QString &root, const QString &serial)
{
    pc.folder = root + "/pc-" + serial;
    pc.runtime = pc.folder + "/run";
    // Also creates the PC's folder, which is the parent of the runtime folder.
    QDir().mkpath(pc.runtime);
    // A runtime folder is expected to be open to its owner alone.
    QFile::setPermissions(pc.runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Both files must already be in the root folder: the copies let the agent reach the same
    // server and scramble its keys as the test does.
    for (const QString &file : {QString::fromLatin1(kSettingsFileName), QString::fromLatin1(kConnectionFileName)})
        QFile::copy(root + "/" + file, pc.folder + "/" + file);
    QFile ini(pc.folder + "/velnremote.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The one argument fills both places: for 5001 the serial is 5001 and the name PC-5001. Short
    // intervals keep the real program's polls quick.
    ini.write(QStringLiteral("[estacion]\nserie=%1\nnombre=PC-%1\n[agente]\nsondeo=100\nespera=1\n").arg(serial).toLatin1());
}

void startAgent(AgentPc &pc)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELNREMOTE_NO_WINDOW"), QStringLiteral("1"));
    // Each PC has its own runtime folder and so its own lock. With a shared one, the second agent
    // would end at once with code 1.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), pc.runtime);
    pc.process.setProcessEnvironment(env);
    pc.process.setWorkingDirectory(pc.folder);
    // The agent's error output appears among the test's own, where it helps to explain a failure.
    pc.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Returns before the agent has registered, so callers wait for its row in the database.
    pc.process.start(QStringLiteral(VELNREMOTE_PATH), {QStringLiteral("1")});
}

// Asks the condition every 50 ms until it holds or the time is up. It asks before the first pause,
// so a condition already met costs no wait, and false means that the time ran out.
template <typename Done>
bool waitFor(Done done, int ms = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QThread::msleep(50);
    }
    return true;
}

} // namespace

TEST_F(RemoteAgentTest, TwoAgentProgramsOnTwoPcsCarryOutThePanelsOrders)
{
    const auto security = ensureSecuritySettings(dir.file(QString::fromLatin1(kSettingsFileName)));
    ASSERT_TRUE(security);
    // The test must scramble with the same secrets as the agents, whose copies come from this
    // file; otherwise its lookups by serial would find no row.
    setCurrentSecurity(*security);
    db->writeConnectionFile();
    ZkTerminalServer first, second;
    const QString ip1 = startTerminal(first, QStringLiteral("011"), 30);
    const QString ip2 = startTerminal(second, QStringLiteral("012"), 20, 2025);
    AgentPc a, b;
    preparePc(a, dir.path(), QStringLiteral("5001"));
    preparePc(b, dir.path(), QStringLiteral("5002"));
    startAgent(a);
    startAgent(b);
    // Orders are updates, so both rows must be there first. An order written earlier would change
    // no row and be lost silently.
    ASSERT_TRUE(waitFor([&] { return db->scalar("SELECT COUNT(*) FROM gfuncion WHERE codfuncion = '1'").toInt() == 2; }))
        << "both stations register";
    EXPECT_EQ(DECRY(column("5002", "cingreso")).trimmed(), "PC-5002");

    order("5001", downloadOrder(stationListLine("ZK", "011", ip1, "T011"), QString()));
    order("5002", downloadOrder(stationListLine("ZK", "012", ip2, "T012"), QString()));
    // Both orders hold text when the wait starts, so a blank means the agent has dealt with them.
    // A refused order is blanked too, which is why the punches are counted next: 30 and 20.
    EXPECT_TRUE(waitFor([&] { return column("5001", "cparam") == " " && column("5002", "cparam") == " "; }));
    EXPECT_EQ(punches(), 50) << "each punch once";
    EXPECT_TRUE(QFile::exists(a.folder + "/averi.txt"));
    EXPECT_TRUE(QFile::exists(b.folder + "/aver.txt"));
    for (AgentPc *pc : {&a, &b}) {
        pc->process.kill();
        // Waits for the process to be gone before the folder it works in is removed.
        pc->process.waitForFinished(5000);
    }
}

TEST_F(RemoteAgentTest, ASecondAgentOnThePcEndsAtOnce)
{
    // The PC of this test alone: its own runtime folder holds the lock.
    const QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
    const QString runtime = dir.file("run");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    InstanceLock held;
    const bool acquired = held.acquire();
    // Put back before the ASSERT, so that later tests do not inherit this folder even if the lock
    // was not acquired.
    qputenv("XDG_RUNTIME_DIR", previous);
    ASSERT_TRUE(acquired);
    QProcess second;
    second.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELNREMOTE_NO_WINDOW"), QStringLiteral("1"));
    // The same folder as the held lock, which makes the new process an agent on the same PC.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(VELNREMOTE_PATH), {QStringLiteral("1")});
    // Only a process that gives up by itself passes: an agent that began its work would still be
    // running when the 20 seconds are over.
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 1) << "the lock shared with velcontroler is held";
}

// Started with both settings files readable by everyone (an older installation, a copy),
// the unattended program makes them private, as the main program does, and says so once,
// in one line each of its log.
TEST(AgentStart, BothSettingsFilesAreMadePrivateAndToldInTheLog)
{
    // The steps and checks are in a helper that takes the program, its arguments and the name of
    // the log to read.
    test::expectSettingsFilesMadePrivateAtStart(QStringLiteral(VELNREMOTE_PATH), {QStringLiteral("0")}, QStringLiteral("velnremote.log"));
}
