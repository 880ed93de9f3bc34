/*
 * Receives window messages, answers some on the spot and queues the rest for later. WindowProc
 * runs as a message arrives: it updates state that cannot wait, such as activation, modifier keys
 * and suspended drawing, then appends a record to mDeferredMessages. ProcessDeferredMessages pops
 * those records in order and turns them into widget input, focus, mute, screen mode or shutdown
 * calls. Key state is therefore kept twice: mCtrlDown and mAltDown follow arrival, while the
 * widget manager's mKeysDown is what the processing side checks.
 */
#include "talvoappframework/app/TalvoAppBase.h"

#include "talvoappframework/app/SEHCatcher.h"
#include "talvoappframework/app/ScreenSaver.h"
#include "talvoappframework/core/Common.h"
#include "talvoappframework/widgets/WidgetManager.h"
#include "talvoappframework/platform/DesktopApi.h"
#include "talvoappframework/platform/EventShell.h"
#include "talvoappframework/platform/HostWindow.h"

#include <algorithm>
#include <cwctype>

namespace Talvo {

namespace {

constexpr uint32_t WM_ENABLE = 10;
constexpr uint32_t WM_SETCURSOR = 50;
constexpr uint32_t WM_SYSKEYDOWN = 260;
constexpr uint32_t WM_SYSKEYUP = 261;
constexpr uint32_t WM_SYSCHAR = 262;
constexpr uint32_t WM_SYSCOMMAND = 274;
constexpr uint32_t SIZE_MINIMIZED = 1;

constexpr int MB_OK = 0;

// Selects the messages WindowProc may defer. The default branch takes the mouse messages as one
// numeric range, so it relies on their values lying between WM_MOUSEMOVE and WM_MBUTTONUP.
bool IsQueuedMessage(uint32_t message)
{
    switch (message) {
    case WM_MOVE: case WM_SIZE: case WM_CLOSE: case WM_ACTIVATEAPP:
    case WM_KEYDOWN: case WM_KEYUP: case WM_CHAR: case WM_SYSKEYDOWN: case WM_SYSKEYUP:
    case WM_TIMER: case WM_MOUSEWHEEL:
        return true;
    default:
        return message >= WM_MOUSEMOVE && message <= WM_MBUTTONUP;
    }
}

} // namespace

int32_t TalvoAppBase::WindowProc(HWND window, uint32_t message, uint32_t wParam, int32_t lParam)
{
    TalvoAppBase* app = gTalvoAppBase;
    // A window that carries its own application pointer wins over the global one, which is just
    // the fallback and may be null; hence the null checks on app below.
    if (window != nullptr && window->GetUserData() != nullptr)
        app = static_cast<TalvoAppBase*>(window->GetUserData());
    // The screen saver handler gets the first look and can end the processing here with its own
    // result.
    if (gTalvoAppBase != nullptr && gTalvoAppBase->mScreenSaverMode) {
        int32_t result = 0;
        if (gTalvoAppBase->ScreenSaverWindowProc(window, message, wParam, lParam, result))
            return result;
    }
    if (message == WM_CHAR && app != nullptr && app->mDemoPlaying) {
        app->DemoPlaybackKeyChar(static_cast<char>(wParam & 0xFF));
        return 0;  // the player's controls, not input for the replayed run
    }

    switch (message) {
    case WM_PAINT:
        // Presents the existing picture; no widget is drawn here. Redraw itself also refuses while
        // DrawScreen is running.
        if (app != nullptr && app->mInitialized && app->mRunning && !gInAssert && !app->mCrashed)
            app->Redraw(nullptr);
        return 0;
    case WM_DESTROY:
        return 0;
    case WM_ENABLE:
        if (app != nullptr)
            app->mIsDisabled = wParam == 0;
        return 0;
    case WM_SETCURSOR:
        // The result is 1 whether or not the cursor was set here, which by Win32 convention stops
        // further cursor handling.
        if (app != nullptr && !app->mCrashed)
            app->EnforceCursor();
        return 1;
    case WM_SYSCHAR:
        return 0;  // swallowed or not, nothing else takes it
    case WM_SYSCOMMAND:
        if (wParam == 0xF170)  // monitor power
            gPowerSaveTick = GetTickCount();
        return 0;
    case WM_ACTIVATEAPP:
        // mActive changes at arrival, while the focus callbacks wait until the queued copy of this
        // message reaches RehupFocus. A playing demo keeps its activation state untouched.
        if (app != nullptr && !app->mDemoPlaying && window == app->mWindow)
            app->mActive = wParam != 0;
        break;
    default:
        break;
    }

    // With mNoDefer set nothing is queued, and the modifier tracking and close request below are
    // skipped as well.
    if (IsQueuedMessage(message) && app != nullptr && !app->mNoDefer) {
        // Modifiers are tracked before the debug hook so that it sees a state including this very
        // key.
        if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_KEYUP || message == WM_SYSKEYUP) {
            const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
            if (wParam == KEYCODE_CONTROL)
                app->mCtrlDown = down;
            else if (wParam == KEYCODE_MENU)
                app->mAltDown = down;
        }
        // A key taken by the asynchronous debug hook is not queued, so neither the widgets nor a
        // demo recording get it.
        if ((message == WM_KEYDOWN || message == WM_SYSKEYDOWN) &&
            app->DebugKeyDownAsync(static_cast<int>(wParam), app->mCtrlDown, app->mAltDown))
            return 0;

        std::list<tagMSG>& queue = app->mDeferredMessages;
        // Zero stands for an empty queue. Just the newest entry is compared: timer, timer keeps
        // one record, but timer, mouse move, timer keeps all three.
        const uint32_t last = queue.empty() ? 0 : queue.back().message;
        // Nothing queues behind a pending close, and timer messages never pile up.
        if (last != WM_CLOSE && !(message == WM_TIMER && last == WM_TIMER)) {
            tagMSG record;
            record.hwnd = window;
            record.message = message;
            record.wParam = wParam;
            record.lParam = lParam;
            queue.push_back(record);
        }

        // Takes effect at arrival, even if the record was dropped behind a pending close;
        // mMinimized follows later, when the queued message is processed.
        if (message == WM_SIZE)
            app->mDrawSuspended = wParam == SIZE_MINIMIZED;
        if (message == WM_SYSKEYDOWN && wParam != 0)
            return 0;
        if (message == WM_CLOSE) {
            app->CloseRequestAsync();
            return 0;  // the application closes the window itself
        }
    }

