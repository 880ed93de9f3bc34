/*
 * Drives the application's draw attempts, display set-ups and mouse mapping on a fake display host
 * and a fake clock, then checks counters, flags, captured frames and the window's own pixels. The
 * base fixture starts an application with one widget that paints known colours; a test marks it
 * dirty, runs a draw attempt and looks at what came out. Further fixtures derive from it in a
 * chain, adding a larger full-screen display and then software drawing of a detailed picture, so
 * each set-up builds on the one before. The renderer's failure flag, its error string and the
 * installed display host are global, which is why they are reset around each test.
 */
#include "talvoappframework/app/TalvoAppBase.h"

#include "talvoappframework/core/Color.h"
#include "talvoappframework/display/D3DInterface.h"
#include "talvoappframework/graphics/DDImage.h"
#include "talvoappframework/display/DDInterface.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/widgets/KeyCodes.h"
#include "talvoappframework/graphics/MemoryImage.h"
#include "talvoappframework/fonts/SysFont.h"
#include "talvoappframework/widgets/Widget.h"
#include "talvoappframework/widgets/WidgetManager.h"
#include "talvoappframework/platform/DIRECTDRAW2.h"
#include "talvoappframework/platform/DIRECTDRAWSURFACE3.h"
#include "talvoappframework/platform/DesktopApi.h"
#include "talvoappframework/platform/HostWindow.h"
#include "talvoappframework/platform/PreferencesStore.h"
#include "tests/support/ScopedHostFakes.h"
#include "tests/support/DisplayFixture.h"
#include "tests/support/TestApp.h"
#include "imagelib/Image.h"
#include "imagelib/ImageLib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Talvo;
using TalvoTest::FakeClock;
using TalvoTest::TestApp;

// The top byte is full in each of these colours, so the 0 that At returns for a missing frame can
// match none of them.
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kGreen = 0xFF00FF00u;

// Colours within one step per channel: the surface path's fills give 254
// where the renderer gives 255.
::testing::AssertionResult Near(uint32_t expected, uint32_t actual)
{
    // Goes over all four bytes, the top one included. For 0xFFFF0000 expected, 0xFFFE0000 passes
    // with a difference of 1 and 0xFFFD0000 fails with 2.
    for (int shift = 0; shift < 32; shift += 8) {
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        if (e - a > 1 || a - e > 1)
            return ::testing::AssertionFailure() << std::hex << actual << " is not near " << expected;
    }
    return ::testing::AssertionSuccess();
}
// Some checks compare with this exactly instead of through Near, among them the overlay's box
// corners and the bars beside a stretched frame.
constexpr uint32_t kBlack = 0xFF000000u;

/// Fills the screen red with a blue memory image at (100, 100) and a green
/// display image at (200, 100), 20 pixels square each; each draw takes
/// mDrawMs on the fake clock.
class FrameWidget : public Widget {
public:
    void Draw(Graphics* g) override
    {
        // Counted before either branch, so a draw shows up here even when its attempt presents
        // nothing.
        ++mDraws;
        // Time passes inside the draw, so an attempt reaches its present mDrawMs later than it
        // began. The loading tests rely on this to space their presents.
        if (mClock != nullptr)
            mClock->Advance(mDrawMs);
        // The picture is 800 x 600 and replaces the red fill and both squares, so the fill colour
        // cannot show through in comparisons.
        if (mPicture != nullptr) {
            g->DrawImage(mPicture, 0, 0);
            return;
        }
        g->SetColor(Color(255, 0, 0));
        // Filled before the squares, which would otherwise be painted over.
        g->FillRect(0, 0, 800, 600);
        if (mMemoryImage != nullptr)
            g->DrawImage(mMemoryImage, 100, 100);
        if (mDisplayImage != nullptr)
            g->DrawImage(mDisplayImage, 200, 100);
    }

    int         mDraws = 0;
    // Null means that drawing takes no time on the fake clock.
    FakeClock*  mClock = nullptr;  // borrowed
    uint32_t    mDrawMs = 0;
    // Tests point this and mDisplayImage at local images while the widget lives on in the fixture,
    // so they must be set back to null before the test returns.
    MemoryImage* mMemoryImage = nullptr;  // borrowed
    DDImage*     mDisplayImage = nullptr;  // borrowed
    MemoryImage* mPicture = nullptr;       // borrowed; drawn over the whole screen instead
};

/// Records when each present was asked for and counts display set-ups.
class ScreenApp : public TestApp {
public:
    void Redraw(TRect<int>* rect) override
    {
        // The time is noted before the base call and whatever its result, so a present that fails
        // still leaves an entry.
        mRedraws.push_back(timeGetTime());
        TalvoAppBase::Redraw(rect);
    }
    // Runs once per display set-up, also for one that then fails, so differences in this count
    // tell how many set-ups were tried.
    void PreDDInterfaceInitHook() override { ++mDisplayInits; }

    std::vector<uint32_t> mRedraws;
    int                   mDisplayInits = 0;
};

