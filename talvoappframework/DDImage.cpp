/*
 * Keeps an image's pixels in two places, the software bits of MemoryImage and a surface, and moves
 * them between the two as needed. Drawing goes to the 3-D renderer when the image is the display's
 * draw surface. Otherwise it runs in software on the bits and is copied back to the surface, or
 * writes straight into the locked surface, after which the other copies are discarded. GetBits and
 * GenerateDDSurface convert in either direction, and code that changes one copy must update or
 * drop the other. Locks are counted, and each successful LockSurface needs one UnlockSurface.
 */
#include "talvoappframework/DDImage.h"

#include "talvoappframework/AutoCrit.h"
#include "talvoappframework/Color.h"
#include "talvoappframework/D3DInterface.h"
#include "talvoappframework/DDInterface.h"
#include "talvoappframework/TalvoAppBase.h"
#include "talvoappframework/TalvoAssert.h"
#include "talvoappframework/platform/DIRECTDRAWSURFACE3.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Talvo {

namespace {

// Both ends are allowed: 0 and 255 pass, while -1 and 256 fail.
void AssertColorRange(const Color& color)
{
    TALVO_ASSERT((color.mRed >= 0) && (color.mRed <= 255));
    TALVO_ASSERT((color.mGreen >= 0) && (color.mGreen <= 255));
    TALVO_ASSERT((color.mBlue >= 0) && (color.mBlue <= 255));
    TALVO_ASSERT((color.mAlpha >= 0) && (color.mAlpha <= 255));
}

/// The colour key of a surface made from pixels with transparent ones: the
/// first transparent word, or the lowest colour no visible pixel uses when
/// an opaque pixel shares its colour.
uint32_t FindColorKey(const uint32_t* bits, size_t count)
{
    // Example: a clear 0x00000000 beside an opaque 0xFF000000 gives key 0, which collides because
    // both have colour 0. Colour 0 is then marked as used, and the search returns 1 if no visible
    // pixel has that colour.
    uint32_t key = 0;
    for (size_t i = 0; i < count; ++i) {
        if ((bits[i] >> 24) < 255) {
            key = bits[i];
            break;
        }
    }
    bool collision = false;
    for (size_t i = 0; i < count && !collision; ++i)
        collision = (bits[i] >> 24) == 255 && (bits[i] & 0xFFFFFF) == (key & 0xFFFFFF);
    if (!collision)
        return key;
    // One bit for each 24-bit colour, 2 MB in all, so the table is built only after a collision.
    // Partly transparent pixels count as visible here. If every colour is taken, the colliding key
    // is returned after all.
    std::vector<bool> used(1u << 24, false);
    for (size_t i = 0; i < count; ++i)
        if ((bits[i] >> 24) > 0)
            used[bits[i] & 0xFFFFFF] = true;
    for (uint32_t colour = 0; colour < (1u << 24); ++colour)
        if (!used[colour])
            return colour;
    return key;
}

} // namespace

// Null turns reporting off, as NoteRoute tests it before calling.
DDImageRouteObserver gDDImageRouteObserver = nullptr;

// Needs gTalvoAppBase and its display to exist already, since Init calls into the display at once.
DDImage::DDImage() : MemoryImage(gTalvoAppBase), mDDInterface(gTalvoAppBase->mDDInterface)
{
    Init();
}

DDImage::DDImage(DDInterface* theDisplay) : MemoryImage(theDisplay->mApp), mDDInterface(theDisplay)
{
    Init();
}

// Registers the image with its display; the destructor takes it off again, so the display must
// outlive the image.
void DDImage::Init()
{
    mSurface = nullptr;
    mDDInterface->AddDDImage(this);
    mExternalSurface = false;
    mLockDisabled = false;
    mInVideoMemory = false;
    mWantSurface = false;
    mLockCount = 0;
}

