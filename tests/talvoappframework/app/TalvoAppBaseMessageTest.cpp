/*
 * Follows host events on their way to widgets. Events pushed into the fake SDL queue are turned by
 * PumpHostEvents into numbered window messages, which WindowProc appends to mDeferredMessages;
 * ProcessDeferredMessages later hands them to the widget manager and so to a recording widget.
 * Keeping the two calls apart lets a test check what was queued before it checks what was
 * delivered. Cases that push keys or mouse input call Focus first, because such input is dropped
 * while the window lacks the focus.
 */
#include "talvoappframework/app/TalvoAppBase.h"

#include "talvoappframework/sound/MusicInterface.h"
#include "talvoappframework/widgets/KeyCodes.h"
#include "talvoappframework/widgets/WidgetManager.h"
#include "talvoappframework/platform/EventShell.h"
#include "talvoappframework/platform/SdlDisplayHost.h"
#include "talvoappframework/platform/HostWindow.h"
#include "talvoappframework/platform/WindowShell.h"
#include "tests/support/ScopedHostFakes.h"
#include "tests/support/TestApp.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Talvo;
using TalvoTest::RecordingWidget;
using TalvoTest::TestApp;
using Messages = std::vector<std::pair<uint32_t, uint32_t>>;  // message, wParam

// The fake events carry this id and the fixture's window is built with it, which is how an event
// finds its window.
constexpr uint32_t kWindowId = 3;

class VolumeRecordingMusic : public MusicInterface {
public:
    // The volume starts at -1, which no test sets, so a later reading of 0.0 proves that SetVolume
    // was really called.
    void SetVolume(double volume) override { mVolume = volume; }
    double mVolume = -1;
};

class MessageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EventShell::Get().AddWindow(&mWindow);
        // WindowProc is static and receives the window alone, so the user data is what leads it to
        // the application under test.
        mWindow.SetUserData(&mApp);
        mApp.mWindow = &mWindow;
        mApp.mPrimaryThreadId = 0;
        const TRect<int> screen(0, 0, 800, 600);
        // Equal rectangles make logical and window coordinates the same, so tests can push a
        // position and expect it back unchanged. The remapping test replaces the second rectangle.
        mApp.mWidgetManager->Resize(screen, screen);
        mWidget.Resize(0, 0, 800, 600);
        mApp.mWidgetManager->AddWidget(&mWidget);
        mApp.mWidgetManager->SetFocus(&mWidget);
    }

    void TearDown() override
    {
        // The widget is declared after the application and is therefore destroyed first. Removing
        // it here keeps the manager from holding a pointer to a dead widget while the application
        // is torn down.
        mApp.mWidgetManager->RemoveWidget(&mWidget);
        mApp.mWindow = nullptr;  // the window is the fixture's, not the application's
    }

    // Delivers a focus gain completely, then wipes the records it left, so that later expectations
    // list just what the test itself caused.
    void Focus()
    {
        mFakes.mEvents.PushWindowEvent(kWindowId, SDL_WINDOWEVENT_FOCUS_GAINED);
        PumpHostEvents();
        mApp.ProcessDeferredMessages(false);
        mWidget.mEvents.clear();
        mApp.mCalls.clear();
    }

    // Copies the message number and wParam without consuming the queue. lParam is left out, so
    // tests that care about positions read mDeferredMessages directly.
    Messages Queued() const
    {
        Messages result;
        for (const tagMSG& m : mApp.mDeferredMessages)
            result.emplace_back(m.message, m.wParam);
        return result;
    }

    TalvoTest::ScopedHostFakes mFakes;
    TestApp mApp;
    HostWindow mWindow{kWindowId, &TalvoAppBase::WindowProc};
    RecordingWidget mWidget;
};