void Fill(MemoryImage* image, uint32_t color)
{
    // 20 x 20 gives the 400 pixels of the loop below; the two must change together. A DDImage can
    // be passed as well, since it converts to MemoryImage.
    image->Create(20, 20);
    uint32_t* bits = image->GetBits();
    for (int i = 0; i < 400; ++i)
        bits[i] = color;
    // The pixels were written straight through the pointer, so the image has to be told that they
    // changed.
    image->BitsChanged();
}

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Removes stored preferences before Init, so that a setting kept from an earlier run
        // cannot steer how the display starts.
        std::filesystem::remove(PreferencesStore("Quorrin\\TalvoAppFramework\\Kravella").GetFilePath());
        gIsFailing = false;
        D3DInterface::mErrorString.clear();
        // Installed before Init, so the display is set up on the fake host from the start.
        DisplayHost::Set(&mHost);
        mApp = std::make_unique<ScreenApp>();
        mApp->Init();
        ASSERT_TRUE(mApp->mInitialized);
        // The tests take a working 3-D display as their starting point. A fatal failure here makes
        // GoogleTest skip the test body.
        ASSERT_TRUE(mApp->Is3DAccelerated());
        // Covers the whole 800 x 600 picture, so marking this one widget dirty repaints all of it.
        mWidget.Resize(0, 0, 800, 600);
        mApp->mWidgetManager->AddWidget(&mWidget);
        // Away from 0, which the retry rule reads as "never tried".
        Clock().Advance(5000);
    }
    void TearDown() override
    {
        // The widget belongs to the fixture and not to the manager, so it is taken out before the
        // application goes.
        mApp->mWidgetManager->RemoveWidget(&mWidget);
        mApp->mLoaderStarted = false;  // set by hand: no thread to wait for
        mApp.reset();
        // The host stays installed until the application that was set up on it has been destroyed.
        DisplayHost::Set(nullptr);
        gIsFailing = false;
        D3DInterface::mErrorString.clear();
    }

    FakeClock& Clock() { return mFakes.mClock; }
    // Marks the widget dirty first, so the attempt has something to draw. Tests that call
    // DrawDirtyStuff directly want to see what happens with no new drawing asked for. True means
    // that a present was attempted, which includes one that fails, as the renderer error test
    // shows.
    bool Attempt()
    {
        mWidget.MarkDirty();
        return mApp->DrawDirtyStuff();
    }
    /// One presented frame as the screen shows it, logical size.
    std::vector<uint32_t> Frame()
    {
        // Asked for before the attempt, so that it is this attempt's present that gets captured.
        mApp->mDDInterface->RequestCapture();
        // EXPECT and not ASSERT, because GoogleTest's fatal assertions need a function that
        // returns void.
        EXPECT_TRUE(Attempt());
        MemoryImage shot;
        // An empty result stands for a failed capture. At turns it into 0, so the caller's colour
        // check fails instead of reading past the end.
        if (!mApp->mDDInterface->CaptureScreen(&shot))
            return {};
        const uint32_t* bits = shot.GetBits();
        // Copied out because the image is local. The length assumes a capture at the logical 800 x
        // 600, whatever size the window has.
        return std::vector<uint32_t>(bits, bits + 800 * 600);
    }
    static uint32_t At(const std::vector<uint32_t>& frame, int x, int y)
    {
        // Rows are 800 pixels long, top row first: (400, 300) is element 300 * 800 + 400 = 240400.
        return frame.empty() ? 0 : frame[static_cast<size_t>(y) * 800 + x];
    }
    /// What a widget over the whole picture receives from mouse messages
    /// sent at these window points.
    struct WindowPoint {
        uint32_t message;
        int      x, y;
    };
    // Swaps the fixture's widget for a recording one, sends the messages through the real window
    // procedure and returns the events in order. Points are in window pixels, the recorded events
    // in picture pixels.
    std::vector<std::string> WidgetEventsFor(const std::vector<WindowPoint>& points)
    {
        TalvoTest::RecordingWidget target;
        target.Resize(0, 0, 800, 600);
        mApp->mWidgetManager->RemoveWidget(&mWidget);
        mApp->mWidgetManager->AddWidget(&target);
        // Packs the position the way Win32 mouse messages carry it, y in the high 16 bits and x in
        // the low 16, so coordinates must not be negative. The 1 sent with a button press is
        // MK_LBUTTON.
        for (const WindowPoint& p : points)
            TalvoAppBase::WindowProc(mApp->mWindow, p.message, p.message == WM_LBUTTONDOWN ? 1 : 0, (p.y << 16) | p.x);
        // The events are read only after the deferred messages have been processed, since that is
        // when they are handed on to the widgets.
        mApp->ProcessDeferredMessages(false);
        const std::vector<std::string> events = target.mEvents;  // before removing releases a held button
        // The target is a local, so the manager must let go of it before this method returns; the
        // fixture's widget goes back in for TearDown to remove.
        mApp->mWidgetManager->RemoveWidget(&target);
        mApp->mWidgetManager->AddWidget(&mWidget);
        return events;
    }
    /// The window's own pixels as last presented, rows from the top.
    std::vector<uint32_t> WindowPixels(int width, int height)
    {
        // Reading pixels back works on the current GL context, so the window's own is made current
        // first.
        mApp->mWindow->MakeCurrent();
        return TalvoTest::ReadWindowPixels(width, height);
    }

    // Members are destroyed in reverse order, so the application would go first and the fakes last
    // even without the explicit reset in TearDown.
    TalvoTest::ScopedHostFakes  mFakes;
    TalvoTest::FakeDisplayHost  mHost;
    FrameWidget                 mWidget;
    std::unique_ptr<ScreenApp>  mApp;
};

// ---------------------------------------------------------------------------
// When a draw attempt presents

TEST_F(ScreenTest, StillScreenPresentsOnlyOnceMoreThan999MsHavePassed)
{
    EXPECT_TRUE(Attempt());
    EXPECT_FALSE(mApp->mNothingPresented);
    EXPECT_FALSE(mApp->mDrawPending);
    // The later times are set relative to this tick, so the test does not depend on how far the
    // clock stood at the first present.
    const uint32_t last = mApp->mLastPresentTick;
    const int draws = mWidget.mDraws;

    // From here on nothing is marked dirty, so elapsed time is the only thing that can bring about
    // a present.
    Clock().Set(last + 500);
    EXPECT_FALSE(mApp->DrawDirtyStuff());
    EXPECT_TRUE(mApp->mNothingPresented);
    // The last refused moment: 999 ms is not more than 999, while 1000 in the next step is.
    Clock().Set(last + 999);
    EXPECT_FALSE(mApp->DrawDirtyStuff());
    Clock().Set(last + 1000);
    EXPECT_TRUE(mApp->DrawDirtyStuff()) << "presents though nothing was drawn";
    EXPECT_FALSE(mApp->mNothingPresented);
    EXPECT_EQ(mWidget.mDraws, draws);
    // The first attempt and the one at 1000 ms. The two refused attempts reach neither this count
    // nor Redraw.
    EXPECT_EQ(mApp->mPresentCount, 2);
    EXPECT_EQ(mApp->mRedraws.size(), 2u);
}

TEST_F(ScreenTest, CursorChangeForcesExactlyOnePresent)
{
    Attempt();
    // 10 ms is far below the limit for a still screen, so the present that follows can come only
    // from the cursor flag. Presenting clears the flag, and the next attempt is refused again.
    Clock().Advance(10);
    mApp->mCursorImageChanged = true;
    EXPECT_TRUE(mApp->DrawDirtyStuff());
    EXPECT_FALSE(mApp->mCursorImageChanged);
    Clock().Advance(10);
    EXPECT_FALSE(mApp->DrawDirtyStuff());
}

