/*
 * Opens real windows through SDL, without the fakes, and checks creation, drawing with OpenGL,
 * disposal and a failing video driver. A recording window procedure captures the creation message
 * together with the window's record. The event shell is shared by the process, so the fixture
 * resets it before and after each test.
 */
#include "talvoappframework/platform/HostWindow.h"

#include "talvoappframework/platform/EventShell.h"
#include "talvoappframework/platform/WindowShell.h"

#include <GL/gl.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace Talvo;

// Keeps a copy of the creation record as it was during the call, which shows that the window could
// already hand it out at that moment.
struct Created {
    HWND         mWindow;
    uint32_t     mMessage;
    CreateStruct mRecord;
};
std::vector<Created> gCalls;

int32_t RecordingProc(HWND window, uint32_t message, uint32_t, int32_t)
{
    gCalls.push_back({window, message, window != nullptr ? window->GetCreateStruct() : CreateStruct{}});
    return 0;
}

class HostWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EventShell::Get().Reset();
        gCalls.clear();
    }
    void TearDown() override { EventShell::Get().Reset(); }
};

TEST_F(HostWindowTest, OpensWithGLContextUnderOffscreenDriver)
{
    int marker = 0;
    HWND window = nullptr;
    // The call returns 1 on success and delivers the window through its last argument.
    ASSERT_EQ(MacCreateWindow(64, 48, 800, 600, "Kravella!", RecordingProc, &marker, &window), 1)
        << GetHostError();
    ASSERT_NE(window, nullptr);

    // WM_CREATE comes once, with the record readable from the window.
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].mWindow, window);
    EXPECT_EQ(gCalls[0].mMessage, WM_CREATE);
    EXPECT_EQ(gCalls[0].mRecord.mCreateParams, &marker);
    EXPECT_EQ(gCalls[0].mRecord.mWidth, 800);
    EXPECT_EQ(gCalls[0].mRecord.mHeight, 600);
    EXPECT_EQ(gCalls[0].mRecord.mLeft, 64);
    EXPECT_EQ(gCalls[0].mRecord.mTop, 48);
    EXPECT_STREQ(gCalls[0].mRecord.mName, "Kravella!");
    EXPECT_EQ(EventShell::Get().GetMainWindow(), window);

    EXPECT_FALSE(window->IsVisible());  // made hidden; showing is the caller's step
    window->Show();
    EXPECT_TRUE(window->IsVisible());
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(window->GetContentRect(&x, &y, &w, &h));
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);

    ASSERT_NE(window->GetGLContext(), nullptr);
    ASSERT_TRUE(window->MakeCurrent());
    // Clearing to red and reading one pixel back shows that the context really draws, not merely
    // that it exists.
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    window->SwapBuffers();

    PumpHostEvents();  // real SDL events go through without harm
    // Disposal must also remove the window from the shell, or the main window would point at freed
    // memory.
    DisposeWindow(window);
    EXPECT_EQ(EventShell::Get().GetMainWindow(), nullptr);
}

TEST_F(HostWindowTest, MainDisplayHasASize)
{
    int width = 0, height = 0;
    ASSERT_TRUE(GetMainDisplaySize(&width, &height)) << GetHostError();
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
}

TEST_F(HostWindowTest, FailedHostReportsFailureNotAWindow)
{
    // SDL picks its driver when video starts, so it has to be shut down for the bad name to take
    // effect.
    QuitHostVideo();
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // Copied, because the pointer from getenv may not survive the setenv below.
    const std::string saved = driver != nullptr ? driver : "";
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    // A non-null start value shows that failure overwrites the result with null.
    HWND window = reinterpret_cast<HWND>(1);
    EXPECT_EQ(MacCreateWindow(0, 0, 100, 100, "x", RecordingProc, nullptr, &window), 0);
    EXPECT_EQ(window, nullptr);
    EXPECT_FALSE(GetHostError().empty());
    // No creation message may be sent for a window that never came to be.
    EXPECT_TRUE(gCalls.empty());
    setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    // Brings video back for the tests that follow.
    EXPECT_TRUE(InitHostVideo()) << GetHostError();
}

} // namespace
