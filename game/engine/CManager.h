#pragma once
#include "game/engine/CWave.h"      // mWaves holds chains by value
#include "game/engine/UserStats.h"  // mStats is held by value
#include "talvoappframework/core/TPoint.h"
#include "talvoappframework/core/TRect.h"

#include <list>
#include <string>
#include <vector>

namespace Talvo {

class Board;
class CBall;
class CLevel;
class CMachine;
class CMagnet;
class GameApp;
class Graphics;
class Image;
class SoundInstance;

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

    // ---- Level set-up, life cycle, saved record and drawing ----
    /// The controller of the given application (gGameApp for the default).
    explicit CManager(GameApp* app);
    /// Loads campaign level `level` (0-based) and its resource group.
    void SetMap(int level);
    /// Loads the bonus round that follows level `level`.
    void SetBonusMap(int level);
    /// Starts a fresh level on the loaded description.
    void InitMap();
    /// Re-attaches a resumed game to the freshly loaded paths.
    void SetContinueGame();
    void LoadMachine();
    /// Each returns the bytes written or read.
    int  SaveManager(std::ofstream* out);
    int  LoadManager(std::ifstream* in);
    int  SaveUserStats(std::ofstream* out);
    int  LoadUserStats(std::ifstream* in);
    bool GetMissionStatus() const { return mMissionStatus; }
    void DrawLevel(Graphics* g);
    void DramMiniLevel(Graphics* g);
    void DrawBalls(Graphics* g);
    void DrawInitBalls(Graphics* g);
    /// Survival's per-round settings; round 0 is applied when a level loads.
    virtual void SurvivalProgress();

    // ---- Chain spawning, colour choice and the end-of-level clean-up ----
    /// One stone colour and how many of it were counted.
    struct ColorInfo {
        ColorInfo(int colour, int count) : mColor(colour), mCount(count) {}
        int mColor;
        int mCount;
    };
    /// Builds a chain at the start of path 1 or path 2; its size comes from
    /// the level's run quotas (`length` is accepted for the callers' sake).
    void AddWave(int length, int colours, bool firstPath);
    /// Adds about five stones in front of the chain's pusher.
    void AddBallsToWave(CWave* wave, int colours);
    /// True when no colour can make a run any more: time for another chain.
    bool EmitWaveCauseColors();
    void CheckBallsColorInWaves();
    void AddBonusPowerUps();

    // ---- Aim ----
    /// Finds the focus stone above the launcher and places the beam.
    void UpdateMagnet();
    /// The upward beam of the held stone, or the downward beam to the focus.
    void DrawMagnet(Graphics* g, bool up);

    GameApp*                 mApp = nullptr;          // borrowed
    float                    mFocusY = -100;          // y of the focus stone
    std::list<CBall*>        mMachineQueue;           // owned; stones waiting for the launcher
    TPoint<int>              mSkullEyeOffsets[6];     // skull eye glares by mouth frame
    int                      mCombo = 0;              // explosions in the current move
    int                      mChain = 0;              // consecutive scoring moves
    bool                     mMoveScored = false;
    bool                     mIntroRunning = false;
    int                      mIntroFade = 255;        // set by the play field's intro
    int                      mIntroCountdown = 250;
    double                   mIntroMachineX = -80;
    float                    mMatchCheckTime = 0;
    int32_t                  mReserved = 0;           // only carried by the saved game
    int                      mCountTakes = 1;
    bool                     mBonusPowerupsAdded = false;
    double                   mMusicVolume = 0;        // of the danger loop
    SoundInstance*           mWarningSound = nullptr; // the danger loop, id 337; the sound manager owns it
    int                      mSpearShots = 0;
    int                      mSpearThrows = 0;
    float                    mSpearSpeed = 0;
    float                    mSpearTime = 4.2f;
    bool                     mSpearTimerOn = false;
    bool                     mEndBannerShown = false;
    float                    mPulseAngle = 0;
    bool                     mComboBannerShown = false;
    std::vector<std::string> mLoadedGroups;           // unloaded by the destructor
    int                      mCleanupTicks = 0;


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

    // ---- Helpers of set-up, spawning and the aim ----
private:
    /// Empties the held stone's place.
    void DeleteHeldBall();
    /// A fresh danger-loop instance under id 337 (none when no channel is free).
    void RenewWarningSound();
    /// Loads and binds a resource group; false after the resource error.
    bool LoadGroup(const std::string& name);
    void EmitPathGlares();
    /// A stone copied from colour template `index`, ready for a chain.
    CBall TemplateStone(int index, const CWave& wave) const;
    /// Colour template index whose image differs from `previous` (any when
    /// the level has a single colour).
    int   OtherColour(int colours, int previous) const;
    /// Colours of every chain and of the held stone, crush, bomb and pusher
    /// stones left out.
    static void CountColour(std::vector<ColorInfo>& counts, int colour);
    bool CheckCollisionWithCovers(float x, float y) const;
    /// Part `src` of an image stretched into `dest`, mirrored either way.
    static void DrawMirrored(Graphics* g, Image* image, const TRect<int>& src, const TRect<int>& dest, bool across,
                             bool upDown);
};

/// The last-match stones' pulse, 0..1, advanced by the controller's tick.
extern float g_BallPulse;

} // namespace Talvo
