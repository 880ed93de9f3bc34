#pragma once
#include "game/engine/ScoreCaption.h"  // mCaptions holds captions by value
#include "game/field/FlyingAddBonus.h"   // mFlyingAddBonuses holds icons by value
#include "talvoappframework/core/TPoint.h"
#include "talvoappframework/widgets/Widget.h"  // base class

#include <cstdint>
#include <fstream>
#include <list>
#include <string>
#include <vector>

namespace PSys {
class psParticleSystem;
}

namespace Talvo {

class BonusInfo;
class CBall;
class CMachine;
class CManager;
class CPowerup;
class CSkullOfDoom;
class CUpperGuiBar;
class Emiter1;
class GameApp;
class GameOptionWidget;
class Graphics;
class Particle;
class SoundInstance;
class TObject;
class WidgetManager;

/// The play field: the full-screen widget in which one level is played. It
/// owns the level controller and everything shown around it, turns the
/// mouse and keys into takes and shots, runs the intro, the path preview and
/// the bonus run of a won level, and keeps the registry of live boards with
/// their pause state, which focus changes and the quit confirmation drive.
class Board : public Widget {
public:
    explicit Board(GameApp* app = nullptr);
    ~Board() override;
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    // Life cycle and pause (Board.cpp).
    /// Makes the level controller and starts, resumes or sets up the level.
    void AddedToManager(WidgetManager* manager) override;
    /// A child box closed: reads the in-game menu's answer or resumes.
    void RemoveWidget(Widget* widget) override;
    void Pause(bool paused, bool focusLost, bool showText);
    /// Saves the running game under the current profile's name.
    virtual void ExitSave();
    /// Whether ExitSaveAll may save this board: it runs a level past the
    /// launcher's entry slide and has not lost it.
    virtual bool HasSavableGame() const;
    /// False for a preview, which must leave the system cursor alone.
    virtual bool SteersSystemCursor() const { return true; }

    /// Losing the focus pauses every board; regaining it clears the focus
    /// flag but leaves each board paused until the player resumes it.
    static void PauseAllBoards(bool focusLost);
    /// Entering the quit confirmation pauses every board; leaving it puts
    /// back each board's pause as it was before.
    static void PauseAllBoardsExit(bool entering);
    /// True when a live board is paused or lost the focus; the answer is
    /// kept in m_bstatAnyBoardPaused for the stones' draw.
    static bool IsAnyBoardPaused();
    static void ExitSaveAll();

    // Saved game (BoardSaveGame.cpp).
    /// Writes the running level to the mode's saved game of the player:
    /// false when the file could not be written (then no older file is left).
    bool SaveGame(const std::string& playerName);
    /// Loads the level: a pending bonus round, else the mode's saved game
    /// when it is valid for the current level, else the level afresh; the
    /// intro is armed in every case.
    void LoadGame(const std::string& playerName);

    // Update and input (BoardUpdate.cpp). Update runs once per 10 ms tick,
    // UpdateF once per frame with dt in ticks.
    void Update() override;
    void UpdateF(float dt) override;
    /// Moves the launcher to the mouse.
    void UpdateMachine(float dt);
    /// Once per frame: the launcher's target follows the pointer's position
    /// when it moved, else the relative motion (a detached cursor that
    /// reports no new position), clamped to 0..800.
    void FollowPointer();
    /// Once per tick, first: a release that came before any tick saw its
    /// press takes effect now, one tick after the press.
    void TakeHeldRelease();
    using Widget::MouseDown;
    using Widget::MouseUp;
    void MouseDown(int x, int y, int clicks) override;
    void MouseUp(int x, int y, int clicks) override;
    /// Note where the pointer is over the board; UpdateF moves the launcher.
    void MouseMove(int x, int y) override;
    void MouseDrag(int x, int y) override;
    void KeyDown(KeyCode key) override;
    void KeyUp(KeyCode key) override;

    // Intro, path preview and the bonus run (BoardIntro.cpp).
    virtual void UpdateInit(float dt);
    virtual void DrawEnteringMachine(Graphics* g);
    void DrawInit(Graphics* g);
    void UpdateShowPath(float dt);
    void DrawBonusPath1(Graphics* g);
    void DrawBonusPath2(Graphics* g);
    /// The banner queue is empty or holds one released banner.
    bool BonusesDone() const;
    /// Kept for the bonus run's trail; nothing calls it.
    virtual void UpdateBonusPath(float dt);

