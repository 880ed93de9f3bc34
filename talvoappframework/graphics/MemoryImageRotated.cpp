// The rotated, bilinear software blit of MemoryImage (BltF draws through it).
#include "talvoappframework/graphics/MemoryImage.h"

#include "talvoappframework/core/Color.h"
#include "talvoappframework/graphics/DrawHelpers.h"
#include "talvoappframework/graphics/PixelRows.h"
#include "talvoappframework/graphics/VectorSets.h"
#include "talvoappframework/app/TalvoAppBase.h"

#if defined(TALVO_X86_WIDE_LOOPS)
#include <immintrin.h>
#endif

#include <algorithm>
#include <climits>
#include <cmath>

namespace Talvo {

namespace {

using namespace DrawHelpers;

struct RotatedPixelParams {
    int                  mDu;
    int                  mDv;
    uint32_t             mColorAlpha;
    uint32_t             mCr, mCg, mCb;   // colour + 1, for the normal modulated blend
    uint32_t             mMr, mMg, mMb;   // colour × alpha / 255, for the additive one
    const unsigned char* mClamp;
};

// One row of destination pixels from column left to right inclusive; u and v
// are already at column left and every sample stays inside the source
// rectangle (the span limits saw to that).
template <bool Additive, bool Modulated, typename Texels>
void RotatedSpan(uint32_t* d, int count, int u, int v, const Texels& src, const RotatedPixelParams& p)
{
    for (int i = 0; i < count; ++i, u += p.mDu, v += p.mDv) {
        auto [p00, p10, p01, p11, a00, a10, a01, a11] = SampleBilinear(src, u, v);
        if constexpr (!Additive && Modulated) {
            a00 = (a00 * p.mColorAlpha) >> 8;
            a10 = (a10 * p.mColorAlpha) >> 8;
            a01 = (a01 * p.mColorAlpha) >> 8;
            a11 = (a11 * p.mColorAlpha) >> 8;
        }
        const uint32_t A = a00 + a10 + a01 + a11;
        if (A == 0)
            continue;
        const uint32_t SR = (p00 & 0xFF0000) * a00 + (p10 & 0xFF0000) * a10 + (p01 & 0xFF0000) * a01 +
                            (p11 & 0xFF0000) * a11;
        const uint32_t SG =
            (p00 & 0xFF00) * a00 + (p10 & 0xFF00) * a10 + (p01 & 0xFF00) * a01 + (p11 & 0xFF00) * a11;
        const uint32_t SB = (p00 & 0xFF) * a00 + (p10 & 0xFF) * a10 + (p01 & 0xFF) * a01 + (p11 & 0xFF) * a11;
        const uint32_t dw = d[i];

        if constexpr (Additive) {
            const unsigned char* t = p.mClamp;
            uint32_t r, g, b;
            if constexpr (Modulated) {
                r = t[(((SR >> 24) * p.mMr) >> 8) + ((dw >> 16) & 0xFF)];
                g = t[((SG * p.mMg) >> 24) + ((dw >> 8) & 0xFF)];
                b = t[((SB * p.mMb) >> 16) + (dw & 0xFF)];
            } else {
                r = t[(SR >> 24) + ((dw >> 16) & 0xFF)];
                g = t[(SG >> 16) + ((dw >> 8) & 0xFF)];
                b = t[(SB >> 8) + (dw & 0xFF)];
            }
            d[i] = (dw & 0xFF000000) | (r << 16) | (g << 8) | b;
        } else {
            // R, G, B: premultiplied sums one byte above their final place.
            uint32_t R, G, B;
            if constexpr (Modulated) {
                R = ((SR >> 8) * p.mCr) & 0xFF000000;
                G = ((SG & 0xFF0000) * p.mCg) & 0xFF000000;
                B = ((SB & 0xFF00) * p.mCb) & 0xFF0000;
                if (A > 250) {
                    d[i] = 0xFF000000 | (R >> 8) | (G >> 16) | (B >> 16);
                    continue;
                }
                G >>= 8;
                B >>= 8;
            } else {
                R = SR & 0xFF000000;
                G = SG & 0xFF0000;
                B = SB & 0xFF00;
                if (A > 250) {
                    d[i] = 0xFF000000 | (R >> 8) | (G >> 8) | (B >> 8);
                    continue;
                }
            }
            const uint32_t da = dw >> 24;
            const uint32_t dR = (((dw & 0xFF0000) * da) >> 8) & 0xFF0000;
            const uint32_t dG = (((dw & 0xFF00) * da) >> 8) & 0xFF00;
            const uint32_t dB = (((dw & 0xFF) * da) >> 8) & 0xFF;
            const uint32_t oa = 256 - (((256 - A) * (256 - da)) >> 8);
            d[i] = ((oa - 1) << 24) | ((((256 - A) * dR + R) / oa) & 0xFF0000) |
                   ((((256 - A) * dG + G) / oa) & 0xFF00) | ((((256 - A) * dB + B) / oa) & 0xFF);
        }
    }
}

#if defined(TALVO_X86_WIDE_LOOPS)
#define TALVO_ROTATED_SPANS_AVX2 1
// Built for AVX2 whatever the build's own target, run only where the
// processor reports it.
TALVO_TARGET_BEGIN("avx2")

#include "talvoappframework/graphics/TurnedTexels256.h"

// The uncoloured spans of a 32-bit source eight pixels at a time, in
// 16-bit lanes, each pixel's four channels side by side. Every value of
// the one-pixel arithmetic fits them: the weights are products >> 16 of
// 16-bit numbers, each channel sum S = Σ texel × share is at most
// 255 × A < 65536, and R, G, B of the one-pixel loop are S's high byte in
// place. Over an opaque pixel oa is 256, so the normal blend divides by
// nothing; over any other pixel (with A of 250 or less) the one-pixel loop
// draws the pixel. Additive, T saturates: the high bytes of S are added
// with saturation, alpha kept. Texel offsets are 32-bit: the caller has
// checked that the source's words fit them.
template <bool Additive>
void RotatedSpanWide(uint32_t* d, int count, int u, int v, const DirectTexels& src, const RotatedPixelParams& p)
{
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i x = _mm256_add_epi32(_mm256_set1_epi32(u), _mm256_mullo_epi32(lane, _mm256_set1_epi32(p.mDu)));
    __m256i y = _mm256_add_epi32(_mm256_set1_epi32(v), _mm256_mullo_epi32(lane, _mm256_set1_epi32(p.mDv)));
    const __m256i stepX = _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(p.mDu) * 8));
    const __m256i stepY = _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(p.mDv) * 8));
    const int stride = static_cast<int>(src.mStride);
    const __m256i fractionBits = _mm256_set1_epi32(0xFFFE);
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaWords = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i highBytes = _mm256_set1_epi16(static_cast<short>(0xFF00));
    for (int i = 0; i < count; i += 8) {
        const int n = count - i < 8 ? count - i : 8;
        __m256i p00, p10, p01, p11;
        TurnedTexels(src.mBits, stride, x, y, n, p00, p10, p01, p11);
        // Clear texels alone (a sprite's empty corners) draw nothing.
        const __m256i texels = _mm256_or_si256(_mm256_or_si256(p00, p10), _mm256_or_si256(p01, p11));
        const __m256i anyAlpha = _mm256_and_si256(texels, alphaWords);
        if (_mm256_testz_si256(anyAlpha, anyAlpha) != 0) {
            x = _mm256_add_epi32(x, stepX);
            y = _mm256_add_epi32(y, stepY);
            continue;
        }
        const __m256i fx = _mm256_add_epi32(_mm256_and_si256(x, fractionBits), one);
        const __m256i fy = _mm256_add_epi32(_mm256_and_si256(y, fractionBits), one);
        const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n), lane);
        uint32_t* out = d + i;
        const __m256i old = n == 8 ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out))
                                   : _mm256_maskload_epi32(reinterpret_cast<const int*>(out), mask);

        // Per half: the coverage A and the channel sums S, in 16-bit lanes.
        __m256i coverage[2], sums[2];
        TurnedSums(p00, p10, p01, p11, fx, fy, coverage, sums);
        const __m256i colour = _mm256_packus_epi16(_mm256_srli_epi16(sums[0], 8), _mm256_srli_epi16(sums[1], 8));
        __m256i result;
        int oneByOne = 0;
        if constexpr (Additive) {
            result = _mm256_adds_epu8(old, _mm256_andnot_si256(alphaWords, colour));
        } else {
            __m256i blended[2];
            __m256i whole16[2], empty16[2];
            for (int h = 0; h < 2; ++h) {
                const __m256i dc = Unpack(old, h == 1);
                const __m256i dr = _mm256_srli_epi16(_mm256_mullo_epi16(dc, _mm256_set1_epi16(255)), 8);
                const __m256i ia = _mm256_sub_epi16(_mm256_set1_epi16(256), coverage[h]);
                blended[h] = _mm256_srli_epi16(
                    _mm256_add_epi16(_mm256_mullo_epi16(ia, dr), _mm256_and_si256(sums[h], highBytes)), 8);
                whole16[h] = _mm256_cmpgt_epi16(coverage[h], _mm256_set1_epi16(250));
                empty16[h] = _mm256_cmpeq_epi16(coverage[h], zero);
            }
            const __m256i whole = _mm256_packs_epi16(whole16[0], whole16[1]);
            const __m256i empty = _mm256_packs_epi16(empty16[0], empty16[1]);
            const __m256i over = _mm256_or_si256(_mm256_packus_epi16(blended[0], blended[1]), alphaWords);
            const __m256i opaqueUnder = _mm256_cmpeq_epi32(_mm256_and_si256(old, alphaWords), alphaWords);
            const __m256i drawn = _mm256_blendv_epi8(over, _mm256_or_si256(colour, alphaWords), whole);
            const __m256i alone = _mm256_andnot_si256(_mm256_or_si256(_mm256_or_si256(empty, whole), opaqueUnder),
                                                      _mm256_set1_epi32(-1));
            result = _mm256_blendv_epi8(drawn, old, _mm256_or_si256(empty, alone));
            oneByOne = _mm256_movemask_ps(_mm256_castsi256_ps(alone)) & ((1 << n) - 1);
        }
        if (n == 8)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), result);
        else
            _mm256_maskstore_epi32(reinterpret_cast<int*>(out), mask, result);
        // Over a pixel that is not opaque the blend divides: one at a time.
        for (int k = 0; oneByOne != 0; ++k, oneByOne >>= 1)
            if ((oneByOne & 1) != 0)
                RotatedSpan<false, false>(out + k, 1, u + (i + k) * p.mDu, v + (i + k) * p.mDv, src, p);
        x = _mm256_add_epi32(x, stepX);
        y = _mm256_add_epi32(y, stepY);
    }
}