TEST_F(MessageTest, LetterKeyQueuesDownCharacterUpAndDeliversThemInOrder)
{
    Focus();
    mFakes.mEvents.PushKey(kWindowId, SDL_SCANCODE_A, SDLK_a, true);
    mFakes.mEvents.PushText(kWindowId, "a");
    mFakes.mEvents.PushKey(kWindowId, SDL_SCANCODE_A, SDLK_a, false);
    PumpHostEvents();
    // The key messages 256 and 257 carry the key code 65, while the character message 258 between
    // them carries the typed character, 97 for a lower-case a.
    EXPECT_EQ(Queued(), (Messages{{256, 65}, {258, 97}, {257, 65}}));
    EXPECT_TRUE(mWidget.mEvents.empty()) << "input reaches widgets only from the queue";

    // One message per call.
    EXPECT_TRUE(mApp.ProcessDeferredMessages(true));
    EXPECT_EQ(mWidget.mEvents, std::vector<std::string>{"KeyDown 65"});
    // Passing false drains the rest of the queue. The result says whether messages remain: true
    // above with two left, false here with none.
    EXPECT_FALSE(mApp.ProcessDeferredMessages(false));
    EXPECT_EQ(mWidget.mEvents, (std::vector<std::string>{"KeyDown 65", "KeyChar 97", "KeyUp 65"}));
    EXPECT_FALSE(mApp.mWidgetManager->mKeysDown[65]);
}

TEST_F(MessageTest, ControlLeftClickIsARightPressWithItsFlags)
{
    Focus();
    mFakes.mEvents.PushKey(kWindowId, SDL_SCANCODE_LCTRL, SDLK_LCTRL, true);
    mFakes.mEvents.PushButton(kWindowId, SDL_BUTTON_LEFT, true, 10, 20);
    PumpHostEvents();
    ASSERT_EQ(mApp.mDeferredMessages.size(), 2u);
    const tagMSG& click = mApp.mDeferredMessages.back();
    EXPECT_EQ(click.message, 516u);
    // The button flag has to be rewritten along with the message number; a leftover left-button
    // flag would contradict the right press.
    EXPECT_EQ(click.wParam, MK_RBUTTON | MK_CONTROL);
    // The position is packed with y in the upper 16 bits and x in the lower: 20 * 65536 + 10 =
    // 1310730.
    EXPECT_EQ(click.lParam, (20 << 16) | 10);
    EXPECT_TRUE(mApp.mCtrlDown);

    mApp.ProcessDeferredMessages(false);
    // Two queued messages become three widget events, because the press first moves the mouse to
    // its position. The final -1 marks the right button, where a left press gives 1.
    EXPECT_EQ(mWidget.mEvents, (std::vector<std::string>{"KeyDown 17", "MouseMove 10,20", "MouseDown 10,20 -1"}));
    EXPECT_TRUE(mApp.mMouseIn);
}

TEST_F(MessageTest, WheelNotchDownIsMinus120AndReachesTheFocusAsMinusOne)
{
    Focus();
    mFakes.mEvents.PushWheel(kWindowId, -1, 5, 5);
    PumpHostEvents();
    ASSERT_EQ(mApp.mDeferredMessages.size(), 1u);
    EXPECT_EQ(mApp.mDeferredMessages.front().message, 522u);
    // The wheel delta sits in the upper half of wParam and must be read as signed: -120 is stored
    // as 65416 there. Delivery then turns each 120 into one step.
    EXPECT_EQ(static_cast<int16_t>(mApp.mDeferredMessages.front().wParam >> 16), -120);
    mApp.ProcessDeferredMessages(false);
    EXPECT_EQ(mWidget.mEvents, std::vector<std::string>{"MouseWheel -1"});
}

TEST_F(MessageTest, MousePositionsAreRemappedToTheLogicalScreen)
{
    Focus();
    // The screen shown at twice its size in the window.
    mApp.mWidgetManager->Resize(TRect<int>(0, 0, 800, 600), TRect<int>(0, 0, 1600, 1200));
    // Window position 200,100 becomes 200 * 800 / 1600 = 100 and 100 * 600 / 1200 = 50 on the
    // logical screen.
    mFakes.mEvents.PushButton(kWindowId, SDL_BUTTON_LEFT, true, 200, 100);
    mFakes.mEvents.PushButton(kWindowId, SDL_BUTTON_LEFT, false, 200, 100);
    PumpHostEvents();
    mApp.ProcessDeferredMessages(false);
    // The move before the release comes with the button down: a drag, not recorded here.
    EXPECT_EQ(mWidget.mEvents, (std::vector<std::string>{"MouseMove 100,50", "MouseDown 100,50 1",
                                                         "MouseUp 100,50 1"}));
}

