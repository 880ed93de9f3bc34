#pragma once
#include "game/engine/TObject.h"  // base class

namespace Talvo {

/// A cactus top swaying between 0 and 30 degrees.
class CCactusTop : public TObject {
public:
    void UpdateF(float dt) override;
};

} // namespace Talvo
