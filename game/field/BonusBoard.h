#pragma once
#include "game/field/Board.h"     // base class
#include "game/field/FlyBonus.h"  // mFlyBonuses holds icons by value
#include "talvoappframework/core/TPoint.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Talvo {

class CMonolit;
class CPowerBonus;
class GameApp;
class Graphics;
class Particle;
class WidgetManager;

/// The bonus round's play field: stones taken from the chains are shot at
/// obelisks rising in waves; a stone of an obelisk's colour shatters it and
/// sends its powerup icon into the 3 x 3 counter grid, where three of a
/// kind earn one powerup. Never saved.
class BonusBoard : public Board {
public:
    explicit BonusBoard(GameApp* app = nullptr);
    ~BonusBoard() override;

    void AddedToManager(WidgetManager* manager) override;
    void Update() override;
    void UpdateF(float dt) override;
    /// Nothing once the set-up failed; otherwise the play field's drawing.
    void Draw(Graphics* g) override;
    bool IsBonus() const override { return true; }
    void DrawEnd(Graphics* g) override;
    void DrawGame(Graphics* g) override;
    void DrawEnteringMachine(Graphics* g) override;
    /// A bonus round is never saved.
    void ExitSave() override {}
    void UpdateParticles(float dt) override;

    using Board::LoadPowerUps;
    /// Fills mPowerQueue from the set file of mGameLevel / 5, padded at
    /// random up to the level's NumMonolits: 0, or -1 when the file is missing.
    virtual int LoadPowerUps();

    void UpdateMonolits(float dt, int layer);
    void UpdateBonusLayer(float dt, int layer);
    /// The flying stone at (x, y) against the raised obelisks: true on a hit.
    bool CheckCollision(float x, float y);
    void UpdatePowerCounter(float dt);
    void EmitBonusCatchEffectTop(int x, int y, int stepInterval, float gravity, float scale, bool randomSpeed);

    /// The stone colour (image id) with the most chain stones, ties to the
    /// lowest; pushers and colours of a single stone left out. Empty when none.
    struct ColourCount {
        int mColor;
        int mCount;
    };
    std::vector<ColourCount> ColourCensus() const;
    /// The obelisks of a scenery layer, in list order.
    std::vector<CMonolit*> Monoliths(int layer) const;
    /// The set file's name for mGameLevel.
    std::string PowerSetFileName() const;
    /// The first obelisk takes the census colour and the queue's front.
    void SetUpFirstMonolith();
    /// Shrinks each full row once its third icon has grown in, and credits it.
    void UpdateFullRows(float dt);
    /// The nine counter icons at their places, reset (made on joining).
    void MakeCounterIcons();

    int32_t                mGameLevel = 0;
    int32_t                mMonolithsRaised = 0;
    std::vector<int>       mFreeMonoliths;
    std::vector<int>       mPowerQueue;
    std::vector<Particle*> mTopParticles;            // owned
    CPowerBonus*           mCounterIcons[3][3] = {};  // owned; row = kind
    float                  mArrowAlpha = 0;
    float                  mArrowPhase = 0;
    TPoint<double>         mArrowPos;
    bool                   mFirstMonolithPending = true;
    bool                   mClearHighlights = true;
    std::vector<FlyBonus>  mFlyBonuses;
    bool                   mMonolithPhase = false;
    float                  mChainDim = 0;
    /// Set when the set-up could not finish (a missing set file): the round
    /// then neither updates nor draws until the application has shut down.
    bool                   mSetUpFailed = false;

private:
    /// The next power id: the queue's front, or a random 0..2 when the
    /// queue has run dry.
    int  TakePower();
    /// A map the round cannot be played on: the designer is told, and the
    /// round ends as if every obelisk were done.
    bool CheckMap();
    void EndRound();
    void ResetRow(int kind);
    void RaiseWave(int layer);
    void HeldStoneStep(float dt);
};

} // namespace Talvo
