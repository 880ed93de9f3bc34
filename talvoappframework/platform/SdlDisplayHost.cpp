#include "talvoappframework/platform/SdlDisplayHost.h"

#include "talvoappframework/platform/HostWindow.h"

#include <SDL2/SDL.h>

namespace Talvo {

namespace {

SdlDisplayHost gSdlDisplayHost;
DisplayHost*   gDisplayHost = &gSdlDisplayHost;

bool EnsureVideo()
{
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 || SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

} // namespace

DisplayHost& DisplayHost::Get()
{
    return *gDisplayHost;
}

void DisplayHost::Set(DisplayHost* host)
{
    gDisplayHost = host != nullptr ? host : &gSdlDisplayHost;
}

bool SdlDisplayHost::GetDisplaySize(int* width, int* height)
{
    SDL_DisplayMode mode;
    if (!EnsureVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return false;
    *width = mode.w;
    *height = mode.h;
    return true;
}

bool SdlDisplayHost::GetRefreshRate(uint32_t* rate)
{
    SDL_DisplayMode mode;
    if (!EnsureVideo() || SDL_GetCurrentDisplayMode(0, &mode) != 0)
        return false;
    // SDL reports 0 when the rate is not known: the number is missing.
    if (mode.refresh_rate <= 0)
        return false;
    *rate = static_cast<uint32_t>(mode.refresh_rate);
    return true;
}

bool SdlDisplayHost::EnterFullScreen(HostWindow* window, int, int)
{
    if (window == nullptr || window->GetSdlWindow() == nullptr)
        return false;
    // Always over the desktop at its own size: the display shows the picture
    // scaled with its ratio kept, where a switch to a mode of the picture's
    // size would leave the ratio to the monitor.
    return SDL_SetWindowFullscreen(window->GetSdlWindow(), SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
}

bool SdlDisplayHost::LeaveFullScreen(HostWindow* window)
{
    if (window == nullptr || window->GetSdlWindow() == nullptr)
        return true;
    return SDL_SetWindowFullscreen(window->GetSdlWindow(), 0) == 0;
}

bool SdlDisplayHost::SetupGL(HostWindow* window)
{
    if (window == nullptr || !window->MakeCurrent())
        return false;
    // Drivers may ignore the interval; frame pacing copes with that.
    SDL_GL_SetSwapInterval(1);
    return true;
}

void SdlDisplayHost::GetDrawableSize(HostWindow* window, int* width, int* height)
{
    *width = 0;
    *height = 0;
    if (window != nullptr && window->GetSdlWindow() != nullptr)
        SDL_GL_GetDrawableSize(window->GetSdlWindow(), width, height);
}

} // namespace Talvo
