// The surface image's stretched, mirrored-stretched and additive blits, and
// the routing of its stretches.
#include "talvoappframework/graphics/DDImage.h"

#include "talvoappframework/core/Color.h"
#include "talvoappframework/display/D3DInterface.h"
#include "talvoappframework/display/DDInterface.h"
#include "talvoappframework/graphics/PixelRows.h"
#include "talvoappframework/graphics/SurfaceBlitHelpers.h"
#include "talvoappframework/graphics/VectorSets.h"
#include "talvoappframework/platform/DIRECTDRAWSURFACE3.h"

#if defined(TALVO_X86_WIDE_LOOPS)
#include <immintrin.h>
#endif

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Talvo {

namespace {

using namespace SurfaceBlitHelpers;

enum class Blend { NormalWhite, NormalColor, AddWhite, AddColor };

/// Writes one premultiplied native source word onto one surface word in a
/// draw mode and colour fixed for the whole call.
class Compositor {
public:
    Compositor(const DDImage& dest, const Color& color, int drawMode)
    {
        const DDPIXELFORMAT& format = dest.mLockedDesc.ddpfPixelFormat;
        const NativeDisplay& display = *dest.mDDInterface;
        mMask = {format.dwRBitMask, format.dwGBitMask, format.dwBBitMask};
        mShift = {display.mRedShift, display.mGreenShift, display.mBlueShift};
        const DDInterface& tables = *dest.mDDInterface;
        mSat = {AddClampTable(tables.mRedAddClamp), AddClampTable(tables.mGreenAddClamp),
                AddClampTable(tables.mBlueAddClamp)};
        const bool white = color == Color::White;
        mColorAlpha = static_cast<uint32_t>(color.mAlpha);
        mFactor = {static_cast<uint32_t>(color.mRed) * mColorAlpha / 255,
                   static_cast<uint32_t>(color.mGreen) * mColorAlpha / 255,
                   static_cast<uint32_t>(color.mBlue) * mColorAlpha / 255};
        if (drawMode == 0)
            mBlend = white ? Blend::NormalWhite : Blend::NormalColor;
        else
            mBlend = white ? Blend::AddWhite : Blend::AddColor;
    }

    Blend Kind() const { return mBlend; }

    /// Whether the packed saturating adds give what the additive formulas
    /// give here: the surfaces' own layout and plain saturation tables.
    bool AddsPacked() const
    {
        return PackedLayout() && mShift[0] == 16 && mShift[1] == 8 && mShift[2] == 0 &&
               PixelRows::IsAddClampTable(mSat[0]) && PixelRows::IsAddClampTable(mSat[1]) &&
               PixelRows::IsAddClampTable(mSat[2]);
    }

    /// The surfaces' own layout: blue, green and red a byte each from the
    /// low end, so red and blue can be weighed in one word.
    bool PackedLayout() const
    {
        return mMask[0] == 0x00FF0000u && mMask[1] == 0x0000FF00u && mMask[2] == 0x000000FFu;
    }

    PixelRows::AddFactors Factors() const { return {mFactor[0], mFactor[1], mFactor[2]}; }
    uint32_t ColorAlpha() const { return mColorAlpha; }

    template <Blend B>
    void Write(uint32_t* d, uint32_t p) const
    {
        const uint32_t w = *d;
        if constexpr (B == Blend::NormalWhite) {
            const uint32_t a = p >> 24;
            if (a == 0)
                return;
            const uint32_t k = 256 - a;
            uint32_t out = p;
            for (int c = 0; c < 3; ++c)
                out += (((w & mMask[c]) * k) >> 8) & mMask[c];
            *d = out;
        } else if constexpr (B == Blend::NormalColor) {
            const uint32_t a = (p >> 24) * mColorAlpha / 255;
            if (a == 0)
                return;
            const uint32_t k = 256 - a;
            uint32_t out = 0xFF000000u;
            for (int c = 0; c < 3; ++c)
                out += (((w & mMask[c]) * k + (p & mMask[c]) * mFactor[c]) >> 8) & mMask[c];
            *d = out;
        } else {
            if (p == 0)
                return;
            AddNoSkip<B>(d, p);
        }
    }

    /// The additive formulas without the skip of a zero word: the additive
    /// blits skip whole black runs instead.
    template <Blend B>
    void AddNoSkip(uint32_t* d, uint32_t p) const
    {
        const uint32_t w = *d;
        *d = 0xFF000000u | AddChannel<B>(w, p, 0) | AddChannel<B>(w, p, 1) | AddChannel<B>(w, p, 2);
    }

private:
    template <Blend B>
    uint32_t AddChannel(uint32_t w, uint32_t p, int c) const
    {
        const uint32_t dc = (w & mMask[c]) >> mShift[c];
        uint32_t pc = (p & mMask[c]) >> mShift[c];
        if constexpr (B == Blend::AddColor)
            pc = (pc * mFactor[c]) >> 8;
        return (static_cast<uint32_t>(mSat[c][dc + pc]) << mShift[c]) & mMask[c];
    }

    Blend                      mBlend = Blend::NormalWhite;
    std::array<uint32_t, 3>    mMask{};
    std::array<int32_t, 3>     mShift{};
    std::array<const int*, 3>  mSat{};
    std::array<uint32_t, 3>    mFactor{};
    uint32_t                   mColorAlpha = 255;
};

struct StretchWalk {
    uint32_t* mPixels;
    ptrdiff_t mPitch;      // in words
    int       mDestX;      // first column written (the rightmost when mirrored)
    int       mDestY;
    int       mWidth;
    int       mHeight;
    int32_t   mU0, mV0, mDU, mDV;  // 16.16 source positions and steps
    int       mSrcWidth;
};

#if defined(TALVO_X86_WIDE_LOOPS)
#define TALVO_STRETCH_WIDE 1
// The white blend of a stretched row read from one word per pixel, sixteen
// pixels at a time, as Compositor::Write draws it on the surfaces' own
// layout: a clear pixel keeps the destination, any other becomes
// p + w * (256 - a) / 256 per channel. Pixel i samples (u + i * du) >> 16
// of a row of rowWidth words and lands at d + i * Step. A group's samples
// lie within 32 words when du is at most two words, so two loads (masked
// to the row) and one permute fetch them where a gather is slower. Returns
// how many pixels it drew, a multiple of sixteen.
TALVO_TARGET_BEGIN_AVX512

template <int Step>
int WhiteStretchRow16(uint32_t* d, const uint32_t* row, int rowWidth, int32_t u, int32_t du, int n)
{
    const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i reversed = _mm512_setr_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    const __m512i rb = _mm512_set1_epi32(0x00FF00FF);
    const __m512i g = _mm512_set1_epi32(0x0000FF00);
    const __m512i k256 = _mm512_set1_epi32(256);
    const __m512i steps = _mm512_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(du) << 4));
    __m512i us = _mm512_add_epi32(_mm512_set1_epi32(u), _mm512_mullo_epi32(lanes, _mm512_set1_epi32(du)));
    const auto firstWords = [](int count) {
        return count >= 16 ? static_cast<__mmask16>(0xFFFF) : static_cast<__mmask16>((1u << count) - 1u);
    };
    int i = 0;
    for (; i + 16 <= n; i += 16, us = _mm512_add_epi32(us, steps)) {
        const int base = _mm_cvtsi128_si32(_mm512_castsi512_si128(us)) >> 16;
        const int left = rowWidth - base;
        const __m512i lo = _mm512_maskz_loadu_epi32(firstWords(left), row + base);
        const __m512i hi =
            left > 16 ? _mm512_maskz_loadu_epi32(firstWords(left - 16), row + base + 16) : _mm512_setzero_si512();
        const __m512i at = _mm512_sub_epi32(_mm512_srai_epi32(us, 16), _mm512_set1_epi32(base));
        const __m512i p = _mm512_permutex2var_epi32(lo, at, hi);
        uint32_t* out = Step > 0 ? d + i : d - i - 15;
        __m512i w = _mm512_loadu_si512(out);
        if constexpr (Step < 0)
            w = _mm512_permutexvar_epi32(reversed, w);
        const __m512i alpha = _mm512_srli_epi32(p, 24);
        const __m512i inv = _mm512_sub_epi32(k256, alpha);
        const __m512i wrb = _mm512_and_si512(_mm512_srli_epi32(_mm512_mullo_epi32(_mm512_and_si512(w, rb), inv), 8), rb);
        const __m512i wg = _mm512_and_si512(_mm512_srli_epi32(_mm512_mullo_epi32(_mm512_and_si512(w, g), inv), 8), g);
        const __mmask16 drawn = _mm512_test_epi32_mask(alpha, alpha);
        __m512i result = _mm512_mask_add_epi32(w, drawn, p, _mm512_add_epi32(wrb, wg));
        if constexpr (Step < 0)
            result = _mm512_permutexvar_epi32(reversed, result);
        _mm512_storeu_si512(out, result);
    }
    return i;
}

