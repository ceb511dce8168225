// The ZK-family object against the emulated terminal over loopback.

#include "TCZKEM.h"

#include "zkwire/ZkCodes.h"
#include "zkwire/ZkTerminalServer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>

#include <gtest/gtest.h>

using namespace velmor;
using namespace velmor::zk;

namespace {

// Pumps the Qt event loop until the condition holds or the time runs out. The condition is tested
// first, so one that already holds returns true without processing events, and the limit is
// checked between slices, so a wait can run slightly past ms.
bool waitFor(const std::function<bool()> &done, int ms = 3000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        // Signals raised from the event loop reach the test through this call; sleeping alone
        // would let the wait time out. The 5 ms cap returns control often enough to test the
        // condition again.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// GoogleTest builds a new fixture for each test, so stores, faults and recorded frames do not
// carry over from one test to the next.
class TCZKEMTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        zkem.setTimeout(1500);
    }

    // The port comes from the running server, so SetUp must have started it. A failed ASSERT here
    // leaves this helper but not the calling test body. Because this name hides other connect
    // functions inside the fixture, the tests write QObject::connect in full.
    void connect() { ASSERT_TRUE(zkem.CONNECT_NET(QStringLiteral("127.0.0.1"), server.port())); }

    // The commands the object sent since the last clearFrames(), in order.
    std::vector<std::uint16_t> commandsSent() const
    {
        std::vector<std::uint16_t> out;
        // Codes from ACK_OK upwards are replies, so acknowledgements the object sends back are
        // dropped along with everything the server sent. What remains can be compared with a plain
        // list of commands.
        for (const RecordedFrame &f : server.frames())
            if (f.fromClient && f.packet.command < reply::ACK_OK)
                out.push_back(f.packet.command);
        return out;
    }

    // The tests read this straight after the failing call, before another call can replace the
    // code.
    int lastError() const
    {
        int code = 0;
        zkem.GETLASTERROR(code);
        return code;
    }

    // Declared before zkem, so it is destroyed after it: the object can still close its connection
    // while the server exists.
    ZkTerminalServer server;
    TCZKEM zkem;
};

} // namespace

TEST_F(TCZKEMTest, ConnectsOverTcpAndFallsBackToUdp)
{
    connect();
    EXPECT_EQ(zkem.transport(), Transport::Tcp);
    EXPECT_TRUE(zkem.ISTFTMACHINE(1));
    EXPECT_TRUE(zkem.DISCONNECT());
    EXPECT_FALSE(zkem.isConnected());

    ZkTerminalConfig udpOnly;
    // With TCP off, the connect can succeed only over UDP, so the transport check below proves the
    // fallback. The same object is reused after DISCONNECT, and it must report the new transport,
    // not the one from the first connection.
    udpOnly.tcp = false;
    ZkTerminalServer older(udpOnly);
    ASSERT_TRUE(older.start());
    ASSERT_TRUE(zkem.CONNECT_NET(QStringLiteral("127.0.0.1"), older.port()));
    EXPECT_EQ(zkem.transport(), Transport::Udp);
    EXPECT_TRUE(zkem.ISTFTMACHINE(1));
}

TEST_F(TCZKEMTest, UnreachableTerminal)
{
    // The port is read while the server still runs, then the server is stopped so that neither
    // transport answers.
    const int port = server.port();
    server.stop();
    EXPECT_FALSE(zkem.CONNECT_NET(QStringLiteral("127.0.0.1"), port));
    // Failures to reach the terminal are negative, which keeps them apart from the terminal's own
    // reply codes such as ACK_ERROR.
    EXPECT_LT(lastError(), 0);
    int value = 0;
    // Without a connection the calls must return false instead of working on an absent link.
    EXPECT_FALSE(zkem.GETDEVICESTATUS(1, 6, value));
    EXPECT_FALSE(zkem.READALLGLOGDATA(1));
}

