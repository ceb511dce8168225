// Real-time punches from the emulated terminal to a real-time control on this machine:
// datagrams with noise before them and several records arrive as events in record order,
// and the control's acknowledgement reaches the address the datagram asks for.

#include "../../realtime/tests/LoopbackTestSupport.h"
#include "CSelvaroApp.h"
#include "CSelvaroCtrl.h"
#include "qwterm/Emulator.h"

#include <gtest/gtest.h>

#include <vector>

using namespace velmor::selvaro;
using velmor::selvaro::test::freeUdpPort;
using velmor::selvaro::test::ipv4;
using velmor::selvaro::test::pumpUntil;
using velmor::selvaro::test::senderAddressFor;

namespace {

// The in/out mode follows the number's parity (101 gives 1, 102 gives 0), and the minute tells
// records of one test apart.
GLogPunch punchOf(std::uint32_t enrol, int minute)
{
    GLogPunch p;
    p.enrollNumber = enrol;
    p.verifyMode = 1;
    p.inOutMode = static_cast<std::uint8_t>(enrol % 2);
    p.year = 2025;
    p.month = 3;
    p.day = 14;
    p.hour = 8;
    p.minute = minute;
    p.second = 30;
    return p;
}

// Members are destroyed in reverse order, so the emulator goes before the event list and the
// control it sends to.
class RealTimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        port = freeUdpPort();
        // The control must be listening before a test sends, since a UDP datagram to a closed port
        // is lost.
        ASSERT_EQ(control.OpenNetwork(port), 1);
        control.setOnReceiveGLogData([this](const GLogData &d) { events.push_back(d); });
        emulator.withModel([](qwterm::TerminalModel &m) { m.machine = 7; });
    }

    // Returns void because ASSERT_TRUE leaves the function without a value; a failure ends this
    // helper, not the calling test.
    void startSending(std::uint16_t ackFlag, std::size_t noiseBytes)
    {
        qwterm::RealTimeSettings settings;
        settings.address = "127.0.0.1";
        settings.port = port;
        settings.fromAddress = senderAddressFor(control.localAddress());
        settings.ackFlag = ackFlag;
        settings.noiseBytes = noiseBytes;
        ASSERT_TRUE(emulator.startRealTime(settings));
    }

    // Pumps the application's events until the callback has stored enough. Surplus events also
    // satisfy the count, so tests compare the full list of numbers afterwards.
    bool waitForEvents(std::size_t count)
    {
        return pumpUntil([] { CSelvaroApp::instance().processEvents(20); },
                         [&] { return events.size() >= count; });
    }

    std::vector<std::int32_t> enrolNumbers() const
    {
        std::vector<std::int32_t> numbers;
        for (const auto &e : events)
            numbers.push_back(e.anSEnrollNumber);
        return numbers;
    }

    CSelvaroCtrl control;
    std::uint16_t port = 0;
    std::vector<GLogData> events;
    qwterm::Emulator emulator;
};

} // namespace

TEST_F(RealTimeTest, RecordsArriveInOrderAndTheSenderIsAcknowledged)
{
    startSending(kAckToSender, 5);
    // These punches set no device address, port or id; the expectations below show the emulator's
    // own values in the events.
    const std::vector<GLogPunch> punches = {punchOf(101, 1), punchOf(102, 2), punchOf(103, 3)};
    ASSERT_TRUE(emulator.sendRealTimePunches(punches));
    ASSERT_TRUE(waitForEvents(3));
    EXPECT_EQ(enrolNumbers(), (std::vector<std::int32_t>{101, 102, 103}));
    const std::string from = senderAddressFor(control.localAddress());
    for (const auto &e : events) {
        EXPECT_EQ(e.astrDeviceIP, from) << "the terminal names its own address";
        EXPECT_EQ(e.anDevicePort, emulator.realTimePort());
        EXPECT_EQ(e.vnDeviceID, 7);
        EXPECT_EQ(e.astrSerialNo, "QWTERM-0001");
    }
    // The second punch is punchOf(102, 2): minute 2 gives 08:02:30, and 102 % 2 gives in/out mode
    // 0.
    EXPECT_EQ(events[1].logTime, (GLogTime{2025, 3, 14, 8, 2, 30}));
    EXPECT_EQ(events[1].anInOutMode, 0);

    const auto reply = emulator.awaitRealTimeReply(2000);
    ASSERT_TRUE(reply) << "one acknowledgement back to the sender";
    // One acknowledgement answers the whole datagram of three records. It carries machine number 7
    // from SetUp and comes from the port the control listens on.
    const auto ack = buildGLogAcknowledgement(7);
    EXPECT_EQ(reply->bytes, std::vector<std::uint8_t>(ack.begin(), ack.end()));
    EXPECT_EQ(reply->senderPort, port);
}