TALVO_TARGET_END_AVX512

// The coloured and the additive blends of a stretched row, eight pixels
// at a time, as Compositor::Write draws them on the surfaces' own layout
// (and, adding, with its plain saturation): coloured, the source's alpha
// scaled by the colour's, a pixel of alpha 0 kept, the others weighed per
// channel in 32-bit lanes that wrap as the one-pixel sums do; adding, a
// zero word kept, the others' channels (tinted) added with saturation.
// Pixel i samples words.At(first + (u_i >> 16)), u_i stepping by du in
// 32 bits. Returns how many pixels it drew, a multiple of eight.
TALVO_TARGET_BEGIN("avx2")

template <Blend B, int Step>
int StretchRow8(uint32_t* d, const SourceWords& words, size_t first, int32_t u, int32_t du, int n,
                uint32_t colorAlpha, const PixelRows::AddFactors& f)
{
    static_assert(B != Blend::NormalWhite);
    const __m256i reversed = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    const __m256i masks[3] = {_mm256_set1_epi32(0x00FF0000), _mm256_set1_epi32(0x0000FF00),
                              _mm256_set1_epi32(0x000000FF)};
    const __m256i factors[3] = {_mm256_set1_epi32(static_cast<int>(f.mRed)),
                                _mm256_set1_epi32(static_cast<int>(f.mGreen)),
                                _mm256_set1_epi32(static_cast<int>(f.mBlue))};
    const __m256i ca = _mm256_set1_epi32(static_cast<int>(colorAlpha));
    // x / 255 for x up to 255 × 255.
    const __m256i by255 = _mm256_set1_epi32(0x8081);
    const __m256i k256 = _mm256_set1_epi32(256);
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i channels = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i tints = _mm256_set1_epi64x(static_cast<long long>((uint64_t{f.mRed} << 32) |
                                                                    (uint64_t{f.mGreen} << 16) | f.mBlue));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        alignas(32) uint32_t s[8];
        for (int k = 0; k < 8; ++k, u = static_cast<int32_t>(static_cast<uint32_t>(u) + static_cast<uint32_t>(du)))
            s[k] = words.At(first + static_cast<size_t>(u >> 16));
        const __m256i p = _mm256_load_si256(reinterpret_cast<const __m256i*>(s));
        uint32_t* out = Step > 0 ? d + i : d - i - 7;
        __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out));
        if constexpr (Step < 0)
            w = _mm256_permutevar8x32_epi32(w, reversed);
        __m256i result;
        if constexpr (B == Blend::NormalColor) {
            const __m256i a =
                _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(p, 24), ca), by255), 23);
            const __m256i k = _mm256_sub_epi32(k256, a);
            __m256i sum = opaque;
            for (int c = 0; c < 3; ++c) {
                const __m256i weighed =
                    _mm256_add_epi32(_mm256_mullo_epi32(_mm256_and_si256(w, masks[c]), k),
                                     _mm256_mullo_epi32(_mm256_and_si256(p, masks[c]), factors[c]));
                sum = _mm256_add_epi32(sum, _mm256_and_si256(_mm256_srli_epi32(weighed, 8), masks[c]));
            }
            result = _mm256_blendv_epi8(sum, w, _mm256_cmpeq_epi32(a, _mm256_setzero_si256()));
        } else {
            __m256i added = p;
            if constexpr (B == Blend::AddColor) {
                const __m256i zero = _mm256_setzero_si256();
                const __m256i lo = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(p, zero), tints), 8);
                const __m256i hi = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(p, zero), tints), 8);
                added = _mm256_packus_epi16(lo, hi);
            }
            const __m256i sum = _mm256_or_si256(_mm256_adds_epu8(w, _mm256_and_si256(added, channels)), opaque);
            result = _mm256_blendv_epi8(sum, w, _mm256_cmpeq_epi32(p, _mm256_setzero_si256()));
        }
        if constexpr (Step < 0)
            result = _mm256_permutevar8x32_epi32(result, reversed);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), result);
    }
    return i;
}