TEST_F(TCZKEMTest, AddressTypedWithLeadingZerosIsDecimal)
{
    // Some address parsers take a leading zero as octal or reject it; this form has to reach
    // 127.0.0.1.
    EXPECT_TRUE(zkem.CONNECT_NET(QStringLiteral("127.000.000.001"), server.port()));
}

TEST_F(TCZKEMTest, TerminalWithoutPlatformIsNotTft)
{
    // The option is removed before connecting, so the object has no chance to see a value. The
    // refused query shows up as false plus the terminal's ACK_ERROR, not as a connection error.
    server.withConfig([](ZkTerminalConfig &c) { c.options.erase("~Platform"); });
    connect();
    EXPECT_FALSE(zkem.ISTFTMACHINE(1));
    EXPECT_EQ(lastError(), reply::ACK_ERROR);
}

TEST_F(TCZKEMTest, DownloadsTheLogOnePunchPerCall)
{
    server.withStore([](ZkTerminalStore &s) {
        s.addUser("15", "A");
        s.addPunch("15", {2024, 12, 31, 23, 59, 58}, 2, 1);
        // No user ABC is stored: a punch must be delivered even when its ID has no user record,
        // and the ID need not be numeric.
        s.addPunch("ABC", {2025, 1, 1, 0, 0, 1}, 0, 4);
    });
    connect();
    // This loads the log into the object; the getter below then hands out one record per call and
    // returns false after the last.
    ASSERT_TRUE(zkem.READALLGLOGDATA(1));
    int count = 0;
    ASSERT_TRUE(zkem.GETDEVICESTATUS(1, 6, count));
    ASSERT_EQ(count, 2);
    QString user;
    int verify = -1, state = -1, y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, work = -1;
    ASSERT_TRUE(zkem.SSR_GETGENERALLOGDATA(1, user, verify, state, y, mo, d, h, mi, s, work));
    EXPECT_EQ(user, "15");
    EXPECT_EQ(verify, 2);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(QString("%1-%2-%3 %4:%5:%6").arg(y).arg(mo).arg(d).arg(h).arg(mi).arg(s), "2024-12-31 23:59:58");
    EXPECT_EQ(work, 0);
    ASSERT_TRUE(zkem.SSR_GETGENERALLOGDATA(1, user, verify, state, y, mo, d, h, mi, s, work));
    EXPECT_EQ(user, "ABC");
    EXPECT_EQ(y, 2025);
    EXPECT_FALSE(zkem.SSR_GETGENERALLOGDATA(1, user, verify, state, y, mo, d, h, mi, s, work));

    // Forgets the frames of the connect and the download, so the list below holds just what
    // CLEARGLOG sends.
    server.clearFrames();
    ASSERT_TRUE(zkem.CLEARGLOG(1));
    // The whole sequence is compared, so an extra or misplaced command fails. ENABLEDEVICE has to
    // come last, or the terminal would stay locked after the clear.
    EXPECT_EQ(commandsSent(), (std::vector<std::uint16_t>{cmd::DISABLEDEVICE, cmd::CLEAR_ATTLOG, cmd::REFRESHDATA,
                                                          cmd::ENABLEDEVICE}));
    EXPECT_TRUE(server.withStore([](ZkTerminalStore &st) { return st.attLog.empty(); }));
}

TEST_F(TCZKEMTest, LargeLogAndAFailedRead)
{
    server.withStore([](ZkTerminalStore &s) { addDemoData(s, 5, 500); });
    connect();
    ASSERT_TRUE(zkem.READALLGLOGDATA(1));
    int n = 0;
    QString user;
    int v, st, y, mo, d, h, mi, s, w;
    while (zkem.SSR_GETGENERALLOGDATA(1, user, v, st, y, mo, d, h, mi, s, w))
        ++n;
    EXPECT_EQ(n, 500);

    // The fault breaks the download at DATA_RDY. Neither the 500 records loaded before nor a
    // partial set may be readable afterwards, or a caller could take stale punches for a fresh
    // log.
    server.addFault({FaultKind::Error, cmd::DATA_RDY});
    EXPECT_FALSE(zkem.READALLGLOGDATA(1));
    EXPECT_EQ(lastError(), reply::ACK_ERROR);
    EXPECT_FALSE(zkem.SSR_GETGENERALLOGDATA(1, user, v, st, y, mo, d, h, mi, s, w)); // nothing kept
}

