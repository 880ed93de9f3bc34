#pragma once
#include <cstdint>

namespace Talvo {

/// A level's statistics, filled by the controller's scoring and the play
/// field's rewards; saved with the game.
struct UserStats {
    int32_t mScore = 0;
    int32_t mMaxCombo = 0;
    int32_t mMaxChain = 0;
    int32_t mChainCount = 0;
    int32_t mComboCount = 0;
    int32_t mMoves = 0;
    int32_t mGems[4] = {};

    void ResetStats() { *this = UserStats(); }
};

} // namespace Talvo
