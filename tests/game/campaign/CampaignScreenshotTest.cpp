// The campaign hub drawn from the generated data under the offscreen
// driver, kept as a PNG in the build folder for a person to look at.
#include "game/app/CUserProfile.h"
#include "game/app/TuningTables.h"
#include "game/campaign/CampaignHub.h"
#include "game/res/Res.h"
#include "imagelib/Image.h"
#include "imagelib/ImageLib.h"
#include "PakLib/ResourceFolder.h"
#include "talvoappframework/platform/EventShell.h"
#include "talvoappframework/platform/HostServices.h"
#include "talvoappframework/platform/PreferencesStore.h"
#include "talvoappframework/resources/ResourceManager.h"
#include "talvoappframework/widgets/WidgetManager.h"
#include "tests/integration/scene/SceneApp.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeSleeper.h"
#include "tests/support/RecordingMessageBox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

namespace {

using namespace Talvo;

class CampaignScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::remove(PreferencesStore("Quorrin\\TalvoAppFramework\\Kravella").GetFilePath());
        EventShell::Get().Reset();
        HostServices::SetClock(&mClock);
        HostServices::SetSleeper(&mSleeper);
        HostServices::SetMessageBoxHost(&mBox);
        SetResourceFolder(KRAVELLA_DATA_DIR);
    }
    void TearDown() override
    {
        if (mHub != nullptr && mApp != nullptr)
            mApp->mWidgetManager->RemoveWidget(mHub.get());
        mHub.reset();
        mApp.reset();
        SetResourceFolder("");
        HostServices::SetClock(nullptr);
        HostServices::SetSleeper(nullptr);
        HostServices::SetMessageBoxHost(nullptr);
        EventShell::Get().Reset();
    }

    TalvoTest::FakeClock                 mClock;
    TalvoTest::FakeSleeper               mSleeper{&mClock};
    TalvoTest::RecordingMessageBox       mBox;
    std::unique_ptr<TalvoTest::SceneApp> mApp;
    std::unique_ptr<CampaignHub>         mHub;
};

TEST_F(CampaignScreenshotTest, HubOfTheDesertWithTwoUpgrades)
{
    mApp = std::make_unique<TalvoTest::SceneApp>();
    TalvoTest::SceneApp& app = *mApp;
    app.Init();
    ASSERT_TRUE(app.mInitialized);
    app.LoadResourceManifest();
    for (const char* group : {"Init", "Game"}) {
        ASSERT_TRUE(app.mResourceManager->LoadResources(group)) << app.mResourceManager->GetErrorText();
        ASSERT_TRUE(ExtractResourcesByName(app.mResourceManager, group)) << group;
    }
    TuningTables tuning;
    tuning.LoadProgressMap("Data\\ProgressMap.txt");
    CUserProfile profile;
    profile.SetGameMode(0);
    profile.m_ClassicLevel = 18;      // the desert's fourth level
    profile.UnlockBonusItem(18, 2);   // the jungle's six upgrades and two of the desert's
    mHub = std::make_unique<CampaignHub>(&profile, &tuning);
    ASSERT_TRUE(mHub->m_HouseLoaded);
    app.mWidgetManager->AddWidget(mHub.get());
    app.mAfterStep = [&] { mClock.Advance(1); };
    app.mOnUpdate = [&] {
        if (app.mUpdateCount == 10)
            app.CaptureNextPresent();
        if (app.mCaptures > 0 || app.mUpdateCount > 2000)
            app.Shutdown();
    };
    app.Start();
    ASSERT_EQ(app.mCaptures, 1) << "no frame was captured";
    ASSERT_EQ(app.mFrame.size(), 800u * 600u);

    ImageLib::Image image;
    image.mWidth = 800;
    image.mHeight = 600;
    image.mBits = new uint32_t[800 * 600];
    for (size_t i = 0; i < app.mFrame.size(); ++i)
        image.mBits[i] = app.mFrame[i] | 0xFF000000u;
    EXPECT_TRUE(ImageLib::WritePNGImage(std::string(SCREENSHOT_DIR) + "/campaign_hub.png", &image));
    EXPECT_TRUE(mBox.mShown.empty());

    // The house's corner holds a picture, not the black fill.
    std::set<uint32_t> colours;
    for (int y = CampaignHub::kHouseY; y < CampaignHub::kHouseY + 128; ++y)
        for (int x = CampaignHub::kHouseX; x < CampaignHub::kHouseX + 160; ++x)
            colours.insert(app.mFrame[static_cast<size_t>(y) * 800 + x] & 0xFFFFFF);
    EXPECT_GT(colours.size(), 500u);
}

} // namespace
