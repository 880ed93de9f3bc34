/*
 * Feeds scripted SDL events through the event shell and compares the window messages that come
 * out, in order and with their packed parameters. Events are queued on a fake host, one pump
 * translates them, and a recording window procedure appends each message to a global list that the
 * fixture clears. Keyboard, mouse and paint events need input focus first, so most tests call
 * Focus before queueing; close, quit, timer and pointer presence tests do not. Timers run on the
 * fake clock, so time passes only when a test advances it.
 */
#include "talvoappframework/platform/EventShell.h"

#include "talvoappframework/platform/DesktopApi.h"
#include "talvoappframework/platform/HostWindow.h"
#include "talvoappframework/platform/KeyMap.h"
#include "talvoappframework/platform/WindowShell.h"
#include "tests/support/ScopedHostFakes.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace Talvo;

// One call of the window procedure. The window is null for keyboard and quit messages and set for
// those that belong to a particular window.
struct Message {
    HWND     mWindow;
    uint32_t mMessage;
    uint32_t mWParam;
    int32_t  mLParam;
    bool operator==(const Message&) const = default;
};

void PrintTo(const Message& m, std::ostream* os)
{
    *os << "{" << (m.mWindow != nullptr ? "window" : "none") << ", " << m.mMessage << ", " << m.mWParam << ", "
        << m.mLParam << "}";
}

// A global because the window procedure is a plain function and cannot reach the fixture.
std::vector<Message> gMessages;

int32_t RecordingProc(HWND window, uint32_t message, uint32_t wParam, int32_t lParam)
{
    gMessages.push_back({window, message, wParam, lParam});
    return 0;
}

// The host's number for the fixture's window; tests use the next number for a window the shell was
// not given, or for a second one.
constexpr uint32_t kWindowId = 7;

// The wheel distance sits as a signed number in the upper 16 bits, so 0xFF88 there reads as -120;
// without the cast it would read as 65416.
int16_t HighHalf(uint32_t value) { return static_cast<int16_t>(value >> 16); }

class EventShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gMessages.clear();
        // Events are matched to windows by id, so the shell has to know this window before
        // anything is queued for it.
        EventShell::Get().AddWindow(&mWindow);
    }

    // Focus first, then forget the activation messages it produced.
    void Focus()
    {
        mFakes.mEvents.PushWindowEvent(kWindowId, SDL_WINDOWEVENT_FOCUS_GAINED);
        PumpHostEvents();
        gMessages.clear();
    }

    // Runs one pump and hands over what it produced, leaving the list empty, so successive calls
    // show only new messages.
    std::vector<Message> Pump()
    {
        PumpHostEvents();
        std::vector<Message> result = gMessages;
        gMessages.clear();
        return result;
    }

    // Declared before the window so that it is built first and destroyed last: the window is still
    // torn down with the fakes in place.
    TalvoTest::ScopedHostFakes mFakes;
    HostWindow mWindow{kWindowId, RecordingProc};
};

// The key messages carry the virtual key, 65 for the A key whatever the case, while the character
// message carries the typed byte, 97 for a small a.
TEST_F(EventShellTest, LetterKeyGivesDownCharacterUp)
{
    Focus();
    mFakes.mEvents.PushKey(kWindowId, SDL_SCANCODE_A, SDLK_a, true);
    mFakes.mEvents.PushText(kWindowId, "a");
    mFakes.mEvents.PushKey(kWindowId, SDL_SCANCODE_A, SDLK_a, false);
    const std::vector<Message> expected = {
        {nullptr, WM_KEYDOWN, 65, 0}, {nullptr, WM_CHAR, 97, 0}, {nullptr, WM_KEYUP, 65, 0}};
    EXPECT_EQ(Pump(), expected);
}

// Shift itself produces a key down but no character. The capital comes from the host's text, and
// the repeated press adds neither a key down nor a character.
TEST_F(EventShellTest, ShiftedLetterCarriesCapitalAndAutoRepeatIsIgnored)
{
    Focus();
    mFakes.mEvents.PushKey(kWindowId, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, true);
    mFakes.mEvents.PushKey(kWindowId, SDL_SCANCODE_A, SDLK_a, true);
    mFakes.mEvents.PushText(kWindowId, "A");
    mFakes.mEvents.PushKey(kWindowId, SDL_SCANCODE_A, SDLK_a, true, /*repeat=*/true);
    const std::vector<Message> expected = {
        {nullptr, WM_KEYDOWN, 16, 0}, {nullptr, WM_KEYDOWN, 65, 0}, {nullptr, WM_CHAR, 65, 0}};
    EXPECT_EQ(Pump(), expected);
}

