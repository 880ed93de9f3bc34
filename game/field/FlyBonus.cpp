/*
 * Sets up a flight's speed and curve from its two end points.
 */
#include "game/field/FlyBonus.h"

#include <cmath>

namespace Talvo {

FlyBonus::FlyBonus(const CPowerBonus& icon, TPoint<double> start, TPoint<double> end, int kind)
    : CPowerBonus(icon), mStart(start), mEnd(end), mKind(kind)
{
    double d = std::hypot(end.mX - start.mX, end.mY - start.mY);
    // Keeps the division below valid when start and end coincide.
    if (d <= 0)
        d = 1;
    mSpeed = static_cast<float>(600 / d);
    const double midX = (start.mX + end.mX) / 2;
    const double midY = (start.mY + end.mY) / 2;
    // From (0, 0) to (100, 0) the control point is (50, -50) and the speed 6.
    mControl = TPoint<double>(midX - (start.mY - end.mY) / 2, midY + (start.mX - end.mX) / 2);
}

} // namespace Talvo
