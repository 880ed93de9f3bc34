/*
 * Tests whether a stone lies under a turned rectangle by turning the stone's centre back instead
 * of the rectangle. SetCollBox must run before the test, since the rotation is about its centre.
 */
#include "game/engine/CCollisionBox.h"

#include <algorithm>
#include <cmath>

namespace Talvo {

namespace {

// Covers come from designer files: a far-off number must not overflow.
int Truncate(double value)
{
    return static_cast<int>(std::clamp(value, -2147483648.0, 2147483647.0));
}

} // namespace

void CCollisionBox::SetCollBox(int x, int y, int width, int height)
{
    mRect = TRect<int>(x, y, width, height);
    mCenter = TPoint<double>(static_cast<double>(x) + width / 2, static_cast<double>(y) + height / 2);
}

void CCollisionBox::SetRot(float angle)
{
    mCos = std::cos(angle);
    mSin = std::sin(angle);
    // Cosine is the same for both directions, so turning back only flips the sine.
    mCosBack = std::cos(angle);
    mSinBack = std::sin(-angle);
}

bool CCollisionBox::IsInCollBox(int x, int y) const
{
    const double dx = x - mCenter.mX;
    const double dy = y - mCenter.mY;
    const float rx = static_cast<float>(dx * mCosBack - dy * mSinBack);
    const int ry = Truncate(dx * mSinBack + dy * mCosBack);
    const float px = static_cast<float>(Truncate(mCenter.mX + rx));
    const float py = static_cast<float>(Truncate(mCenter.mY + ry));
    const float left = static_cast<float>(mRect.mX);
    const float top = static_cast<float>(mRect.mY);
    // Strict comparison, unturned: a rectangle from x = 100, 50 wide, covers a centre at 165 (150
    // > 149) but not at 166.
    return px + 16 > left && left + static_cast<float>(mRect.mWidth) > px - 16 && py + 16 > top &&
           top + static_cast<float>(mRect.mHeight) > py - 16;
}

} // namespace Talvo
