// The campaign played on real play fields over the generated data folder:
// the hub starts the level, a scripted player plays it on the real board,
// and the result screens lead on to the bonus round, a replay or the end
// of the game, with the profiles file checked after each step.
#include "game/campaign/CEndGameWidget.h"
#include "game/campaign/CStatWidget.h"
#include "game/campaign/CStatWidgetLoose.h"
#include "game/campaign/CampaignHub.h"
#include "game/engine/CLevel.h"
#include "game/engine/CBall.h"
#include "game/engine/CManager.h"
#include "game/field/BonusBoard.h"
#include "game/screens/HiScoreScreen.h"
#include "tests/game/campaign/CampaignFixture.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"
#include "tests/support/BoardPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <typeinfo>
#include <memory>

namespace {

using Talvo::Board;
using Talvo::BonusBoard;
using Talvo::CStatWidget;
using Talvo::CStatWidgetLoose;
using Talvo::CUserProfile;
using Talvo::CampaignHub;
using Talvo::Widget;
using TalvoTest::BoardPlayer;

/// Where the boards draw: an 800 x 600 image that draws and keeps nothing,
/// so that drawing costs only the game's own work.
class NullCanvas : public Talvo::Image {
public:
    // No bitmap is created, so the size is set directly on the base's members.
    NullCanvas()
    {
        mWidth = 800;
        mHeight = 600;
    }
    // The empty bodies must match the base's signatures. With override, a changed signature stops
    // the build; without it, the call would quietly go back to the base's drawing.
    void FillRect(const Talvo::TRect<int>&, const Talvo::Color&, int) override {}
    void Blt(Talvo::Image*, int, int, const Talvo::TRect<int>&, const Talvo::Color&, int) override {}
    void BltF(Talvo::Image*, float, float, const Talvo::TRect<int>&, const Talvo::TRect<int>&, const Talvo::Color&,
              int) override
    {
    }
    void BltRotated(Talvo::Image*, float, float, const Talvo::TRect<int>&, const Talvo::TRect<int>&,
                    const Talvo::Color&, int, double, float, float) override
    {
    }
    void StretchBlt(Talvo::Image*, const Talvo::TRect<int>&, const Talvo::TRect<int>&, const Talvo::TRect<int>&,
                    const Talvo::Color&, int, bool) override
    {
    }
    void BltMatrix(Talvo::Image*, float, float, const Talvo::TalvoMatrix3&, const Talvo::TRect<int>&,
                   const Talvo::Color&, int, const Talvo::TRect<int>&, bool) override
    {
    }
    void BltTrianglesTex(Talvo::Image*, const Talvo::TriVertex (*)[3], int, const Talvo::TRect<int>&,
                         const Talvo::Color&, int, float, float, bool) override
    {
    }
    void BltMirror(Talvo::Image*, int, int, const Talvo::TRect<int>&, const Talvo::Color&, int) override {}
    void StretchBltMirror(Talvo::Image*, const Talvo::TRect<int>&, const Talvo::TRect<int>&,
                          const Talvo::TRect<int>&, const Talvo::Color&, int, bool) override
    {
    }
};

// The framework's cursor number that hides the pointer during play.
constexpr int kHiddenCursor = 11;

// A chain's head past this fraction of its path is about to reach the skull.
constexpr float kCloseToTheSkull = 0.95f;

// Adds a scripted player to the campaign fixture. A test usually goes through Seasoned, a Board
// added to the application, PlayIntro, PlayToResult and then the result screen's Continue; each
// step relies on the state the one before it left.
class CampaignFlowTest : public TalvoTest::CampaignFixture {
protected:
    void SetUp() override
    {
        CampaignFixture::SetUp();
        // The player takes the widget manager from mApp, which exists only after the base SetUp.
        mPlayer = std::make_unique<BoardPlayer>(mApp->mWidgetManager, &mFakes.mEvents);
        mPlayer->mGraphics = &mGraphics;
    }
    void TearDown() override
    {
        // The player holds a pointer to the application's widget manager, so it goes before the
        // base destroys the application.
        mPlayer.reset();
        CampaignFixture::TearDown();
    }

