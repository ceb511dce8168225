// Enrolment data (templates, passwords, cards), the user-ID list, user names and the
// terminal's messages.

#include "Dispatch.h"
#include "EnrolRecords.h"
#include "HexText.h"
#include "TextOut.h"
#include "ondrasil/OndrasilText.h"
#include "vemlink/LinkFrames.h"

#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

using ondrasil::copyOut;
using ondrasil::onConnected;
using ondrasil::QWDevice;

namespace {

// Reads, writes, deletes and switches enrolments on a terminal, walks its user list, and transfers
// user names and messages. The backup number decides whether an enrolment is a template or a
// single value, and with it the record size and the text form. The binary and the text exports
// share readEnrolment and writeEnrolment, so retries and refusal codes are the same for both.
// Names and messages pass through the device's glyph renderer, in a format picked from the layout
// word in the terminal's header. The header is therefore fetched before a message is read or a
// name or message is written.
constexpr int kEnrollReadWait = 21000;
constexpr int kEnrollReadAttempts = 3;
constexpr std::uint16_t kLargeLayout = 0x0102;
constexpr std::size_t kNameReadSize = 20;
constexpr std::size_t kNameHeadSize = 8;
constexpr int kLastMessage = 256;

enum : std::uint8_t {
    kCmdGetEnroll = 145,
    kCmdDeleteEnroll = 147,
    kCmdEnableUser = 148,
    kCmdDisableUser = 149,
    kCmdModifyPrivilege = 150,
    kCmdPutEnroll = 152,
    kCmdGetName = 199,
    kCmdSetName = 200,
    kCmdGetMessage = 208,
    kCmdSetMessage = 209,
};

std::size_t enrollRecordSize(int32_t backup)
{
    // Both reading and writing size their record here, so the two directions stay in step.
    return ondrasil::isTemplateBackup(backup) ? ondrasil::kTemplateSize : ondrasil::kValueRecordSize;
}

std::uint16_t layoutOf(const std::array<std::uint8_t, 48> &header)
{
    // The layout word sits at byte 12 of the 48-byte header; comparing it with kLargeLayout picks
    // the larger record formats.
    return vemlink::getU16(header.data() + 12);
}

// The enrolment as the terminal holds it: the privilege and the caller's form of the
// template (descrambled) or the password or card value.
struct ReadEnrolment {
    std::int32_t privilege = 0;
    // Only one of these two is filled: the value for a password or card, the bytes for a template.
    // The other keeps its empty default, so check the backup number before using either.
    std::uint32_t value = 0;
    std::vector<std::uint8_t> bytes;
};

int32_t readEnrolment(QWDevice &d, int32_t enrol, int32_t backup, ReadEnrolment &out)
{
    std::vector<std::uint8_t> record(enrollRecordSize(backup), 0);
    int32_t result = QW_ERR_REFUSED;
    for (int attempt = 0; attempt < kEnrollReadAttempts; ++attempt) {
        // The backup number is set again on each attempt, because the previous answer has
        // overwritten the value word.
        d.valueWord = static_cast<std::uint32_t>(backup);
        result = d.readData(kCmdGetEnroll, record.data(), record.size(), static_cast<std::uint32_t>(enrol),
                            kEnrollReadWait);
        // The terminal gives no reason while it is busy: worth asking again.
        if (result != QW_ERR_REFUSED || d.valueWord != 0)
            break;
    }
    if (result != QW_OK)
        return result;
    // The privilege is in byte 1 for both kinds of record.
    out.privilege = record[1];
    if (ondrasil::isTemplateBackup(backup)) {
        // The scrambling routine is also what turns the terminal's form back into the caller's. It
        // works in place, so it must run before the record is moved out.
        ondrasil::scrambleTemplate(record.data());
        out.bytes = std::move(record);
    } else {
        out.value = vemlink::getU32(record.data() + 8);
    }
    return result;
}

int32_t writeEnrolment(QWDevice &d, int32_t enrol, int32_t backup, int32_t privilege, const std::uint8_t *tpl,
                       std::uint32_t value)
{
    std::vector<std::uint8_t> record(enrollRecordSize(backup), 0);
    // Only one of tpl and value is used, depending on the backup number, so callers pass null or 0
    // for the other. For a template backup, tpl must not be null; the exports make sure of that.
    if (ondrasil::isTemplateBackup(backup))
        ondrasil::buildTemplateRecord(tpl, static_cast<std::uint8_t>(privilege), static_cast<std::uint8_t>(backup),
                                      static_cast<std::uint32_t>(enrol), record.data());
    else
        ondrasil::buildValueRecord(1, static_cast<std::uint8_t>(privilege), static_cast<std::uint8_t>(backup),
                                   static_cast<std::uint32_t>(enrol), value, record.data());
    // The backup number is the parameter here and the user number travels inside the record.
    // Reading has it the other way round, with the user as parameter and the backup number in the
    // value word.
    const int32_t result = d.writeData(kCmdPutEnroll, record.data(), record.size(), static_cast<std::uint32_t>(backup));
    // On a refusal the value word holds the terminal's reason, which is turned into a result code
    // of its own.
    if (result == QW_ERR_REFUSED)
        return d.finish(ondrasil::enrollRefusalResult(d.valueWord));
    return result;
}

bool validEnrolWrite(int32_t backup, int32_t privilege)
{
    return ondrasil::validBackupNumber(backup) && ondrasil::validPrivilege(privilege);
}

// Request pattern on an enrolment: the value word names it, the parameter is the user.
int32_t enrolmentCommand(QWDevice &d, std::uint8_t command, int32_t enrol, std::uint32_t value)
{
    // The value word must be set before the command is sent, since that is how the terminal learns
    // which enrolment is meant.
    d.valueWord = value;
    return d.command(command, static_cast<std::uint32_t>(enrol));
}

// The record of a message by the terminal's layout: its renderer format and style, the
// prefix before the rendered content, and the record's size.
struct MessageLayout {
    int format = 4;
    int style = 0;
    std::size_t prefix = 0;
    std::size_t size() const
    {
        // Asking the renderer for the byte count keeps the read buffer in step with the format
        // that later decodes it.
        return prefix + static_cast<std::size_t>(velmor::glyphs::recordFormat(format, style)->recordBytes());
    }
};

MessageLayout messageLayout(const std::array<std::uint8_t, 48> &header, int32_t number)
{
    const bool large = layoutOf(header) == kLargeLayout;
    const bool last = number == kLastMessage;
    MessageLayout layout;
    // The style comes from header byte 44, so the header must belong to the terminal being
    // addressed.
    layout.style = header[44];
    // Message 256 has formats of its own: 7 in the large layout and 3 otherwise, against 6 and 4
    // for the rest. It is also the only one with a 4-byte prefix.
    layout.format = large ? (last ? 7 : 6) : (last ? 3 : 4);
    layout.prefix = last ? 4 : 0;
    return layout;
}

} // namespace

