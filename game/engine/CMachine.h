#pragma once
#include "game/engine/TObject.h"  // base class

namespace Talvo {

/// The launcher: the dinosaur at the bottom of the play field that carries
/// the taken stone, crouches to shoot, walks with the mouse and glows with
/// a sun. The level controller and the play field write its flags.
class CMachine : public TObject {
public:
    struct Flash {
        float mTimer = 0;  // ticks left
        float mSpin = 0;
        float mAngle = 0;  // radians
        float mAlpha = 0;  // 0..1
    };

    CMachine(float x, float y);

    bool GetStatus() const { return mStatus; }
    void EnableMachine() { mStatus = true; }
    void DisableMachine() { mStatus = false; }

    void UpdateF(float dt) override;
    void DrawMachine(Graphics* g);
    void DrawHead(Graphics* g);
    void DrawHeadSun(Graphics* g, bool withFlashes);

    bool  mBallArriving = true;
    bool  mHolding = false;
    bool  mFiring = false;
    bool  mMoving = false;
    int   mCrouchFrame = 0;
    float mLastX = 0;
    bool  mMovingLeft = false;
    bool  mMovingRight = false;
    int   mWalkFrameLeft = 0;
    int   mWalkFrameRight = 0;
    bool  mBallSeated = false;
    Flash mFlashes[3];
    bool  mStatus = true;
    float mCrouchTimer = 0;
    float mWalkTimer = 0;
};

} // namespace Talvo