// A key press described twice, by its place on the keyboard and by what the layout calls it,
// together with the text the host delivers for it.
struct TypedCase {
    const char*  mName;
    SDL_Scancode mScancode;
    SDL_Keycode  mKeycode;  // as the layout names the key
    const char*  mText;     // what the host typed; null for none
    // An empty list means no character message at all, which differs from a list holding 0, where
    // a message arrives with the value zero.
    std::vector<uint32_t> mCharacters;
};

// Characters follow the host's layout, not a table of US keys; keys that
// type nothing keep their own character byte.
const TypedCase kTypedCases[] = {
    {"GermanShiftTwoIsQuote", SDL_SCANCODE_2, SDLK_2, "\"", {34}},
    {"GermanOUmlautIsItsLatin1Byte", SDL_SCANCODE_SEMICOLON, 0xF6, "\xC3\xB6", {0xF6}},
    {"FrenchFirstDigitKeyIsAmpersand", SDL_SCANCODE_1, '&', "&", {'&'}},
    {"ComposedTextGivesOneMessageEach", SDL_SCANCODE_E, SDLK_e, "\xC3\xA9" "e", {0xE9, 'e'}},
    {"CharacterBeyondLatin1HasNoByte", SDL_SCANCODE_E, SDLK_e, "\xE2\x82\xAC", {}},
    {"TextKeyWithoutHostTextTypesNothing", SDL_SCANCODE_A, SDLK_a, nullptr, {}},
    {"ReturnKeepsItsByte", SDL_SCANCODE_RETURN, SDLK_RETURN, nullptr, {13}},
    {"BackspaceKeepsItsByte", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, nullptr, {8}},
    {"ArrowKeyCarriesZero", SDL_SCANCODE_LEFT, SDLK_LEFT, nullptr, {0}},
};

class TypedTest : public EventShellTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedTest, CharacterComesFromTheHostText)
{
    const TypedCase& c = GetParam();
    Focus();
    mFakes.mEvents.PushKey(kWindowId, c.mScancode, c.mKeycode, true);
    if (c.mText != nullptr)
        mFakes.mEvents.PushText(kWindowId, c.mText);
    // The key down is expected from the scancode alone, so the layout may change the characters
    // that follow but not the virtual key.
    std::vector<Message> expected = {{nullptr, WM_KEYDOWN, VirtualKeyForScancode(c.mScancode), 0}};
    for (const uint32_t ch : c.mCharacters)
        expected.push_back({nullptr, WM_CHAR, ch, 0});
    EXPECT_EQ(Pump(), expected);
}

INSTANTIATE_TEST_SUITE_P(EventShell, TypedTest, ::testing::ValuesIn(kTypedCases),
                         [](const auto& info) { return std::string(info.param.mName); });

TEST_F(EventShellTest, ModifiersReportOnlyTheirCombinedState)
{
    Focus();
    // Super and Alt each report as Alt, so releasing Alt while Super is
    // held still sends an Alt key up.
    mFakes.mEvents.PushKey(kWindowId, SDL_SCANCODE_LGUI, SDLK_LGUI, true);
    mFakes.mEvents.PushKey(kWindowId, SDL_SCANCODE_LALT, SDLK_LALT, true);
    mFakes.mEvents.PushKey(kWindowId, SDL_SCANCODE_LALT, SDLK_LALT, false);
    // Both Shift keys share one state: only the first press and last release count.
    mFakes.mEvents.PushKey(kWindowId, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, true);
    mFakes.mEvents.PushKey(kWindowId, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, true);
    mFakes.mEvents.PushKey(kWindowId, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, false);
    mFakes.mEvents.PushKey(kWindowId, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, false);
    // Caps Lock reports its lock state: on at the first press, off at the second.
    mFakes.mEvents.PushKey(kWindowId, SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, true);
    mFakes.mEvents.PushKey(kWindowId, SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, false);
    mFakes.mEvents.PushKey(kWindowId, SDL_SCANCODE_RCTRL, SDLK_RCTRL, true);
    // Thirteen letters of noise are not the point here: every entry is a change of a combined
    // state. The four Shift events shrink to two messages, and the release of Caps Lock yields
    // none because the lock stays on.
    const std::vector<Message> expected = {
        {nullptr, WM_KEYDOWN, 18, 0}, {nullptr, WM_KEYDOWN, 18, 0}, {nullptr, WM_KEYUP, 18, 0},
        {nullptr, WM_KEYDOWN, 16, 0}, {nullptr, WM_KEYUP, 16, 0},
        {nullptr, WM_KEYDOWN, 20, 0}, {nullptr, WM_KEYDOWN, 17, 0}};
    EXPECT_EQ(Pump(), expected);
}

