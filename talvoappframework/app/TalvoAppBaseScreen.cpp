/*
 * Draws the changed widgets, decides when the picture is presented, and rebuilds the display
 * interface when presenting fails. DrawDirtyStuff is the regular entry: it refreshes the overlay,
 * lets the widget manager draw, and calls Redraw if a present is wanted and due. Redraw also
 * serves paint messages. The two share gIsFailing: a failed present sets it, which reduces
 * DrawDirtyStuff to retrying until Redraw succeeds. The overlay helpers render text into small
 * images that are copied over the finished picture.
 */
#include "talvoappframework/app/TalvoAppBase.h"

#include "talvoappframework/core/Color.h"
#include "talvoappframework/core/Common.h"
#include "talvoappframework/graphics/DDImage.h"
#include "talvoappframework/display/DDInterface.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/core/MTRand.h"
#include "talvoappframework/core/PerfTimer.h"
#include "talvoappframework/app/ScreenSaver.h"
#include "talvoappframework/fonts/SysFont.h"
#include "talvoappframework/widgets/WidgetManager.h"
#include "talvoappframework/platform/DesktopApi.h"
#include "talvoappframework/platform/HostWindow.h"
#include "talvoappframework/platform/WindowShell.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Talvo {

// Shared by the frame rate and the pointer position, which are alternative modes and so can use
// one image.
DDImage*  gFPSImage = nullptr;
DDImage*  gDemoTimeLeftImage = nullptr;
PerfTimer gFPSTimer;
int       gFrameCount = 0;
int       gFPSDisplay = 0;
// Makes the next CalculateFPS render at once instead of waiting for a full second.
bool      gForceDisplay = false;
bool      gIsFailing = false;

namespace {

constexpr uint32_t kStillScreenMs = 999;        // a still screen is presented about once a second
constexpr uint32_t kMinPresentWorkMs = 15;      // while loading, a present counts at least this long
constexpr uint32_t kLoaderPresentGapMs = 35;    // ... and the next one waits this much more
constexpr uint32_t kRetryIntervalMs = 1000;     // inactive windows retry a failed present this often
constexpr int      kOverlayWidth = 50;
constexpr int      kOverlayMargin = 10;

/// The overlay's fonts: the host's stand-in for "Tahoma", 8 points, plain.
SysFont* MakeOverlayFont()
{
    // The caller owns the result; the overlay methods keep it in their font members and create it
    // once.
    return new SysFont("Tahoma", 8, false, false, false);
}

/// An opaque display image for the overlay, wanting a display surface and
/// keeping no memory copy between renders. Null without a display.
DDImage* MakeOverlayImage(DDInterface* display, Font* font)
{
    if (display == nullptr)
        return nullptr;
    auto* image = new DDImage(display);
    // The width is fixed while the height follows the font, with 4 pixels to spare.
    image->Create(kOverlayWidth, font->GetHeight() + 4);
    image->SetImageMode(false, false);
    image->SetVolatile(true);
    image->mWantSurface = true;
    image->PurgeBits();
    return image;
}

/// White text at (2, ascent) on black across the whole image.
void RenderOverlayText(DDImage* image, Font* font, const std::string& text)
{
    Graphics g(image);
    g.SetColor(Color(0, 0, 0));
    g.FillRect(0, 0, image->mWidth, image->mHeight);
    g.SetColor(Color(255, 255, 255));
    g.SetFont(font);
    g.DrawString(text, 2, font->GetAscent());
    // The display copy is refreshed when the change count moves.
    ++image->mBitsChangedCount;
}

} // namespace

