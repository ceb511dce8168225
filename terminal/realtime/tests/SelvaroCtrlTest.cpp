/*
 * Exercises a control end to end over loopback UDP: punches are packed into a datagram, sent from
 * a second address, read when the test pumps CSelvaroApp::processEvents, and handed to a callback
 * whose Recorder stores them. Listeners are looked up by port in that one application object, and
 * several controls may share one. Where something must not happen, the tests rely on order: the
 * datagram that should have no effect goes first, a normal one follows, and the first reply or
 * event has to belong to the normal one.
 */
#include "CSelvaroApp.h"
#include "CSelvaroCtrl.h"
#include "GLogSender.h"
#include "LoopbackTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace velmor::selvaro;
using namespace velmor::selvaro::test;

namespace {

// The address is a number in host byte order: the default 0xC0A80164 splits into C0, A8, 01, 64,
// that is 192.168.1.100. The serial number follows from the device id, so both can be checked
// against the same record.
GLogPunch punch(std::uint32_t enrollNumber, std::uint16_t deviceId = 1, std::uint32_t address = 0xC0A80164,
                std::uint16_t port = 5005)
{
    GLogPunch p;
    p.verifyMode = 1;
    p.inOutMode = 1;
    p.enrollNumber = enrollNumber;
    p.year = 2024;
    p.month = 6;
    p.day = 30;
    p.hour = 17;
    p.minute = 45;
    // Stays within 0 to 59 yet differs between neighbours: enroll number 11 gives second 11, and
    // 101 gives 41.
    p.second = static_cast<int>(enrollNumber % 60);
    p.deviceId = deviceId;
    p.devicePort = port;
    p.deviceAddress = address;
    p.serialNumber = "SN-" + std::to_string(deviceId);
    return p;
}

// Collects the events of one control.
struct Recorder {
    std::vector<GLogData> events;
    void attach(CSelvaroCtrl &control)
    {
        // The callback holds a pointer to this Recorder, which must therefore stay in place for as
        // long as events can reach the control.
        control.setOnReceiveGLogData([this](const GLogData &d) { events.push_back(d); });
    }
    // Keeps the order of arrival and any repeats, so comparing the whole list shows a lost,
    // doubled or reordered punch.
    std::vector<std::int32_t> enrollNumbers() const
    {
        std::vector<std::int32_t> numbers;
        for (const auto &e : events)
            numbers.push_back(e.anSEnrollNumber);
        return numbers;
    }
};

class SelvaroCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        port = freeUdpPort();
        // A fatal failure in SetUp keeps the test body from running, so the tests can count on an
        // open port and a non-null sender.
        ASSERT_EQ(control.OpenNetwork(port), 1);
        recorder.attach(control);
        sender = std::make_unique<GLogSender>(senderAddressFor(control.localAddress()));
        ASSERT_TRUE(sender->isOpen());
    }

    // The noise goes in front of the finished datagram. A failed ASSERT leaves only this helper:
    // the test is marked as failed but runs on.
    void send(const std::vector<GLogPunch> &punches, std::uint16_t flag, std::vector<std::uint8_t> noise = {})
    {
        auto bytes = buildGLogDatagram(punches, flag);
        bytes.insert(bytes.begin(), noise.begin(), noise.end());
        ASSERT_TRUE(sender->send(bytes, "127.0.0.1", port));
    }

    // At least count events are enough, and none are pumped if they are already there. A surplus
    // passes too, which is why callers compare the exact list afterwards.
    bool waitForEvents(const Recorder &r, std::size_t count)
    {
        return pumpUntil([] { CSelvaroApp::instance().processEvents(20); },
                         [&] { return r.events.size() >= count; });
    }

    // The next acknowledgement reaching the socket, pumping the control meanwhile.
    std::optional<ReceivedReply> nextReply(GLogSender &socket)
    {
        std::optional<ReceivedReply> reply;
        pumpUntil(
            [&] {
                // Pumping and receiving take turns on one thread, because the control answers only
                // while it is pumped. The loop stops at the first reply, so a further one stays
                // queued in the socket for the next call; after two seconds without one the result
                // is empty.
                CSelvaroApp::instance().processEvents(10);
                reply = socket.receive(10);
            },
            [&] { return reply.has_value(); });
        return reply;
    }

    std::uint16_t port = 0;
    CSelvaroCtrl control;
    // Destroyed before control, whose callback still points here, so nothing may pump the
    // application while the fixture is torn down.
    Recorder recorder;
    std::unique_ptr<GLogSender> sender;
};

