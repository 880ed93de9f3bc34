// The surface image's normal-mode unscaled blits, which write a source's
// pixels straight into the locked 32-bit surface.
#include "talvoappframework/graphics/DDImage.h"

#include "talvoappframework/core/Color.h"
#include "talvoappframework/display/DDInterface.h"
#include "talvoappframework/graphics/PixelRows.h"
#include "talvoappframework/graphics/SurfaceBlitHelpers.h"
#include "talvoappframework/graphics/VectorSets.h"
#include "talvoappframework/platform/DIRECTDRAWSURFACE3.h"

#if defined(TALVO_X86_WIDE_LOOPS)
#include <immintrin.h>
#endif

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Talvo {

namespace {

using namespace SurfaceBlitHelpers;

// Red and blue are blended together in one word, green on its own.
constexpr uint32_t kRB = 0x00FF00FFu;
constexpr uint32_t kG = 0x0000FF00u;

/// Everything one row walk needs; the destination row starts at the first
/// pixel written (the rightmost one when mirrored).
struct RowWalk {
    uint32_t*       mDestRow;
    ptrdiff_t       mDestPitch;  // in words
    size_t          mSrcIndex;   // first source pixel of the row
    int             mSrcWidth;
    int             mWidth;
    int             mHeight;
};

#if defined(TALVO_X86_WIDE_LOOPS)
#define TALVO_SURFACE_BLIT_AVX2 1
TALVO_TARGET_BEGIN("avx2")

// The white blend's run eight pixels at a time, as the one-pixel loop
// below: opaque runs copied, the others laid over the destination by
// their premultiplied words. Returns how many pixels it drew, a multiple
// of eight; the caller draws the rest.
int WhiteRunWide(uint32_t* d, const SourceWords& words, size_t s, int n, bool opaque)
{
    const __m256i rb = _mm256_set1_epi32(static_cast<int>(kRB));
    const __m256i g = _mm256_set1_epi32(static_cast<int>(kG));
    const __m256i k256 = _mm256_set1_epi32(256);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const size_t at = s + static_cast<size_t>(i);
        __m256i v;
        if (words.mIndices != nullptr) {
            const __m128i indices = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(words.mIndices + at));
            v = _mm256_i32gather_epi32(reinterpret_cast<const int*>(words.mWords), _mm256_cvtepu8_epi32(indices), 4);
        } else {
            v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words.mWords + at));
        }
        auto* out = reinterpret_cast<__m256i*>(d + i);
        if (!opaque) {
            const __m256i w = _mm256_loadu_si256(out);
            const __m256i inv = _mm256_sub_epi32(k256, _mm256_srli_epi32(v, 24));
            const __m256i wrb = _mm256_and_si256(_mm256_srli_epi32(_mm256_mullo_epi32(_mm256_and_si256(w, rb), inv), 8), rb);
            const __m256i wg = _mm256_and_si256(_mm256_srli_epi32(_mm256_mullo_epi32(_mm256_and_si256(w, g), inv), 8), g);
            v = _mm256_add_epi32(v, _mm256_add_epi32(wrb, wg));
        }
        _mm256_storeu_si256(out, v);
    }
    return i;
}

TALVO_TARGET_END
#endif

