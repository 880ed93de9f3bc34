/*
 * Takes screenshots through the hardware renderer and compares the PNG with colours drawn
 * beforehand. A frame can be captured only if RequestCapture came before the Redraw that presents
 * it, and CaptureScreen then hands it out once. The first two tests make these calls themselves,
 * while the last lets the application's TakeScreenshot run the whole path from widget to numbered
 * file. The fixture owns both the application and the display, and the display holds a pointer to
 * the application.
 */
#include "talvoappframework/app/Screenshot.h"

#include "imagelib/Image.h"
#include "imagelib/ImageLib.h"
#include "talvoappframework/core/Color.h"
#include "talvoappframework/display/D3DInterface.h"
#include "talvoappframework/graphics/DDImage.h"
#include "talvoappframework/display/DDInterface.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/core/PathHelpers.h"
#include "talvoappframework/app/TalvoAppBase.h"
#include "talvoappframework/widgets/Widget.h"
#include "talvoappframework/widgets/WidgetManager.h"
#include "tests/support/DrawTestApp.h"
#include "tests/support/TempHome.h"
#include "tests/support/DisplayFixture.h"

#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace Talvo;
using TalvoTest::DisplayFixture;
using TalvoTest::SameColor;

// Draws the frame the way the game does: a widget filling two halves.
class HalvesWidget : public Widget {
public:
    void Draw(Graphics* g) override
    {
        g->SetColor(Color(0, 0, 255));
        g->FillRect(0, 0, 800, 300);
        g->SetColor(Color(255, 0, 255));
        g->FillRect(0, 300, 800, 300);
    }
};

// The hardware screen at the game's 800 × 600 in the fixture's window.
class Screenshot3DTest : public DisplayFixture {
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        mApp = std::make_unique<TalvoTest::DrawTestApp>();
        // The size is set before the display is created and initialised, and matches the 800 by
        // 600 used for the quadrants and the pixel indexes.
        mApp->mWidth = 800;
        mApp->mHeight = 600;
        mDisplay = std::make_unique<DDInterface>(mApp.get());
        // Asks for the hardware path before Init. The check after Init makes a fall back to
        // software fail here instead of letting the tests run on the wrong path.
        mDisplay->mIs3D = true;
        ASSERT_EQ(mDisplay->Init(mWindow, true), DDInterface::RESULT_OK);
        ASSERT_TRUE(mDisplay->mIs3D);
    }
    void TearDown() override
    {
        // The display goes first because it was built with a pointer to the application, and both
        // go before the base class takes down the window. The error string is static and would
        // carry over to the next test.
        mDisplay.reset();
        mApp.reset();
        D3DInterface::mErrorString.clear();
        DisplayFixture::TearDown();
    }

    // Four quadrants of known colours, drawn by the renderer.
    void DrawKnownFrame()
    {
        Image* screen = mDisplay->GetScreenImage();
        ASSERT_TRUE(DDImage::Check3D(screen));
        // The rectangles are x, y, width and height, so the second starts at x 400 and is 400
        // wide, ending at the right edge.
        screen->FillRect(TRect<int>(0, 0, 400, 300), Color(255, 0, 0), 0);
        screen->FillRect(TRect<int>(400, 0, 400, 300), Color(0, 255, 0), 0);
        screen->FillRect(TRect<int>(0, 300, 400, 300), Color(0, 0, 255), 0);
        screen->FillRect(TRect<int>(400, 300, 400, 300), Color(255, 255, 0), 0);
    }

    std::unique_ptr<TalvoTest::DrawTestApp> mApp;
    std::unique_ptr<DDInterface>            mDisplay;
};

