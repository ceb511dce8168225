// The pure pieces of the command library: log record formats and their date rule, OLE
// dates, hex text and the USB-stick log files.

#include "HexText.h"
#include "LogRecords.h"
#include "OleDate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace ondrasil;
using Bytes = std::vector<std::uint8_t>;

// Checks the record, date, hex and log file conversions, all of them plain functions from values
// to values with no device or file behind them. Encoders and decoders are tested against fixed
// bytes as well as against each other, since a round trip alone would not notice a mistake made in
// both directions. The log file tests join the pieces: text is turned into bytes, optionally
// scrambled, parsed into packed records and read back with the same decoders.
TEST(AttendanceRecord, Format1ExampleIsUser123On20090812At1405)
{
    // The first four bytes are 0x7B5 = 123 * 16 + 5: the number sits above four low bits, two of
    // which hold the in/out mode. 0x8121 holds verify mode 1 in five bits, year 9 after 2000 in
    // seven and month 8 in four. 0x15CC holds day 12, hour 14 and minute 5 in five, five and six
    // bits.
    const Bytes record{0xB5, 0x07, 0x00, 0x00, 0x21, 0x81, 0xCC, 0x15};
    AttendanceRecord r;
    decodeAttendance(record.data(), 1, r);
    EXPECT_EQ(r.enrolNumber, 123u);
    EXPECT_EQ(r.verifyMode, 1);
    EXPECT_EQ(r.inOutMode, 1);
    EXPECT_EQ(r.when.year, 2009);
    EXPECT_EQ(r.when.month, 8);
    EXPECT_EQ(r.when.day, 12);
    EXPECT_EQ(r.when.hour, 14);
    EXPECT_EQ(r.when.minute, 5);
    EXPECT_EQ(r.when.second, 0);

    Bytes encoded(8);
    encodeAttendance(123, 1, 1, 2009, 8, 12, 14, 5, 0, 1, encoded.data());
    EXPECT_EQ(encoded, record);
}

struct RoundTripCase {
    const char *name;
    int format;
    std::uint32_t enrol;
    int verify, inOut, year, month, day, hour, minute, second;
};

TEST(AttendanceRecord, BothFormatsRoundTrip)
{
    // The first case fills the fields of format 1: 28 bits of number, 5 of verify mode, 2 of
    // in/out mode, and 127 years after 2000. Its second is 0 because the format cannot keep one.
    // Format 2 holds full 32-bit numbers, seconds and years before 2000.
    const RoundTripCase cases[] = {
        {"format 1", 1, 0x0FFFFFFF, 31, 3, 2127, 12, 31, 23, 59, 0},
        {"format 2", 2, 4000000000u, 63, 3, 2024, 2, 29, 0, 0, 59},
        {"format 2 small", 2, 1, 0, 0, 1945, 1, 1, 7, 30, 15},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The record size must come from the format, since the encoder gets only a pointer and
        // cannot tell how much room there is.
        Bytes record(attendanceRecordSize(c.format));
        encodeAttendance(c.enrol, c.verify, c.inOut, c.year, c.month, c.day, c.hour, c.minute, c.second, c.format,
                         record.data());
        AttendanceRecord r;
        decodeAttendance(record.data(), c.format, r);
        EXPECT_EQ(r.enrolNumber, c.enrol);
        EXPECT_EQ(r.verifyMode, c.verify);
        EXPECT_EQ(r.inOutMode, c.inOut);
        EXPECT_EQ(r.when.year, c.year);
        EXPECT_EQ(r.when.month, c.month);
        EXPECT_EQ(r.when.day, c.day);
        EXPECT_EQ(r.when.hour, c.hour);
        EXPECT_EQ(r.when.minute, c.minute);
        EXPECT_EQ(r.when.second, c.second);
    }
    // An unknown format has size 0, which a caller must rule out before dividing by it or stepping
    // through records.
    EXPECT_EQ(attendanceRecordSize(3), 0u);
}

