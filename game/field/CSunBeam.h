#pragma once
#include "game/engine/TObject.h"  // base class

namespace Talvo {

/// A sun beam that pulses between alpha 30 and 70. Its rotation is kept in
/// radians.
class CSunBeam : public TObject {
public:
    /// Takes degrees, keeps radians.
    void SetRotate(float degrees) override;
    void UpdateF(float dt) override;
    void Draw(Graphics* g) override;
};

} // namespace Talvo
