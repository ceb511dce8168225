#pragma once
// Turns a user name or a terminal message into the record a QW-family terminal stores: the
// text bytes in the terminal's code page, followed by a bitmap for every double-byte
// character (the terminal draws single-byte characters with its own font), and turns a
// record back into text.
//
// Texts on this side are UTF-8; the code page of the terminal's bytes is a setting
// (Windows-1252 unless set), and only that code page's lead bytes start double-byte
// characters, so Western texts carry no bitmaps.

#include "GlyphRasterizer.h"
#include "LegacyCodePage.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::glyphs {

// The record formats: 2 names (16-pixel cells), 3 message 256, 4 messages 0-255; 5, 6 and 7
// the same for the large layout (24-pixel cells), where format 6 with style 2 is the long
// message.
struct RecordFormat {
    int textBytes = 0;
    int glyphAreaBytes = 0;
    int cellSize = 0;
    int recordBytes() const { return textBytes + glyphAreaBytes; }
};
std::optional<RecordFormat> recordFormat(int format, int style);

inline constexpr const char *kDefaultFontName = "Arial";
inline constexpr std::size_t kGlyphWorkArea = 5120;

class GlyphRenderer {
public:
    // With the packaged fonts (FreeTypeRasterizer) and Windows-1252.
    GlyphRenderer();
    explicit GlyphRenderer(std::unique_ptr<GlyphRasterizer> rasterizer,
                           const std::string &codePage = kDefaultCodePage);

    // False, keeping the code page in force, when iconv does not know the name.
    bool setCodePage(const std::string &name);
    const LegacyCodePage &codePage() const { return m_codePage; }

    // The face used by every later encode.
    void setFontName(std::string faceName) { m_fontName = std::move(faceName); }
    const std::string &fontName() const { return m_fontName; }

    // The record of the format for a UTF-8 text (null = empty). A double-byte character that
    // does not fit whole into the text bytes is left out; one the font cannot draw gets a
    // blank cell, so the glyphs always line up with the text's characters. An unknown
    // format gives an empty record.
    std::vector<std::uint8_t> encode(int format, int style, const char *text);
    // The same for text already in the terminal's code page.
    std::vector<std::uint8_t> encodeLegacy(int format, int style, std::string_view legacy);

    // The text of a record as UTF-8: its text bytes up to the first zero or pair of 0xFF
    // bytes, without leading and trailing blanks, tabs and line breaks.
    std::string decode(int format, int style, std::span<const std::uint8_t> record) const;
    // The same text still in the terminal's code page.
    std::string decodeLegacy(int format, int style, std::span<const std::uint8_t> record) const;

    // The glyph bytes of one double-byte character (code = lead x 256 + trail) for a cell
    // of 16 or 24 pixels, as they go into a record or an enrolment file's glyph table.
    std::vector<std::uint8_t> renderGlyph(std::uint16_t code, int cellSize);

private:
    std::unique_ptr<GlyphRasterizer> m_rasterizer;
    LegacyCodePage m_codePage;
    std::string m_fontName = kDefaultFontName;
};

} // namespace velmor::glyphs
