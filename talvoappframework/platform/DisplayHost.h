#pragma once
#include <cstdint>

namespace Talvo {

class HostWindow;

/// What the surface and device emulation asks of the host's display: sizes,
/// the refresh rate, full-screen switching and the window's GL set-up.
/// The SDL implementation is in place from the start; tests put in a fake
/// to make the failures a real display cannot. Main thread only.
class DisplayHost {
public:
    virtual ~DisplayHost() = default;

    /// Pixel size of the main display; false when SDL cannot tell.
    virtual bool GetDisplaySize(int* width, int* height) = 0;
    /// Refresh rate of the main display's current mode; false when unknown.
    virtual bool GetRefreshRate(uint32_t* rate) = 0;
    /// Shows the window full screen for a width × height picture: over the
    /// whole desktop at the display's own size, the picture scaled into it.
    virtual bool EnterFullScreen(HostWindow* window, int width, int height) = 0;
    virtual bool LeaveFullScreen(HostWindow* window) = 0;
    /// Makes the window's GL context current with swap interval 1 asked for;
    /// false when the window has no usable context.
    virtual bool SetupGL(HostWindow* window) = 0;
    /// Size of the window's GL drawable in pixels: what the picture is fitted
    /// into, and what pointer positions are mapped from.
    virtual void GetDrawableSize(HostWindow* window, int* width, int* height) = 0;
    /// The host's debugger break: returns at once without a debugger.
    virtual void DebuggerBreak() {}

    static DisplayHost& Get();
    /// Borrowed, must outlive its use; null puts the SDL implementation back.
    static void Set(DisplayHost* host);
};

} // namespace Talvo
