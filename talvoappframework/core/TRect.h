#pragma once
#include "talvoappframework/core/WinTypes.h"  // ToRECT returns it by value

#include <algorithm>
#include <cstdint>

namespace Talvo {

/// Half-open rectangle: the right (mX + mWidth) and bottom (mY + mHeight)
/// edges are outside. Negative sizes are stored as given, never normalised.
template <typename T>
class TRect {
public:
    TRect() : mX(0), mY(0), mWidth(0), mHeight(0) {}
    TRect(T x, T y, T width, T height) : mX(x), mY(y), mWidth(width), mHeight(height) {}

    bool Contains(T x, T y) const
    {
        return x >= mX && x < mX + mWidth && y >= mY && y < mY + mHeight;
    }

    /// Strict on all four sides: rectangles that only touch do not intersect.
    bool Intersects(const TRect& other) const
    {
        return mX < other.mX + other.mWidth && mY < other.mY + other.mHeight &&
               other.mX < mX + mWidth && other.mY < mY + mHeight;
    }

    /// Rectangles that only touch give a zero-width (or zero-height)
    /// rectangle on the shared edge; disjoint ones give (0, 0, 0, 0).
    TRect Intersection(const TRect& other) const
    {
        const T x1 = std::max(mX, other.mX);
        const T x2 = std::min(mX + mWidth, other.mX + other.mWidth);
        const T y1 = std::max(mY, other.mY);
        const T y2 = std::min(mY + mHeight, other.mY + other.mHeight);
        if (x2 - x1 < 0 || y2 - y1 < 0)
            return TRect();
        return TRect(x1, y1, x2 - x1, y2 - y1);
    }

    TRect& Offset(T dx, T dy)
    {
        mX += dx;
        mY += dy;
        return *this;
    }

    RECT ToRECT() const
    {
        RECT r;
        r.left = static_cast<int32_t>(mX);
        r.top = static_cast<int32_t>(mY);
        r.right = static_cast<int32_t>(mX + mWidth);
        r.bottom = static_cast<int32_t>(mY + mHeight);
        return r;
    }

    bool operator==(const TRect& other) const
    {
        return mX == other.mX && mY == other.mY && mWidth == other.mWidth &&
               mHeight == other.mHeight;
    }

    T mX;
    T mY;
    T mWidth;
    T mHeight;
};

} // namespace Talvo
