// The menu's dialogs and side screens drawn from the generated data through
// the real window, display and main loop under the offscreen driver; each
// frame is kept as a PNG in the build folder for a person to look at.
#include "game/app/CTrophy.h"
#include "game/app/GameApp.h"
#include "game/controls/MenuBox.h"
#include "game/screens/GameOptionWidget.h"
#include "game/screens/HiScoreScreen.h"
#include "game/screens/HowToPlayScreen.h"
#include "game/screens/MainMenu.h"
#include "game/screens/ProfileWidgets.h"
#include "game/screens/TrophyRoom.h"
#include "talvoappframework/widgets/WidgetManager.h"
#include "tests/game/screens/ScreenCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using TalvoTest::Anna;
using TalvoTest::Capture;
using TalvoTest::CaptureApp;
using TalvoTest::Colours;

/// Anna with every trophy grade already presented, so nothing animates.
Talvo::CUserProfile Presented()
{
    // A copy of the shared player with each shown flag set to 1; callers may change it further
    // before handing it to Capture.
    Talvo::CUserProfile anna = Anna();
    for (auto& grades : anna.m_TrophyShown)
        for (uint8_t& shown : grades)
            shown = 1;
    return anna;
}

TEST(DialogScreenshotTest, TheFirstRunsNameEntryOverTheMenu)
{
    const std::vector<uint32_t> frame = Capture(
        "new_player",
        [](CaptureApp* app) {
            // Nobody stored: the menu asks for a name first.
            std::filesystem::remove(app->m_DataPath + "/Profiles/Profiles.dat");
            // The file and the list in memory both have to go, and the current player is reset as
            // well, before the menu is built; a player left in one of them would defeat the empty
            // start.
            app->m_ProfileManager.ClearProfiles();
            app->m_UserProfile = Talvo::CUserProfile();
            app->AddScreen(new Talvo::MainMenu(false));
            // Nineteen characters, typed after the menu is added so that the name entry can
            // receive them.
            for (char c : std::string("Maximilian Longname"))
                app->mWidgetManager->KeyChar(c);
        },
        80, Anna());
    // A blank frame has a single colour, so this tells a drawn picture from an empty one. It does
    // not check the layout; that is left to whoever looks at the PNG.
    EXPECT_GT(Colours(frame), 100u);
}

TEST(DialogScreenshotTest, ThePlayersListFillsItsBox)
{
    const std::vector<uint32_t> frame = Capture(
        "players_list",
        [](CaptureApp* app) {
            // Loaded first so that the three names join the stored player instead of replacing the
            // list, then saved so that file and memory agree when the menu opens.
            app->m_ProfileManager.LoadProfiles();
            for (const char* name : {"Bartholomew", "Chris", "Dorota"})
                app->m_ProfileManager.AddProfile(name);
            app->m_ProfileManager.SaveProfiles();
            app->m_UserProfile = app->m_ProfileManager.m_Profiles.front();
            auto* menu = new Talvo::MainMenu(false);
            app->AddScreen(menu);
            // Pressed by id instead of by mouse, so the test does not depend on where the button
            // lies.
            menu->ButtonDepress(Talvo::MainMenu::BUTTON_PROFILE);
        },
        80, Anna());
    EXPECT_GT(Colours(frame), 100u);
}

TEST(DialogScreenshotTest, ANewPlayersNameEntryOverThePlayersList)
{
    const std::vector<uint32_t> frame = Capture(
        "players_new_player",
        [](CaptureApp* app) {
            app->m_ProfileManager.LoadProfiles();
            app->m_UserProfile = app->m_ProfileManager.m_Profiles.front();
            auto* menu = new Talvo::MainMenu(false);
            app->AddScreen(menu);
            menu->ButtonDepress(Talvo::MainMenu::BUTTON_PROFILE);
            auto* list = dynamic_cast<Talvo::ProfileListWidget*>(menu->GetDialog());
            // A failed ASSERT returns from this lambda, not from the test, so the capture would
            // still go on and keep a frame without the name entry.
            ASSERT_NE(list, nullptr);
            // No frame runs between opening the list and pressing its button, so the box is put
            // into its open state by hand.
            list->SetState(MenuBox::STATE_OPEN);
            list->ButtonDepress(Talvo::ProfileListWidget::BUTTON_NEW);
        },
        80, Anna());
    EXPECT_GT(Colours(frame), 100u);
}

