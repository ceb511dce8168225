#include "qwterm/TerminalModel.h"

#include <algorithm>
#include <ctime>

namespace qwterm {

using vemlink::Header;

TerminalModel::TerminalModel()
{
    deviceHeader[15] = 1; // attendance log: 8-byte records
    deviceHeader[14] = 1; // management log: 16-byte records
    setClock(2024, 1, 1, 1, 0, 0, 0);
}

std::size_t TerminalModel::attendanceRecordSize() const
{
    return deviceHeader[15] == 1 ? 8 : deviceHeader[15] == 2 ? 12 : 0;
}

std::size_t TerminalModel::managementRecordSize() const
{
    return deviceHeader[14] == 1 || deviceHeader[14] == 2 ? 16 : 0;
}

std::size_t TerminalModel::bellTableSize() const
{
    return deviceHeader[43] == 1 ? 72 : deviceHeader[43] == 2 ? 704 : 0;
}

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
    const std::uint16_t time = static_cast<std::uint16_t>((day & 31) | (hour & 31) << 5 | (minute & 63) << 10);
    std::uint8_t record[12] = {};
    if (attendanceRecordSize() == 8) {
        vemlink::putU32(record, enrolNumber << 4 | static_cast<std::uint32_t>(inOutMode & 3) << 2 | 1);
        vemlink::putU16(record + 4, static_cast<std::uint16_t>((verifyMode & 31) | ((year - 2000) & 0x7F) << 5 |
                                                               (month & 15) << 12));
        vemlink::putU16(record + 6, time);
    } else if (attendanceRecordSize() == 12) {
        record[0] = 1;
        record[1] = static_cast<std::uint8_t>((verifyMode & 63) | (inOutMode & 3) << 6);
        record[3] = static_cast<std::uint8_t>(second);
        vemlink::putU32(record + 4, enrolNumber);
        vemlink::putU16(record + 8, static_cast<std::uint16_t>((year & 0xFFF) | (month & 15) << 12));
        vemlink::putU16(record + 10, time);
    }
    attendanceLog.insert(attendanceLog.end(), record, record + attendanceRecordSize());
}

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

std::array<std::uint8_t, 8> TerminalModel::clockNow() const
{
    if (!tickingClock)
        return clock;
    const std::time_t now = std::time(nullptr) + clockOffsetSeconds;
    std::tm local{};
    localtime_r(&now, &local);
    std::array<std::uint8_t, 8> record{};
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
    set.tm_isdst = -1;
    const std::time_t wanted = std::mktime(&set);
    if (wanted != static_cast<std::time_t>(-1))
        clockOffsetSeconds = static_cast<long long>(wanted - std::time(nullptr));
}

Answer TerminalModel::statusValue(std::uint32_t kind) const
{
    if (const auto it = statusValues.find(kind); it != statusValues.end())
        return {1, it->second}; // set by a test: it wins over the terminal's own counts
    const auto count = [](std::size_t bytes, std::size_t size) {
        return static_cast<std::uint32_t>(size ? bytes / size : 0);
    };
    switch (kind) {
    case kStatusNewManagement:
        return {1, count(managementLog.size() - managementRead, managementRecordSize())};
    case kStatusAllManagement:
        return {1, count(managementLog.size(), managementRecordSize())};
    case kStatusNewAttendance:
        return {1, count(attendanceLog.size() - attendanceRead, attendanceRecordSize())};
    case kStatusAllAttendance:
        return {1, count(attendanceLog.size(), attendanceRecordSize())};
    default:
        return {1, 0};
    }
}

CommandKind TerminalModel::kindOf(std::uint8_t command) const
{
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
        return CommandKind::Read;
    case kCmdSetClock:
    case kCmdSetAdjust:
    case kCmdSetRealTime:
    case kCmdSetBellTable:
        return CommandKind::Write;
    default:
        return CommandKind::Plain;
    }
}

bool TerminalModel::mayAnswer(const Header &header, const SessionState &session, bool network) const
{
    return !network || password == 0 || session.signedOn || header.command == kCmdSignOn;
}

Answer TerminalModel::plain(const Header &header, SessionState &session, bool network)
{
    if (!mayAnswer(header, session, network))
        return {0, 0};
    switch (header.command) {
    case kCmdSignOn:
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
        if (header.parameter == 2)
            attendanceRead = attendanceLog.size();
        else if (header.parameter == 1)
            managementRead = managementLog.size();
        else
            return {0, 0};
        return {1, 0};
    case kCmdEmptyAttendanceLog:
        attendanceLog.clear();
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
        return {1, it == deviceInfo.end() ? 0u : it->second};
    }
    case kCmdSetDeviceInfo:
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
        userValues[{static_cast<std::uint8_t>(header.command - 1), header.parameter}] = header.value;
        return {1, 0};
    default:
        return {0, 0}; // a command this terminal does not know
    }
}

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
        bellTable.resize(bellTableSize());
        return take(bellTable);
    case kCmdReadAttendanceLog:
        return take(attendanceLog);
    case kCmdReadManagementLog:
        return take(managementLog);
    case kCmdReadNewAttendanceLog:
        image.assign(attendanceLog.begin() + static_cast<std::ptrdiff_t>(attendanceRead), attendanceLog.end());
        return {1, 0};
    case kCmdReadNewManagementLog:
        image.assign(managementLog.begin() + static_cast<std::ptrdiff_t>(managementRead), managementLog.end());
        return {1, 0};
    default:
        return {0, 0};
    }
}

Answer TerminalModel::readBlock(const Header &header, SessionState &session, bool network,
                                std::vector<std::uint8_t> &data)
{
    if (!mayAnswer(header, session, network))
        return {0, 0};
    if (header.index == 0 || session.readCommand != header.command) {
        session.readCommand = header.command;
        session.readFirstBlock = header.length;
        const Answer answer = readImage(header, session.readImage);
        if (answer.status != 1) {
            session.readImage.clear();
            return answer;
        }
    }
    const std::size_t offset = static_cast<std::size_t>(header.index) * session.readFirstBlock;
    data.assign(header.length, 0);
    if (offset < session.readImage.size()) {
        const std::size_t n = std::min<std::size_t>(header.length, session.readImage.size() - offset);
        std::copy_n(session.readImage.begin() + static_cast<std::ptrdiff_t>(offset), n, data.begin());
    }
    return {1, static_cast<std::uint32_t>(session.readImage.size())};
}

Answer TerminalModel::takeWrite(const Header &header, const std::vector<std::uint8_t> &soFar)
{
    if (const auto it = writtenAreas.find(header.command); it != writtenAreas.end()) {
        it->second = soFar;
        const auto answer = writeAnswers.find(header.command);
        return answer == writeAnswers.end() ? Answer{1, 0} : answer->second;
    }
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
    default:
        return {0, 0};
    }
}

Answer TerminalModel::writeBlock(const Header &header, const std::uint8_t *data, std::size_t length,
                                 SessionState &session, bool network)
{
    if (!mayAnswer(header, session, network))
        return {0, 0};
    if (header.index == 0) {
        session.writeBuffer.clear();
        session.writeFirstBlock = length;
    }
    const std::size_t offset = static_cast<std::size_t>(header.index) * session.writeFirstBlock;
    if (session.writeBuffer.size() < offset + length)
        session.writeBuffer.resize(offset + length);
    std::copy_n(data, length, session.writeBuffer.begin() + static_cast<std::ptrdiff_t>(offset));
    return takeWrite(header, session.writeBuffer);
}

} // namespace qwterm
