// The four operations against an emulated ZK terminal, text by text.

#include "ControllerOperations.h"
#include "LoopbackTerminal.h"
#include "ResultFile.h"
#include "TCZKEM.h"
#include "TONDRASIL.h"
#include "TestWorkDir.h"
#include "zkwire/ZkClient.h"
#include "zkwire/ZkCodes.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace velmor;
using namespace velmor::zk;

namespace {

class RecordingProgress : public Progress {
public:
    void begin(const QString &text, int) override { texts << text; }
    void advance(int) override {}
    void setText(const QString &) override {}
    void end() override { ++ends; }
    QStringList texts;
    int ends = 0;
};

class ControllerOperationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        address = test::startOnLoopback(server);
        ASSERT_FALSE(address.isEmpty());
        zkem.setTimeout(1000);
        target = {7, address, QStringLiteral("ZK"), QStringLiteral("PUERTA")};
    }

    test::TestWorkDir dir;
    ZkTerminalServer server;
    QString address;
    TCZKEM zkem;
    RecordingProgress progress;
    TONDRASIL tqw;
    ControllerOperations ops{zkem, tqw, progress};
    TerminalTarget target;
};

} // namespace

TEST_F(ControllerOperationsTest, DownloadOfAnEmptyLogIsEmpty)
{
    EXPECT_EQ(ops.ManImportareloj(target).text(), QString());
    EXPECT_EQ(progress.texts, QStringList{QStringLiteral("Preparando Archivo de Descarga de Equipo Nº :         7")});
    EXPECT_EQ(progress.ends, 1);
    EXPECT_FALSE(zkem.isConnected());
}

TEST_F(ControllerOperationsTest, DownloadWritesOneLinePerPunch)
{
    server.withStore([](ZkTerminalStore &s) {
        s.addUser("15", "ANA");
        s.addPunch("15", {2024, 12, 31, 23, 59, 58});
        s.addPunch("0000123", {2025, 1, 2, 6, 0, 0});
    });
    EXPECT_EQ(ops.ManImportareloj(target).text(),
              "\r\n00000015 - 2024-12-31 - 23:59:58 - 007\r\n00000123 - 2025-01-02 - 06:00:00 - 007");
}

TEST_F(ControllerOperationsTest, ARecordCounterBeyondTheLogGivesThePunchesThereAre)
{
    server.withStore([](ZkTerminalStore &s) {
        s.addUser("15", "ANA");
        s.addPunch("15", {2024, 12, 31, 23, 59, 58});
    });
    server.withConfig([](ZkTerminalConfig &c) { c.claimedAttRecords = 0x7FFFFFFF; });
    EXPECT_EQ(ops.ManImportareloj(target).text(), "\r\n00000015 - 2024-12-31 - 23:59:58 - 007");
}

// A log of thousands of punches goes into "data.vel" as it comes: the terminal is asked for
// it a piece at a time, so the controller never holds the whole log, and the file holds
// the line of every punch the terminal object reads from the same log, in its order.
TEST_F(ControllerOperationsTest, ALargeLogIsReadAPieceAtATimeIntoItsWholeFile)
{
    server.withStore([](ZkTerminalStore &s) { addDemoData(s, 40, 6000); });
    // The lines of the same log read whole through the terminal object.
    QString expected;
    {
        TCZKEM whole;
        ASSERT_TRUE(whole.CONNECT_NET(address, kZkPort) && whole.READALLGLOGDATA(7));
        QString user;
        int verify, state, work;
        Stamp w;
        while (whole.SSR_GETGENERALLOGDATA(7, user, verify, state, w.year, w.month, w.day, w.hour, w.minute, w.second,
                                           work))
            expected += QStringLiteral("\r\n") + punchLine(user, w, 7);
        whole.DISCONNECT();
    }
    ASSERT_EQ(expected.count(QStringLiteral("\r\n")), 6000);
    const std::uint32_t pieceSize = zk::ClientSettings().pieceSize;
    for (const TCZKEM::Protocol protocol : {TCZKEM::Protocol::Tcp, TCZKEM::Protocol::Udp}) {
        const bool tcp = protocol == TCZKEM::Protocol::Tcp;
        server.clearFrames();
        zkem.setProtocol(protocol);
        ops.setDownloadFile(resultFilePath());
        QFile::remove(resultFilePath());
        ResultText text = ops.ManImportareloj(target);
        ASSERT_TRUE(text.writesAlong()) << (tcp ? "TCP" : "UDP");
        ASSERT_TRUE(text.finish());
        EXPECT_EQ(readResultFile(), expected) << (tcp ? "TCP" : "UDP");
        std::size_t largest = 0;
        int pieces = 0;
        for (const RecordedFrame &f : server.frames())
            if (!f.fromClient && f.packet.command == cmd::DATA) {
                largest = std::max(largest, f.packet.data.size());
                ++pieces;
            }
        EXPECT_GT(pieces, 1) << (tcp ? "TCP" : "UDP");
        EXPECT_LE(largest, pieceSize) << (tcp ? "TCP" : "UDP") << ": the log is 240,004 bytes";
    }
}

