/*
 * Polls host events, turns them into window messages and calls the procedures directly, so
 * handlers run inside Pump or whoever called Dispatch. A pass has a fixed order: host events, then
 * commands posted before that point, then the timer. Each event finds its window by id and is
 * dropped when the id is unknown. Focus, held modifiers and pointer position are kept here and
 * decide which messages go out and with what flags. Procedures may call back in to post commands
 * or change the timer, so that state is moved out or settled before they run.
 */
#include "talvoappframework/platform/EventShell.h"

#include "talvoappframework/platform/Clock.h"
#include "talvoappframework/platform/EventSource.h"
#include "talvoappframework/platform/HostServices.h"
#include "talvoappframework/platform/HostWindow.h"
#include "talvoappframework/platform/KeyMap.h"

#include <SDL2/SDL.h>
#include <algorithm>

namespace Talvo {

namespace {

static_assert(SDL_NUM_SCANCODES <= 512, "held-key table too small");

// Window-message mouse position: y in the high half, x in the low half.
int32_t PackPoint(int x, int y)
{
    // The mask keeps a negative x from spilling its sign bits over y: x = -1, y = 2 packs to
    // 0x0002FFFF.
    return static_cast<int32_t>((static_cast<uint32_t>(y) << 16) | (static_cast<uint32_t>(x) & 0xFFFF));
}

// Keys listed here get no plain key message from DispatchKey. They go through
// ReportModifierChanges, so a key added here also needs a place in CurrentModifiers.
bool IsModifierScancode(int scancode)
{
    switch (scancode) {
    case SDL_SCANCODE_LGUI: case SDL_SCANCODE_RGUI:
    case SDL_SCANCODE_LSHIFT: case SDL_SCANCODE_RSHIFT:
    case SDL_SCANCODE_CAPSLOCK:
    case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL:
        return true;
    default:
        return false;
    }
}

// Wheel notches beyond this would not fit the signed high half of wParam.
constexpr int kMaxWheelNotches = 32767 / 120;

} // namespace

EventShell& EventShell::Get()
{
    static EventShell shell;
    return shell;
}

// The object is assigned in place, so references obtained from Get stay valid.
void EventShell::Reset()
{
    *this = EventShell();
}

void EventShell::AddWindow(HostWindow* window)
{
    // Taken once and kept: removing that window does not clear it, only Reset does.
    if (mApplicationProc == nullptr)
        mApplicationProc = window->GetProc();
    mWindows.push_back(window);
}

void EventShell::RemoveWindow(HostWindow* window)
{
    mWindows.erase(std::remove(mWindows.begin(), mWindows.end(), window), mWindows.end());
    // This reaches only commands still in mPosted. Those Pump has already moved to its own queue
    // are checked there against mWindows, so the window must leave that list as well.
    std::erase_if(mPosted, [window](const PostedCommand& c) { return c.mWindow == window; });
    // A timer counts as the window's own only when its user data is the window pointer. Any other
    // timer keeps running.
    if (mTimerUserData == window)
        RemoveTimer();
    if (mPointerWindow == window)
        mPointerWindow = nullptr;
}

HostWindow* EventShell::GetMainWindow() const
{
    return mWindows.empty() ? nullptr : mWindows.back();
}

HostWindow* EventShell::FindWindow(uint32_t windowId) const
{
    for (HostWindow* window : mWindows) {
        if (window->GetWindowId() == windowId)
            return window;
    }
    return nullptr;
}

void EventShell::Pump()
{
    EventSource& source = HostServices::GetEventSource();
    SDL_Event event;
    while (source.PollEvent(&event))
        Dispatch(event);

    // Only the commands posted before this point; a procedure may post more.
    std::deque<PostedCommand> posted;
    // The swap leaves mPosted empty, so a command posted by a procedure waits for the next Pump
    // and cannot keep this loop going forever.
    posted.swap(mPosted);
    while (!posted.empty()) {
        // Copied out, since pop_front destroys the element that front refers to.
        const PostedCommand command = posted.front();
        posted.pop_front();
        // A window disposed by an earlier command takes its later ones along.
        if (command.mWindow != nullptr &&
            std::find(mWindows.begin(), mWindows.end(), command.mWindow) == mWindows.end())
            continue;
        SendCommand(command.mWindow, command.mMessage);
    }

    FireTimerIfDue();
}

void EventShell::Dispatch(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_WINDOWEVENT:
        DispatchWindowEvent(event.window);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        DispatchKey(event.key, event.type == SDL_KEYDOWN);
        break;
    case SDL_TEXTINPUT:
        DispatchText(event.text);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        DispatchMouseButton(event, event.type == SDL_MOUSEBUTTONDOWN);
        break;
    case SDL_MOUSEMOTION:
        DispatchMouseMotion(event);
        break;
    case SDL_MOUSEWHEEL:
        DispatchMouseWheel(event);
        break;
    case SDL_QUIT:
        // The application hears of the quit before the handler runs, and neither depends on focus.
        SendApplication(nullptr, WM_QUIT, 0);
        if (mQuitHandler != nullptr)
            mQuitHandler(mQuitReference);
        break;
    default:
        break;
    }
}

