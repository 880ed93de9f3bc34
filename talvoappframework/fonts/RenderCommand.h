#pragma once
#include "talvoappframework/core/Color.h"
#include "talvoappframework/core/TRect.h"

namespace Talvo {

class Image;

/// One queued glyph draw of an image font, in a draw-order bucket.
class RenderCommand {
public:
    Image*         mImage = nullptr;  // borrowed; may be null
    int            mDestX = 0;
    int            mDestY = 0;
    TRect<int>     mSrcRect;
    int            mDrawMode = -1;    // -1 keeps the context's mode
    Color          mColor;
    RenderCommand* mNext = nullptr;   // next of the same bucket
};

} // namespace Talvo
