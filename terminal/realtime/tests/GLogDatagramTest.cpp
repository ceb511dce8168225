/*
 * Checks the datagram functions against bytes written out by hand, so that a mistake made alike in
 * encoder and decoder still shows. The helpers build one sample punch twice, as raw bytes and as a
 * struct, and the tests compare decoding, encoding and event values with these two forms. Further
 * tests cover record counting, rejected input, automation dates, the acknowledgement and address
 * text. No socket is needed.
 */
#include "GLogDatagram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace velmor::selvaro;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A record written out by hand from the layout: verify mode 1, in/out mode 2, enrolment
// 123456, 5 March 2014 08:07:09, device 1 at 192.168.1.100 port 5005, serial "QW1234".
Bytes sampleRecord()
{
    // The packed fields by hand: 0x81 is 2 << 6 plus 1; 0x37DE is 3 << 12 plus 2014; 0x1D05 is 7
    // << 10 plus 8 << 5 plus 5.
    Bytes r = {0x00, 0x81, 0x00, 0x09,               // -, modes, -, second
               0x40, 0xE2, 0x01, 0x00,               // enrolment number
               0xDE, 0x37,                           // year 2014, month 3
               0x05, 0x1D,                           // day 5, hour 8, minute 7
               0x01, 0x00,                           // device id
               0x8D, 0x13,                           // port 5005
               0x64, 0x01, 0xA8, 0xC0,               // 192.168.1.100
               'Q', 'W', '1', '2', '3', '4'};
    // The 26 bytes above are padded with zeros to 52, which also ends the serial number.
    r.resize(kGLogRecordSize, 0);
    return r;
}

// The length is written as given and checked against nothing, so a test can announce a size that
// does not match what follows.
Bytes head(std::uint32_t length, std::uint16_t flag)
{
    return {0x33, 0x99, 0x10, 0, 0, 0, 0, 0,
            static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
            static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 24),
            static_cast<std::uint8_t>(flag), static_cast<std::uint8_t>(flag >> 8), 0, 0};
}

// The length field and the number of records are separate arguments, because several cases need
// them to disagree.
Bytes datagram(std::uint32_t length, std::uint16_t flag, int records)
{
    Bytes d = head(length, flag);
    for (int i = 0; i < records; ++i) {
        const Bytes r = sampleRecord();
        d.insert(d.end(), r.begin(), r.end());
    }
    return d;
}

// Must describe the same punch as sampleRecord(); a change to one needs the same change in the
// other.
GLogPunch samplePunch()
{
    GLogPunch p;
    p.verifyMode = 1;
    p.inOutMode = 2;
    p.enrollNumber = 123456;
    p.year = 2014;
    p.month = 3;
    p.day = 5;
    p.hour = 8;
    p.minute = 7;
    p.second = 9;
    p.deviceId = 1;
    p.devicePort = 5005;
    p.deviceAddress = 0xC0A80164;
    p.serialNumber = "QW1234";
    return p;
}

} // namespace

TEST(GLogDatagram, DecodesEveryFieldOfARecord)
{
    const auto decoded = decodeGLogDatagram(datagram(52, 2, 1));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->ackFlag, 2);
    ASSERT_EQ(decoded->punches.size(), 1u);
    EXPECT_EQ(decoded->punches[0], samplePunch());

    const GLogData data = toGLogData(decoded->punches[0]);
    EXPECT_TRUE(data.validDate);
    EXPECT_EQ(data.astrDeviceIP, "192.168.1.100");
    EXPECT_EQ(data.anDevicePort, 5005);
    EXPECT_EQ(data.vnDeviceID, 1);
    EXPECT_EQ(data.anSEnrollNumber, 123456);
    EXPECT_EQ(data.anVerifyMode, 1);
    EXPECT_EQ(data.anInOutMode, 2);
    // 41703 is the day count of 5 March 2014, and 08:07:09 is second 29229 of that day.
    EXPECT_DOUBLE_EQ(data.anLogDate, 41703.0 + (8 * 3600 + 7 * 60 + 9) / 86400.0);
    EXPECT_EQ(data.logTime, (GLogTime{2014, 3, 5, 8, 7, 9}));
    EXPECT_EQ(data.astrSerialNo, "QW1234");
}