TEST_F(ScreenTest, WhileLoadingTenMillisecondAttemptsPresentFiftyMillisecondsApart)
{
    mWidget.mClock = &Clock();
    mWidget.mDrawMs = 10;
    mApp->mNextPresentTick = timeGetTime();
    // Set by hand to bring about the loading state without a thread. TearDown clears it again
    // before the application is destroyed.
    mApp->mLoaderStarted = true;
    std::vector<bool> presented;
    // With t as the starting time, the draw of attempt i ends at t + 10 * (i + 1). Attempt 0
    // presents at t + 10, attempt 5 at t + 60 and attempt 10 at t + 110, which gives the pattern
    // below.
    for (int i = 0; i < 11; ++i)
        presented.push_back(Attempt());
    const std::vector<bool> expected = {true, false, false, false, false, true,
                                        false, false, false, false, true};
    EXPECT_EQ(presented, expected);
    EXPECT_EQ(mWidget.mDraws, 11) << "attempts before the due time still draw";
    ASSERT_EQ(mApp->mRedraws.size(), 3u);
    EXPECT_EQ(mApp->mRedraws[1] - mApp->mRedraws[0], 50u);
    EXPECT_EQ(mApp->mRedraws[2] - mApp->mRedraws[1], 50u);
}

TEST_F(ScreenTest, WhileLoadingAPresentEndingPastItsSuccessorsDueTimeMakesItDueAtOnce)
{
    mWidget.mClock = &Clock();
    mWidget.mDrawMs = 10;
    mApp->mNextPresentTick = timeGetTime();
    mApp->mLoaderStarted = true;
    EXPECT_TRUE(Attempt());
    // The first present comes at t + 10. After this jump the second draw ends at t + 220, long
    // after the 50 ms spacing has run out.
    Clock().Advance(200);
    EXPECT_TRUE(Attempt());
    EXPECT_EQ(mApp->mNextPresentTick, timeGetTime()) << "due at the end of that present";
    // The spacing is not counted on from the missed due time: with the next present due at t +
    // 220, this attempt's draw ends at t + 230 and it presents too.
    EXPECT_TRUE(Attempt());
}

TEST_F(ScreenTest, FailingPresentIsOnlyRetriedAndNothingIsDrawn)
{
    // Only the flag is set and no error is reported, so the display itself still works and
    // presenting again succeeds.
    gIsFailing = true;
    // This attempt goes into the retry alone: one Redraw and no widget draw, hence false. The
    // widget's content follows with the next attempt.
    EXPECT_FALSE(Attempt());
    EXPECT_EQ(mWidget.mDraws, 0);
    EXPECT_EQ(mApp->mRedraws.size(), 1u);
    EXPECT_FALSE(gIsFailing) << "the display presented again";
    EXPECT_TRUE(mApp->mNothingPresented);
    EXPECT_TRUE(Attempt());
}

// ---------------------------------------------------------------------------
// Failed presents

TEST_F(ScreenTest, RendererErrorIsStoredAndTheDisplayComesBackWithout3D)
{
    D3DInterface::CheckDXError(-1, "DrawPrimitive (Rect)");
    std::string stored;
    ASSERT_TRUE(mApp->RegistryReadString("Test3D\\RuntimeError", &stored));
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves the error text after it open.
    EXPECT_EQ(stored.rfind("DrawPrimitive (Rect): ", 0), 0u);

    const int inits = mApp->mDisplayInits;
    EXPECT_TRUE(Attempt()) << "a present was attempted";
    // Setting the display up again does not clear the flag; that takes a successful present, which
    // is the next attempt's work.
    EXPECT_TRUE(gIsFailing);
    EXPECT_FALSE(mApp->Is3DAccelerated());
    EXPECT_EQ(mApp->mDisplayInits, inits + 1);
    // The new display brings its own screen image. If the manager kept the previous one, widgets
    // would draw where nothing gets presented.
    EXPECT_EQ(mApp->mWidgetManager->mScreenImage, mApp->mDDInterface->GetScreenImage());
    EXPECT_TRUE(mWidget.mDirty) << "everything is drawn again";

    EXPECT_FALSE(mApp->DrawDirtyStuff()) << "the retry presents nothing new";
    EXPECT_FALSE(gIsFailing);
    const std::vector<uint32_t> frame = Frame();
    EXPECT_TRUE(Near(kRed, At(frame, 400, 300)));
}

TEST_F(ScreenTest, WhileActiveEveryFailedPresentReinitialisesAtOnce)
{
    D3DInterface::CheckDXError(-1, "Present");
    // Makes each set-up fail, so the display stays in the failing state across the attempts below.
    mHost.mFailGL = true;
    const int inits = mApp->mDisplayInits;
    Attempt();
    mApp->DrawDirtyStuff();
    mApp->DrawDirtyStuff();
    // The clock does not move between the three attempts, so an active window is shown to retry
    // without waiting.
    EXPECT_EQ(mApp->mDisplayInits, inits + 3);
    EXPECT_TRUE(gIsFailing);

    mHost.mFailGL = false;
    mApp->DrawDirtyStuff();  // set up again
    mApp->DrawDirtyStuff();  // presents
    EXPECT_FALSE(gIsFailing);
    EXPECT_TRUE(Near(kRed, At(Frame(), 10, 10)));
}

TEST_F(ScreenTest, InactiveWindowRetriesAFailedPresentAtMostOnceASecond)
{
    mApp->mActive = false;
    D3DInterface::CheckDXError(-1, "Present");
    mHost.mFailGL = true;
    const int inits = mApp->mDisplayInits;
    Attempt();
    EXPECT_EQ(mApp->mDisplayInits, inits + 1);
    // With the first retry at T, this is T + 1000, which is still refused. One millisecond more
    // makes it T + 1001, and the display is set up a second time.
    Clock().Advance(1000);
    mApp->DrawDirtyStuff();
    EXPECT_EQ(mApp->mDisplayInits, inits + 1) << "not more than 1000 ms yet";
    Clock().Advance(1);
    mApp->DrawDirtyStuff();
    EXPECT_EQ(mApp->mDisplayInits, inits + 2);

    mHost.mFailGL = false;
    Clock().Advance(1001);
    mApp->DrawDirtyStuff();
    EXPECT_EQ(mApp->mDisplayInits, inits + 3);
    // No time has passed since that set-up. The limit holds back set-ups, not the present on a
    // display that works, so the flag clears at once.
    mApp->DrawDirtyStuff();
    EXPECT_FALSE(gIsFailing);
}