// Run-length alpha blend of premultiplied native words; Step is +1, or -1
// for the mirrored blit.
template <int Step>
void AlphaBlend(const RowWalk& walk, const SourceWords& native, const unsigned char* runs, const Color& color)
{
    const bool white = color == Color::White;
    const uint32_t ca = static_cast<uint32_t>(color.mAlpha);
    const uint32_t kr = static_cast<uint32_t>(color.mRed) * ca / 255;
    const uint32_t kg = static_cast<uint32_t>(color.mGreen) * ca / 255;
    const uint32_t kb = static_cast<uint32_t>(color.mBlue) * ca / 255;
    const bool grey = kr == kg && kg == kb;
    const uint32_t k = kr;
    [[maybe_unused]] const bool wide = Step == 1 && white && !gReferenceBlitters &&
                                       PixelRows::Uses(PixelRows::VectorSet::Avx2);
    // The pixels of a white run drawn by the vector loop, from its start.
    const auto wideRun = [&]([[maybe_unused]] uint32_t* d, [[maybe_unused]] size_t s, [[maybe_unused]] int n,
                             [[maybe_unused]] bool opaque) {
#if defined(TALVO_SURFACE_BLIT_AVX2)
        if (wide)
            return WhiteRunWide(d, native, s, n, opaque);
#endif
        return 0;
    };

    const auto run = [&](uint32_t* d, size_t s, int n) {
        const uint32_t first = native.At(s);
        const uint32_t firstAlpha = first >> 24;
        if (firstAlpha != 0) {
            if (white) {
                if (firstAlpha == 255) {
                    for (int i = wideRun(d, s, n, true); i < n; ++i)
                        d[i * Step] = native.At(s + static_cast<size_t>(i));
                } else {
                    for (int i = wideRun(d, s, n, false); i < n; ++i) {
                        const uint32_t v = native.At(s + static_cast<size_t>(i));
                        const uint32_t inv = 256 - (v >> 24);
                        const uint32_t w = d[i * Step];
                        d[i * Step] = v + ((((w & kRB) * inv) >> 8) & kRB) + ((((w & kG) * inv) >> 8) & kG);
                    }
                }
            } else if (grey) {
                if (firstAlpha == 255 && ca == 255) {
                    for (int i = 0; i < n; ++i) {
                        const uint32_t v = native.At(s + static_cast<size_t>(i));
                        d[i * Step] = ((((v & kRB) * k) >> 8) & kRB) + ((((v & kG) * k) >> 8) & kG) + 0xFF000000u;
                    }
                } else {
                    for (int i = 0; i < n; ++i) {
                        const uint32_t v = native.At(s + static_cast<size_t>(i));
                        const uint32_t inv = 256 - (v >> 24) * ca / 255;
                        const uint32_t w = d[i * Step];
                        d[i * Step] = (((((w & kRB) * inv) + ((v & kRB) * k)) >> 8) & kRB) +
                                      (((((w & kG) * inv) + ((v & kG) * k)) >> 8) & kG);
                    }
                }
            } else {
                const auto channel = [](uint32_t v, uint32_t w, uint32_t inv, uint32_t mask, uint32_t factor) {
                    return ((((w & mask) * inv) + ((v & mask) * factor)) >> 8) & mask;
                };
                if (firstAlpha == 255 && ca == 255) {
                    for (int i = 0; i < n; ++i) {
                        const uint32_t v = native.At(s + static_cast<size_t>(i));
                        d[i * Step] = ((((v & 0x00FF0000u) * kr) >> 8) & 0x00FF0000u) +
                                      ((((v & 0x0000FF00u) * kg) >> 8) & 0x0000FF00u) +
                                      ((((v & 0x000000FFu) * kb) >> 8) & 0x000000FFu);
                    }
                } else {
                    for (int i = 0; i < n; ++i) {
                        const uint32_t v = native.At(s + static_cast<size_t>(i));
                        const uint32_t inv = 256 - (v >> 24) * ca / 255;
                        const uint32_t w = d[i * Step];
                        d[i * Step] = channel(v, w, inv, 0x00FF0000u, kr) + channel(v, w, inv, 0x0000FF00u, kg) +
                                      channel(v, w, inv, 0x000000FFu, kb) + 0xFF000000u;
                    }
                }
            }
        }
    };
    WalkRuns<Step>(walk.mDestRow, walk.mDestPitch, walk.mSrcIndex, walk.mSrcWidth, walk.mWidth, walk.mHeight, runs,
                   run);
}

// Straight from the source's words, for sources that change too often to
// keep caches for: every pixel is rewritten with its top byte cleared.
void VolatileBlend(const RowWalk& walk, const SourceWords& words)
{
    uint32_t* destRow = walk.mDestRow;
    size_t srcRow = walk.mSrcIndex;
    for (int row = 0; row < walk.mHeight; ++row, destRow += walk.mDestPitch, srcRow += walk.mSrcWidth) {
        for (int i = 0; i < walk.mWidth; ++i) {
            const uint32_t s = words.At(srcRow + static_cast<size_t>(i));
            const uint32_t d = destRow[i];
            const uint32_t a = s >> 24;
            const uint32_t rb = (((a * ((s & kRB) - (d & kRB))) >> 8) + (d & kRB)) & kRB;
            const uint32_t g = (((a * ((s & kG) - (d & kG))) >> 8) + (d & kG)) & kG;
            destRow[i] = rb | g;
        }
    }
}

// A source without semi-transparent pixels, uncoloured: native words copied,
// transparent ones left out when the source has any.
void PlainCopy(const RowWalk& walk, const SourceWords& native, bool keyed)
{
    uint32_t* destRow = walk.mDestRow;
    size_t srcRow = walk.mSrcIndex;
    if (native.mIndices == nullptr && !gReferenceBlitters) {
        // An opaque source, the level's background among them, is copied
        // row by row.
        for (int row = 0; row < walk.mHeight; ++row, destRow += walk.mDestPitch, srcRow += walk.mSrcWidth) {
            if (keyed)
                PixelRows::CopyKeyedRow(destRow, native.mWords + srcRow, walk.mWidth);
            else
                std::memcpy(destRow, native.mWords + srcRow, static_cast<size_t>(walk.mWidth) * sizeof(uint32_t));
        }
        return;
    }
    for (int row = 0; row < walk.mHeight; ++row, destRow += walk.mDestPitch, srcRow += walk.mSrcWidth) {
        for (int i = 0; i < walk.mWidth; ++i) {
            const uint32_t v = native.At(srcRow + static_cast<size_t>(i));
            if (!keyed || v > 0x00FFFFFFu)
                destRow[i] = v;
        }
    }
}

