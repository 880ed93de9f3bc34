// The level intro: the title banner's texts, the help box that opens at its
// end, and a resumed game's intro.
#include "tests/game/field/BoardFixture.h"

#include "game/field/BonusInfo.h"
#include "game/screens/NoticeWidget.h"

namespace {

using Talvo::CManager;
using Talvo::PteroBonusInfo;
using TalvoTest::BoardFixture;
using TalvoTest::LoggedBoard;

// Steps a level's intro by hand: the helpers set the level manager's counters directly and call
// UpdateInit, so the fade and the slide need not be ticked through. Banner jumps to the part of
// the fade where the title is queued, and EndIntro empties both counters so that the next update
// runs the end step. The user profile in mApp outlives each case, so a case sets its mode and
// flags before it joins a board. The resumed game is instead ticked through from its first frame.
class BoardIntroTest : public BoardFixture {
protected:
    /// Runs the intro's fade on level index `level` up to the banner.
    PteroBonusInfo* Banner(LoggedBoard* board, int level)
    {
        CManager* m = board->GetLevelManager();
        board->UpdateInit(1);  // the first frame builds the level
        // The index changes only after the level is built, so the banner reads the new index
        // without the fixture having to provide that level.
        m->mLevel->SetActualLevel(level);
        m->mIntroFade = 60;
        board->UpdateInit(1);
        // Null also comes back when the entry is of another type, as the cast then fails; callers
        // must assert before reading the texts.
        if (board->mBonusInfos.size() != 1)
            return nullptr;
        return dynamic_cast<PteroBonusInfo*>(board->mBonusInfos.back());
    }