TEST(GLogDatagram, BuildsTheBytesATerminalSends)
{
    const std::vector<GLogPunch> punches{samplePunch(), samplePunch()};
    // Two records announce 2 x 52 = 104 bytes, without the 16 of the head.
    EXPECT_EQ(buildGLogDatagram(punches, 2), datagram(104, 2, 2));
    const auto record = encodeGLogRecord(samplePunch());
    EXPECT_EQ(Bytes(record.begin(), record.end()), sampleRecord());
}

TEST(GLogDatagram, SerialNumberFillingAllBytesIsKeptWhole)
{
    GLogPunch p = samplePunch();
    // With all 32 bytes in use no zero marks the end, so the decoder has to stop at the field's
    // width.
    p.serialNumber = std::string(32, 'S');
    const auto decoded = decodeGLogDatagram(buildGLogDatagram(std::vector{p}, 0));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->punches.at(0).serialNumber, std::string(32, 'S'));
}

TEST(GLogDatagram, CountsWholeRecordsInsideTheReceivedBytes)
{
    struct Case {
        const char *what;
        Bytes bytes;
        std::size_t punches;
    };
    // Ten bytes short leaves 162, still no less than the announced 156, so the datagram is
    // accepted and only its last record is lost.
    Bytes cut = datagram(156, 2, 3);
    cut.resize(cut.size() - 10);  // the third record is not whole
    Bytes noisy = {0x33, 0x00};   // noise, with a false start of a marker
    const Bytes one = datagram(52, 2, 1);
    noisy.insert(noisy.end(), one.begin(), one.end());
    // The count is the smaller of length / 52, rounded down, and the whole records present: 100 /
    // 52 gives one although two were sent.
    const Case cases[] = {
        {"three records", datagram(156, 2, 3), 3},
        {"length 100 gives one record", datagram(100, 2, 2), 1},
        {"length 0 gives none", datagram(0, 2, 1), 0},
        {"records beyond the length are not read", datagram(52, 2, 3), 1},
        {"a cut record is not read", cut, 2},
        {"noise before the marker", noisy, 1},
    };
    for (const auto &c : cases) {
        const auto decoded = decodeGLogDatagram(c.bytes);
        // Stops at the first failing case, since the next line reads through the optional.
        ASSERT_TRUE(decoded) << c.what;
        EXPECT_EQ(decoded->punches.size(), c.punches) << c.what;
    }
}

TEST(GLogDatagram, RejectsForeignAndMalformedBytes)
{
    Bytes wrongKind = datagram(52, 2, 1);
    wrongKind[2] = 0x11;
    // Fifteen bytes remain. The announced length is 0, so only the head size can cause the
    // rejection.
    Bytes shortHead = head(0, 2);
    shortHead.pop_back();
    // A complete datagram follows, but the search does not resume after the first marker, whose
    // byte 2 is 0x00.
    Bytes laterMarker = {0x33, 0x99, 0x00};  // the first marker decides
    const Bytes good = datagram(52, 2, 1);
    laterMarker.insert(laterMarker.end(), good.begin(), good.end());
    // The 69 case is one byte more than the 68 that one head and one record make.
    const struct {
        const char *what;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"no marker", Bytes(40, 0x55)},
        {"marker at the very end", {0x00, 0x33, 0x99}},
        {"byte 2 not 0x10", wrongKind},
        {"head cut short", shortHead},
        {"length beyond the bytes received", datagram(69, 2, 1)},
        {"first marker of a foreign datagram", laterMarker},
    };
    for (const auto &c : cases)
        EXPECT_FALSE(decodeGLogDatagram(c.bytes)) << c.what;
    // The length may count up to every byte from the marker on.
    EXPECT_TRUE(decodeGLogDatagram(datagram(68, 2, 1)));
}

