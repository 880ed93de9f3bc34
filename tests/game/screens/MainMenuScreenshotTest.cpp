// The main menu and the game start's screens drawn from the generated data
// through the real window, display and main loop under the offscreen
// driver; the frames are kept as PNGs in the build folder for a person to
// look at.
#include "game/screens/MainMenu.h"

#include "game/app/GameApp.h"
#include "game/field/Board.h"
#include "game/screens/GameOptionWidget.h"
#include "game/screens/HowToPlayScreen.h"
#include "game/screens/SurvivalScreen.h"
#include "tests/game/screens/ScreenCapture.h"

#include <gtest/gtest.h>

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