TEST_F(ScreenTest, InactiveFullScreenWaitsForActivationToRetry)
{
    mApp->SwitchScreenMode(false);
    ASSERT_FALSE(mApp->mDisplayWindowed);
    // A set-up that fails leaves the display failing every present.
    D3DInterface::CheckDXError(-1, "Present");
    mHost.mFailGL = true;
    const int inits = mApp->mDisplayInits;
    Attempt();
    ASSERT_EQ(mApp->mDisplayInits, inits + 1);
    // The host works again from here, so what keeps the display from coming back is the missing
    // activation alone.
    mHost.mFailGL = false;

    mApp->mActive = false;
    // Far more than the 1000 ms after which an inactive window would retry, so the two attempts
    // show that waiting does not help in full screen.
    Clock().Advance(5000);
    mApp->DrawDirtyStuff();
    mApp->DrawDirtyStuff();
    EXPECT_EQ(mApp->mDisplayInits, inits + 1);
    EXPECT_TRUE(gIsFailing);

    mApp->mActive = true;
    mApp->DrawDirtyStuff();
    // Activation brings the set-up with the first attempt; the second one presents and clears the
    // flag.
    EXPECT_EQ(mApp->mDisplayInits, inits + 2);
    mApp->DrawDirtyStuff();
    EXPECT_FALSE(gIsFailing);
}

TEST_F(ScreenTest, WindowThatNoLongerFitsTheDisplayGoesFullScreen)
{
    mApp->mWidth = 1024;  // as wide as the display now
    // The failed present leads to a new set-up, and it is there that the changed width is compared
    // with the display's.
    D3DInterface::CheckDXError(-1, "Present");
    Attempt();
    EXPECT_TRUE(mApp->mForceFullscreen);
    EXPECT_FALSE(mApp->mIsWindowed);
    EXPECT_FALSE(mApp->mShutdown);
}

TEST_F(ScreenTest, WindowThatNoLongerFitsWhenFullScreenFailedBeforeAsksForTheDepthAndShutsDown)
{
    mApp->mWidth = 1024;
    // Stands for full screen having failed before. With that way closed and the window too wide,
    // shutting down is what remains.
    mApp->mForceWindowed = true;
    D3DInterface::CheckDXError(-1, "Present");
    Attempt();
    // Fatal, because the next line reads the first entry.
    ASSERT_EQ(mFakes.mBox.mShown.size(), 1u);
    EXPECT_EQ(mFakes.mBox.mShown[0].mText, "Please set your desktop color depth to 16 bit.");
    EXPECT_TRUE(mApp->mShutdown);
    EXPECT_TRUE(mApp->mIsWindowed);
    mApp->mWidth = 800;
}

/// SetupGL fails the first time only.
class OnceFailingHost : public TalvoTest::FakeDisplayHost {
public:
    // The count goes up in either case. On the first call 1 > 1 is false and the real set-up is
    // skipped; from the second call on SdlDisplayHost's own set-up runs, past any override in
    // FakeDisplayHost.
    bool SetupGL(HostWindow* window) override { return ++mCalls > 1 && SdlDisplayHost::SetupGL(window); }
    int mCalls = 0;
};

TEST_F(ScreenTest, FailedHardwareSetUpFallsBackToSoftwareDrawing)
{
    // Starts from software drawing, so that asking for 3-D below is a real change and needs a
    // set-up.
    mApp->Set3DAcclerated(false, true);
    ASSERT_FALSE(mApp->Is3DAccelerated());
    OnceFailingHost host;
    DisplayHost::Set(&host);
    mApp->Set3DAcclerated(true, true);
    // The once-failing host is a local and must not stay installed when the test returns.
    DisplayHost::Set(&mHost);
    EXPECT_EQ(host.mCalls, 2) << "3-D failed, then software was set up";
    EXPECT_FALSE(mApp->Is3DAccelerated());
    EXPECT_TRUE(mApp->m3DSettingChanged);
    EXPECT_TRUE(mFakes.mBox.mShown.empty()) << "no box: software drawing works";
    EXPECT_TRUE(Near(kRed, At(Frame(), 10, 10)));
}

// ---------------------------------------------------------------------------
// The frame-rate overlay

TEST_F(ScreenTest, OverlayShowsZeroFirstInAFiftyPixelBoxTenPixelsFromTheCorner)
{
    // Values other than 0, so that the resets checked below can be seen to happen.
    gFrameCount = 5;
    gFPSDisplay = 60;
    mApp->DebugKeyDown(KEYCODE_UNKNOWN);  // the overlay's switch
    ASSERT_TRUE(mApp->mShowFPS);
    // Asks for one rendering at the next present without waiting for the second to pass; the frame
    // below uses it up.
    EXPECT_TRUE(gForceDisplay);
    EXPECT_EQ(gFrameCount, 0);
    const std::vector<uint32_t> frame = Frame();
    ASSERT_NE(gFPSImage, nullptr);
    SysFont font("Tahoma", 8, false, false, false);
    EXPECT_EQ(gFPSImage->mWidth, 50);
    // The height comes from the font, so the test builds the same one and does not assume a number
    // of pixels.
    EXPECT_EQ(gFPSImage->mHeight, font.GetHeight() + 4);
    EXPECT_EQ(gFPSDisplay, 0);
    EXPECT_FALSE(gForceDisplay);

    // 740, so the box takes columns 740 to 789 and leaves ten to its right. The checks below look
    // at its first and last pixel and at the neighbours just outside, which must still be red.
    const int left = 800 - 50 - 10;
    const int top = 600 - gFPSImage->mHeight - 10;
    EXPECT_EQ(At(frame, left, top), kBlack);
    EXPECT_EQ(At(frame, left + 49, top + gFPSImage->mHeight - 1), kBlack);
    EXPECT_TRUE(Near(kRed, At(frame, left - 1, top)));
    EXPECT_TRUE(Near(kRed, At(frame, left, top - 1)));
    EXPECT_TRUE(Near(kRed, At(frame, left + 50, top)));
    EXPECT_TRUE(Near(kRed, At(frame, left, top + gFPSImage->mHeight)));
    // Looks at the blue byte, which is 0 in the black box and high in white text. Asking for more
    // than 10 such pixels keeps the check independent of the exact letter shapes.
    int lit = 0;
    for (int y = top; y < top + gFPSImage->mHeight; ++y)
        for (int x = left; x < left + 50; ++x)
            lit += (At(frame, x, y) & 0xFF) > 0x80 ? 1 : 0;
    EXPECT_GT(lit, 10) << "the text is drawn in white";
}

