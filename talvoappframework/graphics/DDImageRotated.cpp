// The rotated, bilinear blit written straight into a surface image's locked
// 32-bit surface (the fractional-position blit draws through it too).
#include "talvoappframework/graphics/DDImage.h"

#include "talvoappframework/core/Color.h"
#include "talvoappframework/display/DDInterface.h"
#include "talvoappframework/graphics/DrawHelpers.h"
#include "talvoappframework/graphics/PixelRows.h"
#include "talvoappframework/graphics/SurfaceBlitHelpers.h"
#include "talvoappframework/graphics/VectorSets.h"

#if defined(TALVO_X86_WIDE_LOOPS)
#include <immintrin.h>
#endif

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace Talvo {

namespace {

using namespace DrawHelpers;
using namespace SurfaceBlitHelpers;

enum class Blend { White, Tinted, Additive };

struct PixelParams {
    int32_t     mCosL;
    int32_t     mSinL;
    int         mRows;              // the source rectangle's
    uint32_t    mR, mG, mB, mA;     // the colour's channels
    uint32_t    mAddR, mAddG, mAddB;  // colour × alpha / 255, for the additive blend
    bool        mFast;              // red and blue in one word; alpha byte 0
    int         mRedShift, mGreenShift, mBlueShift;
    const int*  mClampR;
    const int*  mClampG;
    const int*  mClampB;
    bool        mPackedAdd;         // additive rows of words by the vector loop
};

#if defined(TALVO_X86_WIDE_LOOPS)
#define TALVO_SURFACE_TURNED_AVX2 1
// Built for AVX2 whatever the build's own target, run only where the
// processor reports it.
TALVO_TARGET_BEGIN("avx2")

#include "talvoappframework/graphics/TurnedTexels256.h"

// The additive rows eight pixels at a time, in 16-bit lanes: red adds
// ((S >> 8) × k) >> 8, green and blue (S × k) >> 16, S each channel's sum
// of texel × share and k the colour's factor; plain saturation tables are
// packed saturating adds, and every pixel's alpha byte becomes 0xFF.
void AdditiveTurnedWide(uint32_t* d, int count, int32_t sx, int32_t sy, const DirectTexels& src, const PixelParams& p)
{
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i x = _mm256_add_epi32(_mm256_set1_epi32(sx), _mm256_mullo_epi32(lane, _mm256_set1_epi32(p.mCosL)));
    __m256i y = _mm256_add_epi32(_mm256_set1_epi32(sy), _mm256_mullo_epi32(lane, _mm256_set1_epi32(p.mSinL)));
    const __m256i stepX = _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(p.mCosL) * 8));
    const __m256i stepY = _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(p.mSinL) * 8));
    const __m256i fractionBits = _mm256_set1_epi32(0xFFFE);
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i alphaWords = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i factors = _mm256_set1_epi64x(static_cast<long long>((uint64_t{p.mAddR} << 32) |
                                                                      (uint64_t{p.mAddG} << 16) | p.mAddB));
    const __m256i redLanes = _mm256_set1_epi64x(0x0000FFFF00000000LL);
    const int stride = static_cast<int>(src.mStride);
    for (int i = 0; i < count; i += 8) {
        const int n = count - i < 8 ? count - i : 8;
        __m256i p00, p10, p01, p11;
        TurnedTexels(src.mBits, stride, x, y, n, p00, p10, p01, p11);
        const __m256i fx = _mm256_add_epi32(_mm256_and_si256(x, fractionBits), one);
        const __m256i fy = _mm256_add_epi32(_mm256_and_si256(y, fractionBits), one);
        __m256i coverage[2], sums[2], added[2];
        TurnedSums(p00, p10, p01, p11, fx, fy, coverage, sums);
        for (int h = 0; h < 2; ++h) {
            const __m256i red = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(sums[h], 8), factors), 8);
            added[h] = _mm256_blendv_epi8(_mm256_mulhi_epu16(sums[h], factors), red, redLanes);
        }
        const __m256i colour = _mm256_andnot_si256(alphaWords, _mm256_packus_epi16(added[0], added[1]));
        const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n), lane);
        int* out = reinterpret_cast<int*>(d + i);
        if (n == 8) {
            const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                                _mm256_or_si256(_mm256_adds_epu8(old, colour), alphaWords));
        } else {
            const __m256i old = _mm256_maskload_epi32(out, mask);
            _mm256_maskstore_epi32(out, mask, _mm256_or_si256(_mm256_adds_epu8(old, colour), alphaWords));
        }
        x = _mm256_add_epi32(x, stepX);
        y = _mm256_add_epi32(y, stepY);
    }
}

TALVO_TARGET_END
#endif

