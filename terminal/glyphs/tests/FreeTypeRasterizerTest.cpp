/*
 * Checks the whole path from face name to finished record against real fonts, which must be
 * installed in the DejaVu folder named below. The expected bytes depend on the font's outlines and
 * FreeType's hinting as well as on the packing. The tests cover name lookup, single glyphs, a
 * complete name record and a change of face on one renderer.
 */
#include "FreeTypeRasterizer.h"
#include "GlyphRenderer.h"

#include <gtest/gtest.h>

#include <string>

using namespace velmor::glyphs;

// Golden glyphs of the packaged DejaVu Sans (package fonts-dejavu-core), drawn as a 16 or
// 24-pixel cell, for the codes of CP936. A change here means the cell geometry or the packing
// changed, or the font package drew differently.
namespace {

using Bytes = std::vector<std::uint8_t>;

// The first 16 bytes are rows 0 to 7, the next 16 rows 8 to 15. The ink is 9 columns wide and 14
// rows high, so it starts at column 4, and 0xFE with 0x7F covers rows 1 to 14.
const Bytes kFullBlock16 = {0x00, 0x00, 0x00, 0x00, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE,
                            0xFE, 0xFE, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7F, 0x7F,
                            0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x00, 0x00, 0x00};
const Bytes kAlpha16 = {0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x60, 0x20, 0x20, 0x40, 0x80,
                        0x60, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07,
                        0x0C, 0x08, 0x08, 0x04, 0x0F, 0x08, 0x00, 0x00, 0x00, 0x00};
// Ink 8 columns wide starts at column 8 / 2 + 1 = 5. Its 11 rows run from row 3, the lowest bit of
// 0xF8, to row 13, the highest bit of 0x38.
const Bytes kDe16 = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x08, 0x08, 0x08,
                     0xF8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x38,
                     0x0C, 0x0B, 0x08, 0x08, 0x08, 0x0F, 0x38, 0x00, 0x00, 0x00};
// The opening double quote: top-aligned and only its ink width + 2 columns wide.
const Bytes kLeftDoubleQuote16 = {0x07, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
// Three bands of 24 columns, 72 bytes in all.
const Bytes kDe24 = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0xF8, 0x18, 0x18, 0x18, 0x18,
                     0x18, 0x18, 0xF8, 0xF8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                     0x00, 0x00, 0xE0, 0xFF, 0x1F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00,
                     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3E, 0x3E, 0x07, 0x07, 0x06, 0x06, 0x06,
                     0x06, 0x06, 0x06, 0x06, 0x06, 0x07, 0x07, 0x3E, 0x3E, 0x00, 0x00, 0x00};
// Three bands of 9 columns, for 7 columns of ink plus 2. The ink lies wholly in the first band
// because the quote is aligned to the top.
const Bytes kLeftDoubleQuote24 = {0x1C, 0x1F, 0x03, 0x00, 0x1C, 0x1F, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

constexpr const char *kFonts = "/usr/share/fonts/truetype/dejavu/";

// CP936 is needed because the default Windows-1252 has no two-byte characters and would produce no
// glyphs.
GlyphRenderer realRenderer() { return GlyphRenderer(std::make_unique<FreeTypeRasterizer>(), "CP936"); }

} // namespace

// One rasterizer serves all the cases, so the folder is scanned for the first name and the later
// ones use the same catalogue. Lookup of "DejaVu Sans" also proves that the regular face wins over
// the bold one.
TEST(FreeTypeRasterizer, FaceNamesResolveToThePackagedFonts)
{
    FreeTypeRasterizer rasterizer;
    const std::string folder = kFonts;
    const struct {
        std::string face, file;
    } cases[] = {
        {"Arial", folder + "DejaVuSans.ttf"},  // not installed: the default font
        {"", folder + "DejaVuSans.ttf"},
        {"DejaVu Sans", folder + "DejaVuSans.ttf"},
        {"dejavu serif", folder + "DejaVuSerif.ttf"},
        {"DejaVu Sans Mono", folder + "DejaVuSansMono.ttf"},
        {"DejaVu Sans Bold", folder + "DejaVuSans-Bold.ttf"},
        {folder + "DejaVuSerif-Bold.ttf", folder + "DejaVuSerif-Bold.ttf"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(rasterizer.fontFileFor(c.face), c.file) << c.face;
}

// The codes go straight to renderGlyph, so text conversion plays no part in a failure here.
TEST(FreeTypeRasterizer, GoldenGlyphs)
{
    auto renderer = realRenderer();
    const struct {
        std::uint16_t code;
        int cell;
        const Bytes &expected;
    } cases[] = {
        {0xA880, 16, kFullBlock16},  {0xA6C1, 16, kAlpha16}, {0xA7A5, 16, kDe16},
        {0xA1B0, 16, kLeftDoubleQuote16}, {0xA7A5, 24, kDe24}, {0xA1B0, 24, kLeftDoubleQuote24},
    };
    for (const auto &c : cases)
        EXPECT_EQ(renderer.renderGlyph(c.code, c.cell), c.expected) << std::hex << c.code << " " << std::dec << c.cell;
}

// The text literal is split before "A" because a hexadecimal escape takes every hex digit that
// follows, and A is one.
TEST(FreeTypeRasterizer, NameRecordWithRealGlyphs)
{
    auto renderer = realRenderer();
    // "αД“" then a Latin letter: three glyphs in text order, the quote narrow.
    const Bytes record = renderer.encode(2, 0, "\xCE\xB1\xD0\x94\xE2\x80\x9C" "A");
    // Format 2 has 10 text bytes and 160 glyph bytes.
    ASSERT_EQ(record.size(), 170u);
    Bytes expected = {0xA6, 0xC1, 0xA7, 0xA5, 0xA1, 0xB0, 'A', 0, 0, 0};
    for (const Bytes *glyph : {&kAlpha16, &kDe16, &kLeftDoubleQuote16})
        expected.insert(expected.end(), glyph->begin(), glyph->end());
    // The glyphs take 32 + 32 + 10 = 74 bytes, so with the text 84 are used and the other 86 must
    // be zero.
    expected.resize(170, 0);
    EXPECT_EQ(record, expected);
}

TEST(FreeTypeRasterizer, ChangingTheFontChangesTheNextGlyphs)
{
    auto renderer = realRenderer();
    const Bytes sans = renderer.encode(2, 0, "\xCE\xB1");
    renderer.setFontName("DejaVu Serif");
    const Bytes serif = renderer.encode(2, 0, "\xCE\xB1");
    EXPECT_NE(serif, sans);
    // Bytes 10 to 41 are the first glyph, right after the text area.
    EXPECT_EQ(Bytes(sans.begin() + 10, sans.begin() + 42), kAlpha16);  // the earlier record is its own copy
    // Going back to the first name must reopen its font file, since the serif face replaced it.
    renderer.setFontName("Arial");
    EXPECT_EQ(renderer.encode(2, 0, "\xCE\xB1"), sans);
}
