#include "GlyphPacking.h"

#include <gtest/gtest.h>

using namespace velmor::glyphs;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A black box of the given size, all ink.
GlyphBitmap block(int width, int height)
{
    GlyphBitmap b{width, height, {}};
    const std::uint32_t row = width >= 32 ? 0xFFFFFFFFU : ~(0xFFFFFFFFU >> width);
    b.rows.assign(static_cast<std::size_t>(height), row);
    return b;
}

// Bytes of a glyph with the given bytes set.
Bytes withBytes(std::size_t size, std::initializer_list<std::pair<std::size_t, std::uint8_t>> set)
{
    Bytes b(size, 0);
    for (const auto &[at, value] : set)
        b[at] = value;
    return b;
}

constexpr std::uint16_t kHan = 0xD5C5;  // an ordinary double-byte character

} // namespace

TEST(GlyphPacking, CellPlacementAndBandPacking)
{
    // A pattern row: pixels 0, 1 and 3 of the black box.
    GlyphBitmap pattern{4, 1, {0xD0000000U}};
    // A box with one pixel in the top-left and one in the bottom-right corner.
    GlyphBitmap corners{16, 16, std::vector<std::uint32_t>(16, 0)};
    corners.rows[0] = 0x80000000U;
    corners.rows[15] = 0x00010000U;

    const struct {
        const char *what;
        std::uint16_t code;
        GlyphBitmap bitmap;
        int cell;
        Bytes expected;
    } cases[] = {
        // Full-size boxes are not moved: every pixel inked.
        {"full 16 x 16", kHan, block(16, 16), 16, Bytes(32, 0xFF)},
        {"full 24 x 24", kHan, block(24, 24), 24, Bytes(72, 0xFF)},
        // Top row = bit 0 of band 0, bottom row = bit 7 of the last band.
        {"corners", kHan, corners, 16, withBytes(32, {{0, 0x01}, {16 + 15, 0x80}})},
        // 1 pixel: row (16 + 1 - 1) / 2 + 1 = 9 counted from 1, shifted right by
        // (16 - 1) / 2 + 1 = 8 columns: band 1, bit 0, column 8.
        {"one pixel, 16", kHan, block(1, 1), 16, withBytes(32, {{16 + 8, 0x01}})},
        // 24 cell: row (24 + 1 - 1) / 2 + 1 = 13 -> band 1, bit 4; column (24 - 1) / 2 + 1 = 12.
        {"one pixel, 24", kHan, block(1, 1), 24, withBytes(72, {{24 + 12, 0x10}})},
        // 4 x 1 pattern: row 9 (band 1 bit 0), shift (16 - 4) / 2 + 1 = 7.
        {"pattern", kHan, pattern, 16, withBytes(32, {{16 + 7, 0x01}, {16 + 8, 0x01}, {16 + 10, 0x01}})},
        // 15 wide is not centred (only boxes narrower than 15 are), so it stays at column 0;
        // 14 wide moves by (16 - 14) / 2 + 1 = 2.
        {"15 wide", kHan, block(15, 16), 16, [] {
             Bytes b(32, 0xFF);
             b[15] = b[31] = 0;
             return b;
         }()},
        {"14 wide", kHan, block(14, 16), 16, [] {
             Bytes b(32, 0xFF);
             b[0] = b[1] = b[16] = b[17] = 0;
             return b;
         }()},
        // Full-width comma: bottom-aligned, 3 + 2 columns wide, not centred.
        {"comma", 0xA3AC, block(3, 4), 16, withBytes(10, {{5, 0xF0}, {6, 0xF0}, {7, 0xF0}})},
        {"full stop", 0xA1A3, block(2, 2), 16, withBytes(8, {{4, 0xC0}, {5, 0xC0}})},
        // Opening quotes: top-aligned.
        {"single quote", 0xA1AE, block(2, 3), 16, withBytes(8, {{0, 0x07}, {1, 0x07}})},
        {"double quote, 24", 0xA1B0, block(5, 9), 24, withBytes(21, {{0, 0xFF}, {1, 0xFF}, {2, 0xFF}, {3, 0xFF},
                                                                    {4, 0xFF}, {7, 0x01}, {8, 0x01}, {9, 0x01},
                                                                    {10, 0x01}, {11, 0x01}})},
        // Nothing to draw: a blank cell, and two blank columns for the narrow punctuation.
        {"empty", kHan, GlyphBitmap{}, 16, Bytes(32, 0)},
        {"empty comma", 0xA3AC, GlyphBitmap{}, 16, Bytes(4, 0)},
        // Taller than the cell: (16 + 1 - 18) / 2 + 1 = 1, the rows below the cell are cut.
        {"too tall", kHan, block(16, 18), 16, Bytes(32, 0xFF)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(packGlyph(c.code, c.bitmap, c.cell), c.expected) << c.what;
}

TEST(GlyphPacking, NarrowPunctuationCodes)
{
    for (const std::uint16_t code : {0xA3AC, 0xA1A3, 0xA1AE, 0xA1B0})
        EXPECT_TRUE(isNarrowPunctuation(code)) << std::hex << code;
    for (const std::uint16_t code : {0xA3AD, 0xA1A4, 0xD5C5, 0x0041})
        EXPECT_FALSE(isNarrowPunctuation(code)) << std::hex << code;
}
