#pragma once
#include "game/engine/TObject.h"  // base class

namespace Talvo {

/// A cactus base swaying between 0 and 15 degrees.
class CCactusBottom : public TObject {
public:
    void UpdateF(float dt) override;
};

} // namespace Talvo
