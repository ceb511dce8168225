// The main program's runController, the real velcontroler program and an emulated ZK
// terminal on its loopback address, compared byte by byte in "data.vel".

#include "ControllerOperations.h"
#include "InstanceLock.h"
#include "LoopbackTerminal.h"
#include "RecordingMessages.h"
#include "ResultFile.h"
#include "RunController.h"
#include "SettingsFilesAtStart.h"
#include "TestWorkDir.h"
#include "dialogs/WaitWindow.h"
#include "db/ConnectionFile.h"
#include "security/SecuritySettings.h"
#include "zkwire/ZkCodes.h"
#include "qwterm/Emulator.h"
#include "vemlink/LinkFrames.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace velmor;
using namespace velmor::zk;

namespace {

class RunControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The controller reads the same installation secrets from the folder it runs in,
        // and takes its single-instance lock in a runtime folder of this test alone.
        const auto settings = ensureSecuritySettings(dir.file(QString::fromLatin1(kSettingsFileName)));
        ASSERT_TRUE(settings);
        setCurrentSecurity(*settings);
        previousRuntime = qgetenv("XDG_RUNTIME_DIR");
        QDir().mkpath(dir.file("run"));
        QFile::setPermissions(dir.file("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir.file("run").toLocal8Bit());
        address = test::startOnLoopback(server);
        ASSERT_FALSE(address.isEmpty());
        options.program = QStringLiteral(VELCONTROLER_PATH);
    }

    void TearDown() override
    {
        if (previousRuntime.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", previousRuntime);
    }

    // The QW terminal's port is fixed: each emulator gets an address of its own.
    static QString listenOnQnPort(qwterm::Emulator &emulator)
    {
        return test::startOnLoopback([&](const std::string &a) { return emulator.listenTcp(kQnPort, a) != 0; });
    }

    ControllerBlock block(const QString &ip, const QString &family = QStringLiteral("ZK")) const
    {
        ControllerBlock b;
        b.version = QStringLiteral("Velmor Duv - 4.0.0.13 ");
        b.title1 = QStringLiteral("EMPRESA DEMO");
        b.family = family;
        b.number = QStringLiteral("007");
        b.ip = ip;
        b.name = QStringLiteral("PUERTA");
        return b;
    }

    QByteArray resultBytes() const
    {
        QFile file(resultFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no data.vel>");
    }

    test::TestWorkDir dir;
    test::RecordingMessages messages;
    ZkTerminalServer server;
    QString address;
    QByteArray previousRuntime;
    ControllerRunOptions options;
};

} // namespace

TEST_F(RunControllerTest, DownloadOfOnePunch)
{
    server.withStore([](ZkTerminalStore &s) {
        s.addUser("15", "ANA");
        s.addPunch("15", {2024, 12, 31, 23, 59, 58});
    });
    const ControllerResult result = runController(verb::DESC, block(address), options);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(resultBytes(), QByteArray("\r\n00000015 - 2024-12-31 - 23:59:58 - 007\x1A"));
    EXPECT_EQ(result.text, "\r\n00000015 - 2024-12-31 - 23:59:58 - 007");
    EXPECT_TRUE(messages.boxes().isEmpty());
}

TEST_F(RunControllerTest, TheCallersWorkDuringThePauseRunsOnceTheControllerHasEnded)
{
    server.withStore([](ZkTerminalStore &s) { s.addPunch("15", {2024, 12, 31, 23, 59, 58}); });
    int runs = 0;
    QByteArray seen;
    options.duringPause = [&] {
        ++runs;
        seen = resultBytes(); // the controller has written its file and ended
    };
    const ControllerResult result = runController(verb::DESC, block(address), options);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(seen, QByteArray("\r\n00000015 - 2024-12-31 - 23:59:58 - 007\x1A"));
    EXPECT_EQ(result.text, "\r\n00000015 - 2024-12-31 - 23:59:58 - 007");

    runs = 0;
    options.resultWaitMs = 300;
    EXPECT_FALSE(runController(verb::DESC, block(QStringLiteral("")), options).ok);
    EXPECT_EQ(runs, 1); // also when no result comes
}

TEST_F(RunControllerTest, DownloadOfAnEmptyLogIsTheEndOfFileByteAlone)
{
    ASSERT_TRUE(runController(verb::DESC, block(address), options).ok);
    EXPECT_EQ(resultBytes(), QByteArray("\x1A"));
}

TEST_F(RunControllerTest, LowerCaseVerbIsAccepted)
{
    server.withStore([](ZkTerminalStore &s) { s.addPunch("3", {2024, 1, 2, 3, 4, 5}); });
    ASSERT_TRUE(runController(QStringLiteral("desc"), block(address), options).ok);
    EXPECT_EQ(resultBytes(), QByteArray("\r\n00000003 - 2024-01-02 - 03:04:05 - 007\x1A"));
}

TEST_F(RunControllerTest, UserWithACard)
{
    server.withStore([](ZkTerminalStore &s) { s.addUser("42", "MARIA", 1234567); });
    ASSERT_TRUE(runController(verb::TARJ, block(address), options).ok);
    EXPECT_EQ(resultBytes(), QByteArray("\r\n00000042   MARIA                  1234567        \x1A"));
}

TEST_F(RunControllerTest, AUserNumberThatDoesNotFitItsColumnsFollowsTheUsersLineWhole)
{
    server.withStore([](ZkTerminalStore &s) {
        s.addUser("123456789", "MARIA", 1234567);
        s.addUser("12A", "LUIS");
    });
    ASSERT_TRUE(runController(verb::TARJ, block(address), options).ok);
    EXPECT_EQ(resultBytes(), QByteArray("\r\n********   MARIA                  1234567         - 123456789"
                                        "\r\n********   LUIS                   0               - 12A\x1A"));
}

// The terminal's own id follows a user's line where the 8 columns do not give it back:
// "007" and "7" are two users, "000000123" is not "123".
TEST_F(RunControllerTest, AUsersOwnIdThatTheColumnsDoNotGiveBackFollowsTheLine)
{
    server.withStore([](ZkTerminalStore &s) {
        s.addUser("007", "SIETECERO");
        s.addUser("7", "SIETE");
        s.addUser("000000123", "CIENTO", 55);
        s.addUser("0", "CERO");
    });
    ASSERT_TRUE(runController(verb::TARJ, block(address), options).ok);
    EXPECT_EQ(resultBytes(), QByteArray("\r\n00000007   SIETECERO              0               - 007"
                                        "\r\n00000007   SIETE                  0              "
                                        "\r\n00000123   CIENTO                 55              - 000000123"
                                        "\r\n00000000   CERO                   0              \x1A"));
}

TEST_F(RunControllerTest, TerminalTest)
{
    server.withStore([](ZkTerminalStore &s) { addDemoData(s, 2, 3); });
    ASSERT_TRUE(runController(verb::RELO, block(address), options).ok);
    EXPECT_EQ(resultBytes(), QByteArray("EMU4370A000001\r\n         0\r\n         3\r\n      3000\r\n         2"
                                        "\r\n      3000\r\n     99997\r\n         0\r\n         0\x1A"));
}

TEST_F(RunControllerTest, ClockBesideThePc)
{
    ASSERT_TRUE(runController(verb::SINC, block(address), options).ok);
    const QByteArray bytes = resultBytes();
    EXPECT_TRUE(QRegularExpression("^\\d\\d-\\d\\d-\\d{4}\r\n\\d\\d:\\d\\d:\\d\\d\r\n\\d\\d/\\d\\d/\\d{4}\r\n"
                                   "\\d\\d:\\d\\d:\\d\\d\x1A$")
                    .match(QString::fromLatin1(bytes))
                    .hasMatch())
        << bytes.toStdString();
}

TEST_F(RunControllerTest, UnreachableTerminalForEachVerb)
{
    const QString away = test::silentLoopbackAddress();
    struct Case {
        QString verbName;
        QByteArray expected;
    };
    for (const Case &c : {Case{verb::DESC, "NO SE PUDO CONECTAR\x1A"}, Case{verb::TARJ, "NO SE PUDO CONECTAR\x1A"},
                          Case{verb::SINC, "\x1A"}, Case{verb::RELO, "NOCONEX \x1A"}}) {
        ASSERT_TRUE(runController(c.verbName, block(away), options).ok) << c.verbName.toStdString();
        EXPECT_EQ(resultBytes(), c.expected) << c.verbName.toStdString();
    }
}

// The controller's exit tells a run that failed from one that did, whatever its result
// file holds: a failed "SINC" leaves the empty text the main program reads as no
// connection, which alone is no sign of failure to whoever watches the process.
TEST_F(RunControllerTest, TheExitOfTheControllerSaysWhetherItsOperationFailed)
{
    server.withStore([](ZkTerminalStore &s) {
        s.addPunch("15", {2024, 12, 31, 23, 59, 58});
        s.addUser("42", "MARIA", 1234567);
    });
    const QString away = test::silentLoopbackAddress();
    struct Case {
        QString verbName;
        QString ip;
        int exitCode;
        QByteArray expected; // the start of data.vel
    };
    for (const Case &c : {Case{verb::SINC, away, kControllerFailedExitCode, "\x1A"},
                          Case{verb::DESC, away, kControllerFailedExitCode, "NO SE PUDO CONECTAR\x1A"},
                          Case{verb::TARJ, away, kControllerFailedExitCode, "NO SE PUDO CONECTAR\x1A"},
                          Case{verb::RELO, away, kControllerFailedExitCode, "NOCONEX \x1A"},
                          Case{verb::SINC, address, 0, ""}, Case{verb::DESC, address, 0, "\r\n00000015 - "},
                          Case{verb::TARJ, address, 0, "\r\n"}, Case{verb::RELO, address, 0, ""}}) {
        QFile::remove(resultFilePath());
        QProcess controller;
        controller.start(QStringLiteral(VELCONTROLER_PATH), {*buildControllerArgument(c.verbName, block(c.ip))});
        ASSERT_TRUE(controller.waitForFinished(30000)) << c.verbName.toStdString();
        const std::string what = c.verbName.toStdString() + (c.ip == away ? " to nowhere" : " to the terminal");
        EXPECT_EQ(controller.exitStatus(), QProcess::NormalExit) << what;
        EXPECT_EQ(controller.exitCode(), c.exitCode) << what;
        ASSERT_TRUE(QFile::exists(resultFilePath())) << what;
        const QByteArray bytes = resultBytes();
        EXPECT_TRUE(c.exitCode == 0 ? bytes.startsWith(c.expected) && bytes.size() > 10 : bytes == c.expected)
            << what << ": " << bytes.left(60).toStdString();
    }
}

// A terminal that is reached but does not give its clock fails a "SINC" as one that is not
// reached: the controller exits as failed and the clock lines of the run before it are
// gone, "data.vel" holds the empty text the main program reads as no connection.
TEST_F(RunControllerTest, AClockTheTerminalDoesNotGiveFailsTheClockCheck)
{
    const auto runSinc = [this](const char *what) {
        QProcess controller;
        controller.start(QStringLiteral(VELCONTROLER_PATH), {*buildControllerArgument(verb::SINC, block(address))});
        EXPECT_TRUE(controller.waitForFinished(30000)) << what;
        EXPECT_EQ(controller.exitStatus(), QProcess::NormalExit) << what;
        return controller.exitCode();
    };
    const struct {
        const char *what;
        FaultKind kind;
    } refusals[] = {{"an error answered", FaultKind::Error},
                    {"the connection closed", FaultKind::Drop},
                    {"no answer", FaultKind::Silence}};
    for (const auto &r : refusals) {
        SCOPED_TRACE(r.what);
        // A clock read that worked leaves its lines, as the failed one must not.
        ASSERT_EQ(runSinc("the clock read"), 0);
        ASSERT_GT(resultBytes().size(), 10) << resultBytes().toStdString();
        const int asked = server.requestCount(cmd::GET_TIME);
        server.addFault({r.kind, cmd::GET_TIME});
        EXPECT_EQ(runSinc(r.what), kControllerFailedExitCode);
        EXPECT_GT(server.requestCount(cmd::GET_TIME), asked);
        EXPECT_EQ(resultBytes(), QByteArray("\x1A"));
        server.clearFaults();
    }
    server.addFault({FaultKind::Error, cmd::GET_TIME});
    const ControllerResult read = runController(verb::SINC, block(address), options);
    ASSERT_TRUE(read.ok);
    EXPECT_TRUE(read.text.isEmpty()) << read.text.toStdString();
}

// A terminal that refuses its status read fails the test: the controller exits as failed
// with the text the register reads as no connection, not with a serial and zero counters.
TEST_F(RunControllerTest, ATerminalThatRefusesItsStatusFailsTheTest)
{
    server.addFault({FaultKind::Error, cmd::GET_FREE_SIZES, 0, reply::ACK_UNAUTH, -1});
    QProcess controller;
    controller.start(QStringLiteral(VELCONTROLER_PATH), {*buildControllerArgument(verb::RELO, block(address))});
    ASSERT_TRUE(controller.waitForFinished(30000));
    EXPECT_EQ(controller.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(controller.exitCode(), kControllerFailedExitCode);
    EXPECT_EQ(resultBytes(), QByteArray("NOCONEX \x1A"));
}

TEST_F(RunControllerTest, LongTitlesNoLongerCostTheTerminalLines)
{
    server.withStore([](ZkTerminalStore &s) { s.addPunch("9", {2024, 5, 5, 5, 5, 5}); });
    ControllerBlock b = block(address);
    b.title1 = b.title2 = b.title3 = QString(120, 'T');
    ASSERT_TRUE(runController(verb::DESC, b, options).ok);
    EXPECT_EQ(resultBytes(), QByteArray("\r\n00000009 - 2024-05-05 - 05:05:05 - 007\x1A"));
}

TEST_F(RunControllerTest, ALineTooLongIsRefusedBeforeAnythingRuns)
{
    writeResultFile(QStringLiteral("old"));
    ControllerBlock b = block(address);
    b.title2 = QString(121, 'T');
    const ControllerResult result = runController(verb::DESC, b, options);
    EXPECT_FALSE(result.ok);
    ASSERT_EQ(messages.count("stop"), 1);
    EXPECT_TRUE(messages.has(QStringLiteral("120 caracteres")));
    EXPECT_EQ(server.requestCount(cmd::CONNECT), 0);
}

TEST_F(RunControllerTest, NoResultFileEndsInTheFailureBox)
{
    options.resultWaitMs = 300;
    writeResultFile(QStringLiteral("stale"));
    const ControllerResult result = runController(verb::DESC, block(QStringLiteral("")), options);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(QFile::exists(resultFilePath())); // the stale file was erased first
    EXPECT_EQ(messages.count("stop"), 1);
    EXPECT_TRUE(messages.has(QStringLiteral("No se recibio respuesta")));
}

TEST_F(RunControllerTest, VerbAloneEndsWithoutAResultFile)
{
    QProcess controller;
    controller.start(QStringLiteral(VELCONTROLER_PATH), {QStringLiteral("DESC")});
    ASSERT_TRUE(controller.waitForFinished(30000));
    EXPECT_FALSE(QFile::exists(resultFilePath()));
}

TEST_F(RunControllerTest, ASecondStartWhileOneRunsEndsWithoutAResultFile)
{
    // The first controller hangs on a late terminal while the second one is started from
    // another folder; both share the instance lock.
    server.addFault({FaultKind::Late, cmd::DATA_WRRQ, 2000});
    QDir().mkpath(dir.file("first"));
    QFile::copy(dir.file(QString::fromLatin1(kSettingsFileName)), dir.file("first/" + QString::fromLatin1(kSettingsFileName)));
    QProcess first;
    first.setWorkingDirectory(dir.file("first"));
    first.start(QStringLiteral(VELCONTROLER_PATH), {*buildControllerArgument(verb::DESC, block(address))});
    ASSERT_TRUE(server.waitForFrame([](const RecordedFrame &f) { return f.fromClient && f.packet.command == cmd::DATA_WRRQ; }, 20000));

    options.resultWaitMs = 300;
    EXPECT_FALSE(runController(verb::DESC, block(address), options).ok);
    EXPECT_FALSE(QFile::exists(resultFilePath()));

    ASSERT_TRUE(first.waitForFinished(30000));
    EXPECT_TRUE(QFile::exists(dir.file("first/data.vel")));
}

// While another controller (or the remote agent) holds the single-instance lock, the
// operator is told that the controller is busy, not sent to check a terminal that is fine.
TEST_F(RunControllerTest, TheOperatorIsToldWhenAnotherControllerHoldsTheLock)
{
    InstanceLock held;
    ASSERT_TRUE(held.acquire());
    options.resultWaitMs = 300;
    EXPECT_FALSE(runController(verb::DESC, block(address), options).ok);
    EXPECT_FALSE(QFile::exists(resultFilePath()));
    EXPECT_EQ(server.requestCount(cmd::CONNECT), 0);
    ASSERT_EQ(messages.count("stop"), 1);
    EXPECT_EQ(messages.boxes().first().text, QStringLiteral("El controlador de equipos esta ocupado con otra operacion\r\n"
                                                            "Espere a que termine e intente nuevamente"));
}

// A controller killed while it wrote leaves its part "data.vel.<pid>" beside the file; the
// next run removes the parts of processes that no longer run and keeps the others.
TEST_F(RunControllerTest, PartsLeftByControllersThatNoLongerRunAreRemoved)
{
    QProcess gone;
    gone.start(QStringLiteral(VELCONTROLER_PATH), {verb::DESC});
    ASSERT_TRUE(gone.waitForStarted(10000));
    const qint64 deadPid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished(30000));
    const QString dead = resultFilePath() + QStringLiteral(".%1").arg(deadPid);
    const QString running = resultFilePath() + QStringLiteral(".%1").arg(QCoreApplication::applicationPid());
    const QString other = resultFilePath() + QStringLiteral(".bak");
    for (const QString &part : {dead, running, other}) {
        QFile file(part);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\r\n00000015 - 2024-12-31 - 23:5");
    }
    server.withStore([](ZkTerminalStore &s) { s.addPunch("15", {2024, 12, 31, 23, 59, 58}); });
    ASSERT_TRUE(runController(verb::DESC, block(address), options).ok);
    EXPECT_FALSE(QFile::exists(dead));
    EXPECT_TRUE(QFile::exists(running));
    EXPECT_TRUE(QFile::exists(other));
    EXPECT_EQ(resultBytes(), QByteArray("\r\n00000015 - 2024-12-31 - 23:59:58 - 007\x1A"));
}

TEST_F(RunControllerTest, QwFamilyDownloadAndUnreachableTest)
{
    qwterm::Emulator emulator;
    emulator.withModel([](qwterm::TerminalModel &m) {
        m.machine = 7;
        m.deviceHeader.fill(0);
        vemlink::putU16(m.deviceHeader.data() + 6, 300);
        m.deviceHeader[14] = 1;
        m.deviceHeader[15] = 1;
        m.deviceHeader[43] = 1;
        m.addAttendance(77, 1, 0, 2024, 8, 12, 14, 5, 0);
        m.statusValues[8] = 1;
    });
    const QString qw = listenOnQnPort(emulator);
    ASSERT_FALSE(qw.isEmpty());
    ASSERT_TRUE(runController(verb::DESC, block(qw, QStringLiteral("QN")), options).ok);
    EXPECT_EQ(resultBytes(), QByteArray("\r\n00000077 - 2024-08-12 - 14:05:00 - 007\x1A"));
    emulator.stop();

    ASSERT_TRUE(runController(verb::RELO, block(qw, QStringLiteral("QN")), options).ok);
    EXPECT_EQ(resultBytes(), QByteArray("NOCONEX \x1A"));
}

TEST_F(RunControllerTest, QwFamilyUsersWithCards)
{
    qwterm::Emulator emulator;
    emulator.withModel([](qwterm::TerminalModel &m) {
        m.machine = 7;
        m.deviceHeader.fill(0);
        vemlink::putU16(m.deviceHeader.data() + 6, 300);
        m.addValueEnrolment(15, kQnCardSlot, 0, 4455667);
        const std::string name = "ROSA DIAZ";
        m.names[15].assign(name.begin(), name.end());
        m.addValueEnrolment(16, 10, 0, 1234); // a password only: no card
    });
    const QString qw = listenOnQnPort(emulator);
    ASSERT_FALSE(qw.isEmpty());
    ASSERT_TRUE(runController(verb::TARJ, block(qw, QStringLiteral("QN")), options).ok);
    EXPECT_EQ(resultBytes(), QByteArray("\r\n00000015   ROSA DIAZ              4455667        "
                                        "\r\n00000016                                         \x1A"));
}

TEST_F(RunControllerTest, QwFamilyClockAndTest)
{
    qwterm::Emulator emulator;
    emulator.withModel([](qwterm::TerminalModel &m) {
        m.machine = 7;
        m.deviceHeader.fill(0);
        vemlink::putU16(m.deviceHeader.data() + 6, 300);
        m.setClock(2025, 1, 31, 5, 23, 4, 5);
        const char product[] = "QW-3000";
        std::copy(product, product + 7, m.productRecord.begin() + 96);
        m.statusValues[2] = 3;
        m.statusValues[3] = 12;
        m.statusValues[7] = 450;
    });
    const QString qw = listenOnQnPort(emulator);
    ASSERT_FALSE(qw.isEmpty());
    ASSERT_TRUE(runController(verb::SINC, block(qw, QStringLiteral("QN")), options).ok);
    const QByteArray clock = resultBytes();
    EXPECT_TRUE(clock.startsWith("31/01/2025\r\n23:04:05\r\n")) << clock.toStdString();
    EXPECT_TRUE(QRegularExpression("\r\n\\d\\d/\\d\\d/\\d{4}\r\n\\d\\d:\\d\\d:\\d\\d\x1A$")
                    .match(QString::fromLatin1(clock))
                    .hasMatch())
        << clock.toStdString();

    ASSERT_TRUE(runController(verb::RELO, block(qw, QStringLiteral("QN")), options).ok);
    EXPECT_EQ(resultBytes(), QByteArray("QW-3000\r\n         3\r\n        12\r\n       450\x1A"));
}

// A terminal that sends bytes that are no frame instead of the log holds the controller for
// its time-out, not for as long as the bytes keep coming: the download ends in its failure
// text well before the terminal falls silent.
TEST_F(RunControllerTest, BytesThatAreNoFrameHoldADownloadOnlyForItsTimeOut)
{
    server.withStore([](ZkTerminalStore &s) { s.addPunch("15", {2024, 12, 31, 23, 59, 58}); });
    Fault junk{FaultKind::Junk, cmd::DATA_WRRQ, 20};
    junk.talkMs = 30000;
    server.addFault(junk);
    QElapsedTimer clock;
    clock.start();
    const ControllerResult result = runController(verb::DESC, block(address), options);
    const qint64 took = clock.elapsed();
    ASSERT_TRUE(result.ok);
    EXPECT_FALSE(result.text.contains(QStringLiteral("00000015")));
    EXPECT_LT(took, 20000) << "the 5 s time-out and the goodbye, not the 30 s of junk";
}

// A terminal that dribbles its log a byte a frame holds a download no longer than the
// controller's time-out and what the bytes need, over TCP and over UDP (a terminal that
// refuses TCP): the 4 kB of log would take ten minutes.
TEST_F(RunControllerTest, ALogDribbledAByteAFrameHoldsADownloadOnlyForItsTimeOut)
{
    ZkTerminalConfig udpOnly;
    udpOnly.tcp = false;
    ZkTerminalServer udpServer(udpOnly);
    const QString udpAddress = test::startOnLoopback(udpServer);
    ASSERT_FALSE(udpAddress.isEmpty());
    const struct {
        const char *transport;
        ZkTerminalServer *terminal;
        QString address;
    } cases[] = {{"TCP", &server, address}, {"UDP", &udpServer, udpAddress}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.transport);
        c.terminal->withStore([](ZkTerminalStore &s) { addDemoData(s, 10, 100); });
        Fault dribble{FaultKind::Dribble, cmd::DATA_RDY, 150};
        dribble.pieceBytes = 1;
        c.terminal->addFault(dribble);
        QElapsedTimer clock;
        clock.start();
        const ControllerResult result = runController(verb::DESC, block(c.address), options);
        const qint64 took = clock.elapsed();
        ASSERT_TRUE(result.ok);
        EXPECT_EQ(result.text, QStringLiteral("NO SE PUDO DESCARGAR"));
        EXPECT_GT(c.terminal->requestCount(cmd::DATA_RDY), 0);
        EXPECT_LT(took, 12000) << "the 5 s time-out, the goodbye and the start, not the bytes times 150 ms";
    }
}

// Asked to end while it waits on a terminal that dribbles its log, the controller ends at
// once and leaves no result file, over TCP and over UDP.
TEST_F(RunControllerTest, AnEndRequestDuringAReadEndsTheControllerAtOnce)
{
    ZkTerminalConfig udpOnly;
    udpOnly.tcp = false;
    ZkTerminalServer udpServer(udpOnly);
    const QString udpAddress = test::startOnLoopback(udpServer);
    ASSERT_FALSE(udpAddress.isEmpty());
    const struct {
        const char *transport;
        ZkTerminalServer *terminal;
        QString address;
    } cases[] = {{"TCP", &server, address}, {"UDP", &udpServer, udpAddress}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.transport);
        c.terminal->withStore([](ZkTerminalStore &s) { addDemoData(s, 10, 100); });
        Fault dribble{FaultKind::Dribble, cmd::DATA_RDY, 150};
        dribble.pieceBytes = 1;
        c.terminal->addFault(dribble);
        QFile::remove(resultFilePath());
        QProcess controller;
        controller.start(QStringLiteral(VELCONTROLER_PATH), {*buildControllerArgument(verb::DESC, block(c.address))});
        ASSERT_TRUE(controller.waitForStarted(10000));
        const bool reading = c.terminal->waitForFrame(
            [](const RecordedFrame &f) { return !f.fromClient && f.packet.command == cmd::DATA; }, 20000);
        if (!reading) {
            controller.kill();
            controller.waitForFinished(10000);
        }
        ASSERT_TRUE(reading) << "the controller never read the log";
        QThread::msleep(500); // well into the read
        QElapsedTimer clock;
        clock.start();
        controller.terminate();
        ASSERT_TRUE(controller.waitForFinished(10000));
        EXPECT_LT(clock.elapsed(), 1000);
        EXPECT_EQ(controller.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(controller.exitCode(), kControllerEndedExitCode);
        EXPECT_FALSE(QFile::exists(resultFilePath()));
    }
}

TEST_F(RunControllerTest, TheWindowGoesOnWhileASlowTerminalIsRead)
{
    // The terminal answers the log request 4 s late: meanwhile the program's timers run,
    // its wait window counts the seconds, and the result is read as with a quick terminal.
    // The count starts once the controller runs, which on a loaded machine can take a second.
    server.withStore([](ZkTerminalStore &s) { s.addPunch("15", {2024, 12, 31, 23, 59, 58}); });
    server.addFault({FaultKind::Late, cmd::DATA_WRRQ, 4000});
    QWidget form;
    form.show();
    WAITON(QStringLiteral("Descargando"));
    int ticks = 0;
    QStringList waitTexts;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        if (waitWindow())
            waitTexts << waitWindow()->text();
    });
    timer.start(100);
    const ControllerResult result = runController(verb::DESC, block(address), options);
    timer.stop();
    const QString textAfter = waitWindow() ? waitWindow()->text() : QString();
    WAITOFF();
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.text, "\r\n00000015 - 2024-12-31 - 23:59:58 - 007");
    EXPECT_GE(ticks, 15);
    EXPECT_TRUE(waitTexts.contains(QStringLiteral("Descargando (2 s)"))) << waitTexts.join('|').toStdString();
    EXPECT_EQ(textAfter, QStringLiteral("Descargando"));
    EXPECT_TRUE(messages.boxes().isEmpty());
}