// An unturned draw at a fractional position steps exactly one texel per
// pixel with fixed weights: its two texel rows are blended where they lie,
// many pixels at a time.
void UprightRow(uint32_t* d, int count, int32_t sx, int32_t sy, const DirectTexels& src)
{
    const uint32_t fx = (static_cast<uint32_t>(sx) & 0xFFFE) + 1;
    const uint32_t fy = (static_cast<uint32_t>(sy) & 0xFFFE) + 1;
    const uint32_t* top = &src.mBits[(sy >> 16) * src.mStride + (sx >> 16)];
    PixelRows::UprightBilinearRow(d, top, top + src.mStride, count, ((65536 - fx) * (65536 - fy)) >> 16,
                                  ((65536 - fy) * fx) >> 16, ((65536 - fx) * fy) >> 16, (fx * fy) >> 16);
}

// count pixels from d on, sx and sy already at the first; every 2 × 2
// neighbourhood lies inside the source rectangle (the span limits saw to it).
template <Blend Mode, typename Texels>
void RotatedRow(uint32_t* d, int count, int32_t sx, int32_t sy, const Texels& src, const PixelParams& p)
{
#if defined(TALVO_SURFACE_TURNED_AVX2)
    if constexpr (Mode == Blend::Additive && std::is_same_v<Texels, DirectTexels>) {
        if (p.mPackedAdd) {
            AdditiveTurnedWide(d, count, sx, sy, src, p);
            return;
        }
    }
#endif
    // Palette sources reach here as words (the source keeps them expanded).
    if constexpr (Mode == Blend::White && std::is_same_v<Texels, DirectTexels>) {
        if (p.mFast && !gReferenceBlitters) {
            if (p.mCosL == 65536 && p.mSinL == 0)
                UprightRow(d, count, sx, sy, src);
            else
                PixelRows::TurnedBilinearSpan(d, count, src.mBits, src.mStride, p.mRows, sx, sy, p.mCosL,
                                              p.mSinL);
            return;
        }
    }
    for (int i = 0; i < count; ++i, ++d, sx += p.mCosL, sy += p.mSinL) {
        const BilinearSample sample = SampleBilinear(src, sx, sy);
        // Plain names, not a structured binding: the lambdas below capture them.
        const uint32_t p00 = sample.p00, p10 = sample.p10, p01 = sample.p01, p11 = sample.p11;
        uint32_t a00 = sample.a00, a10 = sample.a10, a01 = sample.a01, a11 = sample.a11;
        if constexpr (Mode == Blend::Tinted) {
            a00 = (a00 * p.mA) >> 8;
            a10 = (a10 * p.mA) >> 8;
            a01 = (a01 * p.mA) >> 8;
            a11 = (a11 * p.mA) >> 8;
        }
        const uint32_t dw = *d;
        const uint32_t dr = (dw >> 16) & 0xFF;
        const uint32_t dg = (dw >> 8) & 0xFF;
        const uint32_t db = dw & 0xFF;
        const auto sum = [&](int shift) {
            return ((p00 >> shift) & 0xFF) * a00 + ((p10 >> shift) & 0xFF) * a10 + ((p01 >> shift) & 0xFF) * a01 +
                   ((p11 >> shift) & 0xFF) * a11;
        };

        if constexpr (Mode == Blend::White) {
            const uint32_t inv = 256 - (a00 + a10 + a01 + a11);
            if (p.mFast) {
                // No channel's sum passes 2^16, so red and blue share a word.
                const uint32_t rb = (p00 & 0x00FF00FF) * a00 + (p10 & 0x00FF00FF) * a10 +
                                    (p01 & 0x00FF00FF) * a01 + (p11 & 0x00FF00FF) * a11;
                const uint32_t g = (p00 & 0x0000FF00) * a00 + (p10 & 0x0000FF00) * a10 +
                                   (p01 & 0x0000FF00) * a01 + (p11 & 0x0000FF00) * a11;
                *d = ((((rb & 0xFF00FF00) + (dw & 0x00FF00FF) * inv) >> 8) & 0x00FF00FF) |
                     ((((g & 0x00FF0000) + (dw & 0x0000FF00) * inv) >> 8) & 0x0000FF00);
            } else {
                const uint32_t r = (dr * inv >> 8) + (sum(16) >> 8);
                const uint32_t g = (dg * inv >> 8) + (sum(8) >> 8);
                const uint32_t b = (db * inv >> 8) + (sum(0) >> 8);
                *d = 0xFF000000u | (r << p.mRedShift) | (g << p.mGreenShift) | (b << p.mBlueShift);
            }
        } else if constexpr (Mode == Blend::Tinted) {
            const uint32_t inv = 256 - (a00 + a10 + a01 + a11);
            const uint32_t r = (dr * inv >> 8) + ((sum(16) * (p.mR + 1)) >> 16);
            const uint32_t g = (dg * inv >> 8) + ((sum(8) * (p.mG + 1)) >> 16);
            // Blue loses its low byte before the colour multiplies.
            const uint32_t b = (db * inv >> 8) + (((sum(0) >> 8) * (p.mB + 1)) >> 8);
            *d = 0xFF000000u | (r << p.mRedShift) | (g << p.mGreenShift) | (b << p.mBlueShift);
        } else {
            const uint32_t r = static_cast<uint32_t>(p.mClampR[dr + (((sum(16) >> 8) * p.mAddR) >> 8)]);
            const uint32_t g = static_cast<uint32_t>(p.mClampG[dg + ((sum(8) * p.mAddG) >> 16)]);
            const uint32_t b = static_cast<uint32_t>(p.mClampB[db + ((sum(0) * p.mAddB) >> 16)]);
            *d = 0xFF000000u | (r << p.mRedShift) | (g << p.mGreenShift) | (b << p.mBlueShift);
        }
    }
}

