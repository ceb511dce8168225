// The four operations against an emulated QW-family terminal on its port 5005.

#include "ControllerOperations.h"
#include "TCZKEM.h"
#include "TONDRASIL.h"
#include "LoopbackTerminal.h"
#include "TestWorkDir.h"
#include "QwTestTerminal.h"
#include "qwterm/Emulator.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QThread>

#include <cstring>

#include <gtest/gtest.h>

using namespace velmor;

namespace {

// Takes the progress calls of the operations and drops them, so they run without a wait window.
class NoWait : public Progress {
public:
    void begin(const QString &, int) override {}
    void advance(int) override {}
    void setText(const QString &) override {}
    void end() override {}
};

class QnOperationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qwtest::quickTimings();
        qwtest::usualTerminal(emulator, 12); // the terminal number the register gives it
        // The terminal's port is fixed: the suite has an address of its own.
        const QString address = test::startOnLoopback(
            [this](const std::string &a) { return emulator.listenTcp(kQnPort, a) != 0; });
        // A fatal failure in SetUp keeps the test body from running, so no test works with an
        // empty address.
        ASSERT_FALSE(address.isEmpty());
        // The number matches the one given to the emulator and comes back as "012" at the end of
        // each downloaded line.
        target = {12, address, QStringLiteral("QN"), QStringLiteral("COMEDOR")};
    }

    test::TestWorkDir dir;
    qwterm::Emulator emulator;
    TCZKEM zkem;
    TONDRASIL tqw;
    NoWait wait;
    // Members are built in the order declared and destroyed in reverse, so the two connections and
    // the progress must stay above the operations that are given them.
    ControllerOperations ops{zkem, tqw, wait};
    TerminalTarget target;
};

} // namespace

TEST_F(QnOperationsTest, DownloadOfEmptyAndFilledLogs)
{
    EXPECT_EQ(ops.ManImportareloj(target).text(), QString());
    emulator.withModel([](qwterm::TerminalModel &m) {
        m.addAttendance(15, 1, 0, 2024, 12, 31, 23, 59, 0); // this log format keeps no seconds
        m.addAttendance(123456, 1, 1, 2025, 1, 2, 6, 0, 0);
        // Kept equal to the number of records added above.
        m.statusValues[8] = 2;
    });
    const QString text = ops.ManImportareloj(target).text();
    // Each line begins with CR LF instead of ending with it, so the text has no trailing line
    // break.
    EXPECT_EQ(text, "\r\n00000015 - 2024-12-31 - 23:59:00 - 012\r\n00123456 - 2025-01-02 - 06:00:00 - 012")
        << text.toStdString();
    EXPECT_FALSE(tqw.isConnected());
}

TEST_F(QnOperationsTest, TestGivesProductAndThreeCounters)
{
    emulator.withModel([](qwterm::TerminalModel &m) {
        // Seven bytes, without the terminating zero, go to offset 96 of the record, where the
        // product name is read from.
        std::memcpy(m.productRecord.data() + 96, "QW-3000", 7);
        m.statusValues[2] = 25;
        m.statusValues[3] = 40;
        m.statusValues[7] = 1200;
    });
    // The counters come from status values 2, 3 and 7, in that order, each right-aligned in 10
    // columns: 25 has eight spaces before it.
    EXPECT_EQ(ops.TManRelojes(target).text(), "QW-3000\r\n        25\r\n        40\r\n      1200");
}

TEST_F(QnOperationsTest, ClockWithSlashes)
{
    // The 6 between date and time is the day of the week, a Saturday; it does not appear in the
    // lines, where the time is 07:08:09.
    emulator.withModel([](qwterm::TerminalModel &m) { m.setClock(2024, 3, 9, 6, 7, 8, 9); });
    const QStringList lines = ops.TSincHora(target).text().split("\r\n");
    // Fatal, because the lines are indexed below.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "09/03/2024");
    EXPECT_EQ(lines[1], "07:08:09");
    EXPECT_EQ(lines[2], QDate::currentDate().toString("dd/MM/yyyy"));
}