void EventShell::DispatchWindowEvent(const SDL_WindowEvent& event)
{
    HostWindow* window = FindWindow(event.windowID);
    if (window == nullptr)
        return;

    // Pointer presence is tracked whatever the focus, for the timer's watch.
    if (event.event == SDL_WINDOWEVENT_ENTER) {
        mPointerWindow = window;
        return;
    }
    if (event.event == SDL_WINDOWEVENT_LEAVE) {
        // When the pointer has already entered another window, a late leave from the old one must
        // not clear the new one.
        if (mPointerWindow == window)
            mPointerWindow = nullptr;
        return;
    }

    // Activation belongs to the application and is reported in any state.
    if (event.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        mHasFocus = true;
        // The application message names the newest window, while WM_ACTIVATE goes to the window
        // that gained focus; the two may differ.
        SendApplication(GetMainWindow(), WM_ACTIVATEAPP, 1);
        window->GetProc()(window, WM_ACTIVATE, 1, 0);
        return;
    }
    if (event.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        mHasFocus = false;
        SendApplication(GetMainWindow(), WM_ACTIVATEAPP, 0);
        return;
    }

    const WNDPROC proc = window->GetProc();
    // The user may close a window without focusing it first (its close
    // button): the request is handled in any state.
    if (event.event == SDL_WINDOWEVENT_CLOSE) {
        proc(window, WM_CLOSE, 0, 0);
        return;
    }

    if (!mHasFocus)
        return;
    switch (event.event) {
    case SDL_WINDOWEVENT_EXPOSED:
        proc(window, WM_PAINT, 0, 0);
        break;
    case SDL_WINDOWEVENT_SHOWN:
        proc(window, WM_SHOWWINDOW, 1, 0);
        break;
    case SDL_WINDOWEVENT_HIDDEN:
        proc(window, WM_SHOWWINDOW, 0, 0);
        break;
    case SDL_WINDOWEVENT_MOVED:
        // Left in the high half, top in the low half, as the move message has it.
        proc(window, WM_MOVE, 0, PackPoint(event.data2, event.data1));
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // The arguments are swapped as for the move: width in the high half, height in the low.
        // 800 by 600 arrives as 0x03200258.
        proc(window, WM_SIZE, 0, PackPoint(event.data2, event.data1));
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        proc(window, WM_SIZE, SIZE_MAXIMIZED, 0);
        break;
    default:
        break;
    }
}

void EventShell::DispatchKey(const SDL_KeyboardEvent& event, bool down)
{
    const int scancode = event.keysym.scancode;
    // The range check guards the index into mHeld. Repeats are dropped here, so a key held down
    // gives one WM_KEYDOWN.
    if (scancode < 0 || scancode >= kScancodeCount || event.repeat != 0)
        return;
    HostWindow* window = FindWindow(event.windowID);

    if (IsModifierScancode(scancode)) {
        // Recorded even without focus or a known window, so a release that arrives then is not
        // lost. The procedure learns of the difference at the next modifier event that arrives
        // with focus.
        mHeld[static_cast<size_t>(scancode)] = down;
        // Caps Lock is a toggle: a press flips it and the release changes nothing.
        if (scancode == SDL_SCANCODE_CAPSLOCK && down)
            mCapsLock = !mCapsLock;
        if (mHasFocus && window != nullptr)
            ReportModifierChanges(window->GetProc());
        return;
    }

    if (!mHasFocus || window == nullptr)
        return;
    const WNDPROC proc = window->GetProc();
    const uint32_t key = VirtualKeyForScancode(scancode);
    if (down) {
        proc(nullptr, WM_KEYDOWN, key, 0);
        // A key that types text gets its character from the text input that
        // follows it: only the host knows what the layout puts on the key.
        if (!KeyTypesText(event.keysym.sym))
            proc(nullptr, WM_CHAR, CharacterForKey(event.keysym.sym), 0);
    } else {
        proc(nullptr, WM_KEYUP, key, 0);
    }
}

