#pragma once
#include "game/engine/TObject.h"  // base class

namespace Talvo {

/// A powerup icon that swells once from 1 to 1.5 and back when pulsing.
class CPowerBonus : public TObject {
public:
    CPowerBonus();
    CPowerBonus(float x, float y, int imageId);

    void ResetParameters();
    void UpdateF(float dt) override;
    void Draw(Graphics* g) override;

    bool  mPulse = true;
    float mPulsePhase = 0;  // 0..2
};

} // namespace Talvo
