/*
 * Shifts a character's black box into place in a square cell held as one 32-bit value per row,
 * then turns the rows into bytes that each cover eight rows of one column. The character code
 * matters only for choosing the position and width of four punctuation marks.
 */
#include "GlyphPacking.h"

#include <algorithm>

namespace velmor::glyphs {

namespace {

constexpr std::uint16_t kFullWidthComma = 0xA3AC;
constexpr std::uint16_t kIdeographicFullStop = 0xA1A3;
constexpr std::uint16_t kLeftSingleQuote = 0xA1AE;
constexpr std::uint16_t kLeftDoubleQuote = 0xA1B0;

// First cell row of the black box, counting the top row of the cell as row 1.
int startRow(std::uint16_t code, int cell, int height)
{
    if (code == kFullWidthComma || code == kIdeographicFullStop)
        return cell + 1 - height;
    if (code == kLeftSingleQuote || code == kLeftDoubleQuote)
        return 1;
    // For a 16-row cell and 14 rows of ink this is (17 - 14) / 2 + 1 = 2, which leaves one blank
    // row above and one below.
    return (cell + 1 - height) / 2 + 1;
}

} // namespace

bool isNarrowPunctuation(std::uint16_t code)
{
    return code == kFullWidthComma || code == kIdeographicFullStop || code == kLeftSingleQuote
           || code == kLeftDoubleQuote;
}

std::vector<std::uint8_t> packGlyph(std::uint16_t code, const GlyphBitmap &bitmap, int cellSize)
{
    const bool narrow = isNarrowPunctuation(code);
    const int w = std::max(bitmap.width, 0);
    // The height never exceeds the rows actually present, so the copy loop stays inside them.
    const int h = std::min<int>(std::max(bitmap.height, 0), static_cast<int>(bitmap.rows.size()));
    // Ink 9 columns wide in a 16-column cell moves right by 7 / 2 + 1 = 4. Ink of 15 or more
    // columns stays at the left edge.
    const int shift = !narrow && w < cellSize - 1 ? (cellSize - w) / 2 + 1 : 0;

    std::vector<std::uint32_t> cell(static_cast<std::size_t>(cellSize), 0);
    const int first = startRow(code, cellSize, h) - 1;
    for (int y = 0; y < h; ++y) {
        const int row = first + y;
        // Ink taller than the cell can start above row 0 or run past the last row.
        if (row >= 0 && row < cellSize)
            cell[static_cast<std::size_t>(row)] = bitmap.rows[static_cast<std::size_t>(y)] >> shift;
    }

    // An opening quote 3 columns wide takes 5 columns, so at 16 rows it packs into 2 x 5 = 10
    // bytes.
    const int width = narrow ? std::min(w + 2, cellSize) : cellSize;
    const int bands = cellSize / 8;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(bands * width), 0);
    for (int band = 0; band < bands; ++band)
        for (int x = 0; x < width; ++x) {
            std::uint8_t column = 0;
            // Column x is bit 31 - x of each row, and the upper row of the band goes to the lowest
            // bit: ink in rows 1 to 7 gives 0xFE.
            for (int n = 0; n < 8; ++n)
                if ((cell[static_cast<std::size_t>(band * 8 + n)] >> (31 - x)) & 1U)
                    column |= static_cast<std::uint8_t>(1U << n);
            bytes[static_cast<std::size_t>(band * width + x)] = column;
        }
    return bytes;
}

} // namespace velmor::glyphs
