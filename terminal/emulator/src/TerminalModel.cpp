/*
 * Plays an attendance terminal in memory, answering command headers from stored logs, enrolments,
 * names, settings and a clock. kindOf() sorts a command into plain, read or write, matching
 * plain(), readBlock() and writeBlock(), and all three first ask mayAnswer(). Reads build a whole
 * image through readImage() and hand it out in slices; writes gather blocks in a buffer that
 * takeWrite() looks at after each block. The images, buffers and sign-on state live in the
 * caller's SessionState, while the data itself belongs to the model. Several bytes of deviceHeader
 * choose record layouts and sizes, so they need to be set before records are added.
 */
#include "qwterm/TerminalModel.h"

#include <algorithm>
#include <ctime>

namespace qwterm {

using vemlink::Header;

TerminalModel::TerminalModel()
{
    deviceHeader[15] = 1; // attendance log: 8-byte records
    deviceHeader[14] = 1; // management log: 16-byte records
    // 1 January 2024 was a Monday, so the day of week is 1, in the same numbering as tm_wday,
    // where Sunday is 0.
    setClock(2024, 1, 1, 1, 0, 0, 0);
}

// A size of 0 stands for a header byte with no known layout; callers then add nothing and count
// nothing. The log is a flat run of bytes, so changing the header byte while records exist changes
// how the old bytes are divided.
std::size_t TerminalModel::attendanceRecordSize() const
{
    return deviceHeader[15] == 1 ? 8 : deviceHeader[15] == 2 ? 12 : 0;
}

std::size_t TerminalModel::managementRecordSize() const
{
    return deviceHeader[14] == 1 || deviceHeader[14] == 2 ? 16 : 0;
}

// A size of 0 makes both reading and writing the bell table answer status 0.
std::size_t TerminalModel::bellTableSize() const
{
    return deviceHeader[43] == 1 ? 72 : deviceHeader[43] == 2 ? 704 : 0;
}

// Fixes the 8-byte layout that takeClock() and clockNow() share: the year in bytes 0 and 1, then
// one byte for each other field.
void TerminalModel::setClock(int year, int month, int day, int dayOfWeek, int hour, int minute, int second)
{
    vemlink::putU16(clock.data(), static_cast<std::uint16_t>(year));
    clock[2] = static_cast<std::uint8_t>(month);
    clock[3] = static_cast<std::uint8_t>(day);
    clock[4] = static_cast<std::uint8_t>(dayOfWeek);
    clock[5] = static_cast<std::uint8_t>(hour);
    clock[6] = static_cast<std::uint8_t>(minute);
    clock[7] = static_cast<std::uint8_t>(second);
}

void TerminalModel::addAttendance(std::uint32_t enrolNumber, int verifyMode, int inOutMode, int year, int month,
                                  int day, int hour, int minute, int second)
{
    // Day takes bits 0 to 4, hour bits 5 to 9 and minute bits 10 to 15. Day 17 at 08:30 gives 17 +
    // 256 + 30720 = 0x7911.
    const std::uint16_t time = static_cast<std::uint16_t>((day & 31) | (hour & 31) << 5 | (minute & 63) << 10);
    std::uint8_t record[12] = {};
    if (attendanceRecordSize() == 8) {
        // The low four bits hold the in/out mode and a set lowest bit, which leaves 28 bits for
        // the enrol number. Number 5 with mode 2 gives 80 + 8 + 1 = 0x59.
        vemlink::putU32(record, enrolNumber << 4 | static_cast<std::uint32_t>(inOutMode & 3) << 2 | 1);
        // The year is kept as an offset from 2000 in seven bits, between verify mode and month.
        // Verify mode 1 in March 2024 gives 1 + (24 << 5) + (3 << 12) = 0x3301.
        vemlink::putU16(record + 4, static_cast<std::uint16_t>((verifyMode & 31) | ((year - 2000) & 0x7F) << 5 |
                                                               (month & 15) << 12));
        vemlink::putU16(record + 6, time);
    } else if (attendanceRecordSize() == 12) {
        // The longer layout has room for the seconds, a full 32-bit enrol number and a sixth bit
        // of verify mode; the 8-byte layout drops the seconds.
        record[0] = 1;
        record[1] = static_cast<std::uint8_t>((verifyMode & 63) | (inOutMode & 3) << 6);
        record[3] = static_cast<std::uint8_t>(second);
        vemlink::putU32(record + 4, enrolNumber);
        // Here the year is stored whole in twelve bits, unlike the short layout: March 2024 gives
        // 0x37E8.
        vemlink::putU16(record + 8, static_cast<std::uint16_t>((year & 0xFFF) | (month & 15) << 12));
        vemlink::putU16(record + 10, time);
    }
    // With a record size of 0 the range is empty and the log stays as it was.
    attendanceLog.insert(attendanceLog.end(), record, record + attendanceRecordSize());
}

// Both known header values use this same 16-byte layout. The third and fourth values are cut to
// their low byte, while the first two keep all 32 bits.
void TerminalModel::addManagement(std::uint32_t first, std::uint32_t second, std::uint32_t third, std::uint32_t fourth,
                                  int year, int month, int day, int hour, int minute)
{
    if (managementRecordSize() == 0)
        return;
    std::uint8_t record[16] = {};
    record[0] = 1;
    record[1] = static_cast<std::uint8_t>(third);
    record[3] = static_cast<std::uint8_t>(fourth);
    vemlink::putU32(record + 4, first);
    vemlink::putU32(record + 8, second);
    vemlink::putU16(record + 12, static_cast<std::uint16_t>((year & 0xFFF) | (month & 15) << 12));
    vemlink::putU16(record + 14, static_cast<std::uint16_t>((day & 31) | (hour & 31) << 5 | (minute & 63) << 10));
    managementLog.insert(managementLog.end(), record, record + 16);
}

// A stopped clock returns the stored record unchanged, which gives repeatable answers. A ticking
// one is worked out from the host's time plus the offset that takeClock() saved, so the stored
// record is not consulted.
std::array<std::uint8_t, 8> TerminalModel::clockNow() const
{
    if (!tickingClock)
        return clock;
    const std::time_t now = std::time(nullptr) + clockOffsetSeconds;
    std::tm local{};
    localtime_r(&now, &local);
    std::array<std::uint8_t, 8> record{};
    // std::tm counts years from 1900 and months from 0, hence the two additions; takeClock()
    // subtracts the same amounts.
    vemlink::putU16(record.data(), static_cast<std::uint16_t>(local.tm_year + 1900));
    record[2] = static_cast<std::uint8_t>(local.tm_mon + 1);
    record[3] = static_cast<std::uint8_t>(local.tm_mday);
    record[4] = static_cast<std::uint8_t>(local.tm_wday);
    record[5] = static_cast<std::uint8_t>(local.tm_hour);
    record[6] = static_cast<std::uint8_t>(local.tm_min);
    record[7] = static_cast<std::uint8_t>(local.tm_sec);
    return record;
}

void TerminalModel::takeClock(const std::vector<std::uint8_t> &record)
{
    // Clearing first means a record shorter than 8 bytes leaves zeros, not remains of the previous
    // time.
    std::fill(clock.begin(), clock.end(), 0);
    std::copy_n(record.begin(), std::min(record.size(), clock.size()), clock.begin());
    if (!tickingClock)
        return;
    std::tm set{};
    set.tm_year = vemlink::getU16(clock.data()) - 1900;
    set.tm_mon = clock[2] - 1;
    set.tm_mday = clock[3];
    set.tm_hour = clock[5];
    set.tm_min = clock[6];
    set.tm_sec = clock[7];
    // A negative value lets mktime() work out whether daylight saving time applies at that date.
    set.tm_isdst = -1;
    // mktime() ignores the day of week, so in ticking mode clockNow() derives it from the date and
    // not from the byte that was sent.
    const std::time_t wanted = std::mktime(&set);
    // Only the distance from host time is kept: a clock set one hour ahead saves 3600, which
    // clockNow() adds back. If the date cannot be converted, the earlier offset stays.
    if (wanted != static_cast<std::time_t>(-1))
        clockOffsetSeconds = static_cast<long long>(wanted - std::time(nullptr));
}

Answer TerminalModel::statusValue(std::uint32_t kind) const
{
    if (const auto it = statusValues.find(kind); it != statusValues.end())
        return {1, it->second}; // set by a test: it wins over the terminal's own counts
    // Turns bytes into whole records; the test for 0 avoids a division by zero when the header
    // names no known layout.
    const auto count = [](std::size_t bytes, std::size_t size) {
        return static_cast<std::uint32_t>(size ? bytes / size : 0);
    };
    switch (kind) {
    case kStatusNewManagement:
        // The read marks are byte offsets, not record numbers, and must not pass the end of the
        // log, since this subtraction is unsigned. With 48 bytes logged and the mark at 16, two
        // records of 16 bytes are new.
        return {1, count(managementLog.size() - managementRead, managementRecordSize())};
    case kStatusAllManagement:
        return {1, count(managementLog.size(), managementRecordSize())};
    case kStatusNewAttendance:
        return {1, count(attendanceLog.size() - attendanceRead, attendanceRecordSize())};
    case kStatusAllAttendance:
        return {1, count(attendanceLog.size(), attendanceRecordSize())};
    case kStatusTemplates:
        // Backup numbers below 10 are templates, 10 is the password and 11 the card. These are
        // counts of enrolments, so a user with two templates adds two.
        return {1, enrolmentCount(true, 0)};
    case kStatusPasswords:
        return {1, enrolmentCount(false, 10)};
    case kStatusCards:
        return {1, enrolmentCount(false, 11)};
    default:
        return {1, 0};
    }
}

CommandKind TerminalModel::kindOf(std::uint8_t command) const
{
    // Configured areas are looked up before the built-in commands, so they can replace one or add
    // an unknown one. A command present in both maps counts as a read.
    if (readAreas.count(command))
        return CommandKind::Read;
    if (writtenAreas.count(command))
        return CommandKind::Write;
    switch (command) {
    case kCmdDeviceHeader:
    case kCmdReadNewManagementLog:
    case kCmdReadNewAttendanceLog:
    case kCmdReadManagementLog:
    case kCmdReadAttendanceLog:
    case kCmdGetClock:
    case kCmdGetAdjust:
    case kCmdGetRealTime:
    case kCmdProductData:
    case kCmdGetBellTable:
    case kCmdGetEnrollData:
    case kCmdReadUserIds:
    case kCmdGetUserName:
    case kCmdGetMessage:
    case kCmdGetPassTime:
    case kCmdGetGroupPassTime:
    case kCmdGetGroupMatch:
    case kCmdGetUserPassTime:
        return CommandKind::Read;
    case kCmdSetClock:
    case kCmdSetAdjust:
    case kCmdSetRealTime:
    case kCmdSetBellTable:
    case kCmdPutEnrollData:
    case kCmdSetUserName:
    case kCmdSetMessage:
    case kCmdSetPassTime:
    case kCmdSetGroupPassTime:
    case kCmdSetGroupMatch:
    case kCmdSetUserPassTime:
        return CommandKind::Write;
    default:
        // Unknown commands land here too, and plain() then answers them with status 0.
        return CommandKind::Plain;
    }
}

bool TerminalModel::mayAnswer(const Header &header, const SessionState &session, bool network) const
{
    // The password matters only over the network and only when it is not 0. Sign-on itself must
    // pass, or no session could ever sign on.
    return !network || password == 0 || session.signedOn || header.command == kCmdSignOn;
}

Answer TerminalModel::plain(const Header &header, SessionState &session, bool network)
{
    if (!mayAnswer(header, session, network))
        return {0, 0};
    switch (header.command) {
    case kCmdSignOn:
        // The flag is assigned either way, so a failed attempt also ends an earlier sign-on of the
        // same session.
        session.signedOn = password == 0 || header.parameter == password;
        return session.signedOn ? Answer{1, 0} : Answer{0, 0};
    case kCmdDeviceStatus:
        return statusValue(header.parameter);
    case kCmdDeviceVersion:
        return {1, version};
    case kCmdEnableDevice:
        enabled = header.parameter != 0;
        return {1, 0};
    case kCmdPowerOff:
        ++powerOffs;
        return {1, 0};
    case kCmdSaveEnrollData:
        ++saves;
        return {1, 0};
    case kCmdMarkLogRead:
        // This is the step that moves a mark forward; reading a log leaves it in place, so new
        // records can be fetched again until they are marked.
        if (header.parameter == 2)
            attendanceRead = attendanceLog.size();
        else if (header.parameter == 1)
            managementRead = managementLog.size();
        else
            return {0, 0};
        return {1, 0};
    case kCmdEmptyAttendanceLog:
        attendanceLog.clear();
        // The mark has to go back with the log. Left behind, it would lie past the end, making the
        // count of new records wrap and the next read of new records start outside the vector.
        attendanceRead = 0;
        return {1, 0};
    case kCmdEmptyManagementLog:
        managementLog.clear();
        managementRead = 0;
        return {1, 0};
    case kCmdBenumbManagers:
        ++managerRemovals;
        return {1, 0};
    case kCmdErase:
        enrolments.clear();
        names.clear();
        // Enrolments and names go in both cases; parameter 1 spares the logs, and any other value
        // clears them with their marks.
        if (header.parameter == 1) {
            ++enrolmentErasures;
        } else {
            ++fullErasures;
            attendanceLog.clear();
            managementLog.clear();
            attendanceRead = managementRead = 0;
        }
        return {1, 0};
    case kCmdGetDeviceInfo: {
        const auto it = deviceInfo.find(header.parameter);
        // An item that was not set still answers status 1, with value 0.
        return {1, it == deviceInfo.end() ? 0u : it->second};
    }
    case kCmdSetDeviceInfo:
        // The item number sits in the upper 16 bits and its value in the lower 16, so 0x000F0002
        // sets item 15 to 2. Setting item 15 also blanks the bell table, at the size given by
        // deviceHeader.
        if (header.parameter >> 16 == 15)
            bellTable.assign(bellTableSize(), 0);
        deviceInfo[header.parameter >> 16] = header.parameter & 0xFFFF;
        return {1, 0};
    case kCmdGetUserNews:
    case kCmdGetVerifyMode:
    case kCmdGetAccessTime: {
        const auto it = userValues.find({header.command, header.parameter});
        return it == userValues.end() ? Answer{0, 0} : Answer{1, it->second};
    }
    case kCmdSetUserNews:
    case kCmdSetVerifyMode:
    case kCmdSetAccessTime:
        // The value is filed under the code just below the set command, so that the matching get
        // command finds it. This relies on each set code being one above its get code.
        userValues[{static_cast<std::uint8_t>(header.command - 1), header.parameter}] = header.value;
        return {1, 0};
    case kCmdDeleteEnrollData:
    case kCmdEnableUser:
    case kCmdDisableUser:
    case kCmdModifyPrivilege:
        return enrolmentCommand(header);
    case kCmdGetDoor:
        return {1, doorState};
    case kCmdSetDoor:
        doorState = header.parameter;
        return {1, 0};
    default:
        return {0, 0}; // a command this terminal does not know
    }
}

// Produces the complete reply before it is cut into blocks. On success readBlock() answers with
// the image size in place of the value returned here; on failure the answer is passed on as it is.
Answer TerminalModel::readImage(const Header &header, std::vector<std::uint8_t> &image)
{
    if (const auto it = readAreas.find(header.command); it != readAreas.end()) {
        image = it->second;
        return {1, static_cast<std::uint32_t>(image.size())};
    }
    const auto take = [&](const auto &bytes) {
        image.assign(bytes.begin(), bytes.end());
        return Answer{1, 0};
    };
    switch (header.command) {
    case kCmdDeviceHeader:
        return take(deviceHeader);
    case kCmdGetClock:
        return take(clockNow());
    case kCmdGetAdjust:
        return take(adjustRecord);
    case kCmdGetRealTime:
        return take(realTimeRecord);
    case kCmdProductData:
        return take(productRecord);
    case kCmdGetBellTable:
        if (bellTableSize() == 0)
            return {0, 0};
        // The header byte may have changed since the last use; resizing keeps the existing bytes
        // and pads with zeros.
        bellTable.resize(bellTableSize());
        return take(bellTable);
    case kCmdReadAttendanceLog:
        return take(attendanceLog);
    case kCmdReadManagementLog:
        return take(managementLog);
    case kCmdReadNewAttendanceLog:
        // When everything has been marked as read the range is empty, and the answer is still a
        // success with size 0.
        image.assign(attendanceLog.begin() + static_cast<std::ptrdiff_t>(attendanceRead), attendanceLog.end());
        return {1, 0};
    case kCmdReadNewManagementLog:
        image.assign(managementLog.begin() + static_cast<std::ptrdiff_t>(managementRead), managementLog.end());
        return {1, 0};
    case kCmdGetEnrollData:
        return readEnrolment(header, image);
    case kCmdReadUserIds:
        image = userIdRecords();
        return {1, 0};
    case kCmdGetUserName: {
        // The text bytes of the name as written; a user without a name reads as FF bytes.
        image.assign(20, 0xFF);
        if (const auto it = names.find(header.parameter); it != names.end()) {
            // A known name replaces the FF filling with zeros, then at most 10 stored bytes are
            // copied, so bytes 10 to 19 stay zero even for a longer name.
            std::fill(image.begin(), image.end(), 0);
            std::copy_n(it->second.begin(), std::min<std::size_t>(10, it->second.size()), image.begin());
        }
        return {1, 0};
    }
    case kCmdGetMessage: {
        const auto it = messages.find(header.parameter);
        // A message that was not written reads as zeros of the full record size, so its length
        // matches that of a stored one.
        image = it == messages.end() ? std::vector<std::uint8_t>(messageRecordSize(header.parameter), 0) : it->second;
        return {1, 0};
    }
    case kCmdGetPassTime: {
        const auto it = passTimes.find(header.parameter);
        return it == passTimes.end() ? take(std::array<std::uint8_t, 28>{}) : take(it->second);
    }
    case kCmdGetGroupPassTime:
        if (header.parameter >= groupPassTimes.size())
            return {0, 0};
        return take(groupPassTimes[header.parameter]);
    case kCmdGetGroupMatch:
        return take(groupMatch);
    case kCmdGetUserPassTime: {
        const auto it = userPassTimes.find(header.parameter);
        // Without a stored record the user gets the default 1, 0, 0, 0; reading does not create an
        // entry.
        return it == userPassTimes.end() ? take(std::array<std::uint8_t, 4>{1, 0, 0, 0}) : take(it->second);
    }
    default:
        return {0, 0};
    }
}

// Builds a record in the layout that takeEnrolment() reads: privilege in byte 1, enrol number from
// byte 4. An existing enrolment with the same number and backup is replaced.
void TerminalModel::addValueEnrolment(std::uint32_t enrolNumber, std::uint32_t backup, std::uint8_t privilege,
                                      std::uint32_t value)
{
    Enrolment e;
    e.privilege = privilege;
    e.record.assign(16, 0);
    e.record[0] = 1;
    e.record[1] = privilege;
    e.record[3] = static_cast<std::uint8_t>(backup);
    vemlink::putU32(e.record.data() + 4, enrolNumber);
    vemlink::putU32(e.record.data() + 8, value);
    enrolments[{enrolNumber, backup}] = std::move(e);
}

std::size_t TerminalModel::nameRecordSize() const
{
    return layoutKind() == 0x0102 ? 378 : 178;
}

// Number 256 has a size of its own in both layouts. deviceHeader[44] matters only for the other
// numbers in the large layout.
std::size_t TerminalModel::messageRecordSize(std::uint32_t number) const
{
    const bool large = layoutKind() == 0x0102;
    if (number == 256)
        return large ? 4740 : 2180;
    if (!large)
        return 816;
    return deviceHeader[44] == 2 ? 4440 : 1776;
}

// When templates is true the backup argument is ignored and all backup numbers below 10 are
// counted.
std::uint32_t TerminalModel::enrolmentCount(bool templates, std::uint32_t backup) const
{
    return static_cast<std::uint32_t>(std::count_if(enrolments.begin(), enrolments.end(), [&](const auto &e) {
        return templates ? e.first.second < 10 : e.first.second == backup;
    }));
}

// Writes one 8-byte record per enrolment, not per user, so a user with a password and a card
// appears twice.
std::vector<std::uint8_t> TerminalModel::userIdRecords() const
{
    std::vector<std::uint8_t> records;
    for (const auto &[key, e] : enrolments) {
        std::uint8_t r[8] = {static_cast<std::uint8_t>(e.enabled ? 1 : 0), e.privilege, 0,
                             static_cast<std::uint8_t>(key.second)};
        vemlink::putU32(r + 4, key.first);
        records.insert(records.end(), r, r + 8);
    }
    return records;
}

Answer TerminalModel::enrolmentCommand(const Header &header)
{
    // A privilege change packs two numbers into one value, privilege times 16 plus backup: 26
    // means privilege 1 for backup 10. The other commands carry the plain backup number.
    const std::uint32_t backup = header.command == kCmdModifyPrivilege ? header.value % 16u : header.value;
    const auto it = enrolments.find({header.parameter, backup});
    if (it == enrolments.end())
        return {0, kNoSuchEnrolment};
    switch (header.command) {
    case kCmdDeleteEnrollData:
        enrolments.erase(it);
        break;
    case kCmdEnableUser:
    case kCmdDisableUser:
        it->second.enabled = header.command == kCmdEnableUser;
        break;
    default:
        it->second.privilege = static_cast<std::uint8_t>(header.value / 16u);
        break;
    }
    return {1, 0};
}

Answer TerminalModel::readEnrolment(const Header &header, std::vector<std::uint8_t> &image)
{
    // Each refusal uses up one count, before any lookup. With a count of 2, two reads answer
    // status 0 and the third is served normally.
    if (busyEnrolmentReads > 0) {
        --busyEnrolmentReads;
        return {0, 0};
    }
    const auto it = enrolments.find({header.parameter, header.value});
    if (it == enrolments.end())
        return {0, kNoSuchEnrolment};
    image = it->second.record;
    // A privilege change updates only the field and not the stored record, so the current value is
    // laid over the copy here.
    image[1] = it->second.privilege;
    return {1, 0};
}

// The enrol number comes from the record, the backup number from the command parameter. The record
// must hold at least 8 bytes, which takeWrite() ensures by waiting for its full size.
Answer TerminalModel::takeEnrolment(const Header &header, const std::vector<std::uint8_t> &record)
{
    // A configured refusal works once: it is cleared before answering, so the next attempt goes
    // through.
    if (enrolmentRefusal) {
        const std::uint32_t reason = *enrolmentRefusal;
        enrolmentRefusal.reset();
        return {0, reason};
    }
    const std::uint32_t enrol = vemlink::getU32(record.data() + 4);
    Enrolment e;
    e.privilege = record[1];
    e.record = record;
    // For a new key this creates an entry with an empty record, which cannot equal the full one
    // received, so the enrolment is stored below. An identical record sent again is reported as
    // already stored.
    auto &slot = enrolments[{enrol, header.parameter}];
    if (slot.record == record)
        return {0, kEnrolmentStored};
    slot = std::move(e);
    return {1, 0};
}

Answer TerminalModel::readBlock(const Header &header, SessionState &session, bool network,
                                std::vector<std::uint8_t> &data)
{
    if (!mayAnswer(header, session, network))
        return {0, 0};
    // The image is built at block 0, or when the command changes, and then kept. Later blocks thus
    // come from one snapshot, even if the log grows meanwhile.
    if (header.index == 0 || session.readCommand != header.command) {
        session.readCommand = header.command;
        session.readFirstBlock = header.length;
        const Answer answer = readImage(header, session.readImage);
        if (answer.status != 1) {
            session.readImage.clear();
            return answer;
        }
    }
    // Offsets use the length of the first block, because the last request may be shorter. With
    // blocks of 1024 and an image of 2100 bytes, index 2 starts at 2048 and copies 52 bytes; the
    // rest of the block stays zero.
    const std::size_t offset = static_cast<std::size_t>(header.index) * session.readFirstBlock;
    data.assign(header.length, 0);
    if (offset < session.readImage.size()) {
        const std::size_t n = std::min<std::size_t>(header.length, session.readImage.size() - offset);
        std::copy_n(session.readImage.begin() + static_cast<std::ptrdiff_t>(offset), n, data.begin());
    }
    // Every block's answer carries the total size, so the caller can tell how much of the data is
    // real and how much is padding.
    return {1, static_cast<std::uint32_t>(session.readImage.size())};
}

// Runs after every block with all bytes received so far, not just at the end. Records of a known
// full size wait until they are complete and answer status 1 meanwhile; the rest are stored again
// from the start each time.
Answer TerminalModel::takeWrite(const Header &header, const std::vector<std::uint8_t> &soFar)
{
    if (const auto it = writtenAreas.find(header.command); it != writtenAreas.end()) {
        it->second = soFar;
        const auto answer = writeAnswers.find(header.command);
        return answer == writeAnswers.end() ? Answer{1, 0} : answer->second;
    }
    // Clears the target before copying, so a short write leaves zeros behind it, and bytes beyond
    // the target's size are ignored.
    const auto store = [&](auto &target) {
        std::fill(target.begin(), target.end(), 0);
        std::copy_n(soFar.begin(), std::min(soFar.size(), target.size()), target.begin());
        return Answer{1, 0};
    };
    switch (header.command) {
    case kCmdSetClock:
        takeClock(soFar);
        return {1, 0};
    case kCmdSetAdjust:
        return store(adjustRecord);
    case kCmdSetRealTime:
        return store(realTimeRecord);
    case kCmdSetBellTable:
        if (bellTableSize() == 0)
            return {0, 0};
        bellTable.resize(bellTableSize());
        return store(bellTable);
    // Templates need 1608 bytes and the other kinds 16. Storing earlier would file a partial
    // record and could use up a configured refusal too soon.
    case kCmdPutEnrollData: {
        // The record is taken when its last block is in.
        if (soFar.size() < (header.parameter < 10 ? 1608u : 16u))
            return {1, 0};
        return takeEnrolment(header, soFar);
    }
    case kCmdSetUserName:
        if (soFar.size() < nameRecordSize())
            return {1, 0};
        // The first 8 bytes of the record are skipped; what follows is kept as the name, and
        // readImage() returns its first 10 bytes.
        names[header.parameter].assign(soFar.begin() + 8, soFar.end());
        return {1, 0};
    case kCmdSetMessage:
        if (soFar.size() < messageRecordSize(header.parameter))
            return {1, 0};
        messages[header.parameter] = soFar;
        return {1, 0};
    case kCmdSetPassTime:
        // Indexing creates the entry if the number is new, so a first write needs no separate
        // step.
        return store(passTimes[header.parameter]);
    case kCmdSetGroupPassTime:
        if (header.parameter >= groupPassTimes.size())
            return {0, 0};
        return store(groupPassTimes[header.parameter]);
    case kCmdSetGroupMatch:
        return store(groupMatch);
    case kCmdSetUserPassTime:
        return store(userPassTimes[header.parameter]);
    default:
        return {0, 0};
    }
}

Answer TerminalModel::writeBlock(const Header &header, const std::uint8_t *data, std::size_t length,
                                 SessionState &session, bool network)
{
    if (!mayAnswer(header, session, network))
        return {0, 0};
    // A write has to begin with block 0, which drops the bytes of the previous one and sets the
    // block length that later offsets depend on.
    if (header.index == 0) {
        session.writeBuffer.clear();
        session.writeFirstBlock = length;
    }
    const std::size_t offset = static_cast<std::size_t>(header.index) * session.writeFirstBlock;
    // The buffer only grows, so a block sent twice overwrites its own place and is not appended
    // again.
    if (session.writeBuffer.size() < offset + length)
        session.writeBuffer.resize(offset + length);
    std::copy_n(data, length, session.writeBuffer.begin() + static_cast<std::ptrdiff_t>(offset));
    return takeWrite(header, session.writeBuffer);
}

} // namespace qwterm