TEST_F(EventShellTest, CtrlLeftClickIsRightClickWithFlags)
{
    Focus();
    mFakes.mEvents.PushKey(kWindowId, SDL_SCANCODE_LCTRL, SDLK_LCTRL, true);
    mFakes.mEvents.PushButton(kWindowId, SDL_BUTTON_LEFT, true, 30, 40);
    mFakes.mEvents.PushButton(kWindowId, SDL_BUTTON_LEFT, false, 30, 40);
    // Mouse positions put y in the upper half and x in the lower: 40 * 65536 + 30 is 2621470.
    const int32_t at = (40 << 16) | 30;
    // The left button must leave no trace, neither in the message nor in the flags. The release
    // carries only the Ctrl flag, since the button is already up by then.
    const std::vector<Message> expected = {{nullptr, WM_KEYDOWN, 17, 0},
                                           {&mWindow, WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, at},
                                           {&mWindow, WM_RBUTTONUP, MK_CONTROL, at}};
    EXPECT_EQ(Pump(), expected);
}

// A double click changes only the down message; the release is the same as after a single click.
// Flags describe the state after the event, so the release is expected with none.
struct ButtonCase {
    const char* name;
    uint8_t     button;
    uint8_t     clicks;
    uint32_t    down, downFlags, up;
};
const ButtonCase kButtonCases[] = {
    {"LeftClick", SDL_BUTTON_LEFT, 1, WM_LBUTTONDOWN, MK_LBUTTON, WM_LBUTTONUP},
    {"LeftDoubleClick", SDL_BUTTON_LEFT, 2, WM_LBUTTONDBLCLK, MK_LBUTTON, WM_LBUTTONUP},
    {"RightClick", SDL_BUTTON_RIGHT, 1, WM_RBUTTONDOWN, MK_RBUTTON, WM_RBUTTONUP},
    {"RightDoubleClick", SDL_BUTTON_RIGHT, 2, WM_RBUTTONDBLCLK, MK_RBUTTON, WM_RBUTTONUP},
    {"MiddleActsAsRight", SDL_BUTTON_MIDDLE, 1, WM_RBUTTONDOWN, MK_RBUTTON, WM_RBUTTONUP},
};

class ButtonTest : public EventShellTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ButtonTest, GivesMessagesAndFlags)
{
    const ButtonCase& c = GetParam();
    Focus();
    // y = 0 is the content's first row: the title bar is the host's own.
    mFakes.mEvents.PushButton(kWindowId, c.button, true, 5, 0, c.clicks);
    mFakes.mEvents.PushButton(kWindowId, c.button, false, 5, 0, c.clicks);
    // With y = 0 the packed position is just x, hence 5.
    const std::vector<Message> expected = {{&mWindow, c.down, c.downFlags, 5}, {&mWindow, c.up, 0, 5}};
    EXPECT_EQ(Pump(), expected);
}

