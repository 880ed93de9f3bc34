// The main menu and the game start's screens drawn from the generated data
// through the real window, display and main loop under the offscreen
// driver; the frames are kept as PNGs in the build folder for a person to
// look at.
#include "game/screens/MainMenu.h"

#include "game/app/GameApp.h"
#include "game/field/Board.h"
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
#include "talvoappframework/platform/DisplayHost.h"
#include "talvoappframework/platform/PreferencesStore.h"
#include "talvoappframework/resources/ResourceManager.h"
#include "talvoappframework/widgets/WidgetManager.h"
#include "tests/game/app/GameAppTestApp.h"
#include "tests/game/app/RecordFiles.h"
#include "tests/support/DisplayFixture.h"
#include "tests/support/ScopedHostFakes.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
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
        if (mReadWindow) {
            // What the window shows, bars and all, rows from the top.
            int width = 0;
            int height = 0;
            Talvo::DisplayHost::Get().GetDrawableSize(mWindow, &width, &height);
            mWindowPixels = TalvoTest::ReadWindowPixels(width, height);
            mWindowWidth = width;
            mWindowHeight = height;
        }
        Talvo::MemoryImage frame;
        if (mDDInterface->CaptureScreen(&frame) && frame.GetBits() != nullptr)
            mFrame.assign(frame.GetBits(), frame.GetBits() + static_cast<size_t>(frame.mWidth) * frame.mHeight);
    }

    bool                  mCaptureRequested = false;
    std::vector<uint32_t> mFrame;
    bool                  mReadWindow = false;  // also keep the window's own pixels
    std::vector<uint32_t> mWindowPixels;
    int                   mWindowWidth = 0;
    int                   mWindowHeight = 0;
};

/// Runs the application on the generated data with a stored player, shows
/// the screen that `show` makes once the game's group is loaded and keeps
/// the frame drawn `captureAfter` updates later as `name`.png. Returns the
/// frame, empty when none was captured.
std::vector<uint32_t> Capture(const std::string& name, const std::function<void(CaptureApp*)>& show,
                              int captureAfter, const Talvo::CUserProfile& player,
                              const std::function<void(CaptureApp*)>& inspect = nullptr, bool fullScreen = false)
{
    std::filesystem::remove_all(Talvo::GetUserAppDataFolder() + "/Kravella");
    std::filesystem::remove(Talvo::PreferencesStore("Quorrin\\TalvoAppFramework\\Kravella").GetFilePath());
    TalvoTest::ScopedHostFakes fakes;
    srand(3);
    Talvo::SetResourceFolder(std::string(KRAVELLA_DATA_DIR) + "/");
    auto app = std::make_unique<CaptureApp>();
    app->mStepClock = &fakes.mClock;
    EXPECT_TRUE(TalvoTest::WriteFile(app->m_DataPath + "/Settings.dat",
                                     TalvoTest::SettingsBytes(85, 85, 0, fullScreen ? 1 : 0, -1, -1, 0, 0)));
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
    app->mReadWindow = inspect != nullptr;
    app->Start();
    if (inspect != nullptr)
        inspect(app.get());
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