TEST_F(MessageTest, FocusLossMutesSendsKeyUpsAndReleasesHeldButtons)
{
    auto* music = new VolumeRecordingMusic;  // owned by the application
    mApp.mMusicInterface = music;
    Focus();
    mFakes.mEvents.PushKey(kWindowId, SDL_SCANCODE_A, SDLK_a, true);
    mFakes.mEvents.PushButton(kWindowId, SDL_BUTTON_LEFT, true, 30, 40);
    PumpHostEvents();
    mApp.ProcessDeferredMessages(false);
    mWidget.mEvents.clear();

    mFakes.mEvents.PushWindowEvent(kWindowId, SDL_WINDOWEVENT_FOCUS_LOST);
    PumpHostEvents();
    // The active flag drops as soon as the event is pumped, whereas muting and the releases wait
    // until message 28 is taken from the queue.
    EXPECT_FALSE(mApp.mActive);
    EXPECT_EQ(Queued(), (Messages{{28, 0}}));
    mApp.ProcessDeferredMessages(false);

    EXPECT_TRUE(mApp.IsMuted());
    EXPECT_EQ(mApp.mAutoMuteCount, 1);
    // The interface is silenced but the stored volume is untouched, which is what allows 0.85 to
    // be restored when the focus returns.
    EXPECT_EQ(music->mVolume, 0.0);
    EXPECT_DOUBLE_EQ(mApp.GetMusicVolume(), 0.85) << "the user's volume is kept";
    EXPECT_FALSE(mApp.mHasFocus);
    // Neither release was pushed by the test. They are made up for the key and button still held,
    // the mouse one at its last known position, so nothing stays stuck down.
    EXPECT_EQ(mWidget.mEvents, (std::vector<std::string>{"KeyUp 65", "MouseUp 30,40 1"}));
    EXPECT_EQ(mApp.mCalls, std::vector<std::string>{"LostFocus"});
    EXPECT_EQ(mApp.mWidgetManager->mDownButtons, 0);

    // Nothing is translated while the window lacks the focus.
    mFakes.mEvents.PushKey(kWindowId, SDL_SCANCODE_B, SDLK_b, true);
    PumpHostEvents();
    EXPECT_TRUE(mApp.mDeferredMessages.empty());

    mFakes.mEvents.PushWindowEvent(kWindowId, SDL_WINDOWEVENT_FOCUS_GAINED);
    PumpHostEvents();
    mApp.ProcessDeferredMessages(false);
    EXPECT_FALSE(mApp.IsMuted());
    // The automatic mute is counted, and the gain has to undo exactly what the loss added for the
    // sound to come back.
    EXPECT_EQ(mApp.mAutoMuteCount, 0);
    EXPECT_DOUBLE_EQ(music->mVolume, 0.85);
    EXPECT_EQ(mApp.mCalls, (std::vector<std::string>{"LostFocus", "GotFocus"}));
}

TEST_F(MessageTest, TimerMessagesNeverQueueBehindATimerMessage)
{
    Focus();
    InstallEventLoopTimer(10, &TalvoAppBase::MacTimerProc, &mWindow);
    PumpHostEvents();
    mFakes.mClock.Advance(10);
    PumpHostEvents();
    // Two pumps 10 ms apart leave a single timer message, so ticks do not pile up while nobody
    // processes the queue.
    EXPECT_EQ(Queued(), (Messages{{275, 0}}));

    mFakes.mEvents.PushKey(kWindowId, SDL_SCANCODE_A, SDLK_a, true);
    mFakes.mEvents.PushText(kWindowId, "a");
    mFakes.mClock.Advance(10);
    PumpHostEvents();
    // The second 275 is accepted because a character is now last. The check looks at the end of
    // the queue alone, not for a timer message anywhere in it.
    EXPECT_EQ(Queued(), (Messages{{275, 0}, {256, 65}, {258, 97}, {275, 0}}));
}