INSTANTIATE_TEST_SUITE_P(EventShell, ButtonTest, ::testing::ValuesIn(kButtonCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(EventShellTest, PointAboveTheContentIsNotReported)
{
    Focus();
    mFakes.mEvents.PushButton(kWindowId, SDL_BUTTON_LEFT, true, 5, -1);
    mFakes.mEvents.PushMotion(kWindowId, 5, -3, 4, 4);
    EXPECT_TRUE(Pump().empty());
    // Both start at 1, so that the zeros prove the call wrote them and that the rejected motion of
    // 4, 4 was not added up.
    int dx = 1, dy = 1;
    GetLastMouseDeltas(&dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
}

TEST_F(EventShellTest, WheelCarries120PerNotchInTheHighHalf)
{
    Focus();
    mFakes.mEvents.PushKey(kWindowId, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, true);
    mFakes.mEvents.PushWheel(kWindowId, -1, 10, 20);
    mFakes.mEvents.PushWheel(kWindowId, 2, 10, 20);
    // At 120 per notch this would be 12,000,000, far beyond what 16 signed bits can hold. Only the
    // sign is checked, so the exact limit is left open.
    mFakes.mEvents.PushWheel(kWindowId, 100000, 10, 20);  // never wraps into the other sign
    const std::vector<Message> got = Pump();
    // The first of the four is the Shift key down, so the wheel messages start at index 1.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[1].mMessage, WM_MOUSEWHEEL);
    EXPECT_EQ(HighHalf(got[1].mWParam), -120);
    EXPECT_EQ(got[1].mWParam & 0xFFFF, MK_SHIFT);
    EXPECT_EQ(got[1].mLParam, (20 << 16) | 10);
    EXPECT_EQ(HighHalf(got[2].mWParam), 240);
    EXPECT_GT(HighHalf(got[3].mWParam), 0);
}

TEST_F(EventShellTest, MouseDeltasAccumulateAndReset)
{
    Focus();
    mFakes.mEvents.PushMotion(kWindowId, 10, 10, 3, -2);
    mFakes.mEvents.PushMotion(kWindowId, 15, 12, 5, 2);
    mFakes.mEvents.PushMotion(kWindowId, 14, 20, -1, 8);
    const std::vector<Message> got = Pump();
    ASSERT_EQ(got.size(), 3u);
    // The message carries the latest position, not the movement, which is kept apart for the
    // deltas below.
    EXPECT_EQ(got[2], (Message{&mWindow, WM_MOUSEMOVE, 0, (20 << 16) | 14}));
    int dx = 0, dy = 0;
    GetLastMouseDeltas(&dx, &dy);
    // The sums are 3 + 5 - 1 = 7 and -2 + 2 + 8 = 8. Reading them also clears them, as the second
    // call shows.
    EXPECT_EQ(dx, 7);
    EXPECT_EQ(dy, 8);
    GetLastMouseDeltas(&dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
}

// Focus is deliberately not called, so the whole range of input is dropped, and the motion leaves
// no delta to be picked up later.
TEST_F(EventShellTest, NothingIsTranslatedWithoutFocus)
{
    mFakes.mEvents.PushKey(kWindowId, SDL_SCANCODE_A, SDLK_a, true);
    mFakes.mEvents.PushText(kWindowId, "a");
    mFakes.mEvents.PushButton(kWindowId, SDL_BUTTON_LEFT, true, 1, 1);
    mFakes.mEvents.PushMotion(kWindowId, 2, 2, 1, 1);
    mFakes.mEvents.PushWheel(kWindowId, 1, 2, 2);
    mFakes.mEvents.PushWindowEvent(kWindowId, SDL_WINDOWEVENT_EXPOSED);
    EXPECT_TRUE(Pump().empty());
    int dx = 1, dy = 1;
    GetLastMouseDeltas(&dx, &dy);
    EXPECT_EQ(dx, 0);
}

// Closing is exempt from the focus rule, or a window in the background could not be closed.
TEST_F(EventShellTest, CloseRequestArrivesWithoutFocus)
{
    mFakes.mEvents.PushWindowEvent(kWindowId, SDL_WINDOWEVENT_CLOSE);
    mFakes.mEvents.PushWindowEvent(kWindowId + 1, SDL_WINDOWEVENT_CLOSE);  // not ours
    const std::vector<Message> expected = {{&mWindow, WM_CLOSE, 0, 0}};
    EXPECT_EQ(Pump(), expected);
}

TEST_F(EventShellTest, FocusChangesActivateTheApplication)
{
    mFakes.mEvents.PushWindowEvent(kWindowId, SDL_WINDOWEVENT_FOCUS_GAINED);
    mFakes.mEvents.PushWindowEvent(kWindowId, SDL_WINDOWEVENT_FOCUS_LOST);
    mFakes.mEvents.PushKey(kWindowId, SDL_SCANCODE_A, SDLK_a, true);
    // Gaining focus sends two messages but losing it only one. The key pressed afterwards gives
    // nothing because focus is already gone.
    const std::vector<Message> expected = {{&mWindow, WM_ACTIVATEAPP, 1, 0},
                                           {&mWindow, WM_ACTIVATE, 1, 0},
                                           {&mWindow, WM_ACTIVATEAPP, 0, 0}};
    EXPECT_EQ(Pump(), expected);
    EXPECT_FALSE(EventShell::Get().HasInputFocus());
}

// The Ctrl release is not reported when it happens, as the window has no focus then. The shell
// still believes Ctrl is down until the next modifier change makes it compare again, so pressing
// Shift gives Shift down and then the overdue Ctrl up.
TEST_F(EventShellTest, ModifierReleasedWithoutFocusIsReportedAtTheNextChange)
{
    Focus();
    mFakes.mEvents.PushKey(kWindowId, SDL_SCANCODE_LCTRL, SDLK_LCTRL, true);
    mFakes.mEvents.PushWindowEvent(kWindowId, SDL_WINDOWEVENT_FOCUS_LOST);
    mFakes.mEvents.PushKey(kWindowId, SDL_SCANCODE_LCTRL, SDLK_LCTRL, false);
    mFakes.mEvents.PushWindowEvent(kWindowId, SDL_WINDOWEVENT_FOCUS_GAINED);
    mFakes.mEvents.PushKey(kWindowId, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, true);
    const std::vector<Message> got = Pump();
    // The focus changes add activation messages in front, so only the tail is checked; the size
    // test keeps the index arithmetic within the list.
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[got.size() - 2], (Message{nullptr, WM_KEYDOWN, 16, 0}));
    EXPECT_EQ(got.back(), (Message{nullptr, WM_KEYUP, 17, 0}));
}

TEST_F(EventShellTest, WindowEventsFollowTheTable)
{
    Focus();
    mFakes.mEvents.PushWindowEvent(kWindowId, SDL_WINDOWEVENT_EXPOSED);
    mFakes.mEvents.PushWindowEvent(kWindowId, SDL_WINDOWEVENT_SHOWN);
    mFakes.mEvents.PushWindowEvent(kWindowId, SDL_WINDOWEVENT_HIDDEN);
    mFakes.mEvents.PushWindowEvent(kWindowId, SDL_WINDOWEVENT_MOVED, 100, 50);
    mFakes.mEvents.PushWindowEvent(kWindowId, SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600);
    mFakes.mEvents.PushWindowEvent(kWindowId, SDL_WINDOWEVENT_MAXIMIZED);
    mFakes.mEvents.PushWindowEvent(kWindowId, SDL_WINDOWEVENT_CLOSE);
    mFakes.mEvents.PushWindowEvent(kWindowId + 1, SDL_WINDOWEVENT_CLOSE);  // not ours
    // Move and size put the first value in the upper half, so x = 100 and y = 50 give (100 << 16)
    // | 50. That is the reverse of mouse positions, where x is in the lower half. The maximize
    // message carries its flag and no size.
    const std::vector<Message> expected = {{&mWindow, WM_PAINT, 0, 0},
                                           {&mWindow, WM_SHOWWINDOW, 1, 0},
                                           {&mWindow, WM_SHOWWINDOW, 0, 0},
                                           {&mWindow, WM_MOVE, 0, (100 << 16) | 50},
                                           {&mWindow, WM_SIZE, 0, (800 << 16) | 600},
                                           {&mWindow, WM_SIZE, SIZE_MAXIMIZED, 0},
                                           {&mWindow, WM_CLOSE, 0, 0}};
    EXPECT_EQ(Pump(), expected);
}

// Holds the reference the handler was last called with, so a test can tell both that it ran and
// that it got its own pointer back.
void* gQuitReference = nullptr;
void RecordQuit(void* reference) { gQuitReference = reference; }

TEST_F(EventShellTest, QuitRequestSendsQuitThenCallsTheHandler)
{
    int marker = 0;
    SetQuitRequestHandler(RecordQuit, &marker);
    // Cleared after installing, so that only a call made during the pump can set it.
    gQuitReference = nullptr;
    mFakes.mEvents.PushQuit();  // no focus needed
    const std::vector<Message> expected = {{nullptr, WM_QUIT, 0, 0}};
    EXPECT_EQ(Pump(), expected);
    EXPECT_EQ(gQuitReference, &marker);
}

TEST_F(EventShellTest, PointerPresenceFollowsEnterAndLeave)
{
    int x = 0, y = 0;
    // Nothing has entered yet, so presence is denied although the shell knows the window.
    EXPECT_FALSE(EventShell::Get().GetPointerInWindow(&mWindow, &x, &y));
    mFakes.mEvents.PushWindowEvent(kWindowId, SDL_WINDOWEVENT_ENTER);
    // The window has no focus here: the position is tracked even while motion messages are held
    // back.
    mFakes.mEvents.PushMotion(kWindowId, 12, 34, 0, 0);
    Pump();
    EXPECT_TRUE(EventShell::Get().GetPointerInWindow(&mWindow, &x, &y));
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 34);
    mFakes.mEvents.PushWindowEvent(kWindowId, SDL_WINDOWEVENT_LEAVE);
    Pump();
    // Leaving ends the presence even though a last position is still known.
    EXPECT_FALSE(EventShell::Get().GetPointerInWindow(&mWindow, &x, &y));
}

// The timer callback the main loop installs: a framework command to itself.
void SendTimerCommand(void* window)
{
    // The message to deliver travels in the last parameter of a framework command, and the window
    // receives it as a plain timer message with both parameters zero.
    SendMessage(static_cast<HWND>(window), WM_COMMAND, static_cast<int>(kFrameworkCommandCode), WM_TIMER);
}

// Counts calls of a timer that is expected to be replaced before it can fire.
int gOtherTimerCalls = 0;
void OtherTimer(void*) { ++gOtherTimerCalls; }

TEST_F(EventShellTest, TimerSendsTimerMessageEvery10MsWithoutFocus)
{
    InstallEventLoopTimer(10, SendTimerCommand, &mWindow);
    const Message timer{&mWindow, WM_TIMER, 0, 0};
    // Installing alone sends nothing; the pump does, and the next firing is due a full period
    // later.
    EXPECT_EQ(Pump(), std::vector<Message>{timer});  // first firing at once
    // Nine milliseconds fall one short of the period, so the single one added next is what makes
    // the timer due.
    mFakes.mClock.Advance(9);
    EXPECT_TRUE(Pump().empty());
    mFakes.mClock.Advance(1);
    EXPECT_EQ(Pump(), std::vector<Message>{timer});
    mFakes.mClock.Advance(10);
    EXPECT_EQ(Pump(), std::vector<Message>{timer});
    // A stall fires once, not once per missed period.
    mFakes.mClock.Advance(100);
    EXPECT_EQ(Pump().size(), 1u);
    EXPECT_TRUE(Pump().empty());
}

TEST_F(EventShellTest, ReinstallingTheTimerLeavesOnlyOne)
{
    // Both timers are installed before any pump. The second takes the place of the first, so each
    // round gives exactly one message and the other callback is never reached.
    gOtherTimerCalls = 0;
    InstallEventLoopTimer(10, OtherTimer, &mWindow);
    InstallEventLoopTimer(10, SendTimerCommand, &mWindow);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Pump().size(), 1u);
        mFakes.mClock.Advance(10);
    }
    EXPECT_EQ(gOtherTimerCalls, 0);
}