// Turns the acknowledgement into a vector, the type of the received bytes, so that the two compare
// directly.
std::vector<std::uint8_t> ackFor(std::uint16_t deviceId)
{
    const auto ack = buildGLogAcknowledgement(deviceId);
    return {ack.begin(), ack.end()};
}

} // namespace

TEST_F(SelvaroCtrlTest, RecordsArriveInOrderAndTheSenderIsAcknowledgedOnce)
{
    // Three different device ids, so the acknowledgement shows which record it was made from.
    send({punch(11, 3), punch(12, 4), punch(13, 5)}, kAckToSender);
    ASSERT_TRUE(waitForEvents(recorder, 3));
    EXPECT_EQ(recorder.enrollNumbers(), (std::vector<std::int32_t>{11, 12, 13}));
    const auto &first = recorder.events[0];
    EXPECT_EQ(first.astrDeviceIP, "192.168.1.100");
    EXPECT_EQ(first.anDevicePort, 5005);
    EXPECT_EQ(first.vnDeviceID, 3);
    EXPECT_EQ(first.anVerifyMode, 1);
    EXPECT_EQ(first.anInOutMode, 1);
    EXPECT_EQ(first.logTime, (GLogTime{2024, 6, 30, 17, 45, 11}));
    EXPECT_EQ(first.astrSerialNo, "SN-3");

    const auto reply = nextReply(*sender);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->bytes, ackFor(5));  // the device id of the last record
    // The acknowledgement leaves from the listening port, not from a socket of its own.
    EXPECT_EQ(reply->senderPort, port);

    // One acknowledgement per datagram: the next one to arrive is for the next datagram.
    send({punch(14, 6)}, kAckToSender);
    // Had the first datagram drawn more than one acknowledgement, a leftover would be read here
    // instead of the one for device 6.
    const auto second = nextReply(*sender);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->bytes, ackFor(6));
}

TEST_F(SelvaroCtrlTest, FlagOneAcknowledgesToTheAddressTheLastRecordNames)
{
    GLogSender terminal("127.0.0.1");
    ASSERT_TRUE(terminal.isOpen());
    // Only the last record names the terminal's socket; the first keeps the default address, so an
    // acknowledgement based on it would not arrive here.
    send({punch(21, 7), punch(22, 8, ipv4("127.0.0.1"), terminal.localPort())}, kAckToRecordAddress);
    const auto reply = nextReply(terminal);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->bytes, ackFor(8));
    EXPECT_EQ(recorder.enrollNumbers(), (std::vector<std::int32_t>{21, 22}));

    // The sender itself got nothing: its first reply is the one for a later flag-2 datagram.
    send({punch(23, 9)}, kAckToSender);
    const auto own = nextReply(*sender);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->bytes, ackFor(9));
}

TEST_F(SelvaroCtrlTest, OtherFlagsAndEmptyDatagramsAreNotAcknowledged)
{
    // The flag governs the acknowledgement alone: punches 31 and 32 are raised all the same.
    send({punch(31, 1)}, 0);
    send({punch(32, 2)}, 3);
    send({}, kAckToSender);  // no record, nothing to acknowledge
    send({punch(33, 4)}, kAckToSender);
    const auto reply = nextReply(*sender);
    ASSERT_TRUE(reply);
    // Device 4 belongs to the fourth datagram. An answer to one of the three before it would have
    // been queued first and read here.
    EXPECT_EQ(reply->bytes, ackFor(4));
    EXPECT_EQ(recorder.enrollNumbers(), (std::vector<std::int32_t>{31, 32, 33}));
}

TEST_F(SelvaroCtrlTest, NoiseBeforeTheMarkerIsSkipped)
{
    // The two extra bytes shift the records, so both punches come out right only if reading starts
    // at the marker and not at byte 0.
    send({punch(41), punch(42)}, kAckToSender, {0x00, 0x33});
    ASSERT_TRUE(waitForEvents(recorder, 2));
    EXPECT_EQ(recorder.enrollNumbers(), (std::vector<std::int32_t>{41, 42}));
}