TALVO_TARGET_END
#endif

template <Blend B, int Step>
void StretchRows(const StretchWalk& walk, const SourceWords& words, const Compositor& compositor)
{
    [[maybe_unused]] const bool wide = B == Blend::NormalWhite && words.mIndices == nullptr &&
                                       walk.mDU <= 2 * 65536 && !gReferenceBlitters && compositor.PackedLayout() &&
                                       PixelRows::Uses(PixelRows::VectorSet::Avx512);
    [[maybe_unused]] const bool wideOthers =
        B != Blend::NormalWhite && !gReferenceBlitters &&
        (B == Blend::NormalColor ? compositor.PackedLayout() : compositor.AddsPacked()) &&
        PixelRows::Uses(PixelRows::VectorSet::Avx2);
    int32_t v = walk.mV0;
    for (int r = 0; r < walk.mHeight; ++r, v += walk.mDV) {
        const size_t srcRow = static_cast<size_t>(v >> 16) * static_cast<size_t>(walk.mSrcWidth);
        uint32_t* d = walk.mPixels + static_cast<ptrdiff_t>(walk.mDestY + r) * walk.mPitch + walk.mDestX;
        int32_t u = walk.mU0;
        int i = 0;
#if defined(TALVO_STRETCH_WIDE)
        if (wide) {
            i = WhiteStretchRow16<Step>(d, words.mWords + srcRow, walk.mSrcWidth, u, walk.mDU, walk.mWidth);
            d += static_cast<ptrdiff_t>(i) * Step;
            u = static_cast<int32_t>(static_cast<int64_t>(u) + static_cast<int64_t>(i) * walk.mDU);
        }
        if constexpr (B != Blend::NormalWhite) {
            if (wideOthers) {
                i = StretchRow8<B, Step>(d, words, srcRow, u, walk.mDU, walk.mWidth, compositor.ColorAlpha(),
                                         compositor.Factors());
                d += static_cast<ptrdiff_t>(i) * Step;
                u = static_cast<int32_t>(static_cast<int64_t>(u) + static_cast<int64_t>(i) * walk.mDU);
            }
        }
#endif
        for (; i < walk.mWidth; ++i, d += Step, u += walk.mDU)
            compositor.Write<B>(d, words.At(srcRow + static_cast<size_t>(u >> 16)));
    }
}