// Runs one drawing pass and returns whether a present was attempted in it. A retry on a failing
// display returns false.
bool TalvoAppBase::DrawDirtyStuff()
{
    // Held for the whole call: how often drawing happens depends on the clock, so random numbers
    // used here could make a replayed run diverge.
    MTAutoDisallowRand noRand;

    bool presented = false;
    if (gIsFailing) {
        Redraw(nullptr);  // only the retry: nothing new is drawn over a failing display
    } else {
        if (mShowFPS) {
            if (mShowFPSMode == 0)
                CalculateFPS();
            else if (mShowFPSMode == 1 && mWidgetManager != nullptr)
                FPSDrawCoords(mWidgetManager->mLastMouseX, mWidgetManager->mLastMouseY);
            if (mDemoPlaying)
                CalculateDemoTimeLeft();
        }

        const uint32_t now = timeGetTime();
        if (now - mPeriodicTick > 1000) {
            mPeriodicTick = now;
            UpdateScreenSaverInfo(now);
        }

        if (!gScreenSaverActive) {
            // While this is set Redraw returns at once, so a paint message arriving in the middle
            // of DrawScreen cannot show a half-drawn picture.
            mInDrawScreen = true;
            const bool drew = mWidgetManager->DrawScreen();
            mInDrawScreen = false;

            // Besides new drawing, a changed cursor image or almost a second without a present is
            // reason enough.
            const bool wanted = drew || now - mLastPresentTick > kStillScreenMs || mCursorImageChanged;
            // Signed: the due time may lie just ahead of a wrapped clock.
            if (wanted && static_cast<int32_t>(now - mNextPresentTick) >= 0) {
                mNothingPresented = false;
                ++mPresentCount;

                // Drawn after the widgets so that it lies on top. At a width of 800 the image
                // starts at x = 800 - 50 - 10 = 740.
                if (mShowFPS && gFPSImage != nullptr && mDDInterface != nullptr) {
                    Graphics g(mDDInterface->GetScreenImage());
                    g.DrawImage(gFPSImage, mWidth - gFPSImage->mWidth - kOverlayMargin,
                                mHeight - gFPSImage->mHeight - kOverlayMargin);
                    // Sits above the frame rate image: its bottom edge is 15 pixels plus that
                    // image's height from the screen's, leaving a gap of 5.
                    if (mDemoPlaying && gDemoTimeLeftImage != nullptr)
                        g.DrawImage(gDemoTimeLeftImage, mWidth - gDemoTimeLeftImage->mWidth - kOverlayMargin,
                                    mHeight - gFPSImage->mHeight - gDemoTimeLeftImage->mHeight - 15);
                }

                // Soft vertical sync of a window: sleep out the rest of the frame.
                if (mWaitForVSync && mDisplayWindowed && mSleepPacedWindow && mDDInterface != nullptr) {
                    // With 16 ms per frame and 10 ms gone since the last present, this sleeps 6
                    // ms; a late frame does not sleep.
                    const uint32_t since = timeGetTime() - mLastPresentTick;
                    if (since < mDDInterface->mMsPerFrame)
                        Sleep(mDDInterface->mMsPerFrame - since);
                }

                // Taken before the present, so that the time Redraw needs counts towards the next
                // frame's wait.
                mLastPresentTick = timeGetTime();
                Redraw(nullptr);
                UpdateFTimeAcc();  // a present that waited for the display banks that time
                const uint32_t end = timeGetTime();

                // Example: due at 990, begun at 1000 and done at 1004. The work of 4 ms counts as
                // 15, plus 35, so the next present is due at 1040.
                if (mLoaderStarted && !mLoaderFinished) {
                    // Leave the loading thread room: presents at least 50 ms apart.
                    mNextPresentTick += std::max(end - now, kMinPresentWorkMs) + kLoaderPresentGapMs;
                    // If the due time has fallen too far behind, it restarts from now, so missed
                    // presents are not made up in a burst.
                    if (static_cast<int32_t>(end - mNextPresentTick) >= 0)
                        mNextPresentTick = end;
                } else {
                    mNextPresentTick = end;
                }
                // Cleared once a present was made; until one is due, the request stays pending.
                mCursorImageChanged = false;
                presented = true;
            }
        }
    }

    mDrawPending = false;
    if (!presented)
        mNothingPresented = true;
    return presented;
}

// Presents the screen image, or the given part of it, and on failure tries to build a new display
// interface.
void TalvoAppBase::Redraw(TRect<int>* rect)
{
    if (mInDrawScreen || mShutdown || gScreenSaverActive || mDDInterface == nullptr)
        return;

    if (mDDInterface->Redraw(rect)) {
        if (gIsFailing) {
            gIsFailing = false;
            mRetryTick = 0;
        }
        return;
    }

    gD3DInterfacePreDrawError = false;
    gIsFailing = true;

    const uint32_t now = GetTickCount();
    const bool collapsed = mWindow != nullptr && mWindow->IsCollapsed();
    // An active window retries on every failed call, an inactive one about once a second and then
    // just in windowed mode. A collapsed window does not retry.
    const bool retry = (mActive || (now - mRetryTick > kRetryIntervalMs && mDisplayWindowed)) && !collapsed;
    if (!retry)
        return;
    mRetryTick = now;
    // The old screen image may not outlive the rebuild, so the widget manager lets go of it first
    // and gets the new one at the end.
    mWidgetManager->mScreenImage = nullptr;

    int displayWidth = 0;
    int displayHeight = 0;
    // A window as large as the display counts as too large. It goes to full screen, and
    // mForceFullscreen then also blocks Alt+Return; if windowed mode is forced, the application
    // shuts down instead.
    if (mIsWindowed && GetMainDisplaySize(&displayWidth, &displayHeight) &&
        (mWidth >= displayWidth || mHeight >= displayHeight)) {
        // The display has shrunk below the window.
        if (mForceWindowed) {
            Popup(GetString("PLEASE_SET_COLOR_DEPTH", "Please set your desktop color depth to 16 bit."));
            Shutdown();
        } else {
            mForceFullscreen = true;
            SwitchScreenMode(false);
        }
        return;
    }

    const int result = InitDDInterface();
    if (mIsWindowed && result == DDInterface::RESULT_INVALID_COLORDEPTH) {
        if (mActive) {
            SwitchScreenMode(false);
            mForceFullscreen = true;
        }
        return;
    }
    // Falls back to drawing without 3D acceleration when the 3D setup fails.
    if (result == DDInterface::RESULT_3D_FAIL) {
        Set3DAcclerated(false, true);
        return;
    }
    if (result != DDInterface::RESULT_OK)
        return;  // the next failed present tries again

    // Images are renewed before drawing resumes, and everything is marked dirty because the new
    // screen image lacks the old picture. gIsFailing stays set until the next Redraw gets through.
    ReInitImages();
    mWidgetManager->mScreenImage = mDDInterface->GetScreenImage();
    mWidgetManager->MarkAllDirty();
}