TEST_F(TCZKEMTest, SerialAndCounters)
{
    server.withStore([](ZkTerminalStore &s) {
        addDemoData(s, 4, 9);
        s.putTemplate({1, 15, 1, Bytes(10, 1)});
    });
    connect();
    QString serial;
    ASSERT_TRUE(zkem.GETSERIALNUMBER(1, serial));
    EXPECT_EQ(serial, "EMU4370A000001");
    struct Case {
        int kind;
        int expected;
    };
    // The values follow from the store: kind 6 gives the 9 punches and kind 12 gives 99991, which
    // is 100000 less 9. Kind 3 gives 1 for the one template, and kind 10 gives 2999, one less than
    // the 3000 of kind 7.
    for (const Case &c : {Case{3, 1}, Case{6, 9}, Case{7, 3000}, Case{2, 4}, Case{10, 2999}, Case{12, 99991},
                          Case{21, 0}, Case{22, 0}}) {
        // Starting from -1 exposes a call that returns true without writing a value, even where 0
        // is expected.
        int value = -1;
        ASSERT_TRUE(zkem.GETDEVICESTATUS(1, c.kind, value)) << c.kind;
        EXPECT_EQ(value, c.expected) << c.kind;
    }
    int value = 0;
    EXPECT_FALSE(zkem.GETDEVICESTATUS(1, 13, value));
}

TEST_F(TCZKEMTest, ReadsUsersWithTheirCards)
{
    server.withStore([](ZkTerminalStore &s) {
        // The name is stored as Latin-1, one byte for each accented letter, and must come back as
        // the same Unicode text. The card 4000000001 is above 2147483647, so a signed 32-bit step
        // on the way would turn it negative.
        s.addUser("7", QString::fromUtf8("PEÑA JOSÉ").toLatin1().toStdString(), 4000000001u, 2, "12");
        s.addUser("8", "SIN TARJETA");
        s.userById("8")->disabled = true;
    });
    connect();
    ASSERT_TRUE(zkem.ENABLEDEVICE(1, false));
    ASSERT_TRUE(zkem.READALLUSERID(1));
    QString user, name, password;
    int privilege = -1;
    bool enabled = false;
    ASSERT_TRUE(zkem.SSR_GETALLUSERINFO(1, user, name, password, privilege, enabled));
    EXPECT_EQ(user, "7");
    EXPECT_EQ(name, QString::fromUtf8("PEÑA JOSÉ"));
    EXPECT_EQ(password, "12");
    EXPECT_EQ(privilege, 2);
    EXPECT_TRUE(enabled);
    // CardNumber(0) belongs to the user returned last, so it has to be read before the next getter
    // call.
    EXPECT_EQ(zkem.CardNumber(0), 4000000001LL);
    ASSERT_TRUE(zkem.SSR_GETALLUSERINFO(1, user, name, password, privilege, enabled));
    EXPECT_EQ(user, "8");
    EXPECT_FALSE(enabled);
    // A user without a card must reset the number to 0; otherwise user 8 would appear to hold the
    // card of user 7.
    EXPECT_EQ(zkem.CardNumber(0), 0);
    EXPECT_FALSE(zkem.SSR_GETALLUSERINFO(1, user, name, password, privilege, enabled));
    EXPECT_TRUE(zkem.CANCELOPERATION());
    EXPECT_TRUE(zkem.ENABLEDEVICE(1, true));
    // The caller's lock holds: the bulk read did not enable the terminal in between.
    const auto sent = commandsSent();
    // The first ENABLEDEVICE being the last command sent means there is exactly one, the caller's
    // own. If none was sent, find returns end() and the check fails too.
    const auto first = std::find(sent.begin(), sent.end(), cmd::ENABLEDEVICE);
    EXPECT_EQ(first, sent.end() - 1);
}