TALVO_TARGET_END
#endif

using SpanFn = void (*)(uint32_t*, int, int, int, const void*, const RotatedPixelParams&);

template <bool Additive, bool Modulated, typename Texels>
void RotatedSpanErased(uint32_t* d, int count, int u, int v, const void* src, const RotatedPixelParams& p)
{
    RotatedSpan<Additive, Modulated>(d, count, u, v, *static_cast<const Texels*>(src), p);
}

#if defined(TALVO_ROTATED_SPANS_AVX2)
template <bool Additive>
void RotatedSpanWideErased(uint32_t* d, int count, int u, int v, const void* src, const RotatedPixelParams& p)
{
    RotatedSpanWide<Additive>(d, count, u, v, *static_cast<const DirectTexels*>(src), p);
}
#endif

// The vector spans serve uncoloured 32-bit sources; additive ones only
// with a saturating table, which the packed adds stand in for.
SpanFn PickWideSpan(bool additive, bool modulated, const MemoryImage& src, const unsigned char* clamp)
{
#if defined(TALVO_ROTATED_SPANS_AVX2)
    if (gReferenceBlitters || modulated || !PixelRows::Uses(PixelRows::VectorSet::Avx2) ||
        int64_t{src.mWidth} * src.mHeight > INT32_MAX)
        return nullptr;
    if (!additive)
        return &RotatedSpanWideErased<false>;
    if (PixelRows::IsAddClampTable(clamp))
        return &RotatedSpanWideErased<true>;
#else
    (void)additive, (void)modulated, (void)src, (void)clamp;
#endif
    return nullptr;
}

