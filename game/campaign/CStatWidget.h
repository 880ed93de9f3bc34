#pragma once
#include "game/engine/UserStats.h"  // mStats is held by value
#include "talvoappframework/core/TRect.h"
#include "talvoappframework/widgets/ButtonListener.h"  // base class
#include "talvoappframework/widgets/Widget.h"          // base class

#include <cstdint>
#include <string>
#include <vector>

class CFrameButton;
class MenuBox;

namespace Talvo {

class Board;
class CLevel;
class CTrophy;
class Graphics;

/// The level-complete screen, made by the play field (a child of it) when a
/// level or a bonus round is over. Making it settles the level in the
/// current profile: the next level, the bonus-round flag, unlocks, trophy
/// counters, the mode's saved game deleted, the hi-score table and the
/// profiles file. Its button leads on to the next screen.
class CStatWidget : public Widget, public ButtonListener {
public:
    /// Where the next screen is chosen to lead.
    enum Next {
        NEXT_HUB = 0,        // the campaign hub with the next level
        NEXT_BONUS = 1,      // the bonus round earned by this level
        NEXT_END_GAME = 2,   // the hi-score table with the end-of-game box
        NEXT_MAIN_MENU = 3,  // after a Survival round
    };
    enum { BUTTON_CONTINUE = 1 };
    static constexpr int kTrophies = 8;
    /// Drawn behind the statistics; the screen shows without it when it is not there.
    static constexpr const char* kDecorationFile = "Levels\\StatScreen.txt";
    /// The award sound's tag: the sound's resource number.
    static constexpr int kAwardSoundTag = 335;

    /// "Time: m:ss" of a play time in milliseconds.
    static std::string PlayTimeText(uint32_t milliseconds);

    explicit CStatWidget(Board* board);
    ~CStatWidget() override;
    CStatWidget(const CStatWidget&) = delete;
    CStatWidget& operator=(const CStatWidget&) = delete;

    /// Leaves for the chosen screen (once) in place of the play field and
    /// returns that screen (null on a second call).
    Widget* Continue();

    /// The window's title and the lines under it, as the screen shows them.
    std::string              Headline() const;
    std::vector<std::string> Lines() const;

    /// The trophy under (x, y) is highlighted, the others not; -1 for none.
    void SetHighlight(int index);

    void ButtonDepress(int id) override;
    void UpdateF(float step) override;
    void Draw(Graphics* g) override;
    void MouseMove(int x, int y) override;
    void MouseLeave() override;
    void KeyDown(KeyCode key) override;

    Board*                mBoard;        // borrowed: the parent play field
    bool                  mBonusRound = false;
    int                   mMode = 0;
    int                   mLevel = 0;    // the level index just played
    int                   mRounds = 0;   // Survival: the rounds held out
    uint32_t              mPlayTime = 0; // milliseconds
    UserStats             mStats;
    int32_t               mRewards[3] = {};  // the bonus round's earned powerups
    Next                  mNext = NEXT_HUB;
    bool                  mLeft = false;
    std::vector<CTrophy*> mTrophies;     // owned, ids 0..7
    int                   mHighlighted = -1;
    CLevel*               mDecoration = nullptr;       // owned; null without its file
    CFrameButton*         m_ContinueButton = nullptr;  // owned as a child
    MenuBox*              mWindow = nullptr;           // owned: drawn as the statistics' frame, never added

private:
    void SettleBonusRound();
    void SettleLevel();
    void MakeTrophies();
    void AnnounceAwards();
};

} // namespace Talvo