TEST_F(QnOperationsTest, UsersWithNamesAndCards)
{
    EXPECT_EQ(ops.ManregTarjeta(target).text(), QString()) << "a terminal without users";
    emulator.withModel([](qwterm::TerminalModel &m) {
        const auto name = [&m](std::uint32_t user, const std::string &text) {
            m.names[user].assign(text.begin(), text.end());
            // The name is filled with zeros to 10 bytes; they must not reach the line, which is
            // padded with spaces.
            m.names[user].resize(10, 0);
        };
        m.addValueEnrolment(15, 11, 0, 1234567);
        name(15, "ANA PEREZ");
        qwterm::Enrolment finger;
        finger.record.assign(1608, 0);
        m.enrolments[{15, 0}] = finger; // templates beside the card: still one line
        m.enrolments[{15, 3}] = finger;
        m.enrolments[{22, 1}] = finger; // fingerprints only: no card
        name(22, "LUIS");
        m.addValueEnrolment(30, 11, 0, 3000000000u); // a card past the signed range
        m.addValueEnrolment(31, 11, 0, 0xFFFFFFFFu); // the library gives it as "-1"
        // The value sits in slot 10, not in the card slot 11, so 4321 must not appear and the card
        // column stays blank.
        m.addValueEnrolment(123456789, 10, 0, 4321);  // a user number wider than 8 digits
    });
    const QString text = ops.ManregTarjeta(target).text();
    EXPECT_EQ(text, "\r\n00000015   ANA PEREZ              1234567        "
                    "\r\n00000022   LUIS                                  "
                    "\r\n00000030                          3000000000     "
                    "\r\n00000031                          -1             "
                    "\r\n********                                          - 123456789")
        << text.toStdString();
    EXPECT_FALSE(tqw.isConnected());
    EXPECT_TRUE(emulator.withModel([](qwterm::TerminalModel &m) { return m.enabled; })) << "enabled again";
}

TEST_F(QnOperationsTest, UserListThatCannotBeRead)
{
    // The list is read in blocks of 1024 bytes; its second block is refused.
    emulator.withModel([](qwterm::TerminalModel &m) {
        m.addValueEnrolment(15, 11, 0, 5);
        // A count of 200 makes the list run past its first block; refuseBlock counts from 0, so 1
        // is the second.
        m.statusValues[3] = 200;
    });
    qwterm::Faults refuse;
    refuse.refuseBlock = 1;
    emulator.setFaults(refuse);
    // The users already read in the first block are not given as a partial list: the failure text
    // replaces the whole result.
    EXPECT_EQ(ops.ManregTarjeta(target).text(), resulttext::UsersFailed);
    // The terminal must be enabled again on the failure path too, or it would stay out of service.
    EXPECT_TRUE(emulator.withModel([](qwterm::TerminalModel &m) { return m.enabled; }));
}

TEST_F(QnOperationsTest, UnreachableTerminal)
{
    // The emulator goes on listening at its own address; only the target moves.
    target.ip = test::silentLoopbackAddress();
    EXPECT_EQ(ops.ManImportareloj(target).text(), resulttext::NoConnection);
    EXPECT_EQ(ops.ManregTarjeta(target).text(), resulttext::NoConnection);
    // The clock check reports a missing connection as empty text, unlike the other three, which
    // have a text for it.
    EXPECT_EQ(ops.TSincHora(target).text(), QString());
    EXPECT_EQ(ops.TManRelojes(target).text(), resulttext::TestNoConnection);
}

TEST(TONDRASIL, OleDates)
{
    const QDateTime when(QDate(2024, 2, 29), QTime(13, 45, 30));
    EXPECT_EQ(TONDRASIL::fromOleDate(TONDRASIL::toOleDate(when)), when);
    // Day 0 of an OLE date is 30 December 1899 and the fraction is the part of the day, so 2.5 is
    // noon on 1 January 1900.
    EXPECT_EQ(TONDRASIL::fromOleDate(2.5), QDateTime(QDate(1900, 1, 1), QTime(12, 0)));
    TONDRASIL unconnected;
    int value = 0;
    // Without a connection the call returns 0, its failure value, instead of waiting on a
    // terminal.
    EXPECT_EQ(unconnected.GETDEVICESTATUS(2, value), 0);
}
