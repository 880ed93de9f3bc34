// Each screen transition run through the real window, display and main
// loop under the offscreen driver, from a plain screen to the campaign hub:
// the picture the dirty drawing leaves once the transition is over must be
// the hub as it draws alone. Both frames are kept as PNGs in the build
// folder for a person to look at.
#include "game/app/GameApp.h"
#include "game/campaign/CampaignHub.h"
#include "game/res/Res.h"
#include "game/screens/CommScreen.h"
#include "game/screens/FadeWidget.h"
#include "game/screens/Przesuwacz.h"
#include "game/screens/Zwieracz.h"
#include "imagelib/Image.h"
#include "imagelib/ImageLib.h"
#include "PakLib/ResourceFolder.h"
#include "talvoappframework/core/PathHelpers.h"
#include "talvoappframework/graphics/Graphics.h"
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
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using TalvoTest::GameTestApp;

/// A screen of one loud colour: any of it left behind shows.
class PlainScreen : public Talvo::Widget {
public:
    PlainScreen() { Resize(0, 0, 800, 600); }
    void Draw(Talvo::Graphics* g) override
    {
        g->SetColor(Talvo::Color(255, 0, 255));
        g->FillRect(0, 0, mWidth, mHeight);
    }
};

enum class Kind { Shutter, SlideFromLeft, SlideFromRight, Fade };

struct TransitionCase {
    const char* name;
    Kind        kind;
    bool        fullScreen;  // on the whole 1024 x 768 display, larger than the picture
};

const TransitionCase kCases[] = {
    {"Shutter", Kind::Shutter, false},
    {"SlideFromLeft", Kind::SlideFromLeft, false},
    {"SlideFromRight", Kind::SlideFromRight, false},
    {"Fade", Kind::Fade, false},
    {"ShutterOnALargerDisplay", Kind::Shutter, true},
};

void Start(GameTestApp* app, Kind kind, Talvo::Widget* from, Talvo::Widget* to)
{
    switch (kind) {
    case Kind::Shutter:        app->m_Zwieracz->RunTrasition(from, to); break;
    case Kind::SlideFromLeft:  app->m_Przesuwacz->RunTrasition(from, to, true); break;
    case Kind::SlideFromRight: app->m_Przesuwacz->RunTrasition(from, to, false); break;
    case Kind::Fade:           app->m_FadeWidget->RunTrasition(from, to); break;
    }
}

/// Nothing of the transition is left moving, its dust included.
bool Over(const GameTestApp& app)
{
    return !app.m_Zwieracz->IsRunning() && !app.m_Zwieracz->GetSmoke().IsAlive() &&
           !app.m_Przesuwacz->IsRunning() && !app.m_Przesuwacz->GetSmoke().IsAlive() &&
           !app.m_FadeWidget->IsRunning();
}

void WritePng(const std::string& name, const std::vector<uint32_t>& frame, int width, int height)
{
    ImageLib::Image image;
    image.mWidth = width;
    image.mHeight = height;
    image.mBits = new uint32_t[frame.size()];
    for (size_t i = 0; i < frame.size(); ++i)
        image.mBits[i] = frame[i] | 0xFF000000u;
    EXPECT_TRUE(ImageLib::WritePNGImage(std::string(SCREENSHOT_DIR) + "/" + name + ".png", &image));
}

// Ticks into the transition of the frame kept to show it running.
constexpr int kDuringTicks = 24;

class TransitionScreenshotTest : public ::testing::TestWithParam<TransitionCase> {};

