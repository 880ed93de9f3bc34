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

bool SdlDisplayHost::EnterFullScreen(HostWindow* window, int width, int height)
{
    if (window == nullptr || window->GetSdlWindow() == nullptr)
        return false;
    SDL_Window* sdlWindow = window->GetSdlWindow();
    const int display = SDL_GetWindowDisplayIndex(sdlWindow) >= 0 ? SDL_GetWindowDisplayIndex(sdlWindow) : 0;
    for (int i = 0; i < SDL_GetNumDisplayModes(display); ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(display, i, &mode) == 0 && mode.w == width && mode.h == height) {
            if (SDL_SetWindowDisplayMode(sdlWindow, &mode) == 0 &&
                SDL_SetWindowFullscreen(sdlWindow, SDL_WINDOW_FULLSCREEN) == 0)
                return true;
            break;
        }
    }
    // No such mode: the picture is scaled over the desktop instead.
    return SDL_SetWindowFullscreen(sdlWindow, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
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
