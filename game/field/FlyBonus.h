#pragma once
#include "game/field/CPowerBonus.h"  // base class
#include "talvoappframework/core/TPoint.h"

#include <cstdint>

namespace Talvo {

/// A bonus-round icon flying on a curve from a shattered obelisk to its
/// place in the counter grid (kinds 0..2) or to the score (kind 3).
class FlyBonus : public CPowerBonus {
public:
    /// Copies `icon`; the curve bends a quarter turn off the straight line,
    /// and the flight takes distance / 6 ticks.
    FlyBonus(const CPowerBonus& icon, TPoint<double> start, TPoint<double> end, int kind);

    TPoint<double> mStart;
    TPoint<double> mEnd;
    TPoint<double> mControl;
    int32_t        mKind = 0;
    float          mProgress = 0;  // 0..1
    float          mSpeed = 0;     // progress per 100 ticks
};

} // namespace Talvo
