/*
 * Resolves a face name to a font file and draws single characters from it as 1-bit rows. Drawing
 * first asks for the file, then makes that file the one open face, then scales, loads and copies
 * the glyph out of FreeType's memory. The font folder is scanned once, on the first name that
 * needs it, and every resolved name is remembered, so fonts installed later are not noticed by an
 * existing object. The open face and the maps are shared state that drawing changes, with no
 * locking.
 */
#include "FreeTypeRasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

namespace velmor::glyphs {

struct FreeTypeRasterizer::Library {
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    // A face belongs to its library, so it must be closed first; FT_Done_FreeType releases the
    // faces still open, and closing one afterwards would touch freed memory.
    ~Library()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

namespace {

std::string lowerCase(std::string text)
{
    // The lambda takes unsigned char because tolower is undefined for negative values, which plain
    // char can give for bytes above 0x7F.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool isFontFile(const std::filesystem::path &path)
{
    const std::string extension = lowerCase(path.extension().string());
    return extension == ".ttf" || extension == ".otf" || extension == ".ttc";
}

// Fonts name their upright, normal-weight face differently, so several style names count as
// regular.
bool isRegularStyle(const std::string &style)
{
    const std::string s = lowerCase(style);
    return s == "regular" || s == "book" || s == "normal" || s == "roman";
}

// Scale (16.16) that maps `units` font units onto `pixels` pixels.
FT_Fixed scaleFor(int pixels, long units)
{
    // FreeType positions are in 1/64 pixel, hence the 64, and 65536 makes the result 16.16. For 14
    // pixels over 2048 units it is 28672, or 0.4375, and 2048 x 0.4375 = 896 = 14 x 64. The lower
    // limit of 1 avoids dividing by zero.
    return static_cast<FT_Fixed>(static_cast<long long>(pixels) * 64 * 65536 / std::max(units, 1L));
}

} // namespace

FreeTypeRasterizer::FreeTypeRasterizer(FontSettings settings)
    : m_settings(std::move(settings)), m_library(std::make_unique<Library>())
{
    // The constructor does not report a failure; the null library makes loadFace fail, and
    // rasterize then gives nothing.
    if (FT_Init_FreeType(&m_library->library) != 0)
        m_library->library = nullptr;
}

FreeTypeRasterizer::~FreeTypeRasterizer() = default;

// Tries the remembered names, then a path, then the catalogue, and last the default file. The
// answer is remembered even when it is the default.
std::string FreeTypeRasterizer::fontFileFor(const std::string &faceName)
{
    if (const auto known = m_fileByName.find(faceName); known != m_fileByName.end())
        return known->second;
    std::error_code error;
    std::string file;
    // The slash is required, so a bare name never picks up a file in the working directory. A path
    // that is no regular file goes on to the catalogue.
    if (faceName.find('/') != std::string::npos && std::filesystem::is_regular_file(faceName, error)) {
        file = faceName;
    } else {
        if (!m_catalogued && m_library->library) {
            // Set before the scan, so a missing or empty folder is not searched again for every
            // new name.
            m_catalogued = true;
            std::vector<std::filesystem::path> files;
            for (auto it = std::filesystem::recursive_directory_iterator(m_settings.fontFolder, error);
                 !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
                if (it->is_regular_file(error) && isFontFile(it->path()))
                    files.push_back(it->path());
            // Directory order is unspecified; sorting makes the choice between files with the same
            // names repeatable.
            std::sort(files.begin(), files.end());
            std::map<std::string, bool> regularFamily;
            for (const auto &path : files) {
                FT_Face face = nullptr;
                if (FT_New_Face(m_library->library, path.c_str(), 0, &face) != 0)
                    continue;
                const std::string family = face->family_name ? face->family_name : "";
                const std::string style = face->style_name ? face->style_name : "";
                // Both names are already copied into strings, since the face owns the originals.
                FT_Done_Face(face);
                if (family.empty())
                    continue;
                m_catalogue.emplace(lowerCase(family + " " + style), path.string());
                // A family name alone picks its regular face, else the first one found.
                const std::string key = lowerCase(family);
                // DejaVuSans-Bold.ttf sorts before DejaVuSans.ttf, so "dejavu sans" first points
                // to the bold file and moves to the regular one when that is reached. Later
                // regular faces no longer replace it.
                if (!m_catalogue.contains(key) || (isRegularStyle(style) && !regularFamily[key])) {
                    m_catalogue[key] = path.string();
                    regularFamily[key] = isRegularStyle(style);
                }
            }
        }
        const auto found = m_catalogue.find(lowerCase(faceName));
        file = found != m_catalogue.end() ? found->second : m_settings.defaultFontFile;
    }
    m_fileByName[faceName] = file;
    return file;
}

// Keeps one face open at a time and reuses it while the file stays the same. After a failure no
// face is open and m_faceFile is empty, so the next call tries again.
bool FreeTypeRasterizer::loadFace(const std::string &file)
{
    if (m_library->face && m_faceFile == file)
        return true;
    if (m_library->face) {
        FT_Done_Face(m_library->face);
        m_library->face = nullptr;
        m_faceFile.clear();
    }
    if (!m_library->library || FT_New_Face(m_library->library, file.c_str(), 0, &m_library->face) != 0) {
        m_library->face = nullptr;
        return false;
    }
    m_faceFile = file;
    return true;
}

std::optional<GlyphBitmap> FreeTypeRasterizer::rasterize(char32_t character, int cellSize, const std::string &fontName)
{
    // A file that was found but cannot be opened still leaves the default font to draw with.
    if (!loadFace(fontFileFor(fontName)) && !loadFace(m_settings.defaultFontFile))
        return std::nullopt;
    FT_Face face = m_library->face;
    // Fonts with only fixed bitmaps have no outlines to scale to the sizes below.
    if (!FT_IS_SCALABLE(face))
        return std::nullopt;

    // Sized as the terminals' Windows fonts are: by the height from ascent to descent and by
    // the average character width.
    const bool small = cellSize < 24;
    const int height = small ? 14 : 26;
    const int averageWidth = small ? 6 : 12;
    // The descender is normally negative, so subtracting it adds the part below the baseline.
    const FT_Fixed yScale = scaleFor(height, face->ascender - face->descender);
    FT_Fixed xScale = yScale;
    const auto *os2 = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // FreeType marks a missing OS/2 table with version 0xFFFF. Without a usable average width the
    // vertical scale serves both directions and keeps the font's proportions.
    if (os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0)
        xScale = scaleFor(averageWidth, os2->xAvgCharWidth);
    FT_Size_RequestRec request{};
    // This request type takes the two scales as they are, which lets width and height be scaled
    // independently.
    request.type = FT_SIZE_REQUEST_TYPE_SCALES;
    request.width = xScale;
    request.height = yScale;
    if (FT_Request_Size(face, &request) != 0)
        return std::nullopt;

    const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(character));
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
        return std::nullopt;
    const FT_Bitmap &bitmap = face->glyph->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO)
        return std::nullopt;

