#pragma once
#include "talvoappframework/core/TPoint.h"
#include "talvoappframework/core/TRect.h"

namespace Talvo {

/// A cover over a path (a log, a cave): stones under it are neither aimed
/// at nor hit. A rectangle, optionally turned about its centre.
class CCollisionBox {
public:
    /// Sets the rectangle and its centre (integer halves); keeps the rotation.
    void SetCollBox(int x, int y, int width, int height);
    /// Turns the rectangle by `angle` radians about its centre.
    void SetRot(float angle);
    /// Whether a stone centred at (x, y) lies under the cover: the point
    /// turned back into the rectangle's frame, tested against the rectangle
    /// grown by a stone's radius (16) on every side, strictly.
    bool IsInCollBox(int x, int y) const;

    TPoint<double> mCenter;
    TRect<int>     mRect;
    float          mCos = 1;
    float          mSin = 0;
    float          mCosBack = 1;
    float          mSinBack = 0;
};

} // namespace Talvo
