/*
 * Puts plain functions for windows, events, timer, pointer and display in front of SDL and the
 * EventShell singleton. Creating a window or asking for the display size starts SDL's video on
 * demand; most other calls pass straight to the event shell or to SDL. Two values are shared here:
 * the text of the last host failure, and the wish for a cursor, which is stored apart from the
 * real system cursor. A window is registered with the event shell on creation and reported to it
 * again before it is deleted.
 */
#include "talvoappframework/platform/WindowShell.h"

#include "talvoappframework/platform/EventShell.h"
#include "talvoappframework/platform/HostCursor.h"
#include "talvoappframework/platform/HostWindow.h"

#include <SDL2/SDL.h>
#include <memory>

namespace Talvo {

namespace {

std::string gHostError;
bool gCursorShouldBeVisible = true;

} // namespace

bool InitHostVideo()
{
    // SDL counts the starts of a subsystem, so a second start here would need a second stop;
    // QuitHostVideo makes just one.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        return true;
    // Closing the window is a close message for the application to handle,
    // not a quit request of the host.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        gHostError = std::string("SDL_InitSubSystem: ") + SDL_GetError();
        return false;
    }
    // Typed characters arrive as text input; SDL turns it on by default on
    // desktops, but nothing here should rest on that.
    SDL_StartTextInput();
    return true;
}

void QuitHostVideo()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

const std::string& GetHostError()
{
    return gHostError;
}

std::string GetHostVideoDriver()
{
    // SDL may give no driver name, and a std::string must not be built from a null pointer.
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) != 0 ? SDL_GetCurrentVideoDriver() : nullptr;
    return driver != nullptr ? driver : "";
}

int MacCreateWindow(int x, int y, int width, int height, const char* title, WNDPROC proc,
                    void* createParam, HWND* out)
{
    *out = nullptr;
    if (!InitHostVideo())
        return 0;
    std::unique_ptr<HostWindow> window = HostWindow::Create(x, y, width, height, title, proc, &gHostError);
    if (window == nullptr)
        return 0;

    CreateStruct record;
    record.mCreateParams = createParam;
    record.mHeight = height;
    record.mWidth = width;
    record.mTop = y;
    record.mLeft = x;
    record.mName = title;
    window->SetCreateStruct(record);

    HWND result = window.release();  // the caller owns it until DisposeWindow
    // The window is registered and *out is filled before the procedure runs, so code handling
    // WM_CREATE can already find it either way. The procedure's result is not looked at, so it
    // cannot refuse the window.
    EventShell::Get().AddWindow(result);
    *out = result;
    proc(result, WM_CREATE, 0, 0);
    return 1;
}

void DisposeWindow(HWND window)
{
    if (window == nullptr)
        return;
    // The event shell is told first, while the pointer still leads to a live window.
    EventShell::Get().NotifyDestroyed(window);
    delete window;
}

void PumpHostEvents()
{
    EventShell::Get().Pump();
}

void InstallEventLoopTimer(uint32_t periodMs, TimerProc proc, void* userData)
{
    EventShell::Get().InstallTimer(periodMs, proc, userData);
}

void RemoveEventLoopTimer()
{
    EventShell::Get().RemoveTimer();
}

void SetQuitRequestHandler(QuitRequestProc handler, void* reference)
{
    EventShell::Get().SetQuitRequestHandler(handler, reference);
}

void ShowCursor(bool visible)
{
    gCursorShouldBeVisible = visible;
}

bool GetCursorShouldBeVisible()
{
    return gCursorShouldBeVisible;
}

void GetLastMouseDeltas(int* dx, int* dy)
{
    EventShell::Get().TakeMouseDeltas(dx, dy);
}

void SetCursorPos(int x, int y)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return;
    // Without a focused window of this program the main window stands in; with neither, the call
    // does nothing.
    SDL_Window* front = SDL_GetKeyboardFocus();
    if (front == nullptr) {
        HostWindow* main = EventShell::Get().GetMainWindow();
        front = main != nullptr ? main->GetSdlWindow() : nullptr;
    }
    if (front == nullptr)
        return;
    // The point is the picture's; the window shows it scaled.
    HostCursor::MapPictureToWindow(EventShell::Get().FindWindow(SDL_GetWindowID(front)), &x, &y);
    // SDL_QUERY only reads the state, which is put back once the pointer has been warped.
    const int wasVisible = SDL_ShowCursor(SDL_QUERY);
    SDL_WarpMouseInWindow(front, x, y);
    SDL_ShowCursor(wasVisible == SDL_ENABLE ? SDL_ENABLE : SDL_DISABLE);
}

void SetSystemCursorVisible(bool visible)
{
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

bool IsSystemCursorVisible()
{
    return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
}

void SetMouseDetached(bool detached)
{
    HostWindow* main = EventShell::Get().GetMainWindow();
    if (main != nullptr && main->GetSdlWindow() != nullptr)
        SDL_SetWindowGrab(main->GetSdlWindow(), detached ? SDL_TRUE : SDL_FALSE);
}

bool GetMainDisplaySize(int* width, int* height)
{
    if (!InitHostVideo())
        return false;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        gHostError = std::string("SDL_GetDesktopDisplayMode: ") + SDL_GetError();
        return false;
    }
    *width = mode.w;
    *height = mode.h;
    return true;
}

} // namespace Talvo
