// The level-result screens and the campaign hub, headless over the
// generated data folder: what they write into the profile and its file,
// and which screen each leads to.
#include "game/app/CTrophy.h"
#include "game/app/GameApp.h"
#include "game/campaign/CEndGameWidget.h"
#include "game/campaign/CStatWidget.h"
#include "game/campaign/CStatWidgetLoose.h"
#include "game/campaign/CampaignHub.h"
#include "game/engine/CLevel.h"
#include "game/engine/CManager.h"
#include "game/controls/CFrameButton.h"
#include "game/field/BonusBoard.h"
#include "game/res/Res.h"
#include "game/screens/FadeWidget.h"
#include "game/screens/HiScoreScreen.h"
#include "game/screens/MainMenu.h"
#include "game/screens/Zwieracz.h"
#include "tests/game/campaign/CampaignFixture.h"
#include "PakLib/ResourceFolder.h"
#include "talvoappframework/core/PathHelpers.h"
#include "talvoappframework/display/DDInterface.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/platform/DesktopApi.h"
#include "talvoappframework/platform/PreferencesStore.h"
#include "talvoappframework/resources/ResourceManager.h"
#include "talvoappframework/widgets/ModalFlags.h"
#include "talvoappframework/widgets/WidgetManager.h"
#include "tests/support/RecordingCanvas.h"
#include "tests/support/RecordingSoundManager.h"
#include "tests/support/ScopedHostFakes.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestGameApp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Talvo::Board;
using Talvo::BonusBoard;
using Talvo::CStatWidget;
using Talvo::CStatWidgetLoose;
using Talvo::CUserProfile;
using Talvo::CampaignHub;

// Drives the result screens and the hub against a live application and checks what they leave
// behind. Field puts a board with preset statistics on screen, and Result then moves the fake
// clock and builds a result widget over that board. The tests compare three things afterwards: the
// live profile that Player returned, the copy that Stored reads back, and the screen that mNext,
// Continue or Replay leads to. The order counts: the profile and the board's statistics have to be
// in place before Result, because many tests check the stored outcome straight after it, with no
// update step between.
class CampaignTest : public TalvoTest::CampaignFixture {
protected:
    /// A play field shown on screen whose level was played with these results.
    template <typename B = Board>
    B* Field(int score, int bonusItem)
    {
        B* board = new B(mApp.get());
        // The manager and its statistics are filled in before AddScreen, so the board joins the
        // screen with its results already set.
        board->mLevelManager = new Talvo::CManager();
        board->mLevelManager->mLevel->mBonusItem = bonusItem;
        board->mLevelManager->mStats.mScore = score;
        // Three gems in slot 1 are part of each test's arithmetic: they give the 3 stored diamonds
        // of the first test and lift 447 to 450 in the trophy test.
        board->mLevelManager->mStats.mGems[1] = 3;
        board->mPowerUpsCaught = 4;
        mApp->AddScreen(board);
        return board;
    }

    template <typename W>
    W* Result(Board* board)
    {
        // The clock has to move after the board exists and before the widget is built: the tests
        // read mPlayTime as exactly 65000 without running the widget first.
        mFakes.mClock.Advance(65000);  // a minute and five seconds of play
        W* widget = new W(board);
        board->AddWidget(widget);
        return widget;
    }
};

