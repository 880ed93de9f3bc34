#pragma once
#include "talvoappframework/platform/DisplayHost.h"  // base class

namespace Talvo {

/// The display host on SDL's video subsystem and the window's GL context.
class SdlDisplayHost : public DisplayHost {
public:
    bool GetDisplaySize(int* width, int* height) override;
    bool GetRefreshRate(uint32_t* rate) override;
    bool EnterFullScreen(HostWindow* window, int width, int height) override;
    bool LeaveFullScreen(HostWindow* window) override;
    bool SetupGL(HostWindow* window) override;
    void GetDrawableSize(HostWindow* window, int* width, int* height) override;
};

} // namespace Talvo