TEST_F(EventShellTest, DisposedWindowTakesItsTimerAndPostedCommandsAlong)
{
    {
        // The inner scope destroys this window while its timer is running and a command is still
        // queued. Either one kept would later be delivered to a window that no longer exists.
        HostWindow second{kWindowId + 1, RecordingProc};
        EventShell::Get().AddWindow(&second);
        InstallEventLoopTimer(10, SendTimerCommand, &second);
        PostMessage(&second, WM_COMMAND, static_cast<int>(kFrameworkCommandCode), 1234);
    }
    EXPECT_FALSE(EventShell::Get().HasTimer());
    EXPECT_TRUE(Pump().empty());
}

TEST_F(EventShellTest, PostedCommandArrivesAtTheNextPump)
{
    // Posting only queues: the list stays empty until the pump, which delivers the last parameter,
    // 1234, as the message.
    EXPECT_EQ(PostMessage(&mWindow, WM_COMMAND, static_cast<int>(kFrameworkCommandCode), 1234), 0);
    PostMessage(&mWindow, 1234, 1, 2);  // not a framework command: nothing receives it
    EXPECT_TRUE(gMessages.empty());
    EXPECT_EQ(Pump(), std::vector<Message>{(Message{&mWindow, 1234, 0, 0})});
    EXPECT_TRUE(Pump().empty());
}

TEST_F(EventShellTest, SendMessageDeliversOnlyFrameworkCommands)
{
    // Sending works without a pump, so the list is read directly at the end. The 275 given here
    // arrives as WM_TIMER.
    EXPECT_EQ(SendMessage(&mWindow, WM_COMMAND, static_cast<int>(kFrameworkCommandCode), 275), 0);
    // Neither a command with another code nor a bare message gets through; both report that
    // nothing handled them.
    EXPECT_EQ(SendMessage(&mWindow, WM_COMMAND, 99, 275), kHostEventNotHandled);
    EXPECT_EQ(SendMessage(&mWindow, WM_TIMER, 0, 0), kHostEventNotHandled);
    EXPECT_EQ(gMessages, std::vector<Message>{(Message{&mWindow, WM_TIMER, 0, 0})});
}

} // namespace