TEST_F(Screenshot3DTest, TheShotHoldsTheFrameReadBeforeTheSwap)
{
    DrawKnownFrame();
    // Has to come before Redraw, since the frame is read back during that present.
    mDisplay->RequestCapture();
    ASSERT_TRUE(mDisplay->Redraw(nullptr));

    DDImage capture(mDisplay.get());
    ASSERT_TRUE(mDisplay->CaptureScreen(&capture));
    ASSERT_EQ(capture.mWidth, 800);
    ASSERT_EQ(capture.mHeight, 600);
    const std::string path = TalvoTest::MakeTempDir("shot3d") + "/image0.png";
    ASSERT_TRUE(WriteScreenshotPNG(path, &capture));

    std::unique_ptr<ImageLib::Image> shot(ImageLib::GetImage(path, false));
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->mWidth, 800);
    ASSERT_EQ(shot->mHeight, 600);
    // Points well inside each quadrant, so the window's scaling cannot blur them;
    // the top-left one shows the rows were turned top-down.
    const struct {
        int x, y;
        uint32_t color;
    } points[] = {
        {100, 80, 0xFFFF0000u}, {700, 80, 0xFF00FF00u}, {100, 520, 0xFF0000FFu}, {700, 520, 0xFFFFFF00u},
    };
    for (const auto& point : points) {
        SCOPED_TRACE("at " + std::to_string(point.x) + "," + std::to_string(point.y));
        // Rows follow each other without padding, so (100, 80) is element 80 * 800 + 100 = 64100.
        // Were the rows upside down, that point would be blue instead of red.
        const uint32_t pixel = shot->mBits[point.y * 800 + point.x];
        EXPECT_EQ(pixel >> 24, 0xFFu) << "alpha is forced opaque";
        EXPECT_TRUE(SameColor(point.color, pixel));
    }
}

TEST_F(Screenshot3DTest, OnlyARequestedPresentGivesAFrameAndOnlyOnce)
{
    DrawKnownFrame();
    // This present was not asked for, so it leaves nothing to capture.
    ASSERT_TRUE(mDisplay->Redraw(nullptr));
    DDImage capture(mDisplay.get());
    EXPECT_FALSE(mDisplay->CaptureScreen(&capture)) << "no request, no read-back: the memory surface is not the frame";

    DrawKnownFrame();
    mDisplay->RequestCapture();
    ASSERT_TRUE(mDisplay->Redraw(nullptr));
    EXPECT_TRUE(mDisplay->CaptureScreen(&capture));
    EXPECT_FALSE(mDisplay->CaptureScreen(&capture)) << "a frame is handed out once";

    // A third frame without a new request shows that a request covers a single present.
    DrawKnownFrame();
    ASSERT_TRUE(mDisplay->Redraw(nullptr));
    EXPECT_FALSE(mDisplay->CaptureScreen(&capture)) << "the request was spent by the earlier present";
}

TEST_F(Screenshot3DTest, TakeScreenshotDrawsAFrameAndWritesWhatItsPresentRead)
{
    // The application draws on this display for the test, then gets its own back.
    DDInterface* own = mApp->mDDInterface;
    // The display belongs to the fixture, so the application only borrows it. TearDown destroys
    // the display before the application, and a pointer left here would then dangle.
    mApp->mDDInterface = mDisplay.get();
    HalvesWidget widget;
    widget.Resize(0, 0, 800, 600);
    mApp->mWidgetManager->mScreenImage = mDisplay->GetScreenImage();
    mApp->mWidgetManager->AddWidget(&widget);
    const std::string folder = GetUserAppDataFolder() + "/_screenshots/";
    // With the folder gone, its absence proves that the first call wrote nothing, and numbering
    // starts at image1.png for the second.
    std::filesystem::remove_all(folder);

    mApp->TakeScreenshot();
    EXPECT_FALSE(std::filesystem::exists(folder)) << "nothing presented yet, no shot";
    // Stands in for an earlier present; with a count of 0 TakeScreenshot returns without a shot.
    mApp->mPresentCount = 1;
    mApp->TakeScreenshot();

    // The widget lives on the stack and the screen image belongs to mDisplay, so both are detached
    // before the assertions below, which may leave the test early.
    mApp->mWidgetManager->RemoveWidget(&widget);
    mApp->mWidgetManager->mScreenImage = nullptr;
    mApp->mDDInterface = own;
    std::unique_ptr<ImageLib::Image> shot(ImageLib::GetImage(folder + "image1.png", false));
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->mWidth, 800);
    ASSERT_EQ(shot->mHeight, 600);
    // Row 100 lies in the blue upper half and row 500 in the magenta lower half, both far from the
    // border at row 300.
    EXPECT_TRUE(SameColor(0xFF0000FFu, shot->mBits[100 * 800 + 400]));
    EXPECT_TRUE(SameColor(0xFFFF00FFu, shot->mBits[500 * 800 + 400]));
}

} // namespace
