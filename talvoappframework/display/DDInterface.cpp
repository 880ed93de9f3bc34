/*
 * Turns the application's window into a screen and puts finished frames on it. Init tears down the
 * previous state, builds a new display object and its surfaces, derives the channel tables from
 * the primary's pixel format, wraps a surface as the screen image and, with mIs3D set, starts the
 * hardware renderer last. Redraw then either presents the renderer's device or copies the draw
 * surface towards the primary, and it refuses to run until an Init has succeeded. Init holds
 * mCritSect while calling Cleanup, CreateSurface and SetVideoOnlyDraw, which take it again, so the
 * lock has to be re-entrant.
 */
#include "talvoappframework/display/DDInterface.h"

#include "talvoappframework/core/AutoCrit.h"
#include "talvoappframework/display/D3DInterface.h"
#include "talvoappframework/graphics/DDImage.h"
#include "talvoappframework/display/DirectXErrorString.h"
#include "talvoappframework/display/PresentScaler.h"
#include "talvoappframework/app/TalvoAppBase.h"
#include "talvoappframework/platform/DIRECTDRAW2.h"
#include "talvoappframework/platform/DIRECTDRAWSURFACE3.h"
#include "talvoappframework/platform/DisplayHost.h"
#include "talvoappframework/platform/HostWindow.h"
#include "talvoappframework/platform/IDirect3DDevice8.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Talvo {

bool gOptimizeSoftwareDrawing = false;

namespace {

// Gives the position of the mask's lowest set bit, or -1 for an empty mask: 0xF800 gives 11.
int LowestSetBit(uint32_t mask)
{
    for (int i = 0; i < 32; ++i)
        if ((mask >> i) & 1u)
            return i;
    return -1;
}

// Measures from shift up to the mask's highest set bit, so a gap inside the mask still counts as
// width. For 0x07E0 and shift 5 the shifted mask is 0x3F, its last non-zero step is i = 5, and the
// width is 6. An empty mask gives 0.
int ChannelWidth(uint32_t mask, int shift)
{
    int width = 0;
    // Stopping at bit 31 keeps the shift count below the width of the type; a shift by 32 or more
    // is undefined.
    for (int i = 0; i < 32 && shift + i <= 31; ++i)
        if ((mask >> (shift + i)) != 0)
            width = i + 1;
    return width;
}

// Lets two channel values be added and saturated by one lookup. Each is at most max, so their sum
// is at most 2·max and stays inside the table. With 5 bits max is 31, the table has 63 entries,
// and 20 + 20 reads entry 40, which holds 31. Zero bits give a single entry of 0.
std::vector<int> AddClampTable(int bits)
{
    // The clamp keeps the shift valid and limits the table to 131071 entries, whatever width the
    // masks produce.
    const int max = (1 << std::clamp(bits, 0, 16)) - 1;
    std::vector<int> table(static_cast<size_t>(2 * max + 1));
    for (int i = 0; i < 2 * max + 1; ++i)
        table[static_cast<size_t>(i)] = std::min(i, max);
    return table;
}

} // namespace

DDInterface::DDInterface(TalvoAppBase* app) : mApp(app), mD3DInterface(new D3DInterface())
{
    if (app != nullptr)
        mPresentScaler = std::make_unique<PresentScaler>();
}

DDInterface::~DDInterface()
{
    mPresentScaler.reset();
    // Must run while mD3DInterface and mDirectDraw still exist: it calls into the first and
    // releases surfaces made by the second.
    Cleanup();
    delete mD3DInterface;
    mD3DInterface = nullptr;
    delete mDirectDraw;
    mDirectDraw = nullptr;
}

// Release alone does not free the object, so owned surfaces are deleted as well. A borrowed one is
// only released and forgotten. The reference parameter clears the caller's own field, which makes
// a second call harmless.
void DDInterface::ReleaseSurface(DIRECTDRAWSURFACE3*& surface, bool owned)
{
    if (surface == nullptr)
        return;
    surface->Release();
    if (owned)
        delete surface;
    surface = nullptr;
}

// Takes everything down in order of dependence: the renderer borrows the display object and draw
// surface, the screen image refers to a surface, and the full-screen back buffer goes with the
// primary, so the primary is last. mDirectDraw survives; Init and the destructor delete it.
// Repeated calls are fine, as each pointer is nulled.
void DDInterface::Cleanup()
{
    AutoCrit lock(mCritSect);
    mInitialized = false;
    if (mD3DInterface != nullptr)
        mD3DInterface->Cleanup();
    delete mScreenImage;
    mScreenImage = nullptr;
    ReleaseSurface(mDrawSurface, true);
    ReleaseSurface(mSecondarySurface, mSecondaryOwned);
    mSecondaryOwned = false;
    ReleaseSurface(mPrimarySurface, true);  // deletes its back buffer too
}