namespace ondrasil {

std::int32_t getEnrollDataWithString(std::int32_t handle, std::int32_t enrolNumber, std::int32_t backupNumber,
                                     std::int32_t *privilege, char *text, std::size_t size)
{
    if (text == nullptr)
        return QW_ERR_ARGUMENT;
    return onConnected(handle, [&](QWDevice &d) -> int32_t {
        if (!validBackupNumber(backupNumber))
            return d.finish(QW_ERR_ARGUMENT);
        ReadEnrolment enrolment;
        const int32_t result = readEnrolment(d, enrolNumber, backupNumber, enrolment);
        if (result != QW_OK)
            return result;
        // The privilege is stored before the text is copied, so it is set whatever copyOut then
        // reports about the buffer.
        if (privilege)
            *privilege = enrolment.privilege;
        // A template becomes hex text of the whole record, while a password or card becomes the
        // text form of its number. QW_PutEnrollDataWithString splits on the same test, so a text
        // read here can be written back.
        const std::string out = isTemplateBackup(backupNumber)
                                    ? bytesToHexText(enrolment.bytes.data(), enrolment.bytes.size())
                                    : valueText(enrolment.value);
        return d.finish(copyOut(out, text, size, result));
    });
}

std::int32_t getUserName(std::int32_t handle, std::int32_t enrolNumber, char *name, std::size_t size)
{
    if (name == nullptr)
        return QW_ERR_ARGUMENT;
    return onConnected(handle, [&](QWDevice &d) -> int32_t {
        d.freshHeader();
        std::uint8_t record[kNameReadSize] = {};
        const int32_t result = d.readData(kCmdGetName, record, sizeof record, static_cast<std::uint32_t>(enrolNumber));
        if (result != QW_OK)
            return result;
        // Of the 20 bytes read, only the first 10 are decoded, with renderer format 2 and style 0.
        const std::string text = d.glyphs().decode(2, 0, std::span<const std::uint8_t>(record, 10));
        return d.finish(ondrasil::copyOutCut(text, name, size, result));
    });
}

std::int32_t getNewsMessage(std::int32_t handle, std::int32_t messageNumber, char *message, std::size_t size)
{
    if (message == nullptr)
        return QW_ERR_ARGUMENT;
    return onConnected(handle, [&](QWDevice &d) -> int32_t {
        const auto header = d.freshHeader();
        // Both ends are valid, so there are 257 message numbers, 0 to 256.
        if (messageNumber < 0 || messageNumber > kLastMessage)
            return d.finish(QW_ERR_ARGUMENT);
        const MessageLayout layout = messageLayout(header, messageNumber);
        std::vector<std::uint8_t> record(layout.size(), 0);
        const int32_t result =
            d.readData(kCmdGetMessage, record.data(), record.size(), static_cast<std::uint32_t>(messageNumber));
        if (result != QW_OK)
            return result;
        // The prefix is stepped over before decoding: four bytes for message 256, none for the
        // others.
        const std::string text =
            d.glyphs().decode(layout.format, layout.style, std::span(record).subspan(layout.prefix));
        return d.finish(ondrasil::copyOutCut(text, message, size, result));
    });
}

} // namespace ondrasil

