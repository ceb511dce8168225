/*
 * Packs and unpacks the binary attendance and management log records, and turns USB-stick log text
 * into the same records. parseUsbLogFile restores the text, checks its heading, splits each line
 * into numbers and passes them to the encoder for the log kind, so loaded files and terminal data
 * can be decoded by the same functions. The encoders cut values to their field widths without
 * checking them; validLogDate is the separate test for the decoded date.
 */
#include "LogRecords.h"

#include "vemlink/LinkFrames.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace ondrasil {

using vemlink::getU16;
using vemlink::getU32;
using vemlink::putU16;
using vemlink::putU32;

std::size_t attendanceRecordSize(int format)
{
    return format == 1 ? 8 : format == 2 ? 12 : 0;
}

std::size_t managementRecordSize(int format)
{
    return format == 1 || format == 2 ? 16 : 0;
}

namespace {

void decodeTimeWord(std::uint16_t word, DateParts &when)
{
    when.day = word & 31;
    when.hour = (word >> 5) & 31;
    when.minute = word >> 10;
}

// Fields combine as unsigned 32-bit numbers: a file may hold any number in any column, and
// only their low bits reach the record.
std::uint32_t bits(int value)
{
    return static_cast<std::uint32_t>(value);
}

// Day takes bits 0 to 4, hour bits 5 to 9 and minute bits 10 to 15. Day 5 at 14:30 gives 5 + 448 +
// 30720 = 31173, which decodeTimeWord splits back into the same parts.
std::uint16_t timeWord(int day, int hour, int minute)
{
    return static_cast<std::uint16_t>((bits(day) & 31) | (bits(hour) & 31) * 32 | bits(minute) * 1024);
}

} // namespace

void decodeAttendance(const std::uint8_t *record, int format, AttendanceRecord &out)
{
    // Clearing first matters for format 1, which sets no second: a reused record would otherwise
    // keep the old one.
    out = AttendanceRecord{};
    if (format == 1) {
        const std::uint32_t head = getU32(record);
        const std::uint16_t date = getU16(record + 4);
        out.inOutMode = static_cast<int>((head >> 2) & 3);
        out.enrolNumber = head >> 4;
        out.verifyMode = date & 31;
        out.when.year = 2000 + ((date >> 5) & 0x7F);
        out.when.month = date >> 12;
        decodeTimeWord(getU16(record + 6), out.when);
        return;
    }
    out.verifyMode = record[1] & 63;
    out.inOutMode = record[1] >> 6;
    out.when.second = record[3];
    out.enrolNumber = getU32(record + 4);
    const std::uint16_t date = getU16(record + 8);
    out.when.year = date & 0xFFF;
    out.when.month = date >> 12;
    decodeTimeWord(getU16(record + 10), out.when);
}

void decodeManagement(const std::uint8_t *record, ManagementRecord &out)
{
    out = ManagementRecord{};
    out.third = record[1];
    out.fourth = record[3];
    out.first = getU32(record + 4);
    out.second = getU32(record + 8);
    const std::uint16_t date = getU16(record + 12);
    out.when.year = date & 0xFFF;
    out.when.month = date >> 12;
    decodeTimeWord(getU16(record + 14), out.when);
}

void encodeAttendance(std::uint32_t enrolNumber, int verifyMode, int inOutMode, int year, int month, int day,
                      int hour, int minute, int second, int format, std::uint8_t *out)
{
    if (format == 1) {
        // The multiplication drops the top four bits of enrolNumber, so format 1 keeps 28 of them.
        // Number 5 with mode 2 gives 80 + 8 + 1 = 89; decoding takes 89 >> 4 = 5 and (89 >> 2) & 3
        // = 2.
        putU32(out, enrolNumber * 16 + (bits(inOutMode) & 3) * 4 + 1);
        // Adding 48 turns 2000 into 2048, a multiple of 128, so the seven bits kept are the year
        // minus 2000: 2024 gives 24. A year outside 2000 to 2127 comes back as another year in
        // that span.
        putU16(out + 4, static_cast<std::uint16_t>(((bits(year) + 48) * 32 & 0xFE0) | bits(month) * 4096 |
                                                   (bits(verifyMode) & 31)));
        putU16(out + 6, timeWord(day, hour, minute));
        return;
    }
    out[0] = 1;
    out[1] = static_cast<std::uint8_t>((bits(verifyMode) & 63) | bits(inOutMode) * 64);
    out[2] = 0;
    out[3] = static_cast<std::uint8_t>(second);
    putU32(out + 4, enrolNumber);
    putU16(out + 8, static_cast<std::uint16_t>(bits(month) * 4096 | (bits(year) & 0xFFF)));
    putU16(out + 10, timeWord(day, hour, minute));
}