    /// "Tester" in `mode` at level index `level`, with no saved game and
    /// every help box already seen, stored.
    CUserProfile& Seasoned(int mode, int level)
    {
        // Player marks a saved game and stores it, so the flag is taken back here and the profile
        // stored a second time. The result refers to the application's current profile: a caller
        // that changes it further has to call UpdateProfile again before the file sees the change.
        CUserProfile& p = Player(mode, level);
        p.SavedInGame(mode, false);
        p.m_ShowHowToPlay = 0;
        p.m_ShowBonusRoundHelp = 0;
        p.m_ShowStrategyHelp = 0;
        p.m_ShowAfterBonusHint = 0;
        mApp->m_ProfileManager.UpdateProfile(p, true, false);
        return p;
    }

    // One tick is a fixed update, a fractional update of one whole frame and then the deferred
    // deletions. A widget queued for deletion is therefore gone when the tick ends, and a pointer
    // to it must not be followed afterwards.
    void Tick(int ticks)
    {
        for (int i = 0; i < ticks; ++i) {
            mApp->mWidgetManager->UpdateFrame();
            mApp->mWidgetManager->UpdateFrameF(1.0f);
            mApp->ProcessSafeDeleteList();
        }
    }

    // Gives the first direct child that is a T or derives from it, without looking into the
    // children's own children; null if there is none.
    template <typename T>
    static T* Child(Widget* parent)
    {
        for (Widget* widget : parent->mWidgets)
            if (T* child = dynamic_cast<T*>(widget))
                return child;
        return nullptr;
    }
    // The same search over the manager's top-level widgets. Since derived types match,
    // Screen<Board>() also finds a BonusBoard, and with two boards present it returns the one that
    // comes first in the list.
    template <typename T>
    T* Screen() const
    {
        for (Widget* widget : mApp->mWidgetManager->mWidgets)
            if (T* screen = dynamic_cast<T*>(widget))
                return screen;
        return nullptr;
    }

    /// Ticks until a screen of kind T is shown; null after `ticks`.
    template <typename T>
    T* AwaitScreen(int ticks)
    {
        // The look-up comes before the tick, so a screen that is already there is returned without
        // moving the game on.
        for (int i = 0; i < ticks && Screen<T>() == nullptr; ++i)
            Tick(1);
        return Screen<T>();
    }

    /// The player plays `board` until its result screen of kind W opens.
    template <typename W>
    W* PlayToResult(Board* board, int ticks)
    {
        mPlayer->SetBoard(board);
        mPlayer->PlayUntil([&] { return Child<W>(board) != nullptr; }, ticks);
        mApp->ProcessSafeDeleteList();
        // Looked up again instead of trusting that the wait succeeded: if the ticks ran out this
        // is null, and the caller prints its own account of the game.
        return Child<W>(board);
    }

    /// Ticks a board through its fade, slide and path preview.
    void PlayIntro(Board* board)
    {
        mPlayer->SetBoard(board);
        // All the conditions must hold together, because the preview can be over while the intro
        // still runs or its countdown is above zero. The 1500 ticks are a limit that keeps a stuck
        // intro from hanging the test.
        const bool done = mPlayer->PlayUntil(
            [&] {
                // A bonus round shows no path preview.
                return (board->mShowPathDone || board->IsBonus()) && !board->GetLevelManager()->mIntroRunning &&
                       board->GetLevelManager()->mIntroCountdown <= 0;
            },
            1500);
        ASSERT_TRUE(done) << "the intro did not end";
    }