// The datagram is acknowledged, so the terminal takes each of its punches as delivered:
// a record whose date fields form no date is raised all the same, with the fields as
// received and the zero date, never dropped.
TEST_F(SelvaroCtrlTest, RecordsWithImpossibleDatesAreRaisedWithTheirFieldsAsReceived)
{
    struct Case {
        const char *what;
        int year, month, day, hour, minute;
    };
    // Each case spoils a single field, so a failure points at the check of that field. 2024 is a
    // leap year, and 30 February lies beyond even its 29 days.
    const Case cases[] = {{"month 13", 2024, 13, 5, 8, 7},  {"30 February", 2024, 2, 30, 8, 7},
                          {"year 99", 99, 3, 5, 8, 7},      {"hour 31", 2024, 3, 5, 31, 7},
                          {"minute 63", 2024, 3, 5, 8, 63}, {"day 0", 2024, 3, 0, 8, 7}};
    // Runs on across the cases, 101 to 103 in the first and 116 to 118 in the sixth, so an event
    // left over from an earlier case cannot pass for a current one.
    std::uint32_t enroll = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        recorder.events.clear();
        // The count carries on from case to case, so only its growth is compared.
        const std::uint64_t before = control.impossibleDateCount();
        GLogPunch bad = punch(++enroll, 2, 0x0A000007, 5010);
        bad.year = c.year;
        bad.month = c.month;
        bad.day = c.day;
        bad.hour = c.hour;
        bad.minute = c.minute;
        const GLogPunch good = punch(++enroll, 1);
        GLogPunch alsoBad = bad;
        alsoBad.enrollNumber = ++enroll;
        alsoBad.deviceId = 3;
        // The good record goes first, so a date carried over from it into the next record would be
        // noticed. A bad one goes last, so the acknowledgement has to come from a record without a
        // valid date.
        send({good, bad, alsoBad}, kAckToSender);
        ASSERT_TRUE(waitForEvents(recorder, 3));
        EXPECT_EQ(recorder.enrollNumbers(), (std::vector<std::int32_t>{static_cast<std::int32_t>(good.enrollNumber),
                                                                        static_cast<std::int32_t>(bad.enrollNumber),
                                                                        static_cast<std::int32_t>(alsoBad.enrollNumber)}));
        EXPECT_TRUE(recorder.events[0].validDate);
        const GLogData &raised = recorder.events[1];
        EXPECT_FALSE(raised.validDate);
        EXPECT_EQ(raised.anLogDate, 0.0) << "the zero date, not the neighbour's";
        EXPECT_EQ(raised.logTime, (GLogTime{c.year, c.month, c.day, c.hour, c.minute, bad.second}));
        EXPECT_EQ(raised.astrDeviceIP, "10.0.0.7");
        EXPECT_EQ(raised.anDevicePort, 5010);
        EXPECT_EQ(raised.vnDeviceID, 2);
        EXPECT_EQ(raised.anVerifyMode, 1);
        EXPECT_EQ(raised.anInOutMode, 1);
        EXPECT_EQ(raised.astrSerialNo, "SN-2");
        EXPECT_FALSE(recorder.events[2].validDate);
        EXPECT_EQ(control.impossibleDateCount(), before + 2);
        const auto reply = nextReply(*sender);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->bytes, ackFor(3)) << "one acknowledgement, for the last record";
    }
}

TEST_F(SelvaroCtrlTest, ForeignAndShortDatagramsAreDroppedWithoutBlockingTheNextOnes)
{
    const std::vector<std::uint8_t> shortOne = {0x33, 0x99, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0};  // 15 bytes
    const std::vector<std::uint8_t> foreign(60, 0x55);
    ASSERT_TRUE(sender->send(shortOne, "127.0.0.1", port));
    ASSERT_TRUE(sender->send(foreign, "127.0.0.1", port));
    // Sent last on purpose: its acknowledgement being the first reply, and its punch the only
    // event, shows that the two before it left no trace.
    send({punch(61, 6)}, kAckToSender);
    const auto reply = nextReply(*sender);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->bytes, ackFor(6));
    EXPECT_EQ(recorder.enrollNumbers(), (std::vector<std::int32_t>{61}));
}

TEST_F(SelvaroCtrlTest, DatagramsFromTheComputersOwnAddressAreIgnored)
{
    const std::string own = control.localAddress();
    if (own.rfind("127.", 0) != 0)
        GTEST_SKIP() << "the host name does not resolve to a loopback address here";
    GLogSender self(own);
    ASSERT_TRUE(self.isOpen());
    ASSERT_TRUE(self.send(buildGLogDatagram(std::vector{punch(71)}, kAckToSender), "127.0.0.1", port));
    send({punch(72)}, kAckToSender);
    ASSERT_TRUE(waitForEvents(recorder, 1));
    // One more pass, so that a punch still waiting would be raised before the list is compared.
    CSelvaroApp::instance().processEvents(0);
    EXPECT_EQ(recorder.enrollNumbers(), (std::vector<std::int32_t>{72}));
}

