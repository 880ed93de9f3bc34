/*
 * Drives the screen saver's message filter with hand-made window messages and checks which it
 * swallows, which it lets pass and when it asks the application to close. A close shows up as
 * WM_CLOSE in the application's deferred messages, while the filter's return value only tells
 * whether the message was swallowed. The outcome also depends on the filter's move count and
 * closed flag, on an optional password function and on the global power-save tick. The last test
 * covers the saver's log file, whose first-call flag belongs to the caller.
 */
#include "talvoappframework/app/ScreenSaver.h"

#include "talvoappframework/app/TalvoAppBase.h"
#include "talvoappframework/platform/DesktopApi.h"
#include "tests/support/ScopedHostFakes.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestApp.h"

#include <gtest/gtest.h>

namespace {

using namespace Talvo;
using TalvoTest::TestApp;

// Packs a point the way mouse messages carry it, y in the high 16 bits and x in the low 16, so (2,
// 1) becomes 0x00010002. Both must lie in 0 to 65535, or x would spill into y.
int32_t Position(int x, int y)
{
    return static_cast<int32_t>((static_cast<uint32_t>(y) << 16) | static_cast<uint32_t>(x));
}

class ScreenSaverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Moves the clock well away from zero, so a power-save tick of 0 is long past and
        // subtracting 500 from the current tick does not wrap.
        mFakes.mClock.Advance(100000);
        gPowerSaveTick = 0;
    }

    // True when the message was swallowed.
    bool Send(uint32_t message, uint32_t wParam = 0, int32_t lParam = 0)
    {
        // Starts at a value the filter does not answer with, so a swallowed message proves that
        // the filter itself wrote 0.
        int32_t result = -1;
        const bool handled = mFilter.Filter(&mApp, nullptr, message, wParam, lParam, result);
        if (handled) {
            EXPECT_EQ(result, 0);
        }
        return handled;
    }
    bool ClosePosted() const
    {
        // Looks at the newest deferred message alone, so a test sending several closers has to
        // clear the queue between them.
        return !mApp.mDeferredMessages.empty() && mApp.mDeferredMessages.back().message == WM_CLOSE;
    }

    TalvoTest::ScopedHostFakes mFakes;
    TestApp mApp;  // no window: the filter's null window is the main window
    ScreenSaverFilter mFilter;
};

TEST_F(ScreenSaverTest, TheFourthDistinctMousePositionCloses)
{
    EXPECT_TRUE(Send(WM_MOUSEMOVE, 0, Position(1, 1)));
    EXPECT_TRUE(Send(WM_MOUSEMOVE, 0, Position(1, 1))) << "a repeated position does not count";
    EXPECT_TRUE(Send(WM_MOUSEMOVE, 0, Position(2, 1)));
    EXPECT_TRUE(Send(WM_MOUSEMOVE, 0, Position(3, 1)));
    EXPECT_EQ(mFilter.mMouseMoveCount, 3);
    EXPECT_FALSE(ClosePosted());
    // The move that closes is itself passed on, unlike the three counted before it.
    EXPECT_FALSE(Send(WM_MOUSEMOVE, 0, Position(4, 1)));
    EXPECT_TRUE(ClosePosted());
    EXPECT_TRUE(mFilter.mClosed);
}

TEST_F(ScreenSaverTest, KeysClicksAndDeactivationCloseAtOnce)
{
    const uint32_t closers[][2] = {{WM_KEYDOWN, 'A'}, {260, 18}, {WM_LBUTTONDOWN, 1}, {WM_RBUTTONDOWN, 2},
                                   {WM_MBUTTONDOWN, 0}, {WM_ACTIVATEAPP, 0}, {WM_ACTIVATE, 0}, {WM_CLOSE, 0}};
    for (const auto& closer : closers) {
        // A filter that has closed lets later messages through untouched, so each closer needs a
        // fresh one.
        ScreenSaverFilter filter;
        mApp.mDeferredMessages.clear();
        int32_t result = 0;
        EXPECT_FALSE(filter.Filter(&mApp, nullptr, closer[0], closer[1], 0, result));
        EXPECT_TRUE(ClosePosted()) << "message " << closer[0];
    }
    mApp.mDeferredMessages.clear();
    EXPECT_FALSE(Send(WM_ACTIVATEAPP, 1));
    EXPECT_FALSE(ClosePosted()) << "an activation does not close";
}

