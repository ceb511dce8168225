/*
 * Checks that a renderer turns text into a fixed-size record, text bytes first and glyph cells
 * after, and reads the text back out of such a record. A stub stands in for font drawing: it inks
 * the whole cell and logs each request, so 0xFF in the glyph area means a drawn character and
 * zeros mean a blank cell or padding. The fixture gives the stub to the renderer but keeps a raw
 * pointer to it, so a test can plant bitmaps or read the log afterwards. Expected records are put
 * together from padded text and glyph bytes.
 */
#include "GlyphRenderer.h"

#include <gtest/gtest.h>

#include <map>

using namespace velmor::glyphs;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Draws every character as a full block of the cell, except those given other bitmaps or
// none; remembers what it was asked.
class StubRasterizer : public GlyphRasterizer {
public:
    std::optional<GlyphBitmap> rasterize(char32_t character, int cellSize, const std::string &fontName) override
    {
        // Logged before the lookup below, so a character that draws as nothing still counts as a
        // request.
        requests->push_back(character);
        fonts->push_back(fontName);
        if (const auto special = special_.find(character); special != special_.end())
            return special->second;
        // Each row has its top cellSize bits set: for 16, 0xFFFFFFFF >> 16 is 0x0000FFFF and the
        // complement is 0xFFFF0000. The shift needs a cellSize below 32.
        return GlyphBitmap{cellSize, cellSize, std::vector<std::uint32_t>(static_cast<std::size_t>(cellSize),
                                                                           ~(0xFFFFFFFFU >> cellSize))};
    }

    std::shared_ptr<std::vector<char32_t>> requests = std::make_shared<std::vector<char32_t>>();
    std::shared_ptr<std::vector<std::string>> fonts = std::make_shared<std::vector<std::string>>();
    // An entry holding nullopt makes the character draw as nothing, while a character without an
    // entry gets the full block.
    std::map<char32_t, std::optional<GlyphBitmap>> special_;
};

struct Fixture {
    explicit Fixture(const std::string &codePage = "CP936")
    {
        auto stub = std::make_unique<StubRasterizer>();
        // Taken before the move, which leaves the local pointer empty. The renderer then owns the
        // stub, so this pointer is good only as long as the renderer lives.
        stubPtr = stub.get();
        renderer = std::make_unique<GlyphRenderer>(std::move(stub), codePage);
    }
    StubRasterizer *stubPtr;
    std::unique_ptr<GlyphRenderer> renderer;
};

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Zero-pads the bytes to the size of a text field or of a whole record; bytes beyond that size
// would be cut.
Bytes text(std::string_view bytes, std::size_t size)
{
    Bytes t(bytes.begin(), bytes.end());
    t.resize(size, 0);
    return t;
}

// 张三李四王 and 赵 in UTF-8; the same in GBK.
constexpr const char *kFiveHan = "\xE5\xBC\xA0\xE4\xB8\x89\xE6\x9D\x8E\xE5\x9B\x9B\xE7\x8E\x8B";
// Five characters of two bytes each are 10 bytes, exactly the text field of format 2.
constexpr const char *kFiveHanGbk = "\xD5\xC5\xC8\xFD\xC0\xEE\xCB\xC4\xCD\xF5";
constexpr const char *kSixthHan = "\xE8\xB5\xB5";

} // namespace

TEST(GlyphRenderer, RecordFormats)
{
    // Two text bytes go with one cell: 10 bytes give 5 cells of 32 bytes, 160, at 16 pixels, and
    // 120 bytes give 60 cells of 72 bytes, 4320, at 24 pixels. For format 6 the style chooses
    // between 120 and 48 text bytes.
    const struct {
        int format, style, text, area, cell;
    } cases[] = {
        {2, 0, 10, 160, 16}, {3, 0, 128, 2048, 16}, {4, 0, 48, 768, 16},   {5, 0, 10, 360, 24},
        {6, 2, 120, 4320, 24}, {6, 0, 48, 1728, 24}, {6, 1, 48, 1728, 24}, {7, 0, 128, 4608, 24},
    };
    Fixture f;
    for (const auto &c : cases) {
        const auto layout = recordFormat(c.format, c.style);
        ASSERT_TRUE(layout) << c.format;
        EXPECT_EQ(layout->textBytes, c.text) << c.format << "/" << c.style;
        EXPECT_EQ(layout->glyphAreaBytes, c.area) << c.format << "/" << c.style;
        EXPECT_EQ(layout->cellSize, c.cell) << c.format << "/" << c.style;
        // Empty text still gives a record of full length.
        EXPECT_EQ(f.renderer->encode(c.format, c.style, "").size(), static_cast<std::size_t>(c.text + c.area));
    }
    // An unknown format gives no bytes at all, not a zero-filled record.
    for (const int unknown : {0, 1, 8})
        EXPECT_TRUE(f.renderer->encode(unknown, 0, "x").empty()) << unknown;
}