TEST(GLogDatagram, AutomationDates)
{
    const struct {
        GLogTime time;
        // The cases lie on the epoch, on both sides of it and on leap days. 2000 has a 29 February
        // because it divides by 400.
        double expected;
    } valid[] = {
        {{1899, 12, 30, 0, 0, 0}, 0.0},
        {{1900, 1, 1, 0, 0, 0}, 2.0},
        {{1899, 12, 29, 6, 0, 0}, -1.25},
        {{2014, 3, 5, 8, 7, 9}, 41703.33829861111},
        {{2012, 2, 29, 23, 59, 59}, 40968.99998842592},
        {{2000, 2, 29, 12, 0, 0}, 36585.5},
    };
    for (const auto &c : valid) {
        const auto date = toAutomationDate(c.time);
        ASSERT_TRUE(date) << c.time.year << "-" << c.time.month << "-" << c.time.day;
        // One second is about 0.0000116 of a day, so this tolerance would reveal an error of a
        // single second.
        EXPECT_NEAR(*date, c.expected, 1e-9);
    }
    // Each entry breaks one rule. 1900 divides by 100 but not by 400 and so has no 29 February;
    // year 99 lies just below the lowest accepted year.
    const GLogTime invalid[] = {
        {2014, 0, 5, 8, 7, 9},  {2014, 13, 5, 8, 7, 9}, {2014, 3, 0, 8, 7, 9},  {2013, 2, 29, 8, 7, 9},
        {1900, 2, 29, 8, 7, 9}, {2014, 4, 31, 8, 7, 9}, {2014, 3, 5, 24, 0, 0}, {2014, 3, 5, 8, 60, 0},
        {2014, 3, 5, 8, 7, 60}, {99, 3, 5, 8, 7, 9},
    };
    for (const auto &t : invalid)
        EXPECT_FALSE(toAutomationDate(t)) << t.year << "-" << t.month << "-" << t.day << " " << t.hour << ":"
                                          << t.minute << ":" << t.second;
}

TEST(GLogDatagram, RecordWithAnImpossibleDateGivesItsFieldsAsReceivedAndTheZeroDate)
{
    GLogPunch p = samplePunch();
    // 14 still fits the four month bits, so a received record can really carry it.
    p.month = 14;
    const GLogData data = toGLogData(p);
    EXPECT_FALSE(data.validDate);
    EXPECT_EQ(data.anLogDate, 0.0);
    EXPECT_EQ(data.logTime, (GLogTime{2014, 14, 5, 8, 7, 9}));
    EXPECT_EQ(data.anSEnrollNumber, 123456);
    EXPECT_EQ(data.astrDeviceIP, "192.168.1.100");
    EXPECT_EQ(data.astrSerialNo, "QW1234");
}

TEST(GLogDatagram, Acknowledgement)
{
    using Ack = std::array<std::uint8_t, kGLogAckSize>;
    // The sum 0x55 + 0xAA + 0x01 + 0x40 is 0x0140, sent low byte first as 0x40, 0x01.
    EXPECT_EQ(buildGLogAcknowledgement(1), (Ack{0x55, 0xAA, 0x01, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0x01}));
    // Only the low 8 bits of the device id travel; the sum is 0x013F + those bits.
    EXPECT_EQ(buildGLogAcknowledgement(0x01FF), (Ack{0x55, 0xAA, 0xFF, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x3E, 0x02}));
}

TEST(GLogDatagram, DottedAddress)
{
    EXPECT_EQ(dottedAddress(0xC0A80164), "192.168.1.100");
    // The longest possible text, and a check that parts above 127 do not come out negative.
    EXPECT_EQ(dottedAddress(0xFFFFFFFF), "255.255.255.255");
    EXPECT_EQ(dottedAddress(0), "0.0.0.0");
}