// Follows one win through its whole chain: level result, bonus round, round result, hub, next
// level. Later steps depend on the profile left by earlier ones, so the sections can't be
// reordered.
TEST_F(CampaignTest, WinningLevelFiveOfClassicLeadsToTheBonusRoundAndBackToTheHubWithTheReward)
{
    // Levels count from 0, so 4 is the fifth level, and winning it moves m_ClassicLevel to 5.
    CUserProfile& p = Player(0, 4);
    std::filesystem::create_directories(mApp->m_DataPath + "/Profiles/Tester");
    ASSERT_TRUE(TalvoTest::WriteFile(SavedGame("Classic.dat"), "saved"));
    // A second mode's saved game is placed beside the first, to show that the deletion goes by the
    // mode played and doesn't sweep the folder.
    ASSERT_TRUE(TalvoTest::WriteFile(SavedGame("Strategy.dat"), "saved"));

    Board* level = Field(12000, 2);
    CStatWidget* stats = Result<CStatWidget>(level);
    EXPECT_EQ(stats->mNext, CStatWidget::NEXT_BONUS);
    EXPECT_EQ(stats->mPlayTime, 65000u);
    EXPECT_EQ(p.m_ClassicLevel, 5);
    EXPECT_TRUE(p.GetBonusLvl());
    EXPECT_FALSE(std::filesystem::exists(SavedGame("Classic.dat"))) << "the mode's saved game is deleted";
    EXPECT_TRUE(std::filesystem::exists(SavedGame("Strategy.dat"))) << "other modes' games stay";
    EXPECT_TRUE(std::filesystem::exists(HiScoreFile())) << "the hi-score table is updated";

    // The stored profile is checked apart from p, since a change made only in memory would be lost
    // at the next start.
    const CUserProfile stored = Stored();
    EXPECT_EQ(stored.m_ClassicLevel, 5);
    EXPECT_EQ(stored.m_BonusLevel[0], 1);
    EXPECT_EQ(stored.m_BonusLevel[1], 0);
    EXPECT_EQ(stored.m_SavedInGame[0], 0);
    EXPECT_EQ(stored.m_GameScore[0], 12000);
    EXPECT_EQ(stored.m_BestScore, 12000);
    EXPECT_EQ(stored.m_LevelsAvailable, 6);
    EXPECT_EQ(stored.m_StrategyUnlocked, 1);
    EXPECT_EQ(stored.m_SurvivalUnlocked, 1);
    EXPECT_EQ(stored.m_DiamondsGathered, 3);
    EXPECT_EQ(stored.m_Diamonds[0][1], 3);
    EXPECT_EQ(stored.m_PowerupsUsed, 4);
    EXPECT_EQ(stored.m_SessionRecord, 1);
    EXPECT_EQ(mApp->m_SessionLevels, 1);
    // The level's bonus item 2 in the jungle: two upgrades, the second new.
    EXPECT_EQ(stored.m_HouseUpgrades[0][0].unlocked, 1);
    EXPECT_EQ(stored.m_HouseUpgrades[0][1].unlocked, 1);
    // State 0 with unlocked 1 means earned but not yet presented; the hub turns it into 1 further
    // down.
    EXPECT_EQ(stored.m_HouseUpgrades[0][1].state, 0);
    EXPECT_EQ(stored.m_HouseUpgrades[0][2].unlocked, 0);

    // The bonus round replaces the level through the shutter.
    Board* next = dynamic_cast<Board*>(stats->Continue());
    // The cast gives null for a screen of another kind as well as for no screen, and the assertion
    // stops the test before next is used.
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->IsBonus());
    EXPECT_EQ(stats->Continue(), nullptr) << "a second click leads nowhere";
    // The shutter has to run before the Shown checks, because it is what swaps the old screen for
    // the new one.
    Finish(mApp->m_Zwieracz, 80);
    EXPECT_TRUE(Shown(next));
    EXPECT_FALSE(Shown(level));

    // The round ends: its rewards are stored and the hub comes next; no
    // hi-score update after a bonus round.
    auto* round = static_cast<BonusBoard*>(next);
    // The pointer is about to be overwritten, so the old manager is freed first. The replacement
    // has to come after the round joined the screen, or joining would put its own manager in place
    // of the prepared one.
    delete round->mLevelManager;  // the one it made on joining the screen
    round->mLevelManager = new Talvo::CManager();
    round->mLevelManager->mStats.mScore = 5000;
    // Slots 0 and 2 are filled and slot 1 is left alone, so a mix-up of slots would show. The
    // total stored below is 2 + 1 = 3.
    round->mPowerRewards[0] = 2;
    round->mPowerRewards[2] = 1;
    // The first result screen already wrote this file. Removing it makes its absence after the
    // round proof that the round's result doesn't write it.
    std::filesystem::remove(HiScoreFile());
    CStatWidget* bonus = Result<CStatWidget>(round);
    EXPECT_TRUE(bonus->mBonusRound);
    EXPECT_EQ(bonus->mNext, CStatWidget::NEXT_HUB);
    EXPECT_FALSE(std::filesystem::exists(HiScoreFile()));
    const CUserProfile afterRound = Stored();
    EXPECT_EQ(afterRound.m_BonusLevel[0], 0);
    EXPECT_EQ(afterRound.m_BonusPowerups[0][0], 2);
    EXPECT_EQ(afterRound.m_BonusPowerups[0][1], 0);
    EXPECT_EQ(afterRound.m_BonusPowerups[0][2], 1);
    EXPECT_EQ(afterRound.m_BonusRoundPowerups, 3);
    EXPECT_EQ(afterRound.m_ClassicLevel, 5) << "the round keeps the level";
    // The level's 12000 and the round's 5000 add up to 17000, which is also the new best score.
    EXPECT_EQ(afterRound.m_GameScore[0], 12000 + 5000) << "the round's points carry into the campaign's score";
    EXPECT_EQ(afterRound.m_BestScore, 17000);

    auto* hub = dynamic_cast<CampaignHub*>(bonus->Continue());
    ASSERT_NE(hub, nullptr);
    Finish(mApp->m_Zwieracz, 80);
    EXPECT_TRUE(Shown(hub));
    EXPECT_EQ(hub->m_NewUpgrades, 1) << "the upgrade just reached is presented";
    // The hub stores the change from 0 to 1 itself, so an upgrade counts as presented as soon as
    // the hub has come up.
    EXPECT_EQ(Stored().m_HouseUpgrades[0][1].state, 1);
    // The hub's button starts level 6 as a plain level.
    hub->MouseDown(CampaignHub::kPlayButton.mX + 5, CampaignHub::kPlayButton.mY + 5, 1);
    EXPECT_TRUE(hub->m_Started);
    Finish(mApp->m_Zwieracz, 80);
    EXPECT_FALSE(Shown(hub));
    // Calling back() on an empty list is undefined, so this has to stop the test first.
    ASSERT_FALSE(Board::m_sBoards.empty());
    EXPECT_FALSE(Board::m_sBoards.back()->IsBonus());
}