// Uses DropSurface, not DeleteDDSurface, because reading pixels back into an image that is going
// away would be wasted work.
DDImage::~DDImage()
{
    DropSurface();
    mDDInterface->RemoveDDImage(this);
    TALVO_ASSERT(mLockCount == 0);
}

// Lets go of the surface without saving its pixels; callers that still need them go through
// DeleteDDSurface. Clearing mExternalSurface matters because the next surface may be one this
// image generates and must release itself.
void DDImage::DropSurface()
{
    if (mSurface == nullptr)
        return;
    // A lent surface stays whole for its owner.
    if (!mExternalSurface) {
        mSurface->Release();
        delete mSurface;
    }
    mSurface = nullptr;
    mExternalSurface = false;
}

// The image counts as the 3-D screen only when its surface is the very one the display draws to.
// The null test keeps an image without a surface from matching a display whose draw surface is
// also null.
bool DDImage::Check3D(DDImage* image)
{
    return image != nullptr && image->mDDInterface != nullptr && image->mDDInterface->mIs3D &&
           image->mSurface != nullptr && image->mSurface == image->mDDInterface->mDrawSurface;
}

// The cast yields null for a null pointer or an image of another class, and both give false.
bool DDImage::Check3D(Image* image)
{
    DDImage* surfaceImage = dynamic_cast<DDImage*>(image);
    return surfaceImage != nullptr && Check3D(surfaceImage);
}

// Creates the surface on first use. The result can be null, for instance for an image with partial
// alpha or an empty size.
DIRECTDRAWSURFACE3* DDImage::GetSurface()
{
    if (mSurface == nullptr)
        GenerateDDSurface();
    return mSurface;
}

// Builds the surface from the software pixels and returns true at once if one exists. The surface
// marks transparency by a colour key, which can only show or hide a pixel, so an image with
// mHasAlpha set is refused.
bool DDImage::GenerateDDSurface()
{
    if (mSurface != nullptr)
        return true;
    CommitBits();
    if (mHasAlpha)
        return false;
    // Set before the size check and the creation, so that ReInit tries again even if this attempt
    // fails.
    mWantSurface = true;
    // The copy loops below read mBits alone, so an image held as a colour table needs its full
    // pixels first.
    if (mColorTable != nullptr)
        GetBits();
    if (mWidth <= 0 || mHeight <= 0)
        return false;

    DDSURFACEDESC2 desc;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.ddsCaps.dwCaps = mInVideoMemory ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY;
    desc.dwWidth = static_cast<uint32_t>(mWidth);
    desc.dwHeight = static_cast<uint32_t>(mHeight);

    AutoCrit lock(mDDInterface->mCritSect);
    if (mDDInterface->CreateSurface(&desc, &mSurface, nullptr) != DD_OK) {
        mSurface = nullptr;
        return false;
    }
    // LockSurface calls GetSurface, which does not come back here because mSurface is already set.
    if (!LockSurface())
        return false;
    if (mLockedDesc.lpSurface != nullptr && mBits != nullptr) {
        const size_t count = static_cast<size_t>(mWidth) * mHeight;
        uint8_t* row = static_cast<uint8_t*>(mLockedDesc.lpSurface);
        if (mHasTrans) {
            const uint32_t key = FindColorKey(mBits, count);
            // Rows advance by lPitch, which counts bytes and need not equal mWidth * 4; hence the
            // byte pointer. Pixels with alpha below 255 become the key and the rest are stored
            // with alpha 255.
            for (int y = 0; y < mHeight; ++y, row += mLockedDesc.lPitch) {
                uint32_t* dest = reinterpret_cast<uint32_t*>(row);
                const uint32_t* src = mBits + static_cast<size_t>(y) * mWidth;
                for (int x = 0; x < mWidth; ++x)
                    dest[x] = (src[x] >> 24) < 255 ? key : (src[x] | 0xFF000000u);
            }
            DDCOLORKEY colorKey;
            colorKey.dwColorSpaceLowValue = colorKey.dwColorSpaceHighValue = key;
            mSurface->SetColorKey(DDCKEY_SRCBLT, &colorKey);
        } else {
            for (int y = 0; y < mHeight; ++y, row += mLockedDesc.lPitch) {
                uint32_t* dest = reinterpret_cast<uint32_t*>(row);
                const uint32_t* src = mBits + static_cast<size_t>(y) * mWidth;
                for (int x = 0; x < mWidth; ++x)
                    dest[x] = src[x] | 0xFF000000u;
            }
        }
    }
    UnlockSurface();
    return true;
}

