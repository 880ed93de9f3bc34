// The play field's floating captions drawn with the game's own font from the
// generated data under the offscreen driver, kept as a PNG in the build
// folder for a person to look at.
#include "game/field/Board.h"
#include "game/res/Res.h"
#include "imagelib/Image.h"
#include "imagelib/ImageLib.h"
#include "PakLib/ResourceFolder.h"
#include "talvoappframework/graphics/Graphics.h"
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

#include <filesystem>
#include <memory>

namespace {

using namespace Talvo;

/// A black screen with the play field's captions drawn over it, as the
/// field's own drawing pass draws them.
class CaptionScreen : public Widget {
public:
    explicit CaptionScreen(Board* board) : mBoard(board) { Resize(0, 0, 800, 600); }
    void Draw(Graphics* g) override
    {
        g->SetColor(Color(0, 0, 0));
        g->FillRect(TRect<int>(0, 0, 800, 600));
        mBoard->DrawScoreCaption(g);
    }

private:
    Board* mBoard;
};

class CaptionScreenshotTest : public ::testing::Test {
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
        if (mScreen != nullptr && mApp != nullptr)
            mApp->mWidgetManager->RemoveWidget(mScreen.get());
        mScreen.reset();
        mBoard.reset();
        mApp.reset();
        SetResourceFolder("");
        HostServices::SetClock(nullptr);
        HostServices::SetSleeper(nullptr);
        HostServices::SetMessageBoxHost(nullptr);
        EventShell::Get().Reset();
    }

    /// The brightest channel sum and the leftmost lit column in a rectangle.
    struct Ink { int brightest = 0; int left = -1; };
    Ink InkIn(int x0, int y0, int width, int height) const
    {
        Ink ink;
        for (int x = x0; x < x0 + width; ++x)
            for (int y = y0; y < y0 + height; ++y) {
                const uint32_t p = mApp->mFrame[static_cast<size_t>(y) * 800 + x];
                const int sum = static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF));
                ink.brightest = std::max(ink.brightest, sum);
                if (sum > 60 && ink.left < 0)
                    ink.left = x;
            }
        return ink;
    }

    TalvoTest::FakeClock                 mClock;
    TalvoTest::FakeSleeper               mSleeper{&mClock};
    TalvoTest::RecordingMessageBox       mBox;
    std::unique_ptr<TalvoTest::SceneApp> mApp;
    std::unique_ptr<Board>               mBoard;
    std::unique_ptr<CaptionScreen>       mScreen;
};

TEST_F(CaptionScreenshotTest, CaptionsAreWrittenLeftAlignedAndFadeOverTheirLastFrames)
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
    ASSERT_NE(GetFontById(25), nullptr) << "the captions' font";
    mBoard = std::make_unique<Board>();
    // Full, half faded (life 15: alpha 120) and spent (life 0: alpha 0).
    const int lives[] = {100, 15, 0};
    for (int i = 0; i < 3; ++i) {
        mBoard->mCaptions.emplace_back(1, 200.0f, 150.0f + 100.0f * static_cast<float>(i), "+1250", lives[i]);
        mBoard->mCaptions.back().SetColor(59);
    }
    mScreen = std::make_unique<CaptionScreen>(mBoard.get());
    app.mWidgetManager->AddWidget(mScreen.get());
    app.mAfterStep = [&] { mClock.Advance(1); };
    app.mOnUpdate = [&] {
        if (app.mUpdateCount == 5)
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
    EXPECT_TRUE(ImageLib::WritePNGImage(std::string(SCREENSHOT_DIR) + "/captions.png", &image));
    EXPECT_TRUE(mBox.mShown.empty());

    const Ink full = InkIn(180, 140, 200, 40);
    const Ink faded = InkIn(180, 240, 200, 40);
    const Ink spent = InkIn(180, 340, 200, 40);
    ASSERT_GE(full.left, 0) << "the full caption is written";
    EXPECT_GE(full.left, 200) << "nothing left of its place";
    EXPECT_LE(full.left, 204) << "left-aligned at its place";
    EXPECT_GT(faded.brightest, 0);
    EXPECT_LT(faded.brightest, full.brightest * 3 / 4) << "fading";
    EXPECT_EQ(spent.brightest, 0) << "a spent caption is invisible";
}

} // namespace
