#pragma once
// The record formats of the terminals' attendance and management logs, their date rule,
// and the USB-stick log text files that are read into the same binary form.

#include "OleDate.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ondrasil {

struct AttendanceRecord {
    std::uint32_t enrolNumber = 0;
    int verifyMode = 0;
    int inOutMode = 0;
    DateParts when;
};

struct ManagementRecord {
    std::uint32_t first = 0, second = 0, third = 0, fourth = 0;
    DateParts when;
};

// Record sizes by the formats named in the device header (0: unknown format).
std::size_t attendanceRecordSize(int format);
std::size_t managementRecordSize(int format);

// Format 1 (8 bytes) gives the year as 2000 plus its seven-bit field, second 0.
void decodeAttendance(const std::uint8_t *record, int format, AttendanceRecord &out);
void decodeManagement(const std::uint8_t *record, ManagementRecord &out);

// Encoders as the USB-stick files are read (also used to fill test terminals).
void encodeAttendance(std::uint32_t enrolNumber, int verifyMode, int inOutMode, int year, int month, int day,
                      int hour, int minute, int second, int format, std::uint8_t *out);
void encodeManagement(std::uint32_t first, std::uint32_t second, std::uint32_t third, std::uint32_t fourth,
                      int year, int month, int day, int hour, int minute, std::uint8_t *out);

// Year from 1945 to `boundYear`, month, day, hour, minute and second in range, and the
// parts form a real date.
bool validLogDate(const DateParts &when, int boundYear);

// The one-byte key by which terminals scramble the USB-stick log files they write.
inline constexpr std::uint8_t kUsbLogFileKey = 0xA5;

enum class LogKind { Attendance, Management };

// Turns the bytes of a USB-stick log file into binary records of `recordSize` bytes
// (attendance: format 1 or 2). Restores a scrambled file, checks the heading's marker
// ("mchn" or "senno" in its first 19 characters) and encodes every record line. Returns
// the number of records (0 without the marker).
std::size_t parseUsbLogFile(std::vector<std::uint8_t> file, LogKind kind, int attendanceFormat,
                            std::vector<std::uint8_t> &records);

} // namespace ondrasil