TEST_F(TCZKEMTest, WritesUsersWithCards)
{
    server.withStore([](ZkTerminalStore &s) {
        s.addUser("20", "OLD", 555);
        s.userById("20")->group = 3;
        UserEntry u;
        // Index 40 leaves a gap after user 20 at index 1. A new user must get 41; counting users
        // would give 3.
        u.sn = 40;
        u.id = "21";
        s.upsertUser(u);
    });
    connect();
    // The card number is set beforehand and goes out with the next user write.
    ASSERT_TRUE(zkem.SETSTRCARDNUMBER(QStringLiteral("123456")));
    server.clearFrames();
    ASSERT_TRUE(zkem.SSR_SETUSERINFO(1, QStringLiteral("99"), QStringLiteral("NUEVO"), QString(), 0, true));
    const auto sent = commandsSent();
    // Guards the iterator arithmetic below, which is undefined on a shorter list. Just the last
    // four commands are compared, so whatever the write sends before them is left open.
    ASSERT_GE(sent.size(), 4u);
    EXPECT_EQ(std::vector<std::uint16_t>(sent.end() - 4, sent.end()),
              (std::vector<std::uint16_t>{cmd::DISABLEDEVICE, cmd::USER_WRQ, cmd::REFRESHDATA, cmd::ENABLEDEVICE}));
    server.withStore([](ZkTerminalStore &s) {
        const UserEntry *u = s.userById("99");
        // Protects the dereferences below; on failure it leaves the lambda, not the whole test.
        ASSERT_TRUE(u);
        EXPECT_EQ(u->sn, 41); // highest index + 1
        EXPECT_EQ(u->card, 123456u);
        EXPECT_EQ(u->group, 1);
        EXPECT_EQ(u->name, "NUEVO");
    });

    // An update keeps the index, group and (with no new card) the card.
    ASSERT_TRUE(zkem.SSR_SETUSERINFO(1, QStringLiteral("20"), QStringLiteral("RENAMED"), QString(), 3, false));
    server.withStore([](ZkTerminalStore &s) {
        const UserEntry *u = s.userById("20");
        EXPECT_EQ(u->sn, 1);
        EXPECT_EQ(u->group, 3);
        // The number 123456 was used up by user 99. Were it still pending, this update would have
        // replaced 555 with it.
        EXPECT_EQ(u->card, 555u);
        EXPECT_EQ(u->privilege, 3);
        EXPECT_TRUE(u->disabled);
    });

    QString name, password;
    int privilege = 0;
    bool enabled = true;
    ASSERT_TRUE(zkem.SSR_GETUSERINFO(1, QStringLiteral("20"), name, password, privilege, enabled));
    EXPECT_EQ(name, "RENAMED");
    EXPECT_FALSE(enabled);
    EXPECT_EQ(zkem.CardNumber(0), 555);
    EXPECT_FALSE(zkem.SSR_GETUSERINFO(1, QStringLiteral("404"), name, password, privilege, enabled));
    EXPECT_TRUE(zkem.SSR_ENABLEUSER(1, QStringLiteral("20"), true));
    EXPECT_FALSE(server.withStore([](ZkTerminalStore &s) { return s.userById("20")->disabled; }));

    EXPECT_TRUE(zkem.CLEARADMINISTRATORS(1));
    EXPECT_EQ(server.withStore([](ZkTerminalStore &s) { return s.userById("20")->privilege; }), 0);

    EXPECT_FALSE(zkem.SETSTRCARDNUMBER(QStringLiteral("12A")));
    // 4294967296 is 2 to the power 32, one more than an unsigned 32-bit card number can hold.
    EXPECT_FALSE(zkem.SETSTRCARDNUMBER(QStringLiteral("4294967296")));
    EXPECT_FALSE(zkem.SSR_SETUSERINFO(1, QStringLiteral("1234567890"), QStringLiteral("X"), QString(), 0, true));
}

