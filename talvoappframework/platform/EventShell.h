#pragma once
#include "talvoappframework/platform/WindowTypes.h"

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

union SDL_Event;
struct SDL_KeyboardEvent;
struct SDL_TextInputEvent;
struct SDL_WindowEvent;

namespace Talvo {

/// Turns host events into window messages and runs the one event-loop timer.
/// Process-wide and main-thread only: the main loop calls Pump each pass.
///
/// Nothing is translated while the application lacks input focus, except
/// the application's own activation and quit messages and a window's close
/// request. Typed characters come from the host's text input. Keyboard
/// messages go to the focused window's procedure with no window;
/// application messages (28 activate, 18 quit, framework commands) go to
/// the procedure of the first window ever made, as the application handler
/// of the shell.
class EventShell {
public:
    static EventShell& Get();

    /// Forgets windows, timer, posted commands, focus, modifier memory,
    /// mouse deltas and the quit handler: a fresh start.
    void Reset();

    void AddWindow(HostWindow* window);
    void RemoveWindow(HostWindow* window);
    /// The window made last and still alive; null when none.
    HostWindow* GetMainWindow() const;
    HostWindow* FindWindow(uint32_t windowId) const;

    /// Drains the event source without waiting, delivers posted framework
    /// commands, then fires the timer when its period has passed on the clock.
    void Pump();
    void Dispatch(const SDL_Event& event);

    /// Replaces any earlier timer: there is only ever one. It first fires at
    /// the next Pump, then every periodMs (missed periods do not pile up).
    void InstallTimer(uint32_t periodMs, TimerProc proc, void* userData);
    void RemoveTimer();
    bool HasTimer() const { return mTimerProc != nullptr; }

    /// Framework commands (WM_COMMAND with kFrameworkCommandCode): the window
    /// procedure receives `message` with no parameters.
    void    PostCommand(HWND window, uint32_t message);  // at the next Pump
    int32_t SendCommand(HWND window, uint32_t message);  // now; the procedure's result

    /// Relative motion since the last call; resets both to 0.
    void TakeMouseDeltas(int* dx, int* dy);
    bool HasInputFocus() const { return mHasFocus; }
    /// Whether the pointer is over `window`'s content, and its last known
    /// position there in window pixels.
    bool GetPointerInWindow(HWND window, int* x, int* y) const;

    void SetQuitRequestHandler(QuitRequestProc handler, void* reference);

    /// Sends WM_DESTROY for a window about to be disposed.
    void NotifyDestroyed(HostWindow* window);

private:
    enum Modifier { kCommand, kShift, kCapsLock, kOption, kControl, kModifierCount };
    static constexpr int kScancodeCount = 512;

    void DispatchWindowEvent(const SDL_WindowEvent& event);
    void DispatchKey(const SDL_KeyboardEvent& event, bool down);
    void DispatchText(const SDL_TextInputEvent& event);
    void ReportModifierChanges(WNDPROC proc);
    void DispatchMouseButton(const SDL_Event& event, bool down);
    void DispatchMouseMotion(const SDL_Event& event);
    void DispatchMouseWheel(const SDL_Event& event);
    void SendApplication(HWND window, uint32_t message, uint32_t wParam);
    bool IsHeld(int scancode) const;
    std::array<bool, kModifierCount> CurrentModifiers() const;
    uint32_t ModifierFlags() const;
    void FireTimerIfDue();

    struct PostedCommand {
        HWND     mWindow;
        uint32_t mMessage;
    };

    std::vector<HostWindow*> mWindows;  // borrowed; in creation order
    WNDPROC mApplicationProc = nullptr;
    bool    mHasFocus = false;

    std::array<bool, kScancodeCount>  mHeld{};
    bool                              mCapsLock = false;
    std::array<bool, kModifierCount>  mRemembered{};  // as last reported

    int mDeltaX = 0;
    int mDeltaY = 0;

    HostWindow* mPointerWindow = nullptr;
    int         mPointerX = 0;
    int         mPointerY = 0;

    TimerProc mTimerProc = nullptr;
    void*     mTimerUserData = nullptr;
    uint32_t  mTimerPeriod = 0;
    uint32_t  mTimerDue = 0;

    std::deque<PostedCommand> mPosted;

    QuitRequestProc mQuitHandler = nullptr;
    void*           mQuitReference = nullptr;
};

} // namespace Talvo
