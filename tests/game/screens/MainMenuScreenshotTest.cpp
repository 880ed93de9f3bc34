// The main menu drawn from the generated data through the real window,
// display and main loop under the offscreen driver; the frame is kept as a
// PNG in the build folder for a person to look at.
#include "game/screens/MainMenu.h"

#include "game/app/GameApp.h"
#include "game/res/Res.h"
#include "game/screens/CommScreen.h"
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

TEST(MainMenuScreenshotTest, TheMenuDrawsFromTheGeneratedData)
{
    std::filesystem::remove_all(Talvo::GetUserAppDataFolder() + "/Kravella");
    std::filesystem::remove(Talvo::PreferencesStore("Quorrin\\TalvoAppFramework\\Kravella").GetFilePath());
    TalvoTest::ScopedHostFakes fakes;
    Talvo::SetResourceFolder(std::string(KRAVELLA_DATA_DIR) + "/");
    auto app = std::make_unique<CaptureApp>();
    app->mStepClock = &fakes.mClock;
    ASSERT_TRUE(TalvoTest::WriteFile(app->m_DataPath + "/Settings.dat",
                                     TalvoTest::SettingsBytes(85, 85, 0, 0, -1, -1, 0, 0)));
    // A player who has unlocked Strategy and seen its notice, not Survival.
    {
        Talvo::CProfileManager& profiles = app->m_ProfileManager;
        profiles.m_Profiles.emplace_back();
        profiles.m_Profiles.back().SetUserName("Anna");
        profiles.m_Profiles.back().m_StrategyUnlocked = 1;
        profiles.m_Profiles.back().m_StrategyUnlockShown = 1;
        ASSERT_EQ(profiles.SaveProfiles(), 0);
        profiles.ClearProfiles();
    }
    app->Init();
    ASSERT_FALSE(app->mShutdown);

    Talvo::MainMenu* menu = nullptr;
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
            menu = new Talvo::MainMenu(true);
            app->AddScreen(menu);
        }
        if (app->mUpdateCount == 80)
            app->mCaptureRequested = true;
        if (!app->mFrame.empty() || app->mUpdateCount > 2000)
            app->Shutdown();
    };
    app->Start();
    ASSERT_EQ(app->mFrame.size(), 800u * 600u) << "no frame was captured";

    ImageLib::Image image;
    image.mWidth = 800;
    image.mHeight = 600;
    image.mBits = new uint32_t[800 * 600];
    for (size_t i = 0; i < app->mFrame.size(); ++i)
        image.mBits[i] = app->mFrame[i] | 0xFF000000u;
    EXPECT_TRUE(ImageLib::WritePNGImage(std::string(SCREENSHOT_DIR) + "/main_menu.png", &image));

    // The background is a picture, not a flat fill, and the tablets are drawn.
    std::set<uint32_t> colours;
    for (int y = 0; y < 600; y += 7)
        for (int x = 0; x < 800; x += 7)
            colours.insert(app->mFrame[static_cast<size_t>(y) * 800 + x] & 0xFFFFFF);
    EXPECT_GT(colours.size(), 200u);
    app.reset();
    Talvo::SetResourceFolder("");
}

} // namespace
