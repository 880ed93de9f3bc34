#pragma once
#include "game/engine/UserStats.h"  // mStats is held by value
#include "talvoappframework/core/TRect.h"
#include "talvoappframework/widgets/Widget.h"  // base class

#include <cstdint>
#include <vector>

namespace Talvo {

class Board;
class CTrophy;
class Graphics;

/// The level-complete screen, made by the play field (a child of it) when a
/// level or a bonus round is over. Making it settles the level in the
/// current profile: the next level, the bonus-round flag, unlocks, trophy
/// counters, the mode's saved game deleted, the hi-score table and the
/// profiles file. Its button leads on to the next screen.
class CStatWidget : public Widget {
public:
    /// Where the next screen is chosen to lead.
    enum Next {
        NEXT_HUB = 0,        // the campaign hub with the next level
        NEXT_BONUS = 1,      // the bonus round earned by this level
        NEXT_END_GAME = 2,   // the hi-score table with the end-of-game box
        NEXT_MAIN_MENU = 3,  // after a Survival round
    };
    static const TRect<int> kContinueButton;
    static constexpr int kTrophies = 8;

    explicit CStatWidget(Board* board);
    ~CStatWidget() override;
    CStatWidget(const CStatWidget&) = delete;
    CStatWidget& operator=(const CStatWidget&) = delete;

    /// Leaves for the chosen screen (once) in place of the play field and
    /// returns that screen (null on a second call).
    Widget* Continue();

    void UpdateF(float step) override;
    void Draw(Graphics* g) override;
    void MouseDown(int x, int y, int clickCount) override;
    void KeyDown(KeyCode key) override;

    Board*                mBoard;        // borrowed: the parent play field
    bool                  mBonusRound = false;
    int                   mMode = 0;
    int                   mLevel = 0;    // the level index just played
    uint32_t              mPlayTime = 0; // milliseconds
    UserStats             mStats;
    int32_t               mRewards[3] = {};  // the bonus round's earned powerups
    Next                  mNext = NEXT_HUB;
    bool                  mLeft = false;
    std::vector<CTrophy*> mTrophies;     // owned, ids 0..7

private:
    void SettleBonusRound();
    void SettleLevel();
    void MakeTrophies();
};

} // namespace Talvo
