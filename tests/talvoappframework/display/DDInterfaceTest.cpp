/*
 * Drives a DDInterface through its start-up, its error paths and whole frames, against a host
 * whose answers the tests choose through mHost. The usual path is to set mIs3D and the host's
 * flags, call Init, draw on the image from GetScreenImage or on mDrawSurface, call Redraw, and
 * read the outcome back with ReadPixel. The settings have to come before Init, because Init takes
 * the rendering mode, the refresh rate and the window mode from them. D3DInterface::mErrorString
 * is shared by the whole process, so the fixture empties it after each test.
 */
#include "talvoappframework/display/DDInterface.h"

#include "talvoappframework/core/Color.h"
#include "talvoappframework/display/D3DInterface.h"
#include "talvoappframework/graphics/DDImage.h"
#include "talvoappframework/display/DirectXErrorString.h"
#include "talvoappframework/platform/DIRECTDRAW2.h"
#include "talvoappframework/platform/DIRECTDRAWSURFACE3.h"
#include "tests/support/DrawTestApp.h"
#include "tests/support/DisplayFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Talvo;
using TalvoTest::DisplayFixture;
using TalvoTest::SameColor;

// Holds one application and one display that is constructed but not initialised, so each test
// picks its own mode and may call Init more than once.
class DDInterfaceTest : public DisplayFixture {
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        mApp = std::make_unique<TalvoTest::DrawTestApp>();
        mApp->mWidth = kWidth;
        mApp->mHeight = kHeight;
        mDisplay = std::make_unique<DDInterface>(mApp.get());
    }
    void TearDown() override
    {
        // The display was given a raw pointer to the application, so it has to go first; the base
        // fixture is taken down last, mirroring SetUp.
        mDisplay.reset();
        mApp.reset();
        // A renderer error left in this static string would otherwise still be there when the next
        // test presents its first 3-D frame.
        D3DInterface::mErrorString.clear();
        DisplayFixture::TearDown();
    }

    std::unique_ptr<TalvoTest::DrawTestApp> mApp;
    std::unique_ptr<DDInterface>            mDisplay;
};

TEST_F(DDInterfaceTest, WindowedInitDerivesTheScreenFormat)
{
    ASSERT_EQ(mDisplay->Init(mWindow, true), DDInterface::RESULT_OK);
    EXPECT_TRUE(mDisplay->mInitialized);
    EXPECT_EQ(mDisplay->mInitCount, 1);
    // The expected layout is 32 bits with red in bits 16 to 23, green in 8 to 15 and blue in 0 to
    // 7.
    EXPECT_EQ(mDisplay->mPixelBits, 32);
    EXPECT_EQ(mDisplay->mRedShift, 16);
    EXPECT_EQ(mDisplay->mGreenShift, 8);
    EXPECT_EQ(mDisplay->mBlueShift, 0);
    EXPECT_EQ(mDisplay->mRedBits, 8);
    EXPECT_EQ(mDisplay->mGreenBits, 8);
    EXPECT_EQ(mDisplay->mBlueBits, 8);
    // Two 8-bit channels add up to at most 255 + 255 = 510, so a table indexed by the sum needs
    // 511 entries. Sums up to 255 map to themselves and larger ones stop at 255, which is why
    // entry 300 holds 255 and entry 200 holds 200.
    ASSERT_EQ(mDisplay->mRedAddClamp.size(), 511u);
    EXPECT_EQ(mDisplay->mRedAddClamp[300], 255);
    EXPECT_EQ(mDisplay->mBlueAddClamp[200], 200);
    // The first index is the channel in the order red, green, blue. Each entry is the channel
    // value already shifted into place: red 3 becomes 3 << 16, green 3 becomes 3 << 8, and blue is
    // unchanged.
    EXPECT_EQ(mDisplay->mChannelToNative[0][3], 3 * 65536);
    EXPECT_EQ(mDisplay->mChannelToNative[1][3], 3 * 256);
    EXPECT_EQ(mDisplay->mChannelToNative[2][255], 255);
    EXPECT_TRUE(gOptimizeSoftwareDrawing);
    ASSERT_NE(mDisplay->GetScreenImage(), nullptr);
    EXPECT_EQ(mDisplay->GetScreenImage()->GetWidth(), kWidth);
    EXPECT_EQ(mDisplay->mPresentRect, TRect<int>(0, 0, kWidth, kHeight));
}

