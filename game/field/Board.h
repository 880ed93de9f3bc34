#pragma once
#include "game/engine/ScoreCaption.h"  // mCaptions holds captions by value
#include "talvoappframework/core/TPoint.h"
#include "talvoappframework/widgets/Widget.h"  // base class

#include <list>
#include <vector>

namespace PSys {
class psParticleSystem;
}

namespace Talvo {

class CManager;
class CSkullOfDoom;
class Emiter1;
class Graphics;
class Particle;

/// The play field. For now only what the engine's objects and the tests'
/// stand-in need: the registry of live boards, the pause flags, the caption
/// list, the effect operations (which a recording stand-in overrides) and
/// the particles and particle-system emitters they make.
class Board : public Widget {
public:
    Board();
    ~Board() override;
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    /// True when a live board is paused or lost the focus; the answer is
    /// kept in m_bstatAnyBoardPaused for the stones' draw.
    static bool IsAnyBoardPaused();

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

    CManager* GetLevelManager() const { return mLevelManager; }

    // Falling powerups and gems.
    virtual void EmitPowerUp(int /*x*/, int /*y*/) {}
    virtual void EmitPowerUp(int /*x*/, int /*y*/, int /*kind*/) {}
    virtual void EmitBonuses(int /*x*/, int /*y*/) {}
    virtual void EmitBonusCatchEffect(int /*x*/, int /*y*/, int /*s*/, float /*gravity*/, float /*scale*/,
                                      bool /*scatter*/)
    {
    }
    // Banners and shake.
    virtual void AddComboInfo(int /*kind*/) {}
    virtual void EnableEarthquake(float /*strength*/, bool /*add*/) {}

    bool mPaused = false;
    bool mFocusLost = false;
    std::list<ScoreCaption> mCaptions;

    CManager* mLevelManager = nullptr;  // owned; null until the board joins the widget manager

    std::vector<Particle*>                mParticles;      // owned
    std::vector<Particle*>                mPathParticles;  // owned; fed by the path emitters
    std::vector<PSys::psParticleSystem*>  mSmokeSystems;   // owned, running copies
    std::vector<PSys::psParticleSystem*>  mBarSystems;     // owned, running copies
    PSys::psParticleSystem*               mSkullSmokeTemplate = nullptr;  // owned
    PSys::psParticleSystem*               mFullBarTemplate = nullptr;     // owned
    Emiter1*                              mPathEmitter1 = nullptr;        // owned
    Emiter1*                              mPathEmitter2 = nullptr;        // owned

    static std::vector<Board*> m_sBoards;   // every live board, in order of construction
    static bool m_bstatAnyBoardPaused;
};

} // namespace Talvo
