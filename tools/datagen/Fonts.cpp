/*
 * Turns a TrueType face into a bitmap font: PNG glyph sheets and a text descriptor that tells how
 * to draw from them. WriteFont renders the printable characters with FreeType, places them in one
 * row of cells, writes a plain sheet and, if wanted, an outline sheet, then describes them as
 * stacked layers. The sheets share one cell layout, so the same rectangles and offsets serve each
 * layer. FindFontSpec supplies the settings for a known font id.
 */
#include "tools/datagen/Fonts.h"

#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <fstream>
#include <vector>

namespace DataGen {

namespace {

// The printable ASCII range: every text the screens write.
constexpr int kFirstChar = 32;
// Both ends are included, so there are up to 95 glyphs.
constexpr int kLastChar = 126;

// One rendered character: its metrics and coverage are copied from FreeType, and its cell is
// assigned later, once the padding is known.
struct Glyph {
    int                  mCode = 0;
    int                  mAdvance = 0;
    int                  mLeft = 0;  // bitmap offset from the pen
    int                  mTop = 0;   // bitmap rows above the baseline
    int                  mWidth = 0;
    int                  mHeight = 0;
    // One byte per pixel, row after row with no gap between rows, so pixel x, y is at y * mWidth +
    // x.
    std::vector<uint8_t> mCoverage;
    int                  mCellX = 0;  // where its cell starts on the sheets
    int                  mCellW = 0;
};

// Gives the base of the file names, so "FONT_STAT_NUM" becomes "stat_num". The id must have at
// least five characters, or substr throws.
std::string Stem(const std::string& stringId)
{
    std::string stem = stringId.substr(5);  // after "FONT_"
    for (char& c : stem)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return stem;
}

// The parser drops quote characters when it unquotes, so the apostrophe goes
// in double quotes; a backslash escapes itself.
std::string Quoted(int code)
{
    if (code == '\'')
        return "\"'\"";
    if (code == '\\')
        return "'\\\\'";
    return std::string("'") + static_cast<char>(code) + "'";
}

bool WriteUtf16(const std::string& path, const std::string& text)
{
    // The two bytes are the little-endian byte order mark. Each character is then written with a
    // zero high byte, which is right for ASCII text alone.
    std::string bytes = "\xFF\xFE";
    for (char c : text) {
        bytes += c;
        bytes += '\0';
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

/// One sheet: white coverage (optionally dilated by radius) as alpha.
bool WriteSheet(const std::string& path, const std::vector<Glyph>& glyphs, int width, int height, int pad, int ascent,
                int radius)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // Cairo wants pending drawing flushed before the pixels are touched directly, and the surface
    // marked dirty afterwards.
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (const Glyph& g : glyphs) {
        const int ox = g.mCellX + pad;
        // The baseline lies pad + ascent rows down in every cell, and mTop counts upwards from it,
        // so glyphs of different heights line up.
        const int oy = pad + ascent - g.mTop;
        // The loops go radius pixels beyond the bitmap because the outline grows past the glyph on
        // all sides.
        for (int y = -radius; y < g.mHeight + radius; ++y)
            for (int x = -radius; x < g.mWidth + radius; ++x) {
                int a = 0;
                for (int dy = -radius; dy <= radius; ++dy)
                    for (int dx = -radius; dx <= radius; ++dx) {
                        // Limits the search to a rounded disc. For radius 2 the bound is 6, so (2,
                        // 1) with 5 counts and (2, 2) with 8 does not. With radius 0 just the
                        // pixel itself is left.
                        if (dx * dx + dy * dy > radius * radius + radius)
                            continue;
                        const int sx = x + dx, sy = y + dy;
                        // Each pixel takes the strongest coverage within reach, which thickens the
                        // glyph while keeping its soft edge.
                        if (sx >= 0 && sy >= 0 && sx < g.mWidth && sy < g.mHeight)
                            a = std::max(a, static_cast<int>(g.mCoverage[sy * g.mWidth + sx]));
                    }
                const int px = ox + x, py = oy + y;
                if (a == 0 || px < 0 || py < 0 || px >= width || py >= height)
                    continue;
                // Premultiplied: white at coverage a, black for the outline.
                const uint32_t c = radius > 0 ? 0u : static_cast<uint32_t>(a) * 0x010101u;
                // Pixels are 32-bit values with alpha on top. Coverage 128 gives 0x80808080 on the
                // plain sheet and 0x80000000 on the outline sheet.
                reinterpret_cast<uint32_t*>(data + py * stride)[px] = (static_cast<uint32_t>(a) << 24) | c;
            }
    }
    cairo_surface_mark_dirty(s);
    const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

std::string Layer(const std::string& name, const std::string& image, const std::vector<Glyph>& glyphs, int cellH,
                  int pad, int ascent, int height, int dx, int dy, const std::string& colour, int order)
{
    // The four lists are built in the same glyph order, since the descriptor pairs them with the
    // characters by position.
    std::string chars, rects, widths, offsets;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& g = glyphs[i];
        const std::string sep = i == 0 ? "" : ", ";
        chars += sep + Quoted(g.mCode);
        rects += sep + "(" + std::to_string(g.mCellX) + ", 0, " + std::to_string(g.mCellW) + ", " + std::to_string(cellH) + ")";
        widths += sep + std::to_string(g.mAdvance);
        // Subtracting the padding puts the glyph back where it would stand without the empty
        // border of its cell.
        offsets += sep + "(" + std::to_string(g.mLeft - pad) + ", " + std::to_string(-pad) + ")";
    }
    std::string d;
    d += "CreateLayer " + name + ";\n";
    d += "LayerSetImage " + name + " '" + image + "';\n";
    d += "LayerSetImageMap " + name + " (" + chars + ") (" + rects + ");\n";
    d += "LayerSetCharWidths " + name + " (" + chars + ") (" + widths + ");\n";
    d += "LayerSetCharOffsets " + name + " (" + chars + ") (" + offsets + ");\n";
    d += "LayerSetAscent " + name + " " + std::to_string(ascent) + ";\n";
    d += "LayerSetHeight " + name + " " + std::to_string(height) + ";\n";
    if (dx != 0 || dy != 0)
        d += "LayerSetOffset " + name + " (" + std::to_string(dx) + ", " + std::to_string(dy) + ");\n";
    if (!colour.empty())
        d += "LayerSetColorMult " + name + " " + colour + ";\n";
    d += "LayerSetBaseOrder " + name + " " + std::to_string(order) + ";\n";
    return d;
}

} // namespace

bool FindFontSpec(const std::string& stringId, FontSpec* spec)
{
    static const FontSpec fonts[] = {
        {"FONT_DEFAULT", "DejaVuSans-Bold.ttf", 14, 0, 1},
        {"FONT_STAT_CHAR", "DejaVuSans-Bold.ttf", 16, 2, 0},
        {"FONT_STAT_NUM", "DejaVuSans-Bold.ttf", 22, 2, 2},
        {"FONT_START_LEVEL", "DejaVuSerif-Bold.ttf", 36, 3, 3},
        {"FONT_BONUS_POINTS", "DejaVuSans-Bold.ttf", 18, 2, 0},
    };
    // The id must match exactly, case included. When nothing matches, *spec is left as it was.
    for (const FontSpec& f : fonts)
        if (f.mStringId == stringId) {
            *spec = f;
            return true;
        }
    return false;
}

// Returns the descriptor's file name without the folder, or an empty string with *error set.
std::string WriteFont(const FontSpec& spec, const std::string& fontFolder, const std::string& folder, std::string* error)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        *error = "FreeType did not start";
        return "";
    }
    const std::string facePath = fontFolder + "/" + spec.mFace;
    // Closing the library also frees a face that opened but would not take the size.
    if (FT_New_Face(library, facePath.c_str(), 0, &face) != 0 || FT_Set_Pixel_Sizes(face, 0, spec.mPixelSize) != 0) {
        *error = facePath + ": face did not load";
        FT_Done_FreeType(library);
        return "";
    }
    // FreeType measures in 64ths of a pixel, and adding 63 rounds up: 909 is 14.2 pixels and
    // becomes 15. The descender is negative below the baseline, so it is negated first.
    const int ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    const int descent = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
    std::vector<Glyph> glyphs;
    for (int code = kFirstChar; code <= kLastChar; ++code) {
        // A character that does not load is skipped and so is missing from the sheets and the
        // lists alike.
        if (FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0)
            continue;
        const FT_GlyphSlot slot = face->glyph;
        Glyph g;
        g.mCode = code;
        // Adding 32 rounds to the nearest pixel. Outlined fonts get one pixel more so that
        // neighbouring outlines are less crowded.
        g.mAdvance = static_cast<int>((slot->advance.x + 32) >> 6) + (spec.mOutline > 0 ? 1 : 0);
        g.mLeft = slot->bitmap_left;
        g.mTop = slot->bitmap_top;
        g.mWidth = static_cast<int>(slot->bitmap.width);
        g.mHeight = static_cast<int>(slot->bitmap.rows);
        g.mCoverage.resize(static_cast<size_t>(g.mWidth) * g.mHeight);
        // The slot is reused by the next load, so the pixels are copied out. Rows are stepped by
        // pitch, which can be larger than the width.
        for (int y = 0; y < g.mHeight; ++y)
            for (int x = 0; x < g.mWidth; ++x)
                g.mCoverage[y * g.mWidth + x] = slot->bitmap.buffer[y * slot->bitmap.pitch + x];
        glyphs.push_back(std::move(g));
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    // The border holds the outline plus one clear pixel, so glyphs cannot bleed into the next
    // cell. An outline of 2 gives a border of 3.
    const int pad = spec.mOutline + 1;
    const int cellH = ascent + descent + 2 * pad;
    int x = 0;
    for (Glyph& g : glyphs) {
        g.mCellX = x;
        // A space has no bitmap, so its width counts as 1; with a border of 3 its cell is 7 pixels
        // wide.
        g.mCellW = std::max(g.mWidth, 1) + 2 * pad;
        x += g.mCellW;
    }
    const std::string stem = Stem(spec.mStringId);
    const std::string mainImage = stem + ".png";
    const std::string outlineImage = stem + "_outline.png";
    if (!WriteSheet(folder + "/" + mainImage, glyphs, x, cellH, pad, ascent, 0) ||
        (spec.mOutline > 0 && !WriteSheet(folder + "/" + outlineImage, glyphs, x, cellH, pad, ascent, spec.mOutline))) {
        *error = folder + ": glyph sheet not written";
        return "";
    }
    const int height = ascent + descent;
    std::string d = "# " + spec.mStringId + ": DejaVu " + spec.mFace + " at " + std::to_string(spec.mPixelSize) + " pixels\n";
    // Drawn back to front: shadow, outline, then the glyphs in the text colour.
    if (spec.mShadow > 0)
        d += Layer("Shadow", spec.mOutline > 0 ? outlineImage : mainImage, glyphs, cellH, pad, ascent, height, spec.mShadow,
                   spec.mShadow, "(0, 0, 0, 0.55)", -2);
    // The shadow layer above reuses this outline image when there is one, so it falls from the
    // thickened shape.
    if (spec.mOutline > 0)
        d += Layer("Outline", outlineImage, glyphs, cellH, pad, ascent, height, 0, 0, "", -1);
    d += Layer("Main", mainImage, glyphs, cellH, pad, ascent, height, 0, 0, "", 0);
    d += "SetDefaultPointSize " + std::to_string(spec.mPixelSize) + ";\n";
    const std::string descriptor = stem + ".txt";
    if (!WriteUtf16(folder + "/" + descriptor, d)) {
        *error = folder + "/" + descriptor + ": not written";
        return "";
    }
    return descriptor;
}

} // namespace DataGen
