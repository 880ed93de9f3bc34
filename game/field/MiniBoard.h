#pragma once
#include "game/field/Board.h"  // base class
#include "talvoappframework/core/TPoint.h"

#include <cstdint>

namespace Talvo {

/// A small, passive picture of one level for the Survival set-up screen:
/// scenery, skulls and weather at 0.415 of the play field, framed; no
/// stones, no launcher, no input. A locked level shows only its lock.
class MiniBoard : public Board {
public:
    MiniBoard(GameApp* app, int level, TPoint<double> pos);
    ~MiniBoard() override;

    /// A preview is never saved.
    void ExitSave() override {}

    int32_t mMiniLevel = 0;
    float   mMiniScale = 0.415f;
};

} // namespace Talvo
