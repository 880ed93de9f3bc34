#pragma once
#include "game/engine/UserStats.h"  // mStats is held by value

namespace Talvo {

class CLevel;

/// The level controller. So far the pulse the stones read and the state the
/// top bar and the progress boosts read and credit.
class CManager {
public:
    virtual ~CManager() = default;

    int GetTargetBalls() const { return mTargetBalls; }

    CLevel*   mLevel = nullptr;  // borrowed here; the controller's own loading comes later
    UserStats mStats;
    int       mGameMode = 0;     // 0 Classic, 1 Strategy, 2 Survival
    int       mDestroyed = 0;    // stones counted towards the target
    int       mSurvivalRound = 0;
    double    mProgress = 0;     // mDestroyed / mTargetBalls, refreshed by each update
    int       mTargetBalls = 0;
};

/// The last-match stones' pulse, 0..1, advanced by the controller's tick.
extern float g_BallPulse;

} // namespace Talvo