// `known` is whether the host reports a rate at all, and `unusable` is the value expected in
// mDisplayPacingBroken.
struct RateCase {
    const char* name;
    bool        known;
    uint32_t    rate;
    unsigned    expectedRate;
    unsigned    expectedMs;
    bool        unusable;
};
// The frame length is 1000 divided by the rate in use, rounded down: 1000 / 60 gives 16, 1000 / 75
// gives 13 and 1000 / 100 gives 10. The rate is held between 60 and 100, and the flag is set
// whenever the host's rate had to be replaced, so 59 is flagged and 60 is not.
const RateCase kRateCases[] = {
    {"UnknownRunsAt60", false, 0, 60, 16, true},   {"ZeroRunsAt60", true, 0, 60, 16, true},
    {"FiftyNineRunsAt60", true, 59, 60, 16, true}, {"SixtyIsKept", true, 60, 60, 16, false},
    {"SeventyFive", true, 75, 75, 13, false},      {"Hundred", true, 100, 100, 10, false},
    {"HundredTwentyIsCut", true, 120, 100, 10, true},
};

class RefreshRateTest : public DDInterfaceTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(RefreshRateTest, GivesTheFrameLengthAndFlagsUnusableRates)
{
    const RateCase& c = GetParam();
    // Init reads the rate, so the host has to be set up before it is called.
    mHost.mHasRate = c.known;
    mHost.mRate = c.rate;
    ASSERT_EQ(mDisplay->Init(mWindow, true), DDInterface::RESULT_OK);
    EXPECT_EQ(mDisplay->mRefreshRate, c.expectedRate);
    EXPECT_EQ(mDisplay->mMsPerFrame, c.expectedMs);
    EXPECT_EQ(mApp->mDisplayPacingBroken, c.unusable);
}

