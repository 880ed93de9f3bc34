#pragma once
#include "talvoappframework/CritSect.h"     // mCritSect is held by value
#include "talvoappframework/NativeDisplay.h"
#include "talvoappframework/TRect.h"

#include <set>
#include <string>

namespace Talvo {

class DDImage;
class Image;
class MemoryImage;
class TalvoAppBase;

/// The display. This body keeps the real interface but does not yet open
/// surfaces or draw: Init records its arguments and succeeds.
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

    int   Init(void* window, bool isWindowed);
    void  Cleanup();
    bool  Redraw(TRect<int>* rect);
    Image* GetScreenImage();
    void  Remove3DData(MemoryImage* image);
    void  AddDDImage(DDImage* image);
    void  RemoveDDImage(DDImage* image);
    /// Copies the logical screen as last drawn into `into` (logical size);
    /// false when there is nothing to read. Screenshots read it. The 3-D
    /// renderer fills this in: it reads the frame with glReadPixels before
    /// the swap, since the memory surface is never presented in 3-D.
    /// Until then the screen image's own pixels are the frame.
    bool  CaptureScreen(MemoryImage* into);

    static std::string ResultToString(int result);

    TalvoAppBase*     mApp;                // borrowed
    bool              mIs3D = false;
    CritSect          mCritSect;           // also guards the application's image tables
    bool              mInRedraw = false;
    int               mWidth = 0;          // logical size, taken from the application
    int               mHeight = 0;
    TRect<int>        mPresentRect;        // where the screen goes in the window, window pixels
    int               mFullScreenDepth = 16;
    unsigned          mRefreshRate = 60;
    unsigned          mMsPerFrame = 16;
    bool              mInitialized = false;
    void*             mWindow = nullptr;
    bool              mIsWindowed = true;
    DDImage*          mScreenImage = nullptr;  // owned
    std::set<DDImage*> mDDImageSet;        // not owned
    int               mInitCount = 0;
    std::string       mErrorString;
};

} // namespace Talvo
