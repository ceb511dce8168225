// Terminal control, settings, product data, per-user values, clock, bells, adjustment
// record and real-time settings.

#include "Dispatch.h"
#include "HexText.h"
#include "OleDate.h"
#include "TextOut.h"
#include "ondrasil/OndrasilText.h"
#include "vemlink/LinkFrames.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

using ondrasil::copyOut;
using ondrasil::onConnected;
using ondrasil::QWDevice;

namespace {

// Runs the terminal's control commands and moves its settings, product texts, clock, bell table,
// adjustment record and real-time words between C callers and the device. The exports wrap their
// work in a lambda for onConnected, which supplies the device behind the handle. Single values
// travel in the device's valueWord, which carries the answer after a query and the value to send
// before a request. Larger data travels as fixed-size byte records through readData and writeData,
// with local helpers packing and unpacking the fields. The two functions in the ondrasil namespace
// take an explicit buffer size, and the matching C exports call them with a fixed length plus one
// for the terminator.
constexpr int kShortWait = 15000;
constexpr int kEraseLogWait = 26000;
constexpr int kLongWait = 300000;

enum : std::uint8_t {
    kCmdVersion = 121,
    kCmdEnable = 129,
    kCmdPowerOff = 130,
    kCmdSave = 146,
    kCmdEmptyManagementLog = 167,
    kCmdEmptyAttendanceLog = 168,
    kCmdBenumb = 173,
    kCmdGetInfo = 176,
    kCmdSetInfo = 177,
    kCmdGetClock = 178,
    kCmdSetClock = 179,
    kCmdStatus = 180,
    kCmdGetAdjust = 182,
    kCmdSetAdjust = 183,
    kCmdGetRealTime = 184,
    kCmdSetRealTime = 185,
    kCmdErase = 193,
    kCmdProduct = 195,
    kCmdGetBells = 197,
    kCmdSetBells = 198,
    kCmdGetUserNews = 210,
    kCmdSetUserNews = 211,
    kCmdGetVerifyMode = 234,
    kCmdSetVerifyMode = 235,
    kCmdGetAccessTime = 236,
    kCmdSetAccessTime = 237,
};

// The highest firmware level that is still refused; QW_BenumbAllManager needs a level above it.
constexpr std::uint16_t kBenumbFirmwareLevel = 273;

// Query pattern: the value word goes to the caller after success.
int32_t query(QWDevice &d, std::uint8_t command, std::uint32_t parameter, int32_t *out)
{
    // The caller's variable changes only on success. A null pointer is accepted: the command still
    // runs and its result is returned, but the value is dropped.
    const int32_t result = d.command(command, parameter);
    if (result == QW_OK && out)
        *out = static_cast<int32_t>(d.valueWord);
    return result;
}

// Request pattern: the value word carries the request value.
int32_t request(QWDevice &d, std::uint8_t command, std::uint32_t parameter, std::uint32_t value)
{
    // The value has to be in place before the command is sent. The same field also holds answers,
    // so a value left there earlier must not be relied on.
    d.valueWord = value;
    return d.command(command, parameter);
}

bool validInfoKind(int32_t kind)
{
    // These are the same kinds that validInfoValue has cases for. A kind added to one list needs
    // adding to the other, or it can be read but not set, or the reverse.
    return kind == 1 || (kind >= 3 && kind <= 10) || kind == 15 || kind == 24 || kind == 77;
}

bool validInfoValue(int32_t kind, std::uint32_t value)
{
    // The value arrives unsigned, so a negative number from the caller turns into a very large one
    // and fails the upper bounds: -1 becomes 4294967295. The default case refuses unknown kinds,
    // which is why QW_SetDeviceInfo needs no separate check of the kind.
    switch (kind) {
    case 1: return value >= 1 && value <= 10;
    case 3: return value <= 4;
    case 4: case 5: case 7: case 8: return value <= 255;
    case 6: return value <= 1500;
    case 9: return value >= 3 && value <= 7;
    case 10: return value <= 1;
    // Kind 15 is the bell count that readBellTable asks for and writeBellTable sets.
    case 15: return true;
    case 24: return value <= 3;
    case 77: return value <= 10;
    default: return false;
    }
}

std::size_t bellTableSize(const QWDevice &d)
{
    // The table takes 72 bytes in format 1 and 704 in format 2. Zero stands for a format without a
    // table, and callers must stop on it. The local table buffers in this code are 704 bytes, so a
    // larger format would mean enlarging them too.
    return d.bellFormat() == 1 ? 72 : d.bellFormat() == 2 ? 704 : 0;
}

std::string productText(const std::uint8_t *record, int32_t kind)
{
    std::string text;
    // Kind 2 is the one numeric field, held as a 32-bit word at offset 224. A word with all bits
    // set reads as -1 and is shown as 0.
    if (kind == 2) {
        int32_t number = static_cast<int32_t>(vemlink::getU32(record + 224));
        if (number == -1)
            number = 0;
        text = std::to_string(number);
    } else {
        // The index is the kind, so kind 1 starts at byte 96, kind 3 at 0 and kind 7 at 160.
        // Entries 0 and 2 only fill the table: getProductData refuses kind 0, and kind 2 is
        // handled above. The kind must be checked before this point, because the array has no
        // entry past 7.
        static const int offsets[] = {0, 96, 0, 0, 32, 64, 128, 160};
        const int offset = offsets[kind];
        for (int i = offset; i < 256 && record[i]; ++i)
            text += static_cast<char>(record[i]);
    }
    // High bytes become blanks before the trimming, so those at either end disappear along with
    // the other white space, while those in the middle stay as single blanks.
    for (auto &c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            c = ' ';
    const auto first = text.find_first_not_of(" \t\r\n\v\f");
    // A text of nothing but white space has no first character to cut from and gives an empty
    // string.
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n\v\f");
    return text.substr(first, last - first + 1);
}

int32_t readBellTable(QWDevice &d, int32_t *count, std::uint8_t *table, std::size_t size)
{
    // The count is a device setting, not part of the table, so it costs a command of its own and
    // is asked for only when wanted. If that fails, the table is not read. If the count succeeds
    // and the table read then fails, the caller's count has already been changed.
    if (count) {
        const int32_t counted = d.command(kCmdGetInfo, 15);
        if (counted != QW_OK)
            return counted;
        *count = static_cast<int32_t>(d.valueWord);
    }
    std::uint8_t bytes[704] = {};
    const int32_t read = d.readData(kCmdGetBells, bytes, size, 0);
    // The read goes into a local buffer first, so a failed transfer leaves the caller's table as
    // it was.
    if (read == QW_OK && table)
        std::memcpy(table, bytes, size);
    return read;
}

int32_t writeBellTable(QWDevice &d, int32_t count, const std::uint8_t *table, std::size_t size)
{
    // 0xF0000 is kind 15 in the upper half of the word, the same packing QW_SetDeviceInfo uses: 15
    // * 65536 = 983040, so a count of 12 is sent as 983052. The count goes first, and if it is
    // refused the table is not sent.
    const int32_t set = d.command(kCmdSetInfo, 0xF0000u + static_cast<std::uint32_t>(count));
    if (set != QW_OK)
        return set;
    return d.writeData(kCmdSetBells, table, size, 0);
}

void putClock(std::uint8_t *record, int year, int month, int day, int dayOfWeek, int hour, int minute, int second)
{
    // The record is eight bytes: two for the year, then one each for month, day, weekday, hour,
    // minute and second. The weekday sits between day and hour, unlike in the exports, where it
    // comes last. The readers below pick the bytes by these same positions.
    vemlink::putU16(record, static_cast<std::uint16_t>(year));
    record[2] = static_cast<std::uint8_t>(month);
    record[3] = static_cast<std::uint8_t>(day);
    record[4] = static_cast<std::uint8_t>(dayOfWeek);
    record[5] = static_cast<std::uint8_t>(hour);
    record[6] = static_cast<std::uint8_t>(minute);
    record[7] = static_cast<std::uint8_t>(second);
}

// Byte positions of the ten adjustment values in their 16-byte record, shared by the reader and
// the writer. Bytes 1 to 3 and 9 to 11 belong to no value, so they are ignored when reading and
// sent as zero when writing.
constexpr int kAdjustOffsets[10] = {0, 4, 5, 6, 7, 8, 12, 13, 14, 15};

} // namespace

namespace ondrasil {

std::int32_t getProductData(std::int32_t handle, std::int32_t kind, char *text, std::size_t size)
{
    if (text == nullptr)
        return QW_ERR_ARGUMENT;
    return onConnected(handle, [&](QWDevice &d) -> int32_t {
        // The check also protects productText, which uses the kind as an array index.
        if (kind < 1 || kind > 7)
            return d.finish(QW_ERR_ARGUMENT);
        std::uint8_t record[256] = {};
        const int32_t read = d.readData(kCmdProduct, record, sizeof record, 256);
        if (read != QW_OK)
            return read;
        // The whole 256-byte record is fetched whatever the kind, and the kind only decides which
        // part becomes text.
        return d.finish(copyOut(productText(record, kind), text, size, read));
    });
}

std::int32_t getBellTimeWithString(std::int32_t handle, std::int32_t *count, char *text, std::size_t size)
{
    if (text == nullptr)
        return QW_ERR_ARGUMENT;
    return onConnected(handle, [&](QWDevice &d) -> int32_t {
        const std::size_t tableSize = bellTableSize(d);
        // Without a table size there is nothing to read, and the device's last result is handed
        // back as the reason.
        if (tableSize == 0)
            return d.lastResult;
        std::uint8_t table[704] = {};
        const int32_t read = readBellTable(d, count, table, tableSize);
        if (read != QW_OK)
            return read;
        return d.finish(copyOut(ondrasil::bytesToHexText(table, tableSize), text, size, read));
    });
}

} // namespace ondrasil

extern "C" {

int32_t QW_EnableDevice(int32_t handle, int32_t flag)
{
    // After a link failure the terminal cannot be reached: enabling it again is taken as
    // done, so a dead link does not cost another round of retries.
    return onConnected(handle, [&](QWDevice &d) -> int32_t {
        // Only the low byte of the flag counts, so 1 and 0x101 enable while 0 and 0x100 disable.
        const bool enable = (flag & 0xFF) != 0;
        // Only enabling takes this way out. A disable is still sent after a link failure, so its
        // caller learns the real outcome.
        if (enable && (d.lastResult == QW_ERR_LINK || d.lastResult == QW_ERR_NO_ANSWER ||
                       d.lastResult == QW_ERR_TRANSFER))
            return QW_OK;
        return d.command(kCmdEnable, enable ? 1u : 0u, kShortWait);
    });
}

void QW_PowerOnAllDevice(int32_t handle)
{
    onConnected(handle, [](QWDevice &d) {
        d.link.QV_PowerOnAllDevice();
        return QW_OK;
    });
}

int32_t QW_PowerOffDevice(int32_t handle)
{
    // This goes through a link call of its own instead of d.command, so the machine number is
    // passed here and the raw result is put through d.finish.
    return onConnected(handle, [](QWDevice &d) { return d.finish(d.link.QV_PowerOffDevice(d.machine, kCmdPowerOff)); });
}

int32_t QW_GetDeviceStatus(int32_t handle, int32_t kind, int32_t *value)
{
    return onConnected(handle, [&](QWDevice &d) {
        if (kind < 1 || kind > 9)
            return d.finish(QW_ERR_ARGUMENT);
        // A null value pointer is let through, and the status is then asked for but not stored.
        return query(d, kCmdStatus, static_cast<std::uint32_t>(kind), value);
    });
}

int32_t QW_GetDeviceInfo(int32_t handle, int32_t kind, int32_t *value)
{
    return onConnected(handle, [&](QWDevice &d) {
        if (!validInfoKind(kind))
            return d.finish(QW_ERR_ARGUMENT);
        return query(d, kCmdGetInfo, static_cast<std::uint32_t>(kind), value);
    });
}

int32_t QW_SetDeviceInfo(int32_t handle, int32_t kind, int32_t value)
{
    return onConnected(handle, [&](QWDevice &d) {
        const auto unsignedValue = static_cast<std::uint32_t>(value);
        if (!validInfoValue(kind, unsignedValue))
            return d.finish(QW_ERR_ARGUMENT);
        // The kind fills the upper 16 bits and the value the lower ones: kind 9 with value 5 is
        // sent as 9 * 65536 + 5 = 589829. The range check has to come first, since it keeps the
        // values of the small kinds, 1500 at most, out of the kind's half.
        return d.command(kCmdSetInfo, unsignedValue + static_cast<std::uint32_t>(kind) * 65536u);
    });
}

int32_t QW_GetDeviceVersion(int32_t handle, int32_t *version)
{
    return onConnected(handle, [&](QWDevice &d) {
        const int32_t result = d.command(kCmdVersion, 0);
        // Only the lower 16 bits are the version, so a value word of 0x00010203 gives 515. When
        // they are zero the call still returns QW_OK but leaves the caller's variable alone, so
        // callers should set it beforehand.
        const std::uint16_t low = static_cast<std::uint16_t>(d.valueWord);
        if (result == QW_OK && version && low != 0)
            *version = low;
        return result;
    });
}

int32_t QW_GetProductData(int32_t handle, int32_t kind, char *text)
{
    // The caller's buffer must have room for kProductTextLength characters and the terminator, as
    // no size comes with the pointer.
    return ondrasil::getProductData(handle, kind, text, ondrasil::kProductTextLength + 1);
}

int32_t QW_BenumbAllManager(int32_t handle)
{
    return onConnected(handle, [](QWDevice &d) {
        // Level 273 itself is still refused. The refusal returns QW_NOT_CONNECTED although the
        // link is up, so callers cannot read that code as a lost connection here.
        if (d.firmwareLevel() <= kBenumbFirmwareLevel)
            return d.finish(QW_NOT_CONNECTED);
        return d.command(kCmdBenumb, 0, kShortWait);
    });
}

int32_t QW_SaveEnrollData(int32_t handle)
{
    return onConnected(handle, [](QWDevice &d) { return d.command(kCmdSave, 1, kLongWait); });
}

int32_t QW_EmptyEnrollData(int32_t handle)
{
    // The same erase command serves QW_ClearKeeperData, and only the parameter tells them apart: 1
    // here, 0 there. Swapping the two would erase the wrong data.
    return onConnected(handle, [](QWDevice &d) { return d.command(kCmdErase, 1, kLongWait); });
}

int32_t QW_ClearKeeperData(int32_t handle)
{
    return onConnected(handle, [](QWDevice &d) { return d.command(kCmdErase, 0, kLongWait); });
}

int32_t QW_EmptyGeneralLogData(int32_t handle)
{
    // Emptying either log gets a longer wait than the short control commands, but a far shorter
    // one than saving or erasing enrolments.
    return onConnected(handle, [](QWDevice &d) { return d.command(kCmdEmptyAttendanceLog, 0, kEraseLogWait); });
}

int32_t QW_EmptySuperLogData(int32_t handle)
{
    return onConnected(handle, [](QWDevice &d) { return d.command(kCmdEmptyManagementLog, 0, kEraseLogWait); });
}

void QW_SetFontName(int32_t handle, const char *fontName)
{
    onConnected(handle, [&](QWDevice &d) {
        d.setFontName(fontName);
        return QW_OK;
    });
}

// ---- clock

int32_t QW_GetDeviceTime(int32_t handle, double *date)
{
    return onConnected(handle, [&](QWDevice &d) -> int32_t {
        std::uint8_t record[8] = {};
        const int32_t read = d.readData(kCmdGetClock, record, sizeof record, 0);
        if (read != QW_OK)
            return read;
        // The weekday in byte 4 is left out, since the date value already settles it.
        ondrasil::DateParts parts;
        parts.year = vemlink::getU16(record);
        parts.month = record[2];
        parts.day = record[3];
        parts.hour = record[5];
        parts.minute = record[6];
        parts.second = record[7];
        // A clock that holds no date reads as date 0, so the clock form can still show
        // the terminal and set it right.
        double value = 0;
        if (!ondrasil::oleDateFromParts(parts, value))
            value = 0;
        if (date)
            *date = value;
        return read;
    });
}

int32_t QW_SetDeviceTime(int32_t handle, double date)
{
    return onConnected(handle, [&](QWDevice &d) {
        std::uint8_t record[8];
        ondrasil::DateParts parts;
        // A date that cannot be split into parts is not refused. The "no date" record is written
        // instead, and the result is that of the write, so QW_OK does not prove that a real date
        // was set.
        if (ondrasil::oleDateToParts(date, parts))
            putClock(record, parts.year, parts.month, parts.day, parts.dayOfWeek, parts.hour, parts.minute,
                     parts.second);
        else
            putClock(record, 0xFFFF, 255, 255, 254, 255, 255, 255); // the terminals' "no date" record
        return d.writeData(kCmdSetClock, record, sizeof record, 0);
    });
}

int32_t QW_GetDeviceTime_1(int32_t handle, int32_t *year, int32_t *month, int32_t *day, int32_t *hour,
                           int32_t *minute, int32_t *second, int32_t *dayOfWeek)
{
    return onConnected(handle, [&](QWDevice &d) {
        std::uint8_t record[8] = {};
        const int32_t read = d.readData(kCmdGetClock, record, sizeof record, 0);
        if (read != QW_OK)
            return read;
        // Both arrays follow the order of the parameters, so the weekday from byte 4 comes last.
        // They must be changed together. Each output may be null and is then skipped.
        const int32_t values[7] = {vemlink::getU16(record), record[2], record[3], record[5],
                                   record[6],               record[7], record[4]};
        int32_t *outs[7] = {year, month, day, hour, minute, second, dayOfWeek};
        for (int i = 0; i < 7; ++i)
            if (outs[i])
                *outs[i] = values[i];
        return read;
    });
}

int32_t QW_SetDeviceTime_1(int32_t handle, int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                           int32_t second, int32_t dayOfWeek)
{
    return onConnected(handle, [&](QWDevice &d) {
        std::uint8_t record[8];
        // The fields go out as the caller gave them, weekday included, without the calendar
        // conversion QW_SetDeviceTime does.
        putClock(record, year, month, day, dayOfWeek, hour, minute, second);
        return d.writeData(kCmdSetClock, record, sizeof record, 0);
    });
}

// ---- bells

int32_t QW_GetBellTime(int32_t handle, int32_t *count, uint8_t *table)
{
    return onConnected(handle, [&](QWDevice &d) {
        // The format decides how much is written to the caller's table, so the buffer must hold
        // 704 bytes unless the terminal is known to use the 72-byte format.
        const std::size_t size = bellTableSize(d);
        if (size == 0)
            return d.lastResult;
        return readBellTable(d, count, table, size);
    });
}

int32_t QW_SetBellTime(int32_t handle, int32_t count, const uint8_t *table)
{
    return onConnected(handle, [&](QWDevice &d) {
        // A null table is refused before the count is sent, so the terminal never ends up with a
        // new count and no table to go with it.
        if (!table)
            return d.finish(QW_ERR_ARGUMENT);
        const std::size_t size = bellTableSize(d);
        if (size == 0)
            return d.lastResult;
        return writeBellTable(d, count, table, size);
    });
}

int32_t QW_GetBellTimeWithString(int32_t handle, int32_t *count, char **text)
{
    if (text == nullptr || *text == nullptr)
        return QW_ERR_ARGUMENT;
    // The text form needs two levels of pointer to be valid, and the buffer must hold
    // kBellTextLength characters plus the terminator.
    return ondrasil::getBellTimeWithString(handle, count, *text, ondrasil::kBellTextLength + 1);
}

int32_t QW_SetBellTimeWithString(int32_t handle, int32_t count, const char *text)
{
    return onConnected(handle, [&](QWDevice &d) {
        if (!text)
            return d.finish(QW_ERR_ARGUMENT);
        const std::size_t size = bellTableSize(d);
        if (size == 0)
            return d.lastResult;
        std::uint8_t table[704];
        // The conversion is told the size of the terminal's format, and the same size is sent.
        // With format 1 only the first 72 of the 704 bytes take part.
        ondrasil::hexTextToBytes(text, table, size);
        return writeBellTable(d, count, table, size);
    });
}

// ---- per-user values

int32_t QW_GetUserNewsID(int32_t handle, int32_t enrolNumber, int32_t *messageNumber)
{
    // The output is required here, whereas QW_GetVerifyMode and QW_GetAccessTime accept a null one
    // and simply store nothing.
    if (!messageNumber)
        return QW_ERR_ARGUMENT;
    return onConnected(handle, [&](QWDevice &d) {
        return query(d, kCmdGetUserNews, static_cast<std::uint32_t>(enrolNumber), messageNumber);
    });
}

int32_t QW_SetUserNewsID(int32_t handle, int32_t enrolNumber, int32_t messageNumber)
{
    return onConnected(handle, [&](QWDevice &d) {
        // The user number is the parameter and the new value goes in the value word. The setters
        // for verify mode and access time split them the same way.
        return request(d, kCmdSetUserNews, static_cast<std::uint32_t>(enrolNumber),
                       static_cast<std::uint32_t>(messageNumber));
    });
}

int32_t QW_GetVerifyMode(int32_t handle, int32_t enrolNumber, int32_t *mode)
{
    return onConnected(handle,
                       [&](QWDevice &d) { return query(d, kCmdGetVerifyMode, static_cast<std::uint32_t>(enrolNumber), mode); });
}

int32_t QW_SetVerifyMode(int32_t handle, int32_t enrolNumber, int32_t mode)
{
    return onConnected(handle, [&](QWDevice &d) {
        return request(d, kCmdSetVerifyMode, static_cast<std::uint32_t>(enrolNumber), static_cast<std::uint32_t>(mode));
    });
}

int32_t QW_GetAccessTime(int32_t handle, int32_t enrolNumber, int32_t *value)
{
    return onConnected(handle,
                       [&](QWDevice &d) { return query(d, kCmdGetAccessTime, static_cast<std::uint32_t>(enrolNumber), value); });
}

int32_t QW_SetAccessTime(int32_t handle, int32_t enrolNumber, int32_t value)
{
    return onConnected(handle, [&](QWDevice &d) {
        return request(d, kCmdSetAccessTime, static_cast<std::uint32_t>(enrolNumber), static_cast<std::uint32_t>(value));
    });
}

// ---- adjustment record and real-time settings

int32_t QW_GetAdjustInfo(int32_t handle, int32_t *v1, int32_t *v2, int32_t *v3, int32_t *v4, int32_t *v5,
                         int32_t *v6, int32_t *v7, int32_t *v8, int32_t *v9, int32_t *v10)
{
    int32_t *outs[10] = {v1, v2, v3, v4, v5, v6, v7, v8, v9, v10};
    return onConnected(handle, [&](QWDevice &d) {
        // One missing output refuses the whole call before the terminal is asked, because the loop
        // below writes through all ten pointers unchecked.
        if (std::any_of(std::begin(outs), std::end(outs), [](int32_t *p) { return p == nullptr; }))
            return QW_NOT_CONNECTED;
        std::uint8_t record[16] = {};
        // Every read error is reported as QW_NOT_CONNECTED, so the caller cannot tell a refusal
        // from a broken link. QW_SetAdjustInfo does the same for its write.
        if (d.readData(kCmdGetAdjust, record, sizeof record, 0) != QW_OK)
            return QW_NOT_CONNECTED;
        for (int i = 0; i < 10; ++i)
            *outs[i] = record[kAdjustOffsets[i]];
        return QW_OK;
    });
}

int32_t QW_SetAdjustInfo(int32_t handle, int32_t v1, int32_t v2, int32_t v3, int32_t v4, int32_t v5, int32_t v6,
                         int32_t v7, int32_t v8, int32_t v9, int32_t v10)
{
    const int32_t values[10] = {v1, v2, v3, v4, v5, v6, v7, v8, v9, v10};
    return onConnected(handle, [&](QWDevice &d) {
        std::uint8_t record[16] = {};
        // Each value has a single byte in the record, so only 0 to 255 come back unchanged from
        // QW_GetAdjustInfo.
        for (int i = 0; i < 10; ++i)
            record[kAdjustOffsets[i]] = static_cast<std::uint8_t>(values[i]);
        return d.writeData(kCmdSetAdjust, record, sizeof record, 0) == QW_OK ? QW_OK : QW_NOT_CONNECTED;
    });
}

int32_t QW_GetRealTimeInfo(int32_t handle, uint32_t *words)
{
    return onConnected(handle, [&](QWDevice &d) {
        if (!words)
            return d.finish(QW_ERR_ARGUMENT);
        std::uint8_t record[16] = {};
        const int32_t read = d.readData(kCmdGetRealTime, record, sizeof record, 0);
        // The caller's array must hold four words and is written only after a good read.
        if (read == QW_OK)
            for (int i = 0; i < 4; ++i)
                words[i] = vemlink::getU32(record + 4 * i);
        return read;
    });
}

int32_t QW_SetRealTimeInfo(int32_t handle, const uint32_t *words)
{
    return onConnected(handle, [&](QWDevice &d) {
        if (!words)
            return d.finish(QW_ERR_ARGUMENT);
        std::uint8_t current[16] = {};
        // The present settings are read first because one word must survive the write. If this
        // read fails, nothing is written.
        const int32_t read = d.readData(kCmdGetRealTime, current, sizeof current, 0);
        if (read != QW_OK)
            return read;
        std::uint8_t record[16];
        // Word 1 comes from the terminal and the caller's is ignored. With words 1, 9, 3, 4 from
        // the caller and 7 held in the terminal, the record sent is 1, 7, 3, 4.
        for (int i = 0; i < 4; ++i)
            vemlink::putU32(record + 4 * i, i == 1 ? vemlink::getU32(current + 4) : words[i]);
        return d.writeData(kCmdSetRealTime, record, sizeof record, 0);
    });
}

} // extern "C"