TEST_P(TransitionScreenshotTest, LeavesTheWholeNewScreenDrawnAsItDrawsAlone)
{
    const TransitionCase& c = GetParam();
    std::filesystem::remove_all(Talvo::GetUserAppDataFolder() + "/Kravella");
    std::filesystem::remove(Talvo::PreferencesStore("Quorrin\\TalvoAppFramework\\Kravella").GetFilePath());
    TalvoTest::ScopedHostFakes fakes;
    srand(3);
    Talvo::SetResourceFolder(std::string(KRAVELLA_DATA_DIR) + "/");
    auto app = std::make_unique<GameTestApp>();
    app->mStepClock = &fakes.mClock;
    ASSERT_TRUE(TalvoTest::WriteFile(app->m_DataPath + "/Settings.dat",
                                     TalvoTest::SettingsBytes(85, 85, 0, c.fullScreen ? 1 : 0, -1, -1, 0, 0)));
    app->Init();
    ASSERT_FALSE(app->mShutdown);
    app->m_UserProfile.SetGameMode(0);
    app->m_UserProfile.m_ClassicLevel = 18;

    std::vector<uint32_t> during;
    std::vector<uint32_t> after;
    std::vector<uint32_t> alone;
    Talvo::Widget* plain = nullptr;  // deleted by the transition
    int overAt = -1;
    bool smoked = false;
    app->mOnUpdate = [&] {
        const int tick = app->mUpdateCount;
        if (tick == 2) {
            // The start-up screens are skipped: the game's group is loaded
            // here, and the transitions' smoke with it.
            ASSERT_TRUE(app->mResourceManager->LoadResources("Game")) << app->mResourceManager->GetErrorText();
            ASSERT_TRUE(Talvo::ExtractResourcesByName(app->mResourceManager, "Game"));
            app->m_ResourcesLoaded = true;
            app->m_Przesuwacz->Init();
            app->m_Zwieracz->Init();
            if (app->m_CommScreen != nullptr) {
                app->mWidgetManager->RemoveWidget(app->m_CommScreen);
                app->SafeDeleteWidget(app->m_CommScreen);
                app->m_CommScreen = nullptr;
            }
            plain = new PlainScreen();
            app->AddScreen(plain);
        } else if (tick == 20) {
            Start(app.get(), c.kind, plain, new Talvo::CampaignHub());
        } else if (tick > 20) {
            smoked = smoked || app->m_Zwieracz->GetSmoke().IsAlive() || app->m_Przesuwacz->GetSmoke().IsAlive();
            if (tick == 20 + kDuringTicks)
                app->CaptureNextPresent();
            if (overAt < 0 && during.empty() && !app->CapturePending() && !app->mFrame.empty())
                during.swap(app->mFrame);  // for a person to look at
            if (overAt < 0 && Over(*app)) {
                overAt = tick;
                app->CaptureNextPresent();
            } else if (overAt > 0 && !app->CapturePending() && !app->mFrame.empty()) {
                // First the picture as the transition left it, then all of it drawn again.
                if (after.empty()) {
                    after.swap(app->mFrame);
                    app->mWidgetManager->MarkAllDirty();
                    app->CaptureNextPresent();
                } else {
                    alone.swap(app->mFrame);
                    app->Shutdown();
                }
            }
        }
        if (tick > 5000)
            app->Shutdown();
    };
    app->Start();

    ASSERT_GT(overAt, 0) << "the transition never ended";
    ASSERT_FALSE(after.empty()) << "no frame after the transition";
    ASSERT_EQ(after.size(), alone.size());
    const int width = app->mFrameWidth;
    const int height = app->mFrameHeight;
    ASSERT_EQ(after.size(), static_cast<size_t>(width) * height);
    EXPECT_EQ(app->mIsWindowed, !c.fullScreen);
    const std::string name = std::string("transition_") + c.name;
    if (during.size() == after.size())
        WritePng(name + "_during", during, width, height);
    WritePng(name + "_after", after, width, height);
    WritePng(name + "_alone", alone, width, height);
    if (c.kind != Kind::Fade) {
        EXPECT_TRUE(smoked) << "the transition raised no dust";
    }

    size_t differing = 0;
    int firstX = -1;
    int firstY = -1;
    for (size_t i = 0; i < after.size(); ++i) {
        if ((after[i] & 0xFFFFFF) == (alone[i] & 0xFFFFFF))
            continue;
        if (differing++ == 0) {
            firstX = static_cast<int>(i % width);
            firstY = static_cast<int>(i / width);
        }
    }
    EXPECT_EQ(differing, 0u) << "pixels left over from the transition, the first at (" << firstX << ", " << firstY
                             << ")";
    app.reset();
    Talvo::SetResourceFolder("");
}

INSTANTIATE_TEST_SUITE_P(Transitions, TransitionScreenshotTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