INSTANTIATE_TEST_SUITE_P(Display, RefreshRateTest, ::testing::ValuesIn(kRateCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(DDInterfaceTest, FailuresGiveTheirResultAndText)
{
    // Full-screen mode fails first, and the same object is then initialised again in a window, so
    // the second result and text must replace the first.
    mHost.mFailFullScreen = true;
    EXPECT_EQ(mDisplay->Init(mWindow, false), DDInterface::RESULT_DISPCHANGE_FAIL);
    EXPECT_EQ(mDisplay->mErrorString, "SetDisplayMode FullScreen: " + GetDirectXErrorString(E_FAIL));
    EXPECT_FALSE(mDisplay->mInitialized);
    // After a failed Init, Redraw has to refuse with false.
    EXPECT_FALSE(mDisplay->Redraw(nullptr));

    mHost.mFailFullScreen = false;
    mHost.mFailGL = true;
    EXPECT_EQ(mDisplay->Init(mWindow, true), DDInterface::RESULT_SURFACE_FAIL);
    EXPECT_EQ(mDisplay->mErrorString, "CreateSurface Windowed Primary: " + GetDirectXErrorString(E_FAIL));
}

TEST_F(DDInterfaceTest, NamesAndErrorRecording)
{
    // Numbers without a name, whether too large or negative, must give the fallback text.
    EXPECT_EQ(DDInterface::ResultToString(3), "RESULT_SURFACE_FAIL");
    EXPECT_EQ(DDInterface::ResultToString(7), "RESULT_UNKNOWN");
    EXPECT_EQ(DDInterface::ResultToString(-1), "RESULT_UNKNOWN");
    mDisplay->mErrorString = "kept";
    // Zero and positive codes count as success: they return false and leave the earlier text
    // alone, so "kept" survives both calls. The negative code below replaces it with the
    // operation, a colon and the error's name.
    EXPECT_FALSE(mDisplay->GotDXError(0, "Op"));
    EXPECT_FALSE(mDisplay->GotDXError(5, "Op"));
    EXPECT_EQ(mDisplay->mErrorString, "kept");
    EXPECT_TRUE(mDisplay->GotDXError(DDERR_SURFACENOTATTACHED, "Op"));
    EXPECT_EQ(mDisplay->mErrorString, "Op: DDERR_SURFACENOTATTACHED");
    EXPECT_FALSE(mDisplay->SetCursorImage(nullptr));
}

TEST_F(DDInterfaceTest, SoftwareFramePresentsTheScreenImage)
{
    ASSERT_EQ(mDisplay->Init(mWindow, true), DDInterface::RESULT_OK);
    Image* screen = mDisplay->GetScreenImage();
    EXPECT_FALSE(DDImage::Check3D(screen));
    DDSURFACEDESC desc;
    mDisplay->mDrawSurface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
    // Pixel (10, 10) is written straight into the locked memory. The index takes each row to be
    // kWidth words long.
    static_cast<uint32_t*>(desc.lpSurface)[10 * kWidth + 10] = 0xFF00FF00u;
    mDisplay->mDrawSurface->Unlock(nullptr);
    EXPECT_TRUE(mDisplay->Redraw(nullptr));
    // Unlike the 3-D path, a software present clears this flag before it returns.
    EXPECT_FALSE(mDisplay->mInRedraw);
    EXPECT_TRUE(SameColor(0xFF00FF00u, ReadPixel(10, 10, true)));
}

TEST_F(DDInterfaceTest, HardwareFrameDrawsAndARendererErrorTurns3DOff)
{
    // Init decides from this flag whether the screen image is a 3-D one, so it is set beforehand.
    mDisplay->mIs3D = true;
    ASSERT_EQ(mDisplay->Init(mWindow, true), DDInterface::RESULT_OK);
    Image* screen = mDisplay->GetScreenImage();
    EXPECT_TRUE(DDImage::Check3D(screen));
    screen->FillRect(TRect<int>(0, 0, 20, 20), Color(0, 0, 255), 0);
    EXPECT_TRUE(mDisplay->Redraw(nullptr));
    EXPECT_TRUE(mDisplay->mInRedraw);  // stays set after a 3-D present
    EXPECT_TRUE(SameColor(0xFF0000FFu, ReadPixel(5, 5, true)));

    screen->FillRect(TRect<int>(0, 0, 20, 20), Color(0, 0, 255), 0);
    // Records a renderer error by hand, between the drawing and the present. Redraw must notice
    // it, return false and clear mIs3D, which makes the next Init build a software screen.
    D3DInterface::CheckDXError(-1, "DrawPrimitive (Rect)");
    EXPECT_FALSE(mDisplay->Redraw(nullptr));
    EXPECT_FALSE(mDisplay->mIs3D);

    // The application re-initialises without 3-D and keeps drawing.
    ASSERT_EQ(mDisplay->Init(mWindow, true), DDInterface::RESULT_OK);
    EXPECT_FALSE(DDImage::Check3D(mDisplay->GetScreenImage()));
    // Red is used here because the earlier frames were blue, so a stale picture cannot satisfy the
    // last check.
    mDisplay->GetScreenImage()->FillRect(TRect<int>(0, 0, 20, 20), Color(255, 0, 0), 0);
    EXPECT_TRUE(mDisplay->Redraw(nullptr));
    EXPECT_TRUE(SameColor(0xFFFF0000u, ReadPixel(5, 5, true)));
}

TEST_F(DDInterfaceTest, SurfaceBackedSourceDrawsThroughTheRendererOnTheHardwareScreen)
{
    mDisplay->mIs3D = true;
    ASSERT_EQ(mDisplay->Init(mWindow, true), DDInterface::RESULT_OK);
    DDImage source(mDisplay.get());
    TalvoTest::SetPixels(source, std::vector<uint32_t>(16, 0xFF00FF00u), 4, 4);
    ASSERT_NE(source.GetSurface(), nullptr);
    Image* screen = mDisplay->GetScreenImage();
    screen->Blt(&source, 30, 30, TRect<int>(0, 0, 4, 4), Color::White, 0);
    // Drawing from the image marks it as drawn at once, before the frame is presented.
    EXPECT_TRUE(source.mDrawn);
    ASSERT_TRUE(mDisplay->Redraw(nullptr));
    // The 4 by 4 source lies at 30 to 33 both ways, so (31, 31) is inside it.
    EXPECT_TRUE(SameColor(0xFF00FF00u, ReadPixel(31, 31, true)));
    // The source is destroyed at the end of this body while the display lives until TearDown, so
    // its renderer data is released while both still exist.
    mDisplay->Remove3DData(&source);
}

struct BltFCase {
    const char* name;
    TRect<int>  clip;
    uint32_t    inside;  // at (41, 41)
    uint32_t    edge;    // at (46, 41)
};
// The 8 by 8 source is drawn at (40, 40) and covers 40 to 47 both ways. A clip 45 wide ends
// between the two probes, so x = 41 is blue and x = 46 stays black. The clip starting at 60 misses
// the source altogether.
const BltFCase kBltFCases[] = {
    {"FullyInsideDrawsWhole", TRect<int>(0, 0, 100, 100), 0xFF0000FFu, 0xFF0000FFu},
    {"PartlyInsideIsClipped", TRect<int>(0, 0, 45, 100), 0xFF0000FFu, 0xFF000000u},
    {"OutsideDrawsNothing", TRect<int>(60, 60, 10, 10), 0xFF000000u, 0xFF000000u},
};

class ScreenBltFTest : public DDInterfaceTest, public ::testing::WithParamInterface<BltFCase> {};

TEST_P(ScreenBltFTest, ChoosesThePlainOrTheClippedBlit)
{
    const BltFCase& c = GetParam();
    mDisplay->mIs3D = true;
    ASSERT_EQ(mDisplay->Init(mWindow, true), DDInterface::RESULT_OK);
    DDImage source(mDisplay.get());
    TalvoTest::SetPixels(source, std::vector<uint32_t>(64, 0xFF0000FFu), 8, 8);
    mDisplay->GetScreenImage()->BltF(&source, 40.0f, 40.0f, TRect<int>(0, 0, 8, 8), c.clip, Color::White, 0);
    ASSERT_TRUE(mDisplay->Redraw(nullptr));
    EXPECT_TRUE(SameColor(c.inside, ReadPixel(41, 41, true)));
    EXPECT_TRUE(SameColor(c.edge, ReadPixel(46, 41, true)));
    mDisplay->Remove3DData(&source);
}

INSTANTIATE_TEST_SUITE_P(Display, ScreenBltFTest, ::testing::ValuesIn(kBltFCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(DDInterfaceTest, SwitchingBetweenWindowAndFullScreenKeepsDrawing)
{
    mDisplay->mIs3D = true;
    ASSERT_EQ(mDisplay->Init(mWindow, false), DDInterface::RESULT_OK);
    // The full-screen state is static in DIRECTDRAW2 rather than part of the display, so the
    // second Init has to switch it off again.
    EXPECT_TRUE(DIRECTDRAW2::GetFullScreenState().mActive);
    EXPECT_NE(mDisplay->mSecondarySurface, nullptr);
    mDisplay->GetScreenImage()->FillRect(TRect<int>(0, 0, kWidth, kHeight), Color(0, 255, 0), 0);
    EXPECT_TRUE(mDisplay->Redraw(nullptr));

    ASSERT_EQ(mDisplay->Init(mWindow, true), DDInterface::RESULT_OK);
    EXPECT_FALSE(DIRECTDRAW2::GetFullScreenState().mActive);
    EXPECT_GE(mHost.mLeaveCount, 1);
    // The full-screen frame was all green, so a red pixel can only come from drawing done after
    // the switch.
    mDisplay->GetScreenImage()->FillRect(TRect<int>(0, 0, 20, 20), Color(255, 0, 0), 0);
    EXPECT_TRUE(mDisplay->Redraw(nullptr));
    EXPECT_TRUE(SameColor(0xFFFF0000u, ReadPixel(5, 5, true)));
    EXPECT_EQ(mDisplay->mInitCount, 2);
}

TEST_F(DDInterfaceTest, ImageSetIgnoresStrangers)
{
    ASSERT_EQ(mDisplay->Init(mWindow, true), DDInterface::RESULT_OK);
    // This image belongs to the application's own display, not to mDisplay. Removing an image that
    // is not in the set must leave the set's size as it was.
    DDImage stranger(mApp->mDDInterface);  // registered with another display
    const size_t before = mDisplay->mDDImageSet.size();
    mDisplay->RemoveDDImage(&stranger);
    EXPECT_EQ(mDisplay->mDDImageSet.size(), before);
}

} // namespace
