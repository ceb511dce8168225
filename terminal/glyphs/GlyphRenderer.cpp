/*
 * Builds and reads the fixed-size records that hold a text and its glyphs. Encoding converts UTF-8
 * to the code page, walks the bytes, and for each two-byte character has the rasterizer draw it
 * and packGlyph pack it; the collected glyphs follow the text area. Decoding reads the text area
 * alone and ignores the glyphs. The code page and face name are state that later calls use, so
 * they must be set before encoding.
 */
#include "GlyphRenderer.h"

#include "FreeTypeRasterizer.h"
#include "GlyphPacking.h"

#include <algorithm>

namespace velmor::glyphs {

namespace {

// An unknown code page name silently gives the default page here, whereas setCodePage reports it.
LegacyCodePage openOrDefault(const std::string &name)
{
    if (auto page = LegacyCodePage::open(name))
        return *page;
    return *LegacyCodePage::open(kDefaultCodePage);
}

// An unknown format counts as zero text bytes, so decoding it gives an empty text.
int textBytesForDecode(int format, int style)
{
    const auto layout = recordFormat(format, style);
    return layout ? layout->textBytes : 0;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

} // namespace

std::optional<RecordFormat> recordFormat(int format, int style)
{
    // The glyph area has room for a full cell for every two text bytes, at 32 bytes per 16-pixel
    // cell and 72 per 24-pixel cell: format 2 has 5 x 32 = 160, format 7 has 64 x 72 = 4608. A
    // change to one number must keep this relation.
    switch (format) {
    case 2: return RecordFormat{10, 160, 16};
    case 3: return RecordFormat{128, 2048, 16};
    case 4: return RecordFormat{48, 768, 16};
    case 5: return RecordFormat{10, 360, 24};
    case 6: return style == 2 ? RecordFormat{120, 4320, 24} : RecordFormat{48, 1728, 24};
    case 7: return RecordFormat{128, 4608, 24};
    default: return std::nullopt;
    }
}

GlyphRenderer::GlyphRenderer() : GlyphRenderer(std::make_unique<FreeTypeRasterizer>()) {}

GlyphRenderer::GlyphRenderer(std::unique_ptr<GlyphRasterizer> rasterizer, const std::string &codePage)
    : m_rasterizer(std::move(rasterizer)), m_codePage(openOrDefault(codePage))
{
}

bool GlyphRenderer::setCodePage(const std::string &name)
{
    auto page = LegacyCodePage::open(name);
    if (!page)
        return false;
    m_codePage = *page;
    return true;
}

std::vector<std::uint8_t> GlyphRenderer::encode(int format, int style, const char *text)
{
    return encodeLegacy(format, style, m_codePage.fromUtf8(text ? std::string_view(text) : std::string_view()));
}

std::vector<std::uint8_t> GlyphRenderer::encodeLegacy(int format, int style, std::string_view legacy)
{
    const auto layout = recordFormat(format, style);
    if (!layout)
        return {};
    std::vector<std::uint8_t> record(static_cast<std::size_t>(layout->recordBytes()), 0);
    const std::size_t textBytes = static_cast<std::size_t>(layout->textBytes);
    // A zero byte ends the text; when there is none, find gives npos and min falls back to the
    // whole length.
    const std::string_view text = legacy.substr(0, std::min(legacy.find('\0'), legacy.size()));

    std::vector<std::uint8_t> work;
    work.reserve(kGlyphWorkArea);
    std::size_t pos = 0;
    while (pos < text.size() && pos < textBytes) {
        const auto lead = static_cast<std::uint8_t>(text[pos]);
        // Single-byte characters add no glyph, so glyphs are counted by two-byte characters and
        // not by text position.
        if (!m_codePage.isLeadByte(lead)) {
            record[pos] = lead;
            ++pos;
            continue;
        }
        // A character cut in half by the end of the text area (or of the text) would leave a
        // stray lead byte that swallows whatever follows it on the terminal.
        if (pos + 1 >= textBytes || pos + 1 >= text.size())
            break;
        const auto trail = static_cast<std::uint8_t>(text[pos + 1]);
        record[pos] = lead;
        record[pos + 1] = trail;
        // Lead 0xA7 and trail 0xA5 make the code 0xA7A5.
        const auto glyph = renderGlyph(static_cast<std::uint16_t>(lead << 8 | trail), layout->cellSize);
        const std::size_t room = kGlyphWorkArea - work.size();
        // Glyphs are joined without gaps, so a narrow one moves those after it forward. The
        // largest text area holds 64 pairs, at most 4608 bytes, which fits the work area.
        work.insert(work.end(), glyph.begin(), glyph.begin() + static_cast<long>(std::min(room, glyph.size())));
        pos += 2;
    }
    std::copy_n(work.begin(), std::min(work.size(), static_cast<std::size_t>(layout->glyphAreaBytes)),
                record.begin() + static_cast<long>(textBytes));
    return record;
}

// An undefined code or a failed drawing leaves the bitmap empty, and packing still gives bytes: 32
// zeros for a normal 16-pixel cell, but 4 for a narrow mark, whose width is then 0 + 2.
std::vector<std::uint8_t> GlyphRenderer::renderGlyph(std::uint16_t code, int cellSize)
{
    GlyphBitmap bitmap;
    if (const auto character = m_codePage.character(static_cast<std::uint8_t>(code >> 8),
                                                    static_cast<std::uint8_t>(code & 0xFF)))
        if (auto drawn = m_rasterizer ? m_rasterizer->rasterize(*character, cellSize, m_fontName) : std::nullopt)
            bitmap = std::move(*drawn);
    return packGlyph(code, bitmap, cellSize);
}

std::string GlyphRenderer::decodeLegacy(int format, int style, std::span<const std::uint8_t> record) const
{
    // A record shorter than its text area is read as far as it goes.
    const std::size_t length = std::min(record.size(), static_cast<std::size_t>(textBytesForDecode(format, style)));
    std::string text(record.begin(), record.begin() + static_cast<long>(length));
    for (std::size_t i = 0; i + 1 < text.size();) {
        // A pair of 0xFF bytes becomes zeros so that the search below ends the text there. A
        // single 0xFF is kept, being a letter in Windows-1252.
        if (static_cast<std::uint8_t>(text[i]) == 0xFF && static_cast<std::uint8_t>(text[i + 1]) == 0xFF) {
            text[i] = text[i + 1] = '\0';
            i += 2;
        } else {
            ++i;
        }
    }
    text.resize(std::min(text.find('\0'), text.size()));
    // Trimming happens after the cut, so blanks just before the terminator go too.
    while (!text.empty() && isBlank(text.back()))
        text.pop_back();
    const auto first = std::find_if_not(text.begin(), text.end(), isBlank);
    text.erase(text.begin(), first);
    return text;
}

std::string GlyphRenderer::decode(int format, int style, std::span<const std::uint8_t> record) const
{
    return m_codePage.toUtf8(decodeLegacy(format, style, record));
}

} // namespace velmor::glyphs
