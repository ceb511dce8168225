#pragma once
// The data of one emulated QW terminal and its answers to the commands of the link
// protocol. The emulator calls it under its lock, one header at a time.

#include "vemlink/LinkFrames.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace qwterm {

struct Answer {
    std::uint8_t status = 1; // 1 accepted, else refused
    std::uint32_t value = 0;
};

enum class CommandKind { Plain, Read, Write };

// Per connection (or per serial line): sign-on and the transfer under way.
struct SessionState {
    bool signedOn = false;
    std::uint8_t readCommand = 0;
    std::vector<std::uint8_t> readImage;
    std::size_t readFirstBlock = 0;
    std::vector<std::uint8_t> writeBuffer;
    std::size_t writeFirstBlock = 0;
};

inline constexpr std::uint8_t kCmdDeviceHeader = 19;
inline constexpr std::uint8_t kCmdDeviceVersion = 121;
inline constexpr std::uint8_t kCmdSignOn = 128;
inline constexpr std::uint8_t kCmdEnableDevice = 129;
inline constexpr std::uint8_t kCmdPowerOff = 130;
inline constexpr std::uint8_t kCmdGetEnrollData = 145;
inline constexpr std::uint8_t kCmdSaveEnrollData = 146;
inline constexpr std::uint8_t kCmdDeleteEnrollData = 147;
inline constexpr std::uint8_t kCmdEnableUser = 148;
inline constexpr std::uint8_t kCmdDisableUser = 149;
inline constexpr std::uint8_t kCmdModifyPrivilege = 150;
inline constexpr std::uint8_t kCmdReadUserIds = 151;
inline constexpr std::uint8_t kCmdPutEnrollData = 152;
inline constexpr std::uint8_t kCmdReadNewManagementLog = 160;
inline constexpr std::uint8_t kCmdReadNewAttendanceLog = 161;
inline constexpr std::uint8_t kCmdMarkLogRead = 162;
inline constexpr std::uint8_t kCmdReadManagementLog = 163;
inline constexpr std::uint8_t kCmdReadAttendanceLog = 164;
inline constexpr std::uint8_t kCmdEmptyManagementLog = 167;
inline constexpr std::uint8_t kCmdEmptyAttendanceLog = 168;
inline constexpr std::uint8_t kCmdBenumbManagers = 173;
inline constexpr std::uint8_t kCmdGetDeviceInfo = 176;
inline constexpr std::uint8_t kCmdSetDeviceInfo = 177;
inline constexpr std::uint8_t kCmdGetClock = 178;
inline constexpr std::uint8_t kCmdSetClock = 179;
inline constexpr std::uint8_t kCmdDeviceStatus = 180;
inline constexpr std::uint8_t kCmdGetAdjust = 182;
inline constexpr std::uint8_t kCmdSetAdjust = 183;
inline constexpr std::uint8_t kCmdGetRealTime = 184;
inline constexpr std::uint8_t kCmdSetRealTime = 185;
inline constexpr std::uint8_t kCmdErase = 193;
inline constexpr std::uint8_t kCmdProductData = 195;
inline constexpr std::uint8_t kCmdGetBellTable = 197;
inline constexpr std::uint8_t kCmdSetBellTable = 198;
inline constexpr std::uint8_t kCmdGetUserName = 199;
inline constexpr std::uint8_t kCmdSetUserName = 200;
inline constexpr std::uint8_t kCmdGetMessage = 208;
inline constexpr std::uint8_t kCmdSetMessage = 209;
inline constexpr std::uint8_t kCmdGetUserNews = 210;
inline constexpr std::uint8_t kCmdSetUserNews = 211;
inline constexpr std::uint8_t kCmdGetDoor = 224;
inline constexpr std::uint8_t kCmdSetDoor = 225;
inline constexpr std::uint8_t kCmdGetPassTime = 226;
inline constexpr std::uint8_t kCmdSetPassTime = 227;
inline constexpr std::uint8_t kCmdGetGroupPassTime = 228;
inline constexpr std::uint8_t kCmdSetGroupPassTime = 229;
inline constexpr std::uint8_t kCmdGetGroupMatch = 230;
inline constexpr std::uint8_t kCmdSetGroupMatch = 231;
inline constexpr std::uint8_t kCmdGetUserPassTime = 232;
inline constexpr std::uint8_t kCmdSetUserPassTime = 233;
inline constexpr std::uint8_t kCmdGetVerifyMode = 234;
inline constexpr std::uint8_t kCmdSetVerifyMode = 235;
inline constexpr std::uint8_t kCmdGetAccessTime = 236;
inline constexpr std::uint8_t kCmdSetAccessTime = 237;

// Status kinds of command 180 that the terminal counts itself: the enrolments by kind
// (templates, passwords, cards) and the logs.
inline constexpr std::uint32_t kStatusTemplates = 3;
inline constexpr std::uint32_t kStatusPasswords = 4;
inline constexpr std::uint32_t kStatusCards = 9;
inline constexpr std::uint32_t kStatusNewManagement = 5;
inline constexpr std::uint32_t kStatusNewAttendance = 6;
inline constexpr std::uint32_t kStatusAllManagement = 7;
inline constexpr std::uint32_t kStatusAllAttendance = 8;

// One enrolment: the record as it came in (a 1608-byte template record or a 16-byte
// password or card record), its privilege and whether it is enabled.
struct Enrolment {
    std::uint8_t privilege = 0;
    bool enabled = true;
    std::vector<std::uint8_t> record;
};

// Refusal reasons of enrolment reads and writes.
inline constexpr std::uint32_t kNoSuchEnrolment = 1;
inline constexpr std::uint32_t kEnrolmentStored = 2;

