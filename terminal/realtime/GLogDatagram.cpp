/*
 * Translates between the raw bytes of punch datagrams and the structs handed to the host. Incoming
 * bytes pass through decodeGLogDatagram, which finds and checks the head and has decodeRecord
 * unpack the whole records; toGLogData then turns one punch into event values, with
 * toAutomationDate judging its date. The other direction runs from encodeGLogRecord through
 * buildGLogDatagram. Multi-byte numbers travel low byte first both ways, so the read and write
 * helpers must stay mirror images.
 */
#include "GLogDatagram.h"

#include <algorithm>
#include <cstdio>

namespace velmor::selvaro {

namespace {

constexpr std::uint8_t kMarker0 = 0x33;
constexpr std::uint8_t kMarker1 = 0x99;
constexpr std::uint8_t kKind = 0x10;

std::uint16_t readU16(const std::uint8_t *p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t readU32(const std::uint8_t *p)
{
    // Each byte is widened before its shift, since a top byte of 0x80 or more shifted as a plain
    // int would reach the sign bit.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
           | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Bits above the low 16 are dropped, which lets writeU32 pass its whole value for the lower half.
void writeU16(std::uint8_t *p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void writeU32(std::uint8_t *p, std::uint32_t v)
{
    writeU16(p, v);
    writeU16(p + 2, v >> 16);
}

// Reads 52 bytes unchecked, so the caller must know that a whole record is there.
GLogPunch decodeRecord(const std::uint8_t *r)
{
    GLogPunch p;
    p.verifyMode = r[1] & 0x3F;
    p.inOutMode = static_cast<std::uint8_t>(r[1] >> 6);
    p.second = r[3];
    p.enrollNumber = readU32(r + 4);
    // The month sits above twelve year bits: 0x37DE gives 0x7DE = 2014 and month 3.
    const std::uint16_t yearMonth = readU16(r + 8);
    p.year = yearMonth & 0x0FFF;
    p.month = yearMonth >> 12;
    // 0x1D05 gives day 5, hour 8 and minute 7. Values no clock shows, such as hour 31, pass
    // through here and are judged by toAutomationDate.
    const std::uint16_t dayTime = readU16(r + 10);
    p.day = dayTime & 0x1F;
    p.hour = (dayTime >> 5) & 0x1F;
    p.minute = dayTime >> 10;
    p.deviceId = readU16(r + 12);
    p.devicePort = readU16(r + 14);
    p.deviceAddress = readU32(r + 16);
    const auto *serial = r + 20;
    // A serial of the full 32 bytes has no closing zero; the search then ends at the field's edge.
    const auto *end = std::find(serial, serial + kGLogSerialSize, std::uint8_t{0});
    p.serialNumber.assign(serial, end);
    return p;
}

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m)
{
    // The month indexes this table, so it must already be within 1 to 12.
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeapYear(y) ? 29 : kDays[m - 1];
}

// Days from 1 January 1970 of a proleptic Gregorian date (H. Hinnant's algorithm).
long long daysFromCivil(int y, int m, int d)
{
    // Years run from March here, which puts the leap day last: 1 January 1970 becomes day 306 of
    // year 1969, and the result is 0.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153LL * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

} // namespace

std::optional<GLogDatagram> decodeGLogDatagram(std::span<const std::uint8_t> received)
{
    std::size_t start = 0;
    // Comparing start + 1 with the size keeps an empty buffer from wrapping below zero.
    while (start + 1 < received.size() && !(received[start] == kMarker0 && received[start + 1] == kMarker1))
        ++start;
    if (start + 1 >= received.size())
        return std::nullopt;
    const auto datagram = received.subspan(start);
    // The size test comes first, because a marker at the very end leaves no byte 2 to read.
    if (datagram.size() < kGLogHeadSize || datagram[2] != kKind)
        return std::nullopt;
    const std::uint32_t length = readU32(datagram.data() + 8);
    if (length > datagram.size())
        return std::nullopt;

    GLogDatagram result;
    result.ackFlag = readU16(datagram.data() + 12);
    // The smaller of the announced and the received record counts wins: length 156 with 162 bytes
    // present announces three records, but (162 - 16) / 52 leaves two.
    const std::size_t count = length / kGLogRecordSize;
    const std::size_t whole = (datagram.size() - kGLogHeadSize) / kGLogRecordSize;
    const std::size_t present = std::min(count, whole);
    result.punches.reserve(present);
    for (std::size_t i = 0; i < present; ++i)
        result.punches.push_back(decodeRecord(datagram.data() + kGLogHeadSize + i * kGLogRecordSize));
    return result;
}

std::optional<double> toAutomationDate(const GLogTime &t)
{
    // The month is tested before daysInMonth uses it as an index.
    if (t.year < 100 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1
        || t.day > daysInMonth(t.year, t.month) || t.hour < 0 || t.hour > 23 || t.minute < 0
        || t.minute > 59 || t.second < 0 || t.second > 59)
        return std::nullopt;
    // For 5 March 2014 this is 16134 - (-25569) = 41703.
    const long long days = daysFromCivil(t.year, t.month, t.day) - daysFromCivil(1899, 12, 30);
    const double fraction = (t.hour * 3600 + t.minute * 60 + t.second) / 86400.0;
    // Before the epoch the whole days count backwards while the time of day still counts
    // forwards: 29 December 1899 06:00 is -1.25.
    return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

GLogData toGLogData(const GLogPunch &punch)
{
    const GLogTime time{punch.year, punch.month, punch.day, punch.hour, punch.minute, punch.second};
    const auto date = toAutomationDate(time);
    GLogData data;
    data.astrDeviceIP = dottedAddress(punch.deviceAddress);
    data.anDevicePort = punch.devicePort;
    data.vnDeviceID = punch.deviceId;
    // The 32 bits are kept, so an enrolment number above 2147483647 reaches the host as a negative
    // one.
    data.anSEnrollNumber = static_cast<std::int32_t>(punch.enrollNumber);
    data.anVerifyMode = punch.verifyMode;
    data.anInOutMode = punch.inOutMode;
    data.anLogDate = date.value_or(0.0);
    data.astrSerialNo = punch.serialNumber;
    data.logTime = time;
    data.validDate = date.has_value();
    return data;
}

std::string dottedAddress(std::uint32_t address)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", static_cast<int>(address >> 24),
                  static_cast<int>((address >> 16) & 0xFF), static_cast<int>((address >> 8) & 0xFF),
                  static_cast<int>(address & 0xFF));
    return text;
}

std::array<std::uint8_t, kGLogAckSize> buildGLogAcknowledgement(std::uint16_t deviceId)
{
    std::array<std::uint8_t, kGLogAckSize> ack{};
    ack[0] = 0x55;
    ack[1] = 0xAA;
    ack[2] = static_cast<std::uint8_t>(deviceId);
    ack[3] = 0x40;
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < 14; ++i)
        sum += ack[i];
    writeU16(ack.data() + 14, sum);
    return ack;
}

std::array<std::uint8_t, kGLogRecordSize> encodeGLogRecord(const GLogPunch &p)
{
    // Bytes no field is written to stay zero, and so does the rest of a short serial, where
    // decodeRecord stops.
    std::array<std::uint8_t, kGLogRecordSize> r{};
    r[1] = static_cast<std::uint8_t>((p.verifyMode & 0x3F) | ((p.inOutMode & 0x03) << 6));
    r[3] = static_cast<std::uint8_t>(p.second);
    writeU32(r.data() + 4, p.enrollNumber);
    // The masks keep an oversized value out of its neighbour's bits: month 17 is stored as 1 and
    // the year is untouched.
    writeU16(r.data() + 8, (static_cast<unsigned>(p.year) & 0x0FFF) | ((static_cast<unsigned>(p.month) & 0x0F) << 12));
    writeU16(r.data() + 10, (static_cast<unsigned>(p.day) & 0x1F) | ((static_cast<unsigned>(p.hour) & 0x1F) << 5)
                                | ((static_cast<unsigned>(p.minute) & 0x3F) << 10));
    writeU16(r.data() + 12, p.deviceId);
    writeU16(r.data() + 14, p.devicePort);
    writeU32(r.data() + 16, p.deviceAddress);
    std::copy_n(p.serialNumber.begin(), std::min(p.serialNumber.size(), kGLogSerialSize), r.begin() + 20);
    return r;
}

std::vector<std::uint8_t> buildGLogDatagram(std::span<const GLogPunch> punches, std::uint16_t ackFlag)
{
    std::vector<std::uint8_t> bytes(kGLogHeadSize, 0);
    bytes[0] = kMarker0;
    bytes[1] = kMarker1;
    bytes[2] = kKind;
    // The length leaves out the head: two punches give 104 in a datagram of 120 bytes.
    writeU32(bytes.data() + 8, static_cast<std::uint32_t>(punches.size() * kGLogRecordSize));
    writeU16(bytes.data() + 12, ackFlag);
    for (const auto &punch : punches) {
        const auto record = encodeGLogRecord(punch);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}

} // namespace velmor::selvaro