void TalvoAppBase::RestartFPSCount()
{
    gFPSTimer.Start();
    gFrameCount = 0;
    gFPSDisplay = 0;
    gForceDisplay = true;
}

// Counts its own calls and renews the text about once a second. Each drawing pass in mode 0
// counts, whether or not it presents.
void TalvoAppBase::CalculateFPS()
{
    ++gFrameCount;
    if (mFPSFont == nullptr)
        mFPSFont.reset(MakeOverlayFont());
    if (gFPSImage == nullptr)
        gFPSImage = MakeOverlayImage(mDDInterface, mFPSFont.get());
    if (gFPSImage == nullptr)
        return;

    if (gFPSTimer.GetDuration() < 1000 && !gForceDisplay)
        return;
    gFPSTimer.Stop();
    // The forced display shows 0 and skips the division, since the timer may have just been
    // started.
    if (gForceDisplay) {
        gForceDisplay = false;
        gFPSDisplay = 0;
    } else {
        // Adding 0.5 rounds to the nearest whole number: 61 calls in 1016 ms give 60.04, shown as
        // 60.
        gFPSDisplay = static_cast<int>(0.5 + gFrameCount * 1000.0 / gFPSTimer.GetDuration());
    }
    gFPSTimer.Start();
    gFrameCount = 0;

    RenderOverlayText(gFPSImage, mFPSFont.get(), StrFormat("FPS: %d", gFPSDisplay));
}

// Renders anew on every call, as the pointer may have moved since the last one.
void TalvoAppBase::FPSDrawCoords(int x, int y)
{
    if (mCoordsFont == nullptr)
        mCoordsFont.reset(MakeOverlayFont());
    if (gFPSImage == nullptr)
        gFPSImage = MakeOverlayImage(mDDInterface, mCoordsFont.get());
    if (gFPSImage == nullptr)
        return;
    RenderOverlayText(gFPSImage, mCoordsFont.get(), StrFormat("%d,%d", x, y));
}

void TalvoAppBase::CalculateDemoTimeLeft()
{
    if (mDemoTimeLeftFont == nullptr)
        mDemoTimeLeftFont.reset(MakeOverlayFont());
    if (gDemoTimeLeftImage == nullptr) {
        gDemoTimeLeftImage = MakeOverlayImage(mDDInterface, mDemoTimeLeftFont.get());
        // Zero means not rendered yet, so a new image gets its text without waiting for the
        // interval.
        mDemoTimeLeftTick = 0;
    }
    if (gDemoTimeLeftImage == nullptr || mSpeedFactor <= 0)
        return;

    const uint32_t now = timeGetTime();
    // The interval shrinks with playback speed, so that one refresh covers about a second of the
    // demo: at factor 2 it is 500 ms. The check above rules out division by zero.
    const auto interval = static_cast<uint32_t>(1000.0 / mSpeedFactor);
    if (mDemoTimeLeftTick != 0 && now - mDemoTimeLeftTick < interval)
        return;
    mDemoTimeLeftTick = now;

    // Remaining updates times the frame time, held at zero past the end. With 372500 updates of 10
    // ms left this is 3725 seconds, shown as 01:02:05.
    const int64_t leftMs = std::max<int64_t>(0, static_cast<int64_t>(mDemoTotalUpdates - mUpdateCount) * mFrameTime);
    const int64_t seconds = leftMs / 1000;
    RenderOverlayText(gDemoTimeLeftImage, mDemoTimeLeftFont.get(),
                      StrFormat("%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60)));
}

} // namespace Talvo