TEST(GlyphRenderer, WesternNamesCarryNoGlyphs)
{
    // Windows-1252 has no double-byte characters: é and ñ are single bytes the terminal draws.
    Fixture f(kDefaultCodePage);
    // The literal is split before the last "a" because a hex escape would otherwise take that
    // letter as one more digit.
    EXPECT_EQ(f.renderer->encode(2, 0, "Jos\xC3\xA9 Pe\xC3\xB1" "a"),
              concat({text("Jos\xE9 Pe\xF1" "a", 10), Bytes(160, 0)}));
    EXPECT_EQ(f.renderer->encode(2, 0, "Maximiliano Rojas"), concat({text("Maximilian", 10), Bytes(160, 0)}));
    // A null name is encoded like an empty one: 10 text bytes and 160 glyph bytes, all zero.
    EXPECT_EQ(f.renderer->encode(2, 0, nullptr), Bytes(170, 0));
    EXPECT_TRUE(f.stubPtr->requests->empty());
}

TEST(GlyphRenderer, FiveDoubleByteCharactersFillANameRecord)
{
    Fixture f;
    const Bytes record = f.renderer->encode(2, 0, kFiveHan);
    EXPECT_EQ(record, concat({text(kFiveHanGbk, 10), Bytes(160, 0xFF)}));
    // The rasterizer is asked in text order and by Unicode code point, not by the GBK code stored
    // in the record.
    EXPECT_EQ(*f.stubPtr->requests, (std::vector<char32_t>{U'\u5F20', U'\u4E09', U'\u674E', U'\u56DB', U'\u738B'}));

    // A sixth character is in neither part.
    const std::string six = std::string(kFiveHan) + kSixthHan;
    // The ten text bytes are used up after five characters, so the record must equal the one
    // without the sixth.
    EXPECT_EQ(f.renderer->encode(2, 0, six.c_str()), record);

    // The 24-pixel name format: 72 bytes per glyph.
    EXPECT_EQ(f.renderer->encode(5, 0, kFiveHan), concat({text(kFiveHanGbk, 10), Bytes(360, 0xFF)}));
}

TEST(GlyphRenderer, ADoubleByteCharacterIsNeverCutInHalf)
{
    Fixture f;
    // "a" and five characters: the fifth would have its lead byte in byte 9 of the text.
    const std::string name = std::string("a") + kFiveHan;
    // One byte for "a" and eight for four characters make 9, so the last text byte stays zero
    // instead of holding half a character.
    const std::string gbk = std::string("a") + std::string(kFiveHanGbk, 8);
    EXPECT_EQ(f.renderer->encode(2, 0, name.c_str()), concat({text(gbk, 10), Bytes(128, 0xFF), Bytes(32, 0)}));
    // The character left out of the text is not rasterized either, which keeps glyphs and text in
    // step.
    EXPECT_EQ(f.stubPtr->requests->size(), 4u);
    // A lead byte with no trail byte at the end of a code-page text is left out as well.
    EXPECT_EQ(f.renderer->encodeLegacy(2, 0, "ab\xD5"), concat({text("ab", 10), Bytes(160, 0)}));
}

TEST(GlyphRenderer, GlyphsFollowTheTextOrderWithNarrowPunctuationAndBlanks)
{
    Fixture f;
    // 张，三 then α (drawn as nothing) then 王: the comma is 3 x 4 ink, so 5 columns wide.
    f.stubPtr->special_[U'\uFF0C'] = GlyphBitmap{3, 4, std::vector<std::uint32_t>(4, 0xE0000000U)};
    // A character that cannot be drawn must still take up a blank 32-byte cell; otherwise the
    // glyph after it would be matched with the wrong character.
    f.stubPtr->special_[U'\u03B1'] = std::nullopt;
    const Bytes record = f.renderer->encode(4, 0, "\xE5\xBC\xA0\xEF\xBC\x8C\xE4\xB8\x89 \xCE\xB1\xE7\x8E\x8B");
    Bytes comma(10, 0);
    // The comma has two bands of five columns. Its four rows sit at the bottom, in the upper half
    // of band 1, so columns 0 to 2 of that band are bytes 5 to 7.
    comma[5] = comma[6] = comma[7] = 0xF0;
    // The space in the text is a single byte and adds no cell here.
    const Bytes glyphs = concat({Bytes(32, 0xFF), comma, Bytes(32, 0xFF), Bytes(32, 0), Bytes(32, 0xFF)});
    EXPECT_EQ(record, concat({text("\xD5\xC5\xA3\xAC\xC8\xFD \xA6\xC1\xCD\xF5", 48), glyphs, Bytes(768 - glyphs.size(), 0)}));
}