TEST_F(ScreenTest, FrameRateRendersAtMostOnceASecondButPositionsAtEveryAttempt)
{
    mApp->mShowFPS = true;
    // The overlay's second is the real clock's: on a loaded machine three
    // attempts can take longer, and then a new render is right.
    const auto start = std::chrono::steady_clock::now();
    mApp->RestartFPSCount();
    Attempt();
    ASSERT_NE(gFPSImage, nullptr);
    // This count rises when the image's pixels are written anew, so an unchanged value means the
    // existing image was drawn again.
    const int rendered = gFPSImage->mBitsChangedCount;
    Attempt();
    Attempt();
    if (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(900)) {
        EXPECT_EQ(gFPSImage->mBitsChangedCount, rendered) << "within the second";
        // Three attempts give 2, because the one that rendered the overlay is not in the count.
        EXPECT_EQ(gFrameCount, 2) << "every attempt counts";
    }

    // In this mode the overlay is rendered at each attempt with no wait for a second, so the count
    // has to rise both times.
    mApp->mShowFPSMode = 1;
    Attempt();
    const int once = gFPSImage->mBitsChangedCount;
    EXPECT_GT(once, rendered);
    Attempt();
    EXPECT_GT(gFPSImage->mBitsChangedCount, once);
}

// ---------------------------------------------------------------------------
// Screen modes

TEST_F(ScreenTest, SwitchingWindowFullScreenAnd3DRebuildsTheImagesAndKeepsDrawing)
{
    MemoryImage memoryImage;
    Fill(&memoryImage, kBlue);
    // Tied to the display interface, so its content has to survive each of the set-ups that
    // follow.
    DDImage displayImage(mApp->mDDInterface);
    Fill(&displayImage, kGreen);
    mWidget.mMemoryImage = &memoryImage;
    mWidget.mDisplayImage = &displayImage;

    // Samples a point beside the squares and one in the middle of each: the blue square covers 100
    // to 119 both ways, the green one 200 to 219 across. The step's name is added to any failure.
    auto expectDrawing = [&](const char* step) {
        SCOPED_TRACE(step);
        const std::vector<uint32_t> frame = Frame();
        EXPECT_TRUE(Near(kRed, At(frame, 50, 50)));
        EXPECT_TRUE(Near(kBlue, At(frame, 110, 110)));
        EXPECT_TRUE(Near(kGreen, At(frame, 210, 110)));
    };
    expectDrawing("windowed 3-D");

    mApp->SwitchScreenMode(false);
    EXPECT_FALSE(mApp->mIsWindowed);
    EXPECT_FALSE(mApp->mDisplayWindowed);
    EXPECT_TRUE(mApp->Is3DAccelerated());
    expectDrawing("full screen 3-D");

    mApp->Set3DAcclerated(false, true);
    EXPECT_FALSE(mApp->Is3DAccelerated());
    expectDrawing("full screen software");

    mApp->SwitchScreenMode(true);
    EXPECT_TRUE(mApp->mIsWindowed);
    EXPECT_TRUE(mApp->Is3DAccelerated()) << "switching the mode always asks for 3-D";
    int x = 0, y = 0, width = 0, height = 0;
    // Back from full screen, the window must have its 800 x 600 content size again and not keep
    // the display's.
    ASSERT_TRUE(mApp->mWindow->GetContentRect(&x, &y, &width, &height));
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    expectDrawing("windowed 3-D again");

    mApp->Set3DAcclerated(false, true);
    expectDrawing("windowed software");
    mWidget.mMemoryImage = nullptr;
    mWidget.mDisplayImage = nullptr;
}

TEST_F(ScreenTest, SwitchToTheCurrentModeRebuildsOnlyWhenForced)
{
    const int inits = mApp->mDisplayInits;
    // Kept to show that asking for the current mode leaves the very same window in place, not just
    // one that looks alike.
    HWND window = mApp->mWindow;
    mApp->SwitchScreenMode(true);
    EXPECT_EQ(mApp->mDisplayInits, inits);
    EXPECT_EQ(mApp->mWindow, window);
    // Without an argument the display is set up again although the mode stays the same.
    mApp->SwitchScreenMode();
    EXPECT_EQ(mApp->mDisplayInits, inits + 1);
    EXPECT_TRUE(mApp->mIsWindowed);

    mApp->mForceFullscreen = true;
    mApp->SwitchScreenMode(true);
    EXPECT_FALSE(mApp->mIsWindowed) << "the lock wins";
}

TEST_F(ScreenTest, DisablingAlphaDrawsIntoVideoMemoryAndRedrawsEverything)
{
    // Draws first so that the widget is clean; its dirty flag below then comes from the change of
    // setting.
    Attempt();
    mApp->SetAlphaDisabled(true);
    EXPECT_TRUE(mApp->mAlphaDisabled);
    EXPECT_TRUE(mApp->mDDInterface->mVideoOnlyDraw);
    EXPECT_EQ(mApp->mWidgetManager->mScreenImage, mApp->mDDInterface->GetScreenImage());
    EXPECT_TRUE(mWidget.mDirty);
    mApp->SetAlphaDisabled(false);
    EXPECT_FALSE(mApp->mDDInterface->mVideoOnlyDraw);
}

TEST_F(ScreenTest, FullScreenMousePositionsReachTheWidgetsOnThePicture)
{
    mApp->SwitchScreenMode(false);
    ASSERT_FALSE(mApp->mDisplayWindowed);
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(mApp->mWindow->GetContentRect(&x, &y, &width, &height));
    ASSERT_EQ(width, 1024) << "no 800 x 600 mode: the picture is scaled over the desktop";
    ASSERT_EQ(height, 768);

    // The picture is scaled by 1.28, so 512 / 1.28 = 400 and 384 / 1.28 = 300. The last pixel
    // gives 1023 / 1.28 = 799.2, cut to 799. A button press first reports a move to its position,
    // hence three events for two messages.
    const std::vector<std::string> events = WidgetEventsFor({{WM_MOUSEMOVE, 512, 384}, {WM_LBUTTONDOWN, 1023, 767}});
    const std::vector<std::string> expected = {"MouseMove 400,300", "MouseMove 799,599", "MouseDown 799,599 1"};
    EXPECT_EQ(events, expected);
}

