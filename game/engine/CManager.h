#pragma once
#include "game/engine/UserStats.h"  // mStats is held by value
#include "talvoappframework/core/TPoint.h"

#include <list>
#include <vector>

namespace Talvo {

class CBall;
class CLevel;
class CMachine;
class CPteranodon;

/// The level controller. So far the pulse the stones read and the state the
/// play field's falling powerups, skulls and meteors read and write; the
/// chain queries and powerup operations are seams the chain engine fills.
class CManager {
public:
    /// The head of the first chain on one path, as the skulls read it.
    struct WaveHead {
        bool   mFound = false;
        int    mState = 0;     // the chain's state; 6 rolls out into the skull
        double mFraction = 0;  // first stone's path position / the chain's path length
    };

    CManager() = default;
    virtual ~CManager();
    CManager(const CManager&) = delete;
    CManager& operator=(const CManager&) = delete;

    // Chain queries; none until the chains exist.
    /// The controller has chains.
    virtual bool HasWaves() const { return false; }
    /// The head fraction of the first chain on `path` (0 or 1); 0 without one.
    virtual float GetDistance(int /*path*/) { return 0; }
    virtual WaveHead GetFirstWaveHead(int /*path*/) const { return {}; }
    /// Where every stone is, chains in list order and each chain's stones in order.
    virtual std::vector<TPoint<double>> GetBallPositions() const { return {}; }

    // Powerup operations the catches and meteors start.
    /// Adds 100 ticks a second to the stop timer.
    virtual void Stop(float seconds);
    /// A meteor lands at (x, y).
    virtual void UsePowerFireball(int /*x*/, int /*y*/) {}
    /// Starts a pteranodon that eats `stones` stones.
    virtual void AddPteranodon(int /*stones*/) {}

    CLevel*            mLevel = nullptr;          // owned
    CBall*             mBallOnMachine = nullptr;  // owned; the held stone, or null
    std::list<CBall*>  mMachineQueue;             // owned; shots waiting for the launcher
    CMachine*          mMachine = nullptr;        // owned
    CPteranodon*       mPteranodon = nullptr;     // owned by the pteranodon's code; null when none flies
    UserStats          mStats;
    TPoint<int>        mSkullEyeOffsets[6] = {{50, 44}, {48, 44}, {44, 41}, {37, 39}, {31, 38}, {29, 38}};
    int                mGameMode = 0;             // 0 Classic, 1 Strategy, 2 Survival
    int                mCombo = 0;
    int                mChain = 0;
    double             mProgress = 0;             // destroyed stones over the target
    int                mStopTimer = 0;
    int                mSpearShots = 0;
    int                mSpearThrows = 0;
    float              mSpearTime = 4.2f;
    bool               mSpearTimerOn = false;
};

/// The last-match stones' pulse, 0..1, advanced by the controller's tick.
extern float g_BallPulse;

} // namespace Talvo
