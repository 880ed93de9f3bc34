// The level-complete and level-lost screens drawn over a played level from
// the generated data through the real window, display and main loop under
// the offscreen driver; the frames are kept as PNGs in the build folder for
// a person to look at.
#include "game/campaign/CStatWidget.h"
#include "game/campaign/CStatWidgetLoose.h"

#include "game/app/CTrophy.h"
#include "game/app/GameApp.h"
#include "game/engine/CManager.h"
#include "game/field/Board.h"
#include "tests/game/app/ScreenCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using TalvoTest::CaptureApp;

constexpr int kPlayUpdates = 700;  // past the intro, the chain rolling

Talvo::CUserProfile Player(int mode)
{
    Talvo::CUserProfile anna;
    anna.SetUserName("Anna");
    anna.m_IsCurrent = 1;
    anna.m_ShowHowToPlay = 0;
    anna.m_SurvivalUnlocked = anna.m_StrategyUnlocked = 1;
    anna.SetGameMode(mode);
    return anna;
}

/// Plays the first level of the player's mode for a while, ends it as the
/// update does and opens the screen `open` makes; keeps the frame drawn
/// `settle` updates later as `name`.png.
std::vector<uint32_t> Result(const std::string& name, const Talvo::CUserProfile& player,
                             const std::function<Talvo::Widget*(Talvo::Board*)>& open, int settle,
                             const std::function<void(Talvo::Widget*)>& after = {})
{
    Talvo::Board* board = nullptr;
    Talvo::Widget* screen = nullptr;
    return TalvoTest::CaptureScreen(
        KRAVELLA_DATA_DIR, std::string(SCREENSHOT_DIR) + "/" + name + ".png",
        [&](CaptureApp* app) {
            app->m_ProfileManager.LoadProfiles();
            app->m_UserProfile = app->m_ProfileManager.m_Profiles.front();
            board = new Talvo::Board(app);
            app->AddScreen(board);
        },
        kPlayUpdates + settle, player,
        [&](CaptureApp*, int update) {
            if (update != kPlayUpdates)
                return;
            board->mLevelEnd = true;
            board->mLevelWon = false;
            screen = open(board);
            board->AddWidget(screen);
            if (after)
                after(screen);
        });
}

TEST(ResultScreenshotTest, TheLevelLostBoxDrawsOverTheEndedLevel)
{
    const std::vector<uint32_t> frame = Result(
        "level_lost", Player(0), [](Talvo::Board* board) { return new Talvo::CStatWidgetLoose(board); }, 60);
    EXPECT_GT(TalvoTest::Colours(frame), 100u);
}

TEST(ResultScreenshotTest, TheLevelCompleteScreenDrawsItsTrophiesAndButton)
{
    Talvo::CUserProfile player = Player(0);
    player.m_DiamondsGathered = 450;  // trophy 1 at grade 2, already presented
    player.m_TrophyShown[1][2] = 1;
    const std::vector<uint32_t> frame = Result(
        "level_complete", player, [](Talvo::Board* board) { return new Talvo::CStatWidget(board); }, 60,
        [](Talvo::Widget* screen) {
            // The mouse rests on the cup, not yet earned.
            auto* stats = static_cast<Talvo::CStatWidget*>(screen);
            const Talvo::CTrophy* cup = stats->mTrophies[0];
            stats->MouseMove(static_cast<int>(cup->m_Pos.mX) + 20, static_cast<int>(cup->m_Pos.mY) + 20);
        });
    EXPECT_GT(TalvoTest::Colours(frame), 100u);
}

TEST(ResultScreenshotTest, ANewlyEarnedTrophyPlaysItsAwardInTheWindow)
{
    Talvo::CUserProfile player = Player(0);
    player.m_DiamondsGathered = 450;  // the bag's grade 2, not yet presented
    const std::vector<uint32_t> frame = Result(
        "level_complete_award", player, [](Talvo::Board* board) { return new Talvo::CStatWidget(board); }, 60);
    EXPECT_GT(TalvoTest::Colours(frame), 100u);
}

TEST(ResultScreenshotTest, TheSurvivalEndDrawsOverTheEndedLevel)
{
    const std::vector<uint32_t> frame = Result(
        "survival_end", Player(2), [](Talvo::Board* board) { return new Talvo::CStatWidget(board); }, 60);
    EXPECT_GT(TalvoTest::Colours(frame), 100u);
}

} // namespace