// Creates a surface and accepts it only if the screen's format is 16 or 32 bits per pixel. On any
// failure *out is null and the caller has nothing to free.
int32_t DDInterface::CreateSurface(DDSURFACEDESC2* description, DIRECTDRAWSURFACE3** out, void*)
{
    AutoCrit lock(mCritSect);
    DIRECTDRAWSURFACE3* surface = nullptr;
    const int32_t result = mDirectDraw != nullptr ? mDirectDraw->CreateSurface(description, &surface, nullptr) : E_FAIL;
    if (result != DD_OK) {
        // The emulation hands out what it half made; nothing keeps it.
        delete surface;
        *out = nullptr;
        return result;
    }
    *out = surface;
    // The format examined is the primary's, even when another surface is being made; the new
    // surface stands in only while there is no primary.
    DIRECTDRAWSURFACE3* primary = mPrimarySurface != nullptr ? mPrimarySurface : surface;
    DDSURFACEDESC format;
    primary->GetSurfaceDesc(&format);
    const DDPIXELFORMAT& pf = format.ddpfPixelFormat;
    // Channel masks do not overlap, so comparing them as numbers compares their positions: 0x001F
    // < 0x07E0 < 0xF800 sets the flag, while a layout with red lowest clears it.
    gOptimizeSoftwareDrawing = pf.dwBBitMask < pf.dwGBitMask && pf.dwGBitMask < pf.dwRBitMask;
    if (pf.dwRGBBitCount != 16 && pf.dwRGBBitCount != 32) {
        surface->Release();
        delete surface;
        *out = nullptr;
        return DDERR_INVALIDPIXELFORMAT;
    }
    return DD_OK;
}

void DDInterface::ClearSurface(DIRECTDRAWSURFACE3* surface)
{
    if (surface == nullptr)
        return;
    DDSURFACEDESC desc;
    if (surface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr) != DD_OK)
        return;
    uint8_t* row = static_cast<uint8_t*>(desc.lpSurface);
    // Steps by the pitch but clears only the visible pixels, since rows may be longer than the
    // picture: 640 pixels at 16 bits clear 1280 bytes per row.
    for (uint32_t y = 0; row != nullptr && y < desc.dwHeight; ++y, row += desc.lPitch)
        std::memset(row, 0, static_cast<size_t>(desc.dwWidth) * (desc.ddpfPixelFormat.dwRGBBitCount / 8));
    surface->Unlock(nullptr);
}

// Only negative codes are failures. Returning true for them lets callers bail out in the same
// condition; the text replaces any earlier one and is cut at 255 characters.
bool DDInterface::GotDXError(int32_t result, const char* operation)
{
    if (result >= 0)
        return false;
    char text[256];
    std::snprintf(text, sizeof(text), "%s: %s", operation, GetDirectXErrorString(result).c_str());
    mErrorString = text;
    return true;
}

bool DDInterface::Do3DTest(void*)
{
    return false;
}

// Fills the shifts, widths, conversion tables and clamp tables from one surface description. The
// width depends on the shift, and the clamp tables on the widths, so the order matters.
void DDInterface::DerivePixelFormat(const DDSURFACEDESC& desc)
{
    const DDPIXELFORMAT& pf = desc.ddpfPixelFormat;
    mPixelBits = static_cast<int32_t>(pf.dwRGBBitCount);
    mRedMask = pf.dwRBitMask;
    mGreenMask = pf.dwGBitMask;
    mBlueMask = pf.dwBBitMask;
    const uint32_t masks[3] = {mRedMask, mGreenMask, mBlueMask};
    int32_t* shifts[3] = {&mRedShift, &mGreenShift, &mBlueShift};
    int32_t* widths[3] = {&mRedBits, &mGreenBits, &mBlueBits};
    for (int c = 0; c < 3; ++c) {
        const int shift = LowestSetBit(masks[c]);
        // An empty mask yields -1, which would be an invalid shift count below, so the previous
        // shift is kept.
        if (shift >= 0)
            *shifts[c] = shift;
        *widths[c] = ChannelWidth(masks[c], *shifts[c]);
        // Scales 0..255 to the channel already in its native position, so three lookups can be
        // combined into a pixel. For mask 0xF800 and v = 128, 63488 · 128 / 255 is 31868 (0x7C7C),
        // and masking leaves 0x7800, which is 15 of 31. The product is 64-bit because a mask in
        // the top byte would overflow 32 bits.
        for (uint32_t v = 0; v < 256; ++v)
            mChannelToNative[c][v] =
                static_cast<int>(static_cast<uint32_t>((static_cast<uint64_t>(masks[c]) * v / 255)) & masks[c]);
    }
    mRedAddClamp = AddClampTable(mRedBits);
    mGreenAddClamp = AddClampTable(mGreenBits);
    mBlueAddClamp = AddClampTable(mBlueBits);
}