template <int Step>
void StretchRows(const StretchWalk& walk, const SourceWords& words, const Compositor& compositor)
{
    switch (compositor.Kind()) {
    case Blend::NormalWhite: StretchRows<Blend::NormalWhite, Step>(walk, words, compositor); break;
    case Blend::NormalColor: StretchRows<Blend::NormalColor, Step>(walk, words, compositor); break;
    case Blend::AddWhite: StretchRows<Blend::AddWhite, Step>(walk, words, compositor); break;
    case Blend::AddColor: StretchRows<Blend::AddColor, Step>(walk, words, compositor); break;
    }
}

/// Additive run walk: black runs (no colour in the native word) are skipped
/// whole, every other pixel is added. Palette tells whether the words are
/// read through index bytes, so the common case has no test per pixel.
template <Blend B, int Step, bool Palette>
void AdditiveRows(uint32_t* destRow, ptrdiff_t pitch, const SourceWords& words, const unsigned char* runs,
                  size_t first, int srcWidth, int width, int height, const Compositor& compositor)
{
    const auto word = [&](size_t i) { return Palette ? words.mWords[words.mIndices[i]] : words.mWords[i]; };
    WalkRuns<Step>(destRow, pitch, first, srcWidth, width, height, runs, [&](uint32_t* d, size_t s, int n) {
        if ((word(s) & 0x00FFFFFFu) != 0) {
            for (int i = 0; i < n; ++i)
                compositor.AddNoSkip<B>(d + i * Step, word(s + static_cast<size_t>(i)));
        }
    });
}

