#pragma once
#include "talvoappframework/platform/WindowTypes.h"

#include <cstdint>
#include <string>

namespace Talvo {

// The window and event shell in the desktop vocabulary. Main thread only.

/// Starts SDL's video; every function below that needs it starts it too.
/// False with GetHostError() set when SDL cannot.
bool InitHostVideo();
/// Stops SDL's video; windows must be disposed first.
void QuitHostVideo();
/// The last host failure of this shell, for the caller's error text.
const std::string& GetHostError();
/// The name of the video driver the host started ("x11", "offscreen" …);
/// empty before InitHostVideo succeeded.
std::string GetHostVideoDriver();

/// Makes a hidden window with an OpenGL compatibility context, registers it
/// with the event shell and calls `proc` with WM_CREATE (wParam 0, lParam 0;
/// the creation record is window->GetCreateStruct()). Returns 1 with *out
/// set, or 0 with *out null when the host cannot make the window.
int MacCreateWindow(int x, int y, int width, int height, const char* title, WNDPROC proc,
                    void* createParam, HWND* out);
/// Sends WM_DESTROY and releases the window; null is ignored.
void DisposeWindow(HWND window);

/// One pass of the event pump: drains pending host events without waiting,
/// delivers posted framework commands and fires the event-loop timer.
void PumpHostEvents();

/// The repeating event-loop timer; installing replaces the earlier one, and
/// disposing the window given as userData removes it.
void InstallEventLoopTimer(uint32_t periodMs, TimerProc proc, void* userData);
void RemoveEventLoopTimer();

/// Called for each quit request of the host (after WM_QUIT was sent).
void SetQuitRequestHandler(QuitRequestProc handler, void* reference);

/// Records the wish only; nothing acts on it.
void ShowCursor(bool visible);
bool GetCursorShouldBeVisible();
/// Motion accumulated since the previous call, in host pixels; resets to 0.
void GetLastMouseDeltas(int* dx, int* dy);
/// Warps the pointer to (x, y) of the front window's content, keeping the
/// system cursor's visibility as it was.
void SetCursorPos(int x, int y);

void SetSystemCursorVisible(bool visible);
bool IsSystemCursorVisible();
/// Detached: the pointer is kept inside the main window, its positions and
/// motion still reported. (Relative mode would freeze it, but it drops the
/// positions of an absolute pointer: tablet, touch screen, remote desktop.)
void SetMouseDetached(bool detached);

/// The main display's size in pixels; false when it cannot be read.
bool GetMainDisplaySize(int* width, int* height);

} // namespace Talvo