TEST_F(ScreenTest, WindowTheDesktopResizedShowsAndMapsThePictureFitted)
{
    // The 800 x 600 window made 400 wide: the picture goes to 400 x 300,
    // 150 rows down, from the next present on.
    ASSERT_TRUE(mApp->mDisplayWindowed);
    MemoryImage memoryImage;
    Fill(&memoryImage, kBlue);
    mWidget.mMemoryImage = &memoryImage;
    // The picture keeps its ratio, so the smaller factor counts: 400 / 800 = 0.5 against 600 / 600
    // = 1. It becomes 400 x 300, and the 300 rows left over are split into 150 above and 150
    // below.
    mHost.mDrawableWidth = 400;
    mHost.mDrawableHeight = 600;
    for (const bool with3D : {true, false}) {
        SCOPED_TRACE(with3D ? "3-D" : "software");
        if (mApp->Is3DAccelerated() != with3D)
            mApp->Set3DAcclerated(with3D, true);
        Attempt();  // the size is noticed at this present
        ASSERT_TRUE(Attempt());
        const std::vector<uint32_t> shown = WindowPixels(800, 600);
        auto at = [&](int x, int y) { return shown[static_cast<size_t>(y) * 800 + x]; };
        // The picture takes rows 150 to 449, so 151 and 448 lie just inside it and 148 and 451 on
        // the bars. The blue square goes to columns 50 to 59 and rows 200 to 209, which puts (55,
        // 212) just below it.
        EXPECT_TRUE(Near(kRed, at(1, 151)));
        EXPECT_TRUE(Near(kRed, at(398, 448)));
        EXPECT_TRUE(Near(kBlack, at(200, 148)));
        EXPECT_TRUE(Near(kBlack, at(200, 451)));
        EXPECT_TRUE(Near(kBlue, at(55, 205)));   // the square at (100, 100), halved
        EXPECT_TRUE(Near(kRed, at(55, 212)));
    }
    mWidget.mMemoryImage = nullptr;

    const std::vector<std::string> events =
        WidgetEventsFor({{WM_MOUSEMOVE, 200, 300}, {WM_MOUSEMOVE, 0, 150}, {WM_MOUSEMOVE, 399, 449}});
    // The way back takes off the 150 rows and doubles: (399, 449) gives 399 * 2 = 798 and 299 * 2
    // = 598. At half size the odd positions of the picture cannot be reached.
    const std::vector<std::string> expected = {"MouseMove 400,300", "MouseMove 0,0", "MouseMove 798,598"};
    EXPECT_EQ(events, expected);
}

// ---------------------------------------------------------------------------
// A display larger than the picture

struct LargeDisplay {
    // Becomes part of the test's name and of the screenshot's file name, so it must be unique and
    // hold only characters GoogleTest accepts there.
    const char* name;
    int         width, height;
    // Where the 800 x 600 picture lands, scaled with its ratio kept.
    int         left, top, scaledWidth, scaledHeight;
};
// The smaller of width / 800 and height / 600 is the scale. For 1920 x 1080 that is 1.8 and not
// 2.4: 1440 columns are used, and the 480 left over make two bars of 240.
const LargeDisplay kLargeDisplays[] = {
    {"Display1280x1024", 1280, 1024, 0, 32, 1280, 960},   // bars above and below
    {"Display1920x1080", 1920, 1080, 240, 0, 1440, 1080},  // bars left and right
    {"Display800x700", 800, 700, 0, 50, 800, 600},          // one to one, moved down
};

/// Keeps what the window showed as SCREENSHOT_DIR/<name>.png, to be looked at.
void WriteScreenshot(const std::string& name, const std::vector<uint32_t>& shown, int width, int height)
{
    ImageLib::Image image;
    image.mWidth = width;
    image.mHeight = height;
    image.mBits = new uint32_t[shown.size()];
    std::copy(shown.begin(), shown.end(), image.mBits);
    // A file that cannot be written fails the test, so the directory has to exist beforehand.
    EXPECT_TRUE(ImageLib::WritePNGImage(std::string(SCREENSHOT_DIR) + "/" + name + ".png", &image));
}

class LargeDisplayTest : public ScreenTest, public ::testing::WithParamInterface<LargeDisplay> {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // The size changes after the application has started in a window on the default display;
        // switching to full screen is what takes up the new one.
        mHost.mDisplayWidth = GetParam().width;
        mHost.mDisplayHeight = GetParam().height;
        mApp->SwitchScreenMode(false);
        ASSERT_FALSE(mApp->mDisplayWindowed);
    }
};

TEST_P(LargeDisplayTest, PointerGoesThroughThePicturesScaleAndBars)
{
    const LargeDisplay& d = GetParam();
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(mApp->mWindow->GetContentRect(&x, &y, &width, &height));
    ASSERT_EQ(width, d.width) << "the full-screen window covers the display";
    ASSERT_EQ(height, d.height);

    // On 1920 x 1080 the scale is 1.8 and the left bar 240: the centre gives (960 - 240) / 1.8 =
    // 400, and the last column, 1679, gives 1439 / 1.8 = 799.4, cut to 799. The quarter point,
    // 600, gives 200.
    const std::vector<std::string> events = WidgetEventsFor({
        {WM_MOUSEMOVE, d.width / 2, d.height / 2},
        {WM_MOUSEMOVE, d.left, d.top},                                           // the picture's first pixel
        {WM_MOUSEMOVE, d.left + d.scaledWidth - 1, d.top + d.scaledHeight - 1},  // and its last
        {WM_MOUSEMOVE, d.left + d.scaledWidth / 4, d.top + d.scaledHeight / 4},
        {WM_LBUTTONDOWN, d.left, d.top},
    });

    const std::vector<std::string> expected = {"MouseMove 400,300", "MouseMove 0,0",   "MouseMove 799,599",
                                               "MouseMove 200,150", "MouseMove 0,0", "MouseDown 0,0 1"};
    EXPECT_EQ(events, expected);
}

