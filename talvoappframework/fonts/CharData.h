#pragma once
#include "talvoappframework/core/TPoint.h"
#include "talvoappframework/core/TRect.h"

#include <map>

namespace Talvo {

/// One glyph of a font layer. A plain record, copied member by member.
class CharData {
public:
    TRect<int>            mImageRect;       // in the layer image
    TPoint<int>           mOffset;          // from the pen position
    // Extra advance before the keyed following character. Stored for the
    // descriptors that give it; measuring and drawing do not apply it.
    std::map<wchar_t, int> mKerningOffsets;
    int                   mWidth = 0;       // advance in pixels
    int                   mOrder = 0;       // added to the layer's base order
};

} // namespace Talvo