TEST_F(MessageTest, NothingQueuesBehindACloseAndTheCloseShutsDown)
{
    Focus();
    mFakes.mEvents.PushWindowEvent(kWindowId, SDL_WINDOWEVENT_CLOSE);
    mFakes.mEvents.PushKey(kWindowId, SDL_SCANCODE_A, SDLK_a, true);
    mFakes.mEvents.PushButton(kWindowId, SDL_BUTTON_LEFT, true, 1, 1);
    PumpHostEvents();
    // The key and the click arrive after the close and are dropped, so the close remains the last
    // thing the main loop handles.
    EXPECT_EQ(Queued(), (Messages{{16, 0}}));
    EXPECT_FALSE(mApp.mShutdown) << "the close waits for the main loop";

    mApp.ProcessDeferredMessages(false);
    EXPECT_TRUE(mApp.mManualShutdown);
    EXPECT_TRUE(mApp.mShutdown);
}

TEST_F(MessageTest, GermanLayoutTypesWhatTheHostReportsIntoTheFocusedWidget)
{
    Focus();
    // Shift+2 is a quotation mark on a German keyboard, not the US '@'.
    mFakes.mEvents.PushKey(kWindowId, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, true);
    mFakes.mEvents.PushKey(kWindowId, SDL_SCANCODE_2, SDLK_2, true);
    mFakes.mEvents.PushText(kWindowId, "\"");
    mFakes.mEvents.PushKey(kWindowId, SDL_SCANCODE_2, SDLK_2, false);
    mFakes.mEvents.PushKey(kWindowId, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, false);
    mFakes.mEvents.PushKey(kWindowId, SDL_SCANCODE_SEMICOLON, 0xF6, true);
    mFakes.mEvents.PushText(kWindowId, "\xC3\xB6");  // o umlaut
    PumpHostEvents();
    mApp.ProcessDeferredMessages(false);
    // The key right of L gives code 186 from its position, although its symbol is 0xF6. The two
    // UTF-8 bytes narrow to the one byte F6, and the cast through char keeps the expected number
    // right whether char is signed or not: -10 where it is.
    const std::vector<std::string> expected = {
        "KeyDown 16", "KeyDown 50", "KeyChar 34", "KeyUp 50", "KeyUp 16", "KeyDown 186",
        "KeyChar " + std::to_string(static_cast<int>(static_cast<char>(0xF6)))};
    EXPECT_EQ(mWidget.mEvents, expected);
}

TEST_F(MessageTest, CloseRequestOfAnUnfocusedWindowShutsDown)
{
    Focus();
    mFakes.mEvents.PushWindowEvent(kWindowId, SDL_WINDOWEVENT_FOCUS_LOST);
    // The loss of focus comes first in the queue and stops input, but it must not stop a close, or
    // the window could not be closed from outside.
    mFakes.mEvents.PushWindowEvent(kWindowId, SDL_WINDOWEVENT_CLOSE);  // its close button, clicked from outside
    PumpHostEvents();
    mApp.ProcessDeferredMessages(false);
    EXPECT_TRUE(mApp.mManualShutdown);
    EXPECT_TRUE(mApp.mShutdown);
}