TEST_F(TCZKEMTest, DeletesUsers)
{
    server.withStore([](ZkTerminalStore &s) {
        s.addUser("30", "A");
        s.putTemplate({1, 15, 1, Bytes(8, 3)});
    });
    connect();
    EXPECT_FALSE(zkem.SSR_DELUSERTMPEXT(1, QStringLiteral("30"), 12)); // nothing under 12
    // Slot 12 means different things to the two calls: the one above looks for a template stored
    // there and fails, while this one removes the user together with the template in slot 15.
    EXPECT_TRUE(zkem.SSR_DELETEENROLLDATA(1, QStringLiteral("30"), 12));
    server.withStore([](ZkTerminalStore &s) {
        EXPECT_TRUE(s.users.empty());
        EXPECT_TRUE(s.templates.empty());
    });
    EXPECT_FALSE(zkem.SSR_DELETEENROLLDATA(1, QStringLiteral("30"), 12));
}

TEST_F(TCZKEMTest, DeleteUserInfoExRemovesTheUserOnTheWire)
{
    server.withStore([](ZkTerminalStore &s) {
        s.addUser("31", "B");
        s.addUser("32", "C");
    });
    connect();
    ASSERT_TRUE(zkem.READALLUSERID(1));
    // Cleared after the list was loaded, so the searches below see just the commands of the
    // deletion.
    server.clearFrames();
    EXPECT_TRUE(zkem.DELETEUSERINFOEX(1, QStringLiteral("31")));
    const std::vector<std::uint16_t> sent = commandsSent();
    EXPECT_NE(std::find(sent.begin(), sent.end(), cmd::DELETE_USER), sent.end());
    EXPECT_EQ(std::find(sent.begin(), sent.end(), cmd::VERIFY_WRQ), sent.end());
    server.withStore([](ZkTerminalStore &s) {
        EXPECT_EQ(s.userById("31"), nullptr);
        EXPECT_NE(s.userById("32"), nullptr);
    });
    QString name, password;
    int privilege = 0;
    bool enabled = false;
    // The user list was loaded before the deletion, so this also shows that the object does not
    // answer from an outdated copy.
    EXPECT_FALSE(zkem.SSR_GETUSERINFO(1, QStringLiteral("31"), name, password, privilege, enabled));
    EXPECT_FALSE(zkem.DELETEUSERINFOEX(1, QStringLiteral("31"))); // nobody left to remove
}

TEST_F(TCZKEMTest, TemplatesComeBackUnchanged)
{
    server.withStore([](ZkTerminalStore &s) { s.addUser("44", "T"); });
    connect();
    QByteArray raw;
    // The cast keeps the low byte, so i = 37 gives 259 - 256 = 3. Since 7 is odd, 600 steps pass
    // through all 256 byte values, zero included, and a copy that stops at a zero byte would be
    // noticed.
    for (int i = 0; i < 600; ++i)
        raw.append(static_cast<char>(i * 7));
    const QString text = QString::fromLatin1(raw.toBase64());
    ASSERT_TRUE(zkem.SSR_SETUSERTMPSTR(1, QStringLiteral("44"), 15, text));
    QString back;
    int length = 0;
    ASSERT_TRUE(zkem.SSR_GETUSERTMPSTR(1, QStringLiteral("44"), 15, back, length));
    EXPECT_EQ(back, text);
    // The length counts decoded bytes, not characters: 600 bytes make 800 characters of base64.
    EXPECT_EQ(length, 600);
    EXPECT_FALSE(zkem.SSR_GETUSERTMPSTR(1, QStringLiteral("44"), 3, back, length));
    EXPECT_FALSE(zkem.SSR_SETUSERTMPSTR(1, QStringLiteral("44"), 15, QStringLiteral("not base64!")));
    EXPECT_FALSE(zkem.SSR_SETUSERTMPSTR(1, QStringLiteral("45"), 15, text)); // no such user
    EXPECT_TRUE(zkem.SSR_DELUSERTMPEXT(1, QStringLiteral("44"), 15));
    EXPECT_FALSE(zkem.SSR_GETUSERTMPSTR(1, QStringLiteral("44"), 15, back, length));
}