    // Order matters here: mGraphics is built on the address of mCanvas, and the player is given
    // the address of mGraphics, so each is declared after what it points to.
    NullCanvas                   mCanvas;
    Talvo::Graphics              mGraphics{&mCanvas};
    std::unique_ptr<BoardPlayer> mPlayer;
};

TEST_F(CampaignFlowTest, LevelFiveOfClassicPlayedFromTheHubLeadsThroughTheBonusRoundBackToIt)
{
    // Levels are counted from 0, so index 4 is level five, the one that leads to a bonus round.
    Seasoned(0, 4);
    std::filesystem::create_directories(mApp->m_DataPath + "/Profiles/Tester");

    // The hub's button starts the level through the shutter.
    auto* hub = new CampaignHub();
    mApp->AddScreen(hub);
    // Five pixels inside the button's corner. The call goes straight to the hub, so the position
    // is the hub's own.
    hub->MouseDown(CampaignHub::kPlayButton.mX + 5, CampaignHub::kPlayButton.mY + 5, 1);
    Board* level = AwaitScreen<Board>(200);
    ASSERT_NE(level, nullptr) << "the hub's level never came";
    EXPECT_FALSE(level->IsBonus());
    ASSERT_NE(level->GetLevelManager(), nullptr) << "the board joined without loading its level";
    EXPECT_EQ(level->GetLevelManager()->mLevel->GetActualLevel(), 4);
    PlayIntro(level);
    const int target = level->GetLevelManager()->GetTargetBalls();
    EXPECT_GT(target, 0);

    // Played until won, or until a chain comes close to the skull: then the
    // player has done its share and the controller's own rules end the
    // level (the target met, the chains spent), so that a player a little
    // worse after a change of balance does not fail the campaign's flow.
    Talvo::CManager* m = level->GetLevelManager();
    // Three things end this wait: the level is decided, the leading chain passes 0.95 of its path,
    // or 20000 ticks are used up.
    mPlayer->PlayUntil([&] { return level->mLevelEnd || m->GetDistance() > kCloseToTheSkull; }, 20000);
    // Only a lost level fails here; an undecided one goes on to the block below.
    ASSERT_FALSE(level->mLevelEnd && !level->mLevelWon) << "lost past the danger mark";
    if (!level->mLevelEnd) {
        EXPECT_GE(m->mDestroyed, target / 2) << "the player did less than half the level";
        // The larger value is kept, so a player already past the target keeps its count: with a
        // target of 60, 45 becomes 60 and 70 stays 70.
        m->mDestroyed = std::max(m->mDestroyed, target);
        // The target alone is not enough; the chains have to be empty as well before the
        // controller ends the level.
        for (Talvo::CWave& chain : m->mWaves)
            chain.mBallsList.clear();
    }
    RecordProperty("won by play", level->mLevelEnd ? 1 : 0);
    CStatWidget* stats = PlayToResult<CStatWidget>(level, 5000);
    ASSERT_NE(stats, nullptr) << "level 5 not won; destroyed "
                              << level->GetLevelManager()->mDestroyed << " of " << target << ", level end "
                              << level->mLevelEnd << ", won " << level->mLevelWon << " after " << mPlayer->mTicks
                              << " ticks, " << mPlayer->mTakes << " takes, " << mPlayer->mShots << " shots";
    EXPECT_GE(level->GetLevelManager()->mDestroyed, target);
    EXPECT_GT(mPlayer->mShots, 10);
    // Copied now because the level's board is replaced after Continue, while the stored total is
    // compared with this score after the bonus round.
    const int score = level->GetLevelManager()->mStats.mScore;
    EXPECT_GT(score, 0);
    EXPECT_EQ(stats->mNext, CStatWidget::NEXT_BONUS);
    // Stored loads the profiles through a manager of its own, so these checks see what reached the
    // file and not what the application holds in memory.
    CUserProfile stored = Stored();
    // The level index moves from 4 to 5 and the Classic slot of m_BonusLevel is set, so the bonus
    // round is recorded before it is played.
    EXPECT_EQ(stored.m_ClassicLevel, 5);
    EXPECT_EQ(stored.m_BonusLevel[0], 1);
    EXPECT_EQ(stored.m_GameScore[0], score);
    EXPECT_EQ(stored.m_SessionRecord, 1);
    EXPECT_EQ(stored.m_StrategyUnlocked, 1);
    EXPECT_TRUE(std::filesystem::exists(HiScoreFile()));

    // "Continue" leads to the bonus round on its own map, played to its end;
    // its draws start from a known seed whatever the result screen drew.
    srand(7);
    ASSERT_NE(stats->Continue(), nullptr);
    BonusBoard* round = nullptr;
    for (int i = 0; i < 200 && round == nullptr; ++i) {
        Tick(1);
        // While the screens change, the first board found may still be the finished level. The
        // cast turns that into null and the loop goes on until the bonus board is found.
        round = dynamic_cast<BonusBoard*>(Screen<Board>());
    }
    ASSERT_NE(round, nullptr) << "no bonus round after the level";
    EXPECT_FALSE(Shown(level));
    ASSERT_NE(round->GetLevelManager(), nullptr);
    EXPECT_FALSE(round->mSetUpFailed);
    PlayIntro(round);
    CStatWidget* roundStats = PlayToResult<CStatWidget>(round, 20000);
    ASSERT_NE(roundStats, nullptr) << "the bonus round did not end in 20000 ticks: " << round->mMonolithsDone
                                   << " obelisks done, " << round->mMonolithHits << " hit";
    EXPECT_TRUE(roundStats->mBonusRound);
    EXPECT_NE(mApp->mCursorNum, kHiddenCursor) << "the round's result has buttons: the pointer shows";
    EXPECT_GT(round->mMonolithsDone, 0);
    EXPECT_GT(round->mMonolithHits, 0) << "the player hit no obelisk of its colour";
    int rewards = 0;
    for (int kind = 0; kind < 3; ++kind)
        rewards += round->mPowerRewards[kind];
    EXPECT_GT(rewards, 0) << "three icons of a kind earn a powerup";
    // The round ended with the detonation: no stone is left on the paths.
    int stonesLeft = 0;
    // Entries with a negative colour are not counted as stones, so a chain's list need not be
    // empty for the count to be 0.
    for (const Talvo::CWave& chain : round->GetLevelManager()->mWaves)
        for (const Talvo::CBall& stone : chain.mBallsList)
            stonesLeft += stone.GetBallColor() >= 0 ? 1 : 0;
    EXPECT_EQ(stonesLeft, 0);
    RecordProperty("ticks", mPlayer->mTicks);
    stored = Stored();
    // Playing the round clears the mark that the level had set.
    EXPECT_EQ(stored.m_BonusLevel[0], 0);
    for (int kind = 0; kind < 3; ++kind)
        EXPECT_EQ(stored.m_BonusPowerups[0][kind], round->mPowerRewards[kind]) << "reward " << kind;
    EXPECT_EQ(stored.m_BonusRoundPowerups, rewards);
    // The bonus round earns score and powerups but does not move the campaign on; the level index
    // stays 5.
    EXPECT_EQ(stored.m_ClassicLevel, 5);
    EXPECT_GT(round->GetLevelManager()->mStats.mScore, 0);
    // The stored score adds up: the level's score plus the round's.
    EXPECT_EQ(stored.m_GameScore[0], score + round->GetLevelManager()->mStats.mScore);

    // Back to the hub, whose button now starts level 6.
    EXPECT_EQ(roundStats->mNext, CStatWidget::NEXT_HUB);
    ASSERT_NE(roundStats->Continue(), nullptr);
    CampaignHub* back = AwaitScreen<CampaignHub>(200);
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(Shown(round));
}

TEST_F(CampaignFlowTest, ALostLevelOffersReplayWhoseBoardJoinsWithTheRetryAdjustment)
{
    Seasoned(0, 4);
    auto* first = new Board(mApp.get());
    mApp->AddScreen(first);
    ASSERT_NE(first->GetLevelManager(), nullptr);
    // Both values are noted from the first try, as the replay's easier settings are worked out
    // from them.
    const int required = first->GetLevelManager()->mLevel->mBallsRequired;
    const float chance = first->GetLevelManager()->mLevel->mPowerupProb;
    ASSERT_GT(required, 20);
    PlayIntro(first);

    // Nothing taken, nothing shot, the chains hurried: they reach the skull.
    mPlayer->mStyle = BoardPlayer::Style::Idle;
    mPlayer->mSpeedUp = true;
    // A lost level is awaited by its own result type, CStatWidgetLoose.
    CStatWidgetLoose* lost = PlayToResult<CStatWidgetLoose>(first, 20000);
    ASSERT_NE(lost, nullptr) << "the level was not lost in 20000 ticks";
    EXPECT_FALSE(first->mLevelWon);
    RecordProperty("ticks", mPlayer->mTicks);
    EXPECT_FALSE(first->GetLevelManager()->GetMissionStatus());
    CUserProfile stored = Stored();
    EXPECT_EQ(stored.m_ClassicLevel, 4) << "a lost level is played again";
    // The lost level leaves neither a saved game to resume nor any score in the profile.
    EXPECT_EQ(stored.m_SavedInGame[0], 0);
    EXPECT_EQ(stored.m_GameScore[0], 0);

    // The click finds the button by its position, so the box is first brought to the end of its
    // zoom.
    lost->UpdateF(40);  // the box has zoomed in
    Click(lost->m_ReplayButton);
    Board* replay = nullptr;
    for (int i = 0; i < 200 && replay == nullptr; ++i) {
        Tick(1);
        Board* shown = Screen<Board>();
        // The lost board and its replay are both of type Board, so only the address tells them
        // apart. As long as the old board, or none, is found, replay stays null and the loop ticks
        // on.
        replay = shown != first ? shown : nullptr;
    }
    ASSERT_NE(replay, nullptr) << "no replay came";
    EXPECT_FALSE(replay->IsBonus());
    EXPECT_TRUE(replay->mRetry);
    ASSERT_NE(replay->GetLevelManager(), nullptr);
    const Talvo::CLevel* level = replay->GetLevelManager()->mLevel;
    EXPECT_EQ(level->GetActualLevel(), 4);
    // The cast cuts the fraction: 50 required balls give 47.5 and so 47. The powerup chance goes
    // the other way, for instance from 0.2 to 0.22.
    EXPECT_EQ(level->mBallsRequired, static_cast<int>(0.95 * required));
    EXPECT_FLOAT_EQ(level->mPowerupProb, chance * 1.1f);
    PlayIntro(replay);
    EXPECT_EQ(replay->GetLevelManager()->GetTargetBalls(), static_cast<int>(0.95 * required))
        << "the level starts with the lowered target";
}

TEST_F(CampaignFlowTest, WinningTheLastLevelShowsTheEndOfGameBoxOverTheHiScores)
{
    // Index 74 is the last of the 75 levels.
    CUserProfile& p = Seasoned(0, 74);
    // The trophy starts at 1, so the 2 expected at the end must come from this win.
    p.m_ClassicTrophy = 1;
    p.m_LevelsAvailable = 75;
    // Seasoned has already stored the profile, so the two changes above need a store of their own.
    mApp->m_ProfileManager.UpdateProfile(p, true, false);
    auto* last = new Board(mApp.get());
    mApp->AddScreen(last);
    ASSERT_NE(last->GetLevelManager(), nullptr);
    EXPECT_EQ(last->GetLevelManager()->mLevel->GetActualLevel(), 74);
    PlayIntro(last);
    // Won by the controller's own rules: the target met and the chains spent,
    // its next tick decides the level.
    Talvo::CManager* m = last->GetLevelManager();
    // The condition never holds, so this is ordinary play up to the limit of 200 ticks before the
    // win is set up.
    mPlayer->PlayUntil([] { return false; }, 200);
    m->mDestroyed = m->GetTargetBalls();
    for (Talvo::CWave& chain : m->mWaves)
        chain.mBallsList.clear();

    CStatWidget* stats = PlayToResult<CStatWidget>(last, 8000);
    ASSERT_NE(stats, nullptr) << "the last level was not won in 20000 ticks; destroyed " << m->mDestroyed << " of "
                              << m->GetTargetBalls() << ", level end " << last->mLevelEnd << " won " << last->mLevelWon
                              << " path2 " << last->mBonusPath2 << " run " << last->mBonusRunPos1 << "/"
                              << last->mBonusRunPos2 << " pos " << last->mBonusPosInPath1 << "/"
                              << last->mBonusPosInPath2 << " banners " << last->mBonusInfos.size() << " waves "
                              << m->mWaves.size() << " second path " << m->mLevel->mSecondPath << " ptero "
                              << (m->mPteranodon != nullptr) << " powerups " << last->mPowerUps.size() << " children " << last->mWidgets.size()
                              << (last->mWidgets.empty() ? "" : typeid(*last->mWidgets.front()).name());
    EXPECT_EQ(stats->mNext, CStatWidget::NEXT_END_GAME);
    const CUserProfile stored = Stored();
    // 75 is one past the last index, which is how a finished campaign is stored.
    EXPECT_EQ(stored.m_ClassicLevel, 75);
    EXPECT_EQ(stored.m_SkillMasterUnlocked, 1);
    EXPECT_EQ(stored.m_BonusLevel[0], 0) << "no bonus round after the last level";
    EXPECT_EQ(stored.m_ClassicTrophy, 2);
    EXPECT_EQ(stored.m_GameScore[0], m->mStats.mScore);

    ASSERT_NE(stats->Continue(), nullptr);
    auto* scores = AwaitScreen<Talvo::HiScoreScreen>(300);
    ASSERT_NE(scores, nullptr) << "no hi-score screen after the campaign";
    EXPECT_NE(scores->m_EndGameWidget, nullptr) << "the end-of-game box is open over the table";
    // The hi-score screen can be up while the old board is still in the manager, so the board gets
    // up to 100 more ticks to leave.
    for (int i = 0; i < 100 && Shown(last); ++i)
        Tick(1);
    EXPECT_FALSE(Shown(last));
    EXPECT_TRUE(std::filesystem::exists(HiScoreFile()));
}

// Unlike the level five and last level tests, nothing is set by hand here: the scripted player has
// to destroy the whole target itself, so a change of balance or of the player shows up in this
// test first.
TEST_F(CampaignFlowTest, TheFirstClassicLevelIsWonByPlay)
{
    Seasoned(0, 0);
    auto* field = new Board(mApp.get());
    mApp->AddScreen(field);
    ASSERT_NE(field->GetLevelManager(), nullptr);
    PlayIntro(field);
    Talvo::CManager* m = field->GetLevelManager();
    CStatWidget* stats = PlayToResult<CStatWidget>(field, 20000);
    ASSERT_NE(stats, nullptr) << "level 1 not won in 20000 ticks; destroyed " << m->mDestroyed << " of "
                              << m->GetTargetBalls() << ", level end " << field->mLevelEnd << ", "
                              << mPlayer->mTakes << " takes, " << mPlayer->mShots << " shots";
    // At least the target, since the count can run past it before the level ends.
    EXPECT_GE(m->mDestroyed, m->GetTargetBalls());
    EXPECT_EQ(Stored().m_ClassicLevel, 1);
    RecordProperty("ticks", mPlayer->mTicks);
}

TEST_F(CampaignFlowTest, AStrategyLevelIsPlayedToItsEnd)
{
    // Mode 1 is Strategy; its level, score and bonus values sit in slot 1 of the profile's arrays.
    Seasoned(1, 0);
    auto* field = new Board(mApp.get());
    mApp->AddScreen(field);
    ASSERT_NE(field->GetLevelManager(), nullptr);
    EXPECT_EQ(field->GetLevelManager()->mGameMode, 1);
    PlayIntro(field);
    CStatWidget* stats = PlayToResult<CStatWidget>(field, 20000);
    // The result screen is a child of the board, so the board and its controller can still be read
    // here.
    Talvo::CManager* m = field->GetLevelManager();
    ASSERT_NE(stats, nullptr) << "the Strategy level was not won in 20000 ticks; destroyed " << m->mDestroyed
                              << " of " << m->GetTargetBalls() << ", level end " << field->mLevelEnd << ", "
                              << mPlayer->mTakes << " takes, " << mPlayer->mShots << " shots";
    EXPECT_GT(m->mStats.mMoves, 0) << "takes and shots count as moves";
    RecordProperty("ticks", mPlayer->mTicks);
    const CUserProfile stored = Stored();
    EXPECT_EQ(stored.m_StrategyLevel, 1);
    EXPECT_EQ(stored.m_GameScore[1], m->mStats.mScore);
    EXPECT_EQ(stored.m_BonusLevel[1], 0) << "no bonus rounds in Strategy";
}

TEST_F(CampaignFlowTest, TwoSurvivalRoundsAreSurvived)
{
    // The helper behind Seasoned sets only the Classic or the Strategy level, so the profile
    // starts as Classic and is then switched to mode 2 with its own level, and stored again.
    CUserProfile& p = Seasoned(0, 0);
    p.SetGameMode(2);
    p.m_SurvivalLevel = 0;
    mApp->m_ProfileManager.UpdateProfile(p, true, false);
    auto* field = new Board(mApp.get());
    mApp->AddScreen(field);
    ASSERT_NE(field->GetLevelManager(), nullptr);
    Talvo::CManager* m = field->GetLevelManager();
    EXPECT_EQ(m->mGameMode, 2);
    PlayIntro(field);
    // Read before play starts, because the controller's state moves on with the rounds.
    const int firstTarget = m->GetTargetBalls();
    // The rounds are followed by the controller's counter, which reaches 2 once two are behind the
    // player. A loss ends the wait as well, so that a lost game does not use up all 20000 ticks.
    const bool survived = mPlayer->PlayUntil([&] { return m->mSurvivalRound >= 2 || field->mLevelEnd; }, 20000);
    ASSERT_TRUE(survived) << "in round " << m->mSurvivalRound << " after 20000 ticks";
    // The assertion above only says that the wait ended in time; this one tells survival from a
    // loss.
    EXPECT_FALSE(field->mLevelEnd) << "lost in round " << m->mSurvivalRound << " after " << mPlayer->mTicks
                                   << " ticks";
    EXPECT_GE(m->mSurvivalRound, 2);
    RecordProperty("ticks", mPlayer->mTicks);
    EXPECT_GT(m->mStats.mScore, 0);
    EXPECT_GT(firstTarget, 0);
}

} // namespace
