#pragma once
#include "game/engine/CWave.h"      // mWaves holds chains by value
#include "game/engine/UserStats.h"  // mStats is held by value
#include "talvoappframework/core/TPoint.h"
#include "talvoappframework/core/TRect.h"

#include <list>
#include <string>
#include <vector>

#include <list>
#include <vector>

namespace Talvo {

class Board;
class CBall;
class CLevel;
class CMachine;
class CMagnet;
class CPteranodon;
class GameApp;
class Graphics;
class Image;
class SoundInstance;

/// The level controller: runs the rules of one level (feeding, takes and
/// shots, runs, scoring, powerups, the pteranodon) and reports its end.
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

    // Chain queries of the play field, the skulls and the meteors; virtual
    // so that a test stand-in can script them.
    /// The controller has chains.
    virtual bool HasWaves() const;
    /// The first chain on path 0 or 1 with stones; not found without one.
    virtual WaveHead GetFirstWaveHead(int path) const;
    /// Where every stone is, chains in list order and each chain's stones in order.
    virtual std::vector<TPoint<double>> GetBallPositions() const;

    Board*            mBoard = nullptr;          // borrowed; null for the main menu's demo
    CLevel*           mLevel = nullptr;          // owned
    CBall*            mBallOnMachine = nullptr;  // owned; null when no stone is held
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
    bool              mMissionStatus = false;
    bool              mRollOut = false;
    int               mStopTimer = 0;
    bool              mSettled = true;
    float             mRollInFraction = 0.6f;
    bool              mOwnRollIn = false;

    // ---- Level rules: the update by game mode, takes and shots, scoring ----
    using WaveIt = std::list<CWave>::iterator;

    /// One logic tick: 0 while the level goes on, -1 once it is over (then
    /// GetMissionStatus tells won or lost).
    int   Update();
    int   UpdateClassicGame();
    int   UpdateStrategyGame();
    int   UpdateSurvivalGame();
    /// One tick of the bonus round; the bonus field decides the end itself.
    int   UpdateBonusGame();
    float GetProgress() const;
    bool  GetMissionStatus() const { return mMissionStatus; }
    /// Adds whole ticks of stop (or, in Strategy, of motion), rounded.
    virtual void Stop(float seconds);
    /// The danger measure: the leading head's fraction of its path.
    float GetDistance();
    /// The head fraction of the first chain on `path` (0 or 1); 0 without one.
    virtual float GetDistance(int path);
    /// Applies the settings of the current Survival round to the level.
    void  SurvivalProgress();
    void  UpdateMusic();

    /// The take: true when the focus stone went onto the launcher.
    bool  SetBallOnMachine();
    void  UserMove(bool shot);
    void  UpdateBallOnMachine(float dt);
    /// 1 when the flying shot hit something, -1 otherwise.
    int   CheckCollisions();
    void  SetClosestBezierPos(CBall* shot, CWave::BallIt stone, WaveIt chain);
    bool  GetChoosenBallY(CWave::BallIt& stone, WaveIt& chain);
    bool  CheckCollisionWithCovers(double x, double y) const;
    /// Merges the chain with a touching one on its path; returns where the
    /// update loop goes on.
    WaveIt CheckWavesCollision(WaveIt chain);
    static int GetLength(float x1, float y1, float x2, float y2);

    void  ShowCombo();
    /// false once per shot that destroyed nothing, when the field has settled.
    bool  BallDestroyed();
    void  LightUpLastMatch();
    /// false when no colour has three stones in reach (counted every 10th step).
    bool  MatchVisible(float step);

    /// A flying pteranodon vanishes in a hiding cloud when the level is won,
    /// so that the bonus run starts its own.
    virtual void HidePteranodon();