// The image takes on the surface's size, because the pixel loops run over mWidth and mHeight. From
// here on mExternalSurface makes PurgeBits, DeleteNativeData and DeleteExtraBuffers leave the
// image alone.
void DDImage::SetSurface(DIRECTDRAWSURFACE3* theSurface)
{
    mExternalSurface = true;
    mSurface = theSurface;
    if (theSurface != nullptr) {
        DDSURFACEDESC desc;
        theSurface->GetSurfaceDesc(&desc);
        mWidth = static_cast<int>(desc.dwWidth);
        mHeight = static_cast<int>(desc.dwHeight);
    }
    mLockDisabled = false;
}

// If the surface may be the last copy, with no bits, colour table or mD3DData, its pixels are read
// back before it goes. DropSurface alone would lose them.
void DDImage::DeleteDDSurface()
{
    if (mSurface == nullptr)
        return;
    if (mBits == nullptr && mColorTable == nullptr && mD3DData == nullptr)
        GetBits();
    DropSurface();
}

// The memory kind is chosen when a surface is created, so a change saves the pixels and discards
// the old surface. The next GetSurface makes one of the new kind.
void DDImage::SetVideoMemory(bool inVideoMemory)
{
    if (inVideoMemory == mInVideoMemory)
        return;
    mInVideoMemory = inVideoMemory;
    GetBits();
    DeleteDDSurface();
}

// Only the outermost call locks the surface; nested calls raise the count and share mLockedDesc.
// Two calls take the count from 0 to 1, with a real lock, and then to 2. A failed call leaves the
// count alone, so it must not be paired with UnlockSurface.
bool DDImage::LockSurface()
{
    if (Check3D(this))
        return false;
    if (mLockCount == 0) {
        mLockedDesc = DDSURFACEDESC();
        DIRECTDRAWSURFACE3* surface = GetSurface();
        if (surface == nullptr || surface->Lock(nullptr, &mLockedDesc, DDLOCK_WAIT, nullptr) != DD_OK)
            return false;
    }
    ++mLockCount;
    TALVO_ASSERT(mLockCount < 8);
    return true;
}

// The real unlock comes when the count returns to 0, and pointers taken from mLockedDesc must not
// be used after that. The 3-D test mirrors the one in LockSurface, which counted nothing in that
// case.
bool DDImage::UnlockSurface()
{
    if (Check3D(this))
        return false;
    --mLockCount;
    if (mLockCount == 0 && mSurface != nullptr)
        mSurface->Unlock(nullptr);
    TALVO_ASSERT(mLockCount >= 0);
    return true;
}

// Returns existing bits first, then whatever the base class can supply when there is no surface,
// and otherwise reads the surface back. Null means the surface could not be read, because locking
// is disabled or failed or this is the 3-D screen.
uint32_t* DDImage::GetBits()
{
    if (mBits != nullptr)
        return mBits;
    if (mSurface == nullptr)
        return MemoryImage::GetBits();
    if (mLockDisabled || !LockSurface())
        return nullptr;
    const size_t count = static_cast<size_t>(mWidth) * mHeight;
    // One extra word past the pixels holds a check value: a 10 by 4 image gets 41 words, with the
    // marker at index 40.
    mBits = new uint32_t[count + 1];
    mBits[count] = MEMORYCHECK_ID;
    const uint32_t* row = static_cast<const uint32_t*>(mLockedDesc.lpSurface);
    // row points to 32-bit words here, so the byte pitch is divided by 4: a pitch of 64 moves 16
    // words. Alpha is forced to 255, the form DrawThroughBits expects when it compares pixels.
    for (int y = 0; row != nullptr && y < mHeight; ++y, row += mLockedDesc.lPitch / 4)
        for (int x = 0; x < mWidth; ++x)
            mBits[static_cast<size_t>(y) * mWidth + x] = row[x] | 0xFF000000u;
    UnlockSurface();
    return mBits;
}