TEST_F(ControllerOperationsTest, AFailedDownloadNeverLooksLikeAnEmptyLog)
{
    server.withStore([](ZkTerminalStore &s) { addDemoData(s, 3, 200); });
    server.addFault({FaultKind::Drop, cmd::DATA_RDY});
    EXPECT_EQ(ops.ManImportareloj(target).text(), resulttext::DownloadFailed);
    server.addFault({FaultKind::Error, cmd::GET_FREE_SIZES});
    EXPECT_EQ(ops.ManImportareloj(target).text(), resulttext::DownloadFailed);
}

TEST_F(ControllerOperationsTest, FailureTextsOfEachOperation)
{
    TerminalTarget away = target;
    away.ip = test::silentLoopbackAddress();
    EXPECT_EQ(ops.ManImportareloj(away).text(), "NO SE PUDO CONECTAR");
    EXPECT_EQ(ops.ManregTarjeta(away).text(), "NO SE PUDO CONECTAR");
    EXPECT_EQ(ops.TSincHora(away).text(), QString());
    EXPECT_EQ(ops.TManRelojes(away).text(), "NOCONEX ");

    server.withConfig([](ZkTerminalConfig &c) { c.options.erase("~Platform"); });
    EXPECT_EQ(ops.ManImportareloj(target).text(), "NO COMPATIBLE");
    EXPECT_EQ(ops.TManRelojes(target).text(), "NO");

    TerminalTarget other = target;
    other.family = QStringLiteral("XX");
    for (const char *v : {"DESC", "TARJ", "SINC", "RELO"}) {
        const auto text = ops.run(QString::fromLatin1(v), other);
        ASSERT_TRUE(text) << v;
        EXPECT_TRUE(text->isEmpty()) << v;
    }
    EXPECT_FALSE(ops.run(QStringLiteral("CHEQ"), target));
}

TEST_F(ControllerOperationsTest, UsersWithNamesAndCards)
{
    server.withStore([](ZkTerminalStore &s) {
        s.addUser("42", "MARIA DEL CARMEN RODRIGUEZ", 1234567);
        s.addUser("43", "LUIS");
        s.addUser("44", "LINE\r\nBREAK\x1A");
    });
    EXPECT_EQ(ops.ManregTarjeta(target).text(), "\r\n00000042   MARIA DEL CARMEN ROD   1234567        "
                                         "\r\n00000043   LUIS                   0              "
                                         "\r\n00000044   LINE  BREAK            0              ");
    EXPECT_EQ(progress.texts.last(), "Recogiendo Datos de Equipo 007 SerieZK PUERTA " + address);
    // Unlocked again, and the capture cancelled.
    EXPECT_EQ(server.requestCount(cmd::CANCELCAPTURE), 1);
    EXPECT_TRUE(server.withStore([](ZkTerminalStore &s) { return s.enabled; }));
}

TEST_F(ControllerOperationsTest, NoUsersStillAsksOnceAndAFailedListIsSaid)
{
    EXPECT_EQ(ops.ManregTarjeta(target).text(), QString());
    server.addFault({FaultKind::Error, cmd::DATA_WRRQ});
    EXPECT_EQ(ops.ManregTarjeta(target).text(), resulttext::UsersFailed);
}

