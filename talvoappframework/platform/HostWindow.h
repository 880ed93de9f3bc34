#pragma once
#include "talvoappframework/platform/WindowTypes.h"

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;  // pointer only

namespace Talvo {

/// The creation record the window procedure can read while it handles
/// WM_CREATE. Its fields keep the desktop order; pointers cannot travel in a
/// 32-bit lParam, so the record is reached through HostWindow::GetCreateStruct.
struct CreateStruct {
    void*       mCreateParams = nullptr;
    void*       mInstance = nullptr;
    void*       mMenu = nullptr;
    HWND        mParent = nullptr;
    int32_t     mHeight = 0;
    int32_t     mWidth = 0;
    int32_t     mTop = 0;
    int32_t     mLeft = 0;
    int32_t     mStyle = 0;
    const char* mName = nullptr;
    const char* mClassName = nullptr;
    uint32_t    mExStyle = 0;
};

/// One top-level window: an SDL window with an OpenGL compatibility context,
/// its window procedure and the properties the framework hangs on it.
/// Main thread only.
class HostWindow {
public:
    /// A window the event shell knows by its SDL window id only, with no host
    /// window behind it (events for that id are fed by a test's event source).
    HostWindow(uint32_t windowId, WNDPROC proc);
    ~HostWindow();

    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    /// Makes a hidden window at (x, y) in screen pixels with a GL context;
    /// null with *error set when SDL cannot.
    static std::unique_ptr<HostWindow> Create(int x, int y, int width, int height, const char* title,
                                              WNDPROC proc, std::string* error);

    uint32_t    GetWindowId() const { return mWindowId; }
    WNDPROC     GetProc() const { return mProc; }
    SDL_Window* GetSdlWindow() const { return mWindow; }
    /// The SDL_GLContext made with the window; null for a window without host window.
    void*       GetGLContext() const { return mGLContext; }

    bool MakeCurrent();
    void SwapBuffers();

    void Show();  // shows and brings to the front
    void Hide();
    void BringToFront();  // also expands a collapsed window
    void Move(int x, int y);
    void SetTitle(const char* title);
    /// Content area in screen pixels; false without a host window.
    bool GetContentRect(int* x, int* y, int* width, int* height) const;
    bool IsVisible() const;
    bool IsCollapsed() const;

    /// The application object the window procedure works for.
    void  SetUserData(void* data) { mUserData = data; }
    void* GetUserData() const { return mUserData; }

    /// Non-zero while the display runs full screen in this window.
    void    SetFullScreenMark(int32_t mark) { mFullScreenMark = mark; }
    int32_t GetFullScreenMark() const { return mFullScreenMark; }

    /// The size of the picture the display shows scaled into this window;
    /// 0 × 0 before the display has set it.
    void SetPictureSize(int width, int height)
    {
        mPictureWidth = width;
        mPictureHeight = height;
    }
    int GetPictureWidth() const { return mPictureWidth; }
    int GetPictureHeight() const { return mPictureHeight; }

    const CreateStruct& GetCreateStruct() const { return mCreateStruct; }
    void SetCreateStruct(const CreateStruct& record);

private:
    HostWindow(SDL_Window* window, void* context, WNDPROC proc);

    SDL_Window*  mWindow = nullptr;     // owned
    void*        mGLContext = nullptr;  // owned
    uint32_t     mWindowId = 0;
    WNDPROC      mProc = nullptr;
    void*        mUserData = nullptr;
    int32_t      mFullScreenMark = 0;
    int          mPictureWidth = 0;
    int          mPictureHeight = 0;
    std::string  mTitle;
    std::string  mCreateName;  // mCreateStruct.mName points here
    CreateStruct mCreateStruct;
};

} // namespace Talvo