TEST_F(TCZKEMTest, ClockAndBell)
{
    // The clock starts three days off, far outside the 3-second tolerance below, so the comparison
    // passes only if SETDEVICETIME really moved it.
    server.withStore([](ZkTerminalStore &s) { s.clockOffset = -86400 * 3; });
    connect();
    ASSERT_TRUE(zkem.SETDEVICETIME(1));
    int y, mo, d, h, mi, s;
    ASSERT_TRUE(zkem.GETDEVICETIME(1, y, mo, d, h, mi, s));
    const QDateTime terminal(QDate(y, mo, d), QTime(h, mi, s));
    EXPECT_LE(std::abs(terminal.secsTo(QDateTime::currentDateTime())), 3);
    ASSERT_TRUE(zkem.PLAYVOICEBYINDEX(13));
    EXPECT_EQ(server.withStore([](ZkTerminalStore &st) { return st.voicesPlayed; }), std::vector<std::uint32_t>{13});
}

TEST_F(TCZKEMTest, PunchEventsArriveAsSignals)
{
    QStringList ex, plain;
    QObject::connect(&zkem, &TCZKEM::OnAttTransactionEx, [&](const QString &id, int, int state, int method, int y,
                                                              int mo, int d, int h, int mi, int s, int) {
        ex << QString("%1 %2-%3-%4 %5:%6:%7 v%8 e%9").arg(id).arg(y).arg(mo).arg(d).arg(h).arg(mi).arg(s).arg(method).arg(state);
    });
    QObject::connect(&zkem, &TCZKEM::OnAttTransaction, [&](int number, int, int state, int method, int, int, int, int,
                                                            int, int) { plain << QString("%1 v%2 e%3").arg(number).arg(method).arg(state); });
    connect();
    // The handlers are connected before events are requested, so no early punch is missed.
    ASSERT_TRUE(zkem.REGEVENT(1, 65535));
    server.injectPunch("123", {2024, 6, 1, 8, 0, 5}, 2, 1); // by card, going out
    server.injectPunch("X9", {2024, 6, 1, 8, 0, 6}, 1, 0);  // by fingerprint, coming in
    server.injectPunch("124", {2024, 6, 1, 8, 0, 7}, 15, 0); // by face
    // Only ex is waited for, and plain is compared right after it. This relies on both signals of
    // a punch being raised in the same pass of the event loop.
    ASSERT_TRUE(waitFor([&] { return ex.size() == 3; }));
    EXPECT_EQ(ex, (QStringList{"123 2024-6-1 8:0:5 v2 e1", "X9 2024-6-1 8:0:6 v1 e0", "124 2024-6-1 8:0:7 v15 e0"}));
    EXPECT_EQ(plain, (QStringList{"123 v2 e1", "124 v15 e0"})); // only numeric users get the plain event

    // The stored punches carry the same method and state.
    ASSERT_TRUE(zkem.READALLGLOGDATA(1));
    QString user;
    int verify = -1, state = -1, y, mo, d, h, mi, s, work;
    QStringList stored;
    while (zkem.SSR_GETGENERALLOGDATA(1, user, verify, state, y, mo, d, h, mi, s, work))
        stored << QString("%1 v%2 e%3").arg(user).arg(verify).arg(state);
    EXPECT_EQ(stored, (QStringList{"123 v2 e1", "X9 v1 e0", "124 v15 e0"}));
}

