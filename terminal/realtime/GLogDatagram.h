#pragma once
// The real-time punch datagram of QW-family terminals: a 16-byte head followed by 52-byte
// punch records, and the 16-byte acknowledgement the listener answers with. Pure functions on
// buffers; the sockets live in CLogListener.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velmor::selvaro {

inline constexpr std::size_t kGLogHeadSize = 16;
inline constexpr std::size_t kGLogRecordSize = 52;
inline constexpr std::size_t kGLogAckSize = 16;
inline constexpr std::size_t kGLogMaxDatagram = 64000;
inline constexpr std::size_t kGLogSerialSize = 32;

// Acknowledgement flag of the datagram head.
inline constexpr std::uint16_t kAckToRecordAddress = 1;
inline constexpr std::uint16_t kAckToSender = 2;

// One punch record as the terminal lays it out. The date fields are kept as sent, so a record
// whose date is impossible can still be recognised and counted.
struct GLogPunch {
    std::uint8_t verifyMode = 0;   // 6 bits
    std::uint8_t inOutMode = 0;    // 2 bits
    std::uint32_t enrollNumber = 0;
    int year = 0;                  // 12 bits
    int month = 0;                 // 4 bits
    int day = 0;                   // 5 bits
    int hour = 0;                  // 5 bits
    int minute = 0;                // 6 bits
    int second = 0;                // 8 bits
    std::uint16_t deviceId = 0;
    std::uint16_t devicePort = 0;
    std::uint32_t deviceAddress = 0;  // IPv4, first dotted part in the most significant byte
    std::string serialNumber;         // at most 32 bytes

    bool operator==(const GLogPunch &) const = default;
};

struct GLogDatagram {
    std::uint16_t ackFlag = 0;
    std::vector<GLogPunch> punches;  // every whole record inside the received bytes, in order
};

// Date and time of a punch, seconds exact.
struct GLogTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool operator==(const GLogTime &) const = default;
};

// The values handed to the host for one punch, named as the control's event arguments.
struct GLogData {
    std::string astrDeviceIP;       // "%d.%d.%d.%d"
    std::int32_t anDevicePort = 0;
    std::int32_t vnDeviceID = 0;
    std::int32_t anSEnrollNumber = 0;
    std::int32_t anVerifyMode = 0;
    std::int32_t anInOutMode = 0;
    double anLogDate = 0.0;         // automation date: days since 30 December 1899
    std::string astrSerialNo;
    GLogTime logTime;               // the record's date fields as received
    bool validDate = true;          // false: they form no date, and anLogDate is 0.0
};

// Finds the first marker 0x33 0x99 in the received bytes and decodes the datagram that starts
// there. Nothing (std::nullopt) for foreign or malformed bytes: no marker, byte 2 not 0x10,
// a head cut short, or a length field beyond the bytes received from the marker on.
std::optional<GLogDatagram> decodeGLogDatagram(std::span<const std::uint8_t> received);

// The event values of one record. A record whose date fields form no valid date (month 13,
// 30 February, year 99, hour 31, minute 63) is handed on all the same, since the terminal
// takes an acknowledged punch as delivered: its automation date is 0.0 (30 December 1899
// 00:00, a moment no terminal punches at, rather than a neighbouring record's date, which a
// host could not tell from a real one), `validDate` is false, and `logTime` and every other
// field are as received.
GLogData toGLogData(const GLogPunch &punch);

// Automation date of a calendar date and time (years 100 to 9999); nothing when invalid.
std::optional<double> toAutomationDate(const GLogTime &time);

std::string dottedAddress(std::uint32_t address);

// 55 AA, device id (low 8 bits), 40, ten zero bytes, the 16-bit sum of bytes 0 to 13.
std::array<std::uint8_t, kGLogAckSize> buildGLogAcknowledgement(std::uint16_t deviceId);

// The bytes of one record and of a whole datagram, as a terminal sends them; for terminal
// emulators and tests. Fields wider than their bits are cut to them; the serial number to 32
// bytes. The length field is 52 x the number of records.
std::array<std::uint8_t, kGLogRecordSize> encodeGLogRecord(const GLogPunch &punch);
std::vector<std::uint8_t> buildGLogDatagram(std::span<const GLogPunch> punches, std::uint16_t ackFlag);

} // namespace velmor::selvaro
