#pragma once
#include "game/engine/TObject.h"  // base class
#include "talvoappframework/core/Color.h"
#include "talvoappframework/core/TPoint.h"

#include <cstdint>

namespace Talvo {

/// The aim: the beam between the launcher and the focus stone, the lowest
/// stone in the launcher's column. The level controller finds the focus and
/// places the beam; the aim animates its arrows and the looks of a held
/// powerup, and draws both beams.
class CMagnet : public TObject {
public:
    // Powerup looks of mPowerMode.
    static constexpr int kNoPower = -1;
    static constexpr int kSpear = 1;
    static constexpr int kFireball = 2;
    static constexpr int kLightning = 3;
    static constexpr int kColourCloud = 4;

    CMagnet();

    bool GetStatus() const { return mStatus; }
    void EnableMagnet() { mStatus = true; }
    void DisableMagnet() { mStatus = false; }
    void SetNrFocusBall(unsigned count) { mNrFocusBall = static_cast<int>(count); }
    /// The look of the held stone by its image id; the current look again
    /// changes nothing.
    void SetPower(int kind);
    void UpdateF(float dt) override;
    /// Advances the arrow animation.
    void Update();
    /// The beam rising from a held stone of `kind` (53 multicolour, -1 white).
    void DrawArrowUp(Graphics* g, TPoint<double>* start, TPoint<double>* end, int kind);
    /// The beam of arrows pointing down at the focus stone of `kind`.
    void DrawArrowDown(Graphics* g, TPoint<double>* start, TPoint<double>* end, int kind);

    /// The colour-cloud rings restart past this growth.
    float CloudRingLimit() const;

    int16_t        mAlpha = 255;
    int            mShownKind = -1;
    float          mAimY = 0;
    TPoint<double> mBeamStart;
    TPoint<double> mBeamEnd;
    int            mFocusKind = -1;
    int            mPowerMode = kNoPower;
    float          mAimSpeed = 0;
    int            mSpearQuarters = 0;
    float          mSpearAngle = 0;
    float          mFireballAngle = 0;
    float          mFireballRadius = 0;
    int            mLightningVariant = 0;
    float          mLightningTimer = 0;
    float          mCloudSize = 0;
    float          mCloudRings[3] = {};
    Color          mColor;
    int            mRainbowPhase = 0;
    int            mNrFocusBall = -1;
    int            mAnimFrame = 0;
    int            mAnimTick = 0;
    bool           mStatus = true;
};

} // namespace Talvo
