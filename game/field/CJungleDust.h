#pragma once
#include "game/engine/TObject.h"  // base class
#include "talvoappframework/core/TRect.h"

namespace Talvo {

/// A drifting mote that fades in and out and, after mMaxCycles fades,
/// respawns somewhere in its area with new random speed and scale. The
/// creator fills in the ranges and bases after construction.
class CJungleDust : public TObject {
public:
    CJungleDust(const TRect<int>& area, int imageId);

    void ResizeMiniLevel(float factor) override;
    void UpdateF(float dt) override;
    void Draw(Graphics* g) override;

    TRect<int> mArea;
    int   mCycles = 0;
    int   mSpeedXRange = 0;
    int   mSpeedYRange = 0;
    float mSpeedXBase = 0;
    float mSpeedYBase = 0;
    float mScaleBase = 0;
    int   mScaleRange = 0;
    bool  mAdditive = false;
    int   mMaxCycles = 5;

protected:
    /// Draws with the given alpha through the shared transform.
    void DrawFaded(Graphics* g, int alpha);
    void PlaceInArea();
};

} // namespace Talvo