void EventShell::DispatchText(const SDL_TextInputEvent& event)
{
    HostWindow* window = FindWindow(event.windowID);
    if (!mHasFocus || window == nullptr)
        return;
    const WNDPROC proc = window->GetProc();
    // One message per byte. The cast stops a signed char from extending its sign: byte 0xE9 is
    // sent as 0xE9, not 0xFFFFFFE9.
    for (const char byte : CharacterBytesOfText(event.text))
        proc(nullptr, WM_CHAR, static_cast<uint8_t>(byte), 0);
}

void EventShell::ReportModifierChanges(WNDPROC proc)
{
    // Command and option both report Alt, so releasing one while the other
    // is held still sends an Alt key up.
    static constexpr uint32_t kKeys[kModifierCount] = {18, 16, 20, 18, 17};
    // The snapshot is compared with what was last reported, and only differences are sent. Both
    // arrays and kKeys are indexed by the Modifier order. Caps Lock thus sends key 20 down when it
    // turns on and up when a later press turns it off.
    const std::array<bool, kModifierCount> now = CurrentModifiers();
    for (int i = 0; i < kModifierCount; ++i) {
        if (now[i] == mRemembered[i])
            continue;
        proc(nullptr, now[i] ? WM_KEYDOWN : WM_KEYUP, kKeys[i], 0);
        mRemembered[i] = now[i];
    }
}

void EventShell::DispatchMouseButton(const SDL_Event& event, bool down)
{
    const SDL_MouseButtonEvent& button = event.button;
    HostWindow* window = FindWindow(button.windowID);
    if (!mHasFocus || window == nullptr || button.y < 0)
        return;
    mPointerX = button.x;
    mPointerY = button.y;

    uint32_t flags = ModifierFlags();
    // The middle button, and the left one with Control held, count as the right button.
    const bool right = button.button == SDL_BUTTON_RIGHT || button.button == SDL_BUTTON_MIDDLE ||
                       (button.button == SDL_BUTTON_LEFT && (flags & MK_CONTROL) != 0);
    uint32_t message;
    if (down) {
        // SDL counts the clicks of a run, so the second press and each later one go out as double
        // clicks.
        const bool twice = button.clicks > 1;
        flags += right ? MK_RBUTTON : MK_LBUTTON;
        message = right ? (twice ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN) : (twice ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN);
    } else {
        message = right ? WM_RBUTTONUP : WM_LBUTTONUP;
    }
    window->GetProc()(window, message, flags, PackPoint(button.x, button.y));
}

void EventShell::DispatchMouseMotion(const SDL_Event& event)
{
    const SDL_MouseMotionEvent& motion = event.motion;
    HostWindow* window = FindWindow(motion.windowID);
    if (window == nullptr)
        return;
    // The position follows the pointer even without focus, but a window the pointer is not in may
    // not overwrite it.
    if (mPointerWindow == window || mPointerWindow == nullptr) {
        mPointerX = motion.x;
        mPointerY = motion.y;
    }
    if (!mHasFocus || motion.y < 0)
        return;
    // Motion adds up across events until TakeMouseDeltas collects it.
    mDeltaX += motion.xrel;
    mDeltaY += motion.yrel;
    window->GetProc()(window, WM_MOUSEMOVE, ModifierFlags(), PackPoint(motion.x, motion.y));
}

void EventShell::DispatchMouseWheel(const SDL_Event& event)
{
    const SDL_MouseWheelEvent& wheel = event.wheel;
    HostWindow* window = FindWindow(wheel.windowID);
    if (!mHasFocus || window == nullptr || wheel.mouseY < 0)
        return;
    int notches = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -wheel.y : wheel.y;
    if (notches == 0)
        return;
    // The limit is 273 notches: 273 * 120 = 32760 fits a signed 16-bit half, 274 * 120 = 32880
    // does not.
    notches = std::clamp(notches, -kMaxWheelNotches, kMaxWheelNotches);
    // SDL counts wheel notches; window messages carry 120 per notch.
    const uint32_t high = static_cast<uint32_t>(notches * 120) << 16;
    // One notch back is -120, which shifts to 0xFF880000 and leaves the low half free for the
    // modifier flags.
    window->GetProc()(window, WM_MOUSEWHEEL, ModifierFlags() | high, PackPoint(wheel.mouseX, wheel.mouseY));
}