TEST_F(SelvaroCtrlTest, OpeningTwiceKeepsOneSocketAndOneSubscription)
{
    const int socket = CSelvaroApp::instance().listenerSocket(port);
    EXPECT_GE(socket, 0);
    EXPECT_EQ(control.OpenNetwork(port), 1);
    // The same descriptor means that the second open kept the first socket. A second subscription
    // would show below as 81 arriving twice.
    EXPECT_EQ(CSelvaroApp::instance().listenerSocket(port), socket);
    send({punch(81)}, 0);
    ASSERT_TRUE(waitForEvents(recorder, 1));
    send({punch(82)}, 0);
    ASSERT_TRUE(waitForEvents(recorder, 2));
    EXPECT_EQ(recorder.enrollNumbers(), (std::vector<std::int32_t>{81, 82}));

    // Opens are not counted: one close undoes both, and the next one finds nothing to close.
    EXPECT_EQ(control.CloseNetwork(port), 1);
    EXPECT_EQ(CSelvaroApp::instance().listenerSocket(port), -1);
    EXPECT_EQ(control.CloseNetwork(port), -2);
    EXPECT_EQ(control.CloseNetwork(0), -2);
}

TEST(SelvaroCtrl, RefusesPortsItCannotListenOn)
{
    // A port bound by someone else.
    const std::uint16_t taken = freeUdpPort();
    const int other = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    a.sin_port = htons(taken);
    ASSERT_EQ(bind(other, reinterpret_cast<const sockaddr *>(&a), sizeof a), 0);
    CSelvaroCtrl control;
    EXPECT_EQ(control.OpenNetwork(taken), -2);
    EXPECT_EQ(control.lastResult(), -2);
    EXPECT_EQ(CSelvaroApp::instance().listenerSocket(taken), -1);
    ::close(other);
    // The same control now succeeds, so the refused attempt left nothing behind that blocks the
    // port.
    EXPECT_EQ(control.OpenNetwork(taken), 1);

    // The range has to be checked before narrowing to 16 bits: there -1 would become 65535 and
    // 70000 would become 4464, both usable ports.
    for (const int port : {0, -1, 65536, 70000})
        EXPECT_EQ(control.OpenNetwork(port), -2) << port;
}

TEST_F(SelvaroCtrlTest, ControlsSharingAPortAllReceiveAndCloseIndependently)
{
    auto second = std::make_unique<CSelvaroCtrl>();
    Recorder secondRecorder;
    secondRecorder.attach(*second);
    ASSERT_EQ(second->OpenNetwork(port), 1);
    EXPECT_EQ(second->localAddress(), control.localAddress());
    EXPECT_EQ(CSelvaroApp::instance().listenerCount(), 1u);

    send({punch(91), punch(92)}, kAckToSender);
    ASSERT_TRUE(waitForEvents(secondRecorder, 2));
    // Checked without another wait: the first control must have both punches by the time the
    // second one has.
    EXPECT_EQ(recorder.enrollNumbers(), (std::vector<std::int32_t>{91, 92}));
    EXPECT_EQ(secondRecorder.enrollNumbers(), (std::vector<std::int32_t>{91, 92}));
    ASSERT_TRUE(nextReply(*sender));  // one acknowledgement for the datagram ...
    send({punch(93, 9)}, kAckToSender);
    const auto next = nextReply(*sender);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->bytes, ackFor(9));  // ... not one per control

    // A control that never opened the port cannot close it for the others.
    CSelvaroCtrl stranger;
    EXPECT_EQ(stranger.CloseNetwork(port), -2);

    EXPECT_EQ(control.CloseNetwork(port), 1);
    send({punch(94)}, 0);
    // Four in total for the second control, 91 to 94, while the first stays at three because it
    // left before 94.
    ASSERT_TRUE(waitForEvents(secondRecorder, 4));
    EXPECT_EQ(secondRecorder.enrollNumbers(), (std::vector<std::int32_t>{91, 92, 93, 94}));
    EXPECT_EQ(recorder.enrollNumbers(), (std::vector<std::int32_t>{91, 92, 93}));

    // Reopening joins the second control's socket again; destroying a control leaves the port.
    EXPECT_EQ(control.OpenNetwork(port), 1);
    second.reset();
    send({punch(95)}, 0);
    // Three earlier punches plus 95 make four; 94, sent while this control was closed, is not
    // delivered later.
    ASSERT_TRUE(waitForEvents(recorder, 4));
    EXPECT_EQ(recorder.enrollNumbers().back(), 95);
    EXPECT_EQ(control.CloseNetwork(port), 1);
    // The second control is gone and this was the last one on the port, so the socket goes too.
    EXPECT_EQ(CSelvaroApp::instance().listenerSocket(port), -1);
}