template <int Step>
void AdditiveRows(uint32_t* destRow, ptrdiff_t pitch, const SourceWords& words, const unsigned char* runs,
                  size_t first, int srcWidth, int width, int height, const Compositor& compositor)
{
    const bool white = compositor.Kind() == Blend::AddWhite;
    if (!gReferenceBlitters && compositor.AddsPacked()) {
        // The coloured words added many at a time, alpha set to 0xFF; the
        // black ones kept, as the run walk keeps its black runs. A palette
        // source's row is looked up into words first.
        const PixelRows::AddKind kind = white ? PixelRows::AddKind::Plain : PixelRows::AddKind::Tinted;
        const PixelRows::AddFactors factors = compositor.Factors();
        std::vector<uint32_t> rowWords(words.mIndices != nullptr ? static_cast<size_t>(width) : 0);
        for (int row = 0; row < height; ++row, destRow += pitch, first += static_cast<size_t>(srcWidth)) {
            const uint32_t* s = words.mWords + first;
            if (words.mIndices != nullptr) {
                for (size_t i = 0; i < rowWords.size(); ++i)
                    rowWords[i] = words.mWords[words.mIndices[first + i]];
                s = rowWords.data();
            }
            PixelRows::AddColoured<Step>(destRow, s, width, kind, factors);
        }
        return;
    }
    if (words.mIndices != nullptr) {
        if (white)
            AdditiveRows<Blend::AddWhite, Step, true>(destRow, pitch, words, runs, first, srcWidth, width, height,
                                                      compositor);
        else
            AdditiveRows<Blend::AddColor, Step, true>(destRow, pitch, words, runs, first, srcWidth, width, height,
                                                      compositor);
    } else if (white) {
        AdditiveRows<Blend::AddWhite, Step, false>(destRow, pitch, words, runs, first, srcWidth, width, height,
                                                   compositor);
    } else {
        AdditiveRows<Blend::AddColor, Step, false>(destRow, pitch, words, runs, first, srcWidth, width, height,
                                                   compositor);
    }
}

/// The additive blit and its mirror: Step is +1, or -1 to write each row
/// right to left from the drawn area's last column.
template <int Step>
void AdditiveBltInto(DDImage& dest, Image* image, int x, int y, const TRect<int>& srcRect, const Color& color)
{
    if (image == nullptr)
        return;
    image->mDrawn = true;
    MemoryImage* src = dynamic_cast<MemoryImage*>(image);
    if (src == nullptr || dest.mLockDisabled || !RectsInside(*src, dest, x, y, srcRect))
        return;
    if (!dest.LockSurface())
        return;
    const SourceWords words = NativeWords(src, dest.mDDInterface);
    src->CommitBits();
    // A second level, as the direct blitters nest their locks.
    if (!dest.LockSurface()) {
        dest.UnlockSurface();
        return;
    }
    const unsigned char* runs = src->GetRLAdditiveData(dest.mDDInterface);
    uint32_t* pixels = static_cast<uint32_t*>(dest.mLockedDesc.lpSurface);
    if (pixels != nullptr) {
        const ptrdiff_t pitch = dest.mLockedDesc.lPitch / 4;
        const size_t first =
            static_cast<size_t>(srcRect.mY) * static_cast<size_t>(src->mWidth) + static_cast<size_t>(srcRect.mX);
        const Compositor compositor(dest, color, 1);
        const int firstColumn = Step > 0 ? x : x + srcRect.mWidth - 1;
        uint32_t* destRow = pixels + static_cast<ptrdiff_t>(y) * pitch + firstColumn;
        AdditiveRows<Step>(destRow, pitch, words, runs, first, src->mWidth, srcRect.mWidth, srcRect.mHeight,
                           compositor);
    }
    dest.UnlockSurface();
    dest.UnlockSurface();
}

} // namespace