template <typename Texels>
SpanFn PickSpan(bool additive, bool modulated)
{
    if (additive)
        return modulated ? &RotatedSpanErased<true, true, Texels> : &RotatedSpanErased<true, false, Texels>;
    return modulated ? &RotatedSpanErased<false, true, Texels> : &RotatedSpanErased<false, false, Texels>;
}

} // namespace

bool MemoryImage::BltRotatedClipHelper(float& x, float& y, const TRect<int>& srcRect, const TRect<int>& clipRect,
                                       double rot, TRect<double>& destRect, float rotCenterX, float rotCenterY)
{
    const float c = std::cos(static_cast<float>(rot));
    const float s = std::sin(static_cast<float>(rot));
    const float w = static_cast<float>(srcRect.mWidth);
    const float h = static_cast<float>(srcRect.mHeight);
    const float corners[4][2] = {{0.0f, 0.0f}, {w, 0.0f}, {w, h}, {0.0f, h}};
    float minX = 10000000.0f, minY = 10000000.0f;
    float maxX = -10000000.0f, maxY = -10000000.0f;
    for (const auto& corner : corners) {
        const float dx = corner[0] - rotCenterX;
        const float dy = corner[1] - rotCenterY;
        const float px = x + ((dx * c + rotCenterX) + dy * s);
        const float py = y + ((dy * c + rotCenterY) - dx * s);
        if (px < minX)
            minX = px;
        if (px > maxX)
            maxX = px;
        if (py < minY)
            minY = py;
        if (py > maxY)
            maxY = py;
    }
    const TRect<double> box(minX, minY, static_cast<float>(maxX - minX), static_cast<float>(maxY - minY));
    const TRect<double> clip(clipRect.mX, clipRect.mY, clipRect.mWidth, clipRect.mHeight);
    const TRect<double> result = box.Intersection(clip);
    if (result.mWidth <= 0 || result.mHeight <= 0)
        return false;
    destRect = result;
    return true;
}

