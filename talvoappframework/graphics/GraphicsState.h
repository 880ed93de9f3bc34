#pragma once
#include "talvoappframework/core/Color.h"  // mColor is held by value
#include "talvoappframework/core/TRect.h"  // mClipRect is held by value

namespace Talvo {

class Font;
class Image;

/// The saved part of a drawing context. A plain record, copied field by
/// field; the context fills every field when it is made.
class GraphicsState {
public:
    GraphicsState() = default;
    GraphicsState(const GraphicsState&) = default;
    GraphicsState& operator=(const GraphicsState&) = default;

    void CopyStateFrom(const GraphicsState* state);

    /// The 0 × 0 image, drawing nothing, of every context made without one.
    static Image mStaticImage;

    Image*     mDestImage = nullptr;  // borrowed
    float      mTransX = 0.0f;
    float      mTransY = 0.0f;
    float      mScaleX = 1.0f;        // applied only by the integer-position image draws
    float      mScaleY = 1.0f;
    float      mScaleOrigX = 0.0f;    // destination pixels, translation included
    float      mScaleOrigY = 0.0f;
    TRect<int> mClipRect;
    Color      mColor;
    Font*      mFont = nullptr;       // borrowed
    int        mDrawMode = 0;
    bool       mColorizeImages = false;
    bool       mFastStretch = false;
    bool       mWriteColoredString = true;
    bool       mLinearBlend = false;
    bool       mIs3D = false;
};

} // namespace Talvo