extern "C" {

int32_t QW_GetEnrollData(int32_t handle, int32_t enrolNumber, int32_t backupNumber, int32_t *privilege,
                         uint8_t *templateBuffer, int32_t *password)
{
    return onConnected(handle, [&](QWDevice &d) -> int32_t {
        if (!ondrasil::validBackupNumber(backupNumber))
            return d.finish(QW_ERR_ARGUMENT);
        ReadEnrolment enrolment;
        const int32_t result = readEnrolment(d, enrolNumber, backupNumber, enrolment);
        if (result != QW_OK)
            return result;
        if (privilege)
            *privilege = enrolment.privilege;
        // The backup number picks which output is written, and the other is left untouched. The
        // template buffer must hold kTemplateSize bytes, because the whole record is copied.
        // Either pointer may be null.
        if (ondrasil::isTemplateBackup(backupNumber)) {
            if (templateBuffer)
                std::memcpy(templateBuffer, enrolment.bytes.data(), enrolment.bytes.size());
        } else if (password) {
            *password = static_cast<int32_t>(enrolment.value);
        }
        return result;
    });
}

int32_t QW_PutEnrollData(int32_t handle, int32_t enrolNumber, int32_t backupNumber, int32_t privilege,
                         const uint8_t *templateBuffer, int32_t password)
{
    return onConnected(handle, [&](QWDevice &d) {
        // A template buffer is required only for template backups. For passwords and cards it may
        // be null, and for templates the password argument has no effect.
        if (!validEnrolWrite(backupNumber, privilege) || (ondrasil::isTemplateBackup(backupNumber) && !templateBuffer))
            return d.finish(QW_ERR_ARGUMENT);
        return writeEnrolment(d, enrolNumber, backupNumber, privilege, templateBuffer,
                              static_cast<std::uint32_t>(password));
    });
}

int32_t QW_GetEnrollDataWithString(int32_t handle, int32_t enrolNumber, int32_t backupNumber, int32_t *privilege,
                                   char **text)
{
    if (text == nullptr || *text == nullptr)
        return QW_ERR_ARGUMENT;
    // No size comes with the caller's pointer, so the buffer must hold kEnrollTextLength
    // characters plus the terminator, whichever kind is read.
    return ondrasil::getEnrollDataWithString(handle, enrolNumber, backupNumber, privilege, *text,
                                             ondrasil::kEnrollTextLength + 1);
}

int32_t QW_PutEnrollDataWithString(int32_t handle, int32_t enrolNumber, int32_t backupNumber, int32_t privilege,
                                   const char *text)
{
    return onConnected(handle, [&](QWDevice &d) {
        if (!validEnrolWrite(backupNumber, privilege) || !text)
            return d.finish(QW_ERR_ARGUMENT);
        // A password or card text is read as a number and needs no template, so null is passed for
        // it.
        if (!ondrasil::isTemplateBackup(backupNumber))
            return writeEnrolment(d, enrolNumber, backupNumber, privilege, nullptr, ondrasil::valueFromText(text));
        std::vector<std::uint8_t> tpl(ondrasil::kTemplateSize);
        // The hex text is turned into exactly one template's worth of bytes before the shared
        // write builds the record.
        ondrasil::hexTextToBytes(text, tpl.data(), tpl.size());
        return writeEnrolment(d, enrolNumber, backupNumber, privilege, tpl.data(), 0);
    });
}

int32_t QW_DeleteEnrollData(int32_t handle, int32_t enrolNumber, int32_t backupNumber)
{
    return onConnected(handle, [&](QWDevice &d) {
        if (!ondrasil::validBackupNumber(backupNumber))
            return d.finish(QW_ERR_ARGUMENT);
        return enrolmentCommand(d, kCmdDeleteEnroll, enrolNumber, static_cast<std::uint32_t>(backupNumber));
    });
}

int32_t QW_EnableUser(int32_t handle, int32_t enrolNumber, int32_t backupNumber, int32_t flag)
{
    return onConnected(handle, [&](QWDevice &d) {
        if (!ondrasil::validBackupNumber(backupNumber))
            return d.finish(QW_ERR_ARGUMENT);
        // Any flag other than 0 enables. Both commands act on the one enrolment named by the
        // backup number, so a user's other enrolments keep their state.
        return enrolmentCommand(d, flag != 0 ? kCmdEnableUser : kCmdDisableUser, enrolNumber,
                                static_cast<std::uint32_t>(backupNumber));
    });
}

int32_t QW_ModifyPrivilege(int32_t handle, int32_t enrolNumber, int32_t backupNumber, int32_t privilege)
{
    return onConnected(handle, [&](QWDevice &d) {
        if (!validEnrolWrite(backupNumber, privilege))
            return d.finish(QW_ERR_ARGUMENT);
        // Two numbers share the value word: privilege 1 with backup number 3 is sent as 1 * 16 + 3
        // = 19.
        return enrolmentCommand(d, kCmdModifyPrivilege, enrolNumber,
                                static_cast<std::uint32_t>(privilege * 16 + backupNumber));
    });
}

int32_t QW_ReadAllUserID(int32_t handle)
{
    // Must be called before QW_GetAllUserID, which then steps through the loaded list.
    return onConnected(handle, [](QWDevice &d) { return d.loadUserIds(); });
}

int32_t QW_GetAllUserID(int32_t handle, int32_t *enrolNumber, int32_t *backupNumber, int32_t *privilege,
                        int32_t *enabled)
{
    return onConnected(handle, [&](QWDevice &d) {
        ondrasil::UserIdRecord r;
        // Each call takes the next record. The outputs are written only on QW_OK, so callers
        // should loop until another result comes back and not use the variables after it. Null
        // outputs are skipped.
        const int32_t result = d.nextUserId(r);
        if (result == QW_OK) {
            if (enrolNumber)
                *enrolNumber = r.enrolNumber;
            if (backupNumber)
                *backupNumber = r.backupNumber;
            if (privilege)
                *privilege = r.privilege;
            if (enabled)
                *enabled = r.enabled;
        }
        return result;
    });
}

int32_t QW_GetUserName(int32_t handle, int32_t enrolNumber, char **name)
{
    if (name == nullptr || *name == nullptr)
        return QW_ERR_ARGUMENT;
    return ondrasil::getUserName(handle, enrolNumber, *name, ondrasil::kUserNameLength + 1);
}

int32_t QW_SetUserName(int32_t handle, int32_t enrolNumber, const char *name)
{
    return onConnected(handle, [&](QWDevice &d) {
        // The layout is asked for first because it decides the renderer format of the name: 5 for
        // the large layout, 2 otherwise.
        const bool large = layoutOf(d.freshHeader()) == kLargeLayout;
        const std::vector<std::uint8_t> rendered = d.glyphs().encode(large ? 5 : 2, 0, name);
        std::vector<std::uint8_t> record(kNameHeadSize, 0);
        // The 8-byte head holds the user number in its second half and zeros in its first. The
        // rendered name follows directly, so the record's length depends on the format.
        vemlink::putU32(record.data() + 4, static_cast<std::uint32_t>(enrolNumber));
        record.insert(record.end(), rendered.begin(), rendered.end());
        return d.writeData(kCmdSetName, record.data(), record.size(), static_cast<std::uint32_t>(enrolNumber));
    });
}

int32_t QW_GetNewsMessage(int32_t handle, int32_t messageNumber, char **message)
{
    if (message == nullptr || *message == nullptr)
        return QW_ERR_ARGUMENT;
    // The message buffer must hold kMessageLength characters and the terminator.
    return ondrasil::getNewsMessage(handle, messageNumber, *message, ondrasil::kMessageLength + 1);
}

int32_t QW_SetNewsMessage(int32_t handle, int32_t messageNumber, const char *message)
{
    return onConnected(handle, [&](QWDevice &d) {
        const auto header = d.freshHeader();
        if (messageNumber < 0 || messageNumber > kLastMessage)
            return d.finish(QW_ERR_ARGUMENT);
        // The layout comes from the same function as in getNewsMessage, so a message is written in
        // the format it will be read back in.
        const MessageLayout layout = messageLayout(header, messageNumber);
        const std::vector<std::uint8_t> rendered = d.glyphs().encode(layout.format, layout.style, message);
        std::vector<std::uint8_t> record(layout.prefix, 0);
        // Only message 256 has a prefix, sent as 1, 0, 0, 0. For the others the vector is still
        // empty here, so writing its first byte without this test would go out of bounds.
        if (layout.prefix > 0)
            record[0] = 1;
        record.insert(record.end(), rendered.begin(), rendered.end());
        return d.writeData(kCmdSetMessage, record.data(), record.size(), static_cast<std::uint32_t>(messageNumber));
    });
}

} // extern "C"
