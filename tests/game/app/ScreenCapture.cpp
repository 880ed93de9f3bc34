/*
 * Runs the application with a prepared profile and settings until one frame has been captured,
 * then saves it as a PNG. The update hook drives the run: it shows the wanted screen, later sets
 * the capture flag, and shuts the application down once pixels arrive. The redraw override answers
 * that flag and fills the frame buffer the hook watches. The caller's inspection runs after the
 * loop but before the application is destroyed.
 */
#include "tests/game/app/ScreenCapture.h"

#include "imagelib/Image.h"
#include "imagelib/ImageLib.h"
#include "PakLib/ResourceFolder.h"
#include "game/res/Res.h"
#include "talvoappframework/core/PathHelpers.h"
#include "talvoappframework/display/DDInterface.h"
#include "talvoappframework/graphics/MemoryImage.h"
#include "talvoappframework/platform/DisplayHost.h"
#include "talvoappframework/platform/PreferencesStore.h"
#include "talvoappframework/resources/ResourceManager.h"
#include "talvoappframework/widgets/WidgetManager.h"
#include "tests/game/app/RecordFiles.h"
#include "tests/support/DisplayFixture.h"
#include "tests/support/ScopedHostFakes.h"
#include "tests/support/TempHome.h"
#include "game/screens/CommScreen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

namespace TalvoTest {

void CaptureApp::Redraw(Talvo::TRect<int>* rect)
{
    // Decided before the base redraw; if drawing is not possible now, the flag stays set for a
    // later redraw.
    const bool capture = mCaptureRequested && mDDInterface != nullptr && !mInDrawScreen && !mShutdown;
    if (capture)
        mDDInterface->RequestCapture();
    GameTestApp::Redraw(rect);
    if (!capture)
        return;
    // The request is spent even if reading the frame fails; mFrame then stays empty and the hook's
    // update limit ends the run.
    mCaptureRequested = false;
    if (mReadWindow) {
        Talvo::DisplayHost::Get().GetDrawableSize(mWindow, &mWindowWidth, &mWindowHeight);
        mWindowPixels = ReadWindowPixels(mWindowWidth, mWindowHeight);
    }
    Talvo::MemoryImage frame;
    if (mDDInterface->CaptureScreen(&frame) && frame.GetBits() != nullptr)
        mFrame.assign(frame.GetBits(), frame.GetBits() + static_cast<size_t>(frame.mWidth) * frame.mHeight);
}

std::vector<uint32_t> CaptureScreen(const std::string& dataDir, const std::string& pngPath,
                                    const std::function<void(CaptureApp*)>& show, int captureAfter,
                                    const Talvo::CUserProfile& player,
                                    const std::function<void(CaptureApp*, int)>& step,
                                    const std::function<void(CaptureApp*)>& inspect, bool fullScreen)
{
    // Data left by an earlier run would otherwise carry over into this one.
    std::filesystem::remove_all(Talvo::GetUserAppDataFolder() + "/Kravella");
    std::filesystem::remove(Talvo::PreferencesStore("Quorrin\\TalvoAppFramework\\Kravella").GetFilePath());
    ScopedHostFakes fakes;
    // A fixed seed makes rand() repeat the same sequence in each run.
    srand(3);
    Talvo::SetResourceFolder(dataDir + "/");
    auto app = std::make_unique<CaptureApp>();
    app->mStepClock = &fakes.mClock;
    EXPECT_TRUE(WriteFile(app->m_DataPath + "/Settings.dat", SettingsBytes(85, 85, 0, fullScreen ? 1 : 0, -1, -1, 0, 0)));
    {
        Talvo::CProfileManager& profiles = app->m_ProfileManager;
        profiles.m_Profiles.push_back(player);
        EXPECT_EQ(profiles.SaveProfiles(), 0);
        profiles.ClearProfiles();
    }
    app->Init();
    EXPECT_FALSE(app->mShutdown);

    // Capturing by reference works because the locals and parameters outlive the application,
    // which is reset before the return.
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
        // Counting starts at 1, on the update after show.
        if (step && app->mUpdateCount > 2)
            step(app.get(), app->mUpdateCount - 2);
        // With captureAfter 10 the request is made on update 12; with 0, on the same update as
        // show.
        if (app->mUpdateCount == 2 + captureAfter)
            app->mCaptureRequested = true;
        // The second condition stops a run that never gets a frame: with captureAfter 10, on
        // update 2011.
        if (!app->mFrame.empty() || app->mUpdateCount > captureAfter + 2000)
            app->Shutdown();
    };
    app->mReadWindow = inspect != nullptr;
    app->Start();
    if (inspect)
        inspect(app.get());
    std::vector<uint32_t> frame = app->mFrame;
    EXPECT_EQ(frame.size(), 800u * 600u) << "no frame was captured";
    if (frame.size() == 800u * 600u) {
        ImageLib::Image image;
        image.mWidth = 800;
        image.mHeight = 600;
        image.mBits = new uint32_t[800 * 600];
        // Forces full opacity in the PNG only, so 0x00123456 is written as 0xFF123456; the
        // returned frame keeps its own top byte.
        for (size_t i = 0; i < frame.size(); ++i)
            image.mBits[i] = frame[i] | 0xFF000000u;
        EXPECT_TRUE(ImageLib::WritePNGImage(pngPath, &image));
    }
    app.reset();
    Talvo::SetResourceFolder("");
    return frame;
}

size_t Colours(const std::vector<uint32_t>& frame)
{
    std::set<uint32_t> colours;
    // Samples 86 rows by 115 columns, ignoring the top byte. An empty frame gives 0; any other
    // must hold 800 × 600 pixels, as the indexing is unchecked.
    for (size_t y = 0; y < 600 && !frame.empty(); y += 7)
        for (size_t x = 0; x < 800; x += 7)
            colours.insert(frame[y * 800 + x] & 0xFFFFFF);
    return colours.size();
}

} // namespace TalvoTest
