// The USB-stick enrolment file: loading a file and handing out its records, building a new
// image record by record and writing it as a file a terminal can load.

#include "Dispatch.h"
#include "EnrolImage.h"
#include "EnrolRecords.h"
#include "HexText.h"
#include "TextOut.h"
#include "UsbEnrolFile.h"
#include "ondrasil/OndrasilText.h"
#include "vemlink/FileReplace.h"
#include "vemlink/LinkFrames.h"

#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

using ondrasil::copyOut;
using ondrasil::EnrolImage;
using ondrasil::ImageLayout;
using ondrasil::ImageRecordKind;
using ondrasil::onConnectedOrDefault;
using ondrasil::QWDevice;

namespace {

// The whole name a name record holds, in UTF-8, fits the name buffer of the get functions.
static_assert(QW_USB_NAME_SIZE == ondrasil::kUserNameTextLength + 1);

// Both limits are inclusive and count the bytes of the path as given, before resolveEnrolFilePath
// adds anything: a 248-byte path without a dot may still grow to 252 with ".dat".
constexpr std::size_t kShortestPath = 3;
constexpr std::size_t kLongestPath = 248;
// Compared with the 16-bit field at offset 12 of the terminal's header; a match makes addRecord
// start a ByTerminal image in the Colour layout.
constexpr std::uint16_t kLargeLayout = 0x0102;

// stat follows symbolic links, so a link to a folder counts as a folder. A failed stat gives
// false.
bool isFolder(const std::string &path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// True for any kind of entry, folders included. Every stat failure counts as absence, also one
// caused by missing access rights.
bool exists(const std::string &path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// What the get variants hand out: each out-parameter is written only when given; the
// template or value goes to the buffer and value outs, or as text.
struct RecordOuts {
    int32_t *enrolNumber = nullptr;
    int32_t *backupNumber = nullptr;
    int32_t *attribute = nullptr;
    int32_t *privilege = nullptr;
    // No size travels with this pointer: the buffer must have room for the whole template record,
    // as nextRecord copies all its bytes.
    uint8_t *templateBuffer = nullptr;
    // Receives the number of a password or card record, and 0 for a template.
    int32_t *value = nullptr;
    int32_t *enabled = nullptr;
    char *text = nullptr;
    // Counts the closing zero too, as the callers pass kEnrollTextLength + 1.
    std::size_t textSize = 0;
    // The one out-parameter that must be given: getOne refuses the call without it.
    char *name = nullptr;
    std::size_t nameSize = 0;
};

void put(int32_t *out, int64_t value)
{
    // Enrolment numbers and values come in as unsigned 32-bit numbers; those above 2147483647
    // reach the caller as negative ones, 4294967295 as -1.
    if (out)
        *out = static_cast<int32_t>(value);
}

int32_t nextRecord(QWDevice &d, const RecordOuts &outs)
{
    // The cursor counts from 1. With three records, cursors 1 to 3 read record(0) to record(2),
    // and 4 ends the run with QW_ERR_NO_MORE.
    if (d.imageCursor > d.imageCount) {
        // addRecord sets imagePresent when it starts an image, so an unset flag here means the
        // image came from a file. It is released once its records are used up, and going through
        // them again takes a new read.
        if (!d.imagePresent)
            d.releaseImage(); // a new image being built is never thrown away here
        return d.finish(QW_ERR_NO_MORE);
    }
    if (!d.image)
        return d.finish(QW_ERR_ARGUMENT);
    const EnrolImage &image = *d.image;
    const ondrasil::ImageRecord record = image.record(d.imageCursor - 1);
    std::uint32_t enrol = 0;
    std::uint32_t value = 0;
    int32_t backup = 0;
    if (record.kind == ImageRecordKind::Template) {
        // The fields of a template's head can be read only after scrambleTemplate has run over it.
        // That is done on a copy, so that record.bytes, which go to the caller below, stay as they
        // are stored.
        std::uint8_t head[ondrasil::kTemplateHeadSize];
        std::memcpy(head, record.bytes.data(), sizeof head);
        ondrasil::scrambleTemplate(head, sizeof head);
        // addRecord stores 1 for enabled and 2 for disabled; comparing with 1 turns these back
        // into 1 and 0.
        put(outs.enabled, head[0] == 1);
        put(outs.privilege, head[1]);
        backup = head[3];
        enrol = vemlink::getU32(head + 4);
        if (outs.templateBuffer)
            std::memcpy(outs.templateBuffer, record.bytes.data(), record.bytes.size());
    } else {
        put(outs.enabled, record.bytes[0] == 1);
        put(outs.privilege, record.bytes[1]);
        // Password and card records are read without unscrambling, and their backup number follows
        // from the record kind instead of from a stored byte.
        backup = record.kind == ImageRecordKind::Password ? ondrasil::kPasswordBackup : ondrasil::kCardBackup;
        enrol = vemlink::getU32(record.bytes.data() + 4);
        value = vemlink::getU32(record.bytes.data() + 8);
    }
    // These outs are filled before the name and text are copied, so a call that fails on a short
    // buffer has already changed them. The result decides whether the record counts as handed out.
    put(outs.enrolNumber, enrol);
    put(outs.backupNumber, backup);
    put(outs.value, value);
    // An enrolment number without an attribute in the image leaves the caller's variable
    // untouched.
    if (outs.attribute)
        if (const auto attribute = image.attribute(enrol))
            *outs.attribute = *attribute;

    // Stays empty when the image holds no name for this number; that is no error, and the record
    // is still handed out.
    std::string name;
    if (const auto text = image.nameText(enrol))
        name = d.glyphs().decode(ondrasil::nameFormat(image.layout()), 0, *text);
    int32_t result = ondrasil::copyOutCut(name, outs.name, outs.nameSize, QW_OK);
    // The text is tried only after the name was accepted, so the first failure is the one reported
    // and the cursor stays where it is.
    if (outs.text && result == QW_OK) {
        const std::string text = record.kind == ImageRecordKind::Template
                                     ? ondrasil::bytesToHexText(record.bytes.data(), record.bytes.size())
                                     : ondrasil::valueText(value);
        result = copyOut(text, outs.text, outs.textSize, result);
    }
    // A text that did not fit leaves the record to be asked for again.
    if (result == QW_OK)
        ++d.imageCursor;
    return d.finish(result);
}

int32_t getOne(int32_t handle, const RecordOuts &outs)
{
    // Returned without d.finish because no device has been looked up yet at this point.
    if (outs.name == nullptr)
        return QW_ERR_ARGUMENT;
    return onConnectedOrDefault(handle, [&](QWDevice &d) { return nextRecord(d, outs); });
}

int32_t getOneWithString(int32_t handle, RecordOuts outs, char **text, char **name)
{
    // The backup number is required here because it tells the caller whether the text is a
    // template in hex or a plain value.
    if (!text || !*text || !name || !*name || !outs.backupNumber)
        return QW_ERR_ARGUMENT;
    // Only the buffers behind the two pointers are written, and the pointers themselves stay as
    // they are. No sizes are passed in, so the caller must provide kEnrollTextLength + 1 bytes for
    // the text and QW_USB_NAME_SIZE for the name.
    outs.text = *text;
    outs.textSize = ondrasil::kEnrollTextLength + 1;
    outs.name = *name;
    outs.nameSize = QW_USB_NAME_SIZE;
    return getOne(handle, outs);
}

int32_t getOneBinary(int32_t handle, RecordOuts outs, char **name)
{
    if (!name || !*name)
        return QW_ERR_ARGUMENT;
    // No text is asked for in this form: a template goes to the template buffer, a password or
    // card number to the value out, and the backup number tells which of the two applies.
    outs.name = *name;
    outs.nameSize = QW_USB_NAME_SIZE;
    return getOne(handle, outs);
}

// Which layout a set variant starts a new image in.
enum class SetVariant { Plain, Colour, ByTerminal };

// The set exports fill this by position in braces, so the order of the fields matters: a new field
// belongs at the end, or those lists must change with it.
struct NewRecord {
    int32_t enrolNumber = 0;
    int32_t backupNumber = 0;
    int32_t privilege = 0;
    // Borrowed, not owned: it must stay valid until addRecord returns.
    const uint8_t *templateBuffer = nullptr;
    std::uint32_t value = 0;
    int32_t enabled = 0;
    const char *name = nullptr;
    // False for the variants that take no attribute, so that their default of 0 is not stored as
    // if the caller had chosen it.
    bool setAttribute = false;
    int32_t attribute = 0;
};

// The ten text bytes of a name in the terminal's code page, as the renderer lays them out
// (a double-byte character that does not fit whole is left out), without drawing glyphs:
// the image draws only the characters it has not drawn yet.
std::vector<std::uint8_t> nameTextBytes(const velmor::glyphs::LegacyCodePage &page, const char *name)
{
    const std::string legacy = page.fromUtf8(name);
    // Built from c_str so that the view ends at the first zero byte, even if the converted string
    // is longer.
    const std::string_view text(legacy.c_str());
    // Zero-filled, so a name shorter than the field is padded with zeros.
    std::vector<std::uint8_t> bytes(ondrasil::kNameTextSize, 0);
    for (std::size_t pos = 0; pos < text.size() && pos < bytes.size();) {
        const auto lead = static_cast<std::uint8_t>(text[pos]);
        if (!page.isLeadByte(lead)) {
            bytes[pos++] = lead;
            continue;
        }
        // A lead byte needs room for its second byte both in the field and in the text. After nine
        // single-byte characters pos is 9, and 9 + 1 reaches the field size of 10, so a
        // double-byte character there is dropped and the last byte stays 0.
        if (pos + 1 >= bytes.size() || pos + 1 >= text.size())
            break;
        bytes[pos] = lead;
        bytes[pos + 1] = static_cast<std::uint8_t>(text[pos + 1]);
        pos += 2;
    }
    return bytes;
}

int32_t addRecord(QWDevice &d, SetVariant variant, const NewRecord &r)
{
    // Checked before the image is touched, so a wrong backup number or privilege neither starts a
    // new image nor drops a loaded one.
    if (!ondrasil::validBackupNumber(r.backupNumber) || !ondrasil::validPrivilege(r.privilege))
        return d.finish(QW_ERR_ARGUMENT);
    // Only exactly 1 means enabled; any other number, 5 as well as 0, is stored as 2 and read back
    // as 0.
    const std::uint8_t enabledCode = r.enabled == 1 ? 1 : 2;
    if (!d.imagePresent) {
        // The variant counts only for the record that starts the image. Later records go into the
        // existing layout, whichever set function adds them.
        ImageLayout layout = variant == SetVariant::Colour ? ImageLayout::Colour : ImageLayout::Plain;
        // freshHeader is asked for last, only for the ByTerminal variant and a non-zero machine;
        // in the other cases the image keeps the layout chosen above.
        if (variant == SetVariant::ByTerminal && d.machine != 0 &&
            vemlink::getU16(d.freshHeader().data() + 12) == kLargeLayout)
            layout = ImageLayout::Colour;
        // An image loaded from a file is dropped here: a new image starts empty and does not
        // continue the loaded one.
        d.releaseImage();
        d.image = std::make_unique<EnrolImage>(layout);
        // Set only after the image exists, so an exception while creating it does not leave the
        // flag claiming an image.
        d.imagePresent = true;
    }
    if (!d.image)
        return d.finish(QW_ERR_MEMORY);
    EnrolImage &image = *d.image;
    // Negative enrolment numbers keep their bits: -1 is stored as 4294967295, and nextRecord hands
    // it out as -1 again.
    const auto enrol = static_cast<std::uint32_t>(r.enrolNumber);
    const auto privilege = static_cast<std::uint8_t>(r.privilege);
    int32_t result;
    // The backup number decides which input is used: a template backup needs the buffer and
    // ignores value, while the others store value and ignore the buffer.
    if (ondrasil::isTemplateBackup(r.backupNumber)) {
        if (!r.templateBuffer)
            return d.finish(QW_ERR_ARGUMENT);
        result = image.addTemplate(r.templateBuffer, enabledCode, privilege, static_cast<std::uint8_t>(r.backupNumber),
                                   enrol);
    } else {
        // Backup numbers have been validated above, so whatever is neither a template nor the
        // password is stored as a card.
        result = image.addValue(r.backupNumber == ondrasil::kPasswordBackup ? ImageRecordKind::Password
                                                                            : ImageRecordKind::Card,
                                enabledCode, privilege, enrol, r.value);
    }
    if (result != QW_OK)
        return d.finish(result);
    // Names are kept by enrolment number and not by record, so all records of one number share a
    // name. A null name leaves the image's names alone.
    if (r.name) {
        auto &glyphs = d.glyphs();
        // Taken from the image and not from the variant, because the two can differ after the
        // first record; the glyph cell must match the image the name goes into.
        const ImageLayout layout = image.layout();
        const std::vector<std::uint8_t> text = nameTextBytes(glyphs.codePage(), r.name);
        const auto isLead = [&glyphs](std::uint8_t byte) { return glyphs.codePage().isLeadByte(byte); };
        const auto glyphOf = [&glyphs, layout](std::uint16_t code) {
            return glyphs.renderGlyph(code, ondrasil::glyphCell(layout));
        };
        result = image.setName(enrol, text, isLead, glyphOf);
        if (result != QW_OK)
            return d.finish(result);
    }
    // An attribute outside 0 to 2 is passed over without an error; the record itself is kept and
    // the call still succeeds.
    if (r.setAttribute && r.attribute >= 0 && r.attribute <= 2)
        image.setAttribute(enrol, static_cast<std::uint8_t>(r.attribute));
    return d.finish(QW_OK);
}

int32_t setOne(int32_t handle, SetVariant variant, const NewRecord &r)
{
    return onConnectedOrDefault(handle, [&](QWDevice &d) { return addRecord(d, variant, r); });
}

int32_t setOneWithString(int32_t handle, SetVariant variant, NewRecord r, const char *text)
{
    return onConnectedOrDefault(handle, [&](QWDevice &d) {
        // Tested inside the dispatched call, so that the error goes through d.finish like the
        // other results of this function.
        if (!text)
            return d.finish(QW_ERR_ARGUMENT);
        // Declared outside the branch because r.templateBuffer points into it and addRecord still
        // reads it below.
        std::vector<std::uint8_t> tpl;
        if (ondrasil::isTemplateBackup(r.backupNumber)) {
            // Zeroed at full template size first, so addRecord gets a whole template and bytes
            // that hexTextToBytes does not write are 0.
            tpl.assign(ondrasil::kTemplateSize, 0);
            ondrasil::hexTextToBytes(text, tpl.data(), tpl.size());
            r.templateBuffer = tpl.data();
        } else {
            r.value = ondrasil::valueFromText(text);
        }
        return addRecord(d, variant, r);
    });
}

int32_t readFile(int32_t handle, const char *path, ImageLayout layout)
{
    return onConnectedOrDefault(handle, [&](QWDevice &d) -> int32_t {
        // Released before anything is checked: even a bad path or an unreadable file costs the
        // device its present image, including one still being built.
        d.releaseImage();
        const auto resolved = ondrasil::resolveEnrolFilePath(path);
        if (!resolved)
            return d.finish(QW_ERR_ARGUMENT);
        std::vector<std::uint8_t> file;
        const int32_t read = ondrasil::readWholeFile(*resolved, file);
        if (read != QW_OK)
            return d.finish(read);
        // Parsed into a local, so the device takes over an image and a count only when the whole
        // file was accepted.
        std::unique_ptr<EnrolImage> image;
        const int32_t loaded = EnrolImage::fromFile(file, layout, image);
        if (loaded != QW_OK)
            return d.finish(loaded);
        // Must come before the move, which leaves image null.
        d.imageCount = image->recordCount();
        d.image = std::move(image);
        return d.finish(QW_OK);
    });
}

int32_t writeFile(int32_t handle, const char *path, int32_t tailKind)
{
    return onConnectedOrDefault(handle, [&](QWDevice &d) -> int32_t {
        // Only an image started by a set function can be written; without one the call ends here,
        // before the path is looked at.
        if (!d.imagePresent)
            return d.finish(QW_ERR_NOTHING);
        if (!d.image)
            return d.finish(QW_ERR_MEMORY);
        const auto resolved = ondrasil::resolveEnrolFilePath(path);
        if (!resolved)
            return d.finish(QW_ERR_ARGUMENT);
        // A refusal by the image and a failure on disk both come back as QW_ERR_ARGUMENT, so the
        // result does not tell them apart.
        if (!ondrasil::writeImageFile(*d.image, *resolved, tailKind))
            return d.finish(QW_ERR_ARGUMENT);
        // Released only after a successful write. After a failure the image is still there, so the
        // caller can try again with another path; after success the next set call starts a new
        // one.
        d.releaseImage();
        return d.finish(QW_OK);
    });
}

} // namespace

namespace ondrasil {

// Completes the path a caller gave. With /mnt/usb a folder, "/mnt/usb" becomes "/mnt/usb/" plus
// kEnrolFileName; "/mnt/usb/list" becomes "/mnt/usb/list.dat" if nothing of that name exists, and
// "/mnt/usb/list.dat" stays as it is. Null and paths outside the length limits give nullopt.
std::optional<std::string> resolveEnrolFilePath(const char *path)
{
    if (path == nullptr)
        return std::nullopt;
    std::string resolved = path;
    if (resolved.size() < kShortestPath || resolved.size() > kLongestPath)
        return std::nullopt;
    const std::size_t slash = resolved.rfind('/');
    // Only the last part of the path is searched for a dot, so "/mnt/usb.1/list" still counts as a
    // name without an extension.
    const std::string fileName = slash == std::string::npos ? resolved : resolved.substr(slash + 1);
    // Returned without a look at the disk: a folder with a dot in its name is not completed, and
    // readWholeFile then refuses it as not being a regular file.
    if (fileName.find('.') != std::string::npos)
        return resolved;
    if (isFolder(resolved)) {
        if (resolved.back() != '/')
            resolved += '/';
        return resolved + kEnrolFileName;
    }
    // An existing file without an extension is used under its own name; ".dat" is added only when
    // there is none.
    if (!exists(resolved))
        return resolved + ".dat";
    return resolved;
}

std::int32_t readWholeFile(const std::string &path, std::vector<std::uint8_t> &bytes)
{
    struct stat info {};
    // Checked before opening, as opening a named pipe would wait for a writer and a folder has no
    // content to read.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return QW_ERR_ARGUMENT;
    // Opening at the end makes tellg give the file's size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return QW_ERR_ARGUMENT;
    const std::streamoff size = in.tellg();
    // Covers an empty file and a failed tellg, which gives -1; a negative size must not reach the
    // cast to size_t below.
    if (size <= 0)
        return QW_ERR_MEMORY;
    try {
        bytes.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc &) {
        return QW_ERR_MEMORY;
    }
    // Back to the start, since the stream was opened at its end.
    in.seekg(0);
    if (!in.read(reinterpret_cast<char *>(bytes.data()), size)) {
        // Swapping with an empty vector gives the memory back and leaves no half-read content
        // behind; clear would keep the capacity. This path is also taken when the file has become
        // shorter since it was measured.
        std::vector<std::uint8_t>().swap(bytes);
        return QW_ERR_TRANSFER;
    }
    return QW_OK;
}

bool writeImageFile(const EnrolImage &image, const std::string &path, std::int32_t tailKind)
{
    // Written beside the target and moved over it, so that a failed write leaves any
    // earlier file as it was; the templates are the operator's alone, and a link under the
    // name is not followed.
    std::ostringstream out;
    // The whole image is built in memory first, so a refusal here happens before the disk is
    // touched.
    if (!image.write(out, tailKind))
        return false;
    return vemlink::replaceFileWhole(path, out.str(), 0600);
}

std::int32_t usbGetOneEnrollData(std::int32_t handle, UsbEnrollRecord &record, std::uint8_t *templateBuffer)
{
    // Both buffers start out zeroed and include the closing zero; by the static_assert above, the
    // name buffer equals QW_USB_NAME_SIZE.
    std::vector<char> text(kEnrollTextLength + 1);
    std::vector<char> name(kUserNameTextLength + 1);
    RecordOuts outs;
    // The numbers are written straight into the record, so they can change even when the call
    // fails, while text and name are set only on QW_OK.
    outs.enrolNumber = &record.enrolNumber;
    outs.backupNumber = &record.backupNumber;
    outs.attribute = &record.attribute;
    outs.privilege = &record.privilege;
    outs.templateBuffer = templateBuffer;
    outs.value = &record.value;
    outs.enabled = &record.enabled;
    outs.text = text.data();
    outs.textSize = text.size();
    outs.name = name.data();
    outs.nameSize = name.size();
    const std::int32_t result = getOne(handle, outs);
    if (result == QW_OK) {
        record.text = text.data();
        record.name = name.data();
    }
    return result;
}

} // namespace ondrasil

extern "C" {

int32_t QW_USBReadAllEnrollDataFromFile(int32_t handle, const char *path)
{
    return readFile(handle, path, ImageLayout::Plain);
}

int32_t QW_USBReadAllEnrollDataFromFile_Color(int32_t handle, const char *path)
{
    return readFile(handle, path, ImageLayout::Colour);
}

int32_t QW_USBReadAllEnrollDataCount(int32_t handle, int32_t *count)
{
    return onConnectedOrDefault(handle, [&](QWDevice &d) {
        // A null count is refused, unlike the out-parameters of the get functions.
        if (!count)
            return d.finish(QW_ERR_ARGUMENT);
        *count = static_cast<int32_t>(d.imageCount);
        // The number comes from readFile; addRecord does not raise it, so records added to a new
        // image are not counted here.
        return d.finish(QW_OK);
    });
}

int32_t QW_USBGetOneEnrollData(int32_t handle, int32_t *enrolNumber, int32_t *backupNumber, int32_t *privilege,
                               uint8_t *templateBuffer, int32_t *password, int32_t *enabled, char **name)
{
    RecordOuts outs;
    outs.enrolNumber = enrolNumber;
    outs.backupNumber = backupNumber;
    outs.privilege = privilege;
    outs.templateBuffer = templateBuffer;
    // Despite its name, password also receives the number of a card record.
    outs.value = password;
    outs.enabled = enabled;
    return getOneBinary(handle, outs, name);
}

int32_t QW_USBGetOneEnrollDataWithString(int32_t handle, int32_t *enrolNumber, int32_t *backupNumber,
                                         int32_t *privilege, char **text, int32_t *enabled, char **name)
{
    // The template buffer and value stay null: in this form both kinds of content come out through
    // text.
    RecordOuts outs;
    outs.enrolNumber = enrolNumber;
    outs.backupNumber = backupNumber;
    outs.privilege = privilege;
    outs.enabled = enabled;
    return getOneWithString(handle, outs, text, name);
}

int32_t QW_USBGetOneEnrollData_1(int32_t handle, int32_t *enrolNumber, int32_t *backupNumber, int32_t *attribute,
                                 int32_t *privilege, uint8_t *templateBuffer, int32_t *password, int32_t *enabled,
                                 char **name)
{
    RecordOuts outs;
    outs.enrolNumber = enrolNumber;
    outs.backupNumber = backupNumber;
    // The attribute is what this form adds to QW_USBGetOneEnrollData; the cursor is shared, so
    // calls to either go on through the same records.
    outs.attribute = attribute;
    outs.privilege = privilege;
    outs.templateBuffer = templateBuffer;
    outs.value = password;
    outs.enabled = enabled;
    return getOneBinary(handle, outs, name);
}

int32_t QW_USBGetOneEnrollDataWithString_1(int32_t handle, int32_t *enrolNumber, int32_t *backupNumber,
                                           int32_t *attribute, int32_t *privilege, char **text, int32_t *enabled,
                                           char **name)
{
    RecordOuts outs;
    outs.enrolNumber = enrolNumber;
    outs.backupNumber = backupNumber;
    outs.attribute = attribute;
    outs.privilege = privilege;
    outs.enabled = enabled;
    return getOneWithString(handle, outs, text, name);
}

int32_t QW_USBGetOneEnrollData_Color(int32_t handle, int32_t *enrolNumber, int32_t *backupNumber,
                                     int32_t *privilege, uint8_t *templateBuffer, int32_t *password,
                                     int32_t *enabled, char **name, int32_t)
{
    // The last parameter is ignored. Reading needs no colour variant of its own, because
    // nextRecord takes the layout from the loaded image.
    return QW_USBGetOneEnrollData(handle, enrolNumber, backupNumber, privilege, templateBuffer, password, enabled,
                                  name);
}

int32_t QW_USBGetOneEnrollDataWithString_Color(int32_t handle, int32_t *enrolNumber, int32_t *backupNumber,
                                               int32_t *privilege, char **text, int32_t *enabled, char **name,
                                               int32_t)
{
    return QW_USBGetOneEnrollDataWithString(handle, enrolNumber, backupNumber, privilege, text, enabled, name);
}

int32_t QW_USBSetOneEnrollData(int32_t handle, int32_t enrolNumber, int32_t backupNumber, int32_t privilege,
                               const uint8_t *templateBuffer, int32_t password, int32_t enabled, const char *name)
{
    // The cast keeps the bits of a negative password, so the get functions hand out the same
    // number again. The attribute fields keep their defaults, and none is stored.
    return setOne(handle, SetVariant::Plain,
                  {enrolNumber, backupNumber, privilege, templateBuffer, static_cast<std::uint32_t>(password), enabled,
                   name});
}

int32_t QW_USBSetOneEnrollDataWithString(int32_t handle, int32_t enrolNumber, int32_t backupNumber,
                                         int32_t privilege, const char *text, int32_t enabled, const char *name)
{
    // The null buffer and the 0 are placeholders: setOneWithString fills in one of them from text,
    // depending on the backup number.
    return setOneWithString(handle, SetVariant::Plain,
                            {enrolNumber, backupNumber, privilege, nullptr, 0, enabled, name}, text);
}

int32_t QW_USBSetOneEnrollData_1(int32_t handle, int32_t enrolNumber, int32_t backupNumber, int32_t attribute,
                                 int32_t privilege, const uint8_t *templateBuffer, int32_t password, int32_t enabled,
                                 const char *name)
{
    // The true in the list is setAttribute, which lets addRecord store the attribute that follows
    // it.
    return setOne(handle, SetVariant::ByTerminal,
                  {enrolNumber, backupNumber, privilege, templateBuffer, static_cast<std::uint32_t>(password), enabled,
                   name, true, attribute});
}

int32_t QW_USBSetOneEnrollDataWithString_1(int32_t handle, int32_t enrolNumber, int32_t backupNumber,
                                           int32_t attribute, int32_t privilege, const char *text, int32_t enabled,
                                           const char *name)
{
    return setOneWithString(handle, SetVariant::ByTerminal,
                            {enrolNumber, backupNumber, privilege, nullptr, 0, enabled, name, true, attribute}, text);
}

int32_t QW_USBSetOneEnrollData_Color(int32_t handle, int32_t enrolNumber, int32_t backupNumber, int32_t privilege,
                                     const uint8_t *templateBuffer, int32_t password, int32_t enabled,
                                     const char *name, int32_t)
{
    // Colour takes effect only if this call starts the image; the unnamed last parameter is not
    // used.
    return setOne(handle, SetVariant::Colour,
                  {enrolNumber, backupNumber, privilege, templateBuffer, static_cast<std::uint32_t>(password), enabled,
                   name});
}

int32_t QW_USBSetOneEnrollDataWithString_Color(int32_t handle, int32_t enrolNumber, int32_t backupNumber,
                                               int32_t privilege, const char *text, int32_t enabled,
                                               const char *name, int32_t)
{
    return setOneWithString(handle, SetVariant::Colour,
                            {enrolNumber, backupNumber, privilege, nullptr, 0, enabled, name}, text);
}

int32_t QW_USBWriteAllEnrollDataToFile(int32_t handle, const char *path)
{
    // The plain form has no tail parameter and passes 0.
    return writeFile(handle, path, 0);
}

int32_t QW_USBWriteAllEnrollDataToFile_Color(int32_t handle, const char *path, int32_t tailKind)
{
    // tailKind goes through to EnrolImage::write unchanged. The layout is not chosen here: it was
    // fixed when the image was started.
    return writeFile(handle, path, tailKind);
}

} // extern "C"
