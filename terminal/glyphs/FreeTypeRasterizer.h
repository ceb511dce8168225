#pragma once
// Draws characters with FreeType from the fonts installed on the computer.
//
// A face name is looked up among the font files of the font folder by family name ("DejaVu
// Serif") or full name ("DejaVu Sans Bold"), ignoring case; a path to a font file is taken
// as it is. Any other name (the terminals' customary "Arial", say) uses the default font.

#include "GlyphRasterizer.h"

#include <map>
#include <memory>
#include <string>

namespace velmor::glyphs {

struct FontSettings {
    std::string fontFolder = "/usr/share/fonts/truetype/dejavu";
    std::string defaultFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
};

class FreeTypeRasterizer : public GlyphRasterizer {
public:
    explicit FreeTypeRasterizer(FontSettings settings = {});
    ~FreeTypeRasterizer() override;

    // A cell of 16 pixels draws with a font 14 pixels high (ascent plus descent) whose
    // characters average 6 pixels across; a cell of 24 with 26 and 12. Monochrome, hinted.
    std::optional<GlyphBitmap> rasterize(char32_t character, int cellSize, const std::string &fontName) override;

    // The font file a face name resolves to.
    std::string fontFileFor(const std::string &faceName);

private:
    struct Library;
    bool loadFace(const std::string &file);

    FontSettings m_settings;
    std::unique_ptr<Library> m_library;
    std::map<std::string, std::string> m_fileByName;  // resolved face names
    std::map<std::string, std::string> m_catalogue;   // lower-case family or full name -> file
    bool m_catalogued = false;
    std::string m_faceFile;                           // the file of the loaded face
};

} // namespace velmor::glyphs
