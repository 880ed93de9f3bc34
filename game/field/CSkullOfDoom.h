#pragma once
#include "game/engine/TObject.h"  // base class

namespace Talvo {

/// The skull at the end of a path. Only its mouth moves: towards open or
/// closed at 1/50 per tick.
class CSkullOfDoom : public TObject {
public:
    CSkullOfDoom() = default;

    void UpdateF(float dt) override;
    using TObject::Draw;
    /// The jaw (bottom, drawn under the chains) or the head with its mouth.
    virtual void Draw(Graphics* g, bool bottom);
    void SetState(bool open) { mOpen = open; }

    bool  mMirrored = false;
    float mBreathAccum = 0;
    bool  mOpen = false;
    float mOpenValue = 0;  // 0 closed .. 1 open
};

} // namespace Talvo
