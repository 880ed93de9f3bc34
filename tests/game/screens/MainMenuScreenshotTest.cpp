// The main menu and the game start's screens drawn from the generated data
// through the real window, display and main loop under the offscreen
// driver; the frames are kept as PNGs in the build folder for a person to
// look at.
#include "game/screens/MainMenu.h"

#include "game/app/GameApp.h"
#include "game/field/Board.h"
#include "game/field/BonusBoard.h"
#include "game/field/CMonolit.h"
#include "game/res/Res.h"
#include "game/screens/CommScreen.h"
#include "game/screens/GameOptionWidget.h"
#include "game/screens/HowToPlayScreen.h"
#include "game/screens/SurvivalScreen.h"
#include "imagelib/Image.h"
#include "imagelib/ImageLib.h"
#include "talvoappframework/platform/DisplayHost.h"
#include "tests/game/screens/ScreenCapture.h"
#include "tests/support/DisplayFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using TalvoTest::Anna;
using TalvoTest::Capture;
using TalvoTest::CaptureApp;
using TalvoTest::Colours;

TEST(MainMenuScreenshotTest, TheMenuDrawsFromTheGeneratedData)
{
    // A player who has unlocked Strategy and seen its notice, not Survival.
    Talvo::CUserProfile anna = Anna();
    anna.m_StrategyUnlocked = 1;
    anna.m_StrategyUnlockShown = 1;
    // Late enough for the demo chain to have rolled onto the screen.
    const std::vector<uint32_t> frame =
        Capture("main_menu", [](CaptureApp* app) { app->AddScreen(new Talvo::MainMenu(true)); }, 900, anna);
    EXPECT_GT(Colours(frame), 200u);
}

TEST(MainMenuScreenshotTest, FullScreenOnAWideDisplayShowsTheWholeMenuScaledBetweenBars)
{
    // The first run's full screen on a 1920 x 1080 display: the picture
    // 1440 x 1080, 240 pixels in from either side.
    TalvoTest::FakeDisplayHost display;
    display.mDisplayWidth = 1920;
    display.mDisplayHeight = 1080;
    Talvo::DisplayHost::Set(&display);
    const std::vector<uint32_t> frame = Capture(
        "main_menu_full_screen_1920x1080", [](CaptureApp* app) { app->AddScreen(new Talvo::MainMenu(true)); }, 60,
        Anna(),
        [](CaptureApp* app) {
            EXPECT_FALSE(app->mIsWindowed);
            ASSERT_EQ(app->mWindowWidth, 1920);
            ASSERT_EQ(app->mWindowHeight, 1080);
            const std::vector<uint32_t>& shown = app->mWindowPixels;
            ImageLib::Image image;
            image.mWidth = 1920;
            image.mHeight = 1080;
            image.mBits = new uint32_t[shown.size()];
            std::copy(shown.begin(), shown.end(), image.mBits);
            EXPECT_TRUE(ImageLib::WritePNGImage(std::string(SCREENSHOT_DIR) + "/main_menu_window_1920x1080.png", &image));
            // Every sampled pixel of the bars is black; the picture between
            // them matches the logical frame scaled by 1.8.
            for (int y = 0; y < 1080; y += 9) {
                EXPECT_EQ(shown[static_cast<size_t>(y) * 1920 + 239] & 0xFFFFFF, 0u) << y;
                EXPECT_EQ(shown[static_cast<size_t>(y) * 1920 + 1680] & 0xFFFFFF, 0u) << y;
            }
            int matched = 0;
            int sampled = 0;
            for (int y = 20; y < 600; y += 40) {
                for (int x = 20; x < 800; x += 40) {
                    const uint32_t logical = app->mFrame[static_cast<size_t>(y) * 800 + x];
                    const uint32_t window = shown[static_cast<size_t>(y * 9 / 5 + 1) * 1920 + 240 + x * 9 / 5 + 1];
                    int worst = 0;
                    for (int shift = 0; shift < 24; shift += 8)
                        worst = std::max(worst, std::abs(static_cast<int>((logical >> shift) & 0xFF) -
                                                         static_cast<int>((window >> shift) & 0xFF)));
                    ++sampled;
                    matched += worst <= 40 ? 1 : 0;
                }
            }
            EXPECT_GT(matched, sampled * 9 / 10) << matched << " of " << sampled;
        },
        true);
    Talvo::DisplayHost::Set(nullptr);
    EXPECT_GT(Colours(frame), 200u);
}

TEST(MainMenuScreenshotTest, TheSurvivalSetUpDrawsItsListAndPreview)
{
    Talvo::CUserProfile anna = Anna();
    anna.m_SurvivalUnlocked = anna.m_SurvivalUnlockShown = 1;
    anna.m_LevelsAvailable = 8;
    anna.m_SurvivalRounds[2] = 17;
    anna.m_SurvivalLevel = 2;
    const std::vector<uint32_t> frame = Capture(
        "survival_screen",
        [](CaptureApp* app) {
            app->m_UserProfile = Talvo::CUserProfile();
            app->m_ProfileManager.LoadProfiles();
            app->m_UserProfile = app->m_ProfileManager.m_Profiles.front();
            app->AddScreen(new Talvo::SurvivalScreen());
        },
        60, anna);
    EXPECT_GT(Colours(frame), 100u);
}

