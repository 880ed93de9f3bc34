#include "game/engine/CCollisionBox.h"

#include <cmath>

namespace Talvo {

void CCollisionBox::SetCollBox(int x, int y, int width, int height)
{
    mRect = TRect<int>(x, y, width, height);
    mCenter = TPoint<double>(x + width / 2, y + height / 2);
}

void CCollisionBox::SetRot(float angle)
{
    mCos = std::cos(angle);
    mSin = std::sin(angle);
    mCosBack = std::cos(angle);
    mSinBack = std::sin(-angle);
}

bool CCollisionBox::IsInCollBox(int x, int y) const
{
    const double dx = x - mCenter.mX;
    const double dy = y - mCenter.mY;
    const float rx = static_cast<float>(dx * mCosBack - dy * mSinBack);
    const int ry = static_cast<int>(dx * mSinBack + dy * mCosBack);
    const float px = static_cast<float>(static_cast<int>(mCenter.mX + rx));
    const float py = static_cast<float>(static_cast<int>(mCenter.mY + ry));
    const float left = static_cast<float>(mRect.mX);
    const float top = static_cast<float>(mRect.mY);
    return px + 16 > left && left + static_cast<float>(mRect.mWidth) > px - 16 && py + 16 > top &&
           top + static_cast<float>(mRect.mHeight) > py - 16;
}

} // namespace Talvo