TEST(DialogScreenshotTest, TheHiScoreTableShowsItsTenRows)
{
    const std::vector<uint32_t> frame = Capture(
        "hiscore_screen",
        [](CaptureApp* app) { app->AddScreen(new Talvo::HiScoreScreen(app, app, nullptr)); }, 20, Anna());
    EXPECT_GT(Colours(frame), 100u);
}

TEST(DialogScreenshotTest, TheClearQuestionOverTheHiScores)
{
    const std::vector<uint32_t> frame = Capture(
        "hiscore_clear_question",
        [](CaptureApp* app) {
            auto* screen = new Talvo::HiScoreScreen(app, app, nullptr);
            app->AddScreen(screen);
            screen->ButtonDepress(0);  // CLEAR
        },
        60, Anna());
    EXPECT_GT(Colours(frame), 100u);
}

TEST(DialogScreenshotTest, TheTrophyRoomTellsTheCupUnderTheMouse)
{
    // The level and the diamonds are set before Capture because the lambda captures nothing: it
    // takes its player from the loaded profiles.
    Talvo::CUserProfile anna = Presented();
    anna.m_ClassicLevel = 12;
    anna.m_DiamondsGathered = 450;
    const std::vector<uint32_t> frame = Capture(
        "trophy_room",
        [](CaptureApp* app) {
            app->m_ProfileManager.LoadProfiles();
            app->m_UserProfile = app->m_ProfileManager.m_Profiles.front();
            auto* room = new Talvo::TrophyRoom(nullptr);
            app->AddScreen(room);
            // The mouse goes 20 pixels right of and below the cup's position: a cup at (100, 150)
            // is pointed at with (120, 170). The index needs a room with at least one trophy.
            const Talvo::CTrophy& cup = *room->m_Trophies[0];
            app->mWidgetManager->MouseMove(static_cast<int>(cup.m_Pos.mX) + 20, static_cast<int>(cup.m_Pos.mY) + 20);
        },
        80, anna);
    EXPECT_GT(Colours(frame), 100u);
}

TEST(DialogScreenshotTest, HowToPlayShowsEachPowerup)
{
    const std::vector<uint32_t> frame = Capture(
        "how_to_play", [](CaptureApp* app) { app->AddScreen(new Talvo::HowToPlayScreen()); }, 20, Anna());
    EXPECT_GT(Colours(frame), 100u);
}

TEST(DialogScreenshotTest, TheMenusHelpBoxTellsTheControls)
{
    const std::vector<uint32_t> frame = Capture(
        "main_menu_help",
        [](CaptureApp* app) {
            app->m_ProfileManager.LoadProfiles();
            app->m_UserProfile = app->m_ProfileManager.m_Profiles.front();
            auto* menu = new Talvo::MainMenu(false);
            app->AddScreen(menu);
            menu->ButtonDepress(Talvo::MainMenu::BUTTON_HELP);
        },
        80, Anna());
    EXPECT_GT(Colours(frame), 100u);
}

TEST(DialogScreenshotTest, TheInGameMenusOptionsBoxIsWhole)
{
    const std::vector<uint32_t> frame = Capture(
        "in_game_options",
        [](CaptureApp* app) {
            app->m_ProfileManager.LoadProfiles();
            app->m_UserProfile = app->m_ProfileManager.m_Profiles.front();
            // The in-game menu is a child of a screen, not a screen itself. The help screen serves
            // as that parent, so no game has to be started.
            auto* under = new Talvo::HowToPlayScreen();
            app->AddScreen(under);
            // Built in the open state, so the button press two lines down comes without waiting
            // for frames.
            auto* menu = new Talvo::GameOptionWidget(MenuBox::STATE_OPEN, 2);
            under->AddWidget(menu);
            menu->ButtonDepress(Talvo::GameOptionWidget::BUTTON_OPTIONS);
        },
        80, Anna());
    EXPECT_GT(Colours(frame), 100u);
}

} // namespace