TEST(MainMenuScreenshotTest, TheDifficultyChoiceDrawsOverTheMenu)
{
    const std::vector<uint32_t> frame = Capture(
        "difficulty_choice",
        [](CaptureApp* app) {
            auto* menu = new Talvo::MainMenu(false);
            app->AddScreen(menu);
            menu->StartGame(0);
        },
        80, Anna());
    EXPECT_GT(Colours(frame), 100u);
}

TEST(MainMenuScreenshotTest, TheInGameMenuDrawsOverTheScreen)
{
    const std::vector<uint32_t> frame = Capture(
        "in_game_menu",
        [](CaptureApp* app) {
            app->m_ProfileManager.LoadProfiles();
            app->m_UserProfile = app->m_ProfileManager.m_Profiles.front();
            app->m_UserProfile.m_Difficulty[0] = 1;
            auto* under = new Talvo::HowToPlayScreen();
            app->AddScreen(under);
            under->AddWidget(new Talvo::GameOptionWidget(1, 2));
        },
        80, Anna());
    EXPECT_GT(Colours(frame), 100u);
}

TEST(MainMenuScreenshotTest, ThePlayFieldDrawsTheFirstLevelWithItsChainRolling)
{
    Talvo::CUserProfile anna = Anna();
    anna.m_ShowHowToPlay = 0;
    const std::vector<uint32_t> frame = Capture(
        "play_field",
        [](CaptureApp* app) {
            app->m_ProfileManager.LoadProfiles();
            app->m_UserProfile = app->m_ProfileManager.m_Profiles.front();
            app->AddScreen(new Talvo::Board(app));
        },
        // Past the fade, the launcher's slide and the path preview.
        900, anna);
    EXPECT_GT(Colours(frame), 200u);
}

} // namespace

namespace {

/// A player whose next Classic level (index 5) is a bonus round.
Talvo::CUserProfile BonusPlayer(bool helpStillToShow)
{
    Talvo::CUserProfile anna = Anna();
    anna.m_ShowHowToPlay = 0;
    anna.m_ClassicLevel = 5;
    anna.m_BonusLevel[0] = 1;
    anna.m_GameScore[0] = 40000;
    anna.m_ShowBonusRoundHelp = helpStillToShow ? 1 : 0;
    return anna;
}

/// Shows the player's bonus round and returns it, set up.
Talvo::BonusBoard* ShowBonusRound(CaptureApp* app)
{
    app->m_ProfileManager.LoadProfiles();
    app->m_UserProfile = app->m_ProfileManager.m_Profiles.front();
    auto* round = new Talvo::BonusBoard(app);
    app->AddScreen(round);
    return round;
}

TEST(MainMenuScreenshotTest, TheBonusRoundOpensWithItsHelpBox)
{
    // Past the fade and the launcher's slide: the help box is up.
    const std::vector<uint32_t> frame =
        Capture("bonus_round_help", [](CaptureApp* app) { ShowBonusRound(app); }, 500, BonusPlayer(true));
    EXPECT_GT(Colours(frame), 100u);
}

TEST(MainMenuScreenshotTest, TheBonusRoundSlidesInWithItsPanelsAndTheWholeSkull)
{
    const std::vector<uint32_t> frame =
        Capture("bonus_slide", [](CaptureApp* app) { ShowBonusRound(app); }, 330, BonusPlayer(false));
    EXPECT_GT(Colours(frame), 100u);
}

TEST(MainMenuScreenshotTest, TheBonusRoundShowsItsPanelsTopBarAndChains)
{
    const std::vector<uint32_t> frame = Capture(
        "bonus_round",
        [](CaptureApp* app) {
            // A round well under way: icons lit in every row, rewards won.
            Talvo::BonusBoard* round = ShowBonusRound(app);
            const int lit[3] = {2, 1, 2};
            const int won[3] = {1, 0, 12};
            for (int k = 0; k < 3; ++k) {
                round->mPowerCounters[k] = lit[k];
                round->mPowerRewards[k] = won[k];
            }
            round->mMonolithHits = 10;
            // A second obelisk up beside the first, in red.
            Talvo::CMonolit* red = round->Monoliths(10)[1];
            red->mActive = true;
            red->mShown = Talvo::CMonolit::kFullyShown;
            red->SetMonolitColor(59);
            red->SetPowerID(0);
        },
        700, BonusPlayer(false));
    EXPECT_GT(Colours(frame), 100u);
}

TEST(MainMenuScreenshotTest, TheBonusRoundsEndShowsItsRewardsOverTheField)
{
    const std::vector<uint32_t> frame = Capture(
        "bonus_stat",
        [](CaptureApp* app) {
            Talvo::BonusBoard* round = ShowBonusRound(app);
            round->mPowerRewards[0] = 2;
            round->mPowerRewards[2] = 1;
            round->mLevelEnd = true;  // the round over: the next frame opens the result screen
            round->mLevelWon = false;
        },
        700, BonusPlayer(false));
    EXPECT_GT(Colours(frame), 100u);
}

} // namespace