using RowFn = void (*)(uint32_t*, int, int32_t, int32_t, const void*, const PixelParams&);

template <Blend Mode, typename Texels>
void RotatedRowErased(uint32_t* d, int count, int32_t sx, int32_t sy, const void* src, const PixelParams& p)
{
    RotatedRow<Mode>(d, count, sx, sy, *static_cast<const Texels*>(src), p);
}

template <typename Texels>
RowFn PickRow(Blend mode)
{
    switch (mode) {
    case Blend::White:
        return &RotatedRowErased<Blend::White, Texels>;
    case Blend::Tinted:
        return &RotatedRowErased<Blend::Tinted, Texels>;
    default:
        return &RotatedRowErased<Blend::Additive, Texels>;
    }
}

} // namespace

void DDImage::DirectBltRotated(Image* image, float x, float y, const TRect<int>& srcRect, const TRect<int>& clipRect,
                               const Color& color, int drawMode, double rot, float rotCenterX, float rotCenterY)
{
    TRect<double> destRect;
    if (!BltRotatedClipHelper(x, y, srcRect, clipRect, rot, destRect, rotCenterX, rotCenterY))
        return;
    MemoryImage* src = dynamic_cast<MemoryImage*>(image);
    if (src == nullptr) {
        // Only a surface left holding the pixels may drop the other copies.
        if (mSurface != nullptr)
            DeleteAllNonSurfaceData();
        return;
    }
    src->CommitBits();
    // A source rectangle reaching outside the source is bad input; one of
    // 32768 texels or more would overflow the 16.16 positions.
    if (srcRect.mX < 0 || srcRect.mY < 0 || srcRect.mWidth <= 0 || srcRect.mHeight <= 0 ||
        srcRect.mWidth > 32767 || srcRect.mHeight > 32767 ||
        static_cast<int64_t>(srcRect.mX) + srcRect.mWidth > src->mWidth ||
        static_cast<int64_t>(srcRect.mY) + srcRect.mHeight > src->mHeight)
        return;

    const Blend blend = drawMode != 0 ? Blend::Additive : (color == Color::White ? Blend::White : Blend::Tinted);
    const auto channel = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    PixelParams params{};
    params.mCosL = SaturatedInt(std::cos(rot) * 65536.0);
    params.mSinL = SaturatedInt(std::sin(rot) * 65536.0);
    params.mRows = srcRect.mHeight;
    params.mR = channel(color.mRed);
    params.mG = channel(color.mGreen);
    params.mB = channel(color.mBlue);
    params.mA = channel(color.mAlpha);
    params.mAddR = params.mR * params.mA / 255;
    params.mAddG = params.mG * params.mA / 255;
    params.mAddB = params.mB * params.mA / 255;
    params.mFast = gOptimizeSoftwareDrawing;
    params.mRedShift = mDDInterface->mRedShift;
    params.mGreenShift = mDDInterface->mGreenShift;
    params.mBlueShift = mDDInterface->mBlueShift;
    params.mClampR = AddClampTable(mDDInterface->mRedAddClamp);
    params.mClampG = AddClampTable(mDDInterface->mGreenAddClamp);
    params.mClampB = AddClampTable(mDDInterface->mBlueAddClamp);
    if (!params.mFast && params.mRedShift == 0 && params.mGreenShift == 0 && params.mBlueShift == 0) {
        // A display whose format was never read: the surfaces' own layout.
        params.mRedShift = 16;
        params.mGreenShift = 8;
    }

    // The additive vector loop: the surfaces' own layout, plain saturation
    // and texel offsets that fit 32 bits.
    params.mPackedAdd = blend == Blend::Additive && !gReferenceBlitters &&
                        PixelRows::Uses(PixelRows::VectorSet::Avx2) && params.mRedShift == 16 &&
                        params.mGreenShift == 8 && params.mBlueShift == 0 &&
                        PixelRows::IsAddClampTable(params.mClampR) && PixelRows::IsAddClampTable(params.mClampG) &&
                        PixelRows::IsAddClampTable(params.mClampB) &&
                        static_cast<int64_t>(src->mWidth) * src->mHeight <= INT32_MAX;

    const ptrdiff_t first = static_cast<ptrdiff_t>(srcRect.mY) * src->mWidth + srcRect.mX;
    DirectTexels direct{};
    PaletteTexels indexed{};
    const void* texels = nullptr;
    RowFn row = nullptr;
    // The vector loops read a palette source as words: the source keeps
    // them looked up until its pixels change.
    const bool vectorLoops = ((blend == Blend::White && params.mFast) || params.mPackedAdd) && !gReferenceBlitters;
    const uint32_t* expanded = nullptr;
    if (src->mColorTable != nullptr && src->mColorIndices != nullptr && vectorLoops)
        expanded = src->GetExpandedBits();
    if (expanded != nullptr) {
        direct = DirectTexels{expanded + first, src->mWidth};
        texels = &direct;
        row = PickRow<DirectTexels>(blend);
    } else if (src->mColorTable != nullptr && src->mColorIndices != nullptr) {
        indexed = PaletteTexels{src->mColorIndices + first, src->mColorTable, src->mWidth};
        texels = &indexed;
        row = PickRow<PaletteTexels>(blend);
    } else if (const uint32_t* bits = src->GetBits(); bits != nullptr) {
        direct = DirectTexels{bits + first, src->mWidth};
        texels = &direct;
        row = PickRow<DirectTexels>(blend);
    }

    if (!LockSurface())
        return;
    const DDSURFACEDESC& desc = mLockedDesc;

    if (texels != nullptr && desc.lpSurface != nullptr && desc.ddpfPixelFormat.dwRGBBitCount == 32) {
        uint32_t* pixels = static_cast<uint32_t*>(desc.lpSurface);
        const ptrdiff_t stride = desc.lPitch / 4;
        const int64_t surfaceWidth = std::min<int64_t>({mWidth, desc.dwWidth, stride});
        const int64_t surfaceHeight = std::min<int64_t>(mHeight, desc.dwHeight);
        const double cosA = std::cos(rot);
        const double sinA = std::sin(rot);
        const int W = srcRect.mWidth;
        const int H = srcRect.mHeight;
        const int dx0 = SaturatedInt(destRect.mX);
        const int dy0 = SaturatedInt(destRect.mY);
        const int lastColumn = SaturatedInt(destRect.mWidth - 1.0);
        // Rows and columns off the surface are skipped; the clip rectangle
        // normally keeps the draw inside already.
        const int64_t firstRow = std::max<int64_t>(0, -static_cast<int64_t>(dy0));
        for (int64_t r = firstRow; r < destRect.mHeight && dy0 + r < surfaceHeight; ++r) {
            const int64_t destY = dy0 + r;
            const float ex = static_cast<float>(dx0) - rotCenterX - x;
            const float ey = static_cast<float>(destY) - rotCenterY - y;
            const int32_t sx = SaturatedInt(65536.0 * (ex * cosA - ey * sinA + rotCenterX));
            const int32_t sy = SaturatedInt(65536.0 * (ey * cosA + ex * sinA + rotCenterY));
            int left = 0;
            int right = lastColumn;
            // The x rules first, then the y rules. Decreasing x keeps 0x7FFF
            // of margin at the far end, decreasing y none.
            if (!LimitRotatedRow(sx, params.mCosL, W, 0x7FFF, left, right))
                continue;
            if (!LimitRotatedRow(sy, params.mSinL, H, 0, left, right))
                continue;
            left = ClampToInt(std::max<int64_t>(left, -static_cast<int64_t>(dx0)));
            right = ClampToInt(std::min<int64_t>(right, surfaceWidth - 1 - dx0));
            if (left > right)
                continue;
            const int32_t startX = ClampToInt(sx + static_cast<int64_t>(left) * params.mCosL);
            const int32_t startY = ClampToInt(sy + static_cast<int64_t>(left) * params.mSinL);
            uint32_t* const first = pixels + destY * stride + dx0 + left;
            // The next row's words are likely these columns again: asked
            // for now, they arrive while this row is drawn.
            if (destY + 1 < surfaceHeight) {
                for (int k = 0; k <= right - left; k += 16)
                    __builtin_prefetch(first + stride + k, 1);
                __builtin_prefetch(first + stride + (right - left), 1);
            }
            row(first, right - left + 1, startX, startY, texels, params);
        }
    }
    UnlockSurface();
    DeleteAllNonSurfaceData();
}

} // namespace Talvo
