#pragma once
#include "game/engine/ScoreCaption.h"  // mCaptions holds captions by value
#include "talvoappframework/core/TPoint.h"
#include "talvoappframework/widgets/Widget.h"  // base class

#include <list>
#include <vector>

namespace Talvo {

class CSkullOfDoom;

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

    static std::vector<Board*> m_sBoards;   // every live board, in order of construction
    static bool m_bstatAnyBoardPaused;
};

} // namespace Talvo