TEST_F(RunControllerTest, AControllerThatDiesIsToldAtOnceAndTheWindowGoesOn)
{
    // The longest time the program's timers stood still during a run.
    const auto longestStandstill = [](const std::function<void()> &run) {
        QElapsedTimer sinceTick;
        qint64 longest = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longest = std::max(longest, sinceTick.restart());
        });
        sinceTick.start();
        ticker.start(20);
        run();
        return std::max(longest, sinceTick.elapsed());
    };

    // The controller waits on a late terminal and is killed: no result can come, so the
    // box comes without the wait for "data.vel".
    server.addFault({FaultKind::Late, cmd::DATA_WRRQ, 4000});
    QElapsedTimer sinceDeath;
    QTimer killer;
    QObject::connect(&killer, &QTimer::timeout, [&] {
        if (!server.requestCount(cmd::DATA_WRRQ))
            return;
        QLockFile lock(InstanceLock().path());
        qint64 pid = 0;
        QString host, program;
        if (!lock.getLockInfo(&pid, &host, &program) || pid <= 0)
            return;
        killer.stop();
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        sinceDeath.start();
    });
    killer.start(20);
    ControllerResult result;
    qint64 standstill = longestStandstill([&] { result = runController(verb::DESC, block(address), options); });
    const qint64 told = sinceDeath.isValid() ? sinceDeath.elapsed() : -1;
    ASSERT_TRUE(sinceDeath.isValid()) << "the controller was never seen waiting on the terminal";
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(messages.count("stop"), 1);
    EXPECT_TRUE(messages.has(QStringLiteral("No se recibio respuesta")));
    EXPECT_LT(told, options.resultWaitMs / 2) << "not after the wait for a result file";
    EXPECT_LT(standstill, options.resultWaitMs / 2);

    // A controller that ends without a result file (no terminal address): the wait for the
    // file keeps the program going.
    messages.clear();
    options.resultWaitMs = 2000;
    standstill = longestStandstill([&] { result = runController(verb::DESC, block(QString()), options); });
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(messages.has(QStringLiteral("No se recibio respuesta")));
    EXPECT_LT(standstill, options.resultWaitMs / 2);
}