void encodeManagement(std::uint32_t first, std::uint32_t second, std::uint32_t third, std::uint32_t fourth,
                      int year, int month, int day, int hour, int minute, std::uint8_t *out)
{
    std::memset(out, 0, 16);
    out[0] = 1;
    out[1] = static_cast<std::uint8_t>(third);
    out[3] = static_cast<std::uint8_t>(fourth);
    putU32(out + 4, first);
    putU32(out + 8, second);
    putU16(out + 12, static_cast<std::uint16_t>(bits(month) * 4096 | (bits(year) & 0xFFF)));
    putU16(out + 14,
           static_cast<std::uint16_t>((bits(day) & 31) | (bits(hour) * 32 & 0x3E0) | bits(minute) * 1024));
}

bool validLogDate(const DateParts &when, int boundYear)
{
    if (when.year < 1945 || when.year > boundYear || when.month < 1 || when.month > 12 || when.day < 1 ||
        when.day > 31 || when.hour > 23 || when.minute > 59 || when.second > 59)
        return false;
    // The range test above lets 30 February through and does not look for negative times; the
    // conversion rejects both. Its result is not needed.
    double date = 0;
    return oleDateFromParts(when, date);
}

namespace {

// Up to 16 decimal numbers of a line; every other character separates them.
std::vector<std::uint32_t> lineNumbers(const char *begin, const char *end)
{
    std::vector<std::uint32_t> numbers;
    for (const char *p = begin; p < end && numbers.size() < 16;) {
        if (!std::isdigit(static_cast<unsigned char>(*p))) {
            ++p;
            continue;
        }
        unsigned long long value = 0;
        // Masking at each digit keeps the value modulo 2^32, so a long run of digits cannot
        // overflow: 4294967297 becomes 1. A minus sign is just a separator.
        while (p < end && std::isdigit(static_cast<unsigned char>(*p)))
            value = (value * 10 + static_cast<unsigned>(*p++ - '0')) & 0xFFFFFFFFULL;
        numbers.push_back(static_cast<std::uint32_t>(value));
    }
    return numbers;
}

} // namespace

std::size_t parseUsbLogFile(std::vector<std::uint8_t> file, LogKind kind, int attendanceFormat,
                            std::vector<std::uint8_t> &records)
{
    records.clear();
    if (file.empty())
        return 0;
    const char first = static_cast<char>(std::tolower(file[0]));
    // A first letter n or o, in either case, marks plain text; with any other first byte the whole
    // file is XORed with the key. The vector is passed by value, so the caller's bytes stay as
    // they were.
    if (first != 'n' && first != 'o')
        for (auto &b : file)
            b ^= kUsbLogFileKey;
    std::string heading(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(19, file.size())));
    std::transform(heading.begin(), heading.end(), heading.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (heading.find(kind == LogKind::Attendance ? "mchn" : "senno") == std::string::npos)
        return 0;

    // attendanceFormat must be 1 or 2 here, since any other value gives size 0 and the encoder
    // would have no room to write into.
    const std::size_t size = kind == LogKind::Attendance ? attendanceRecordSize(attendanceFormat) : 16;
    const char *text = reinterpret_cast<const char *>(file.data());
    const char *end = text + file.size();
    const char *crlf = "\r\n";
    std::size_t lines = 0;
    for (const char *p = text; (p = std::search(p, end, crlf, crlf + 2)) != end; p += 2)
        ++lines;
    records.reserve((lines + 10) * size);

    std::size_t count = 0;
    const char *line = std::search(text, end, crlf, crlf + 2); // the heading is skipped
    // At the top of each round `line` stands on a line break, or at the end. A last line without a
    // break is still read, while a file with no break at all gives no records.
    while (line != end) {
        line += 2;
        const char *lineEnd = std::search(line, end, crlf, crlf + 2);
        const auto n = lineNumbers(line, lineEnd);
        if (!n.empty()) {
            // The index counts numbers found in the line, not columns, so a digit inside a text
            // column shifts all that follow. Numbers missing at the end read as 0.
            auto at = [&](std::size_t i) { return i < n.size() ? n[i] : 0u; };
            auto num = [&](std::size_t i) { return static_cast<int>(at(i)); };
            // The resize may move the storage, so the output pointer is taken anew for each
            // record.
            records.resize((count + 1) * size);
            std::uint8_t *out = records.data() + count * size;
            if (kind == LogKind::Attendance)
                encodeAttendance(at(2), num(3), num(4), num(5), num(6), num(7), num(8), num(9),
                                 attendanceFormat == 2 ? num(10) : 0, attendanceFormat, out);
            else
                encodeManagement(at(1), at(2), at(3), at(4), num(5), num(6), num(7), num(8), num(9), out);
            ++count;
        }
        line = lineEnd;
    }
    return count;
}

} // namespace ondrasil