TEST_F(MessageTest, QuitRequestShutsDownAndASecondOneEndsTheProcess)
{
    SetQuitRequestHandler(&TalvoAppBase::HandleQuitApplication, &mApp);
    mFakes.mEvents.PushQuit();
    PumpHostEvents();
    // The quit handler runs during the pump, so the shutdown needs no queue processing.
    // mManualShutdown stays false, which tells this path from closing the window.
    EXPECT_TRUE(mApp.mShutdown);
    EXPECT_FALSE(mApp.mManualShutdown);

    // In this style the child runs the test again from its beginning, so it goes through the first
    // quit itself before the second one ends it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            mFakes.mEvents.PushQuit();
            PumpHostEvents();
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(MessageTest, WhileNoDeferIsSetAClickIsNeitherQueuedNorDelivered)
{
    Focus();
    mApp.mNoDefer = true;
    mFakes.mEvents.PushButton(kWindowId, SDL_BUTTON_LEFT, true, 1, 1);
    PumpHostEvents();
    EXPECT_TRUE(mApp.mDeferredMessages.empty());
    EXPECT_TRUE(mWidget.mEvents.empty());
}

TEST_F(MessageTest, PaintBeforeStartUpChangesNothingAndIsNotQueued)
{
    // Calls WindowProc directly, as no host event is involved; the paint is answered with 0 and
    // leads to no drawing.
    EXPECT_EQ(TalvoAppBase::WindowProc(&mWindow, WM_PAINT, 0, 0), 0);
    EXPECT_TRUE(mApp.mDeferredMessages.empty());
    EXPECT_EQ(mApp.mDraws, 0);
}

TEST_F(MessageTest, ControlAltDTogglesTheDebugKeysAndTheDStillReachesTheWidget)
{
    Focus();
    for (int round = 0; round < 2; ++round) {
        mFakes.mEvents.PushKey(kWindowId, SDL_SCANCODE_LCTRL, SDLK_LCTRL, true);
        mFakes.mEvents.PushKey(kWindowId, SDL_SCANCODE_LALT, SDLK_LALT, true);
        mFakes.mEvents.PushKey(kWindowId, SDL_SCANCODE_D, SDLK_d, true);
        mFakes.mEvents.PushKey(kWindowId, SDL_SCANCODE_D, SDLK_d, false);
        mFakes.mEvents.PushKey(kWindowId, SDL_SCANCODE_LALT, SDLK_LALT, false);
        mFakes.mEvents.PushKey(kWindowId, SDL_SCANCODE_LCTRL, SDLK_LCTRL, false);
        PumpHostEvents();
        mApp.ProcessDeferredMessages(false);
        // The first round switches the debug keys on and the second switches them off again.
        EXPECT_EQ(mApp.mDebugKeysEnabled, round == 0);
    }
    int downs = 0;
    for (const std::string& e : mWidget.mEvents)
        downs += e == "KeyDown 68";
    // The widget's record is not cleared between rounds, so one key-down for D from each round
    // adds up to two.
    EXPECT_EQ(downs, 2);
}

// In place of the host's display layer while it lives.
class BreakCountingHost : public SdlDisplayHost {
public:
    BreakCountingHost() { DisplayHost::Set(this); }
    ~BreakCountingHost() override { DisplayHost::Set(nullptr); }
    // Counts instead of calling the base class, so the test run itself is not halted.
    void DebuggerBreak() override { ++mBreaks; }
    int mBreaks = 0;
};

TEST_F(MessageTest, DebugReportKeysBreakIntoAnAttachedDebugger)
{
    BreakCountingHost host;
    mApp.mDebugKeysEnabled = true;
    // Enters at WindowProc, past the host event queue, and delivers at once, so each press is
    // fully handled before the counter is read.
    const auto press = [&](uint32_t key) {
        TalvoAppBase::WindowProc(&mWindow, WM_KEYDOWN, key, 0);
        mApp.ProcessDeferredMessages(false);
    };
    press(KEYCODE_F8);  // the memory report
    EXPECT_EQ(host.mBreaks, 1);
    // Shift is set straight in the manager's key table, since no key message for it is sent.
    mApp.mWidgetManager->mKeysDown[KEYCODE_SHIFT] = true;
    press(KEYCODE_F11);  // the program information report
    EXPECT_EQ(host.mBreaks, 2);
    EXPECT_TRUE(mWidget.mEvents.empty()) << "the debug keys take the key";
}

TEST_F(MessageTest, ZoomingTheWindowAsksForFullScreenAtTheNextStepNotAtOnce)
{
    Focus();
    mFakes.mEvents.PushWindowEvent(kWindowId, SDL_WINDOWEVENT_MAXIMIZED);
    PumpHostEvents();
    // Maximising leaves message 5 with wParam 2 in the queue. The test never processes it, so
    // mIsWindowed must still be true.
    EXPECT_EQ(Queued(), (Messages{{5, 2}}));
    EXPECT_TRUE(mApp.mIsWindowed);
}

} // namespace