TEST_F(RealTimeTest, AcknowledgementGoesToTheAddressTheRecordsName)
{
    startSending(kAckToRecordAddress, 2);
    // A second socket stands in for the address named in the records, so a reply there can be told
    // from one to the emulator's socket.
    GLogSender named("127.0.0.3");
    ASSERT_TRUE(named.isOpen());
    std::vector<GLogPunch> punches = {punchOf(201, 10), punchOf(202, 11)};
    // Id 9 differs from the emulator's machine number 7, so the acknowledgement built for 9 below
    // proves that the id came from the records.
    for (auto &p : punches) {
        p.deviceAddress = ipv4("127.0.0.3");
        p.devicePort = named.localPort();
        p.deviceId = 9;
    }
    ASSERT_TRUE(emulator.sendRealTimePunches(punches));
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_EQ(enrolNumbers(), (std::vector<std::int32_t>{201, 202}));
    EXPECT_EQ(events[0].astrDeviceIP, "127.0.0.3");

    const auto reply = named.receive(2000);
    ASSERT_TRUE(reply);
    const auto ack = buildGLogAcknowledgement(9);
    EXPECT_EQ(reply->bytes, std::vector<std::uint8_t>(ack.begin(), ack.end()));
    // Checked after the named socket has its reply, so a short wait of 50 ms is enough.
    EXPECT_FALSE(emulator.awaitRealTimeReply(50)) << "nothing goes back to the sender";
}

TEST_F(RealTimeTest, PunchesOnTheTerminalAreLoggedAndAnnounced)
{
    startSending(kAckToSender, 0);
    // Each call sends a datagram of its own, which is why four acknowledgements are awaited at the
    // end, unlike the single one for a batch.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(emulator.punch(300 + i, 1, i % 2, 2025, 3, 14, 9, i, 0));
    ASSERT_TRUE(waitForEvents(4));
    EXPECT_EQ(enrolNumbers(), (std::vector<std::int32_t>{300, 301, 302, 303}));
    // The log is a flat byte buffer, so its size is compared with four times the record size, not
    // with 4.
    EXPECT_EQ(emulator.withModel([](qwterm::TerminalModel &m) { return m.attendanceLog.size(); }),
              4 * emulator.withModel([](qwterm::TerminalModel &m) { return m.attendanceRecordSize(); }));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(emulator.awaitRealTimeReply(2000)) << "one acknowledgement per datagram";
}

TEST(RealTimeOff, PunchesAreOnlyLogged)
{
    qwterm::Emulator emulator;
    EXPECT_FALSE(emulator.realTimeStarted());
    // A punch succeeds without real-time sending because it is still logged, while announcing
    // directly returns false. The one record takes 8 bytes in the default format.
    EXPECT_TRUE(emulator.punch(1, 1, 0, 2025, 1, 2, 3, 4, 5));
    EXPECT_FALSE(emulator.sendRealTimePunches({}));
    EXPECT_EQ(emulator.withModel([](qwterm::TerminalModel &m) { return m.attendanceLog.size(); }), 8u);
}
