#pragma once
#include "game/engine/TObject.h"     // base class
#include "game/field/CPowerBonus.h"  // mBonus is embedded
#include "talvoappframework/core/Color.h"

namespace Talvo {

/// An obelisk of the bonus round: rises in steps, stands shown with its
/// powerup icon for a while, then sinks and comes back with a new powerup.
/// The bonus round sets and reads its flags.
class CMonolit : public TObject {
public:
    static constexpr float kFullyShown = 0.78f;

    CMonolit();

    void SetPowerID(int powerId);
    void SetMonolitColor(int ballImageId);
    bool IsMaxShowed() const { return mShown == kFullyShown; }
    void UpdateF(float dt) override;
    /// Only the icon's update, for a shown obelisk held still.
    void UpdateFA(float dt);
    /// Whether a flying stone's top-left (x, y) hits the shown obelisk.
    bool IsInCollision(float x, float y) const;
    void Draw(Graphics* g) override;

    bool        mActive = false;
    bool        mRising = true;
    bool        mHit = false;
    bool        mHidden = false;
    bool        mCanSink = true;
    float       mShown = 0;
    float       mTopHeight = 0;
    float       mShowTimer = 0;
    int         mPowerId = 0;
    float       mRiseSpeed = 0.1f;
    int         mColor = 0;
    bool        mTimedOut = false;
    int         mHitMargin = 10;
    bool        mTimed = true;
    CPowerBonus mBonus;
    Color       mTint;
};

} // namespace Talvo
