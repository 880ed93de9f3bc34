#pragma once
#include "talvoappframework/core/TRect.h"

#include <map>

namespace Talvo {

class FontLayer;
class Image;

/// One layer of a font description prepared for the font's current size:
/// the image its glyphs are drawn from and each glyph's rectangle in it.
class ActiveFontLayer {
public:
    ActiveFontLayer() = default;
    /// An owned scaled image is copied, so the copy's image is its own.
    ActiveFontLayer(const ActiveFontLayer& other);
    ActiveFontLayer& operator=(const ActiveFontLayer&) = delete;
    virtual ~ActiveFontLayer();

    FontLayer*                   mLayer = nullptr;   // borrowed from the description
    Image*                       mImage = nullptr;   // owned when mOwnsImage
    bool                         mOwnsImage = false;
    std::map<wchar_t, TRect<int>> mCharRects;
};

} // namespace Talvo
