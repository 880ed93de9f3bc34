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
#include "PakLib/ResourceFolder.h"
#include "talvoappframework/core/PathHelpers.h"
#include "talvoappframework/display/DDInterface.h"
#include "talvoappframework/graphics/MemoryImage.h"
#include "talvoappframework/platform/PreferencesStore.h"
#include "talvoappframework/resources/ResourceManager.h"
#include "talvoappframework/widgets/WidgetManager.h"
#include "tests/game/app/GameAppTestApp.h"
#include "tests/game/app/RecordFiles.h"
#include "tests/support/ScopedHostFakes.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

/// Keeps the frame presented after a request.
class CaptureApp : public TalvoTest::GameTestApp {
public:
    void Redraw(Talvo::TRect<int>* rect) override
    {
        const bool capture = mCaptureRequested && mDDInterface != nullptr && !mInDrawScreen && !mShutdown;
        if (capture)
            mDDInterface->RequestCapture();
        GameTestApp::Redraw(rect);
        if (!capture)
            return;
        mCaptureRequested = false;
        Talvo::MemoryImage frame;
        if (mDDInterface->CaptureScreen(&frame) && frame.GetBits() != nullptr)
            mFrame.assign(frame.GetBits(), frame.GetBits() + static_cast<size_t>(frame.mWidth) * frame.mHeight);
    }

    bool                  mCaptureRequested = false;
    std::vector<uint32_t> mFrame;
};

/// Runs the application on the generated data with a stored player, shows
/// the screen that `show` makes once the game's group is loaded and keeps
/// the frame drawn `captureAfter` updates later as `name`.png. Returns the
/// frame, empty when none was captured.
std::vector<uint32_t> Capture(const std::string& name, const std::function<void(CaptureApp*)>& show,
                              int captureAfter, const Talvo::CUserProfile& player)
{
    std::filesystem::remove_all(Talvo::GetUserAppDataFolder() + "/Kravella");
    std::filesystem::remove(Talvo::PreferencesStore("Quorrin\\TalvoAppFramework\\Kravella").GetFilePath());
    TalvoTest::ScopedHostFakes fakes;
    srand(3);
    Talvo::SetResourceFolder(std::string(KRAVELLA_DATA_DIR) + "/");
    auto app = std::make_unique<CaptureApp>();
    app->mStepClock = &fakes.mClock;
    EXPECT_TRUE(TalvoTest::WriteFile(app->m_DataPath + "/Settings.dat",
                                     TalvoTest::SettingsBytes(85, 85, 0, 0, -1, -1, 0, 0)));
    {
        Talvo::CProfileManager& profiles = app->m_ProfileManager;
        profiles.m_Profiles.push_back(player);
        EXPECT_EQ(profiles.SaveProfiles(), 0);
        profiles.ClearProfiles();
    }
    app->Init();
    EXPECT_FALSE(app->mShutdown);

    app->mOnUpdate = [&] {
        if (app->mUpdateCount == 2) {
            // The start-up screens are skipped: the game's group is loaded here.
            ASSERT_TRUE(app->mResourceManager->LoadResources("Game")) << app->mResourceManager->GetErrorText();
            ASSERT_TRUE(Talvo::ExtractResourcesByName(app->mResourceManager, "Game"));
            app->m_ResourcesLoaded = true;
            if (app->m_CommScreen != nullptr) {
                app->mWidgetManager->RemoveWidget(app->m_CommScreen);
                app->SafeDeleteWidget(app->m_CommScreen);
                app->m_CommScreen = nullptr;
            }
            show(app.get());
        }
        if (app->mUpdateCount == 2 + captureAfter)
            app->mCaptureRequested = true;
        if (!app->mFrame.empty() || app->mUpdateCount > captureAfter + 2000)
            app->Shutdown();
    };
    app->Start();
    std::vector<uint32_t> frame = app->mFrame;
    EXPECT_EQ(frame.size(), 800u * 600u) << "no frame was captured";
    if (frame.size() == 800u * 600u) {
        ImageLib::Image image;
        image.mWidth = 800;
        image.mHeight = 600;
        image.mBits = new uint32_t[800 * 600];
        for (size_t i = 0; i < frame.size(); ++i)
            image.mBits[i] = frame[i] | 0xFF000000u;
        EXPECT_TRUE(ImageLib::WritePNGImage(std::string(SCREENSHOT_DIR) + "/" + name + ".png", &image));
    }
    app.reset();
    Talvo::SetResourceFolder("");
    return frame;
}

/// The number of different colours on a coarse grid: a picture, not a flat fill.
size_t Colours(const std::vector<uint32_t>& frame)
{
    std::set<uint32_t> colours;
    for (size_t y = 0; y < 600 && !frame.empty(); y += 7)
        for (size_t x = 0; x < 800; x += 7)
            colours.insert(frame[y * 800 + x] & 0xFFFFFF);
    return colours.size();
}

Talvo::CUserProfile Anna()
{
    Talvo::CUserProfile anna;
    anna.SetUserName("Anna");
    anna.m_IsCurrent = 1;
    return anna;
}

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
