// Access control: the door, time-zone records, the time zones of users and groups, and
// the table of group combinations that open the door together. Terminals without the
// access-control flag get nothing sent; the functions give 0.

#include "Dispatch.h"
#include "EnrolRecords.h"
#include "HexText.h"
#include "TextOut.h"
#include "ondrasil/OndrasilText.h"
#include "vemlink/LinkFrames.h"

#include <cstring>

using ondrasil::copyOut;
using ondrasil::onConnected;
using ondrasil::QWDevice;

namespace {

// Each get command is even and its set command is the next odd number.
enum : std::uint8_t {
    kCmdGetDoor = 224,
    kCmdSetDoor = 225,
    kCmdGetPassTime = 226,
    kCmdSetPassTime = 227,
    kCmdGetGroupPassTime = 228,
    kCmdSetGroupPassTime = 229,
    kCmdGetGroupMatch = 230,
    kCmdSetGroupMatch = 231,
    kCmdGetUserPassTime = 232,
    kCmdSetUserPassTime = 233,
};

constexpr std::size_t kPassTimeSize = 28;
constexpr std::size_t kTimeZoneCount = 3;
constexpr std::size_t kUserPassTimeSize = 4;
// The link carries one byte per combination, the caller's buffer two, hence 10 codes against 20
// bytes.
constexpr std::size_t kGroupMatchCodes = 10;
constexpr std::size_t kGroupMatchSize = 20; // the caller's ten 16-bit values
constexpr std::uint32_t kLastTimeZone = 50;

// Runs f on a connected terminal that has the access-control functions; 0 otherwise.
template <typename F>
int32_t onAccessTerminal(int32_t handle, F &&f)
{
    // The checks inside f run after the handle and flag checks, so a bad argument on an
    // unconnected handle gives 0 and not the argument error. Exceptions thrown by f are turned
    // into results by onConnected.
    return onConnected(handle, [&](QWDevice &d) -> int32_t {
        if (!d.hasAccessControl())
            return d.finish(QW_NOT_CONNECTED);
        return f(d);
    });
}

// The cast also rejects negative numbers: -1 becomes 4294967295, far above 50. Zone 0 is valid, so
// 51 numbers are accepted.
bool validTimeZone(int32_t number) { return static_cast<std::uint32_t>(number) <= kLastTimeZone; }
bool validGroup(int32_t group) { return group >= 1 && group <= 5; }
bool enough(const void *buffer, int32_t length, std::size_t needed)
{
    // The sign is tested before the cast, because a negative length would turn into a huge size
    // and pass. Longer buffers are fine; the extra bytes are not used.
    return buffer != nullptr && length >= 0 && static_cast<std::size_t>(length) >= needed;
}

// The number must have passed validTimeZone, and out must have room for 28 bytes.
int32_t readPassTime(QWDevice &d, int32_t number, std::uint8_t *out)
{
    return d.readData(kCmdGetPassTime, out, kPassTimeSize, static_cast<std::uint32_t>(number));
}

int32_t readUserPassTime(QWDevice &d, int32_t enrol, int32_t *group, std::uint8_t *zones)
{
    // The terminal sends group and zones as one 4-byte record: byte 0 is the group, bytes 1 to 3
    // the zones. It is split only on success, so on failure group and zones keep the caller's
    // values. Both pointers must be valid.
    std::uint8_t record[kUserPassTimeSize] = {};
    const int32_t result = d.readData(kCmdGetUserPassTime, record, sizeof record, static_cast<std::uint32_t>(enrol));
    if (result == QW_OK) {
        *group = record[0];
        std::memcpy(zones, record + 1, kTimeZoneCount);
    }
    return result;
}

int32_t writeUserPassTime(QWDevice &d, int32_t enrol, int32_t group, const std::uint8_t *zones)
{
    // The group is cut to one byte, so callers check it with validGroup first. The three zone
    // bytes are sent as given.
    std::uint8_t record[kUserPassTimeSize] = {static_cast<std::uint8_t>(group), zones[0], zones[1], zones[2]};
    return d.writeData(kCmdSetUserPassTime, record, sizeof record, static_cast<std::uint32_t>(enrol));
}

// Turns each one-byte link code into a 16-bit value: code 21 at place i becomes 135 in bytes 2i
// and 2i + 1. An unknown code is stored as 0, and values is left alone when the read fails.
int32_t readGroupMatch(QWDevice &d, std::uint8_t *values)
{
    std::uint8_t codes[kGroupMatchCodes] = {};
    const int32_t result = d.readData(kCmdGetGroupMatch, codes, sizeof codes, 0);
    if (result == QW_OK)
        for (std::size_t i = 0; i < kGroupMatchCodes; ++i)
            vemlink::putU16(values + 2 * i, ondrasil::groupMatchValue(codes[i]));
    return result;
}

// The reverse of readGroupMatch. A value that names no listed combination, such as 21, is sent as
// code 0 and does not stop the write.
int32_t writeGroupMatch(QWDevice &d, const std::uint8_t *values)
{
    std::uint8_t codes[kGroupMatchCodes];
    for (std::size_t i = 0; i < kGroupMatchCodes; ++i)
        codes[i] = ondrasil::groupMatchCode(vemlink::getU16(values + 2 * i));
    return d.writeData(kCmdSetGroupMatch, codes, sizeof codes, 0);
}

} // namespace