// Levels count from 0, so the flag is due when the level just won plus one divides by five, and in
// mode 0 alone. The last level, 74, is an exception with a test of its own.
TEST_F(CampaignTest, TheBonusFlagFollowsEveryFifthWonClassicLevelOnly)
{
    struct Case {
        int mode;
        int level;
        bool bonus;
    };
    // Traced: 4, 9 and 69 are the fifth, tenth and seventieth levels and raise the flag; 3 and 10
    // are the fourth and eleventh and don't. Mode 1 repeats 4 and 9 to show that the mode decides
    // too.
    const Case cases[] = {{0, 3, false}, {0, 4, true}, {0, 9, true}, {0, 69, true}, {0, 10, false},
                          {1, 4, false}, {1, 9, false}};
    for (const Case& c : cases) {
        CUserProfile& p = Player(c.mode, c.level);
        // Starts from a cleared flag, so a set one can come only from the win being tested and not
        // from the case before.
        p.SetBonusLvl(false);
        CStatWidget* stats = Result<CStatWidget>(Field(100, 0));
        EXPECT_EQ(p.GetBonusLvl(), c.bonus) << "mode " << c.mode << " level " << c.level;
        EXPECT_EQ(stats->mNext, c.bonus ? CStatWidget::NEXT_BONUS : CStatWidget::NEXT_HUB);
        EXPECT_EQ(Stored().m_BonusLevel[c.mode], c.bonus ? 1 : 0);
        // The board leaves the widget manager before it is deleted, since the manager would
        // otherwise go on holding a pointer to freed memory. Doing it per case also keeps old
        // boards from piling up on screen.
        mApp->mWidgetManager->RemoveWidget(stats->mBoard);
        delete stats->mBoard;
    }
}

TEST_F(CampaignTest, LosingOffersReplayWithTheRetryAdjustmentOrThePendingBonusRound)
{
    CUserProfile& p = Player(0, 7);
    std::filesystem::create_directories(mApp->m_DataPath + "/Profiles/Tester");
    ASSERT_TRUE(TalvoTest::WriteFile(SavedGame("Classic.dat"), "saved"));
    Board* lost = Field(300, 0);
    CStatWidgetLoose* box = Result<CStatWidgetLoose>(lost);
    EXPECT_EQ(box->mPlayTime, 65000u);
    EXPECT_FALSE(std::filesystem::exists(SavedGame("Classic.dat")));
    CUserProfile stored = Stored();
    EXPECT_EQ(stored.m_SavedInGame[0], 0);
    EXPECT_EQ(stored.m_ClassicLevel, 7) << "a lost level is played again";
    // The 300 points of the lost attempt are not added to the campaign's score.
    EXPECT_EQ(stored.m_GameScore[0], 0);
    EXPECT_EQ(p.m_SessionRecord, 0);

    box->UpdateF(40);  // the box has zoomed in
    Click(box->m_ReplayButton);
    ASSERT_FALSE(Board::m_sBoards.empty());
    // The click returns no pointer, so the new board is taken from the end of the static list;
    // comparing it with lost shows that a fresh board was made.
    Board* replay = Board::m_sBoards.back();
    EXPECT_NE(replay, lost);
    // The retry mark goes on the replacement board, which is how it differs from a first attempt
    // at the same level.
    EXPECT_TRUE(replay->mRetry);
    EXPECT_FALSE(replay->IsBonus());
    EXPECT_EQ(box->Replay(), nullptr) << "one replay per box";
    Finish(mApp->m_Zwieracz, 80);
    EXPECT_TRUE(Shown(replay));

    // With a bonus round pending the replay is that round.
    p.SetBonusLvl(true);
    // The first box has already spent its one replay, so the pending round needs a new box, built
    // here over the replayed level.
    CStatWidgetLoose* again = Result<CStatWidgetLoose>(replay);
    Board* round = again->Replay();
    ASSERT_NE(round, nullptr);
    EXPECT_TRUE(round->IsBonus());
    Finish(mApp->m_Zwieracz, 80);
    EXPECT_TRUE(Shown(round));
}

// Winning level index 74 makes the count 75. That divides by five, yet it leads to the end of the
// game and not to a bonus round.
TEST_F(CampaignTest, FinishingLevelSeventyFiveShowsTheEndOfGameBoxOverTheHiScores)
{
    CUserProfile& p = Player(0, 74);
    // The trophy starts at grade 1, so the expected 2 has to come from this win.
    p.m_ClassicTrophy = 1;
    Board* last = Field(50000, 0);
    CStatWidget* stats = Result<CStatWidget>(last);
    EXPECT_EQ(stats->mNext, CStatWidget::NEXT_END_GAME);
    const CUserProfile stored = Stored();
    EXPECT_EQ(stored.m_ClassicLevel, 75);
    EXPECT_EQ(stored.m_SkillMasterUnlocked, 1);
    EXPECT_EQ(stored.m_BonusLevel[0], 0) << "no bonus round after the last level";
    EXPECT_EQ(stored.m_ClassicTrophy, 2) << "Classic completed, not on Skill Master";
    // Indexed by trophy, then grade: trophy 0 has been shown at grade 2. The mark is stored at
    // once, even though the animation hasn't played yet.
    EXPECT_EQ(stored.m_TrophyShown[0][2], 1) << "the new grade is presented once";
    // Stops the test before the trophies are reached by index.
    ASSERT_EQ(stats->mTrophies.size(), 8u);
    EXPECT_FALSE(stats->mTrophies[0]->GetShown()) << "its award animation plays";
    EXPECT_TRUE(stats->mTrophies[1]->GetShown());

    // The award runs at half step: 100 step units take 200 here.
    stats->UpdateF(100.0f);
    EXPECT_FALSE(stats->mTrophies[0]->GetShown());
    stats->UpdateF(100.0f);
    EXPECT_TRUE(stats->mTrophies[0]->GetShown());

    auto* scores = dynamic_cast<Talvo::HiScoreScreen*>(stats->Continue());
    ASSERT_NE(scores, nullptr);
    // The end-of-game box belongs to the hi-score screen, so both arrive with a single transition.
    EXPECT_NE(scores->m_EndGameWidget, nullptr);
    Finish(mApp->m_Zwieracz, 100);
    EXPECT_TRUE(Shown(scores));
    EXPECT_FALSE(Shown(last));
    // The table holds ten rows at the most, even after a new score has been entered.
    ASSERT_FALSE(mApp->m_HiScores.size() > 10);
}

