#pragma once
#include "game/engine/ScoreCaption.h"  // mCaptions holds captions by value
#include "game/field/FlyingAddBonus.h"   // mFlyingAddBonuses holds icons by value
#include "talvoappframework/core/TPoint.h"
#include "talvoappframework/widgets/Widget.h"  // base class

#include <cstdint>
#include <list>
#include <vector>

namespace PSys {
class psParticleSystem;
}

namespace Talvo {

class BonusInfo;
class CManager;
class CSkullOfDoom;
class CUpperGuiBar;
class Emiter1;
class GameApp;
class Graphics;
class Particle;

/// The play field. For now only what the engine's objects, the application
/// and the tests' stand-in need: the registry of live boards and their
/// pause state, which focus changes and the quit confirmation drive, the
/// caption list, the effect operations (which a recording stand-in
/// overrides) and the particles and particle-system emitters they make.
class Board : public Widget {
public:
    explicit Board(GameApp* app = nullptr);
    ~Board() override;
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    void Pause(bool paused, bool focusLost, bool showText);
    /// Saves the running game; a board without a running level has none.
    virtual void ExitSave() {}
    /// Whether ExitSaveAll may save this board: it runs a level past the
    /// launcher's entry slide and has not lost it.
    virtual bool HasSavableGame() const { return false; }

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
    virtual void EmitPowerUp(int /*x*/, int /*y*/) {}
    virtual void EmitPowerUp(int /*x*/, int /*y*/, int /*kind*/) {}
    virtual void EmitBonuses(int /*x*/, int /*y*/) {}
    virtual void EmitBonusCatchEffect(int /*x*/, int /*y*/, int /*s*/, float /*gravity*/, float /*scale*/,
                                      bool /*scatter*/)
    {
    }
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
    virtual void EnableEarthquake(float /*strength*/, bool /*add*/) {}
    /// True for the bonus-round play field.
    virtual bool IsBonus() const { return false; }
    /// Drawn over the top bar by the screen-shake effects; nothing yet.
    virtual void DrawFullBarFx(Graphics* /*g*/) {}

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

    std::vector<Particle*>                mParticles;      // owned
    std::vector<Particle*>                mPathParticles;  // owned; fed by the path emitters
    std::vector<PSys::psParticleSystem*>  mSmokeSystems;   // owned, running copies
    std::vector<PSys::psParticleSystem*>  mBarSystems;     // owned, running copies
    PSys::psParticleSystem*               mSkullSmokeTemplate = nullptr;  // owned
    PSys::psParticleSystem*               mFullBarTemplate = nullptr;     // owned
    Emiter1*                              mPathEmitter1 = nullptr;        // owned
    Emiter1*                              mPathEmitter2 = nullptr;        // owned

    // Read by the level-result screens. The level rules that set them come
    // with the play field's own issue; until then these are only stored.
    uint32_t mStartTime = 0;        // millisecond tick count at construction
    int32_t  mPowerUpsDropped = 0;
    int32_t  mPowerUpsCaught = 0;
    bool     mRetry = false;        // replays a level just lost
    bool     mLevelEnd = false;
    bool     mLevelWon = true;

    static std::vector<Board*> m_sBoards;   // every live board, in order of construction
    static bool m_bstatAnyBoardPaused;

private:
    /// Deletes the queued banners and the top bar (the destructor's part).
    void DeleteBannersAndBar();
};

} // namespace Talvo
