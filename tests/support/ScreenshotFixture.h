#pragma once
#include "imagelib/Image.h"
#include "imagelib/ImageLib.h"
#include "PakLib/ResourceFolder.h"
#include "game/res/Res.h"
#include "talvoappframework/platform/EventShell.h"
#include "talvoappframework/platform/HostServices.h"
#include "talvoappframework/platform/PreferencesStore.h"
#include "talvoappframework/resources/ResourceManager.h"
#include "talvoappframework/widgets/Widget.h"
#include "talvoappframework/widgets/WidgetManager.h"
#include "tests/integration/scene/SceneApp.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeSleeper.h"
#include "tests/support/RecordingMessageBox.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace TalvoTest {

/// A widget that draws whatever the test gives it, over the whole screen.
class PictureWidget : public Talvo::Widget {
public:
    explicit PictureWidget(std::function<void(Talvo::Graphics*)> draw) : mDraw(std::move(draw))
    {
        Resize(0, 0, 800, 600);
    }
    void Draw(Talvo::Graphics* g) override { mDraw(g); }

private:
    std::function<void(Talvo::Graphics*)> mDraw;
};

/// One screen of the generated data folder `dataDir` drawn through the real
/// application, display and main loop under the offscreen driver, with the
/// clock, sleeper and message boxes faked; its tenth frame is kept.
class ScreenshotFixture : public ::testing::Test {
protected:
    explicit ScreenshotFixture(std::string dataDir) : mDataDir(std::move(dataDir)) {}

    void SetUp() override
    {
        std::filesystem::remove(Talvo::PreferencesStore("Quorrin\\TalvoAppFramework\\Kravella").GetFilePath());
        Talvo::EventShell::Get().Reset();
        Talvo::HostServices::SetClock(&mClock);
        Talvo::HostServices::SetSleeper(&mSleeper);
        Talvo::HostServices::SetMessageBoxHost(&mBox);
        Talvo::SetResourceFolder(mDataDir);
    }
    void TearDown() override
    {
        if (mScreen != nullptr && mApp != nullptr)
            mApp->mWidgetManager->RemoveWidget(mScreen.get());
        mScreen.reset();
        mApp.reset();
        Talvo::SetResourceFolder("");
        Talvo::HostServices::SetClock(nullptr);
        Talvo::HostServices::SetSleeper(nullptr);
        Talvo::HostServices::SetMessageBoxHost(nullptr);
        Talvo::EventShell::Get().Reset();
    }

    /// Starts the application and loads and binds the resource groups.
    void Load(const std::vector<std::string>& groups)
    {
        mApp = std::make_unique<SceneApp>();
        mApp->Init();
        ASSERT_TRUE(mApp->mInitialized);
        mApp->LoadResourceManifest();
        for (const std::string& group : groups) {
            ASSERT_TRUE(mApp->mResourceManager->LoadResources(group)) << mApp->mResourceManager->GetErrorText();
            ASSERT_TRUE(Talvo::ExtractResourcesByName(mApp->mResourceManager, group.c_str())) << group;
        }
    }

    /// Shows `screen` (kept until the test ends) and keeps the tenth frame
    /// in mApp->mFrame.
    void Show(std::unique_ptr<Talvo::Widget> screen)
    {
        mScreen = std::move(screen);
        SceneApp& app = *mApp;
        app.mWidgetManager->AddWidget(mScreen.get());
        app.mAfterStep = [this] { mClock.Advance(1); };
        app.mOnUpdate = [&app] {
            if (app.mUpdateCount == 10)
                app.CaptureNextPresent();
            if (app.mCaptures > 0 || app.mUpdateCount > 2000)
                app.Shutdown();
        };
        app.Start();
        ASSERT_EQ(app.mCaptures, 1) << "no frame was captured";
        ASSERT_EQ(app.mFrame.size(), 800u * 600u);
    }

    /// Load, then Show a picture drawn by `draw`.
    void Capture(const std::vector<std::string>& groups, std::function<void(Talvo::Graphics*)> draw)
    {
        ASSERT_NO_FATAL_FAILURE(Load(groups));
        ASSERT_NO_FATAL_FAILURE(Show(std::make_unique<PictureWidget>(std::move(draw))));
    }

    /// Writes the captured frame as a PNG at `path`.
    void Keep(const std::string& path) const
    {
        ImageLib::Image image;
        image.mWidth = 800;
        image.mHeight = 600;
        image.mBits = new uint32_t[800 * 600];
        for (size_t i = 0; i < mApp->mFrame.size(); ++i)
            image.mBits[i] = mApp->mFrame[i] | 0xFF000000u;
        EXPECT_TRUE(ImageLib::WritePNGImage(path, &image));
    }

    uint32_t At(int x, int y) const { return mApp->mFrame[static_cast<size_t>(y) * 800 + x] & 0xFFFFFF; }

    /// Distinct colours in a rectangle, a measure of "not a flat fill".
    size_t ColoursIn(int x, int y, int w, int h) const
    {
        std::set<uint32_t> colours;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                colours.insert(At(i, j));
        return colours.size();
    }

    std::string                    mDataDir;
    FakeClock                      mClock;
    FakeSleeper                    mSleeper{&mClock};
    RecordingMessageBox            mBox;
    std::unique_ptr<SceneApp>      mApp;
    std::unique_ptr<Talvo::Widget> mScreen;
};

} // namespace TalvoTest
