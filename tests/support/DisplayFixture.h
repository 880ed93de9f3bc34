#pragma once
#include "talvoappframework/platform/DisplayHost.h"
#include "talvoappframework/platform/SdlDisplayHost.h"
#include "talvoappframework/platform/WindowTypes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace TalvoTest {

/// The SDL display host with switchable failures and a count of debugger
/// breaks, for what a real display cannot be made to do.
class FakeDisplayHost : public Talvo::SdlDisplayHost {
public:
    /// The main display's size: mDisplayWidth × mDisplayHeight when set, as
    /// a display other than the offscreen driver's fixed one.
    bool GetDisplaySize(int* width, int* height) override
    {
        if (mDisplayWidth <= 0 || mDisplayHeight <= 0)
            return SdlDisplayHost::GetDisplaySize(width, height);
        *width = mDisplayWidth;
        *height = mDisplayHeight;
        return true;
    }
    bool GetRefreshRate(uint32_t* rate) override
    {
        if (!mHasRate)
            return false;
        *rate = mRate;
        return true;
    }
    bool EnterFullScreen(Talvo::HostWindow* window, int width, int height) override
    {
        ++mEnterCount;
        // SDL would size the window to the offscreen display: a set display
        // size stands for the host's full screen, the window already covering it.
        if (mDisplayWidth > 0)
            return !mFailFullScreen;
        return !mFailFullScreen && SdlDisplayHost::EnterFullScreen(window, width, height);
    }
    bool LeaveFullScreen(Talvo::HostWindow* window) override
    {
        ++mLeaveCount;
        return mDisplayWidth > 0 || SdlDisplayHost::LeaveFullScreen(window);
    }
    /// The drawable's size: mDrawableWidth × mDrawableHeight when set, as a
    /// window the desktop resized (the offscreen driver's never changes).
    void GetDrawableSize(Talvo::HostWindow* window, int* width, int* height) override
    {
        SdlDisplayHost::GetDrawableSize(window, width, height);
        if (mDrawableWidth > 0 && mDrawableHeight > 0) {
            *width = mDrawableWidth;
            *height = mDrawableHeight;
        }
    }
    bool SetupGL(Talvo::HostWindow* window) override { return !mFailGL && SdlDisplayHost::SetupGL(window); }
    void DebuggerBreak() override { ++mBreakCount; }

    int      mDisplayWidth = 0;
    int      mDisplayHeight = 0;
    int      mDrawableWidth = 0;
    int      mDrawableHeight = 0;
    bool     mHasRate = true;
    uint32_t mRate = 60;
    bool     mFailFullScreen = false;
    bool     mFailGL = false;
    int      mEnterCount = 0;
    int      mLeaveCount = 0;
    int      mBreakCount = 0;
};

/// A hidden window of 320 × 240 with its GL context under the offscreen
/// driver, and the fake display host in place.
class DisplayFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// The pixel at (x, y) from the top-left of the drawable, as 0xAARRGGBB.
    uint32_t ReadPixel(int x, int y, bool front = false) const;

    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;

    FakeDisplayHost mHost;
    Talvo::HWND     mWindow = nullptr;
};

/// The current GL context's front buffer, width x height from the bottom-left
/// corner, as 0xFFRRGGBB words in rows from the top: what a window shows.
std::vector<uint32_t> ReadWindowPixels(int width, int height);

/// Channels equal within a tolerance of one step.
::testing::AssertionResult SameColor(uint32_t expected, uint32_t actual, int tolerance = 1);

} // namespace TalvoTest