TEST_F(RunControllerTest, NoSecondRunWhileOneWaits)
{
    server.addFault({FaultKind::Late, cmd::DATA_WRRQ, 1500});
    ControllerResult second;
    bool tried = false;
    QTimer::singleShot(500, [&] {
        tried = true;
        second = runController(verb::DESC, block(address), options);
    });
    const ControllerResult first = runController(verb::DESC, block(address), options);
    ASSERT_TRUE(tried);
    EXPECT_TRUE(first.ok);
    EXPECT_FALSE(second.ok);
    EXPECT_TRUE(messages.has(QStringLiteral("ya esta en ejecucion")));
    EXPECT_EQ(server.requestCount(cmd::CONNECT), 1);
}

// Asked to end while it is still starting (here: held while it reads the lock of its single
// instance, which comes through a pipe in the user's own runtime folder; its settings are
// read from regular files only), the controller ends by itself instead of being killed
// outright.
TEST_F(RunControllerTest, AnEndRequestDuringTheStartIsHandled)
{
    QDir().mkpath(dir.file("held"));
    const QString lockPath = InstanceLock().path();
    const QByteArray settings = QFile::encodeName(lockPath);
    QFile::remove(lockPath);
    ASSERT_EQ(::mkfifo(settings.constData(), 0600), 0);
    QProcess controller;
    controller.setWorkingDirectory(dir.file("held"));
    controller.start(QStringLiteral(VELCONTROLER_PATH), {*buildControllerArgument(verb::DESC, block(address))});
    ASSERT_TRUE(controller.waitForStarted(10000));
    QFile wchan(QStringLiteral("/proc/%1/wchan").arg(controller.processId()));
    bool held = false;
    for (int i = 0; i < 3000 && !held && controller.state() == QProcess::Running; ++i) {
        if (wchan.open(QIODevice::ReadOnly)) {
            held = wchan.readAll().contains("wait_for_partner");
            wchan.close();
        }
        if (!held)
            QThread::msleep(10);
    }
    if (!held) {
        controller.kill();
        controller.waitForFinished(10000);
        GTEST_SKIP() << "the controller was not seen waiting on its settings";
    }
    controller.terminate();
    QThread::msleep(200);
    // Let it go on: the pipe opens and gives nothing.
    const int writer = ::open(settings.constData(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0)
        ::close(writer);
    ASSERT_TRUE(controller.waitForFinished(30000));
    EXPECT_EQ(controller.exitStatus(), QProcess::NormalExit);
    QFile::remove(lockPath);
}

// Started with both settings files readable by everyone (an older installation, a copy),
// the unattended program makes them private, as the main program does, and says so once,
// in one line each of its log.
TEST(ControllerStart, BothSettingsFilesAreMadePrivateAndToldInTheLog)
{
    test::expectSettingsFilesMadePrivateAtStart(QStringLiteral(VELCONTROLER_PATH), {QStringLiteral("DESC")}, QStringLiteral("velcontroler.log"));
}
