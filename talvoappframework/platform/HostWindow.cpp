#include "talvoappframework/platform/HostWindow.h"

#include "talvoappframework/platform/DIRECTDRAW2.h"
#include "talvoappframework/platform/EmulatedGLContext.h"
#include "talvoappframework/platform/EventShell.h"

#include <SDL2/SDL.h>

namespace Talvo {

HostWindow::HostWindow(uint32_t windowId, WNDPROC proc) : mWindowId(windowId), mProc(proc) {}

HostWindow::HostWindow(SDL_Window* window, void* context, WNDPROC proc)
    : mWindow(window), mGLContext(context), mWindowId(SDL_GetWindowID(window)), mProc(proc)
{
}

HostWindow::~HostWindow()
{
    // No event, posted command or timer may reach a window that is gone.
    EventShell::Get().RemoveWindow(this);
    // Leaving full screen later must not reach a window that is gone; the
    // host drops the window's display mode with the window itself.
    FullScreenState& fullScreen = DIRECTDRAW2::GetFullScreenState();
    if (fullScreen.mWindow == this)
        fullScreen = FullScreenState();
    if (mGLContext != nullptr) {
        EmulatedGLContext::ForgetHostContext(mGLContext);
        SDL_GL_DeleteContext(mGLContext);
    }
    if (mWindow != nullptr)
        SDL_DestroyWindow(mWindow);
}

std::unique_ptr<HostWindow> HostWindow::Create(int x, int y, int width, int height, const char* title,
                                               WNDPROC proc, std::string* error)
{
    // A compatibility context for immediate-mode drawing. No accelerated
    // visual is asked for: Mesa's software renderer must do.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // Nothing draws with depth or stencil, and a depth buffer keeps Mesa's
    // software renderer off its fast path for opaque quads.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    SDL_Window* window = SDL_CreateWindow(title != nullptr ? title : "", x, y, width, height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window == nullptr) {
        *error = std::string("SDL_CreateWindow: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        *error = std::string("SDL_GL_CreateContext: ") + SDL_GetError();
        SDL_DestroyWindow(window);
        return nullptr;
    }
    std::unique_ptr<HostWindow> result(new HostWindow(window, context, proc));
    result->mTitle = title != nullptr ? title : "";
    return result;
}

bool HostWindow::MakeCurrent()
{
    return mWindow != nullptr && SDL_GL_MakeCurrent(mWindow, mGLContext) == 0;
}

void HostWindow::SwapBuffers()
{
    if (mWindow != nullptr)
        SDL_GL_SwapWindow(mWindow);
}

void HostWindow::Show()
{
    if (mWindow == nullptr)
        return;
    SDL_ShowWindow(mWindow);
    SDL_RaiseWindow(mWindow);
}

void HostWindow::Hide()
{
    if (mWindow != nullptr)
        SDL_HideWindow(mWindow);
}

void HostWindow::BringToFront()
{
    if (mWindow == nullptr)
        return;
    if (IsCollapsed())
        SDL_RestoreWindow(mWindow);
    SDL_RaiseWindow(mWindow);
}

void HostWindow::Move(int x, int y)
{
    if (mWindow != nullptr)
        SDL_SetWindowPosition(mWindow, x, y);
}

void HostWindow::SetTitle(const char* title)
{
    mTitle = title != nullptr ? title : "";
    if (mWindow != nullptr)
        SDL_SetWindowTitle(mWindow, mTitle.c_str());
}

bool HostWindow::GetContentRect(int* x, int* y, int* width, int* height) const
{
    if (mWindow == nullptr)
        return false;
    SDL_GetWindowPosition(mWindow, x, y);
    SDL_GetWindowSize(mWindow, width, height);
    return true;
}

bool HostWindow::IsVisible() const
{
    return mWindow != nullptr && (SDL_GetWindowFlags(mWindow) & SDL_WINDOW_SHOWN) != 0;
}

bool HostWindow::IsCollapsed() const
{
    return mWindow != nullptr && (SDL_GetWindowFlags(mWindow) & SDL_WINDOW_MINIMIZED) != 0;
}

void HostWindow::SetCreateStruct(const CreateStruct& record)
{
    mCreateName = record.mName != nullptr ? record.mName : "";
    mCreateStruct = record;
    mCreateStruct.mName = mCreateName.c_str();
}

} // namespace Talvo