namespace ondrasil {

std::int32_t getPassTimeWithString(std::int32_t handle, std::int32_t timeZone, char *text, std::size_t size)
{
    // Tested before the device is looked up, so a null text gives the argument error even without
    // a connection.
    if (text == nullptr)
        return QW_ERR_ARGUMENT;
    return onAccessTerminal(handle, [&](QWDevice &d) -> int32_t {
        if (!validTimeZone(timeZone))
            return d.finish(QW_ERR_ARGUMENT);
        std::uint8_t record[kPassTimeSize] = {};
        const int32_t result = readPassTime(d, timeZone, record);
        if (result != QW_OK)
            return result;
        // The text is made only after a good read, and what copyOut returns becomes the final
        // result of the call.
        return d.finish(copyOut(bytesToHexText(record, sizeof record), text, size, result));
    });
}

std::int32_t getUserPassTimeWithString(std::int32_t handle, std::int32_t enrolNumber, std::int32_t *group,
                                       char *text, std::size_t size)
{
    if (text == nullptr)
        return QW_ERR_ARGUMENT;
    return onAccessTerminal(handle, [&](QWDevice &d) -> int32_t {
        // Checked here because readUserPassTime writes through group without a test of its own.
        if (!group)
            return d.finish(QW_ERR_ARGUMENT);
        std::uint8_t zones[kTimeZoneCount] = {};
        const int32_t result = readUserPassTime(d, enrolNumber, group, zones);
        if (result != QW_OK)
            return result;
        // By now *group is already set, so it holds the terminal's value whatever copyOut returns.
        // The text carries just the three zones.
        return d.finish(copyOut(bytesToHexText(zones, sizeof zones), text, size, result));
    });
}

std::int32_t getGroupPassTimeWithString(std::int32_t handle, std::int32_t group, char *text, std::size_t size)
{
    if (text == nullptr)
        return QW_ERR_ARGUMENT;
    return onAccessTerminal(handle, [&](QWDevice &d) -> int32_t {
        if (!validGroup(group))
            return d.finish(QW_ERR_ARGUMENT);
        std::uint8_t zones[kTimeZoneCount] = {};
        // Callers count groups from 1 and the link from 0, so groups 1 to 5 are requested as 0 to
        // 4. The range check above keeps the subtraction from going below 0.
        const int32_t result =
            d.readData(kCmdGetGroupPassTime, zones, sizeof zones, static_cast<std::uint32_t>(group - 1));
        if (result != QW_OK)
            return result;
        return d.finish(copyOut(bytesToHexText(zones, sizeof zones), text, size, result));
    });
}

std::int32_t getGroupMatchWithString(std::int32_t handle, char *text, std::size_t size)
{
    if (text == nullptr)
        return QW_ERR_ARGUMENT;
    return onAccessTerminal(handle, [&](QWDevice &d) -> int32_t {
        // The text spells the caller's twenty value bytes, not the ten link codes, so it matches
        // the buffer of QW_GetGroupMatch byte for byte.
        std::uint8_t values[kGroupMatchSize] = {};
        const int32_t result = readGroupMatch(d, values);
        if (result != QW_OK)
            return result;
        return d.finish(copyOut(bytesToHexText(values, sizeof values), text, size, result));
    });
}

} // namespace ondrasil

