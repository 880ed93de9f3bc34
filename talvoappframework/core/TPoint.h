/*
 * Holds an x and y pair of type T and adds pairs component by component.
 */
#pragma once

namespace Talvo {

template <typename T>
class TPoint {
public:
    TPoint() : mX(0), mY(0) {}
    TPoint(T x, T y) : mX(x), mY(y) {}

    TPoint operator+(const TPoint& other) const { return TPoint(mX + other.mX, mY + other.mY); }

    T mX;
    T mY;
};

} // namespace Talvo