// The base commit runs only while there is no surface, which is why GenerateDDSurface calls this
// before creating one.
void DDImage::CommitBits()
{
    if (mSurface != nullptr)
        return;
    MemoryImage::CommitBits();
}

// New bits make the surface stale, so it is dropped unsaved and rebuilt on demand. While
// DrawThroughBits runs, the flag keeps the surface, since that method writes the changes back
// itself.
void DDImage::BitsChanged()
{
    MemoryImage::BitsChanged();
    if (!mKeepSurfaceOnChange)
        DropSurface();
}

// Without a surface the drawing simply lands in the bits. With one, the steps are read back, draw,
// then write back, and nothing is drawn if the read back is impossible.
void DDImage::DrawThroughBits(const std::function<void()>& draw)
{
    if (mSurface == nullptr) {
        draw();
        return;
    }
    if (mLockDisabled || GetBits() == nullptr)
        return;
    mKeepSurfaceOnChange = true;
    draw();
    mKeepSurfaceOnChange = false;
    // The draw callback may have changed the image's state, so the bits are tested again before
    // they are copied.
    if (mBits == nullptr || !LockSurface())
        return;
    uint8_t* row = static_cast<uint8_t*>(mLockedDesc.lpSurface);
    // The smaller of the image and surface sizes bounds the copy, so neither buffer is overrun.
    const int width = std::min(mWidth, static_cast<int>(mLockedDesc.dwWidth));
    const int height = std::min(mHeight, static_cast<int>(mLockedDesc.dwHeight));
    // Example: a key pixel stored as 0x00FF00FF was read back as 0xFFFF00FF. If nothing drew on it
    // the two compare equal and the stored word stays; writing it back would leave 0xFFFF00FF,
    // which is no longer the key's word.
    for (int y = 0; row != nullptr && y < height; ++y, row += mLockedDesc.lPitch) {
        uint32_t* dest = reinterpret_cast<uint32_t*>(row);
        const uint32_t* src = mBits + static_cast<size_t>(y) * mWidth;
        // Untouched pixels stay as they were, colour-key pixels among them.
        for (int x = 0; x < width; ++x)
            if (src[x] != (dest[x] | 0xFF000000u))
                dest[x] = src[x] | 0xFF000000u;
    }
    UnlockSurface();
}

// A lent surface must stay attached, so nothing is freed for such an image.
void DDImage::DeleteNativeData()
{
    if (mExternalSurface)
        return;
    MemoryImage::DeleteNativeData();
    DeleteDDSurface();
}

void DDImage::DeleteExtraBuffers()
{
    if (mExternalSurface)
        return;
    MemoryImage::DeleteExtraBuffers();
    DeleteDDSurface();
}

// The old surface has the old size and contents, so it is dropped without being read back.
void DDImage::Create(int width, int height)
{
    MemoryImage::Create(width, height);
    DropSurface();
}

// The surface is given up only once the conversion has succeeded; on failure it stays as it was.
bool DDImage::Palletize()
{
    if (!MemoryImage::Palletize())
        return false;
    DeleteDDSurface();
    return true;
}

