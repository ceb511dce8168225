#pragma once
// Places a character's bitmap in the terminal's glyph cell and packs it into the bytes the
// terminal draws: H / 8 bands from top to bottom, each one byte per column from left to
// right, bit n of a byte being row 8 x band + n of that column.

#include "GlyphRasterizer.h"

#include <cstdint>
#include <vector>

namespace velmor::glyphs {

// The four punctuation codes the terminal draws narrow: full-width comma and full stop sit
// on the bottom row, the opening quotes at the top.
bool isNarrowPunctuation(std::uint16_t code);

// The glyph bytes of one double-byte character: a cell of cellSize rows, cellSize columns
// wide, or the black-box width + 2 for the narrow punctuation. Characters are centred;
// ink beyond the cell is cut off.
std::vector<std::uint8_t> packGlyph(std::uint16_t code, const GlyphBitmap &bitmap, int cellSize);

} // namespace velmor::glyphs