TEST_F(CampaignTest, TheSkillMasterCupNeedsTheLastLevelOnSkillMaster)
{
    struct Case {
        int level;
        int difficulty;
        int cup;
    };
    // Traced: winning index 28 is the twenty-ninth level and earns nothing, while 29 is the
    // thirtieth and earns cup 1. After the last level, 74, the difficulty decides: 2 gives cup 2
    // and 3 gives cup 3.
    const Case cases[] = {{28, 0, 0}, {29, 0, 1}, {74, 2, 2}, {74, 3, 3}};
    for (const Case& c : cases) {
        CUserProfile& p = Player(1, c.level);
        // The cup is cleared per case, so one won in an earlier case can't satisfy a later
        // expectation.
        p.m_StrategyTrophy = 0;
        // Difficulty is held per mode, so it is set in the slot of the mode being played.
        p.m_Difficulty[1] = c.difficulty;
        CStatWidget* stats = Result<CStatWidget>(Field(10, 0));
        EXPECT_EQ(Stored().m_StrategyTrophy, c.cup) << "level " << c.level << " difficulty " << c.difficulty;
        mApp->mWidgetManager->RemoveWidget(stats->mBoard);
        delete stats->mBoard;
    }
}

TEST_F(CampaignTest, ASurvivalRoundKeepsItsRoundsAndLeadsToTheMainMenu)
{
    CUserProfile& p = Player(0, 0);
    // The mode is switched after Player has set up the profile, and the map is then chosen through
    // the Survival mode's own level field.
    p.SetGameMode(2);
    p.m_SurvivalLevel = 6;
    // Nine rounds are already on record for this map, so the 12 played below have to replace them.
    p.m_SurvivalRounds[6] = 9;
    // Bonus item 3 would unlock upgrades in a campaign; it is given here to show that Survival
    // ignores it.
    Board* field = Field(800, 3);
    field->mLevelManager->mSurvivalRound = 12;
    CStatWidget* stats = Result<CStatWidget>(field);
    EXPECT_EQ(stats->mNext, CStatWidget::NEXT_MAIN_MENU);
    const CUserProfile stored = Stored();
    EXPECT_EQ(stored.m_SurvivalRounds[6], 12);
    EXPECT_EQ(stored.m_LastSurvivalRounds, 12);
    EXPECT_EQ(stored.m_SurvivalLevel, 6) << "a Survival map is not a campaign step";
    EXPECT_EQ(stored.m_HouseUpgrades[0][0].unlocked, 0) << "no house upgrades outside the campaigns";
    EXPECT_EQ(stored.m_PowerupsUsed, 4);
    EXPECT_TRUE(std::filesystem::exists(mApp->m_DataPath + "/Profiles/HiScoreSu.dat"));
}

TEST_F(CampaignTest, HugeOrNegativeCountsNeitherOverflowNorLowerTheCounters)
{
    CUserProfile& p = Player(0, 2);
    // One below the limit, so the level's 3 gems would pass it by 2. The counter has to stop at
    // INT32_MAX and not wrap round to a negative number.
    p.m_DiamondsGathered = INT32_MAX - 1;
    p.m_PowerupsUsed = 7;
    // 9999990 + 500 would be 10000490; the score is held at 9999999.
    p.m_GameScore[0] = 9999990;
    Board* field = Field(500, 0);
    // A negative count has to be treated as nothing. Were the -50 added in, the total would end 48
    // below the limit and not at it.
    field->mLevelManager->mStats.mGems[0] = -50;
    field->mPowerUpsCaught = -3;
    Result<CStatWidget>(field);
    const CUserProfile stored = Stored();
    EXPECT_EQ(stored.m_DiamondsGathered, INT32_MAX);
    EXPECT_EQ(stored.m_Diamonds[0][0], 0);
    EXPECT_EQ(stored.m_PowerupsUsed, 7);
    EXPECT_EQ(stored.m_GameScore[0], 9999999);
}

