/*
 * Turns requests for display modes and surfaces into calls on the host window, a GL context and
 * pixel memory. The newest display object registers itself in g_DDraw, through which surfaces find
 * the context they draw into. SetDisplayMode has to come before the primary surface is created,
 * because the mode it stores decides the picture's size. Creating the primary also makes the GL
 * context, while other surfaces only get memory here and meet GL at their first upload or blit.
 * The full-screen record belongs to the process rather than to an object, so full screen can be
 * left without one.
 */
#include "talvoappframework/platform/DIRECTDRAW2.h"

#include "talvoappframework/platform/DIRECTDRAWSURFACE3.h"
#include "talvoappframework/platform/DisplayHost.h"
#include "talvoappframework/platform/EmulatedGLContext.h"
#include "talvoappframework/platform/GLRenderer.h"
#include "talvoappframework/platform/HostWindow.h"
#include "talvoappframework/platform/IDirect3DDevice8.h"

#include <GL/gl.h>

#include <algorithm>

namespace Talvo {

DIRECTDRAW2* g_DDraw = nullptr;
HostWindow*  g_ourWindow = nullptr;

namespace {

FullScreenState gFullScreenState;

// Clamps instead of letting the cast wrap: 40000 becomes 32767, where a bare cast would give
// -25536.
int16_t ToPortCoord(int value)
{
    return static_cast<int16_t>(std::clamp(value, -32768, 32767));
}

} // namespace

// If the host cannot tell the display's size, mBounds stays empty, and an off-screen surface
// created without a size then fails for want of pixels.
DIRECTDRAW2::DIRECTDRAW2(HostWindow* window) : mWindow(window)
{
    int width = 0;
    int height = 0;
    if (DisplayHost::Get().GetDisplaySize(&width, &height)) {
        mBounds.bottom = ToPortCoord(height);
        mBounds.right = ToPortCoord(width);
    }
    g_DDraw = this;
    // A full-screen state held now is forgotten; entering full screen again
    // records it anew.
    gFullScreenState.mActive = false;
}

DIRECTDRAW2::~DIRECTDRAW2()
{
    // Must run in the destructor's body, as mContext is destroyed only after it.
    DropScaledFrame();
    // A newer display object may have taken over the pointer, which must then stay.
    if (g_DDraw == this)
        g_DDraw = nullptr;
}

void DIRECTDRAW2::DropScaledFrame()
{
    // The texture goes with the host context it was made in, since another one, or none, may be
    // current now.
    EmulatedGLContext::DeleteTexture(mScaledTexture, mScaledTextureContext);
    mScaledTexture = 0;
    mScaledTextureContext = nullptr;
    // With the size zeroed, the next stretched present allocates texture storage again.
    mScaledWidth = 0;
    mScaledHeight = 0;
}

FullScreenState& DIRECTDRAW2::GetFullScreenState()
{
    return gFullScreenState;
}

// Only the size is used; depth, refresh rate and flags are ignored. A failed switch leaves the
// process-wide record as it was.
int32_t DIRECTDRAW2::SetDisplayMode(uint32_t width, uint32_t height, uint32_t, uint32_t, uint32_t)
{
    const int w = static_cast<int>(std::min<uint32_t>(width, 32767));
    const int h = static_cast<int>(std::min<uint32_t>(height, 32767));
    const bool entered = DisplayHost::Get().EnterFullScreen(mWindow, w, h);
    if (entered) {
        gFullScreenState.mActive = true;
        gFullScreenState.mWindow = mWindow;
        gFullScreenState.mWidth = w;
        gFullScreenState.mHeight = h;
    }
    mFullScreen = true;  // set whether or not the switch succeeded
    // QDRect lists top, left, bottom, right, so height comes before width: a mode of 800 x 600
    // gives bottom 600 and right 800.
    mBounds = QDRect{0, 0, ToPortCoord(h), ToPortCoord(w)};
    return entered ? DD_OK : E_FAIL;
}

int32_t DIRECTDRAW2::RestoreDisplayMode()
{
    if (!gFullScreenState.mActive)
        return DD_OK;
    const bool left = DisplayHost::Get().LeaveFullScreen(gFullScreenState.mWindow);
    // Cleared even if the host failed to leave, so a second call returns DD_OK without trying
    // again.
    gFullScreenState = FullScreenState();
    return left ? DD_OK : E_FAIL;
}

int32_t DIRECTDRAW2::SetCooperativeLevel(HostWindow* window, uint32_t)
{
    // Full screen and exclusive would cover the display with the window;
    // entering full screen on the host already did that.
    if (window != nullptr && mWindow == nullptr)
        mWindow = window;
    return DD_OK;
}

int32_t DIRECTDRAW2::CreateSurface(DDSURFACEDESC* description, DIRECTDRAWSURFACE3** out, void*)
{
    DIRECTDRAWSURFACE3* surface = new DIRECTDRAWSURFACE3();
    *out = surface;
    // The surface edits its own copy below; the caller's description stays unchanged.
    surface->mDesc = *description;
    surface->mCaps = description->ddsCaps.dwCaps;

    uint32_t width = description->dwWidth;
    uint32_t height = description->dwHeight;
    // One missing side replaces both: 640 x 0 takes width and height from the window.
    if (width == 0 || height == 0) {
        // The front window's size, never more than the display's.
        int windowWidth = 0;
        int windowHeight = 0;
        HostWindow* front = mWindow != nullptr ? mWindow : g_ourWindow;
        DisplayHost::Get().GetDrawableSize(front, &windowWidth, &windowHeight);
        // After SetDisplayMode mBounds holds the requested mode, so a window 1024 wide in an 800 x
        // 600 mode gives 800.
        width = static_cast<uint32_t>(std::clamp(windowWidth, 0, static_cast<int>(mBounds.right)));
        height = static_cast<uint32_t>(std::clamp(windowHeight, 0, static_cast<int>(mBounds.bottom)));
    }
    surface->mDesc.dwWidth = width;
    surface->mDesc.dwHeight = height;
    // Four bytes a pixel; the cap keeps the product within int32_t, at most 0x7FFFFFFC.
    surface->mDesc.lPitch = static_cast<int32_t>(std::min<uint32_t>(width, 0x1FFFFFFF) * 4);

    if ((surface->mCaps & DDSCAPS_PRIMARYSURFACE) != 0) {
        // Set before CreatePrimary, which reads the window from this global, as does CreateFrame.
        g_ourWindow = description->lpSurface != nullptr ? static_cast<HostWindow*>(description->lpSurface)
                                                        : mWindow;
        const int32_t result = CreatePrimary(surface);
        if (result != DD_OK)
            return result;
    } else {
        surface->mPortRect = QDRect{0, 0, ToPortCoord(static_cast<int>(std::min<uint32_t>(height, 32767))),
                                    ToPortCoord(static_cast<int>(std::min<uint32_t>(width, 32767)))};
        // The cap keeps a huge unsigned size from turning negative in the cast; AllocatePixels
        // refuses any side above 32767.
        if (!surface->AllocatePixels(static_cast<int>(std::min<uint32_t>(width, 0x7FFFFFFF)),
                                     static_cast<int>(std::min<uint32_t>(height, 0x7FFFFFFF))))
            return DDERR_NOPIXELMEMORY;
        surface->CreateFrame(surface->mPortRect);
    }

    if ((description->ddsCaps.dwCaps & DDSCAPS_FLIP) != 0) {
        auto backBuffer = std::make_unique<DIRECTDRAWSURFACE3>();
        backBuffer->mPortRect = surface->mPortRect;
        // Copied after CreatePrimary, which may have changed the size, so both buffers match.
        backBuffer->mDesc = surface->mDesc;
        if (!backBuffer->AllocatePixels(static_cast<int>(surface->mDesc.dwWidth),
                                        static_cast<int>(surface->mDesc.dwHeight)))
            return DDERR_NOPIXELMEMORY;
        backBuffer->CreateFrame(backBuffer->mPortRect);
        // This flag sends the back buffer's blits and fills to the window's GL context instead of
        // to its pixel memory.
        backBuffer->mCaps = DDSCAPS_BACKBUFFER;
        // The front surface owns the back buffer; GetAttachedSurface only lends it.
        surface->mAttached = std::move(backBuffer);
        surface->mCaps |= DDSCAPS_FRONTBUFFER;
    }
    return DD_OK;
}

// The order matters: the host prepares the window for GL, the context is made and becomes current,
// and only then can GL state be set. The pixels and the frame come last, because CreateFrame picks
// up the context from g_DDraw.
int32_t DIRECTDRAW2::CreatePrimary(DIRECTDRAWSURFACE3* surface)
{
    HostWindow* window = g_ourWindow;
    DisplayHost& host = DisplayHost::Get();
    // What follows sets GL state and clears behind the device's back.
    IDirect3DDevice8::ForgetGLState();
    if (!host.SetupGL(window))
        return E_FAIL;

    int drawableWidth = 0;
    int drawableHeight = 0;
    host.GetDrawableSize(window, &drawableWidth, &drawableHeight);
    // In full screen the picture keeps the requested size; in a window it
    // is the size asked for, else the window's size now. Either way it is
    // scaled into whatever the window is when shown, as the desktop may
    // resize it.
    int portWidth = mFullScreen ? mBounds.right : static_cast<int>(std::min<uint32_t>(surface->mDesc.dwWidth, 32767));
    int portHeight =
        mFullScreen ? mBounds.bottom : static_cast<int>(std::min<uint32_t>(surface->mDesc.dwHeight, 32767));
    // If either side is missing, both come from the drawable, so the two always belong together.
    if (portWidth <= 0 || portHeight <= 0) {
        portWidth = drawableWidth;
        portHeight = drawableHeight;
    }

    mContext = std::make_unique<EmulatedGLContext>(window);
    // The origin is the top-left corner with y growing downwards, matching the port rectangles
    // that blits use as vertices.
    mContext->SetOrtho(0, portWidth, portHeight, 0, -1, 1);
    if (!mContext->MakeCurrent())
        return E_FAIL;
    mContext->FitPicture(portWidth, portHeight);
    // Decides whether PresentStretched may use the picture scaler in place of a GL quad.
    mSoftwareGL = IsSoftwareRasterizer(CurrentGLRenderer());

    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glEnable(GL_BLEND);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // Shows black at once, before any frame is drawn.
    glClear(GL_COLOR_BUFFER_BIT);
    mContext->SwapBuffers();
    glShadeModel(GL_SMOOTH);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    // Surfaces use rectangle textures, whose coordinates count texels rather than running from 0
    // to 1.
    glEnable(GL_TEXTURE_RECTANGLE_ARB);
    // Source alpha blending is the resting state: a present turns blending off for its quad and
    // back on afterwards.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    surface->mCaps |= DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER;
    surface->mPortRect = QDRect{0, 0, ToPortCoord(portHeight), ToPortCoord(portWidth)};
    // The description takes the final picture size, since uploads and the back buffer take their
    // dimensions from it.
    surface->mDesc.dwWidth = static_cast<uint32_t>(portWidth);
    surface->mDesc.dwHeight = static_cast<uint32_t>(portHeight);
    surface->mDesc.lPitch = portWidth * 4;
    if (!surface->AllocatePixels(portWidth, portHeight))
        return DDERR_NOPIXELMEMORY;
    surface->CreateFrame(surface->mPortRect);
    return DD_OK;
}

int32_t DIRECTDRAW2::GetMonitorFrequency(uint32_t* rate)
{
    // A local value keeps *rate untouched when the host has no answer.
    uint32_t value = 0;
    if (!DisplayHost::Get().GetRefreshRate(&value))
        return E_FAIL;
    *rate = value;
    return DD_OK;
}

int32_t DIRECTDRAW2::WaitForVerticalBlank(uint32_t, void*)
{
    // Returns at once without waiting, so callers cannot pace themselves by it.
    return DD_OK;
}

int32_t DIRECTDRAW2::FlipToGDISurface()
{
    return DD_OK;
}

int32_t DIRECTDRAW2::CreatePalette(uint32_t, void*, void** out, void*)
{
    DisplayHost::Get().DebuggerBreak();
    // Cleared so that a caller ignoring the result does not use a stale pointer.
    if (out != nullptr)
        *out = nullptr;
    return E_FAIL;
}

} // namespace Talvo