TEST(ManagementRecord, FieldsAndLayout)
{
    Bytes record(16);
    encodeManagement(0x01020304, 77, 5, 9, 2023, 11, 30, 18, 45, record.data());
    // The third and fourth values go to bytes 1 and 3, ahead of the two 32-bit numbers. 0xB7E7 is
    // month 11 in the top four bits and year 2023 = 0x7E7 below. The last two bytes pack day, hour
    // and minute, and there are no seconds.
    EXPECT_EQ(record, (Bytes{1, 5, 0, 9, 0x04, 0x03, 0x02, 0x01, 77, 0, 0, 0, 0xE7, 0xB7,
                             static_cast<std::uint8_t>((30 | 18 * 32 | 45 * 1024) & 0xFF),
                             static_cast<std::uint8_t>((30 | 18 * 32 | 45 * 1024) >> 8)}));
    ManagementRecord r;
    decodeManagement(record.data(), r);
    EXPECT_EQ(r.first, 0x01020304u);
    EXPECT_EQ(r.second, 77u);
    EXPECT_EQ(r.third, 5u);
    EXPECT_EQ(r.fourth, 9u);
    EXPECT_EQ(r.when.year, 2023);
    EXPECT_EQ(r.when.month, 11);
    EXPECT_EQ(r.when.day, 30);
    EXPECT_EQ(r.when.hour, 18);
    EXPECT_EQ(r.when.minute, 45);
    EXPECT_EQ(managementRecordSize(2), 16u);
    EXPECT_EQ(managementRecordSize(0), 0u);
}