// Builds the display from scratch and returns a RESULT_ code. mInitialized is set only at the very
// end, so after any early return Redraw presents nothing; what was already made stays until the
// next Cleanup.
int DDInterface::Init(void* window, bool isWindowed)
{
    AutoCrit lock(mCritSect);
    mInitialized = false;
    if (isWindowed)
        DIRECTDRAW2::RestoreDisplayMode();

    // The old surfaces have to go before the display object that created them is deleted below.
    Cleanup();
    HostWindow* hostWindow = static_cast<HostWindow*>(window);
    delete mDirectDraw;
    mDirectDraw = new DIRECTDRAW2(hostWindow);
    mDirectDraw->SetPictureScaler(mPresentScaler.get());

    mWindow = window;
    if (mApp != nullptr) {
        mWidth = mApp->mWidth;
        mHeight = mApp->mHeight;
        mFullScreenDepth = mApp->mFullScreenDepth;
    }
    // A ratio is set only from positive sizes; otherwise the earlier one stays.
    if (mWidth > 0 && mHeight > 0)
        mAspect.Set(mWidth, mHeight);
    if (DisplayHost::Get().GetDisplaySize(&mDesktopWidth, &mDesktopHeight) && mDesktopWidth > 0 && mDesktopHeight > 0)
        mDesktopAspect.Set(mDesktopWidth, mDesktopHeight);
    mDisplayWidth = mWidth;
    mDisplayHeight = mHeight;
    mDisplayAspect = mAspect;
    mPresentRect = TRect<int>(0, 0, mWidth, mHeight);
    if (mApp != nullptr)
        mApp->mScreenBounds = mPresentRect;
    mIsWindowed = isWindowed;
    mIsAspectFitted = false;

    const uint32_t caps3D = mIs3D ? DDSCAPS_3DDEVICE : 0;
    int32_t result = DD_OK;
    if (isWindowed) {
        // The application has placed the window already (below the menu
        // bar); moving it again here would undo that.
        mDirectDraw->SetCooperativeLevel(hostWindow, DDSCL_NORMAL);

        // The picture's size: the desktop may have made the window another.
        DDSURFACEDESC2 primary;
        primary.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        primary.dwWidth = static_cast<uint32_t>(mWidth);
        primary.dwHeight = static_cast<uint32_t>(mHeight);
        primary.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | caps3D;
        primary.dwBackBufferCount = 1;
        primary.lpSurface = hostWindow;
        result = CreateSurface(&primary, &mPrimarySurface, nullptr);
        // Tested before GotDXError so that an unsupported depth gets its own result code;
        // mErrorString is not touched on this path.
        if (result == DDERR_INVALIDPIXELFORMAT)
            return RESULT_INVALID_COLORDEPTH;
        if (GotDXError(result, "CreateSurface Windowed Primary"))
            return RESULT_SURFACE_FAIL;

        if (!CreateDrawSurface("CreateSurface Windowed DrawSurface"))
            return RESULT_SURFACE_FAIL;
    } else {
        // The mode is set first but its result is judged after the cooperative level, so when both
        // fail the caller sees RESULT_EXCLUSIVE_FAIL.
        const int32_t modeResult = mDirectDraw->SetDisplayMode(static_cast<uint32_t>(mWidth),
                                                               static_cast<uint32_t>(mHeight),
                                                               static_cast<uint32_t>(mFullScreenDepth), 0, 0);
        if (GotDXError(mDirectDraw->SetCooperativeLevel(hostWindow, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE),
                       "SetCooperativeLevel FullScreen"))
            return RESULT_EXCLUSIVE_FAIL;
        if (GotDXError(modeResult, "SetDisplayMode FullScreen"))
            return RESULT_DISPCHANGE_FAIL;

        DDSURFACEDESC2 primary;
        primary.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        primary.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | caps3D;
        primary.dwBackBufferCount = 1;
        primary.lpSurface = hostWindow;
        if (GotDXError(CreateSurface(&primary, &mPrimarySurface, nullptr), "CreateSurface FullScreen Primary") ||
            mPrimarySurface == nullptr)
            return RESULT_SURFACE_FAIL;

        DDSCAPS backCaps;
        backCaps.dwCaps = DDSCAPS_BACKBUFFER;
        if (GotDXError(mPrimarySurface->GetAttachedSurface(&backCaps, &mSecondarySurface), "GetAttachedSurface"))
            return RESULT_SURFACE_FAIL;
        // The back buffer belongs to the primary; marking it owned would delete it twice in
        // Cleanup.
        mSecondaryOwned = false;

        if (!CreateDrawSurface("CreateSurface FullScreen DrawSurface"))
            return RESULT_SURFACE_FAIL;
        if (mApp != nullptr && !mApp->mUsePageFlip)
            mDirectDraw->FlipToGDISurface();
    }

    // The rate is compared unsigned: an unknown or odd rate becomes 60 or
    // 100 and the application stops pacing by the display.
    bool unusable = false;
    uint32_t rate = 0;
    if (mDirectDraw->GetMonitorFrequency(&rate) != DD_OK || rate <= 59) {
        rate = 60;
        unusable = true;
    } else if (rate > 100) {
        rate = 100;
        unusable = true;
    }
    mRefreshRate = rate;
    // The limits above keep the divisor within 60..100, so a frame lasts 10 to 16 whole
    // milliseconds: 75 Hz gives 13.
    mMsPerFrame = 1000 / mRefreshRate;
    if (unusable && mApp != nullptr)
        mApp->mDisplayPacingBroken = true;

    if (mPrimarySurface != nullptr) {
        DDSURFACEDESC format;
        mPrimarySurface->GetSurfaceDesc(&format);
        if (format.ddpfPixelFormat.dwRGBBitCount != 16 && format.ddpfPixelFormat.dwRGBBitCount != 32)
            return RESULT_INVALID_COLORDEPTH;
        DerivePixelFormat(format);
    }

    // Needs mDrawSurface, which the new screen image is set on. In a window it also creates the
    // secondary surface, since only full screen has a back buffer by now.
    SetVideoOnlyDraw(false);

    // Comes last because the renderer borrows the display object and draw surface made above.
    if (mIs3D && !mD3DInterface->InitFromDDInterface(this)) {
        mErrorString = "3D init error: " + D3DInterface::mErrorString;
        return RESULT_3D_FAIL;
    }
    ++mInitCount;
    mInitialized = true;
    return RESULT_OK;
}