extern "C" {

int32_t QW_GetDoorStatus(int32_t handle, int32_t *state)
{
    return onAccessTerminal(handle, [&](QWDevice &d) {
        // The door state comes back in the reply's value word, not as data, so it is read right
        // after the command. With a null state the command still runs and its result is returned.
        const int32_t result = d.command(kCmdGetDoor, 0);
        if (result == QW_OK && state)
            *state = static_cast<int32_t>(d.valueWord);
        return result;
    });
}

int32_t QW_SetDoorStatus(int32_t handle, int32_t state)
{
    return onAccessTerminal(handle, [&](QWDevice &d) {
        // The four states 0 to 3 are accepted; anything else is refused before a command is sent.
        if (state < 0 || state > 3)
            return d.finish(QW_ERR_ARGUMENT);
        return d.command(kCmdSetDoor, static_cast<std::uint32_t>(state));
    });
}

int32_t QW_GetPassTime(int32_t handle, int32_t timeZone, uint8_t *buffer, int32_t length)
{
    return onAccessTerminal(handle, [&](QWDevice &d) -> int32_t {
        if (!enough(buffer, length, kPassTimeSize) || !validTimeZone(timeZone))
            return d.finish(QW_ERR_ARGUMENT);
        // Reading into a local record keeps the caller's buffer unchanged when the transfer fails.
        std::uint8_t record[kPassTimeSize] = {};
        const int32_t result = readPassTime(d, timeZone, record);
        if (result == QW_OK)
            std::memcpy(buffer, record, sizeof record);
        return result;
    });
}

int32_t QW_SetPassTime(int32_t handle, int32_t timeZone, const uint8_t *buffer, int32_t length)
{
    return onAccessTerminal(handle, [&](QWDevice &d) {
        if (!enough(buffer, length, kPassTimeSize) || !validTimeZone(timeZone))
            return d.finish(QW_ERR_ARGUMENT);
        // Sends exactly 28 bytes, however long the caller's buffer is.
        return d.writeData(kCmdSetPassTime, buffer, kPassTimeSize, static_cast<std::uint32_t>(timeZone));
    });
}

int32_t QW_GetUserPassTime(int32_t handle, int32_t enrolNumber, int32_t *group, uint8_t *buffer, int32_t length)
{
    return onAccessTerminal(handle, [&](QWDevice &d) {
        if (!group || !enough(buffer, length, kTimeZoneCount))
            return d.finish(QW_ERR_ARGUMENT);
        // The caller's buffer can be passed straight on, since readUserPassTime fills it only
        // after a good read.
        return readUserPassTime(d, enrolNumber, group, buffer);
    });
}

int32_t QW_SetUserPassTime(int32_t handle, int32_t enrolNumber, int32_t group, const uint8_t *buffer,
                           int32_t length)
{
    return onAccessTerminal(handle, [&](QWDevice &d) {
        // The group travels inside the record here, so it is sent as 1 to 5, unlike the group
        // time-zone commands, which send it less 1.
        if (!enough(buffer, length, kTimeZoneCount) || !validGroup(group))
            return d.finish(QW_ERR_ARGUMENT);
        return writeUserPassTime(d, enrolNumber, group, buffer);
    });
}

int32_t QW_GetGroupPassTime(int32_t handle, int32_t group, uint8_t *buffer, int32_t length)
{
    return onAccessTerminal(handle, [&](QWDevice &d) -> int32_t {
        if (!enough(buffer, length, kTimeZoneCount) || !validGroup(group))
            return d.finish(QW_ERR_ARGUMENT);
        // Same pattern as the time-zone read: the three bytes reach the caller only after success.
        std::uint8_t zones[kTimeZoneCount] = {};
        const int32_t result =
            d.readData(kCmdGetGroupPassTime, zones, sizeof zones, static_cast<std::uint32_t>(group - 1));
        if (result == QW_OK)
            std::memcpy(buffer, zones, sizeof zones);
        return result;
    });
}

int32_t QW_SetGroupPassTime(int32_t handle, int32_t group, const uint8_t *buffer, int32_t length)
{
    return onAccessTerminal(handle, [&](QWDevice &d) {
        if (!enough(buffer, length, kTimeZoneCount) || !validGroup(group))
            return d.finish(QW_ERR_ARGUMENT);
        // The group is counted from 0 on the link, matching the read, so group 5 is written as 4.
        return d.writeData(kCmdSetGroupPassTime, buffer, kTimeZoneCount, static_cast<std::uint32_t>(group - 1));
    });
}

int32_t QW_GetGroupMatch(int32_t handle, uint8_t *buffer, int32_t size)
{
    return onAccessTerminal(handle, [&](QWDevice &d) -> int32_t {
        // Asks for 20 bytes, the size after conversion, although the terminal delivers only 10.
        if (!enough(buffer, size, kGroupMatchSize))
            return d.finish(QW_ERR_ARGUMENT);
        std::uint8_t values[kGroupMatchSize] = {};
        const int32_t result = readGroupMatch(d, values);
        if (result == QW_OK)
            std::memcpy(buffer, values, sizeof values);
        return result;
    });
}

int32_t QW_SetGroupMatch(int32_t handle, const uint8_t *buffer, int32_t size)
{
    return onAccessTerminal(handle, [&](QWDevice &d) {
        if (!enough(buffer, size, kGroupMatchSize))
            return d.finish(QW_ERR_ARGUMENT);
        // The conversion to link codes goes into a separate array, so the caller's values are not
        // changed.
        return writeGroupMatch(d, buffer);
    });
}

int32_t QW_GetPassTimeWithString(int32_t handle, int32_t timeZone, char **text)
{
    // The caller provides the buffer: *text must already point to it. It is filled in place, and
    // the pointer itself is not replaced.
    if (text == nullptr || *text == nullptr)
        return QW_ERR_ARGUMENT;
    // The size passed on is one more than the text length, for the closing zero; the caller's
    // buffer must be at least that large.
    return ondrasil::getPassTimeWithString(handle, timeZone, *text, ondrasil::kPassTimeTextLength + 1);
}

int32_t QW_SetPassTimeWithString(int32_t handle, int32_t timeZone, const char *text)
{
    if (text == nullptr)
        return QW_ERR_ARGUMENT;
    return onAccessTerminal(handle, [&](QWDevice &d) {
        std::uint8_t record[kPassTimeSize];
        // A count below 28 means the text did not give a full record, so nothing is sent. This
        // also keeps unset bytes of the local array from reaching the terminal.
        if (ondrasil::hexTextToBytes(text, record, sizeof record) < sizeof record || !validTimeZone(timeZone))
            return d.finish(QW_ERR_ARGUMENT);
        return d.writeData(kCmdSetPassTime, record, sizeof record, static_cast<std::uint32_t>(timeZone));
    });
}

int32_t QW_GetUserPassTimeWithString(int32_t handle, int32_t enrolNumber, int32_t *group, char **text)
{
    if (text == nullptr || *text == nullptr)
        return QW_ERR_ARGUMENT;
    // A null group is not tested here; the called function refuses it once the terminal is found.
    return ondrasil::getUserPassTimeWithString(handle, enrolNumber, group, *text,
                                               ondrasil::kTimeZonesTextLength + 1);
}

int32_t QW_SetUserPassTimeWithString(int32_t handle, int32_t enrolNumber, int32_t group, const char *text)
{
    if (text == nullptr)
        return QW_ERR_ARGUMENT;
    return onAccessTerminal(handle, [&](QWDevice &d) {
        std::uint8_t zones[kTimeZoneCount];
        // The text must supply all three zones; the group comes as its own argument and is not
        // part of it.
        if (ondrasil::hexTextToBytes(text, zones, sizeof zones) < sizeof zones || !validGroup(group))
            return d.finish(QW_ERR_ARGUMENT);
        return writeUserPassTime(d, enrolNumber, group, zones);
    });
}

int32_t QW_GetGroupPassTimeWithString(int32_t handle, int32_t group, char **text)
{
    if (text == nullptr || *text == nullptr)
        return QW_ERR_ARGUMENT;
    return ondrasil::getGroupPassTimeWithString(handle, group, *text, ondrasil::kTimeZonesTextLength + 1);
}

int32_t QW_SetGroupPassTimeWithString(int32_t handle, int32_t group, const char *text)
{
    if (text == nullptr)
        return QW_ERR_ARGUMENT;
    return onAccessTerminal(handle, [&](QWDevice &d) {
        std::uint8_t zones[kTimeZoneCount];
        // Text and group are both checked before the write, so a refused call leaves the
        // terminal's setting as it was.
        if (ondrasil::hexTextToBytes(text, zones, sizeof zones) < sizeof zones || !validGroup(group))
            return d.finish(QW_ERR_ARGUMENT);
        return d.writeData(kCmdSetGroupPassTime, zones, sizeof zones, static_cast<std::uint32_t>(group - 1));
    });
}

int32_t QW_GetGroupMatchWithString(int32_t handle, char **text)
{
    if (text == nullptr || *text == nullptr)
        return QW_ERR_ARGUMENT;
    return ondrasil::getGroupMatchWithString(handle, *text, ondrasil::kGroupMatchTextLength + 1);
}

int32_t QW_SetGroupMatchWithString(int32_t handle, const char *text)
{
    if (text == nullptr)
        return QW_ERR_ARGUMENT;
    return onAccessTerminal(handle, [&](QWDevice &d) {
        std::uint8_t values[kGroupMatchSize];
        // All ten 16-bit values have to be present; a partial table is refused, because the write
        // replaces all ten codes at once.
        if (ondrasil::hexTextToBytes(text, values, sizeof values) < sizeof values)
            return d.finish(QW_ERR_ARGUMENT);
        return writeGroupMatch(d, values);
    });
}

} // extern "C"