TEST_F(CampaignTest, TheHubDrawsTheHouseWithTheUpgradesTheProfileHoldsAndTheDotsReached)
{
    // Fifteen levels make a land, so 16 / 15 gives land 1, and index 15 is its first level.
    CUserProfile& p = Player(0, 16);  // the desert's second level
    p.UnlockBonusItem(16, 2);         // jungle complete, desert upgrades 1 and 2
    // The hub is built after the unlock, and its counts and house are checked right after
    // construction, so the profile must be ready by then.
    CampaignHub hub;
    EXPECT_EQ(hub.Land(), 1);
    ASSERT_TRUE(hub.m_HouseLoaded);
    EXPECT_EQ(hub.m_House.house, "IMAGE_HOUSE_1");
    EXPECT_EQ(hub.m_NewUpgrades, 1);
    // Upgrades run on across the lands: the jungle holds indexes 0 to 5 and the desert starts at
    // 6, so 7 is the desert's second.
    EXPECT_EQ(p.m_HouseUpgrades[0][7].state, 1);
    EXPECT_EQ(Stored().m_HouseUpgrades[0][7].state, 1);

    TalvoTest::RecordingCanvas canvas;
    Talvo::Graphics g(&canvas);
    hub.Draw(&g);
    const std::vector<int> drawn = canvas.Ids();
    // Counts draw calls by image name, through the id the name resolves to; 0 means that the image
    // was never drawn.
    const auto count = [&](const std::string& name) {
        return std::count(drawn.begin(), drawn.end(), Talvo::GetIdByStringId(name.c_str()));
    };
    EXPECT_EQ(count("IMAGE_MAP"), 1);
    EXPECT_EQ(count("IMAGE_HOUSE_1"), 1);
    int held = 0, missing = 0;
    for (const Talvo::HouseTable::Piece& piece : hub.m_House.pieces) {
        // A piece's upgrade number counts from 1 within its own land, so two held desert upgrades
        // mean numbers 1 and 2.
        const bool has = piece.upgrade <= 2;
        EXPECT_EQ(count(piece.image) > 0, has) << piece.image;
        (has ? held : missing) += 1;
    }
    // Without pieces of both kinds the loop above would prove only half of the rule, or nothing at
    // all with an empty table.
    EXPECT_GT(held, 0);
    EXPECT_GT(missing, 0);
    // A dot per level reached: 17 (levels 0..16), the bonus dot on level 5, 10, 15.
    int dots = 0, bonusDots = 0;
    for (int id : drawn) {
        // A negative id names no image and mustn't be looked up; it becomes an empty name that
        // matches neither prefix.
        const std::string name = id >= 0 ? Talvo::GetStringIdById(id) : "";
        // Calling rfind from position 0 is a test for a prefix. Bonus dots count here as well, so
        // the 17 is made of 14 plain dots and 3 bonus ones.
        dots += name.rfind("IMAGE_MAP_DOT_", 0) == 0 || name.rfind("IMAGE_MAP_BONUS_DOT_", 0) == 0;
        bonusDots += name.rfind("IMAGE_MAP_BONUS_DOT_", 0) == 0;
    }
    EXPECT_EQ(dots, 17);
    EXPECT_EQ(bonusDots, 3);
}

TEST_F(CampaignTest, TheHubsHouseKeepsClearOfTheLandsAndItsButtonIsAFrameButtonOnTheBar)
{
    CUserProfile& p = Player(0, 18);
    p.UnlockBonusItem(18, 6);  // every piece of the jungle's and the desert's houses
    CampaignHub hub;
    ASSERT_TRUE(hub.m_HouseLoaded);
    TalvoTest::RecordingCanvas canvas;
    Talvo::Graphics g(&canvas);
    hub.Draw(&g);

    // A land is the box of its fifteen level dots, grown by 25 pixels.
    std::vector<Talvo::TRect<int>> lands;
    for (int land = 0; land < CampaignHub::kLands; ++land) {
        // The edges start at the opposite sides of the 800 by 600 screen, so the first dot
        // replaces all four and the rest only widen the box.
        int left = 800, top = 600, right = 0, bottom = 0;
        for (int i = land * 15; i < land * 15 + 15; ++i) {
            const Talvo::TPoint<double>& at = mApp->m_ProgressPoints[i].position;
            left = std::min(left, static_cast<int>(at.mX));
            top = std::min(top, static_cast<int>(at.mY));
            right = std::max(right, static_cast<int>(at.mX) + 20);
            bottom = std::max(bottom, static_cast<int>(at.mY) + 20);
        }
        // The rectangle takes a width and a height, so the margin counts twice there. With left
        // 100 and right 220 the box starts at 75 and is 220 - 100 + 50 = 170 wide, ending at 245.
        lands.emplace_back(left - 25, top - 25, right - left + 50, bottom - top + 50);
    }
    // House drawing is recognised by image name, so the list needs the base picture as well as the
    // pieces laid over it.
    std::vector<std::string> houseImages = {hub.m_House.house};
    for (const Talvo::HouseTable::Piece& piece : hub.m_House.pieces)
        houseImages.push_back(piece.image);
    int housePieces = 0;
    for (const TalvoTest::DrawCall& call : canvas.mCalls) {
        const std::string name = call.mImageId >= 0 ? Talvo::GetStringIdById(call.mImageId) : "";
        if (std::find(houseImages.begin(), houseImages.end(), name) == houseImages.end())
            continue;
        ++housePieces;
        // Two boxes are clear of each other when their intersection lacks either width or height;
        // boxes that merely touch pass.
        for (int land = 0; land < CampaignHub::kLands; ++land)
            EXPECT_TRUE(call.mDest.Intersection(lands[land]).mWidth <= 0 ||
                        call.mDest.Intersection(lands[land]).mHeight <= 0)
                << name << " covers land " << land;
        EXPECT_LT(call.mDest.mY + call.mDest.mHeight, CampaignHub::kBarY) << name << " above the bar";
    }
    // Shows that the name filter found something, as the checks in the loop pass trivially when it
    // matches nothing. At least seven draws are required.
    EXPECT_GT(housePieces, 6);

    const std::vector<int> drawn = canvas.Ids();
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), Talvo::GetIdByStringId("IMAGE_MAP_BAR")), 1);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), Talvo::GetIdByStringId("IMAGE_MAP_HOUSE_ICON")), 1);
    // The start button is the game's framed button, on the bar.
    ASSERT_NE(hub.m_PlayButton, nullptr);
    EXPECT_EQ(hub.m_PlayButton->mParent, &hub);
    EXPECT_EQ(hub.m_PlayButton->mLabel, "Play");
    // The button on screen has to cover exactly the constant rectangle, because other tests aim
    // their clicks by that constant.
    EXPECT_EQ(Talvo::TRect<int>(hub.m_PlayButton->mX, hub.m_PlayButton->mY, hub.m_PlayButton->mWidth,
                                hub.m_PlayButton->mHeight),
              CampaignHub::kPlayButton);
    EXPECT_GE(CampaignHub::kPlayButton.mY, CampaignHub::kBarY);
    EXPECT_LE(CampaignHub::kPlayButton.mY + CampaignHub::kPlayButton.mHeight, 600);
}