bool DDInterface::CreateDrawSurface(const char* operation)
{
    // The hardware renderer draws into video memory, the software blitters
    // into system memory; windowed and full screen alike.
    DDSURFACEDESC2 draw;
    draw.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    draw.ddsCaps.dwCaps = mIs3D ? (DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY | DDSCAPS_3DDEVICE)
                                : (DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
    draw.dwWidth = static_cast<uint32_t>(mWidth);
    draw.dwHeight = static_cast<uint32_t>(mHeight);
    return !GotDXError(CreateSurface(&draw, &mDrawSurface, nullptr), operation);
}

// Chooses the surface the screen image draws on: the secondary for video-only drawing, else the
// draw surface. If a missing secondary can't be created, it falls back to the draw surface.
void DDInterface::SetVideoOnlyDraw(bool videoOnly)
{
    AutoCrit lock(mCritSect);
    mVideoOnlyDraw = videoOnly;
    if (mSecondarySurface == nullptr) {
        DDSURFACEDESC2 desc;
        desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
        desc.ddsCaps.dwCaps = DDSCAPS_VIDEOMEMORY;
        desc.dwWidth = static_cast<uint32_t>(mWidth);
        desc.dwHeight = static_cast<uint32_t>(mHeight);
        if (CreateSurface(&desc, &mSecondarySurface, nullptr) != DD_OK)
            mVideoOnlyDraw = false;
        else
            mSecondaryOwned = true;
    }
    // The screen image is replaced on each call, so a pointer obtained earlier from GetScreenImage
    // is dangling afterwards.
    delete mScreenImage;
    mScreenImage = new DDImage(this);
    mScreenImage->SetSurface(mVideoOnlyDraw ? mSecondarySurface : mDrawSurface);
    mScreenImage->mLockDisabled = mVideoOnlyDraw;
    mScreenImage->mInVideoMemory = mVideoOnlyDraw;
    mScreenImage->SetImageMode(false, false);
}

bool DDInterface::Redraw(TRect<int>* rect)
{
    AutoCrit lock(mCritSect);
    if (!mInitialized)
        return false;
    mInRedraw = true;

    if (mIs3D) {
        if (!D3DInterface::mErrorString.empty()) {
            // The application re-initialises the display without 3-D.
            mInRedraw = false;
            mIs3D = false;
            return false;
        }
        mD3DInterface->Flush();
        if (mD3DInterface->mDevice != nullptr) {
            if (mCaptureRequested) {
                // After the swap the back buffer's contents are undefined.
                mCaptureRequested = false;
                if (!mD3DInterface->mDevice->ReadBackBuffer(mWidth, mHeight, &mCapturedFrame))
                    mCapturedFrame.clear();
            }
            mD3DInterface->mDevice->Present(nullptr, nullptr, nullptr, nullptr);
        }
        return true;
    }

    TRect<int> destRect = mPresentRect;
    TRect<int> srcRect(0, 0, mWidth, mHeight);
    // A partial update uses the same rectangle on both sides, which only holds while the picture
    // isn't fitted to another aspect; otherwise the whole screen is copied.
    if (rect != nullptr && !mIsAspectFitted) {
        destRect = *rect;
        srcRect = *rect;
    }
    // The blit takes edges, not sizes: x = 10 with width 20 becomes left 10, right 30.
    const DDRECT dest{destRect.mX, destRect.mY, destRect.mX + destRect.mWidth, destRect.mY + destRect.mHeight};
    const DDRECT src{srcRect.mX, srcRect.mY, srcRect.mX + srcRect.mWidth, srcRect.mY + srcRect.mHeight};
    DDSURFACEDESC desc;
    // Locking and unlocking marks the draw surface changed for the upload.
    mDrawSurface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr);
    mDrawSurface->Unlock(nullptr);
    DDBLTFX effects;

    if (mIsWindowed) {
        const int32_t result = mPrimarySurface->Blt(&dest, mDrawSurface, &src, DDBLT_WAIT, &effects);
        mInRedraw = false;
        return !GotDXError(result, "Redraw Windowed");
    }
    if (mApp != nullptr && !mApp->mUsePageFlip) {
        const int32_t result = mPrimarySurface->Blt(&dest, mDrawSurface, &src, DDBLT_WAIT, &effects);
        mInRedraw = false;
        return !GotDXError(result, "Redraw FullScreen Blt");
    }
    // With video-only drawing the frame is already in the secondary surface, and this copy would
    // overwrite it with the draw surface.
    if (!mVideoOnlyDraw && mSecondarySurface != nullptr)
        mSecondarySurface->Blt(&dest, mDrawSurface, &src, DDBLT_WAIT, &effects);
    const int32_t result = mPrimarySurface->Flip(nullptr, DDBLT_WAIT);
    mInRedraw = false;
    return !GotDXError(result, "Redraw FullScreen Flip");
}

