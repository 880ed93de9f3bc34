#pragma once
#include "talvoappframework/core/TPoint.h"

#include <cstdint>

namespace Talvo {

class Graphics;

/// The spinning icon of a caught progress boost on its way to the end of
/// the top bar's fill. A flight takes 100 ticks.
class FlyingAddBonus {
public:
    FlyingAddBonus(TPoint<double> start, TPoint<double> end);

    void UpdateF(float dt);
    void Draw(Graphics* g);
    /// Where the icon is drawn now: eased along the line with a sideways sway.
    TPoint<double> Position() const;

    TPoint<double> mStart;
    TPoint<double> mEnd;
    float          mProgress = 0;
    float          mFrameTimer = 0;
    uint16_t       mFrame = 0;
};

} // namespace Talvo