TEST_F(ControllerOperationsTest, ClockBesideThePc)
{
    server.withStore([](ZkTerminalStore &s) { s.clockOffset = 2 * 86400; });
    const QString text = ops.TSincHora(target).text();
    const QStringList lines = text.split("\r\n");
    ASSERT_EQ(lines.size(), 4) << text.toStdString();
    const QDateTime later = QDateTime::currentDateTime().addDays(2);
    EXPECT_EQ(lines[0], later.toString("dd-MM-yyyy"));
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$").match(lines[1]).hasMatch());
    EXPECT_EQ(lines[2], QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$").match(lines[3]).hasMatch());
    EXPECT_EQ(progress.texts.last(), "Chequeando Equipo 007 Serie ZK PUERTA " + address);

    server.addFault({FaultKind::Error, cmd::GET_TIME});
    EXPECT_EQ(ops.TSincHora(target).text(), QString());
}

TEST_F(ControllerOperationsTest, TestGivesSerialAndEightCounters)
{
    server.withStore([](ZkTerminalStore &s) {
        addDemoData(s, 4, 9);
        s.putTemplate({1, 0, 1, Bytes(4, 1)});
    });
    EXPECT_EQ(ops.TManRelojes(target).text(), "EMU4370A000001\r\n         1\r\n         9\r\n      3000\r\n         4"
                                       "\r\n      2999\r\n     99991\r\n         0\r\n         0");
    EXPECT_EQ(progress.texts.last(), "Preparando test de Equipo 007 SerieZK PUERTA " + address);
}

// A status read the terminal refuses (at the lock before it or at the read itself) or
// leaves unanswered fails the test as no connection, after at most one time-out for the
// whole test: never a serial with eight counters of 0.
TEST_F(ControllerOperationsTest, ATestWhoseStatusReadFailsFailsOnce)
{
    const Bytes optionText = textData("~SerialNumber");
    const struct {
        const char *what;
        Fault fault;
    } cases[] = {
        {"the read refused as unauthorised", {FaultKind::Error, cmd::GET_FREE_SIZES, 0, reply::ACK_UNAUTH, -1}},
        {"the read refused as an error", {FaultKind::Error, cmd::GET_FREE_SIZES, 0, reply::ACK_ERROR, -1}},
        {"the read refused as unknown", {FaultKind::Error, cmd::GET_FREE_SIZES, 0, reply::ACK_UNKNOWN, -1}},
        {"the lock refused as unauthorised", {FaultKind::Error, cmd::DISABLEDEVICE, 0, reply::ACK_UNAUTH, -1}},
        {"the lock refused as an error", {FaultKind::Error, cmd::DISABLEDEVICE, 0, reply::ACK_ERROR, -1}},
        {"the lock refused as unknown", {FaultKind::Error, cmd::DISABLEDEVICE, 0, reply::ACK_UNKNOWN, -1}},
        {"the read never answered", {FaultKind::Silence, cmd::GET_FREE_SIZES, 0, 0, -1}},
        {"the read answered with an option text", {FaultKind::Crossed, cmd::GET_FREE_SIZES, 0, cmd::OPTIONS_RRQ, -1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Fault fault = c.fault;
        if (fault.kind == FaultKind::Crossed)
            fault.crossData = optionText;
        server.addFault(fault);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(ops.TManRelojes(target).text(), resulttext::TestNoConnection);
        EXPECT_LT(clock.elapsed(), 1900) << "one time-out of 1 s for the whole test, not one a counter";
        EXPECT_LE(server.requestCount(cmd::GET_FREE_SIZES), 1);
        server.clearFaults();
        server.clearFrames();
    }
    EXPECT_TRUE(ops.TManRelojes(target).text().startsWith(QStringLiteral("EMU4370A000001\r\n")));
}

// A reply under the request's number that answers another request is no answer: the serial
// is not the platform's name, nor the clock a date read out of an option text or a status
// block.
TEST_F(ControllerOperationsTest, AnotherRequestsAnswerIsNeverTakenForTheValue)
{
    server.withStore([](ZkTerminalStore &s) { addDemoData(s, 4, 9); });
    // Every option read answered with the platform: the platform check holds, the serial
    // read gets no answer and stays empty, as a value the terminal does not give.
    server.addFault({FaultKind::Crossed, cmd::OPTIONS_RRQ, 0, cmd::OPTIONS_RRQ, -1, 2000, 1024, textData("~Platform")});
    const QString test = ops.TManRelojes(target).text();
    EXPECT_FALSE(test.contains(QStringLiteral("ZEM560"))) << test.toStdString();
    EXPECT_TRUE(test.startsWith(QStringLiteral("\r\n         0\r\n         9\r\n"))) << test.toStdString();
    server.clearFaults();

    const struct {
        const char *what;
        std::uint16_t crossedWith;
        Bytes data;
    } clocks[] = {{"an option text", cmd::OPTIONS_RRQ, textData("~SerialNumber")},
                  {"a status block", cmd::GET_FREE_SIZES, {}}};
    for (const auto &c : clocks) {
        SCOPED_TRACE(c.what);
        server.addFault({FaultKind::Crossed, cmd::GET_TIME, 0, c.crossedWith, 1, 2000, 1024, c.data});
        EXPECT_EQ(ops.TSincHora(target).text(), QString()) << "the clock not read, as from a terminal not reached";
        server.clearFaults();
    }
}

// Over a slow but steady line a log takes as long as its size needs: 10 kB at 4,000 B/s
// (32 kbit/s) take 2.5 s, well past the 1 s time-out, and every punch arrives. A terminal
// that sends a byte every 150 ms is cut at its bound, after one time-out: the read is over
// and nothing else waits on that stream.
TEST_F(ControllerOperationsTest, ASlowSteadyLineFinishesTheLogAndACrawlEndsAtItsBound)
{
    server.withStore([](ZkTerminalStore &s) { addDemoData(s, 10, 250); });
    Fault line{FaultKind::SlowLink, cmd::DATA_RDY, 100};
    line.pieceBytes = 400;
    server.addFault(line);
    QElapsedTimer clock;
    clock.start();
    const QString log = ops.ManImportareloj(target).text();
    EXPECT_EQ(log.count(QStringLiteral("\r\n")), 250) << log.left(60).toStdString();
    EXPECT_GT(clock.elapsed(), 2000);
    server.clearFaults();

    Fault crawl{FaultKind::SlowLink, cmd::DATA_RDY, 150};
    crawl.pieceBytes = 1;
    server.addFault(crawl);
    clock.restart();
    EXPECT_EQ(ops.ManImportareloj(target).text(), resulttext::DownloadFailed);
    EXPECT_GE(clock.elapsed(), 950);
    EXPECT_LT(clock.elapsed(), 1900) << "one time-out of 1 s, not one for the read and more after it";
    EXPECT_EQ(server.requestCount(cmd::FREE_DATA), 1) << "only the read of the steady line freed its set";
}