void DDImage::AdditiveBlt(Image* image, int x, int y, const TRect<int>& srcRect, const Color& color)
{
    AdditiveBltInto<1>(*this, image, x, y, srcRect, color);
}

void DDImage::AdditiveBltMirror(Image* image, int x, int y, const TRect<int>& srcRect, const Color& color)
{
    AdditiveBltInto<-1>(*this, image, x, y, srcRect, color);
}

void DDImage::DirectStretchBlt(Image* image, const TRect<int>& dest, const TRect<double>& src, const Color& color,
                               int drawMode, bool mirror)
{
    MemoryImage* source = image != nullptr ? dynamic_cast<MemoryImage*>(image) : nullptr;
    if (source != nullptr && dest.mWidth > 0 && dest.mHeight > 0 && !mLockDisabled) {
        source->CommitBits();
        // Steps are truncated, so the last sample lies inside the source
        // part; a part outside the source or an area outside this image
        // draws nothing.
        const int32_t u0 = static_cast<int32_t>(65536.0 * src.mX);
        const int32_t v0 = static_cast<int32_t>(65536.0 * src.mY);
        const int32_t du = static_cast<int32_t>(src.mWidth * 65536.0 / dest.mWidth);
        const int32_t dv = static_cast<int32_t>(src.mHeight * 65536.0 / dest.mHeight);
        const int64_t lastU = static_cast<int64_t>(u0) + static_cast<int64_t>(dest.mWidth - 1) * du;
        const int64_t lastV = static_cast<int64_t>(v0) + static_cast<int64_t>(dest.mHeight - 1) * dv;
        const bool sourceInside = u0 >= 0 && v0 >= 0 && du >= 0 && dv >= 0 && (lastU >> 16) < source->mWidth &&
                                  (lastV >> 16) < source->mHeight;
        const bool destInside = dest.mX >= 0 && dest.mY >= 0 && dest.mWidth <= mWidth &&
                                dest.mX <= mWidth - dest.mWidth && dest.mHeight <= mHeight &&
                                dest.mY <= mHeight - dest.mHeight;
        if (sourceInside && destInside) {
            const SourceWords words = NativeWords(source, mDDInterface);
            if (!LockSurface())
                return;
            if (mLockedDesc.lpSurface != nullptr) {
                const StretchWalk walk{static_cast<uint32_t*>(mLockedDesc.lpSurface),
                                       mLockedDesc.lPitch / 4,
                                       mirror ? dest.mX + dest.mWidth - 1 : dest.mX,
                                       dest.mY,
                                       dest.mWidth,
                                       dest.mHeight,
                                       u0,
                                       v0,
                                       du,
                                       dv,
                                       source->mWidth};
                const Compositor compositor(*this, color, drawMode);
                if (mirror)
                    StretchRows<-1>(walk, words, compositor);
                else
                    StretchRows<1>(walk, words, compositor);
            }
            UnlockSurface();
        }
    }
    if (mSurface != nullptr)
        DeleteAllNonSurfaceData();
}

bool DDImage::StretchNeedsSurfacePath(bool mirror, Image* image, const TRect<int>& destRect,
                                      const TRect<int>& srcRect, const TRect<int>& clipRect, const Color& color,
                                      int drawMode, bool fastStretch, TRect<double>& src, TRect<int>& dest)
{
    const char* name = mirror ? "StretchBltMirror" : "StretchBlt";
    if (image == nullptr) {
        NoteRoute(name, "none");
        return false;
    }
    image->mDrawn = true;
    CommitBits();
    if (Check3D(this)) {
        NoteRoute(name, "3d");
        mDDInterface->mD3DInterface->StretchBlt(image, destRect, srcRect, &clipRect, color, drawMode, fastStretch,
                                                mirror);
        return false;
    }
    const bool inside = mirror ? StretchBltMirrorClipHelper(srcRect, clipRect, destRect, src, dest)
                               : StretchBltClipHelper(srcRect, clipRect, destRect, src, dest);
    if (!inside || dest.mWidth <= 0 || dest.mHeight <= 0) {
        NoteRoute(name, "none");
        return false;
    }
    return true;
}

