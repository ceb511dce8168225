/*
 * Keeps an enrolment image as byte vectors laid out as in the file, so loading cuts the file into
 * parts and writing puts them out again in the same order. Adding a template or value appends
 * finished record bytes to the vector of its kind. Names go through setName, which picks the user
 * record, takes shared glyph numbers, then fills the user and name tables at the same index. The
 * lookup maps are not part of the file: a new image starts with none, and a loaded one rebuilds
 * those for users. An attribute can be set once its user has a record.
 */
#include "EnrolImage.h"

#include "EnrolRecords.h"
#include "ondrasil/ondrasil.h"
#include "vemlink/LinkFrames.h"

#include <algorithm>
#include <cstring>

namespace ondrasil {

namespace {

constexpr std::size_t kPlainTail = 210260;
constexpr std::size_t kColourTail = 457620;
constexpr std::size_t kColourLongTail = 1136940;

// Returns a reference to one of the three vectors passed in, so an insert through it changes the
// member itself. A kind that is neither Template nor Password ends up at the cards.
std::vector<std::uint8_t> &recordsOf(ImageRecordKind kind, std::vector<std::uint8_t> &templates,
                                     std::vector<std::uint8_t> &passwords, std::vector<std::uint8_t> &cards)
{
    return kind == ImageRecordKind::Template ? templates : kind == ImageRecordKind::Password ? passwords : cards;
}

} // namespace

// One bit per pixel: 16 x 16 / 8 = 32 bytes, 24 x 24 / 8 = 72 bytes. With 5000 glyphs the tables
// take 160000 and 360000 bytes.
std::size_t glyphSize(ImageLayout layout) { return layout == ImageLayout::Plain ? 32 : 72; }
std::size_t glyphTableSize(ImageLayout layout) { return kImageGlyphs * glyphSize(layout); }
int nameFormat(ImageLayout layout) { return layout == ImageLayout::Plain ? 2 : 5; }
int glyphCell(ImageLayout layout) { return layout == ImageLayout::Plain ? 16 : 24; }

std::size_t tailSize(ImageLayout layout, std::int32_t tailKind)
{
    // The plain layout has a single tail, so tailKind is ignored here.
    if (layout == ImageLayout::Plain)
        return kPlainTail;
    return tailKind == 2 ? kColourLongTail : kColourTail;
}

EnrolImage::EnrolImage(ImageLayout layout)
    : m_layout(layout), m_users(kUserTableSize, 0xFF), m_glyphs(glyphTableSize(layout), 0xFF),
      m_names(kNameTableSize, 0xFF), m_glyphUsers(kImageGlyphs, 0), m_glyphCode(kImageGlyphs, 0)
{
    // The numbers arrive in ascending order, so the end hint makes each insert cheap. All 5000
    // start out free, with a use count of 0.
    for (std::uint16_t n = 0; n < kImageGlyphs; ++n)
        m_freeGlyphs.insert(m_freeGlyphs.end(), n);
}

// The free set stays empty, so on such an image setName can store a name without double-byte
// characters, but finds no glyph number for one that has them.
EnrolImage::EnrolImage(ImageLayout layout, FromFile)
    : m_layout(layout), m_glyphUsers(kImageGlyphs, 0), m_glyphCode(kImageGlyphs, 0)
{
}

// The tail is not required or checked. With 2 templates, 1 password and no card in the plain
// layout, records is 6 + 3216 + 16 = 3238 and needed is 3238 + 36000 + 160000 + 60000 = 259238. On
// failure the caller's image pointer stays as it was.
std::int32_t EnrolImage::fromFile(const std::vector<std::uint8_t> &file, ImageLayout layout,
                                  std::unique_ptr<EnrolImage> &image)
{
    // The head has to be complete before its three counts can be read.
    if (file.size() < kImageHeadSize)
        return QW_ERR_TRANSFER;
    const std::size_t templates = vemlink::getU16(file.data());
    const std::size_t passwords = vemlink::getU16(file.data() + 2);
    const std::size_t cards = vemlink::getU16(file.data() + 4);
    const std::size_t records = kImageHeadSize + templates * kTemplateSize + (passwords + cards) * kValueRecordSize;
    const std::size_t needed = records + kUserTableSize + glyphTableSize(layout) + kNameTableSize;
    if (templates + passwords + cards == 0 || file.size() < needed)
        return QW_ERR_TRANSFER;
    std::unique_ptr<EnrolImage> loaded(new EnrolImage(layout, FromFile{}));
    auto at = file.begin() + static_cast<std::ptrdiff_t>(kImageHeadSize);
    // Each call moves the shared position on, so the calls below must follow the file order. The
    // size check above covers them all.
    auto take = [&at](std::vector<std::uint8_t> &into, std::size_t n) {
        into.assign(at, at + static_cast<std::ptrdiff_t>(n));
        at += static_cast<std::ptrdiff_t>(n);
    };
    take(loaded->m_templates, templates * kTemplateSize);
    take(loaded->m_passwords, passwords * kValueRecordSize);
    take(loaded->m_cards, cards * kValueRecordSize);
    take(loaded->m_users, kUserTableSize);
    take(loaded->m_glyphs, glyphTableSize(layout));
    take(loaded->m_names, kNameTableSize);
    // Needs m_users in place, since the index is built from that table.
    loaded->indexUsers();
    image = std::move(loaded);
    return QW_OK;
}

// The index must be below recordCount(); it is not checked for the last kind. With 2 templates and
// 1 password, index 2 becomes password 0 and index 3 becomes card 0. The span points into the
// image, so adding records of that kind can invalidate it. Template bytes come back still
// scrambled.
ImageRecord EnrolImage::record(std::size_t index) const
{
    if (index < templateCount())
        return {ImageRecordKind::Template, std::span(m_templates).subspan(index * kTemplateSize, kTemplateSize)};
    index -= templateCount();
    if (index < passwordCount())
        return {ImageRecordKind::Password, std::span(m_passwords).subspan(index * kValueRecordSize, kValueRecordSize)};
    index -= passwordCount();
    return {ImageRecordKind::Card, std::span(m_cards).subspan(index * kValueRecordSize, kValueRecordSize)};
}

std::int32_t EnrolImage::addTemplate(const std::uint8_t *callerTemplate, std::uint8_t enabledCode,
                                     std::uint8_t privilege, std::uint8_t backup, std::uint32_t enrolNumber)
{
    if (templateCount() >= kImageMaxRecords)
        return QW_ERR_NO_MORE;
    std::uint8_t record[kTemplateSize];
    std::memcpy(record, callerTemplate, kTemplateSize);
    // The head can be set only in plain form, so the template is descrambled, patched and
    // scrambled again. Byte 2 keeps the caller's value. An enabled code of 1 is stored as 1 ^ 0 ^
    // 0x5A = 0x5B.
    scrambleTemplate(record);
    record[0] = enabledCode;
    record[1] = privilege;
    record[3] = backup;
    vemlink::putU32(record + 4, enrolNumber);
    scrambleTemplate(record);
    m_templates.insert(m_templates.end(), record, record + kTemplateSize);
    return QW_OK;
}

// The kind must be Password or Card: a 16-byte record among the templates would break their
// division into 1608-byte records. The limit of 10000 counts for each kind separately.
std::int32_t EnrolImage::addValue(ImageRecordKind kind, std::uint8_t enabledCode, std::uint8_t privilege,
                                  std::uint32_t enrolNumber, std::uint32_t value)
{
    auto &records = recordsOf(kind, m_templates, m_passwords, m_cards);
    if (records.size() / kValueRecordSize >= kImageMaxRecords)
        return QW_ERR_NO_MORE;
    std::uint8_t record[kValueRecordSize];
    buildValueRecord(enabledCode, privilege, 0, enrolNumber, value, record);
    records.insert(records.end(), record, record + kValueRecordSize);
    return QW_OK;
}

void EnrolImage::indexUsers()
{
    m_userByEnrol.clear();
    for (std::size_t i = 0; i < kImageUsers; ++i) {
        const std::uint8_t *user = m_users.data() + i * kUserRecordSize;
        // Byte 0 equal to 1 marks a used record. emplace keeps the first entry, so with a repeated
        // enrol number the lower record wins.
        if (user[0] == 1)
            m_userByEnrol.emplace(vemlink::getU32(user + 4), i);
    }
    m_firstUnused = 0;
    advanceFirstUnused();
}

// Moves forward only, which is enough because records are never given back. With records 0, 1 and
// 3 used it stops at 2, and once 2 is filled it goes on to 4.
void EnrolImage::advanceFirstUnused()
{
    while (m_firstUnused < kImageUsers && m_users[m_firstUnused * kUserRecordSize] == 1)
        ++m_firstUnused;
}

std::optional<std::size_t> EnrolImage::userIndex(std::uint32_t enrolNumber) const
{
    const auto it = m_userByEnrol.find(enrolNumber);
    if (it == m_userByEnrol.end())
        return std::nullopt;
    return it->second;
}

// A user record can exist without a name; byte 2 equal to 1 says there is one. The span covers all
// 10 text bytes, including zero padding, and a later setName for the user changes what it shows.
std::optional<std::span<const std::uint8_t>> EnrolImage::nameText(std::uint32_t enrolNumber) const
{
    const auto user = userIndex(enrolNumber);
    if (!user || m_users[*user * kUserRecordSize + 2] != 1)
        return std::nullopt;
    return std::span(m_names).subspan(*user * kNameRecordSize, kNameTextSize);
}

std::vector<std::uint16_t> EnrolImage::nameCharacters(std::span<const std::uint8_t> text,
                                                      const LeadByte &isLeadByte) const
{
    std::vector<std::uint16_t> codes;
    // The first byte decides for the whole text: if it is not a lead byte, no glyphs are used,
    // even when double-byte characters follow.
    if (text.empty() || !isLeadByte(text[0]))
        return codes;
    for (std::size_t i = 0; i < text.size() && text[i] != 0 && codes.size() < kNameGlyphCount;) {
        // A lead byte as the very last byte has no partner and is skipped like a single-byte
        // character. If B0 is a lead byte and 41 is not, B0 A1 41 B0 A2 gives the codes B0A1 and
        // B0A2.
        if (isLeadByte(text[i]) && i + 1 < text.size()) {
            codes.push_back(static_cast<std::uint16_t>(text[i] << 8 | text[i + 1]));
            i += 2;
        } else {
            ++i;
        }
    }
    return codes;
}

void EnrolImage::releaseGlyphs(std::size_t user)
{
    const auto it = m_glyphsOfUser.find(user);
    if (it == m_glyphsOfUser.end())
        return;
    // A number is listed once for each use in the name, so a repeated character is counted down as
    // often as it was counted up. At 0 the character is forgotten and its number becomes free; the
    // glyph bytes stay until the number is reused.
    for (const std::uint16_t number : it->second) {
        if (m_glyphUsers[number] > 0 && --m_glyphUsers[number] == 0) {
            m_glyphByCode.erase(m_glyphCode[number]);
            m_freeGlyphs.insert(number);
        }
    }
    m_glyphsOfUser.erase(it);
}

std::int32_t EnrolImage::setName(std::uint32_t enrolNumber, std::span<const std::uint8_t> text,
                                 const LeadByte &isLeadByte, const GlyphSource &glyphOf)
{
    const auto existing = userIndex(enrolNumber);
    if (!existing && m_firstUnused >= kImageUsers)
        return QW_ERR_ARGUMENT;
    const std::size_t user = existing ? *existing : m_firstUnused;
    text = text.first(std::min(text.size(), kNameTextSize));

    // Take the glyph numbers first, so that a full glyph table changes nothing.
    std::vector<std::uint16_t> numbers;
    for (const std::uint16_t code : nameCharacters(text, isLeadByte)) {
        // A known character shares its glyph and is not rendered again; this also holds for a
        // character repeated within this name.
        if (const auto known = m_glyphByCode.find(code); known != m_glyphByCode.end()) {
            numbers.push_back(known->second);
            ++m_glyphUsers[known->second];
            continue;
        }
        if (m_freeGlyphs.empty()) {
            // Undoes the counts taken so far. Numbers new to this call drop to 0 and become free
            // again, while shared ones return to their earlier count.
            for (const std::uint16_t taken : numbers)
                if (--m_glyphUsers[taken] == 0) {
                    m_glyphByCode.erase(m_glyphCode[taken]);
                    m_freeGlyphs.insert(taken);
                }
            return QW_ERR_ARGUMENT;
        }
        const std::uint16_t number = *m_freeGlyphs.begin();
        m_freeGlyphs.erase(m_freeGlyphs.begin());
        m_glyphByCode[code] = number;
        m_glyphCode[number] = code;
        m_glyphUsers[number] = 1;
        const std::vector<std::uint8_t> bytes = glyphOf(code);
        std::uint8_t *slot = m_glyphs.data() + number * glyphSize(m_layout);
        // Clearing first leaves no remains of an earlier glyph when the source gives fewer bytes
        // than a slot; extra bytes are cut off.
        std::memset(slot, 0, glyphSize(m_layout));
        std::memcpy(slot, bytes.data(), std::min(bytes.size(), glyphSize(m_layout)));
        numbers.push_back(number);
    }
    // Released after the new numbers are taken, so a character in both the old and new name goes
    // from 1 to 2 and back to 1 and keeps its glyph.
    releaseGlyphs(user);
    if (!numbers.empty())
        m_glyphsOfUser[user] = numbers;

    std::uint8_t *record = m_users.data() + user * kUserRecordSize;
    // Bytes 1 and 3 are left alone: a renamed user keeps the attribute, and a first-time user in a
    // new image has 0xFF there until setAttribute.
    record[0] = 1;
    record[2] = 1;
    vemlink::putU32(record + 4, enrolNumber);
    record[8] = 1;
    record[9] = record[10] = record[11] = 0;
    // Does nothing for a user already indexed. The advance after it relies on record[0] having
    // been set above.
    m_userByEnrol.emplace(enrolNumber, user);
    advanceFirstUnused();

    std::uint8_t *name = m_names.data() + user * kNameRecordSize;
    // Clears old text and old glyph numbers together. Unused number places stay 0, which is also a
    // valid glyph number, so a 0 alone does not show that a place is unused.
    std::memset(name, 0, kNameRecordSize);
    std::memcpy(name, text.data(), text.size());
    for (std::size_t k = 0; k < numbers.size(); ++k)
        vemlink::putU16(name + kNameTextSize + 2 * k, numbers[k]);
    return QW_OK;
}

std::optional<std::uint8_t> EnrolImage::attribute(std::uint32_t enrolNumber) const
{
    const auto user = userIndex(enrolNumber);
    if (!user)
        return std::nullopt;
    return m_users[*user * kUserRecordSize + 3];
}

void EnrolImage::setAttribute(std::uint32_t enrolNumber, std::uint8_t value)
{
    if (const auto user = userIndex(enrolNumber))
        m_users[*user * kUserRecordSize + 3] = value;
}

// An unknown user gives five zeros, the same as a name without glyphs.
std::array<std::uint16_t, kNameGlyphCount> EnrolImage::glyphNumbers(std::uint32_t enrolNumber) const
{
    std::array<std::uint16_t, kNameGlyphCount> numbers{};
    if (const auto user = userIndex(enrolNumber))
        for (std::size_t k = 0; k < kNameGlyphCount; ++k)
            numbers[k] = vemlink::getU16(m_names.data() + *user * kNameRecordSize + kNameTextSize + 2 * k);
    return numbers;
}

std::span<const std::uint8_t> EnrolImage::glyph(std::uint16_t number) const
{
    // Catches numbers such as 0xFFFF, read from a name record still filled with 0xFF.
    if (number >= kImageGlyphs)
        return {};
    return std::span(m_glyphs).subspan(number * glyphSize(m_layout), glyphSize(m_layout));
}

// Must count the same parts as write. An empty plain image gives 6 + 36000 + 160000 + 60000 +
// 210260 = 466266 bytes.
std::size_t EnrolImage::fileSize(std::int32_t tailKind) const
{
    return kImageHeadSize + m_templates.size() + m_passwords.size() + m_cards.size() + m_users.size() +
           m_glyphs.size() + m_names.size() + tailSize(m_layout, tailKind);
}

// The stream should be in binary mode, or newline translation could alter the bytes. The counts
// fit their 16-bit fields, as additions stop at 10000 and loaded counts came from such fields.
bool EnrolImage::write(std::ostream &out, std::int32_t tailKind) const
{
    std::uint8_t head[kImageHeadSize];
    vemlink::putU16(head, static_cast<std::uint16_t>(templateCount()));
    vemlink::putU16(head + 2, static_cast<std::uint16_t>(passwordCount()));
    vemlink::putU16(head + 4, static_cast<std::uint16_t>(cardCount()));
    auto put = [&out](const std::uint8_t *bytes, std::size_t n) {
        out.write(reinterpret_cast<const char *>(bytes), static_cast<std::streamsize>(n));
    };
    put(head, sizeof head);
    for (const auto *part : {&m_templates, &m_passwords, &m_cards, &m_users, &m_glyphs, &m_names})
        put(part->data(), part->size());
    const std::vector<std::uint8_t> tail(tailSize(m_layout, tailKind), 0xFF);
    put(tail.data(), tail.size());
    // Flushed before the state is tested, so that a failure on buffered bytes is reported too.
    out.flush();
    return static_cast<bool>(out);
}

} // namespace ondrasil