TEST(LogDates, OnlyRealDatesFrom1945ToTheBoundYear)
{
    struct Case {
        const char *name;
        DateParts when;
        bool valid;
    };
    // Both end years are included in full: the bound year is good up to 31 December, and the next
    // day is refused. Day limits follow the month and the leap year.
    const Case cases[] = {
        {"ordinary", {2024, 5, 6, 7, 8, 9}, true},
        {"1945", {1945, 1, 1, 0, 0, 0}, true},
        {"1944", {1944, 12, 31, 23, 59, 59}, false},
        {"bound year", {2030, 12, 31, 0, 0, 0}, true},
        {"after the bound year", {2031, 1, 1, 0, 0, 0}, false},
        {"month 0", {2024, 0, 6, 7, 8, 9}, false},
        {"month 13", {2024, 13, 6, 7, 8, 9}, false},
        {"30 February", {2024, 2, 30, 7, 8, 9}, false},
        {"29 February of a leap year", {2024, 2, 29, 7, 8, 9}, true},
        {"hour 24", {2024, 5, 6, 24, 0, 0}, false},
        {"minute 60", {2024, 5, 6, 7, 60, 0}, false},
        {"second 60", {2024, 5, 6, 7, 8, 60}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(validLogDate(c.when, 2030), c.valid) << c.name;
}

TEST(OleDates, FromAndToParts)
{
    struct Case {
        const char *name;
        DateParts parts;
        double date;
        int dayOfWeek;
    };
    // The whole part counts days from 30 December 1899 and the fraction is the time of day. Before
    // the epoch the sign belongs to the days only: -1.25 is one day back, then 6:00 forward on 29
    // December, not 18:00 on the 28th. Weekdays count from Sunday as 0.
    const Case cases[] = {
        {"epoch", {1899, 12, 30, 0, 0, 0}, 0.0, 6},
        {"1 January 1900", {1900, 1, 1, 0, 0, 0}, 2.0, 1},
        {"12 August 2009 14:05", {2009, 8, 12, 14, 5, 0}, 40037.0 + (14 * 60 + 5) / 1440.0, 3},
        {"before the epoch", {1899, 12, 29, 6, 0, 0}, -1.25, 5},
        {"29 February 2024 23:59:59", {2024, 2, 29, 23, 59, 59}, 45351.0 + 86399.0 / 86400.0, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at a value that no case expects, so a conversion that leaves it untouched fails.
        double date = 99;
        ASSERT_TRUE(oleDateFromParts(c.parts, date));
        // The tolerance is in days and comes to less than a tenth of a millisecond.
        EXPECT_NEAR(date, c.date, 1e-9);
        DateParts back;
        // Converts the table's date, so an error in the first direction cannot hide one in the
        // second. A time such as 23:59:59 has no exact binary fraction, so cutting off instead of
        // rounding could lose a second.
        ASSERT_TRUE(oleDateToParts(c.date, back));
        EXPECT_EQ(back.year, c.parts.year);
        EXPECT_EQ(back.month, c.parts.month);
        EXPECT_EQ(back.day, c.parts.day);
        EXPECT_EQ(back.hour, c.parts.hour);
        EXPECT_EQ(back.minute, c.parts.minute);
        EXPECT_EQ(back.second, c.parts.second);
        EXPECT_EQ(back.dayOfWeek, c.dayOfWeek);
    }
    DateParts parts;
    // Not a number, far beyond year 9999, and before year 1: each must be refused rather than
    // turned into some date.
    EXPECT_FALSE(oleDateToParts(std::nan(""), parts));
    EXPECT_FALSE(oleDateToParts(1e9, parts));
    EXPECT_FALSE(oleDateToParts(-700000, parts));
    double date = 0;
    EXPECT_FALSE(oleDateFromParts({2023, 2, 29, 0, 0, 0}, date));
    // OLE dates start with year 100, so 99 is out of range and is not read as 1999.
    EXPECT_FALSE(oleDateFromParts({99, 1, 1, 0, 0, 0}, date));
}

TEST(HexText, BothDirections)
{
    const Bytes bytes{0x0A, 0xFF, 0x12};
    EXPECT_EQ(bytesToHexText(bytes.data(), bytes.size()), "0a ff 12");
    EXPECT_EQ(bytesToHexText(bytes.data(), 0), "");

    struct Case {
        const char *text;
        Bytes expected;
    };
    // Two adjacent digits make a byte, and a digit standing alone makes one too, so "a b" is 0A
    // 0B. Characters that are not hex digits are passed over, and text beyond the buffer is not
    // stored.
    const Case cases[] = {
        {"0a ff 12", {0x0A, 0xFF, 0x12, 0}},
        {"0A FF 12", {0x0A, 0xFF, 0x12, 0}},
        {"0aff12", {0x0A, 0xFF, 0x12, 0}},
        {"a b", {0x0A, 0x0B, 0, 0}},
        {"zz 1", {0x01, 0, 0, 0}},
        {"01 02 03 04 05 06", {1, 2, 3, 4}},
        {"", {0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        // The filler shows that the unused rest of the buffer is set to zero by the call, not left
        // as it was.
        Bytes out(4, 0xEE);
        hexTextToBytes(c.text, out.data(), out.size());
        EXPECT_EQ(out, c.expected) << c.text;
    }
}

namespace {

Bytes fileBytes(const std::string &text, bool scrambled)
{
    Bytes bytes(text.begin(), text.end());
    // Tabs and line ends are scrambled too, so a scrambled file has no visible lines until the
    // same XOR is applied again.
    if (scrambled)
        for (auto &b : bytes)
            b ^= kUsbLogFileKey;
    return bytes;
}

const std::string kAttendanceFile = "No\tMchn\tEnNo\tVerify\tInOut\tDateTime\r\n"
                                    "1\t1\t123\t1\t1\t2009/08/12 14:05:07\r\n"
                                    "2\t1\t456\t2\t0\t2010/01/02 03:04:05\r\n";

} // namespace

TEST(UsbLogFile, HeadingsDecideHowTheFileIsRead)
{
    struct Case {
        const char *name;
        Bytes file;
        LogKind kind;
        std::size_t records;
    };
    // This copy and the next differ from the plain file in the first byte alone, and must still be
    // read as plain text.
    std::string lower = kAttendanceFile;
    lower[0] = 'n';
    std::string otherLetter = kAttendanceFile;
    otherLetter[0] = 'O';
    // "Mchn" marks an attendance file and "SEnNo" a management file. If the heading lacks the
    // marker of the kind asked for, the result is 0 records even though the lines below could be
    // read, the same result as for a file with only a heading.
    const Case cases[] = {
        {"plain", fileBytes(kAttendanceFile, false), LogKind::Attendance, 2},
        {"plain, lower case", fileBytes(lower, false), LogKind::Attendance, 2},
        {"plain, letter O", fileBytes(otherLetter, false), LogKind::Attendance, 2},
        {"scrambled", fileBytes(kAttendanceFile, true), LogKind::Attendance, 2},
        {"without the marker", fileBytes("No\tMachine\tEnNo\r\n1\t1\t2\r\n", false), LogKind::Attendance, 0},
        {"management marker", fileBytes("No\tSEnNo\tEnNo\tGMNo\r\n1\t2\t3\t4\t5\t2020/1/2 3:4\r\n", true),
         LogKind::Management, 1},
        {"attendance file read as management", fileBytes(kAttendanceFile, false), LogKind::Management, 0},
        {"heading only", fileBytes("No\tMchn\r\n", false), LogKind::Attendance, 0},
    };
    for (const auto &c : cases) {
        Bytes records;
        EXPECT_EQ(parseUsbLogFile(c.file, c.kind, 2, records), c.records) << c.name;
    }
}

TEST(UsbLogFile, LinesBecomeRecordsOfTheDeviceFormat)
{
    Bytes records;
    ASSERT_EQ(parseUsbLogFile(fileBytes(kAttendanceFile, true), LogKind::Attendance, 2, records), 2u);
    // Two records of 12 bytes, so the second starts at byte 12.
    ASSERT_EQ(records.size(), 24u);
    AttendanceRecord r;
    decodeAttendance(records.data() + 12, 2, r);
    EXPECT_EQ(r.enrolNumber, 456u);
    EXPECT_EQ(r.verifyMode, 2);
    EXPECT_EQ(r.inOutMode, 0);
    EXPECT_EQ(r.when.year, 2010);
    EXPECT_EQ(r.when.second, 5);

    // The vector still holds the 24 bytes from before. Finding the format 1 record at its start
    // shows that the parser replaces the contents instead of adding to them.
    ASSERT_EQ(parseUsbLogFile(fileBytes(kAttendanceFile, false), LogKind::Attendance, 1, records), 2u);
    EXPECT_EQ(Bytes(records.begin(), records.begin() + 8), (Bytes{0xB5, 0x07, 0x00, 0x00, 0x21, 0x81, 0xCC, 0x15}))
        << "format 1 has no seconds";

    ASSERT_EQ(parseUsbLogFile(fileBytes("No\tSEnNo\r\n7\t10\t20\t30\t40\t2021/06/07 08:09\r\n", false),
                              LogKind::Management, 2, records),
              1u);
    ManagementRecord m;
    decodeManagement(records.data(), m);
    // The leading 7 is the line's own number and is left out of the record; the four values after
    // it are kept in order.
    EXPECT_EQ(m.first, 10u);
    EXPECT_EQ(m.second, 20u);
    EXPECT_EQ(m.third, 30u);
    EXPECT_EQ(m.fourth, 40u);
    EXPECT_EQ(m.when.year, 2021);
    EXPECT_EQ(m.when.minute, 9);
}

TEST(UsbLogFile, HugeNumbersKeepTheirLowBits)
{
    // Every column at the largest numbers a file can hold, in each record layout.
    std::string line;
    // The first number has all 32 bits set and does not fit a signed int; the second is the
    // largest that does. Eleven columns are enough to put one in each field, the date included.
    for (const char *huge : {"4294967295", "2147483647"}) {
        for (int i = 0; i < 11; ++i)
            line += std::string(huge) + "\t";
        line += "\r\n";
    }
    for (const auto &[kind, format] : {std::pair{LogKind::Attendance, 1}, std::pair{LogKind::Attendance, 2},
                                       std::pair{LogKind::Management, 2}}) {
        // The heading has to match the kind, or the lines would not be read at all.
        const std::string heading = kind == LogKind::Attendance ? "No\tMchn\r\n" : "No\tSEnNo\r\n";
        Bytes records;
        // Both lines must still give a record: the parser does not drop lines for impossible
        // dates.
        ASSERT_EQ(parseUsbLogFile(fileBytes(heading + line, false), kind,
                                  format, records),
                  2u);
    }
    Bytes record(12);
    encodeAttendance(1, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 31, 0x7FFFFFFF, 0x7FFFFFFF, 0, 2,
                     record.data());
    AttendanceRecord r;
    decodeAttendance(record.data(), 2, r);
    // Each value is cut to its field: 12 bits leave year 0xFFF and 6 bits leave minute 63. Uncut,
    // the extra bits would spill into the fields packed beside them.
    EXPECT_EQ(r.when.year, 0xFFF);
    EXPECT_EQ(r.when.minute, 63);
}