    if (app != nullptr && message == app->mNotifyGameMessage && window == app->mWindow)
        app->HandleNotifyGameMessage(static_cast<int>(wParam), lParam);
    return 0;
}

// Handles the queued messages, or just the oldest one if single is set, and returns whether any
// are left.
bool TalvoAppBase::ProcessDeferredMessages(bool single)
{
    while (!mDeferredMessages.empty()) {
        // The record is copied and removed before it is handled, so a handler may change the queue
        // without invalidating msg.
        const tagMSG msg = mDeferredMessages.front();
        mDeferredMessages.pop_front();
        WriteDemoMessage(msg);  // records only while recording
        // Live input is discarded during playback, though a close still gets through. With single
        // set, one discarded message uses up the call.
        if (mDemoPlaying && msg.message != WM_CLOSE) {
            if (single)
                break;
            continue;  // a played demo supplies the input
        }

        switch (msg.message) {
        case WM_CHAR:
            mLastUserInputTick = mLastTimerTime;
            mWidgetManager->KeyChar(static_cast<char>(msg.wParam & 0xFF));
            break;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            mLastUserInputTick = mLastTimerTime;
            const auto key = static_cast<KeyCode>(msg.wParam);
            // Return arriving as a system key is Alt+Return. It toggles between window and full
            // screen unless one of them is forced. Held keys are then forgotten, so an Alt whose
            // release gets lost in the switch does not stay down.
            if (key == KEYCODE_RETURN && msg.message == WM_SYSKEYDOWN && !mForceFullscreen && !mForceWindowed) {
                SwitchScreenMode(!mIsWindowed);
                ClearKeysDown();
                break;
            }
            // Ctrl+Alt+D toggles the debug keys. The D itself goes on to the checks below and,
            // unless DebugKeyDown takes it, to the widgets.
            if (key == 'D' && mWidgetManager->mKeysDown[KEYCODE_CONTROL] && mWidgetManager->mKeysDown[KEYCODE_MENU])
                mDebugKeysEnabled = !mDebugKeysEnabled;
            if (mDebugKeysEnabled && DebugKeyDown(static_cast<int>(key)))
                break;
            mWidgetManager->KeyDown(key);
            break;
        }
        case WM_KEYUP:
        case WM_SYSKEYUP:
            mLastUserInputTick = mLastTimerTime;
            mWidgetManager->KeyUp(static_cast<KeyCode>(msg.wParam));
            break;
        case WM_MOUSEMOVE: case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK: case WM_MBUTTONDOWN: case WM_MBUTTONUP: {
            if (gInAssert || mCrashed)
                break;
            // The coordinates are signed 16-bit halves, since a point can lie left of or above the
            // window. For lParam 0x0005FFFE, x is -2 and y is 5.
            int x = static_cast<int16_t>(static_cast<uint32_t>(msg.lParam) & 0xFFFF);
            int y = static_cast<int16_t>(static_cast<uint32_t>(msg.lParam) >> 16);
            MapWindowPointToPicture(&x, &y);
            mWidgetManager->RemapMouse(x, y);
            mLastUserInputTick = mLastTimerTime;
            // The move is delivered before any button event, so the widget manager knows the
            // position when the press arrives.
            mWidgetManager->MouseMove(x, y);
            if (!mMouseIn) {
                mMouseIn = true;
                WriteDemoMouseCrossing(true);
                EnforceCursor();
            }
            // The button code carries side and click count: 1 and 2 are a left single and double
            // click, -1 and -2 the right ones, 3 the middle button. The release after a double
            // click uses the single code.
            switch (msg.message) {
            case WM_LBUTTONDOWN: mWidgetManager->MouseDown(x, y, 1); break;
            case WM_LBUTTONUP: mWidgetManager->MouseUp(x, y, 1); break;
            case WM_LBUTTONDBLCLK: mWidgetManager->MouseDown(x, y, 2); break;
            case WM_RBUTTONDOWN: mWidgetManager->MouseDown(x, y, -1); break;
            case WM_RBUTTONUP: mWidgetManager->MouseUp(x, y, -1); break;
            case WM_RBUTTONDBLCLK: mWidgetManager->MouseDown(x, y, -2); break;
            case WM_MBUTTONDOWN: mWidgetManager->MouseDown(x, y, 3); break;
            case WM_MBUTTONUP: mWidgetManager->MouseUp(x, y, 3); break;
            default: break;
            }
            break;
        }
        case WM_MOUSEWHEEL: {
            // The signed high half holds the wheel distance, 120 per notch: 240 gives 2, -120
            // gives -1, and less than a full notch gives 0.
            const int notches = static_cast<int16_t>(msg.wParam >> 16) / 120;
            mWidgetManager->MouseWheel(static_cast<int8_t>(notches));
            break;
        }
        case WM_TIMER: {
            if (gInAssert || mCrashed || !mRunning)
                break;
            const uint32_t now = GetTickCount();
            // A gap of over 500 ms between handled timer messages counts as a stall. The URL check
            // below waits until 5 seconds have passed since the last one, so a stalled machine is
            // not mistaken for a result.
            if (now - mLastTimerTime > 500)
                mLastBigDelayTime = now;
            mLastTimerTime = now;
            if (mIsOpeningURL && now - mLastBigDelayTime > 5000) {
                // The outcome is inferred from activation: still inactive after 8 seconds means
                // another program came forward, still active after 12 means none did.
                if (now - mOpeningURLTime > 8000 && !mActive)
                    URLOpenSucceeded(mOpeningURL);
                else if (now - mOpeningURLTime > 12000 && mActive)
                    URLOpenFailed(mOpeningURL);
            }
            int px = 0;
            int py = 0;
            // Leaving the window produces no mouse move of its own, so the timer polls the
            // pointer. The content rectangle's right and bottom edges are exclusive: at width 800,
            // x 799 is inside and 800 is not.
            bool in = EventShell::Get().GetPointerInWindow(msg.hwnd, &px, &py);
            int left = 0, top = 0, width = 0, height = 0;
            if (in && msg.hwnd->GetContentRect(&left, &top, &width, &height))
                in = px >= 0 && py >= 0 && px < width && py < height;
            if (in != mMouseIn) {
                if (!in)
                    mWidgetManager->MouseExit(px, py);
                mMouseIn = in;
                WriteDemoMouseCrossing(in);
                EnforceCursor();
            }
            break;
        }
        case WM_ACTIVATEAPP:
            if (msg.hwnd != mWindow || gInAssert || mCrashed || mShutdown)
                break;
            // mActive was already set when the message arrived; this applies its consequences.
            RehupFocus();
            if (mActive && !mIsWindowed)
                mWidgetManager->MarkAllDirty();
            // Losing activation while a URL is being opened is taken as success at once, without
            // the timer's wait.
            if (mIsOpeningURL && !mActive)
                URLOpenSucceeded(mOpeningURL);
            break;
        case WM_MOVE: {
            if (msg.hwnd != mWindow || !mIsWindowed || mWindow == nullptr || !mWindow->IsVisible() ||
                mWindow->IsCollapsed())
                break;
            int left = 0, top = 0, width = 0, height = 0;
            if (mWindow->GetContentRect(&left, &top, &width, &height)) {
                // Remembers the position for WriteToRegistry. Hidden, collapsed and full-screen
                // windows are skipped above, as their position is not one to restore.
                mPreferredX = left;
                mPreferredY = top;
            }
            break;
        }
        case WM_SIZE: {
            const bool minimized = msg.wParam == SIZE_MINIMIZED;
            // Acts on a change of state alone, which keeps the Mute and Unmute calls paired.
            // Minimising a focused window mutes here and again in RehupFocus, and restoring it
            // undoes both.
            if (msg.hwnd == mWindow && !mShutdown && mMinimized != minimized) {
                mMinimized = minimized;
                if (minimized) {
                    if (mMuteOnLostFocus)
                        Mute(true);
                } else {
                    if (mMuteOnLostFocus)
                        Unmute(true);
                    mWidgetManager->MarkAllDirty();
                }
            }
            RehupFocus();
            if (msg.wParam == SIZE_MAXIMIZED)
                SwitchScreenMode(false);  // zooming the window asks for full screen
            break;
        }
        default:
            break;
        }

        // The close was announced through CloseRequestAsync at arrival; the shutdown itself waits
        // for its turn in the queue.
        if (msg.message == WM_CLOSE && msg.hwnd == mWindow) {
            mManualShutdown = true;
            Shutdown();
        }
        if (single)
            break;
    }
    return !mDeferredMessages.empty();
}