    // Drawing (BoardDraw.cpp).
    void Draw(Graphics* g) override;
    virtual void DrawGame(Graphics* g);
    virtual void DrawPause(Graphics* g);
    /// A lost level, and the level under the level-complete screen.
    virtual void DrawEnd(Graphics* g);
    /// Marks the stones on a bridge stretch; false when none (or no bridges).
    bool SetBallsInUpperLayer();
    virtual void DrawBallsInLayerUpper(Graphics* g);
    void DrawChosenBallUpper(Graphics* g, std::list<CBall>::iterator it);
    void DrawScoreCaption(Graphics* g);
    void UpdateCaptions(float dt);

    // Effects the engine asks for (bodies in ParticleManager.cpp). Virtual so
    // that a recording stand-in can take their place in tests.
    virtual void EmitBallExlosion(int x, int y, int c);
    virtual void EmitDust(int x, int y, int s, float scale, bool rocks, int n);
    virtual void EmitDust2(int x, int y, int s, float scale);
    virtual void EmitHidingCloud(int x, int y, int s, float gravity, float scale);
    virtual void EmitColoredCloud(int x, int y, int s, float gravity, float scale, int c);
    virtual void EmitGlare(int x, int y, int s);
    virtual void EmitLightning(int x, int y, int s);
    virtual void EmitPusher(int x, int y, int s, TPoint<double>* points, int i, float angle);
    virtual void EmitSpearParticles(float x, float y, int s, int n);
    virtual void EmitStarCore(int x, int y, int s, float unused, bool add);
    virtual void EmitStarCore(int x, int y, int s, float unused, bool add, int gem);
    virtual void EmitStarDust(int x, int y, int s, float gravity, float scale, bool scatter);
    virtual void EmitStarDust(int x, int y, int s, float gravity, float scale, bool scatter, int gem);
    virtual void EmitRingOfFire(int x, int y, int s, float scale, int life);
    virtual void EmitFireParticles(int x, int y, int s, int n);
    virtual void EmitCloudParticles(float x, float y, int image, int s, int n);
    virtual void EmitFlash1(int x, int y, int s, float scale);
    virtual void EmitMeteorDust(int x, int y, int s, int n);
    virtual void EmitRocks(int x, int y, int s, int c);
    virtual void EmitSmallRocks(int x, int y, int s, int c);
    virtual void EmitVerySmallRocks(int x, int y, int s, int c);
    virtual void EmitStrikeParticles(float x, float y, bool big);
    virtual void EmitFullBar();
    virtual void EmitSkullSmoke(int x, int y, bool mirror);
    virtual void EmitWziew(CSkullOfDoom* skull, float dt);

    // Particles (ParticleManager.cpp). dt counts logic ticks.
    /// Advances both particle lists and both emitter lists, deleting what
    /// has aged out, left the field at a step, or stopped and emptied.
    virtual void UpdateParticles(float dt);
    void DrawParticles(Graphics* g);
    void DrawPathParticles(Graphics* g, bool upper);
    /// Deletes the main list's particles of this image, keeping the order.
    virtual void RemoveParticle(int imageId);
    /// Deletes every particle and running emitter; the templates stay.
    virtual void DeleteParticles();
    /// Loads the skull-smoke and full-bar templates (once the board joins
    /// the widget manager); a file that does not load leaves its template null.
    void LoadParticleTemplates();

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
    /// A caught progress boost flies from (x, y) to the end of the top
    /// bar's fill; the progress is added when it arrives.
    virtual void FlyProgressBoost(float x, float y);
    /// The star burst of a catch: 18 directions, two stardust particles each.
    virtual void EmitBonusCatchEffect(int x, int y, int s, float gravity, float scale, bool scatter);
    // Banners and shake.
    /// The banners the level controller and the bonus run ask for.
    enum Combos {
        COMBO_AVALANCHE = 0,
        COMBO_RUMBLE = 1,
        CHAIN_GOOD = 2,
        CHAIN_SOLID = 3,
        CHAIN_ASTONISHING = 4,
        CHAIN_SMASHTASTIC = 5,
        CLEAR_BONUS = 6,
        GEM_CATCHER = 7,
        LEVEL_COMPLETE = 8,
    };
    /// Makes the banner of kind (a Combos value; others make nothing) and
    /// queues it by priority. Virtual so that a recording stand-in can
    /// catch the request.
    virtual void AddComboInfo(int kind);
    /// True for the bonus-round play field.
    virtual bool IsBonus() const { return false; }
    /// The full-bar spark emitters, drawn by the top bar over itself.
    virtual void DrawFullBarFx(Graphics* g);
    // Skulls, weather, meteors and shake (BoardWeather.cpp).
    /// Starts the shake, or with `add` strengthens a running one.
    virtual void EnableEarthquake(float strength, bool add);
    /// One step of the shake; the argument is not used.
    virtual void ShakeLevel(float dt);
    virtual void UpdateSkullOfDoom(float dt, int path);
    /// Puts the eye glares of the skull of `path` at (x, y), or parks them
    /// off the field at (-200, -200); nothing when the glares are not there.
    virtual void PlaceSkullGlares(int path, float x, float y);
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