TEST(GlyphRenderer, LongestMessagesFillTheirGlyphAreasExactly)
{
    Fixture f;
    // 70 characters are 140 GBK bytes, more than the longest text field of 128, so each format
    // below has to cut the text.
    std::string han;
    for (int i = 0; i < 70; ++i)
        han += "\xE4\xB8\x89";
    const struct {
        int format, style;
        std::size_t text, area;
    } cases[] = {{3, 0, 128, 2048}, {4, 0, 48, 768}, {6, 2, 120, 4320}, {6, 0, 48, 1728}, {7, 0, 128, 4608}};
    for (const auto &c : cases) {
        const Bytes record = f.renderer->encode(c.format, c.style, han.c_str());
        ASSERT_EQ(record.size(), c.text + c.area) << c.format;
        EXPECT_EQ(Bytes(record.begin() + static_cast<long>(c.text), record.end()), Bytes(c.area, 0xFF)) << c.format;
    }
}

TEST(GlyphRenderer, Decode)
{
    Fixture western(kDefaultCodePage);
    Fixture gbk;
    // Text ends at a zero byte, at two 0xFF bytes in a row or at the width of the text field,
    // whichever comes first, and is then trimmed at both ends.
    const struct {
        Fixture *renderer;
        int format, style;
        // The long cases put "y" in the last text byte and "z" in the first glyph byte, so a width
        // wrong by one shows. The sizes are whole records, such as 48 + 768 = 816.
        Bytes record;
        std::string expected;
    } cases[] = {
        {&western, 2, 0, text("\xFF\xFFJuan", 170), ""},
        {&western, 2, 0, text("  Juan \t\r\n", 170), "Juan"},
        {&western, 2, 0, text("AB\xFF\xFF" "CD", 170), "AB"},
        {&western, 2, 0, text("A\xFF" "B", 170), "A\xC3\xBF" "B"},            // one 0xFF is a character
        {&western, 2, 0, text("Jos\xE9", 170), "Jos\xC3\xA9"},
        {&western, 2, 0, text("ABCDEFGHIJKLMNOP", 170), "ABCDEFGHIJ"},        // ten text bytes
        {&western, 2, 0, text("Ana", 3), "Ana"},                              // a short record
        {&western, 4, 0, text(std::string(47, 'x') + "yz", 816), std::string(47, 'x') + "y"},
        {&western, 6, 2, text(std::string(119, 'x') + "yz", 4440), std::string(119, 'x') + "y"},
        {&western, 6, 1, text(std::string(47, 'x') + "yz", 1776), std::string(47, 'x') + "y"},
        {&western, 7, 0, text(std::string(127, 'x') + "yz", 4736), std::string(127, 'x') + "y"},
        {&gbk, 2, 0, text(kFiveHanGbk, 170), kFiveHan},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.renderer->renderer->decode(c.format, c.style, c.record), c.expected) << c.expected;
}

TEST(GlyphRenderer, EncodedNamesDecodeToTheSameText)
{
    Fixture f;
    // Each name fits in ten code-page bytes; a longer one would come back cut.
    for (const char *name : {kFiveHan, "Li \xE5\xBC\xA0", "Ana"})
        EXPECT_EQ(f.renderer->decode(2, 0, f.renderer->encode(2, 0, name)), name);
}

TEST(GlyphRenderer, FontNameAndCodePageSettings)
{
    Fixture f;
    EXPECT_EQ(f.renderer->fontName(), "Arial");
    f.renderer->encode(2, 0, "\xE5\xBC\xA0");
    f.renderer->setFontName("DejaVu Serif");
    f.renderer->encode(2, 0, "\xE5\xBC\xA0");
    // Each encode passes on the font name set at that moment, so the change shows from the second
    // call.
    EXPECT_EQ(*f.stubPtr->fonts, (std::vector<std::string>{"Arial", "DejaVu Serif"}));

    EXPECT_FALSE(f.renderer->setCodePage("NO-SUCH-CODEPAGE"));
    // A refused code page leaves the former one in use.
    EXPECT_EQ(f.renderer->codePage().name(), "CP936");
    EXPECT_TRUE(f.renderer->setCodePage("WINDOWS-1252"));
    EXPECT_EQ(f.renderer->encode(2, 0, "\xC3\xA9"), concat({text("\xE9", 10), Bytes(160, 0)}));
}