// Leaves the pixels in the form the current mode needs. Without 3-D acceleration a wanted surface
// can become the only copy; with it, the surface is folded back into the bits and the base class
// decides what to free.
void DDImage::PurgeBits()
{
    if (mExternalSurface)
        return;
    mPurgeBits = true;
    CommitBits();
    if (mApp != nullptr && !mApp->Is3DAccelerated()) {
        // The surface must exist before the bits, indices and table are freed, since it is built
        // from them. A later GetBits reads the pixels back from it.
        if (mWantSurface && GenerateDDSurface()) {
            delete[] mBits;
            mBits = nullptr;
            delete[] mColorIndices;
            mColorIndices = nullptr;
            delete[] mColorTable;
            mColorTable = nullptr;
            return;
        }
    } else if (mSurface != nullptr) {
        // Called explicitly because DeleteDDSurface skips the read back when a colour table or
        // mD3DData exists.
        GetBits();
        DeleteDDSurface();
    }
    MemoryImage::PurgeBits();
}

// mWantSurface remembers an earlier request for a surface, so images that never asked for one do
// not get one here.
void DDImage::ReInit()
{
    MemoryImage::ReInit();
    if (mWantSurface)
        GenerateDDSurface();
}

// Takes the colour key again from the surface's first word, its top left pixel, for images flagged
// as using that pixel for transparency. An existing surface is kept, as GenerateDDSurface then
// returns at once.
void DDImage::RehupFirstPixelTrans()
{
    if (!GenerateDDSurface() || !mHasTrans || !mFirstPixelTrans)
        return;
    if (!LockSurface())
        return;
    DDCOLORKEY key;
    key.dwColorSpaceLowValue = key.dwColorSpaceHighValue = *static_cast<uint32_t*>(mLockedDesc.lpSurface);
    mSurface->SetColorKey(DDCKEY_SRCBLT, &key);
    UnlockSurface();
}

// Call this only when the surface holds the current pixels, because it may be the last copy
// afterwards. mD3DData is not touched.
void DDImage::DeleteAllNonSurfaceData()
{
    delete[] mBits;
    mBits = nullptr;
    delete[] mNativeAlphaData;
    mNativeAlphaData = nullptr;
    delete[] mRLAdditiveData;
    mRLAdditiveData = nullptr;
    delete[] mRLAlphaData;
    mRLAlphaData = nullptr;
    delete[] mColorTable;
    mColorTable = nullptr;
    delete[] mColorIndices;
    mColorIndices = nullptr;
}

// Routing. The direct-surface blitters are not built yet; off the 3-D screen
// every primitive draws in software, through the bits when a surface exists.

bool DDImage::PolyFill3D(const TPoint<int>* points, int numPoints, const TRect<int>* clipRect, const Color& color,
                         int drawMode, int tx, int ty, bool)
{
    // False means that nothing was drawn.
    if (!Check3D(this))
        return false;
    mDDInterface->mD3DInterface->FillPoly(points, numPoints, clipRect, color, drawMode, tx, ty);
    return true;
}

void DDImage::FillRect(const TRect<int>& rect, const Color& color, int drawMode)
{
    if (Check3D(this)) {
        mDDInterface->mD3DInterface->FillRect(rect, color, drawMode);
        return;
    }
    CommitBits();
    DrawThroughBits([&] { MemoryImage::FillRect(rect, color, drawMode); });
}

void DDImage::DrawLine(double startX, double startY, double endX, double endY, const Color& color, int drawMode)
{
    if (Check3D(this)) {
        mDDInterface->mD3DInterface->DrawLine(startX, startY, endX, endY, color, drawMode);
        return;
    }
    DrawThroughBits([&] { MemoryImage::DrawLine(startX, startY, endX, endY, color, drawMode); });
}

// The renderer gets the same DrawLine call as for a plain line; only the software path calls a
// separate antialiased routine.
void DDImage::DrawLineAA(double startX, double startY, double endX, double endY, const Color& color, int drawMode)
{
    if (Check3D(this)) {
        mDDInterface->mD3DInterface->DrawLine(startX, startY, endX, endY, color, drawMode);
        return;
    }
    DrawThroughBits([&] { MemoryImage::DrawLineAA(startX, startY, endX, endY, color, drawMode); });
}