void DDImage::StretchBlt(Image* image, const TRect<int>& destRect, const TRect<int>& srcRect,
                         const TRect<int>& clipRect, const Color& color, int drawMode, bool fastStretch)
{
    TRect<double> src;
    TRect<int> dest;
    if (!StretchNeedsSurfacePath(false, image, destRect, srcRect, clipRect, color, drawMode, fastStretch, src, dest))
        return;

    if (fastStretch) {
        // An image that cannot have a surface keeps drawing on its bits.
        if (!mLockDisabled && GetSurface() == nullptr) {
            NoteRoute("StretchBlt", "software");
            MemoryImage::StretchBlt(image, destRect, srcRect, clipRect, color, drawMode, fastStretch);
            return;
        }
        DDRECT destBox{dest.mX, dest.mY, dest.mX + dest.mWidth, dest.mY + dest.mHeight};
        DDRECT srcBox{static_cast<int32_t>(src.mX), static_cast<int32_t>(src.mY),
                      static_cast<int32_t>(src.mX + src.mWidth), static_cast<int32_t>(src.mY + src.mHeight)};
        // The surface interface's memory copy does not scale: only a draw
        // of the source's own size can be handed to it.
        const bool unscaled = srcBox.right - srcBox.left == dest.mWidth && srcBox.bottom - srcBox.top == dest.mHeight;
        DDImage* source = dynamic_cast<DDImage*>(image);
        DIRECTDRAWSURFACE3* sourceSurface = nullptr;
        if (source != nullptr && color == Color::White && drawMode == 0 && !source->mHasAlpha && unscaled)
            sourceSurface = source->GetSurface();
        DIRECTDRAWSURFACE3* destSurface = sourceSurface != nullptr ? GetSurface() : nullptr;
        if (destSurface != nullptr) {
            NoteRoute("StretchBlt", "surface");
            DDBLTFX effects;
            const uint32_t flags = DDBLT_WAIT | (source->mHasTrans ? DDBLT_KEYSRC : 0u);
            if (mLockCount > 0)
                mSurface->Unlock(nullptr);
            destSurface->Blt(&destBox, sourceSurface, &srcBox, flags, &effects);
            if (mLockCount > 0 && mSurface->Lock(nullptr, &mLockedDesc, DDLOCK_WAIT, nullptr) != DD_OK)
                return;
            DeleteAllNonSurfaceData();
            return;
        }
        NoteRoute("StretchBlt", "direct");
        DirectStretchBlt(image, dest, src, color, drawMode, false);
        return;
    }

    if (mHasAlpha || mHasTrans || mDDInterface->mIs3D) {
        NoteRoute("StretchBlt", "software");
        MemoryImage::StretchBlt(image, destRect, srcRect, clipRect, color, drawMode, fastStretch);
        return;
    }

    // Smoothly stretched into a temporary image that the usual routing then
    // draws. The filtered stretch leaves the colour to that blit, so the
    // colour acts once.
    NoteRoute("StretchBlt", "temporary");
    {
        MemoryImage stretched(mApp);
        stretched.Create(dest.mWidth, dest.mHeight);
        stretched.SlowStretchBlt(image, TRect<int>(0, 0, dest.mWidth, dest.mHeight), src, Color::White, 0);
        Blt(&stretched, dest.mX, dest.mY, TRect<int>(0, 0, dest.mWidth, dest.mHeight), color, drawMode);
    }
    if (mSurface != nullptr)
        DeleteAllNonSurfaceData();
}

void DDImage::StretchBltMirror(Image* image, const TRect<int>& destRect, const TRect<int>& srcRect,
                               const TRect<int>& clipRect, const Color& color, int drawMode, bool fastStretch)
{
    TRect<double> src;
    TRect<int> dest;
    if (!StretchNeedsSurfacePath(true, image, destRect, srcRect, clipRect, color, drawMode, fastStretch, src, dest))
        return;
    NoteRoute("StretchBltMirror", "direct");
    DirectStretchBlt(image, dest, src, color, drawMode, true);
}

} // namespace Talvo
