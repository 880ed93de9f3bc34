// The framework as a game uses it: real files through the resource manifest,
// the real window and display under the offscreen driver, the real main loop,
// input through SDL's queue, and the frame read back, with 3-D and without.
#include "talvoappframework/display/D3DInterface.h"
#include "talvoappframework/graphics/DDImage.h"
#include "talvoappframework/display/DDInterface.h"
#include "talvoappframework/sound/DSoundManager.h"
#include "talvoappframework/resources/ResourceManager.h"
#include "talvoappframework/sound/SoundMixer.h"
#include "talvoappframework/widgets/WidgetManager.h"
#include "talvoappframework/platform/EventShell.h"
#include "talvoappframework/platform/HostServices.h"
#include "talvoappframework/platform/HostWindow.h"
#include "talvoappframework/platform/IDirect3DDevice8.h"
#include "talvoappframework/platform/PreferencesStore.h"
#include "PakLib/ResourceFolder.h"
#include "tests/integration/scene/SceneApp.h"
#include "tests/integration/scene/SceneFiles.h"
#include "tests/integration/scene/SceneScreen.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeSleeper.h"
#include "tests/support/RecordingMessageBox.h"
#include "tests/support/TempHome.h"

#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Talvo;
using TalvoTest::SceneApp;
using TalvoTest::SceneScreen;
namespace S = TalvoTest::Scene;

uint32_t Packed(const Color& c)
{
    return 0xFF000000u | (static_cast<uint32_t>(c.mRed) << 16) | (static_cast<uint32_t>(c.mGreen) << 8) |
           static_cast<uint32_t>(c.mBlue);
}

Color Added(const Color& a, const Color& b)
{
    return Color(std::min(a.mRed + b.mRed, 255), std::min(a.mGreen + b.mGreen, 255),
                 std::min(a.mBlue + b.mBlue, 255));
}

::testing::AssertionResult SameRgb(uint32_t expected, uint32_t actual, int tolerance)
{
    // Alpha is left out: the window's buffer may have none.
    for (int shift = 0; shift < 24; shift += 8) {
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        if (std::abs(e - a) > tolerance) {
            char text[80];
            std::snprintf(text, sizeof(text), "expected %06X (±%d), got %06X", expected & 0xFFFFFF, tolerance,
                          actual & 0xFFFFFF);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

struct PixelCheck {
    const char* what;
    int         x, y;
    uint32_t    color;
    int         tolerance;  // 0 where the framework pins the value
};

Color Scaled(const Color& c, int alpha)
{
    return Color(c.mRed * alpha / 255, c.mGreen * alpha / 255, c.mBlue * alpha / 255);
}

// Points well inside each shape, so neither filtering nor edge rounding
// reaches them. The tolerances that differ by path are the software path's.
std::vector<PixelCheck> SceneChecks(bool with3D)
{
    const int centre = S::kSpriteSize / 2;
    const int glyphMiddle = S::kTextBaseline - S::kGlyphHeight / 2;
    const int glowY = S::kGlowY + S::kGlowSize / 2;
    // The software rotation's filter weights sum to 251..255 of 256 and an
    // opaque result is not scaled back, so a flat area comes out darker
    // there (3 units of 200 seen); the renderer's filter keeps it exact.
    const int rotated = with3D ? 0 : 4;
    // Blending and colourising scale by a / 256 or a / 255 and truncate: a
    // unit or two in software (255 × 220 gives 219 on the surface, 218 in
    // memory), a unit at most between GL implementations.
    const int blended = with3D ? 1 : 2;
    // Fills straight into a surface write its own colour form, floor(C × 255 / 256):
    // a unit below what the memory path and the renderer write.
    const int filled = with3D ? 0 : 1;
    return {
        // Opaque pixels copied unscaled and a filled rectangle: the colour itself.
        {"background", 700, 500, Packed(S::kBackground), filled},
        {"button face", S::kButtonX + 4, S::kButtonY + centre, Packed(S::kSpriteRing), 0},
        {"button centre", S::kButtonX + centre, S::kButtonY + centre, Packed(S::kSpriteCoreColor), 0},
        // The middle of a flat area keeps its colour under the turn.
        {"rotated centre", S::kRotatedX + centre, S::kRotatedY + centre, Packed(S::kSpriteCoreColor), rotated},
        {"rotated core corner", S::kRotatedX + centre + 6, S::kRotatedY + centre + 6, Packed(S::kSpriteCoreColor),
         rotated},
        {"rotated ring", S::kRotatedX + centre, S::kRotatedY + 4, Packed(S::kSpriteRing), rotated},
        {"additive lit", S::kGlowX + 5, glowY, Packed(Added(S::kBackground, S::kGlowColor)), blended},
        {"additive half", S::kGlowX + 16, glowY,
         Packed(Added(S::kBackground, Scaled(S::kGlowColor, S::kGlowHalfAlpha))), blended},
        {"additive clear", S::kGlowX + 27, glowY, Packed(S::kBackground), filled},
        {"additive turned", S::kTurnedGlowX + S::kTurnedGlowCentreX, S::kTurnedGlowY + S::kTurnedGlowCentreY,
         Packed(Added(S::kBackground, S::kGlowColor)), with3D ? blended : rotated},
        // White glyphs take the text colour.
        {"glyph A", S::kTextX + S::kGlyphWidth / 2, glyphMiddle, Packed(S::kTextColor), blended},
        {"glyph B", S::kTextX + S::kGlyphAdvance + S::kGlyphWidth / 2, glyphMiddle, Packed(S::kTextColor), blended},
        {"between glyphs", S::kTextX + S::kGlyphWidth + 1, glyphMiddle, Packed(S::kBackground), filled},
    };
}

uint32_t At(const std::vector<uint32_t>& frame, int x, int y)
{
    return frame[static_cast<size_t>(y) * 800 + x];
}

void ExpectPixels(const std::vector<uint32_t>& frame, bool with3D, const char* source)
{
    ASSERT_EQ(frame.size(), 800u * 600u) << source;
    for (const PixelCheck& check : SceneChecks(with3D)) {
        SCOPED_TRACE(std::string(source) + ": " + check.what + " at " + std::to_string(check.x) + "," +
                     std::to_string(check.y));
        EXPECT_TRUE(SameRgb(check.color, At(frame, check.x, check.y), check.tolerance));
    }
}

/// The window's front buffer as 0xAARRGGBB rows top first: what the present showed.
std::vector<uint32_t> ReadWindow(int width, int height)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    glFinish();
    glReadBuffer(GL_FRONT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<uint32_t> out(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = rgba.data() + static_cast<size_t>(height - 1 - y) * width * 4;
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = row + x * 4;
            out[static_cast<size_t>(y) * width + x] = (static_cast<uint32_t>(p[3]) << 24) |
                                                      (static_cast<uint32_t>(p[0]) << 16) |
                                                      (static_cast<uint32_t>(p[1]) << 8) | p[2];
        }
    }
    return out;
}

void PushToSdl(SDL_Event event)
{
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

void PushFocus(uint32_t windowId)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = windowId;
    event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    PushToSdl(event);
}

void PushMotion(uint32_t windowId, int x, int y)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = windowId;
    event.motion.x = x;
    event.motion.y = y;
    PushToSdl(event);
}

void PushButton(uint32_t windowId, bool down, int x, int y)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = windowId;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    PushToSdl(event);
}

