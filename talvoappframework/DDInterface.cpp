/*
 * Records the window, mode and logical size of a display and gives read access to its screen
 * image, without drawing anything itself. Init takes the size from the application, and Cleanup
 * only drops the initialized flag, so the recorded values outlive it. The image set and screen
 * reads are guarded by mCritSect.
 */
#include "talvoappframework/DDInterface.h"

#include "talvoappframework/AutoCrit.h"
#include "talvoappframework/DDImage.h"
#include "talvoappframework/TalvoAppBase.h"

namespace Talvo {

DDInterface::DDInterface(TalvoAppBase* app) : mApp(app) {}

DDInterface::~DDInterface()
{
    Cleanup();
}

int DDInterface::Init(void* window, bool isWindowed)
{
    AutoCrit lock(mCritSect);
    mWindow = window;
    mIsWindowed = isWindowed;
    if (mApp != nullptr) {
        mWidth = mApp->mWidth;
        mHeight = mApp->mHeight;
    }
    // With a null application the sizes keep their earlier values, 0 by 0 on a first call, and the
    // rectangle follows them.
    mPresentRect = TRect<int>(0, 0, mWidth, mHeight);
    mInitialized = true;
    ++mInitCount;
    return RESULT_OK;
}

void DDInterface::Cleanup()
{
    AutoCrit lock(mCritSect);
    mInitialized = false;
}

bool DDInterface::Redraw(TRect<int>*)
{
    return false;
}

Image* DDInterface::GetScreenImage()
{
    return nullptr;
}

void DDInterface::Remove3DData(MemoryImage*) {}

void DDInterface::AddDDImage(DDImage* image)
{
    AutoCrit lock(mCritSect);
    // Being a set, it keeps one entry for an image added twice, so a single removal is enough.
    mDDImageSet.insert(image);
}

void DDInterface::RemoveDDImage(DDImage* image)
{
    AutoCrit lock(mCritSect);
    mDDImageSet.erase(image);
}

bool DDInterface::CaptureScreen(MemoryImage* into)
{
    AutoCrit lock(mCritSect);
    if (into == nullptr || mScreenImage == nullptr || mScreenImage->mWidth <= 0 || mScreenImage->mHeight <= 0)
        return false;
    const uint32_t* bits = mScreenImage->GetBits();
    if (bits == nullptr)
        return false;
    // The lock is still held here, so the pixels and the size passed with them belong to the same
    // state.
    into->SetBits(bits, mScreenImage->mWidth, mScreenImage->mHeight, false);
    return true;
}

std::string DDInterface::ResultToString(int result)
{
    switch (result) {
    case RESULT_OK: return "RESULT_OK";
    case RESULT_FAIL: return "RESULT_FAIL";
    case RESULT_DD_CREATE_FAIL: return "RESULT_DD_CREATE_FAIL";
    case RESULT_SURFACE_FAIL: return "RESULT_SURFACE_FAIL";
    case RESULT_EXCLUSIVE_FAIL: return "RESULT_EXCLUSIVE_FAIL";
    case RESULT_DISPCHANGE_FAIL: return "RESULT_DISPCHANGE_FAIL";
    case RESULT_INVALID_COLORDEPTH: return "RESULT_INVALID_COLORDEPTH";
    default: return "RESULT_UNKNOWN";  // RESULT_3D_FAIL has no name of its own
    }
}

} // namespace Talvo
