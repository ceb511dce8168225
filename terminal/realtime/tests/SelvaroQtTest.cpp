/*
 * Checks that the Qt wrapper turns punches into signals from within the ordinary Qt event loop,
 * with no call to the control's own pump. Datagrams sent over loopback UDP wake the wrapper, its
 * signal is copied into a list of Event values, and the test spins the loop until the list is long
 * enough. A QCoreApplication must exist before these tests run.
 */
#include "GLogSender.h"
#include "LoopbackTestSupport.h"
#include "SelvaroQt.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <memory>

using namespace velmor::selvaro;
using namespace velmor::selvaro::test;

namespace {

// Filled by position from the signal's arguments, so the fields must keep the order of the
// signal's parameters.
struct Event {
    QString address;
    int port, deviceId, enrollNumber, verifyMode, inOutMode;
    QDateTime date;
    QString serial;
};

// With the control as context the connection ends when the control is destroyed. The list is held
// by reference and must outlive it.
void record(SelvaroQt &control, std::vector<Event> &into)
{
    QObject::connect(&control, &SelvaroQt::OnReceiveGLogData, &control,
                     [&into](const QString &a, int p, int d, int e, int v, int io, const QDateTime &t,
                             const QString &s) { into.push_back({a, p, d, e, v, io, t, s}); });
}

bool runEventLoopUntil(const std::function<bool()> &done)
{
    // Returns early when no event is pending, so the loop may spin quickly; the two seconds in
    // pumpUntil are what ends it.
    return pumpUntil([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); }, done);
}

// Only the enroll number varies. The time is two seconds before the year ends, so a shift of one
// hour forward would change the year, month, day and hour together.
GLogPunch punch(std::uint32_t enrollNumber)
{
    GLogPunch p;
    p.verifyMode = 2;
    p.inOutMode = 3;
    p.enrollNumber = enrollNumber;
    p.year = 2023;
    p.month = 12;
    p.day = 31;
    p.hour = 23;
    p.minute = 59;
    p.second = 58;
    p.deviceId = 12;
    p.devicePort = 5005;
    p.deviceAddress = ipv4("10.1.2.3");
    p.serialNumber = "QWT-0001";
    return p;
}

} // namespace

TEST(SelvaroQt, PunchesArriveAsSignalsThroughTheEventLoop)
{
    const std::uint16_t port = freeUdpPort();
    SelvaroQt control;
    std::vector<Event> events;
    record(control, events);
    ASSERT_EQ(control.OpenNetwork(port), 1);
    GLogSender sender(senderAddressFor(control.localAddress().toStdString()));
    ASSERT_TRUE(sender.send(buildGLogDatagram(std::vector{punch(7), punch(8)}, kAckToSender), "127.0.0.1", port));

    ASSERT_TRUE(runEventLoopUntil([&] { return events.size() >= 2; }));
    EXPECT_EQ(events[0].enrollNumber, 7);
    EXPECT_EQ(events[1].enrollNumber, 8);
    EXPECT_EQ(events[0].address, "10.1.2.3");
    EXPECT_EQ(events[0].port, 5005);
    EXPECT_EQ(events[0].deviceId, 12);
    EXPECT_EQ(events[0].verifyMode, 2);
    EXPECT_EQ(events[0].inOutMode, 3);
    EXPECT_EQ(events[0].date, QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58)));
    EXPECT_EQ(events[0].serial, "QWT-0001");
    // This wait does not run the event loop, so the acknowledgement must already have been sent in
    // the turns that raised the punches.
    const auto ack = sender.receive(2000);
    ASSERT_TRUE(ack);
    const auto expected = buildGLogAcknowledgement(12);
    EXPECT_EQ(ack->bytes, std::vector<std::uint8_t>(expected.begin(), expected.end()));
    EXPECT_EQ(control.CloseNetwork(port), 1);
}

TEST(SelvaroQt, APunchWithAnImpossibleDateArrivesWithAnInvalidDate)
{
    const std::uint16_t port = freeUdpPort();
    SelvaroQt control;
    std::vector<Event> events;
    record(control, events);
    ASSERT_EQ(control.OpenNetwork(port), 1);
    GLogSender sender(senderAddressFor(control.localAddress().toStdString()));
    GLogPunch bad = punch(9);
    bad.month = 13;
    ASSERT_TRUE(sender.send(buildGLogDatagram(std::vector{punch(8), bad}, kAckToSender), "127.0.0.1", port));
    ASSERT_TRUE(runEventLoopUntil([&] { return events.size() >= 2; }));
    EXPECT_TRUE(events[0].date.isValid());
    EXPECT_EQ(events[1].enrollNumber, 9);
    // Qt code sees an invalid QDateTime here, while the other fields arrive as usual.
    EXPECT_FALSE(events[1].date.isValid());
    EXPECT_EQ(events[1].serial, "QWT-0001");
    EXPECT_EQ(control.impossibleDateCount(), 1u);
    EXPECT_TRUE(sender.receive(2000));
    EXPECT_EQ(control.CloseNetwork(port), 1);
}

TEST(SelvaroQt, WrappersShareAPortAndOneMayGoAwayInItsOwnSlot)
{
    const std::uint16_t port = freeUdpPort();
    auto first = std::make_unique<SelvaroQt>();
    SelvaroQt second;
    std::vector<Event> firstEvents, secondEvents;
    record(*first, firstEvents);
    record(second, secondEvents);
    // The first wrapper deletes itself on its first punch, while its socket notifier is busy.
    QObject::connect(first.get(), &SelvaroQt::OnReceiveGLogData, first.get(), [&first] { first.reset(); });
    ASSERT_EQ(first->OpenNetwork(port), 1);
    ASSERT_EQ(second.OpenNetwork(port), 1);
    GLogSender sender(senderAddressFor(second.localAddress().toStdString()));

    ASSERT_TRUE(sender.send(buildGLogDatagram(std::vector{punch(1), punch(2)}, 0), "127.0.0.1", port));
    ASSERT_TRUE(runEventLoopUntil([&] { return secondEvents.size() >= 2; }));
    EXPECT_FALSE(first);
    // Punch 2 of the same datagram no longer reaches the deleted wrapper, yet the second one gets
    // both.
    EXPECT_EQ(firstEvents.size(), 1u);

    // A new datagram after the deletion shows that the remaining wrapper is still woken by the
    // shared port.
    ASSERT_TRUE(sender.send(buildGLogDatagram(std::vector{punch(3)}, 0), "127.0.0.1", port));
    ASSERT_TRUE(runEventLoopUntil([&] { return secondEvents.size() >= 3; }));
    EXPECT_EQ(secondEvents[2].enrollNumber, 3);
    // Objects handed to deleteLater() are not freed by plain processEvents() calls outside a
    // running event loop, so they are freed here, before the test ends.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