// Time and boxes are faked; events come from SDL's real queue.
class SceneTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        std::filesystem::remove(PreferencesStore("Quorrin\\TalvoAppFramework\\Kravella").GetFilePath());
        EventShell::Get().Reset();
        HostServices::SetClock(&mClock);
        HostServices::SetSleeper(&mSleeper);
        HostServices::SetMessageBoxHost(&mBox);
        mData = TalvoTest::MakeTempDir("scene");
        std::string error;
        ASSERT_TRUE(TalvoTest::WriteSceneFiles(mData, &error)) << error;
        SetResourceFolder(mData);
    }
    void TearDown() override
    {
        if (mScreen != nullptr)
            mApp->mWidgetManager->RemoveWidget(mScreen.get());
        mScreen.reset();  // drops its references before the resources go with the application
        mApp.reset();
        SetResourceFolder("");
        HostServices::SetClock(nullptr);
        HostServices::SetSleeper(nullptr);
        HostServices::SetMessageBoxHost(nullptr);
        EventShell::Get().Reset();
    }

    std::string BoxTexts() const
    {
        std::string texts;
        for (const MessageBoxRequest& box : mBox.mShown)
            texts += "[" + box.mCaption + ": " + box.mText + "]";
        return texts;
    }

    /// Starts the application, loads the group, shows the screen and runs
    /// the main loop: a click on the button at the fifth tick, the frame of
    /// the fortieth captured, then shut down.
    void RunScene()
    {
        const bool with3D = GetParam();
        mApp = std::make_unique<SceneApp>();
        SceneApp& app = *mApp;
        app.Init();
        ASSERT_TRUE(app.mInitialized);
        ASSERT_NE(app.mWindow, nullptr);
        if (!with3D)
            app.Set3DAcclerated(false, true);  // the display is made again on the surface paths
        ASSERT_EQ(app.Is3DAccelerated(), with3D);
        ASSERT_EQ(DDImage::Check3D(app.mDDInterface->GetScreenImage()), with3D);

        app.LoadResourceManifest();
        ASSERT_TRUE(app.mResourceManager->LoadResources(TalvoTest::kSceneGroup))
            << app.mResourceManager->GetErrorText();
        mScreen = std::make_unique<SceneScreen>(&app, app.mResourceManager, 0);
        app.mWidgetManager->AddWidget(mScreen.get());

        const uint32_t windowId = app.mWindow->GetWindowId();
        const int clickX = S::kButtonX + S::kSpriteSize / 2;
        const int clickY = S::kButtonY + S::kSpriteSize / 2;
        app.mAfterStep = [&] { mClock.Advance(1); };
        app.mOnUpdate = [&] {
            if (app.mUpdateCount == 5) {
                // A desktop gives the shown window focus; the offscreen driver does not.
                PushFocus(windowId);
                PushMotion(windowId, clickX, clickY);
                PushButton(windowId, true, clickX, clickY);
                PushButton(windowId, false, clickX, clickY);
                // Away from every checked point, should a drawn cursor follow it.
                PushMotion(windowId, 780, 580);
                mClickedAt = app.mUpdateCount;
            }
            if (app.mUpdateCount == 40) {
                mDepressesBeforeCapture = mScreen->mDepresses;
                app.CaptureNextPresent();
            }
            if (app.mCaptures > 0 || app.mUpdateCount > 2000)
                app.Shutdown();
        };
        app.mAfterPresent = [&] {
            if (app.mCaptures == 1 && mShown.empty()) {
                mShown = ReadWindow(800, 600);
                mFrameTriangles = TexturedTriangles() - mTrianglesAtPresent;
            }
            mTrianglesAtPresent = TexturedTriangles();
        };
        app.Start();
        ASSERT_EQ(app.mCaptures, 1) << "no frame was captured";
    }

    uint64_t TexturedTriangles() const
    {
        const D3DInterface* renderer = mApp->mDDInterface->mD3DInterface;
        return renderer != nullptr && renderer->mDevice != nullptr ? renderer->mDevice->GetTexturedTriangleCount() : 0;
    }

    TalvoTest::FakeClock           mClock;
    TalvoTest::FakeSleeper         mSleeper{&mClock};
    TalvoTest::RecordingMessageBox mBox;
    std::string                    mData;
    std::unique_ptr<SceneApp>      mApp;
    std::unique_ptr<SceneScreen>   mScreen;
    int                            mClickedAt = -1;
    int                            mDepressesBeforeCapture = -1;
    std::vector<uint32_t>          mShown;  // the window after the captured present
    uint64_t                       mTrianglesAtPresent = 0;
    uint64_t                       mFrameTriangles = 0;  // drawn for the captured frame
};

