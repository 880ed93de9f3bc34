#pragma once
#include "game/engine/ScoreCaption.h"  // mCaptions holds captions by value
#include "talvoappframework/core/TPoint.h"
#include "talvoappframework/widgets/Widget.h"  // base class

#include <cstdint>
#include <fstream>
#include <list>
#include <string>
#include <vector>

namespace Talvo {

class CMachine;
class CManager;
class CPowerup;
class CSkullOfDoom;
class Graphics;
class SoundInstance;
class TObject;

/// The play field. For now only what the engine's objects and the tests'
/// stand-in need: the registry of live boards, the pause flags, the caption
/// list and the effect operations, which a recording stand-in overrides.
class Board : public Widget {
public:
    Board();
    ~Board() override;
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    /// True when a live board is paused or lost the focus; the answer is
    /// kept in m_bstatAnyBoardPaused for the stones' draw.
    static bool IsAnyBoardPaused();

    // Effects the engine asks for. Defaults draw nothing yet.
    virtual void EmitBallExlosion(int /*x*/, int /*y*/, int /*c*/) {}
    virtual void EmitDust(int /*x*/, int /*y*/, int /*s*/, float /*scale*/, bool /*rocks*/, int /*n*/) {}
    virtual void EmitDust2(int /*x*/, int /*y*/, int /*s*/, float /*scale*/) {}
    virtual void EmitHidingCloud(int /*x*/, int /*y*/, int /*s*/, float /*gravity*/, float /*scale*/) {}
    virtual void EmitColoredCloud(int /*x*/, int /*y*/, int /*s*/, float /*gravity*/, float /*scale*/, int /*c*/) {}
    virtual void EmitGlare(int /*x*/, int /*y*/, int /*s*/) {}
    virtual void EmitLightning(int /*x*/, int /*y*/, int /*s*/) {}
    virtual void EmitPusher(int /*x*/, int /*y*/, int /*s*/, TPoint<double>* /*points*/, int /*i*/, float /*angle*/) {}
    virtual void EmitSpearParticles(float /*x*/, float /*y*/, int /*s*/, int /*n*/) {}
    virtual void EmitStarDust(int /*x*/, int /*y*/, int /*s*/, float /*gravity*/, float /*scale*/, bool /*scatter*/) {}
    virtual void EmitStarDust(int /*x*/, int /*y*/, int /*s*/, float /*gravity*/, float /*scale*/, bool /*scatter*/,
                              int /*gem*/)
    {
    }
    virtual void EmitRingOfFire(int /*x*/, int /*y*/, int /*s*/, float /*scale*/, int /*life*/) {}
    virtual void EmitFireParticles(int /*x*/, int /*y*/, int /*s*/, int /*n*/) {}
    virtual void EmitCloudParticles(float /*x*/, float /*y*/, int /*image*/, int /*s*/, int /*n*/) {}
    virtual void EmitFlash1(int /*x*/, int /*y*/, int /*s*/, float /*scale*/) {}
    virtual void EmitMeteorDust(int /*x*/, int /*y*/, int /*s*/, int /*n*/) {}
    virtual void EmitRocks(int /*x*/, int /*y*/, int /*s*/, int /*c*/) {}
    virtual void EmitSmallRocks(int /*x*/, int /*y*/, int /*s*/, int /*c*/) {}
    virtual void EmitVerySmallRocks(int /*x*/, int /*y*/, int /*s*/, int /*c*/) {}
    virtual void EmitStrikeParticles(float /*x*/, float /*y*/, bool /*big*/) {}
    virtual void EmitFullBar() {}
    virtual void EmitSkullSmoke(int /*x*/, int /*y*/, bool /*mirror*/) {}
    virtual void EmitWziew(CSkullOfDoom* /*skull*/, float /*dt*/) {}
    // Falling powerups and gems.
    // (BoardPowerups.cpp.) Coordinates are play-field pixels, dt logic ticks.
    /// Maybe drops a random powerup of the level's table at (x, y).
    virtual void EmitPowerUp(int x, int y);
    /// Drops `kind` at (x, y) under the same conditions; -1 drops nothing.
    virtual void EmitPowerUp(int x, int y, int kind);
    /// Launches a gem of a random colour from (x, y).
    virtual void EmitBonuses(int x, int y);
    void UpdatePowerUps(float dt);
    /// The catch test of a falling object against the launcher.
    bool Collides(CPowerup* object, CMachine* launcher);
    /// The caption, sound and star burst of a catch.
    void PowerUpCatched(std::string caption, std::list<CPowerup*>::iterator object, int soundId);
    void DrawPowerUps(Graphics* g);
    virtual void DeletePowerUps();
    /// Bytes written, or read: a read stops at the first short record.
    int64_t SavePowerUps(std::ofstream* out);
    int64_t LoadPowerUps(std::ifstream* in);
    /// A caught progress boost flies from (x, y) to the top bar's fill;
    /// nothing until the top bar exists.
    virtual void FlyProgressBoost(float /*x*/, float /*y*/) {}
    virtual void EmitBonusCatchEffect(int /*x*/, int /*y*/, int /*s*/, float /*gravity*/, float /*scale*/,
                                      bool /*scatter*/)
    {
    }
    // Banners and shake.
    virtual void AddComboInfo(int /*kind*/) {}
    // Skulls, weather, meteors and shake (BoardWeather.cpp).
    /// Starts the shake, or with `add` strengthens a running one.
    virtual void EnableEarthquake(float strength, bool add);
    /// One step of the shake; the argument is not used.
    virtual void ShakeLevel(float dt);
    virtual void UpdateSkullOfDoom(float dt, int path);
    /// Puts the eye glares of the skull of `path` at (x, y), or parks them
    /// off the field at (-200, -200); nothing until the glares exist.
    virtual void PlaceSkullGlares(int /*path*/, float /*x*/, float /*y*/) {}
    /// Opens or closes the mouth by danger and draws the head; path 0 draws both skulls.
    virtual void DrawSkullOfDoom(Graphics* g, short path);
    virtual void DrawSkullOfDoomBootm(Graphics* g);
    virtual void UpdateWeather(float dt);
    virtual void DrawWeather(Graphics* g);
    virtual void UpdateLayer4Rotate(float dt, int layer);
    /// Starts a shower of five meteors.
    virtual void ActivateMeteors();
    virtual void UpdateMeteors(float dt);
    virtual void DrawMeteors(Graphics* g);
    /// Ends the shower; with `rings` each meteor leaves a ring of fire.
    virtual void DeactivateMeteors(bool rings);