    /// Runs the intro's end step.
    static void EndIntro(LoggedBoard* board)
    {
        CManager* m = board->GetLevelManager();
        // The end step waits for both counters: the fade must be over and the launcher's slide
        // finished.
        m->mIntroFade = 0;
        m->mIntroCountdown = 0;
        board->UpdateInit(1);
    }
};

TEST_F(BoardIntroTest, TheTitleBannerNamesTheLevelItsDayTheBonusRoundOrTheRound)
{
    struct Case {
        int         mode;
        bool        bonus;
        int         level;
        std::string line1;
        std::string line2;
    };
    // An index divides into places of 15 days: 73 = 4 × 15 + 13 is the fifth place's Day 14. Index
    // 14 would be Day 15 and reads "Final Day!" instead, and 15 starts the next place at Day 1.
    const Case cases[] = {
        {0, false, 0, "Jungle", "Day 1"},
        {0, false, 14, "Jungle", "Final Day!"},
        {0, false, 15, "Desert", "Day 1"},
        {1, false, 73, "Volcano", "Day 14"},
        {0, true, 10, "Bonus 2", ""},
    };
    for (const Case& c : cases) {
        mApp.m_UserProfile.SetGameMode(c.mode);
        // The board joins as an ordinary level; the bonus flag is raised only afterwards, for the
        // banner to read.
        mApp.m_UserProfile.SetBonusLvl(false);
        LoggedBoard* board = Join();
        mApp.m_UserProfile.SetBonusLvl(c.bonus);
        PteroBonusInfo* banner = Banner(board, c.level);
        ASSERT_NE(banner, nullptr) << c.level;
        EXPECT_EQ(banner->mText1, c.line1) << c.level;
        EXPECT_EQ(banner->mText2, c.line2) << c.level;
        EXPECT_TRUE(board->mLevelBannerShown);
        // A later frame of the same fade must find the banner already shown.
        board->GetLevelManager()->mIntroFade = 30;
        board->UpdateInit(1);
        EXPECT_EQ(board->mBonusInfos.size(), 1u) << "queued once";
    }
    mApp.m_UserProfile.SetBonusLvl(false);

    // Survival names the round.
    mApp.m_UserProfile.SetGameMode(2);
    LoggedBoard* survival = Join();
    survival->GetLevelManager()->mSurvivalRound = 2;
    PteroBonusInfo* banner = Banner(survival, 0);
    ASSERT_NE(banner, nullptr);
    // A stored round of 2 must read like banner number 3, as the stored round counts from zero.
    EXPECT_EQ(banner->mText1, PteroBonusInfo(3).mText1);
}

TEST_F(BoardIntroTest, AtMostOneHelpBoxOpensAtTheEndOfTheIntroBonusRoundFirst)
{
    // The values index the array of opened boxes below, so both must keep the same order.
    enum Box { NONE, BONUS, STRATEGY, AFTER_BONUS };
    struct Case {
        const char* name;
        int         mode;
        bool        bonusRound;
        int         bonusHelp;
        int         strategyHelp;
        bool        powerupsAdded;
        Box         expected;
    };
    // Rows with several reasons fix the precedence. "bonus round in strategy" has all three and
    // expects BONUS; "strategy" also has added powerups, yet expects STRATEGY.
    const Case cases[] = {
        {"classic, nothing new", 0, false, 1, 1, false, NONE},
        {"strategy", 1, false, 1, 1, true, STRATEGY},
        {"strategy seen", 1, false, 1, 0, false, NONE},
        {"bonus round in strategy", 1, true, 1, 1, true, BONUS},
        {"bonus round seen, strategy", 1, true, 0, 1, false, STRATEGY},
        {"bonus powerups", 0, false, 1, 1, true, AFTER_BONUS},
    };
    for (const Case& c : cases) {
        Talvo::CUserProfile& p = mApp.m_UserProfile;
        p.SetGameMode(c.mode);
        p.SetBonusLvl(false);
        p.m_ShowBonusRoundHelp = static_cast<uint8_t>(c.bonusHelp);
        p.m_ShowStrategyHelp = static_cast<uint8_t>(c.strategyHelp);
        // This hint stays wanted in each case, which leaves mBonusPowerupsAdded to decide whether
        // its box is due.
        p.m_ShowAfterBonusHint = 1;
        LoggedBoard* board = Join();
        p.SetBonusLvl(c.bonusRound);
        board->GetLevelManager()->mBonusPowerupsAdded = c.powerupsAdded;
        EndIntro(board);
        p.SetBonusLvl(false);

        EXPECT_FALSE(board->GetLevelManager()->mIntroRunning) << c.name;
        Talvo::Widget* const opened[] = {nullptr, board->mBonusHelpBox, board->mStrategyHelpBox,
                                         board->mAfterBonusBox};
        for (int box = BONUS; box <= AFTER_BONUS; ++box)
            EXPECT_EQ(opened[box] != nullptr, box == c.expected) << c.name << ", box " << box;
        EXPECT_EQ(board->mWidgets.size(), c.expected == NONE ? 0u : 1u) << c.name;
        EXPECT_EQ(board->mPaused, c.expected != NONE) << c.name;
        EXPECT_FALSE(board->mShowPauseText && board->mPaused) << "a box pauses without the overlay";
        if (c.expected == NONE)
            continue;
        ASSERT_NE(opened[c.expected], nullptr) << c.name;
        EXPECT_TRUE(board->HasWidget(opened[c.expected]));
        // Closing the box resumes the level.
        static_cast<Talvo::NoticeWidget*>(opened[c.expected])->Close();
        EXPECT_FALSE(board->mPaused) << c.name;
        EXPECT_TRUE(board->mWidgets.empty()) << c.name;
        EXPECT_EQ(mApp.mWidgetManager->mFocusWidget, board) << c.name;
    }
}

TEST_F(BoardIntroTest, AResumedGameHasNoBannerNoPreviewAndStartsPausedWithTheOverlay)
{
    LoggedBoard* board = Join();
    // Set after joining but before the first intro frame, which is early enough to suppress the
    // banner.
    board->mLoadedGame = true;
    CManager* m = board->GetLevelManager();
    // The bound keeps a stuck intro from hanging the test; an ordinary one needs 255 fade frames
    // and 125 slide ticks.
    for (int i = 0; i < 1000 && m->mIntroRunning; ++i)
        Tick(board);
    EXPECT_TRUE(board->mBonusInfos.empty());
    EXPECT_FALSE(board->mShowPathDone);
    EXPECT_TRUE(Sounds().Tagged(359).empty()) << "no preview sound";
    EXPECT_TRUE(board->mPaused);
    EXPECT_TRUE(board->mShowPauseText);
    board->MouseUp(100, 100, 1);
    EXPECT_FALSE(board->mPaused);
}

} // namespace
