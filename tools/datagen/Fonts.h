#pragma once
#include <string>

namespace DataGen {

/// One bitmap font: a descriptor in the font folder and its glyph sheets.
struct FontSpec {
    std::string mStringId;  // FONT_...
    std::string mFace;      // file name of the DejaVu face
    int         mPixelSize;
    int         mOutline;   // outline radius in pixels; 0 for none
    int         mShadow;    // drop-shadow offset in pixels; 0 for none
};

/// The spec of a font resource; false for one the generator does not know.
bool FindFontSpec(const std::string& stringId, FontSpec* spec);

/// Renders the font's glyph sheets and writes its descriptor as
/// folder/<stem>.txt; returns the descriptor's file name relative to the
/// folder, or "" with error set.
std::string WriteFont(const FontSpec& spec, const std::string& fontFolder, const std::string& folder,
                      std::string* error);

} // namespace DataGen
