#pragma once
#include "game/engine/TObject.h"  // base class

namespace Talvo {

/// A stone of the meteor shower falling to its target height while its
/// shadow slides in from the right edge.
class CMeteor : public TObject {
public:
    CMeteor(float x, float y, float targetY);

    void UpdateF(float dt) override;
    void Draw(Graphics* g) override;

    int  mSteps = 0;  // -1 once landed
    bool mDropSound = true;
    int  mStartX = 0;
    int  mTargetY = 0;
    int  mShadowX = 0;
    int  mShadowSpeed = 0;
};

} // namespace Talvo