    /// Queues a banner (taking it over) by the priority walk: past active
    /// banners and waiting ones of higher priority, before the first
    /// waiting one of lower or equal priority, else at the back.
    void InsertBonusInfo(BonusInfo* banner);
    /// Runs the banner queue: the front banner, and the second once the
    /// front one has released it; ended banners are deleted.
    void UpdatePteroRound(float dt);
    /// Draws the active banners from the front.
    void DrawPterRound(Graphics* g);
    /// Flies the progress-boost icons and credits those that landed.
    void UpdateFlingBonusesF(float dt);
    void DrawFlingAddBonuses(Graphics* g);

    CManager* GetLevelManager() const { return mLevelManager; }

    /// A quadratic Bezier point: out = t^2 a + 2t(1 - t) b + (1 - t)^2 c.
    static void SampleSplineSegment2D(TPoint<double>* out, const TPoint<double>& a, const TPoint<double>& b,
                                      const TPoint<double>& c, float t);

    std::vector<FlyingAddBonus> mFlyingAddBonuses;
    CManager*                   mLevelManager = nullptr;  // owned; null until the board joins the widget manager
    int                         mBonusRunGemsCaught = 0;
    std::list<BonusInfo*>       mBonusInfos;              // the banner queue, owned
    CUpperGuiBar*               mUpperGuiBar = nullptr;   // owned
    bool                        mLoadedGame = false;

    GameApp* mApp = nullptr;  // borrowed
    bool mPausedBeforeExit = false;
    bool mPaused = false;
    bool mFocusLost = false;
    bool mShowPauseText = true;
    // Where the last run was removed on each path and how far the bonus run
    // has come; -1 while unset.
    int32_t mBonusPosInPath1 = -1;
    int32_t mBonusPosInPath2 = -1;
    int32_t mBonusRunPos1 = -1;
    int32_t mBonusRunPos2 = -1;
    std::list<ScoreCaption> mCaptions;

    // Input flags, set by the handlers and read by the updates.
    bool    mRightHeld = false;     // right button held: the speed-up
    bool    mLeftClick = false;     // a left press waits for the next tick
    bool    mSpaceHeld = false;     // space held in Strategy
    int32_t mMouseX = 400;          // launcher target, 0..800
    int32_t mPointerX = 400;        // the pointer over the board as last reported
    bool    mPointerMoved = false;  // mPointerX changed since the last frame
    bool    mLeftPressUnseen = false;  // no tick has run since the left press
    bool    mLeftReleaseHeld = false;  // its release waits for that tick
    bool    mMachineArrived = false;  // the entry slide reached the mouse

    // The intro, the path preview and the bonus run.
    bool    mLevelBannerShown = false;
    bool    mBonusPath2 = false;        // path 1's run is over, path 2's goes on
    float   mIntroSlide = 0;            // 0..1, the top bar and platform sliding in
    float   mBaseLevelSpeed = 4.0f;     // the level's chain speed as loaded
    int32_t mBonusRunGemsDropped = 0;
    bool    mGemCatcherShown = false;
    bool    mContinueGame = false;      // the intro re-attaches a resumed game

    // Child boxes while open, else null; the board owns them as children.
    Widget*           mAfterBonusBox = nullptr;
    GameOptionWidget* mOptionsBox = nullptr;
    Widget*           mBonusHelpBox = nullptr;
    Widget*           mStrategyHelpBox = nullptr;