TEST_F(TCZKEMTest, EventsDuringACallAreRaisedAfterIt)
{
    int raised = 0;
    bool inCall = false;
    QObject::connect(&zkem, &TCZKEM::OnAttTransactionEx, [&] {
        EXPECT_FALSE(inCall);
        ++raised;
    });
    connect();
    ASSERT_TRUE(zkem.REGEVENT(1, 65535));
    // The late reply keeps GETDEVICETIME waiting while the punch event arrives on the same
    // connection. The object must not take the event for the reply, and must hold it until the
    // call is over.
    server.addFault({FaultKind::Late, cmd::GET_TIME, 150});
    server.injectPunch("5", {2024, 1, 2, 3, 4, 5});
    int y, mo, d, h, mi, s;
    inCall = true;
    EXPECT_TRUE(zkem.GETDEVICETIME(1, y, mo, d, h, mi, s));
    inCall = false;
    // Returning from the call is not enough to raise the signal; it comes once waitFor runs the
    // event loop.
    EXPECT_EQ(raised, 0);
    EXPECT_TRUE(waitFor([&] { return raised == 1; }));
}

TEST_F(TCZKEMTest, EnrolmentRaisesFingerAndEnrollEvents)
{
    int fingers = 0;
    QList<int> results;
    QString enrolled;
    int templateLength = 0;
    QObject::connect(&zkem, &TCZKEM::OnFinger, [&] { ++fingers; });
    QObject::connect(&zkem, &TCZKEM::OnEnrollFingerEx, [&](const QString &id, int, int result, int length) {
        results << result;
        enrolled = id;
        templateLength = length;
    });
    server.withStore([](ZkTerminalStore &s) {
        s.addUser("501", "E");
        // A 20-byte template already sits in finger 2 of user 501, so the enrolment has to delete
        // it first. The reported length of 512 then has to be that of the new template.
        s.putTemplate({1, 2, 1, Bytes(20, 9)});
    });
    connect();
    ASSERT_TRUE(zkem.REGEVENT(1, 65535));
    ASSERT_TRUE(zkem.STARTENROLLEX(QStringLiteral("501"), 2));
    ASSERT_TRUE(zkem.STARTIDENTIFY());
    ASSERT_TRUE(waitFor([&] { return !results.isEmpty(); }));
    // The three finger signals must have arrived before the enrolment result, because the wait
    // ends on the result alone.
    EXPECT_EQ(fingers, 3);
    EXPECT_EQ(results, QList<int>{0});
    EXPECT_EQ(enrolled, "501");
    EXPECT_EQ(templateLength, 512);
    // The old template of that finger was removed before the new one was taken.
    EXPECT_EQ(server.requestCount(cmd::DEL_FPTMP), 1);

    server.withConfig([](ZkTerminalConfig &c) { c.enrollSucceeds = false; });
    ASSERT_TRUE(zkem.STARTENROLLEX(QStringLiteral("501"), 3));
    ASSERT_TRUE(zkem.STARTIDENTIFY());
    // The list still holds the first result, so the wait is for a second entry; testing for a
    // non-empty list would return at once.
    ASSERT_TRUE(waitFor([&] { return results.size() == 2; }));
    EXPECT_NE(results[1], 0);
    EXPECT_EQ(enrolled, "501");

    // The terminal takes digits only (it does not know ~IsABCPinEnable).
    EXPECT_FALSE(zkem.STARTENROLLEX(QStringLiteral("A1"), 0));
    // The ID consists of digits here, so this refusal does not come from the rule above.
    EXPECT_FALSE(zkem.STARTENROLLEX(QStringLiteral("1"), 10));
}