    int               mCombo = 0;               // explosions of the current move
    int               mChain = 1;               // consecutive scoring moves
    bool              mMoveScored = false;
    bool              mComboBannerShown = false;
    float             mMatchCheckTime = 0;
    std::list<CBall*> mMachineQueue;            // owned; stones waiting for the launcher
    float             mFocusY = -100;           // the aim's focus stone's y
    int               mSpearShots = 0;
    int               mSpearThrows = 0;
    float             mSpearSpeed = 35;
    float             mSpearTime = 4.2f;
    bool              mSpearTimerOn = false;
    double            mMusicVolume = 0;         // of the danger loop
    SoundInstance*    mWarningSound = nullptr;  // the danger loop, tag 337; reach it through WarningSound()
    float             mPulseAngle = 0;

    // Powerup actions and the pteranodon (CManagerPowerups.cpp).
    /// The spear reached `stone` of `chain`.
    virtual void UsePowerSpear(CBall* stone, CWave* chain);
    void UsePowerSpear(CWave::BallIt stone, WaveIt chain) { UsePowerSpear(&*stone, &*chain); }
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
    virtual void AddPteranodon(int stones);
    /// One logic tick of the pteranodon; with flyOnly it eats nothing.
    void UpdatePteranodon(bool flyOnly);
    void DrawPteranodon(Graphics* g);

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
    void DrawLevel(Graphics* g);
    void DramMiniLevel(Graphics* g);
    void DrawBalls(Graphics* g);
    void DrawInitBalls(Graphics* g);

    // ---- Chain spawning, colour choice and the end-of-level clean-up ----
    /// One stone colour and how many of it were counted.
    struct ColorInfo {
        ColorInfo(int colour, int count) : mColor(colour), mCount(count) {}
        int mColor;
        int mCount;
    };
    /// Builds a chain at the start of path 1 or path 2; its size comes from
    /// the level's run quotas (`length` is accepted for the callers' sake).
    virtual void AddWave(int length, int colours, bool firstPath);
    /// Adds about five stones in front of the chain's pusher.
    void AddBallsToWave(CWave* wave, int colours);
    /// The form the level rules call; a test stand-in may record it.
    virtual void AddBallsToWave(CWave& chain, int colours) { AddBallsToWave(&chain, colours); }
    /// True when no colour can make a run any more: time for another chain.
    virtual bool EmitWaveCauseColors();
    virtual void CheckBallsColorInWaves();
    void AddBonusPowerUps();

    // ---- Aim ----
    /// Finds the focus stone above the launcher and places the beam.
    void UpdateMagnet();
    /// The upward beam of the held stone, or the downward beam to the focus.
    void DrawMagnet(Graphics* g, bool up);

    /// The danger loop while the sound manager still holds it under tag 337;
    /// null once another controller renewed it.
    SoundInstance* WarningSound();

    GameApp*                 mApp = nullptr;          // borrowed
    bool                     mIntroRunning = false;
    int                      mIntroFade = 255;        // set by the play field's intro
    int                      mIntroCountdown = 250;
    double                   mIntroMachineX = -80;
    int32_t                  mReserved = 0;           // only carried by the saved game
    int                      mCountTakes = 1;
    bool                     mBonusPowerupsAdded = false;
    bool                     mEndBannerShown = false;
    std::vector<std::string> mLoadedGroups;           // unloaded by the destructor
    int                      mCleanupTicks = 0;

private:
    /// Steps 1 to 9 of a tick, the mode's extra steps plugged in.
    int  UpdateGame(int mode);
    void CrushPusher(CWave& chain);
    void ScoreSound(int semitones);
    void AddCaption(TPoint<double> at, const char* text, int colour);
    /// A shot still gliding in, or a same-colour gap that may close.
    bool ReactionPending() const;
    // Helpers of set-up, spawning and the aim.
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
    /// Part `src` of an image stretched into `dest`, mirrored either way.
    static void DrawMirrored(Graphics* g, Image* image, const TRect<int>& src, const TRect<int>& dest, bool across,
                             bool upDown);
};

/// The last-match stones' pulse, 0..1, advanced by the controller's tick.
extern float g_BallPulse;

} // namespace Talvo
