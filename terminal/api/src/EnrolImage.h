#pragma once
// The USB-stick enrolment file of the QW-family terminals in memory: templates, passwords
// and cards, then the user table, the glyph table and the name table, then a tail of 0xFF.
// The plain layout has 16-pixel glyphs, the colour layout 24-pixel glyphs. An image is
// either read from a file (and only read) or built record by record and written.
//
// Users and glyphs are found through indexes kept beside the tables: the user of an enrol
// number, the first unused user record, the glyph of a double-byte character and the free
// glyph numbers, so no addition scans the tables.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <span>
#include <unordered_map>
#include <vector>

namespace ondrasil {

enum class ImageLayout { Plain, Colour };

inline constexpr std::size_t kImageHeadSize = 6;
inline constexpr std::size_t kImageMaxRecords = 10000; // of each kind
inline constexpr std::size_t kImageUsers = 3000;
inline constexpr std::size_t kUserRecordSize = 12;
inline constexpr std::size_t kImageGlyphs = 5000;
inline constexpr std::size_t kNameRecordSize = 20;
inline constexpr std::size_t kNameTextSize = 10;
inline constexpr std::size_t kNameGlyphCount = 5;
inline constexpr std::size_t kUserTableSize = kImageUsers * kUserRecordSize;  // 36000
inline constexpr std::size_t kNameTableSize = kImageUsers * kNameRecordSize;  // 60000

// Bytes of one glyph (16 x 16 or 24 x 24 pixels), of the glyph table, the renderer format
// of the names, the glyph cell, and the tail of a written file (tail kind 2 gives the colour
// layout its long tail).
std::size_t glyphSize(ImageLayout layout);
std::size_t glyphTableSize(ImageLayout layout);
int nameFormat(ImageLayout layout);
int glyphCell(ImageLayout layout);
std::size_t tailSize(ImageLayout layout, std::int32_t tailKind);

enum class ImageRecordKind { Template, Password, Card };

struct ImageRecord {
    ImageRecordKind kind = ImageRecordKind::Template;
    std::span<const std::uint8_t> bytes; // 1608 (template) or 16
};

class EnrolImage {
public:
    // The glyph bytes of a double-byte character for a cell of the image's layout.
    using GlyphSource = std::function<std::vector<std::uint8_t>(std::uint16_t code)>;
    using LeadByte = std::function<bool(std::uint8_t)>;

    // A new, empty image: its user, glyph and name tables filled with 0xFF.
    explicit EnrolImage(ImageLayout layout);

    // Reads a file's bytes: 1, or -4 when the file holds no record or is shorter than its
    // counts and tables require.
    static std::int32_t fromFile(const std::vector<std::uint8_t> &file, ImageLayout layout,
                                 std::unique_ptr<EnrolImage> &image);

    ImageLayout layout() const { return m_layout; }
    std::size_t templateCount() const { return m_templates.size() / 1608; }
    std::size_t passwordCount() const { return m_passwords.size() / 16; }
    std::size_t cardCount() const { return m_cards.size() / 16; }
    std::size_t recordCount() const { return templateCount() + passwordCount() + cardCount(); }
    // Record `index` (from 0): the templates, then the passwords, then the cards.
    ImageRecord record(std::size_t index) const;

    // Adding records: 1, or -7 when 10000 of the kind are stored. The template comes in the
    // caller's (scrambled) form; its head is set to the enabled code, privilege, backup
    // number and enrol number.
    std::int32_t addTemplate(const std::uint8_t *callerTemplate, std::uint8_t enabledCode, std::uint8_t privilege,
                             std::uint8_t backup, std::uint32_t enrolNumber);
    std::int32_t addValue(ImageRecordKind kind, std::uint8_t enabledCode, std::uint8_t privilege,
                          std::uint32_t enrolNumber, std::uint32_t value);

    // The name text bytes of a user who has a name; nothing otherwise.
    std::optional<std::span<const std::uint8_t>> nameText(std::uint32_t enrolNumber) const;
    // Stores a user's name: the text bytes (in the terminal's code page, at most 10) and,
    // when the text starts with a double-byte character, a glyph number for each of its
    // double-byte characters, shared with every other name that holds the same character.
    // 1, or -5 when all user records or all glyphs are in use (nothing is changed then).
    std::int32_t setName(std::uint32_t enrolNumber, std::span<const std::uint8_t> text, const LeadByte &isLeadByte,
                         const GlyphSource &glyphOf);
    // The attribute (byte 3) of a user record, nothing without one; setting it needs a record.
    std::optional<std::uint8_t> attribute(std::uint32_t enrolNumber) const;
    void setAttribute(std::uint32_t enrolNumber, std::uint8_t attribute);

    // The glyph numbers of a user's name record, and the bytes of one glyph (for tests and
    // the terminal's side).
    std::array<std::uint16_t, kNameGlyphCount> glyphNumbers(std::uint32_t enrolNumber) const;
    std::span<const std::uint8_t> glyph(std::uint16_t number) const;

    std::size_t fileSize(std::int32_t tailKind) const;
    // Writes the file in the image's layout; false when the stream fails.
    bool write(std::ostream &out, std::int32_t tailKind) const;

private:
    // An image whose records and tables are all taken from a file: nothing is filled first.
    struct FromFile {};
    EnrolImage(ImageLayout layout, FromFile);

    std::optional<std::size_t> userIndex(std::uint32_t enrolNumber) const;
    void indexUsers();
    void advanceFirstUnused();
    // The double-byte characters of a name text and where their glyph numbers go.
    std::vector<std::uint16_t> nameCharacters(std::span<const std::uint8_t> text, const LeadByte &isLeadByte) const;
    void releaseGlyphs(std::size_t user);

    ImageLayout m_layout;
    std::vector<std::uint8_t> m_templates;
    std::vector<std::uint8_t> m_passwords;
    std::vector<std::uint8_t> m_cards;
    std::vector<std::uint8_t> m_users;
    std::vector<std::uint8_t> m_glyphs;
    std::vector<std::uint8_t> m_names;

    std::unordered_map<std::uint32_t, std::size_t> m_userByEnrol; // the first used record
    std::size_t m_firstUnused = 0;
    // Glyphs of names set in this image: the glyph of each character, how many name
    // characters use each glyph number, and the numbers nobody uses.
    std::unordered_map<std::uint16_t, std::uint16_t> m_glyphByCode;
    std::vector<std::uint16_t> m_glyphUsers;
    std::vector<std::uint16_t> m_glyphCode;
    std::set<std::uint16_t> m_freeGlyphs;
    std::unordered_map<std::size_t, std::vector<std::uint16_t>> m_glyphsOfUser;
};

} // namespace ondrasil