void MemoryImage::BltRotated(Image* image, float x, float y, const TRect<int>& srcRect,
                             const TRect<int>& clipRect, const Color& color, int drawMode, double rot,
                             float rotCenterX, float rotCenterY)
{
    image->mDrawn = true;
    TRect<double> destRect;
    if (!BltRotatedClipHelper(x, y, srcRect, clipRect, rot, destRect, rotCenterX, rotCenterY))
        return;
    MemoryImage* src = dynamic_cast<MemoryImage*>(image);
    if (src == nullptr)
        return;

    const ptrdiff_t first = static_cast<ptrdiff_t>(srcRect.mY) * src->mWidth + srcRect.mX;
    DirectTexels direct{};
    PaletteTexels palette{};
    const void* texels;
    SpanFn span;
    const bool additive = drawMode != 0;
    const bool modulated = !(color == Color::White);
    // Destination first: drawing an image onto itself expands its palette.
    uint32_t* destBits = GetBits();
    if (src->mColorTable != nullptr) {
        palette = PaletteTexels{src->mColorIndices + first, src->mColorTable, src->mWidth};
        texels = &palette;
        span = PickSpan<PaletteTexels>(additive, modulated);
    } else {
        direct = DirectTexels{src->GetBits() + first, src->mWidth};
        texels = &direct;
        span = PickWideSpan(additive, modulated, *src, mApp->mAddClampTable);
        if (span == nullptr)
            span = PickSpan<DirectTexels>(additive, modulated);
    }

    const double cosA = std::cos(rot);
    const double sinA = std::sin(rot);
    RotatedPixelParams params{};
    params.mDu = static_cast<int>(65536.0 * cosA);
    params.mDv = static_cast<int>(65536.0 * sinA);
    params.mColorAlpha = static_cast<uint32_t>(color.mAlpha);
    params.mCr = static_cast<uint32_t>(color.mRed) + 1;
    params.mCg = static_cast<uint32_t>(color.mGreen) + 1;
    params.mCb = static_cast<uint32_t>(color.mBlue) + 1;
    params.mMr = static_cast<uint32_t>(color.mRed * color.mAlpha / 255);
    params.mMg = static_cast<uint32_t>(color.mGreen * color.mAlpha / 255);
    params.mMb = static_cast<uint32_t>(color.mBlue * color.mAlpha / 255);
    params.mClamp = mApp->mAddClampTable;

    const int W = srcRect.mWidth;
    const int H = srcRect.mHeight;
    const int destX = static_cast<int>(destRect.mX);
    const int destY = static_cast<int>(destRect.mY);
    for (int r = 0; r < destRect.mHeight; ++r) {
        const int X0 = destX;
        const int Y = destY + r;
        const float fx = (static_cast<float>(X0) - rotCenterX) - x;
        const float fy = (static_cast<float>(Y) - rotCenterY) - y;
        const int u = SaturatedInt(65536.0 * (fx * cosA - fy * sinA + rotCenterX));
        const int v = SaturatedInt(65536.0 * (fy * cosA + fx * sinA + rotCenterY));
        int left = 0;
        int right = static_cast<int>(destRect.mWidth - 1.0);
        // The u rules, then the v rules. For decreasing u the far end keeps
        // 0x7FFF of margin; for decreasing v it keeps none.
        if (!LimitRotatedRow(u, params.mDu, W, 0x7FFF, left, right))
            continue;
        if (!LimitRotatedRow(v, params.mDv, H, 0, left, right))
            continue;
        if (left > right)
            continue;
        const int u0 = ClampToInt(u + static_cast<int64_t>(left) * params.mDu);
        const int v0 = ClampToInt(v + static_cast<int64_t>(left) * params.mDv);
        uint32_t* d = destBits + static_cast<ptrdiff_t>(Y) * mWidth + X0 + left;
        span(d, right - left + 1, u0, v0, texels, params);
    }
    BitsChanged();
}

} // namespace Talvo
