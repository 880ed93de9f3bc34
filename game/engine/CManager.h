#pragma once
#include "game/engine/CWave.h"      // mWaves holds chains by value
#include "game/engine/UserStats.h"  // mStats is held by value
#include "talvoappframework/core/TPoint.h"

#include <list>

namespace Talvo {

class Board;
class CBall;
class CLevel;
class CMachine;
class CMagnet;
class CPteranodon;
class Graphics;

/// The level controller. So far the members and operations its chains, the
/// top bar and the progress boosts read and call; the level's rules come
/// later.
class CManager {
public:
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

    Board*           mBoard = nullptr;          // borrowed; null for the main menu's demo
    CLevel*          mLevel = nullptr;          // owned
    CBall*           mBallOnMachine = nullptr;  // owned; null when no stone is held
    CMachine*        mMachine = nullptr;        // owned
    CMagnet*         mMagnet = nullptr;         // made by the play field, deleted here
    std::list<CWave> mWaves;
    UserStats        mStats;
    int              mGameMode = 0;             // 0 Classic, 1 Strategy, 2 Survival
    int              mDestroyed = 0;            // stones counted towards the target
    int              mSurvivalRound = 0;
    double           mProgress = 0;             // mDestroyed / mTargetBalls, refreshed by each update
    int              mTargetBalls = 0;
    bool             mMissionStatus = false;
    bool             mRollOut = false;
    int              mStopTimer = 0;
    bool             mSettled = true;
    float            mRollInFraction = 0.6f;
    bool             mOwnRollIn = false;

    // Powerup actions and the pteranodon (CManagerPowerups.cpp).
    /// The spear reached `stone` of `chain`.
    virtual void UsePowerSpear(CBall* stone, CWave* chain);
    /// The held fireball bursts.
    virtual void UsePowerFireball();
    /// A meteor lands at (x, y); the held stone is not touched.
    virtual void UsePowerFireball(int x, int y);
    /// The held colour cloud bursts.
    virtual void UsePowerCloud();
    /// Lightning over the band x < stone x < x + width.
    virtual void UsePowerStrike(int x, int width);
    /// Blows up every chain and the held stone at a bonus round's end.
    virtual void DetonateAllBals();
    /// Starts a pteranodon eating up to `stones` stones, unless one flies.
    void AddPteranodon(int stones);
    /// One logic tick of the pteranodon; with flyOnly it eats nothing.
    void UpdatePteranodon(bool flyOnly);
    void DrawPteranodon(Graphics* g);

    std::list<CBall*> mMachineQueue;            // owned; shots waiting for the launcher
    CPteranodon*      mPteranodon = nullptr;    // owned; null when none flies
    int               mScore = 0;
    bool              mMoveScored = false;      // an explosion already happened in this move
    int               mSpearShots = 0;
    int               mSpearThrows = 0;
    float             mSpearSpeed = 0;
    float             mSpearTime = 4.2f;        // lowered by the play field while mSpearTimerOn
    bool              mSpearTimerOn = false;
};

/// The last-match stones' pulse, 0..1, advanced by the controller's tick.
extern float g_BallPulse;

} // namespace Talvo