TEST_F(CampaignTest, AHouseTableWithBadLinesKeepsOnlyItsGoodOnes)
{
    const std::string folder = TalvoTest::MakeTempDir("housetable");
    std::filesystem::create_directories(folder + "/Data");
    // Two piece lines survive. Upgrades 7 and 0 lie outside 1 to 6, "x" is no number, 1e300
    // doesn't fit a coordinate, number 4 has no position and "Garbage" has no key. The last line
    // is kept: spaces around its fields and the carriage return at its end do no harm.
    ASSERT_TRUE(TalvoTest::WriteFile(folder + "/Data/HouseUpgrades2.txt",
                                     "// comment\nHouse=IMAGE_HOUSE_2,200,150\nUpgrade=1,IMAGE_A,10,20\n"
                                     "Upgrade=7,IMAGE_B,1,1\nUpgrade=0,IMAGE_C,1,1\nUpgrade=2,IMAGE_D,x,1\n"
                                     "Upgrade=3,IMAGE_E,1e300,1\nUpgrade=4,IMAGE_F\nGarbage\n"
                                     "Upgrade= 6 , IMAGE_G , 5 , 6 \r\n"));
    Talvo::SetResourceFolder(folder);
    Talvo::HouseTable table;
    ASSERT_TRUE(table.Load(2));
    EXPECT_EQ(table.house, "IMAGE_HOUSE_2");
    EXPECT_EQ(table.x, 200);
    ASSERT_EQ(table.pieces.size(), 2u);
    EXPECT_EQ(table.pieces[0].image, "IMAGE_A");
    EXPECT_EQ(table.pieces[1].upgrade, 6);
    EXPECT_EQ(table.pieces[1].image, "IMAGE_G");
    EXPECT_EQ(table.pieces[1].y, 6);
    // A failed load also empties the pieces of the earlier one, so a table that is reused can't
    // show another land's house.
    EXPECT_FALSE(table.Load(3)) << "a missing table";
    EXPECT_TRUE(table.pieces.empty());
}

} // namespace