// Derives focus from mActive and mMinimized and acts when it changes, so activation and size
// messages can both call it without repeating callbacks.
void TalvoAppBase::RehupFocus()
{
    const bool want = mActive && !mMinimized;
    if (want == mHasFocus)
        return;
    // Stored before the callbacks run, so a nested call finds nothing left to do.
    mHasFocus = want;
    if (want) {
        if (mMuteOnLostFocus)
            Unmute(true);
        mWidgetManager->GotFocus();
        GotFocus();
    } else {
        if (mMuteOnLostFocus)
            Mute(true);
        mWidgetManager->LostFocus();
        LostFocus();
        // Comes last: releases buttons still held, whose real release may go to another window.
        mWidgetManager->DoMouseUps();
    }
}

// Resets both copies of the key state. The widgets receive no KeyUp calls for it.
void TalvoAppBase::ClearKeysDown()
{
    if (mWidgetManager != nullptr)
        std::fill(std::begin(mWidgetManager->mKeysDown), std::end(mWidgetManager->mKeysDown), false);
    mCtrlDown = false;
    mAltDown = false;
}

// Tells whether a key is one of Return (13) and R in either case: 82, capital R, is lowered to 114
// and matches.
bool TalvoAppBase::IsAltKeyUsed(uint32_t wParam)
{
    const auto key = static_cast<uint32_t>(std::towlower(static_cast<wint_t>(wParam)));
    return key == 13 || key == 'r';
}

