#pragma once
#include "game/engine/TObject.h"  // base class

namespace Talvo {

/// An animated shadow that keeps its frame count but draws nothing.
class CJungleShadow : public TObject {
public:
    void UpdateF(float dt) override;
    void Draw(Graphics* /*g*/) override {}
};

} // namespace Talvo