TEST_P(LargeDisplayTest, FrameIsShownWholeScaledAndCentredOnBothPaths)
{
    const LargeDisplay& d = GetParam();
    MemoryImage memoryImage;
    Fill(&memoryImage, kBlue);
    mWidget.mMemoryImage = &memoryImage;
    // One factor serves both directions because the picture's ratio is kept.
    const double scale = static_cast<double>(d.scaledWidth) / 800;
    // A window pixel for a point of the picture, and one on a bar.
    auto picture = [&](double px, double py) {
        // Cuts down to a whole window pixel. On 1280 x 1024 the point (101, 101) gives 161.6 and
        // so (161, 32 + 161) = (161, 193).
        return std::pair<int, int>(d.left + static_cast<int>(px * scale), d.top + static_cast<int>(py * scale));
    };

    for (const bool with3D : {true, false}) {
        SCOPED_TRACE(with3D ? "3-D" : "software");
        if (mApp->Is3DAccelerated() != with3D)
            mApp->Set3DAcclerated(with3D, true);
        // A 3-D set-up that fails falls back to software, and the loop would then look at the same
        // path twice without noticing.
        ASSERT_EQ(mApp->Is3DAccelerated(), with3D);
        ASSERT_TRUE(Attempt());
        const std::vector<uint32_t> shown = WindowPixels(d.width, d.height);
        auto at = [&](std::pair<int, int> p) { return shown[static_cast<size_t>(p.second) * d.width + p.first]; };

        WriteScreenshot(std::string("LargeDisplay_") + d.name + (with3D ? "_3D" : "_Software"), shown, d.width,
                        d.height);

        // The picture's corners, just inside, and the bars just outside.
        const int right = d.left + d.scaledWidth - 1;
        const int bottom = d.top + d.scaledHeight - 1;
        for (const auto& corner : {std::pair<int, int>(d.left, d.top), std::pair<int, int>(right, d.top),
                                   std::pair<int, int>(d.left, bottom), std::pair<int, int>(right, bottom)})
            EXPECT_TRUE(Near(kRed, at(corner))) << corner.first << "," << corner.second;
        // A display has bars in one direction at most here. Without the condition, top - 1 would
        // be row -1 and the index would run out of the pixels.
        if (d.top > 0) {
            EXPECT_TRUE(Near(kBlack, at({d.width / 2, d.top - 1})));
            EXPECT_TRUE(Near(kBlack, at({d.width / 2, bottom + 1})));
            EXPECT_TRUE(Near(kBlack, at({0, 0})));
        }
        if (d.left > 0) {
            EXPECT_TRUE(Near(kBlack, at({d.left - 1, d.height / 2})));
            EXPECT_TRUE(Near(kBlack, at({right + 1, d.height / 2})));
            EXPECT_TRUE(Near(kBlack, at({0, 0})));
        }
        // The 20-pixel square at (100, 100) is scaled with the picture.
        EXPECT_TRUE(Near(kBlue, at(picture(101, 101))));
        EXPECT_TRUE(Near(kBlue, at(picture(119, 119))));
        // The points outside the square keep a distance of two picture pixels or more, so
        // filtering along its scaled edge cannot tint them.
        EXPECT_TRUE(Near(kRed, at(picture(98, 110))));
        EXPECT_TRUE(Near(kRed, at(picture(122, 110))));
        EXPECT_TRUE(Near(kRed, at(picture(110, 122))));
    }
    mWidget.mMemoryImage = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Screen, LargeDisplayTest, ::testing::ValuesIn(kLargeDisplays),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The software frame's present on a display larger than the picture

/// An 800 x 600 picture with something everywhere: red across, green down,
/// 16-pixel blue squares and a white edge one pixel wide.
void FillDetail(MemoryImage* image)
{
    image->Create(800, 600);
    uint32_t* bits = image->GetBits();
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            // Each pixel depends on its place, so shifts and wrong scales show up. At (400, 300)
            // red and green are both 127, and the square number 25 + 18 is odd, which adds blue
            // 0xC0: 0xFF7F7FC0. Dividing by 799 and 599 lets the ramps reach 255 in the last
            // column and row.
            uint32_t pixel = 0xFF000000u | (static_cast<uint32_t>(x * 255 / 799) << 16) |
                             (static_cast<uint32_t>(y * 255 / 599) << 8) | (((x / 16 + y / 16) % 2) * 0xC0u);
            // Written over the pattern so that a lost or blended outermost row or column can be
            // seen.
            if (x == 0 || y == 0 || x == 799 || y == 599)
                pixel = 0xFFFFFFFFu;
            bits[y * 800 + x] = pixel;
        }
    }
    image->BitsChanged();
}

/// Full screen on the display, drawing in software, the picture above.
class ScaledPresentTest : public LargeDisplayTest {
protected:
    void SetUp() override
    {
        LargeDisplayTest::SetUp();
        // A fatal assertion in the base set-up returns from that function alone, so it has to be
        // asked for here before the application is used further.
        if (HasFatalFailure())
            return;
        mApp->Set3DAcclerated(false, true);
        ASSERT_FALSE(mApp->Is3DAccelerated());
        mDetail = std::make_unique<MemoryImage>(mApp.get());
        FillDetail(mDetail.get());
        mWidget.mPicture = mDetail.get();
    }
    void TearDown() override
    {
        // Cleared before the image is destroyed, so the widget holds no pointer to it while the
        // rest is taken down.
        mWidget.mPicture = nullptr;
        mDetail.reset();  // before its application
        LargeDisplayTest::TearDown();
    }
    // Returns the whole window with its bars, not the 800 x 600 frame that Frame captures.
    std::vector<uint32_t> Present()
    {
        EXPECT_TRUE(Attempt());
        return WindowPixels(GetParam().width, GetParam().height);
    }
    bool InFit(int x, int y) const
    {
        const LargeDisplay& d = GetParam();
        // The right and lower ends are excluded: on 1920 x 1080 the columns 240 to 1679 belong to
        // the picture.
        return x >= d.left && x < d.left + d.scaledWidth && y >= d.top && y < d.top + d.scaledHeight;
    }

    std::unique_ptr<MemoryImage> mDetail;
};

