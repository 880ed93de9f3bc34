#pragma once
#include "game/engine/CWave.h"      // mWaves holds chains by value
#include "game/engine/UserStats.h"  // mStats is held by value
#include "talvoappframework/core/TPoint.h"

#include <list>

#include <list>
#include <vector>

namespace Talvo {

class Board;
class CBall;
class CLevel;
class CMachine;
class CMagnet;
class CPteranodon;

/// The level controller. So far the members and operations its chains, the
/// top bar, the progress boosts and the play field's falling powerups,
/// skulls and meteors read and call; the level's rules come later.
class CManager {
public:
    /// The head of the first chain on one path, as the skulls read it.
    struct WaveHead {
        bool   mFound = false;
        int    mState = 0;     // the chain's state; 6 rolls out into the skull
        double mFraction = 0;  // first stone's path position / the chain's path length
    };

    CManager();
    virtual ~CManager();
    CManager(const CManager&) = delete;
    CManager& operator=(const CManager&) = delete;

    /// `count` stones were removed at `at`; `colour` tints the captions (-1
    /// for powerups). Callers add the stones to mDestroyed themselves.
    virtual void ExplosionOccured(int count, int colour, TPoint<double> at);
    /// Target chain speed in Survival, points per tick.
    virtual float GetSurvivalSpeed();

    int GetTargetBalls() const { return mTargetBalls; }

    // Chain queries of the skulls and meteors; the seams' bodies answer as
    // if there were no chains until the level's rules fill them in.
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

    Board*            mBoard = nullptr;          // borrowed; null for the main menu's demo
    CLevel*           mLevel = nullptr;          // owned
    CBall*            mBallOnMachine = nullptr;  // owned; null when no stone is held
    std::list<CBall*> mMachineQueue;             // owned; shots waiting for the launcher
    CMachine*         mMachine = nullptr;        // owned
    CMagnet*          mMagnet = nullptr;         // made by the play field, deleted here
    CPteranodon*      mPteranodon = nullptr;     // owned by the pteranodon's code; null when none flies
    std::list<CWave>  mWaves;
    UserStats         mStats;
    TPoint<int>       mSkullEyeOffsets[6] = {{50, 44}, {48, 44}, {44, 41}, {37, 39}, {31, 38}, {29, 38}};
    int               mGameMode = 0;             // 0 Classic, 1 Strategy, 2 Survival
    int               mDestroyed = 0;            // stones counted towards the target
    int               mSurvivalRound = 0;
    double            mProgress = 0;             // mDestroyed / mTargetBalls, refreshed by each update
    int               mTargetBalls = 0;
    int               mCombo = 0;
    int               mChain = 0;
    bool              mMissionStatus = false;
    bool              mRollOut = false;
    int               mStopTimer = 0;
    bool              mSettled = true;
    float             mRollInFraction = 0.6f;
    bool              mOwnRollIn = false;
    int               mSpearShots = 0;
    int               mSpearThrows = 0;
    float             mSpearTime = 4.2f;
    bool              mSpearTimerOn = false;
};

/// The last-match stones' pulse, 0..1, advanced by the controller's tick.
extern float g_BallPulse;

} // namespace Talvo
