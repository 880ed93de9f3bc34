#pragma once
#include "talvoappframework/platform/DDrawTypes.h"

#include <cstdint>
#include <memory>

namespace Talvo {

class DIRECTDRAWSURFACE3;
class EmulatedGLContext;
class HostWindow;
class PictureScaler;

/// A rectangle as the host's drawing ports keep it.
struct QDRect {
    int16_t top = 0;
    int16_t left = 0;
    int16_t bottom = 0;
    int16_t right = 0;
};

/// The process-wide full-screen state: set while a window is full screen,
/// outlasting display objects; the rendering device's reset shares it.
struct FullScreenState {
    bool        mActive = false;
    HostWindow* mWindow = nullptr;  // borrowed
    int         mWidth = 0;         // the picture's size
    int         mHeight = 0;
};

/// The display object of the DirectDraw-style interface: display modes and
/// surfaces. One window; its GL context is made with the primary surface.
class DIRECTDRAW2 {
public:
    /// Made for the window it will show: full screen needs one to act on.
    explicit DIRECTDRAW2(HostWindow* window);
    ~DIRECTDRAW2();

    DIRECTDRAW2(const DIRECTDRAW2&) = delete;
    DIRECTDRAW2& operator=(const DIRECTDRAW2&) = delete;

    int32_t SetDisplayMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel, uint32_t refreshRate,
                           uint32_t flags);
    /// Leaves full screen; acts on the process-wide state only.
    static int32_t RestoreDisplayMode();
    int32_t SetCooperativeLevel(HostWindow* window, uint32_t flags);
    /// *out receives the surface at once, even when creation then fails; the
    /// caller owns it either way.
    int32_t CreateSurface(DDSURFACEDESC* description, DIRECTDRAWSURFACE3** out, void* reserved);
    int32_t GetMonitorFrequency(uint32_t* rate);
    int32_t WaitForVerticalBlank(uint32_t flags, void* event);
    int32_t FlipToGDISurface();
    /// Palettes are not supported: E_FAIL.
    int32_t CreatePalette(uint32_t flags, void* entries, void** out, void* reserved);

    bool IsFullScreen() const { return mFullScreen; }
    const QDRect& GetBounds() const { return mBounds; }
    EmulatedGLContext* GetContext() const { return mContext.get(); }
    HostWindow* GetWindow() const { return mWindow; }

    /// The stretch a present that enlarges the picture uses where GL is a
    /// software rasteriser; null leaves it to GL's filtered quad. Borrowed:
    /// the caller keeps it alive while this object lives.
    void SetPictureScaler(PictureScaler* scaler) { mScaler = scaler; }
    /// True when the window's GL rasterises on the processor; known once
    /// the primary is made.
    bool IsSoftwareGL() const { return mSoftwareGL; }

    static FullScreenState& GetFullScreenState();

private:
    friend class DIRECTDRAWSURFACE3;

    int32_t CreatePrimary(DIRECTDRAWSURFACE3* surface);
    /// Deletes the scaled frame's texture; the primary's release calls it,
    /// while the window's context is still there.
    void    DropScaledFrame();

    uint32_t                           mDisplayId = 0;
    bool                               mFullScreen = false;
    QDRect                             mBounds;
    std::unique_ptr<EmulatedGLContext> mContext;
    HostWindow*                        mWindow;  // borrowed
    PictureScaler*                     mScaler = nullptr;  // borrowed
    bool                               mSoftwareGL = false;
    // The scaled frame a stretched present copies onto the window.
    uint32_t                           mScaledTexture = 0;
    void*                              mScaledTextureContext = nullptr;  // the host GL context it was made in
    int                                mScaledWidth = 0;
    int                                mScaledHeight = 0;
};

/// The current display object, set by its constructor.
extern DIRECTDRAW2* g_DDraw;
/// The window of the primary surface, set when the primary is made.
extern HostWindow* g_ourWindow;

} // namespace Talvo
