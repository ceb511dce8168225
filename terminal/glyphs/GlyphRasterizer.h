#pragma once
// Draws one character as a 1-bit bitmap cut to its ink (the black box).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmor::glyphs {

// rows[y] holds row y of the black box as a 32-bit bit string whose most significant bit is
// the leftmost pixel (1 = ink). A glyph without ink (a space) has width and height 0.
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rows;
};

class GlyphRasterizer {
public:
    virtual ~GlyphRasterizer() = default;
    // The character drawn with the face for a cell of cellSize x cellSize pixels (16 or 24);
    // nothing when it cannot be drawn.
    virtual std::optional<GlyphBitmap> rasterize(char32_t character, int cellSize, const std::string &fontName) = 0;
};

} // namespace velmor::glyphs