void DDImage::FillScanLinesWithCoverage(Span* spans, int count, const Color& color, int drawMode,
                                        const unsigned char* coverage, int coverX, int coverY, int coverWidth,
                                        int coverHeight)
{
    // On the 3-D screen this goes through a temporary image, not built yet.
    if (Check3D(this) || count <= 0)
        return;
    DrawThroughBits([&] {
        MemoryImage::FillScanLinesWithCoverage(spans, count, color, drawMode, coverage, coverX, coverY, coverWidth,
                                               coverHeight);
    });
}

void DDImage::Blt(Image* image, int x, int y, const TRect<int>& srcRect, const Color& color, int drawMode)
{
    AssertColorRange(color);
    CommitBits();
    image->mDrawn = true;
    if (Check3D(this)) {
        // The memory surface is never shown in 3-D: a surface-backed source
        // goes through the renderer like any other image.
        mDDInterface->mD3DInterface->Blt(image, static_cast<float>(x), static_cast<float>(y), srcRect, color, drawMode,
                                         false);
        return;
    }
    DrawThroughBits([&] { MemoryImage::Blt(image, x, y, srcRect, color, drawMode); });
}

void DDImage::BltF(Image* image, float x, float y, const TRect<int>& srcRect, const TRect<int>& clipRect,
                   const Color& color, int drawMode)
{
    image->mDrawn = true;
    // The software path reuses BltRotated with no rotation, which brings its clipping and its
    // mLockDisabled test.
    if (!Check3D(this)) {
        BltRotated(image, x, y, srcRect, clipRect, color, drawMode, 0.0, 0.0f, 0.0f);
        return;
    }
    const TRect<double> dest(x, y, srcRect.mWidth, srcRect.mHeight);
    const TRect<double> clip(clipRect.mX, clipRect.mY, clipRect.mWidth, clipRect.mHeight);
    // Compares the visible part with the whole. A 40 by 20 source at x 620, y 100 in a 640 by 480
    // clip keeps a width of 20, so it takes the clipped call; at x 100 it fits and takes the plain
    // one. An empty overlap draws nothing.
    const TRect<double> inside = dest.Intersection(clip);
    if (inside.mWidth == dest.mWidth && inside.mHeight == dest.mHeight)
        mDDInterface->mD3DInterface->Blt(image, x, y, srcRect, color, drawMode, true);
    else if (inside.mWidth != 0 && inside.mHeight != 0)
        mDDInterface->mD3DInterface->BltClipF(image, x, y, srcRect, &clipRect, color, drawMode);
}

void DDImage::BltRotated(Image* image, float x, float y, const TRect<int>& srcRect, const TRect<int>& clipRect,
                         const Color& color, int drawMode, double rot, float rotCenterX, float rotCenterY)
{
    // Tested ahead of the 3-D route, so disabling locks stops rotated drawing on both paths.
    if (mLockDisabled)
        return;
    if (Check3D(this)) {
        mDDInterface->mD3DInterface->BltRotated(image, x, y, &clipRect, color, drawMode, rot, rotCenterX, rotCenterY,
                                                srcRect);
        return;
    }
    CommitBits();
    DrawThroughBits(
        [&] { MemoryImage::BltRotated(image, x, y, srcRect, clipRect, color, drawMode, rot, rotCenterX, rotCenterY); });
}

// The last renderer argument selects mirroring: false here, true in StretchBltMirror.
void DDImage::StretchBlt(Image* image, const TRect<int>& destRect, const TRect<int>& srcRect,
                         const TRect<int>& clipRect, const Color& color, int drawMode, bool fastStretch)
{
    if (Check3D(this)) {
        mDDInterface->mD3DInterface->StretchBlt(image, destRect, srcRect, &clipRect, color, drawMode, fastStretch,
                                                false);
        return;
    }
    CommitBits();
    DrawThroughBits([&] { MemoryImage::StretchBlt(image, destRect, srcRect, clipRect, color, drawMode, fastStretch); });
}