TEST_P(SceneTest, LoadsShowsClicksPlaysAndDrawsTheFrame)
{
    const bool with3D = GetParam();
    ASSERT_NO_FATAL_FAILURE(RunScene());
    SceneApp& app = *mApp;

    EXPECT_TRUE(mBox.mShown.empty()) << BoxTexts();
    EXPECT_EQ(mClickedAt, 5);
    EXPECT_EQ(mScreen->mPresses, 1) << "the press reached the button's listener";
    EXPECT_EQ(mScreen->mDepresses, 1) << "so did the release over it";
    EXPECT_EQ(mDepressesBeforeCapture, 1) << "the click was handled before the checked frame";
    EXPECT_GT(app.mPresentCount, 1);

    // The release played the WAV: a channel carries its id and the mix sounds.
    auto* sounds = dynamic_cast<DSoundManager*>(app.mSoundManager);
    ASSERT_NE(sounds, nullptr);
    bool tagged = false;
    for (int channel = 0; channel < DSoundManager::kMaxChannels; ++channel)
        tagged = tagged || sounds->GetSoundID(channel) == mScreen->mClickSound;
    EXPECT_TRUE(tagged);
    std::vector<int16_t> mix(2 * 256);
    app.mMixer->Render(mix.data(), 256);
    EXPECT_TRUE(std::any_of(mix.begin(), mix.end(), [](int16_t s) { return s != 0; })) << "the click is heard";
    EXPECT_NE(mScreen->mChimeSound, mScreen->mClickSound);
    EXPECT_NE(sounds->GetSoundBuffer(static_cast<unsigned>(mScreen->mChimeSound)), nullptr) << "the OGG decoded";

    // Each image is one textured quad on the renderer: the button's face, the
    // turned sprite, three glows and two glyphs. The software path draws none.
    EXPECT_EQ(mFrameTriangles, with3D ? 14u : 0u);

    ExpectPixels(app.mFrame, with3D, "captured frame");
}

TEST_P(SceneTest, TheWindowShowsThePresentedFrame)
{
    const bool with3D = GetParam();
    ASSERT_NO_FATAL_FAILURE(RunScene());
    ASSERT_EQ(mShown.size(), 800u * 600u);
    ExpectPixels(mShown, with3D, "window");
}

TEST_P(SceneTest, AdditiveImageWithOnlyClearAndOpaqueAlphaAddsNothingWhereClear)
{
    ASSERT_NO_FATAL_FAILURE(RunScene());
    const int y = S::kKeyedGlowY + S::kGlowSize / 2;
    const uint32_t lit = At(mApp->mFrame, S::kKeyedGlowX + 5, y);
    const uint32_t clear = At(mApp->mFrame, S::kKeyedGlowX + 27, y);
    EXPECT_TRUE(SameRgb(Packed(Added(S::kBackground, S::kGlowColor)), lit, GetParam() ? 1 : 2));
    EXPECT_TRUE(SameRgb(Packed(S::kBackground), clear, GetParam() ? 0 : 1));
}

INSTANTIATE_TEST_SUITE_P(Display, SceneTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "With3D" : "Without3D"); });

} // namespace