// Where GL rasterises on the processor, the frame is stretched there and
// copied onto the window; it must show what GL's filtered quad shows, in
// the same place, with the bars left black.
TEST_P(ScaledPresentTest, StretchedFrameMatchesTheFilteredQuadAndLeavesTheBarsBlack)
{
    const LargeDisplay& d = GetParam();
    ASSERT_TRUE(mApp->mDDInterface->mDirectDraw->IsSoftwareGL()) << "the stretch is taken only on a software GL";
    const std::vector<uint32_t> stretched = Present();
    // The same picture is presented again with no scaler set, so the two results differ by the way
    // of stretching alone.
    mApp->mDDInterface->mDirectDraw->SetPictureScaler(nullptr);  // GL's quad instead
    const std::vector<uint32_t> quad = Present();
    ASSERT_EQ(stretched.size(), quad.size());
    WriteScreenshot(std::string("ScaledPresent_") + d.name + "_Stretched", stretched, d.width, d.height);
    WriteScreenshot(std::string("ScaledPresent_") + d.name + "_Quad", quad, d.width, d.height);

    // Counted and checked once, so that a wrong bar gives one message and not thousands.
    int bars = 0;
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x)
            bars += !InFit(x, y) && stretched[static_cast<size_t>(y) * d.width + x] != kBlack;
    EXPECT_EQ(bars, 0) << "pixels of the bars not black";

    // The stretch lines its samples up with the picture's corners, GL's
    // quad with its pixel centres: up to a quarter of a texel apart, which
    // shows on the squares' edges only. The stretched picture must be
    // nearer the quad's where it is than one pixel off in any direction.
    int worst = 0;
    // Mean difference per colour byte between the stretched frame moved by (dx, dy) and the quad
    // in place. The top byte is left out, and the largest single difference is noted only for the
    // unmoved case.
    const auto meanDiff = [&](int dx, int dy) {
        double total = 0;
        int count = 0;
        // One pixel is left out on each side, so a move by one still reads inside the fitted
        // picture and not a bar or beyond the window.
        for (int y = d.top + 1; y < d.top + d.scaledHeight - 1; ++y) {
            for (int x = d.left + 1; x < d.left + d.scaledWidth - 1; ++x) {
                const uint32_t s = stretched[static_cast<size_t>(y + dy) * d.width + x + dx];
                const uint32_t q = quad[static_cast<size_t>(y) * d.width + x];
                for (int shift = 0; shift < 24; shift += 8) {
                    const int diff =
                        std::abs(static_cast<int>((s >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF));
                    if (dx == 0 && dy == 0)
                        worst = std::max(worst, diff);
                    total += diff;
                    ++count;
                }
            }
        }
        return total / count;
    };
    const double inPlace = meanDiff(0, 0);
    // Checked after the unmoved pass, which fills it in. A quarter of the largest step, 255, is
    // about 64, so 80 leaves room for rounding but not for half a texel.
    EXPECT_LE(worst, 80);
    EXPECT_LT(inPlace, 1.5);
    for (const auto& [dx, dy] : {std::pair<int, int>(-1, 0), {1, 0}, {0, -1}, {0, 1}})
        EXPECT_LT(inPlace, meanDiff(dx, dy)) << "nearer one pixel off: " << dx << "," << dy;
    // The picture's white edge reaches the fit's edge and no further.
    for (const auto& [x, y] : {std::pair<int, int>(d.left, d.top + d.scaledHeight / 2),
                               std::pair<int, int>(d.left + d.scaledWidth - 1, d.top + d.scaledHeight / 2),
                               std::pair<int, int>(d.left + d.scaledWidth / 2, d.top),
                               std::pair<int, int>(d.left + d.scaledWidth / 2, d.top + d.scaledHeight - 1)})
        EXPECT_TRUE(Near(0xFFFFFFFFu, stretched[static_cast<size_t>(y) * d.width + x])) << x << "," << y;
}

// The direct-surface draws leave top bytes 0: the stretch must not take
// them for holes.
TEST_P(ScaledPresentTest, FrameWithTopBytesZeroIsShownWhole)
{
    const std::vector<uint32_t> opaque = Present();
    DIRECTDRAWSURFACE3* surface = mApp->mDDInterface->mDrawSurface;
    uint32_t* bits = surface->GetPixels();
    // Clears the top byte and keeps the colours, so the frame must look the same as before.
    for (uint32_t i = 0; i < surface->GetWidth() * surface->GetHeight(); ++i)
        bits[i] &= 0x00FFFFFFu;
    // Presents the surface directly. A draw attempt would have the widget paint again and write
    // over the changed pixels.
    ASSERT_TRUE(mApp->mDDInterface->Redraw(nullptr));
    EXPECT_EQ(WindowPixels(GetParam().width, GetParam().height), opaque);
}

// Each of these needs real scaling, since the tests ask for the stretch; the display that shows
// the picture one to one has its own suite below.
const LargeDisplay kScaledDisplays[] = {
    {"Display1024x768", 1024, 768, 0, 0, 1024, 768},       // the offscreen driver's own: no bars
    {"Display1280x1024", 1280, 1024, 0, 32, 1280, 960},    // bars above and below
    {"Display1920x1080", 1920, 1080, 240, 0, 1440, 1080},  // bars left and right
};
INSTANTIATE_TEST_SUITE_P(Screen, ScaledPresentTest, ::testing::ValuesIn(kScaledDisplays),
                         [](const auto& info) { return std::string(info.param.name); });

// A picture the display shows one to one is copied as it is: no filter
// may touch a pixel (the stretch's would turn the white edge's 255 into 254).
class UnscaledPresentTest : public ScaledPresentTest {};

TEST_P(UnscaledPresentTest, FrameShownOneToOneIsEveryPixelAsDrawn)
{
    const LargeDisplay& d = GetParam();
    const std::vector<uint32_t> shown = Present();
    const uint32_t* drawn = mDetail->GetBits();
    int wrong = 0;
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) {
            // Takes off the bars and reads the picture unscaled: window (0, 50) is its first
            // pixel, and (799, 649) is element 599 * 800 + 799 = 479999, its last.
            const uint32_t expected = InFit(x, y) ? drawn[(y - d.top) * 800 + (x - d.left)] : kBlack;
            wrong += shown[static_cast<size_t>(y) * d.width + x] != expected;
        }
    EXPECT_EQ(wrong, 0);
}

// Entries must have a scaled size of exactly 800 x 600, because the test maps window pixels to the
// picture by moving them and does not scale.
const LargeDisplay kUnscaledDisplays[] = {
    {"Display800x700", 800, 700, 0, 50, 800, 600},  // moved down, bars above and below
};
INSTANTIATE_TEST_SUITE_P(Screen, UnscaledPresentTest, ::testing::ValuesIn(kUnscaledDisplays),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