void EventShell::SendApplication(HWND window, uint32_t message, uint32_t wParam)
{
    if (mApplicationProc != nullptr)
        mApplicationProc(window, message, wParam, 0);
}

bool EventShell::IsHeld(int scancode) const
{
    return mHeld[static_cast<size_t>(scancode)];
}

std::array<bool, EventShell::kModifierCount> EventShell::CurrentModifiers() const
{
    std::array<bool, kModifierCount> now{};
    now[kCommand] = IsHeld(SDL_SCANCODE_LGUI) || IsHeld(SDL_SCANCODE_RGUI);
    now[kShift] = IsHeld(SDL_SCANCODE_LSHIFT) || IsHeld(SDL_SCANCODE_RSHIFT);
    now[kCapsLock] = mCapsLock;
    now[kOption] = IsHeld(SDL_SCANCODE_LALT) || IsHeld(SDL_SCANCODE_RALT);
    now[kControl] = IsHeld(SDL_SCANCODE_LCTRL) || IsHeld(SDL_SCANCODE_RCTRL);
    return now;
}

uint32_t EventShell::ModifierFlags() const
{
    const std::array<bool, kModifierCount> now = CurrentModifiers();
    return (now[kControl] ? MK_CONTROL : 0) | (now[kShift] ? MK_SHIFT : 0);
}

void EventShell::InstallTimer(uint32_t periodMs, TimerProc proc, void* userData)
{
    mTimerProc = proc;
    mTimerUserData = userData;
    mTimerPeriod = periodMs;
    // Due at once, so the first firing comes at the next Pump and not a period later.
    mTimerDue = HostServices::GetClock().GetMilliseconds();
}

void EventShell::RemoveTimer()
{
    // A null procedure is what marks the timer as absent. Period and due time may stay stale, as
    // InstallTimer sets both.
    mTimerProc = nullptr;
    mTimerUserData = nullptr;
}

void EventShell::FireTimerIfDue()
{
    if (mTimerProc == nullptr)
        return;
    const uint32_t now = HostServices::GetClock().GetMilliseconds();
    // The signed difference survives the 32-bit clock wrapping: due 0xFFFFFFF0 and now 0x10 give
    // 32, which is due. It holds while the two are less than 2^31 ms apart.
    if (static_cast<int32_t>(now - mTimerDue) < 0)
        return;
    // Counting from the due time, not from now, keeps the beat steady. With period 20 and due 100,
    // a pass at 105 sets 120; a pass at 145 finds 120 already past and sets 165.
    mTimerDue += mTimerPeriod;
    if (static_cast<int32_t>(now - mTimerDue) >= 0)
        mTimerDue = now + mTimerPeriod;  // fell behind: one firing, not a burst
    // The callback may replace or remove the timer; state is settled first.
    const TimerProc proc = mTimerProc;
    void* const userData = mTimerUserData;
    proc(userData);
}

void EventShell::PostCommand(HWND window, uint32_t message)
{
    // A null window is allowed: Pump skips only commands whose non-null window is gone.
    mPosted.push_back({window, message});
}

int32_t EventShell::SendCommand(HWND window, uint32_t message)
{
    // The application procedure gets the command whichever window is named; before any window has
    // supplied one, the result is "not handled".
    if (mApplicationProc == nullptr)
        return kHostEventNotHandled;
    return mApplicationProc(window, message, 0, 0);
}

void EventShell::TakeMouseDeltas(int* dx, int* dy)
{
    *dx = mDeltaX;
    *dy = mDeltaY;
    mDeltaX = 0;
    mDeltaY = 0;
}

bool EventShell::GetPointerInWindow(HWND window, int* x, int* y) const
{
    *x = mPointerX;
    *y = mPointerY;
    // The position is written even when the result is false, and is then only the last one known.
    return window != nullptr && mPointerWindow == window;
}

void EventShell::SetQuitRequestHandler(QuitRequestProc handler, void* reference)
{
    mQuitHandler = handler;
    mQuitReference = reference;
}

void EventShell::NotifyDestroyed(HostWindow* window)
{
    // The procedure is read from the window, so it must still be alive here. Without focus no
    // message is sent.
    if (mHasFocus)
        window->GetProc()(window, WM_DESTROY, 0, 0);
}

} // namespace Talvo