// Handles one debug key and returns true if the widgets must not see it.
bool TalvoAppBase::DebugKeyDown(int key)
{
    const bool shift = mWidgetManager->mKeysDown[KEYCODE_SHIFT];
    if (key == KEYCODE_UNKNOWN) {
        if (shift) {
            mShowFPS = true;
            // With Shift the overlay is switched on and alternates between mode 0, the frame rate,
            // and mode 1, the pointer position.
            mShowFPSMode = mShowFPSMode == 0 ? 1 : 0;
        } else {
            mShowFPS = !mShowFPS;
        }
        mWidgetManager->MarkAllDirty();
        if (mShowFPS)
            RestartFPSCount();
        return false;  // the key reaches the widgets too
    }
    if (key == KEYCODE_F8) {
        if (shift) {
            Set3DAcclerated(!Is3DAccelerated(), true);
            // Reads the mode back after the switch, so the message shows what took effect, not
            // what was asked for.
            MsgBox(StrFormat("3D-Mode: %s", Is3DAccelerated() ? "ON" : "OFF"), "Mode Switch", MB_OK);
        } else {
            ShowMemoryUsage();
        }
        // Drops updates that fell due while the mode switch, message box or memory report held
        // things up.
        ClearUpdateBacklog(false);
        return true;
    }
    if (key == KEYCODE_F11) {
        if (shift)
            DumpProgramInfo();
        else
            TakeScreenshot();  // empties the backlog itself when it wrote
        return true;
    }
    return false;
}

void TalvoAppBase::HandleNotifyGameMessage(int type, int /*param*/)
{
    if (type == 0 && mWindow != nullptr)
        mWindow->BringToFront();
}

} // namespace Talvo