    GlyphBitmap glyph;
    // A character without ink is a success with an empty bitmap, unlike the failures above.
    if (bitmap.width == 0 || bitmap.rows == 0)
        return glyph;
    // Each row is stored in one 32-bit value, so columns beyond 32 are dropped.
    glyph.width = static_cast<int>(std::min(bitmap.width, 32U));
    glyph.height = static_cast<int>(bitmap.rows);
    const int rowBytes = std::min((glyph.width + 7) / 8, 4);
    // Clears padding bits to the right of the ink: width 10 gives 0xFFC00000. Width 32 is handled
    // apart because shifting a 32-bit value by 32 is undefined.
    const std::uint32_t mask = glyph.width >= 32 ? 0xFFFFFFFFU : ~(0xFFFFFFFFU >> glyph.width);
    for (int y = 0; y < glyph.height; ++y) {
        // Rows are pitch bytes apart, which can be more than the bytes the width needs.
        const unsigned char *row = bitmap.buffer + static_cast<long>(y) * bitmap.pitch;
        std::uint32_t bits = 0;
        for (int i = 0; i < rowBytes; ++i)
            bits |= static_cast<std::uint32_t>(row[i]) << (24 - 8 * i);
        glyph.rows.push_back(bits & mask);
    }
    return glyph;
}

} // namespace velmor::glyphs
