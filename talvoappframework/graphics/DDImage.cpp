/*
 * Keeps an image's pixels in memory words or in a DirectDraw surface, converts between them on
 * demand, and routes drawing calls to the 3-D renderer, to the software code of MemoryImage or
 * straight onto the surface. GetSurface builds a surface from the bits, and GetBits reads a
 * surface back. Code that writes the bits calls BitsChanged afterwards, which drops the surface;
 * drawing on the surface, as in FillRect, is followed by DeleteAllNonSurfaceData, which drops the
 * bits. Surface memory may be touched only between a LockSurface that returned true and its
 * UnlockSurface.
 */
#include "talvoappframework/graphics/DDImage.h"

#include "talvoappframework/core/AutoCrit.h"
#include "talvoappframework/core/Color.h"
#include "talvoappframework/display/D3DInterface.h"
#include "talvoappframework/display/DDInterface.h"
#include "talvoappframework/app/TalvoAppBase.h"
#include "talvoappframework/core/TalvoAssert.h"
#include "talvoappframework/platform/DIRECTDRAWSURFACE3.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace Talvo {

namespace {

// The messages name the blit's parameter as the callers' reports expect.
void AssertColorRange(const Color& theColor)
{
    TALVO_ASSERT((theColor.mRed >= 0) && (theColor.mRed <= 255));
    TALVO_ASSERT((theColor.mGreen >= 0) && (theColor.mGreen <= 255));
    TALVO_ASSERT((theColor.mBlue >= 0) && (theColor.mBlue <= 255));
    TALVO_ASSERT((theColor.mAlpha >= 0) && (theColor.mAlpha <= 255));
}

/// The colour key of a surface made from pixels with transparent ones: the
/// first transparent word, or the lowest colour no visible pixel uses when
/// an opaque pixel shares its colour.
uint32_t FindColorKey(const uint32_t* bits, size_t count)
{
    // One transparent word is enough to start from: with 0x00FF00FF first, the key is that word
    // unless some opaque pixel is 0xFFFF00FF, which would then vanish in a keyed blit.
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
    // One bit for each 24-bit colour, 2 MiB in all, so the table is built only after a collision.
    // Pixels of alpha 0 are left out because they will be overwritten with the key.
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

DDImageRouteObserver gDDImageRouteObserver = nullptr;

// gTalvoAppBase and its mDDInterface must be set before a default-constructed image exists: both
// are used here and in Init.
DDImage::DDImage() : MemoryImage(gTalvoAppBase), mDDInterface(gTalvoAppBase->mDDInterface)
{
    Init();
}

DDImage::DDImage(DDInterface* theDisplay) : MemoryImage(theDisplay->mApp), mDDInterface(theDisplay)
{
    Init();
}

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

DDImage::~DDImage()
{
    DropSurface();
    mDDInterface->RemoveDDImage(this);
    TALVO_ASSERT(mLockCount == 0);
}

// Lets go of the surface without reading its pixels back; call it only when they are held
// elsewhere or no longer wanted. DeleteDDSurface is the form that saves them first.
void DDImage::DropSurface()
{
    if (mSurface == nullptr)
        return;
    PixelsMoved();
    // A lent surface stays whole for its owner.
    if (!mExternalSurface) {
        mSurface->Release();
        delete mSurface;
    }
    mSurface = nullptr;
    mExternalSurface = false;
}

bool DDImage::Check3D(DDImage* image)
{
    // True only for the image standing on the current draw surface of a 3-D interface. Other
    // images take the software or direct routes even while mIs3D is set.
    return image != nullptr && image->mDDInterface != nullptr && image->mDDInterface->mIs3D &&
           image->mSurface != nullptr && image->mSurface == image->mDDInterface->mDrawSurface;
}

bool DDImage::Check3D(Image* image)
{
    DDImage* surfaceImage = dynamic_cast<DDImage*>(image);
    return surfaceImage != nullptr && Check3D(surfaceImage);
}

DIRECTDRAWSURFACE3* DDImage::GetSurface()
{
    if (mSurface == nullptr)
        GenerateDDSurface();
    return mSurface;
}

bool DDImage::GenerateDDSurface()
{
    if (mSurface != nullptr)
        return true;
    // CommitBits comes before the alpha test. An image with partial alpha gets no surface, because
    // a colour key can only show or hide a whole pixel; mWantSurface then stays as it was.
    CommitBits();
    if (mHasAlpha)
        return false;
    mWantSurface = true;
    // A palettised image is expanded to full words first, since the copy below reads mBits only.
    if (mColorTable != nullptr)
        GetBits();
    if (mWidth <= 0 || mHeight <= 0)
        return false;

    DDSURFACEDESC2 desc;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.ddsCaps.dwCaps = mInVideoMemory ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY;
    desc.dwWidth = static_cast<uint32_t>(mWidth);
    desc.dwHeight = static_cast<uint32_t>(mHeight);

    // Held to the end of the method, so creating and filling the surface are one step to other
    // holders of this lock.
    AutoCrit lock(mDDInterface->mCritSect);
    if (mDDInterface->CreateSurface(&desc, &mSurface, nullptr) != DD_OK) {
        mSurface = nullptr;
        return false;
    }
    if (!LockSurface())
        return false;
    // An image without bits gets a surface whose pixels are not written here.
    if (mLockedDesc.lpSurface != nullptr && mBits != nullptr) {
        const size_t count = static_cast<size_t>(mWidth) * mHeight;
        uint8_t* row = static_cast<uint8_t*>(mLockedDesc.lpSurface);
        if (mHasTrans) {
            // Transparent pixels are stored as the key and the rest with alpha 255, so a keyed
            // blit from this surface leaves out the former.
            const uint32_t key = FindColorKey(mBits, count);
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

void DDImage::SetSurface(DIRECTDRAWSURFACE3* theSurface)
{
    // The surface is borrowed: the flag makes DropSurface leave it unreleased, and makes
    // PurgeBits, DeleteNativeData and DeleteExtraBuffers return at once. The image takes its size
    // from the surface; a null surface leaves the size unchanged.
    mExternalSurface = true;
    mSurface = theSurface;
    PixelsMoved();
    if (theSurface != nullptr) {
        DDSURFACEDESC desc;
        theSurface->GetSurfaceDesc(&desc);
        mWidth = static_cast<int>(desc.dwWidth);
        mHeight = static_cast<int>(desc.dwHeight);
    }
    mLockDisabled = false;
}

void DDImage::DeleteDDSurface()
{
    if (mSurface == nullptr)
        return;
    // With no bits, palette or renderer data left, the surface is the only holder of the picture,
    // so it is read back before it goes.
    if (mBits == nullptr && mColorTable == nullptr && mD3DData == nullptr)
        GetBits();
    DropSurface();
}

void DDImage::SetVideoMemory(bool inVideoMemory)
{
    if (inVideoMemory == mInVideoMemory)
        return;
    mInVideoMemory = inVideoMemory;
    // Read back while the old surface still exists; the next GetSurface then creates one in the
    // other kind of memory from these bits.
    GetBits();
    DeleteDDSurface();
}

bool DDImage::LockSurface()
{
    if (Check3D(this))
        return false;
    // Locks nest, and only the outermost one reaches the surface: two LockSurface calls followed
    // by two UnlockSurface calls lock it once and unlock it at the second. mLockedDesc stays valid
    // in between. A call that returns false has not counted and must not be paired with
    // UnlockSurface. Up to 7 levels pass the assertion below.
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

uint32_t* DDImage::GetBits()
{
    if (mBits != nullptr)
        return mBits;
    if (mSurface == nullptr)
        return MemoryImage::GetBits();
    // Null is an ordinary answer here: LockSurface also refuses the 3-D screen image, so callers
    // must test the result.
    if (mLockDisabled || !LockSurface())
        return nullptr;
    const size_t count = static_cast<size_t>(mWidth) * mHeight;
    // The array has one word more than the image has pixels, and the check value sits in that last
    // word.
    mBits = new uint32_t[count + 1];
    mBits[count] = MEMORYCHECK_ID;
    PixelsMoved();
    // lPitch counts bytes and may exceed the image width, so it is divided by 4 to step 32-bit
    // rows: a pitch of 1024 moves 256 words. Each pixel comes back with alpha 255, so 0x00123456
    // is read as 0xFF123456.
    const uint32_t* row = static_cast<const uint32_t*>(mLockedDesc.lpSurface);
    for (int y = 0; row != nullptr && y < mHeight; ++y, row += mLockedDesc.lPitch / 4)
        for (int x = 0; x < mWidth; ++x)
            mBits[static_cast<size_t>(y) * mWidth + x] = row[x] | 0xFF000000u;
    UnlockSurface();
    return mBits;
}

void DDImage::CommitBits()
{
    // While a surface exists the base commit is skipped, which leaves the flags, bits and buffers
    // as they are.
    if (mSurface != nullptr)
        return;
    MemoryImage::CommitBits();
}

void DDImage::BitsChanged()
{
    // The bits hold the newer picture, so the surface is dropped without reading it back.
    MemoryImage::BitsChanged();
    DropSurface();
}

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

void DDImage::Create(int width, int height)
{
    MemoryImage::Create(width, height);
    // The old surface has the old size and pixels, which must not be read back into the new image.
    DropSurface();
}

bool DDImage::Palletize()
{
    if (!MemoryImage::Palletize())
        return false;
    DeleteDDSurface();
    return true;
}

void DDImage::PurgeBits()
{
    if (mExternalSurface)
        return;
    mPurgeBits = true;
    PixelsMoved();
    CommitBits();
    // Without 3-D acceleration an image that once wanted a surface keeps its pixels there alone,
    // and the bits and palette can go. With acceleration the surface is the copy to lose, so it is
    // read back before MemoryImage purges the bits.
    if (mApp != nullptr && !mApp->Is3DAccelerated()) {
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
        GetBits();
        DeleteDDSurface();
    }
    MemoryImage::PurgeBits();
}

void DDImage::ReInit()
{
    MemoryImage::ReInit();
    if (mWantSurface)
        GenerateDDSurface();
}

void DDImage::RehupFirstPixelTrans()
{
    if (!GenerateDDSurface() || !mHasTrans || !mFirstPixelTrans)
        return;
    if (!LockSurface())
        return;
    DDCOLORKEY key;
    // The key is taken from the surface's first word rather than from mBits, which may be gone by
    // now.
    key.dwColorSpaceLowValue = key.dwColorSpaceHighValue = *static_cast<uint32_t*>(mLockedDesc.lpSurface);
    mSurface->SetColorKey(DDCKEY_SRCBLT, &key);
    UnlockSurface();
}

// No surface is tested for here: once bits and palette are gone, only the surface can give the
// pixels back, so a caller must know it holds them. The renderer's mD3DData is not touched.
void DDImage::DeleteAllNonSurfaceData()
{
    // The surface holds the pixels from here on, drawn into or not.
    PixelsMoved();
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

// Routing: the 3-D screen image draws through the renderer; the
// direct-surface forms live in DDImageBlit, DDImageStretch, DDImageDraw and
// DDImageRotated.

bool DDImage::PolyFill3D(const TPoint<int>* points, int numPoints, const TRect<int>* clipRect, const Color& color,
                         int drawMode, int tx, int ty, bool)
{
    if (!Check3D(this))
        return false;
    mDDInterface->mD3DInterface->FillPoly(points, numPoints, clipRect, color, drawMode, tx, ty);
    return true;
}

void DDImage::FillRect(const TRect<int>& rect, const Color& color, int drawMode)
{
    if (Check3D(this)) {
        NoteRoute("FillRect", "3d");
        mDDInterface->mD3DInterface->FillRect(rect, color, drawMode);
        return;
    }
    CommitBits();
    if (DrawsInSoftware()) {
        NoteRoute("FillRect", "software");
        MemoryImage::FillRect(rect, color, drawMode);
        return;
    }
    NoteRoute("FillRect", "direct");
    if (drawMode == 0)
        NormalFillRect(rect, color);
    else if (drawMode == 1)
        AdditiveFillRect(rect, color);
    // Only a surface left holding the pixels may drop the other copies.
    if (mSurface != nullptr)
        DeleteAllNonSurfaceData();
}

namespace {

// v truncated toward zero, saturated: NaN and huge coordinates stay defined.
int TruncToInt(double v)
{
    // Written as a negated comparison because NaN fails every ordering test and so lands here.
    // Converting an out-of-range double to int is undefined; -3.7 gives -3 and 1e12 gives INT_MAX.
    if (!(v > static_cast<double>(INT_MIN)))
        return INT_MIN;
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(v);
}

int SaturatedSize(int64_t v)
{
    // The sizes are computed in 64 bits first: from INT_MIN to INT_MAX the count is 4294967296,
    // which is cut to INT_MAX instead of wrapping.
    return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

// Straight lines off the 3-D screen are rectangles, routed again.
bool FillStraightLine(DDImage& image, double startX, double startY, double endX, double endY, const Color& color,
                      int drawMode)
{
    if (startY == endY) {
        // Both end pixels belong to the line: from 5.0 to 2.0 the ends are sorted, x0 is 2 and the
        // width is 5 - 2 + 1 = 4.
        const int x0 = TruncToInt(std::min(startX, endX));
        const int x1 = TruncToInt(std::max(startX, endX));
        image.FillRect(
            TRect<int>(x0, TruncToInt(startY), SaturatedSize(int64_t{x1} - x0 + 1), TruncToInt(endY - startY + 1.0)),
            color, drawMode);
        return true;
    }
    if (startX == endX) {
        const int y0 = TruncToInt(std::min(startY, endY));
        const int y1 = TruncToInt(std::max(startY, endY));
        image.FillRect(
            TRect<int>(TruncToInt(startX), y0, TruncToInt(endX - startX + 1.0), SaturatedSize(int64_t{y1} - y0 + 1)),
            color, drawMode);
        return true;
    }
    return false;
}

} // namespace

void DDImage::DrawLine(double startX, double startY, double endX, double endY, const Color& color, int drawMode)
{
    RouteLine(false, startX, startY, endX, endY, color, drawMode);
}

void DDImage::DrawLineAA(double startX, double startY, double endX, double endY, const Color& color, int drawMode)
{
    RouteLine(true, startX, startY, endX, endY, color, drawMode);
}

void DDImage::RouteLine(bool antialiased, double startX, double startY, double endX, double endY, const Color& color,
                        int drawMode)
{
    const char* name = antialiased ? "DrawLineAA" : "DrawLine";
    if (Check3D(this)) {
        NoteRoute(name, "3d");
        mDDInterface->mD3DInterface->DrawLine(startX, startY, endX, endY, color, drawMode);
        return;
    }
    if (DrawsInSoftware()) {
        NoteRoute(name, "software");
        if (antialiased)
            MemoryImage::DrawLineAA(startX, startY, endX, endY, color, drawMode);
        else
            MemoryImage::DrawLine(startX, startY, endX, endY, color, drawMode);
        return;
    }
    NoteRoute(name, "direct");
    // Horizontal and vertical lines are finished here; FillRect commits the bits and drops the
    // other copies itself, so nothing is left to do.
    if (FillStraightLine(*this, startX, startY, endX, endY, color, drawMode))
        return;
    CommitBits();
    if (drawMode == 0) {
        if (antialiased)
            NormalDrawLineAA(startX, startY, endX, endY, color);
        else
            NormalDrawLine(startX, startY, endX, endY, color);
    } else if (drawMode == 1) {
        if (antialiased)
            AdditiveDrawLineAA(startX, startY, endX, endY, color);
        else
            AdditiveDrawLine(startX, startY, endX, endY, color);
    }
    if (mSurface != nullptr)
        DeleteAllNonSurfaceData();
}

void DDImage::FillScanLinesWithCoverage(Span* spans, int count, const Color& color, int drawMode,
                                        const unsigned char* coverage, int coverX, int coverY, int coverWidth,
                                        int coverHeight)
{
    if (count <= 0 || spans == nullptr || coverage == nullptr) {
        NoteRoute("FillScanLinesWithCoverage", "none");
        return;
    }
    if (Check3D(this)) {
        // The 3-D screen image cannot be locked, so its spans cannot be written to a surface as
        // they are below.
        CoverageThroughTemporary(spans, count, color, drawMode, coverage, coverX, coverY, coverWidth, coverHeight);
        return;
    }
    NoteRoute("FillScanLinesWithCoverage", "direct");
    if (GetSurface() == nullptr || !LockSurface())
        return;
    CoverageOnSurface(spans, count, color, coverage, coverX, coverY, coverWidth, coverHeight);
    UnlockSurface();
    DeleteAllNonSurfaceData();
}

void DDImage::Blt(Image* image, int x, int y, const TRect<int>& srcRect, const Color& color, int drawMode)
{
    AssertColorRange(color);
    CommitBits();
    if (image == nullptr) {
        NoteRoute("Blt", "none");
        return;
    }
    image->mDrawn = true;
    if (Check3D(this)) {
        NoteRoute("Blt", "3d");
        // The memory surface is never shown in 3-D: a surface-backed source
        // goes through the renderer like any other image.
        mDDInterface->mD3DInterface->Blt(image, static_cast<float>(x), static_cast<float>(y), srcRect, color, drawMode,
                                         false);
        return;
    }
    // An image that cannot have a surface keeps drawing on its bits.
    if (mHasAlpha || mHasTrans || mDDInterface->mIs3D || (!mLockDisabled && GetSurface() == nullptr)) {
        // The surface test comes last, so an image already ruled out by alpha, transparency or 3-D
        // mode is not given a surface it would not use.
        NoteRoute("Blt", "software");
        MemoryImage::Blt(image, x, y, srcRect, color, drawMode);
        return;
    }
    if (drawMode == 0) {
        // The question only picks the word for the note; NormalBlt is called either way.
        NoteRoute("Blt", NormalBltCopiesSurface(image, color) ? "surface" : "direct");
        NormalBlt(image, x, y, srcRect, color);
    } else if (drawMode == 1) {
        NoteRoute("Blt", "direct");
        AdditiveBlt(image, x, y, srcRect, color);
    } else {
        NoteRoute("Blt", "none");
    }
    DeleteAllNonSurfaceData();
}

void DDImage::BltF(Image* image, float x, float y, const TRect<int>& srcRect, const TRect<int>& clipRect,
                   const Color& color, int drawMode)
{
    image->mDrawn = true;
    if (!Check3D(this)) {
        // The rotated blit commits the bits first too; the note tells its path.
        CommitBits();
        NoteRoute("BltF", DrawsInSoftware() ? "software" : "direct");
        BltRotated(image, x, y, srcRect, clipRect, color, drawMode, 0.0, 0.0f, 0.0f);
        return;
    }
    NoteRoute("BltF", "3d");
    const TRect<double> dest(x, y, srcRect.mWidth, srcRect.mHeight);
    const TRect<double> clip(clipRect.mX, clipRect.mY, clipRect.mWidth, clipRect.mHeight);
    const TRect<double> inside = dest.Intersection(clip);
    // A blit wholly inside the clip needs no clipping, one partly inside takes the clipping call,
    // and one outside draws nothing. With x 10, width 20 and a clip from 0 to 25, the overlap is
    // 15 wide, so BltClipF is used.
    if (inside.mWidth == dest.mWidth && inside.mHeight == dest.mHeight)
        mDDInterface->mD3DInterface->Blt(image, x, y, srcRect, color, drawMode, true);
    else if (inside.mWidth != 0 && inside.mHeight != 0)
        mDDInterface->mD3DInterface->BltClipF(image, x, y, srcRect, &clipRect, color, drawMode);
}

void DDImage::BltRotated(Image* image, float x, float y, const TRect<int>& srcRect, const TRect<int>& clipRect,
                         const Color& color, int drawMode, double rot, float rotCenterX, float rotCenterY)
{
    image->mDrawn = true;
    // Tested before the 3-D route, so an image with locks disabled draws nothing on any route.
    if (mLockDisabled) {
        NoteRoute("BltRotated", "none");
        return;
    }
    CommitBits();
    if (Check3D(this)) {
        NoteRoute("BltRotated", "3d");
        mDDInterface->mD3DInterface->BltRotated(image, x, y, &clipRect, color, drawMode, rot, rotCenterX, rotCenterY,
                                                srcRect);
        return;
    }
    if (DrawsInSoftware()) {
        NoteRoute("BltRotated", "software");
        MemoryImage::BltRotated(image, x, y, srcRect, clipRect, color, drawMode, rot, rotCenterX, rotCenterY);
        return;
    }
    NoteRoute("BltRotated", "direct");
    DirectBltRotated(image, x, y, srcRect, clipRect, color, drawMode, rot, rotCenterX, rotCenterY);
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
    if (!LockSurface()) {
        NoteRoute("BltMatrix", "none");
        return;
    }
    NoteRoute("BltMatrix", "direct");
    // The helper gets the raw address and pitch, which are valid only until UnlockSurface;
    // DeleteAllNonSurfaceData then drops bits that no longer match the surface.
    BltMatrixHelper(image, x, y, matrix, clipRect, color, drawMode, srcRect, mLockedDesc.lpSurface,
                    mLockedDesc.lPitch, 0x888, blend);
    UnlockSurface();
    DeleteAllNonSurfaceData();
}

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
    // Where no surface can be made or locked, nothing is drawn and the bits are kept.
    if (!LockSurface()) {
        NoteRoute("BltTrianglesTex", "none");
        return;
    }
    NoteRoute("BltTrianglesTex", "direct");
    BltTrianglesTexHelper(texture, vertices, numTriangles, clipRect, color, drawMode,
                          mLockedDesc.lpSurface, mLockedDesc.lPitch, 0x888, tx, ty, blend);
    UnlockSurface();
    DeleteAllNonSurfaceData();
}

void DDImage::BltMirror(Image* image, int x, int y, const TRect<int>& srcRect, const Color& color, int drawMode)
{
    AssertColorRange(color);
    CommitBits();
    if (image == nullptr) {
        NoteRoute("BltMirror", "none");
        return;
    }
    if (Check3D(this)) {
        NoteRoute("BltMirror", "3d");
        mDDInterface->mD3DInterface->BltMirror(image, static_cast<float>(x), static_cast<float>(y), srcRect, color,
                                               drawMode, false);
        return;
    }
    // Mirrored blits exist only on the surface: an image that cannot have
    // one (semi-transparent pixels) is left as it is, its bits kept.
    if (!mLockDisabled && GetSurface() == nullptr) {
        NoteRoute("BltMirror", "none");
        return;
    }
    if (drawMode == 0) {
        NoteRoute("BltMirror", "direct");
        NormalBltMirror(image, x, y, srcRect, color);
    } else if (drawMode == 1) {
        NoteRoute("BltMirror", "direct");
        AdditiveBltMirror(image, x, y, srcRect, color);
    } else {
        NoteRoute("BltMirror", "none");
    }
    DeleteAllNonSurfaceData();
}

} // namespace Talvo
