/*
 * Follows the app's window from creation to shutdown on a fake display and clock. Init makes the
 * window hidden and sets the timer; Start shows it and runs the update loop until Shutdown is
 * called. TestApp notes its hook calls in mCalls together with the window's visibility, which lets
 * the tests check the order of the shutdown steps. Switching the screen mode replaces the window
 * but must keep the display interface and a single timer.
 */
#include "talvoappframework/app/TalvoAppBase.h"

#include "talvoappframework/display/DDInterface.h"
#include "talvoappframework/widgets/WidgetManager.h"
#include "talvoappframework/platform/EventShell.h"
#include "talvoappframework/platform/HostWindow.h"
#include "talvoappframework/platform/PreferencesStore.h"
#include "talvoappframework/platform/WindowShell.h"
#include "tests/support/ScopedHostFakes.h"
#include "tests/support/TestApp.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using namespace Talvo;
using TalvoTest::TestApp;

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stored settings from an earlier test could change the screen mode or position that Init
        // uses.
        std::filesystem::remove(PreferencesStore("Quorrin\\TalvoAppFramework\\Kravella").GetFilePath());
    }

    TalvoTest::ScopedHostFakes mFakes;
};

TEST_F(WindowTest, InitOpensTheLogicalSizeWindowAndStartShowsItAndRunsTheLoop)
{
    TestApp app;
    // Steps are timed by the fake clock, so the run does not depend on the speed of the machine.
    app.mStepClock = &mFakes.mClock;
    app.Init();
    ASSERT_TRUE(app.mInitialized);
    ASSERT_NE(app.mWindow, nullptr);
    EXPECT_TRUE(app.mIsWindowed);
    EXPECT_EQ(app.mWindow->GetUserData(), &app);
    EXPECT_EQ(app.mScreenBounds, TRect<int>(0, 0, 800, 600));
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(app.mWindow->GetContentRect(&x, &y, &width, &height));
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    // Centred across the 1024 x 768 display, at 0.382 of the spare height.
    EXPECT_EQ(x, 112);
    // The spare width is 1024 - 800 = 224, half of it 112. The spare height is 768 - 600 = 168,
    // and 168 * 0.382 = 64.18 is cut to 64.
    EXPECT_EQ(y, 64);
    EXPECT_FALSE(app.mWindow->IsVisible()) << "made hidden; Start shows it";
    EXPECT_TRUE(EventShell::Get().HasTimer());
    EXPECT_TRUE(mFakes.mBox.mShown.empty());

    bool visibleWhileRunning = false;
    // Start does not return until the loop ends, so the visibility has to be sampled from inside
    // an update, and the same hook has to end the loop.
    app.mOnUpdate = [&] {
        visibleWhileRunning = app.mWindow->IsVisible();
        if (app.mUpdateCount == 50)
            app.Shutdown();
    };
    app.Start();
    EXPECT_EQ(app.mUpdateCount, 50);
    EXPECT_TRUE(visibleWhileRunning);
    EXPECT_FALSE(app.mRunning);
    // Shutdown hides the window before writing the settings; Start writes
    // them once more after the loop.
    const std::vector<std::string> expected = {"ShutdownHook visible=1", "WriteToRegistry visible=0",
                                               "PreTerminate", "WriteToRegistry visible=0"};
    EXPECT_EQ(app.mCalls, expected);
    // Begins at -1 so that the 0 below must come from the store.
    int inProgress = -1;
    EXPECT_TRUE(app.RegistryReadInteger("InProgress", &inProgress));
    EXPECT_EQ(inProgress, 0);
}

TEST_F(WindowTest, RemakingTheWindowKeepsOneTimerAddressedToTheNewWindow)
{
    TestApp app;
    app.Init();
    ASSERT_NE(app.mWindow, nullptr);
    DDInterface* display = app.mDDInterface;
    app.SwitchScreenMode();  // rebuilds the window in its mode
    ASSERT_NE(app.mWindow, nullptr);
    EXPECT_EQ(app.mDDInterface, display) << "the display interface is kept";
    // One count comes from Init and one from the switch: the kept interface is initialised again
    // for the new window.
    EXPECT_EQ(display->mInitCount, 2);

    // Drops messages queued while the windows were made, so the count below covers just the timer.
    app.mDeferredMessages.clear();
    // A timer left over from the old window would fire as well and give two messages, one of them
    // for a window that is gone.
    mFakes.mClock.Advance(10);
    PumpHostEvents();
    ASSERT_EQ(app.mDeferredMessages.size(), 1u);
    EXPECT_EQ(app.mDeferredMessages.front().message, WM_TIMER);
    EXPECT_EQ(app.mDeferredMessages.front().hwnd, app.mWindow);
}

TEST_F(WindowTest, StartAfterShutdownReturnsAtOnce)
{
    TestApp app;
    app.Init();
    app.Shutdown();
    // Forgets what Shutdown itself recorded; an empty list afterwards shows that Start ran no hook
    // and wrote no settings.
    app.mCalls.clear();
    app.Start();
    EXPECT_EQ(app.mUpdateCount, 0);
    EXPECT_TRUE(app.mCalls.empty());
}

} // namespace
