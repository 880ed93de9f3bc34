#pragma once
#include <cstdint>

namespace Talvo {

class HostWindow;

/// A window handle as the framework passes it around; owned by whoever
/// created it with MacCreateWindow and released with DisposeWindow.
using HWND = HostWindow*;

/// A window procedure: returns 0 when it handled the message.
using WNDPROC = int32_t (*)(HWND window, uint32_t message, uint32_t wParam, int32_t lParam);

/// Callback of the event-loop timer; userData is what the installer gave.
using TimerProc = void (*)(void* userData);

/// Called on the main thread when the host asks the application to quit.
using QuitRequestProc = void (*)(void* reference);

// Window message numbers of the desktop vocabulary.
constexpr uint32_t WM_CREATE = 1;
constexpr uint32_t WM_DESTROY = 2;
constexpr uint32_t WM_MOVE = 3;
constexpr uint32_t WM_SIZE = 5;
constexpr uint32_t WM_ACTIVATE = 6;
constexpr uint32_t WM_PAINT = 15;
constexpr uint32_t WM_CLOSE = 16;
constexpr uint32_t WM_QUIT = 18;
constexpr uint32_t WM_SHOWWINDOW = 24;
constexpr uint32_t WM_ACTIVATEAPP = 28;
constexpr uint32_t WM_KEYDOWN = 256;
constexpr uint32_t WM_KEYUP = 257;
constexpr uint32_t WM_CHAR = 258;
constexpr uint32_t WM_COMMAND = 273;
constexpr uint32_t WM_TIMER = 275;
constexpr uint32_t WM_MOUSEMOVE = 512;
constexpr uint32_t WM_LBUTTONDOWN = 513;
constexpr uint32_t WM_LBUTTONUP = 514;
constexpr uint32_t WM_LBUTTONDBLCLK = 515;
constexpr uint32_t WM_RBUTTONDOWN = 516;
constexpr uint32_t WM_RBUTTONUP = 517;
constexpr uint32_t WM_RBUTTONDBLCLK = 518;
constexpr uint32_t WM_MBUTTONDOWN = 519;
constexpr uint32_t WM_MBUTTONUP = 520;
constexpr uint32_t WM_MOUSEWHEEL = 522;

// Mouse message flags (wParam low half).
constexpr uint32_t MK_LBUTTON = 1;
constexpr uint32_t MK_RBUTTON = 2;
constexpr uint32_t MK_SHIFT = 4;
constexpr uint32_t MK_CONTROL = 8;

/// wParam of WM_SIZE when the window was zoomed.
constexpr uint32_t SIZE_MAXIMIZED = 2;

/// Command identifier of messages the framework sends itself through
/// WM_COMMAND: the message number travels in lParam.
constexpr uint32_t kFrameworkCommandCode = 0x544C5643;  // 'TLVC'

/// Status of an event that no handler took.
constexpr int32_t kHostEventNotHandled = -9874;

} // namespace Talvo
