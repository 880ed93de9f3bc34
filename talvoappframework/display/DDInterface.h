#pragma once
#include "talvoappframework/core/CritSect.h"     // mCritSect is held by value
#include "talvoappframework/display/NativeDisplay.h"
#include "talvoappframework/core/Ratio.h"
#include "talvoappframework/core/TRect.h"
#include "talvoappframework/platform/DDrawTypes.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Talvo {

class D3DInterface;
class DDImage;
class DIRECTDRAW2;
class DIRECTDRAWSURFACE3;
class Image;
class MemoryImage;
class PresentScaler;
class TalvoAppBase;

/// Set by every CreateSurface: the screen's channels lie blue below green
/// below red, so the direct-surface blitters may take their fast path.
extern bool gOptimizeSoftwareDrawing;

/// The display: turns the application's window into a screen, windowed or
/// full screen, through the emulated display object and surfaces, and puts
/// each finished frame on it, through the hardware renderer while 3-D is on.
/// The host's own cursor is shown, so the software cursor stays idle.
class DDInterface : public NativeDisplay {
public:
    enum {
        RESULT_OK = 0,
        RESULT_FAIL = 1,
        RESULT_DD_CREATE_FAIL = 2,
        RESULT_SURFACE_FAIL = 3,
        RESULT_EXCLUSIVE_FAIL = 4,
        RESULT_DISPCHANGE_FAIL = 5,
        RESULT_INVALID_COLORDEPTH = 6,
        RESULT_3D_FAIL = 7
    };

    explicit DDInterface(TalvoAppBase* app);
    ~DDInterface() override;

    DDInterface(const DDInterface&) = delete;
    DDInterface& operator=(const DDInterface&) = delete;

    /// window is the application's HWND.
    int   Init(void* window, bool isWindowed);
    void  Cleanup();
    /// Presents the frame; false when nothing was presented or it failed.
    bool  Redraw(TRect<int>* rect);
    int32_t CreateSurface(DDSURFACEDESC2* description, DIRECTDRAWSURFACE3** out, void* reserved);
    void  ClearSurface(DIRECTDRAWSURFACE3* surface);
    void  SetVideoOnlyDraw(bool videoOnly);
    Image* GetScreenImage();
    void  Remove3DData(MemoryImage* image);
    void  AddDDImage(DDImage* image);
    void  RemoveDDImage(DDImage* image);
    /// The host's cursor is shown: the image is kept, never drawn.
    bool  SetCursorImage(Image* image);
    void  SetCursorPos(int x, int y);
    /// False for a success code; else records "operation: error name".
    bool  GotDXError(int32_t result, const char* operation);
    bool  Do3DTest(void* window);
    /// Copies the logical screen as last drawn into `into` (logical size);
    /// false when there is nothing to read. Screenshots read it. In 2-D the
    /// screen image's own pixels are the frame. While the screen image draws
    /// on the renderer its memory surface is never presented, so the frame is
    /// the one RequestCapture asked the next present to read from the back
    /// buffer; it is handed out once.
    bool  CaptureScreen(MemoryImage* into);
    /// In 3-D, makes the next Redraw read the frame before its swap.
    void  RequestCapture();

    static std::string ResultToString(int result);

    TalvoAppBase*       mApp;                         // borrowed
    D3DInterface*       mD3DInterface;                // owned
    bool                mIs3D = false;
    CritSect            mCritSect;                    // also guards the application's image tables
    bool                mInRedraw = false;
    DIRECTDRAW2*        mDirectDraw = nullptr;        // owned
    DIRECTDRAWSURFACE3* mPrimarySurface = nullptr;    // owned
    DIRECTDRAWSURFACE3* mSecondarySurface = nullptr;  // the primary's back buffer in full screen, else owned
    DIRECTDRAWSURFACE3* mDrawSurface = nullptr;       // owned
    int                 mWidth = 0;                   // logical size, taken from the application
    int                 mHeight = 0;
    Ratio               mAspect;
    int                 mDesktopWidth = 0;
    int                 mDesktopHeight = 0;
    Ratio               mDesktopAspect;
    bool                mIsAspectFitted = false;
    int                 mDisplayWidth = 0;
    int                 mDisplayHeight = 0;
    Ratio               mDisplayAspect;
    TRect<int>          mPresentRect;                 // where the screen goes in the window
    int                 mFullScreenDepth = 16;
    unsigned            mRefreshRate = 60;
    unsigned            mMsPerFrame = 16;
    std::vector<int>    mRedAddClamp;                 // saturating-add tables, 2·max + 1 entries
    std::vector<int>    mGreenAddClamp;
    std::vector<int>    mBlueAddClamp;
    int                 mChannelToNative[3][256] = {};
    bool                mInitialized = false;
    void*               mWindow = nullptr;
    bool                mIsWindowed = true;
    DDImage*            mScreenImage = nullptr;       // owned
    std::set<DDImage*>  mDDImageSet;                  // not owned
    bool                mVideoOnlyDraw = false;
    int                 mInitCount = 0;
    int                 mCursorX = 0;
    int                 mCursorY = 0;
    Image*              mCursorImage = nullptr;       // borrowed
    std::string         mErrorString;
    std::unique_ptr<PresentScaler> mPresentScaler;    // lent to each display object; null without an application

private:
    void ReleaseSurface(DIRECTDRAWSURFACE3*& surface, bool owned);
    /// Makes mDrawSurface at the logical size; false (error recorded under
    /// `operation`) when that fails.
    bool CreateDrawSurface(const char* operation);
    void DerivePixelFormat(const DDSURFACEDESC& desc);

    bool mSecondaryOwned = false;  // false while it is the primary's back buffer
    bool mCaptureRequested = false;
    std::vector<uint32_t> mCapturedFrame;  // the 3-D frame read before the swap, logical size
};

} // namespace Talvo