class TerminalModel {
public:
    TerminalModel();

    std::uint8_t machine = 1;
    std::uint32_t password = 0; // 0: no sign-on needed
    std::array<std::uint8_t, 48> deviceHeader{};
    std::map<std::uint32_t, std::uint32_t> statusValues; // answers of command 180 by kind
    // Data areas that tests give to any command code: reads return them, writes fill them.
    std::map<std::uint8_t, std::vector<std::uint8_t>> readAreas;
    std::map<std::uint8_t, std::vector<std::uint8_t>> writtenAreas;
    std::map<std::uint8_t, Answer> writeAnswers; // answer to each block of a written area

    // The terminal's own data.
    bool enabled = true;
    int powerOffs = 0;
    int saves = 0;
    int enrolmentErasures = 0;
    int fullErasures = 0;
    int managerRemovals = 0;
    std::uint32_t version = 0;
    std::array<std::uint8_t, 8> clock{}; // u16 year, month, day, day of week, hour, minute, second
    // A ticking clock runs with the host's local time plus the offset that setting it
    // leaves; otherwise the clock record stays as set (tests).
    bool tickingClock = false;
    long long clockOffsetSeconds = 0;
    std::map<std::uint32_t, std::uint32_t> deviceInfo; // commands 176/177 by kind
    std::array<std::uint8_t, 256> productRecord{};
    std::vector<std::uint8_t> bellTable;
    std::array<std::uint8_t, 16> adjustRecord{};
    std::array<std::uint8_t, 16> realTimeRecord{};
    // Logs as the terminal stores them: records of the header's formats; the first
    // `...Read` bytes have been marked read.
    std::vector<std::uint8_t> attendanceLog;
    std::size_t attendanceRead = 0;
    std::vector<std::uint8_t> managementLog;
    std::size_t managementRead = 0;
    // Per-user values of commands 210/211, 234/235 and 236/237, by (get command, enrol number).
    std::map<std::pair<std::uint8_t, std::uint32_t>, std::uint32_t> userValues;

    // Enrolments by (enrol number, backup number); names and messages as written (the
    // rendered records: a name without its 8-byte head, a message with its prefix).
    std::map<std::pair<std::uint32_t, std::uint32_t>, Enrolment> enrolments;
    std::map<std::uint32_t, std::vector<std::uint8_t>> names;
    std::map<std::uint32_t, std::vector<std::uint8_t>> messages;
    int busyEnrolmentReads = 0;                     // refused without a reason, then answered
    std::optional<std::uint32_t> enrolmentRefusal;  // the reason the next enrolment write is refused with

    // Access control.
    std::uint32_t doorState = 0;
    std::map<std::uint32_t, std::array<std::uint8_t, 28>> passTimes;
    std::array<std::array<std::uint8_t, 3>, 5> groupPassTimes{};
    std::array<std::uint8_t, 10> groupMatch{};
    std::map<std::uint32_t, std::array<std::uint8_t, 4>> userPassTimes;

    // A password (backup 10) or card (11) enrolment, as a write through the link leaves it.
    void addValueEnrolment(std::uint32_t enrolNumber, std::uint32_t backup, std::uint8_t privilege,
                           std::uint32_t value);
    std::uint16_t layoutKind() const { return vemlink::getU16(deviceHeader.data() + 12); }
    // The size of a name record (with its head) and of a message record by the layout.
    std::size_t nameRecordSize() const;
    std::size_t messageRecordSize(std::uint32_t number) const;

    std::size_t attendanceRecordSize() const;
    std::size_t managementRecordSize() const;
    void setClock(int year, int month, int day, int dayOfWeek, int hour, int minute, int second);
    // Appends a record in the header's log formats (nothing when the format is unknown).
    void addAttendance(std::uint32_t enrolNumber, int verifyMode, int inOutMode, int year, int month, int day,
                       int hour, int minute, int second);
    void addManagement(std::uint32_t first, std::uint32_t second, std::uint32_t third, std::uint32_t fourth,
                       int year, int month, int day, int hour, int minute);
    std::size_t bellTableSize() const;

    CommandKind kindOf(std::uint8_t command) const;
    // Answers a plain command; `network` links need the sign-on when a password is set.
    Answer plain(const vemlink::Header &header, SessionState &session, bool network);
    // Answers block `header.index` of a read; fills `data` with header.length bytes.
    Answer readBlock(const vemlink::Header &header, SessionState &session, bool network,
                     std::vector<std::uint8_t> &data);
    // Takes block `header.index` of a write.
    Answer writeBlock(const vemlink::Header &header, const std::uint8_t *data, std::size_t length,
                      SessionState &session, bool network);

private:
    bool mayAnswer(const vemlink::Header &header, const SessionState &session, bool network) const;
    Answer readImage(const vemlink::Header &header, std::vector<std::uint8_t> &image);
    Answer takeWrite(const vemlink::Header &header, const std::vector<std::uint8_t> &soFar);
    Answer statusValue(std::uint32_t kind) const;
    std::array<std::uint8_t, 8> clockNow() const;
    Answer enrolmentCommand(const vemlink::Header &header);
    Answer readEnrolment(const vemlink::Header &header, std::vector<std::uint8_t> &image);
    Answer takeEnrolment(const vemlink::Header &header, const std::vector<std::uint8_t> &record);
    std::vector<std::uint8_t> userIdRecords() const;
    std::uint32_t enrolmentCount(bool templates, std::uint32_t backup) const;
    void takeClock(const std::vector<std::uint8_t> &record);
};

} // namespace qwterm