namespace {

// The result screens' own look and behaviour: their buttons, texts, the
// trophies under the mouse, the award sound and the decoration.
class ResultScreenTest : public CampaignTest {
protected:
    /// An empty resource folder of the test's own, made current; the data's
    /// groups stay loaded.
    static std::string ScratchFolder()
    {
        const std::string folder = TalvoTest::MakeTempDir("result-screen-data");
        // The Levels folder is made up front, so that a test can later drop a level file of its
        // own into it.
        std::filesystem::create_directories(folder + "/Levels");
        Talvo::SetResourceFolder(folder);
        return folder;
    }
};

TEST_F(ResultScreenTest, TheLostBoxLeadsToTheMainMenuThroughItsButton)
{
    Player(0, 3);
    Board* lost = Field(0, 0);
    CStatWidgetLoose* box = Result<CStatWidgetLoose>(lost);
    box->UpdateF(40);  // the box has zoomed in
    Click(box->m_MenuButton);
    Finish(mApp->m_Zwieracz, 80);
    EXPECT_FALSE(Shown(lost));
    // The click hands back no screen, so the menu is searched for by type among the widget
    // manager's screens.
    bool menu = false;
    for (Talvo::Widget* screen : mApp->mWidgetManager->mWidgets)
        menu = menu || dynamic_cast<Talvo::MainMenu*>(screen) != nullptr;
    EXPECT_TRUE(menu);
}

TEST_F(ResultScreenTest, TheCompleteScreenContinuesThroughItsButton)
{
    Player(0, 1);
    Board* level = Field(100, 0);
    CStatWidget* stats = Result<CStatWidget>(level);
    // Index 1 is only the second level, so no bonus round is due and the hub is the expected way
    // out.
    ASSERT_EQ(stats->mNext, CStatWidget::NEXT_HUB);
    Click(stats->m_ContinueButton);
    EXPECT_TRUE(stats->mLeft);
    Finish(mApp->m_Zwieracz, 80);
    EXPECT_FALSE(Shown(level));
}

TEST_F(ResultScreenTest, TheHeadlineSaysHowTheLevelEnded)
{
    struct Case {
        int         mode;
        bool        bonus;
        const char* headline;
        const char* firstLine;
    };
    // One score and one round count serve all the cases, so a differing first line comes from the
    // mode or the bonus flag: the score in both campaigns, the rounds in Survival, the rewards
    // after a bonus round.
    const Case cases[] = {
        {0, false, "Level Complete!", "Score: 250"},
        {1, false, "Level Complete!", "Score: 250"},
        // Survival is never won: the mode and the rounds held out.
        {2, false, "SURVIVAL GAME MODE", "Rounds: 3"},
        {0, true, "Bonus Round Complete!", "Fireballs: 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headline + std::string(" mode ") + std::to_string(c.mode));
        CUserProfile& p = Player(c.mode, 2);
        // The profile's flag and the board's type have to agree, so both are chosen from the same
        // field of the case.
        p.SetBonusLvl(c.bonus);
        Board* field = c.bonus ? Field<BonusBoard>(250, 0) : Field(250, 0);
        field->mLevelManager->mSurvivalRound = 3;
        CStatWidget* stats = Result<CStatWidget>(field);
        EXPECT_EQ(stats->Headline(), c.headline);
        ASSERT_FALSE(stats->Lines().empty());
        EXPECT_EQ(stats->Lines().front(), c.firstLine);
        // The headline is drawn apart from the lines, so it mustn't turn up among them a second
        // time.
        for (const std::string& line : stats->Lines())
            EXPECT_NE(line, "Level Complete!");
        mApp->mWidgetManager->RemoveWidget(field);
        mApp->SafeDeleteWidget(field);
    }
}

TEST_F(ResultScreenTest, TheTrophyUnderTheMouseAloneIsHighlighted)
{
    Player(0, 2);
    CStatWidget* stats = Result<CStatWidget>(Field(0, 0));
    ASSERT_EQ(stats->mTrophies.size(), 8u);
    const auto highlighted = [&] {
        std::vector<int> ids;
        for (const Talvo::CTrophy* trophy : stats->mTrophies)
            if (trophy->m_Highlight)
                ids.push_back(trophy->m_Id);
        return ids;
    };
    const auto middle = [](const Talvo::CTrophy* trophy) {
        const Talvo::TPoint<double> size = trophy->GetSize();
        return Talvo::TPoint<int>(static_cast<int>(trophy->m_Pos.mX + size.mX / 2),
                                  static_cast<int>(trophy->m_Pos.mY + size.mY / 2));
    };
    // Both ends of the row and one trophy inside it. Comparing the whole list of ids also shows
    // that the previous highlight was dropped.
    for (int id : {0, 3, 7}) {
        stats->MouseMove(middle(stats->mTrophies[id]).mX, middle(stats->mTrophies[id]).mY);
        EXPECT_EQ(highlighted(), std::vector<int>{id});
    }
    // Just above the row's images: nothing.
    const Talvo::CTrophy* last = stats->mTrophies[7];
    stats->MouseMove(middle(last).mX, static_cast<int>(last->m_Pos.mY) - 1);
    EXPECT_TRUE(highlighted().empty());
    // The top edge itself belongs to the trophy: the row of pixels at its position highlights it,
    // the one above does not.
    stats->MouseMove(middle(last).mX, static_cast<int>(last->m_Pos.mY));
    EXPECT_EQ(highlighted(), std::vector<int>{7});
    // Once the mouse is outside, no further move arrives to clear the highlight, so leaving has to
    // do it.
    stats->MouseLeave();
    EXPECT_TRUE(highlighted().empty());
}

TEST_F(ResultScreenTest, ANewlyEarnedGradeRingsOnceAndIsMarkedAnnounced)
{
    CUserProfile& p = Player(0, 2);
    p.m_DiamondsGathered = 447;  // the level's 3 gems make 450: the bag's grade 2
    // Grade 2 of trophy 1 is marked as not shown yet, which makes reaching 450 a new award.
    p.m_TrophyShown[1][2] = 0;
    p.m_TrophyShown[7][0] = 0;   // an unearned trophy's first showing has no award
    CStatWidget* stats = Result<CStatWidget>(Field(0, 0));
    TalvoTest::RecordingSoundManager* sounds = mApp->Sounds();
    // The sound id is a global, so its value is kept here and put back at the end for the tests
    // that follow.
    const int bound = Talvo::SOUND_NEW_TROPHY;
    Talvo::SOUND_NEW_TROPHY = 40;  // the recording manager binds no sounds: a free slot
    EXPECT_TRUE(sounds->InstancesOf(Talvo::SOUND_NEW_TROPHY).empty()) << "nothing before the screen runs";
    // 300 unit steps at the award's half rate make 150, well past the 100 that the animation
    // takes.
    for (int frame = 0; frame < 300; ++frame)
        stats->UpdateF(1.0f);
    const auto rung = sounds->InstancesOf(Talvo::SOUND_NEW_TROPHY);
    ASSERT_EQ(rung.size(), 1u);
    EXPECT_EQ(rung[0]->mTag, CStatWidget::kAwardSoundTag);
    EXPECT_EQ(rung[0]->mPlays, 1);
    EXPECT_TRUE(rung[0]->mAutoRelease);
    EXPECT_FALSE(rung[0]->mLooping);
    EXPECT_EQ(rung[0]->mPan, 0);
    // Only trophy 1 is announced. Trophy 7 also had its mark cleared, but without an earned grade
    // it stays silent.
    for (const Talvo::CTrophy* trophy : stats->mTrophies)
        EXPECT_EQ(trophy->m_Announced, trophy->m_Id == 1) << trophy->m_Id;
    EXPECT_TRUE(stats->mTrophies[1]->GetShown()) << "the award has played out";

    // Presented now: the next level's screen shows it without a sound.
    CStatWidget* next = Result<CStatWidget>(Field(0, 0));
    for (int frame = 0; frame < 10; ++frame)
        next->UpdateF(1.0f);
    EXPECT_EQ(sounds->InstancesOf(Talvo::SOUND_NEW_TROPHY).size(), 1u);
    Talvo::SOUND_NEW_TROPHY = bound;
}

TEST_F(ResultScreenTest, TheScreenDrawsTheDimmedLevelThenDecorationWindowTrophiesAndButton)
{
    Player(0, 2);
    CStatWidget* stats = Result<CStatWidget>(Field(0, 0));
    ASSERT_NE(stats->mDecoration, nullptr) << "the generated data holds the decoration";
    TalvoTest::RecordingCanvas canvas;
    Talvo::Graphics g(&canvas);
    Talvo::ModalFlags flags;
    mApp->mWidgetManager->InitModalFlags(&flags);
    stats->DrawAll(&flags, &g);
    const std::vector<TalvoTest::DrawCall>& calls = canvas.mCalls;
    // Gives the position of the first matching call, or -1. As the dimming has to be at 0 and each
    // later layer beyond the one before, a layer that was never drawn fails the comparison.
    const auto first = [&](const std::function<bool(const TalvoTest::DrawCall&)>& is) {
        for (size_t i = 0; i < calls.size(); ++i)
            if (is(calls[i]))
                return static_cast<int>(i);
        return -1;
    };
    const auto drew = [](int id) { return [id](const TalvoTest::DrawCall& c) { return c.mImageId == id; }; };
    // The dimming is told from other fills by covering the full 800 by 600 and by being
    // translucent, with an alpha below 255.
    const int dim = first([](const TalvoTest::DrawCall& c) {
        return c.mOp == "FillRect" && c.mDest.mWidth >= 800 && c.mDest.mHeight >= 600 && c.mColor.mAlpha < 255;
    });
    const int decoration = first(drew(Talvo::GetIdByStringId("IMAGE_SPRITE3")));
    const int window = first(drew(Talvo::GetIdByStringId("IMAGE_FRAME_1_1")));
    const int trophy = first(drew(Talvo::GetIdByStringId("IMAGE_CUP_A")));
    const int button = first(drew(Talvo::GetIdByStringId("IMAGE_FRAME_BUTTON_LEFT")));
    EXPECT_EQ(dim, 0);
    EXPECT_GT(decoration, dim);
    EXPECT_GT(window, decoration);
    EXPECT_GT(trophy, window);
    EXPECT_GT(button, trophy);
}

TEST_F(ResultScreenTest, AMissingDecorationIsLeftOutQuietlyAndARefusedOneSaysSo)
{
    Player(0, 2);
    const std::string folder = ScratchFolder();
    // The folder has no StatScreen.txt yet. That counts as a choice and not an error, so no
    // message box appears.
    CStatWidget* bare = Result<CStatWidget>(Field(0, 0));
    EXPECT_EQ(bare->mDecoration, nullptr);
    EXPECT_TRUE(mFakes.mBox.mShown.empty());
    TalvoTest::RecordingCanvas canvas;
    Talvo::Graphics g(&canvas);
    bare->Draw(&g);  // the screen without it

    // A chain no stone can fill: the level reader's quota check fails and says which.
    ASSERT_TRUE(TalvoTest::WriteFile(folder + "/Levels/StatScreen.txt", "WaveLength=0\nChain=3,4\n"));
    CStatWidget* refused = Result<CStatWidget>(Field(0, 0));
    EXPECT_EQ(refused->mDecoration, nullptr);
    // The list was empty after the first screen, so this single message comes from the refused
    // file.
    ASSERT_EQ(mFakes.mBox.mShown.size(), 1u);
    EXPECT_NE(mFakes.mBox.mShown[0].mText.find("failed assertion `LoadedWaveLength<=m_nWaveLength'"),
              std::string::npos)
        << mFakes.mBox.mShown[0].mText;
    // A refused decoration leaves the same null pointer as a missing one, and drawing has to cope
    // with it here too.
    refused->Draw(&g);
}

} // namespace