TEST_F(SelvaroCtrlTest, AHandlerMayCloseItsPortOrDestroyItsControlMidDatagram)
{
    auto closer = std::make_unique<CSelvaroCtrl>();
    auto doomed = std::make_unique<CSelvaroCtrl>();
    ASSERT_EQ(closer->OpenNetwork(port), 1);
    ASSERT_EQ(doomed->OpenNetwork(port), 1);
    int closerEvents = 0;
    int doomedEvents = 0;
    closer->setOnReceiveGLogData([&](const GLogData &) {
        ++closerEvents;
        closer->CloseNetwork(port);
    });
    doomed->setOnReceiveGLogData([&](const GLogData &) {
        ++doomedEvents;
        // Destroys the control that holds this very handler, so it has to stay the last statement:
        // nothing captured may be used after it.
        doomed.reset();
    });
    send({punch(101), punch(102), punch(103)}, kAckToSender);
    ASSERT_TRUE(waitForEvents(recorder, 3));
    // Each leaves on punch 101 and must not see 102 or 103 of the same datagram, while the
    // fixture's control gets all three.
    EXPECT_EQ(closerEvents, 1);
    EXPECT_EQ(doomedEvents, 1);
    EXPECT_EQ(recorder.enrollNumbers(), (std::vector<std::int32_t>{101, 102, 103}));
    EXPECT_TRUE(nextReply(*sender));
}

// A sender faster than the host's handler does not keep the host inside one call: each
// call takes a bounded number of datagrams and returns, so the host's own loop goes on
// while the flood lasts, and what a call leaves waits for the next one.
TEST_F(SelvaroCtrlTest, AFloodNeverHoldsTheHostInOneCall)
{
    using Clock = std::chrono::steady_clock;
    control.setOnReceiveGLogData([](const GLogData &) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1)); // a handler slower than the sender
    });
    const std::vector<GLogPunch> one{punch(51)};
    // Flag 0 asks for no acknowledgement, so no replies pile up in the flooding socket, which
    // never reads.
    const auto datagram = buildGLogDatagram(one, 0);
    // The flood ends by itself, so a call that never returns while it lasts still ends.
    const auto end = Clock::now() + std::chrono::milliseconds(800);
    std::thread flood([&] {
        GLogSender socket(senderAddressFor(control.localAddress()));
        while (Clock::now() < end) {
            // Up to 20 datagrams for each pause of at least a millisecond, against a handler that
            // needs at least that long for one punch: the backlog grows and the queue does not run
            // dry.
            for (int i = 0; i < 20; ++i)
                socket.send(datagram, "127.0.0.1", port);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::vector<Clock::duration> calls;
    int most = 0;
    while (Clock::now() < end) {
        const auto start = Clock::now();
        most = std::max(most, CSelvaroApp::instance().processEvents(10));
        calls.push_back(Clock::now() - start);
    }
    flood.join();
    // With the sending thread joined the queue can only shrink, so this ends once a call finds
    // nothing.
    while (CSelvaroApp::instance().processEvents(0) > 0) {
    }
    // Eight calls in 800 ms allow an average of 100 ms each; one call held for the whole flood
    // would leave a single entry.
    ASSERT_GE(calls.size(), 8u) << "the host's loop went round while the flood lasted";
    EXPECT_LE(most, CSelvaroApp::kDatagramsPerCall);
    // Sorted, the middle entry is the median and the last one the slowest call.
    std::sort(calls.begin(), calls.end());
    // Each call ends within about its handling budget and one handler; the machine is
    // shared, so the time is checked on the calls at large and bounded loosely on the worst.
    EXPECT_LT(calls[calls.size() / 2], std::chrono::milliseconds(50));
    // Half the length of the flood, so a call that lasted through it would fail.
    EXPECT_LT(calls.back(), std::chrono::milliseconds(400));
}