RowWalk MakeWalk(const DDImage& dest, const MemoryImage& src, int x, int y, const TRect<int>& srcRect, bool mirror)
{
    const ptrdiff_t pitch = dest.mLockedDesc.lPitch / 4;
    const int column = mirror ? x + srcRect.mWidth - 1 : x;
    uint32_t* pixels = static_cast<uint32_t*>(dest.mLockedDesc.lpSurface);
    return RowWalk{pixels != nullptr ? pixels + static_cast<ptrdiff_t>(y) * pitch + column : nullptr,
                   pitch,
                   static_cast<size_t>(srcRect.mY) * static_cast<size_t>(src.mWidth) + static_cast<size_t>(srcRect.mX),
                   src.mWidth,
                   srcRect.mWidth,
                   srcRect.mHeight};
}

/// The plain blits' source, marked drawn and committed; null when it is
/// not a memory image or the rectangles do not lie inside, as then
/// nothing is drawn.
MemoryImage* InsideSource(Image* image, const DDImage& dest, int x, int y, const TRect<int>& srcRect)
{
    if (image == nullptr)
        return nullptr;
    image->mDrawn = true;
    MemoryImage* src = dynamic_cast<MemoryImage*>(image);
    if (src == nullptr)
        return nullptr;
    src->CommitBits();
    return RectsInside(*src, dest, x, y, srcRect) ? src : nullptr;
}

} // namespace

bool DDImage::NormalBltCopiesSurface(Image* image, const Color& color)
{
    MemoryImage* src = dynamic_cast<MemoryImage*>(image);
    if (src == nullptr)
        return false;
    src->CommitBits();
    DDImage* srcSurfaceImage = dynamic_cast<DDImage*>(src);
    const bool srcHasSurface = srcSurfaceImage != nullptr && srcSurfaceImage->mSurface != nullptr;
    const bool white = color == Color::White;
    if (src->mIsVolatile && !srcHasSurface && !mLockDisabled && white)
        return false;  // the volatile blend
    if (src->mHasAlpha || !white)
        return false;  // the alpha blend
    // A copy out of video memory into system memory is slower than the
    // plain copy from the source's words.
    return srcHasSurface && !(!mInVideoMemory && srcSurfaceImage->mInVideoMemory);
}

void DDImage::NormalBlt(Image* image, int x, int y, const TRect<int>& srcRect, const Color& color)
{
    MemoryImage* src = InsideSource(image, *this, x, y, srcRect);
    if (src == nullptr)
        return;

    DDImage* srcSurfaceImage = dynamic_cast<DDImage*>(src);
    const bool srcHasSurface = srcSurfaceImage != nullptr && srcSurfaceImage->mSurface != nullptr;
    const bool white = color == Color::White;

    if (NormalBltCopiesSurface(image, color)) {
        // Surface to surface: the surface interface copies, so the surface
        // itself is unlocked around it while someone holds the count.
        DIRECTDRAWSURFACE3* destSurface = GetSurface();
        if (destSurface == nullptr)
            return;
        if (mLockCount > 0)
            mSurface->Unlock(nullptr);
        DDBLTFX effects;
        const uint32_t flags = DDBLT_WAIT | (src->mHasTrans ? DDBLT_KEYSRC : 0u);
        DDRECT srcBox{srcRect.mX, srcRect.mY, srcRect.mX + srcRect.mWidth, srcRect.mY + srcRect.mHeight};
        DDRECT destBox{x, y, x + srcRect.mWidth, y + srcRect.mHeight};
        destSurface->Blt(&destBox, srcSurfaceImage->GetSurface(), &srcBox, flags, &effects);
        if (mLockCount > 0)
            mSurface->Lock(nullptr, &mLockedDesc, DDLOCK_WAIT, nullptr);
        return;
    }

    if (mLockDisabled)
        return;
    GetSurface();
    if (!LockSurface())
        return;
    const RowWalk walk = MakeWalk(*this, *src, x, y, srcRect, false);
    if (walk.mDestRow != nullptr) {
        if (src->mIsVolatile && !srcHasSurface && white) {
            if (src->mColorTable != nullptr)
                VolatileBlend(walk, SourceWords{src->mColorTable, src->mColorIndices});
            else if (const uint32_t* bits = src->GetBits(); bits != nullptr)
                VolatileBlend(walk, SourceWords{bits, nullptr});
        } else if (src->mHasAlpha || !white) {
            const SourceWords native = NativeWords(src, mDDInterface);
            AlphaBlend<1>(walk, native, src->GetRLAlphaData(), color);
        } else {
            PlainCopy(walk, NativeWords(src, mDDInterface), src->mHasTrans);
        }
    }
    UnlockSurface();
}

void DDImage::NormalBltMirror(Image* image, int x, int y, const TRect<int>& srcRect, const Color& color)
{
    MemoryImage* src = InsideSource(image, *this, x, y, srcRect);
    if (src == nullptr || mLockDisabled)
        return;
    GetSurface();
    if (!LockSurface())
        return;
    const RowWalk walk = MakeWalk(*this, *src, x, y, srcRect, true);
    if (walk.mDestRow != nullptr) {
        const SourceWords native = NativeWords(src, mDDInterface);
        AlphaBlend<-1>(walk, native, src->GetRLAlphaData(), color);
    }
    UnlockSurface();
}

} // namespace Talvo
