/*
 * Draws a skull in two passes and eases its mouth open and shut. UpdateF moves mOpenValue towards
 * the end that mOpen asks for, and Draw turns it into one of six mouth images. With bottom set,
 * Draw paints just the lower piece of the frame and returns; the other call paints the rest and
 * then the mouth, so a caller can draw something between the two.
 */
#include "game/field/CSkullOfDoom.h"

#include "game/res/Res.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"

#include <algorithm>

namespace Talvo {

namespace {

constexpr int kMouthFirst = 231;  // IMAGE_DOOMSKULL_UP_0..5

TRect<int> Scaled(float x, float y, float w, float h)
{
    return TRect<int>(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h));
}

} // namespace

void CSkullOfDoom::UpdateF(float dt)
{
    // A full opening or closing takes 50 ticks, and a change of mOpen midway turns back from the
    // current value.
    if (mOpen)
        mOpenValue = std::min(1.0f, mOpenValue + dt / 50);
    else
        mOpenValue = std::max(0.0f, mOpenValue - dt / 50);
}

void CSkullOfDoom::Draw(Graphics* g, bool bottom)
{
    const float x = mPosX + static_cast<float>(g->mImageOffsetX);
    const float y = mPosY + static_cast<float>(g->mImageOffsetY);
    const float s = mScale;
    Image* pieces = IMAGE_DOOMSKULL_BOTTOM;
    if (bottom) {
        if (pieces != nullptr) {
            // Both layouts cover x - 33 to x + 150 at scale 1. Unmirrored, the strip 60 wide comes
            // first and this piece starts at x + 27; mirrored, this piece comes first and the
            // strip starts at x + 90.
            const float left = mMirrored ? x - 33 * s : x + 27 * s;
            g->DrawImageMirror(pieces, Scaled(left, y + 52 * s, 123 * s, 95 * s), TRect<int>(60, 60, 123, 95),
                               mMirrored);
        }
        return;
    }
    // A value of 0.5 gives frame 2, and frame 5 appears only at fully open. The clamp keeps the
    // image number below within the six mouths.
    mFrame = std::clamp(static_cast<int>(5 * mOpenValue), 0, 5);
    if (pieces != nullptr) {
        if (mMirrored) {
            g->DrawImageMirror(pieces, Scaled(x + 90 * s, y - 8 * s, 60 * s, 155 * s), TRect<int>(0, 0, 60, 155), true);
            g->DrawImageMirror(pieces, Scaled(x - 33 * s, y - 8 * s, 123 * s, 60 * s), TRect<int>(60, 0, 123, 60),
                               true);
        } else {
            g->DrawImageMirror(pieces, Scaled(x - 33 * s, y - 8 * s, 60 * s, 155 * s), TRect<int>(0, 0, 60, 155),
                               false);
            g->DrawImageMirror(pieces, Scaled(x + 27 * s, y - 8 * s, 123 * s, 60 * s), TRect<int>(60, 0, 123, 60),
                               false);
        }
    }
    Image* mouth = GetImageById(kMouthFirst + mFrame);
    if (mouth == nullptr)
        return;
    // The mouth takes the size of the skull's own image; without one, its own.
    const Image* sized = mImage != nullptr ? mImage : mouth;
    const float w = static_cast<float>(sized->mWidth);
    const float h = static_cast<float>(sized->mHeight);
    const float k = mMirrored ? -3.0f : 7.0f;
    g->DrawImageMirror(mouth, Scaled(x + k * s, y + 26 * s, s * w, s * h), TRect<int>(0, 0, sized->mWidth, sized->mHeight),
                       mMirrored);
}

} // namespace Talvo