    bool mPaused = false;
    bool mFocusLost = false;
    std::list<ScoreCaption> mCaptions;

    CManager* mLevelManager = nullptr;  // owned
    bool      mLevelEnd = false;
    bool      mLoadedGame = false;
    bool      mShowPathDone = false;
    float     mShowPathPos1 = 0;
    float     mShowPathPos2 = 0;

    std::list<CPowerup*> mPowerUps;  // owned, in drop order; gems too
    int32_t mPowerUpsDropped = 0;
    int32_t mPowerUpsCaught = 0;
    int32_t mBonusRunGemsCaught = 0;
    float   mGemCatchPitch = 0;      // pitch steps; clamped to 12 when used

    bool           mShaking = false;
    int            mShakeFrames = 80;
    float          mShakePhase = 0;
    float          mShakeAmpX = 50;
    float          mShakeAmpY = 20;
    float          mShakeOffsetX = 0;
    float          mShakeOffsetY = 0;
    SoundInstance* mShakeSound = nullptr;  // released by the destructor

    bool                  mMeteorsActive = false;
    std::vector<TObject*> mMeteors;  // owned CMeteor objects

    static std::vector<Board*> m_sBoards;   // every live board, in order of construction
    static bool m_bstatAnyBoardPaused;

private:
    void LaunchPowerUp(int x, int y, int kind);
    /// Runs the catch rule and the effect of the caught object.
    void CatchPowerUp(std::list<CPowerup*>::iterator object);
    /// The shake sound (the constructor's part).
    void InitShakeSound();
    /// Falling objects, meteors and the shake sound (the destructor's part).
    void DeleteFallingAndMeteors();
};

} // namespace Talvo