void DDImage::BltMatrix(Image* image, float x, float y, const TalvoMatrix3& matrix, const TRect<int>& clipRect,
                        const Color& color, int drawMode, const TRect<int>& srcRect, bool blend)
{
    image->mDrawn = true;
    if (Check3D(this)) {
        NoteRoute("BltMatrix", "3d");
        mDDInterface->mD3DInterface->BltTransformed(image, &clipRect, color, drawMode, srcRect, matrix, blend, x, y,
                                                    true);
        return;
    }
    // No software variant: even beside the hardware renderer this draws
    // into the surface, and without one (partial alpha) draws nothing.
    GetSurface();
    // Also creates the surface if needed, and fails when there is none to draw on.
    if (!LockSurface()) {
        NoteRoute("BltMatrix", "none");
        return;
    }
    NoteRoute("BltMatrix", "direct");
    BltMatrixHelper(image, x, y, matrix, clipRect, color, drawMode, srcRect, mLockedDesc.lpSurface,
                    mLockedDesc.lPitch, 0x888, blend);
    UnlockSurface();
    // The helper wrote to the surface only, so the bits are now out of date. Freeing them makes
    // the next GetBits read the new pixels; otherwise it would return the old ones.
    DeleteAllNonSurfaceData();
}

// Follows the same course as BltMatrix: the renderer in 3-D, else straight into the locked
// surface.
void DDImage::BltTrianglesTex(Image* texture, const TriVertex (*vertices)[3], int numTriangles,
                              const TRect<int>& clipRect, const Color& color, int drawMode, float tx, float ty,
                              bool blend)
{
    texture->mDrawn = true;
    if (Check3D(this)) {
        NoteRoute("BltTrianglesTex", "3d");
        mDDInterface->mD3DInterface->DrawTrianglesTex(vertices, numTriangles, color, drawMode, texture, tx, ty, blend);
        return;
    }
    GetSurface();
    if (!LockSurface()) {
        NoteRoute("BltTrianglesTex", "none");
        return;
    }
    NoteRoute("BltTrianglesTex", "direct");
    BltTrianglesTexHelper(texture, vertices, numTriangles, clipRect, color, drawMode,
                          mLockedDesc.lpSurface, mLockedDesc.lPitch, 0x888, tx, ty, blend);
    UnlockSurface();
    // As in BltMatrix, the surface now holds the only current pixels.
    DeleteAllNonSurfaceData();
}

void DDImage::BltMirror(Image* image, int x, int y, const TRect<int>& srcRect, const Color& color, int drawMode)
{
    AssertColorRange(color);
    CommitBits();
    if (Check3D(this)) {
        mDDInterface->mD3DInterface->BltMirror(image, static_cast<float>(x), static_cast<float>(y), srcRect, color,
                                               drawMode, false);
        return;
    }
    DrawThroughBits([&] { MemoryImage::BltMirror(image, x, y, srcRect, color, drawMode); });
}

// Shares the renderer call of StretchBlt in 3-D, while the software path has its own mirrored
// routine.
void DDImage::StretchBltMirror(Image* image, const TRect<int>& destRect, const TRect<int>& srcRect,
                               const TRect<int>& clipRect, const Color& color, int drawMode, bool fastStretch)
{
    if (Check3D(this)) {
        mDDInterface->mD3DInterface->StretchBlt(image, destRect, srcRect, &clipRect, color, drawMode, fastStretch,
                                                true);
        return;
    }
    DrawThroughBits(
        [&] { MemoryImage::StretchBltMirror(image, destRect, srcRect, clipRect, color, drawMode, fastStretch); });
}

} // namespace Talvo