    std::vector<Particle*>                mParticles;      // owned
    std::vector<Particle*>                mPathParticles;  // owned; fed by the path emitters
    std::vector<PSys::psParticleSystem*>  mSmokeSystems;   // owned, running copies
    std::vector<PSys::psParticleSystem*>  mBarSystems;     // owned, running copies
    PSys::psParticleSystem*               mSkullSmokeTemplate = nullptr;  // owned
    PSys::psParticleSystem*               mFullBarTemplate = nullptr;     // owned
    Emiter1*                              mPathEmitter1 = nullptr;        // owned
    Emiter1*                              mPathEmitter2 = nullptr;        // owned

    bool      mLevelEnd = false;
    bool      mShowPathDone = false;
    float     mShowPathPos1 = 0;
    float     mShowPathPos2 = 0;

    std::list<CPowerup*> mPowerUps;  // owned, in drop order; gems too
    int32_t mPowerUpsDropped = 0;
    int32_t mPowerUpsCaught = 0;
    float   mGemCatchPitch = 0;      // pitch steps; clamped to 12 when used

    bool           mShaking = false;
    int            mShakeFrames = 80;
    float          mShakePhase = 0;
    float          mShakeAmpX = 50;
    float          mShakeAmpY = 20;
    float          mShakeOffsetX = 0;
    float          mShakeOffsetY = 0;
    /// What the shake plays: the screen-shake sound tagged 363, which the
    /// controller swaps for the roll-out sound tagged 380. Reach it through
    /// ShakeSound(); the pointer alone may be stale.
    SoundInstance* mShakeSound = nullptr;
    int            mShakeSoundTag = 363;

    /// This board's shake sound while the manager still holds it under its
    /// tag; null once another board or a stop took the tag.
    SoundInstance* ShakeSound();

    bool                  mMeteorsActive = false;
    std::vector<TObject*> mMeteors;  // owned CMeteor objects

    // Read by the level-result screens.
    uint32_t mStartTime = 0;        // millisecond tick count at construction
    bool     mRetry = false;        // replays a level just lost
    bool     mLevelWon = true;

    // The bonus round's counts; 0 on other boards. Kept here because the
    // saved game and the result screens read them from any board.
    bool    mStatScreenShown = false;
    int32_t mMonolithsDone = 0;
    int32_t mMonolithHits = 0;
    int32_t mPowerCounters[3] = {};
    int32_t mPowerRewards[3] = {};

    /// One frame of `list` under the particles' owner rule, as the board's
    /// own lists run it: advanced, stepped, and deleted once aged out or off
    /// the field at a step.
    static void AgeParticles(std::vector<Particle*>* list, float dt);
    /// The catch's star burst appended to `list` (nothing while paused).
    void AppendCatchBurst(std::vector<Particle*>* list, int x, int y, int s, float gravity, float scale,
                          bool scatter);

    static std::vector<Board*> m_sBoards;   // every live board, in order of construction
    static bool m_bstatAnyBoardPaused;

private:
    // Saved game (BoardSaveGame.cpp). Each returns the bytes written or read.
    int SaveBoard(std::ofstream* out);
    int LoadBoard(std::ifstream* in);
    /// The level index stored in the file; the read position is left at 0.
    int LoadLevelNumber(std::ifstream* in);
    /// Stops the danger loop, the shake and roll-out sounds and the level's music.
    void StopLevelSounds();
    /// Shown and attached while paused, hidden and detached during play.
    void FreeSystemCursor();
    void CaptureSystemCursor();
    /// Adds a child box and gives it the focus.
    void OpenChild(Widget* box);
    /// The held stone's burst at the end of a level, with the queued stones.
    void BurnFuse();
    /// The layers of the bonus run: skull bottom, layers 1 to 13 (with the
    /// path particles when asked), skulls, then layer 14 unshaken.
    void DrawRunLevel(Graphics* g, bool pathParticles);
    /// One path of the bonus run; `second` picks path 2.
    void DrawBonusPath(Graphics* g, bool second);
    /// Every object of layer 14 from `first` on.
    void DrawForeground(Graphics* g, int first);

    /// Deletes the queued banners and the top bar (the destructor's part).
    void DeleteBannersAndBar();
    void LaunchPowerUp(int x, int y, int kind);
    /// Runs the catch rule and the effect of the caught object.
    void CatchPowerUp(std::list<CPowerup*>::iterator object);
    /// The shake sound (the constructor's part).
    void InitShakeSound();
    /// Falling objects, meteors and the shake sound (the destructor's part).
    void DeleteFallingAndMeteors();
};

} // namespace Talvo