TEST_F(ScreenSaverTest, MonitorPowerIgnoresDeactivationAndMovesButNotKeys)
{
    // Puts the monitor's power event half a second in the past, recent enough for the filter to
    // blame the deactivation and the moves on it.
    gPowerSaveTick = GetTickCount() - 500;
    EXPECT_FALSE(Send(WM_ACTIVATEAPP, 0));
    EXPECT_FALSE(Send(WM_CLOSE));
    // Five distinct positions are one more than would normally close the saver.
    for (int x = 1; x <= 5; ++x)
        Send(WM_MOUSEMOVE, 0, Position(x, 0));
    EXPECT_FALSE(ClosePosted());
    EXPECT_FALSE(mFilter.mClosed);
    EXPECT_FALSE(Send(WM_LBUTTONDOWN, 1));
    EXPECT_TRUE(ClosePosted());
}

TEST_F(ScreenSaverTest, SystemCommandsThatLeaveAreSwallowedAndClosedFiltersNothing)
{
    // Swallowing these commands keeps the system from acting on them; the different command below
    // passes.
    for (uint32_t command : {0xF040u, 0xF050u, 0xF060u, 0xF140u})
        EXPECT_TRUE(Send(274, command)) << command;
    EXPECT_FALSE(Send(274, 0xF020));
    Send(WM_KEYDOWN, 'A');
    ASSERT_TRUE(mFilter.mClosed);
    EXPECT_FALSE(Send(274, 0xF060)) << "after closing everything passes";
    EXPECT_FALSE(Send(WM_MOUSEMOVE, 0, Position(9, 9)));
}

TEST_F(ScreenSaverTest, ARefusedPasswordKeepsTheSaverAndCountsMovesAfresh)
{
    mApp.mInitialized = true;
    bool accept = false;
    // The lambda reads accept by reference, so changing the variable later changes the answer
    // without installing a new function. Once a password is accepted the filter drops the
    // function.
    mFilter.mPasswordFunc = [&](HWND) { return accept; };
    EXPECT_FALSE(Send(WM_KEYDOWN, 'A'));
    EXPECT_FALSE(mFilter.mClosed);
    EXPECT_FALSE(ClosePosted());
    EXPECT_EQ(mFilter.mMouseMoveCount, 0);
    accept = true;
    Send(WM_KEYDOWN, 'A');
    EXPECT_TRUE(ClosePosted());
    EXPECT_FALSE(mFilter.mPasswordFunc);
}

TEST(ScreenSaverLogTest, EntriesAppendWithinARunAndANewRunStartsAfresh)
{
    const std::string path = TalvoTest::MakeTempDir("saver") + "/ScrError.txt";
    // A true flag makes the call start the file anew and is then set to false, so the next call
    // with the same flag appends. A separate flag below stands for a new run.
    bool firstTime = true;
    WriteScreenSaverLog(path, "one", &firstTime, 5);
    WriteScreenSaverLog(path, "two", &firstTime, 6);
    std::string text = TalvoTest::ReadFile(path);
    ASSERT_EQ(text.rfind("one ", 0), 0u) << text;
    EXPECT_NE(text.find("\n 5\ntwo "), std::string::npos) << "ctime's own line end, then the tick";
    EXPECT_EQ(text.substr(text.size() - 3), " 6\n");

    bool newRun = true;
    WriteScreenSaverLog(path, "three", &newRun, 7);
    text = TalvoTest::ReadFile(path);
    EXPECT_EQ(text.rfind("three ", 0), 0u);
    EXPECT_EQ(text.find("one"), std::string::npos);

    bool unopened = true;
    WriteScreenSaverLog("/nonexistent-folder/ScrError.txt", "x", &unopened, 1);
    EXPECT_FALSE(unopened) << "the first call counts even when the file does not open";
}

} // namespace