Image* DDInterface::GetScreenImage()
{
    return mScreenImage;
}

void DDInterface::Remove3DData(MemoryImage* image)
{
    if (mD3DInterface != nullptr)
        mD3DInterface->RemoveMemoryImage(image);
}

void DDInterface::AddDDImage(DDImage* image)
{
    // Adding an image twice or erasing an unknown one changes nothing, as the set holds each
    // pointer once.
    AutoCrit lock(mCritSect);
    mDDImageSet.insert(image);
}

void DDInterface::RemoveDDImage(DDImage* image)
{
    AutoCrit lock(mCritSect);
    mDDImageSet.erase(image);
}

// The result tells whether the pointer differs from the one kept before.
bool DDInterface::SetCursorImage(Image* image)
{
    AutoCrit lock(mCritSect);
    const bool changed = image != mCursorImage;
    mCursorImage = image;
    return changed;
}

void DDInterface::SetCursorPos(int x, int y)
{
    mCursorX = x;
    mCursorY = y;
}

// In 3-D the order is RequestCapture, Redraw, then this call; without a request, or after a failed
// read of the back buffer, the stored frame is empty and the result is false.
bool DDInterface::CaptureScreen(MemoryImage* into)
{
    AutoCrit lock(mCritSect);
    if (DDImage::Check3D(mScreenImage)) {
        if (into == nullptr || mCapturedFrame.empty())
            return false;
        into->SetBits(mCapturedFrame.data(), mWidth, mHeight, false);
        mCapturedFrame.clear();
        return true;
    }
    if (into == nullptr || mScreenImage == nullptr || mScreenImage->mWidth <= 0 || mScreenImage->mHeight <= 0)
        return false;
    const uint32_t* bits = mScreenImage->GetBits();
    if (bits == nullptr)
        return false;
    into->SetBits(bits, mScreenImage->mWidth, mScreenImage->mHeight, false);
    return true;
}

void DDInterface::RequestCapture()
{
    // Redraw tests and clears the request under the same lock.
    AutoCrit lock(mCritSect);
    mCaptureRequested = true;
    mCapturedFrame.clear();  // a frame from an older request is not this one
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
