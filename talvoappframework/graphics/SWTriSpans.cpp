#include "talvoappframework/graphics/SWTriSpans.h"

#include "talvoappframework/graphics/SWTriRaster.h"
#include "talvoappframework/graphics/VectorSets.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(TALVO_X86_WIDE_LOOPS)
#include <immintrin.h>
#endif

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

namespace Talvo::SWHelper::Raster {

namespace {

// Colours past a byte would overflow the 16-bit lanes.
bool ColourFitsLanes(const SWDiffuse& c)
{
    const auto byte = [](int32_t k) { return k >= 0 && k <= 255; };
    return byte(c.mA) && byte(c.mR) && byte(c.mG) && byte(c.mB);
}

// True when every step of n pixels from c keeps c - 0x8000 inside int32.
bool StaysInRange(uint32_t c, int32_t step, int n)
{
    const int64_t first = static_cast<int32_t>(c);
    const int64_t last = first + int64_t{step} * (n - 1);
    const int64_t low = int64_t{INT32_MIN} + 0x8000;
    return std::min(first, last) >= low && std::max(first, last) <= INT32_MAX;
}

#if defined(__SSE2__)
#include "talvoappframework/graphics/VectorOps128.h"

namespace Wide128 {
using V = V128;
#include "talvoappframework/graphics/SWTriSpansBody.h"
} // namespace Wide128
#endif

#if defined(TALVO_X86_WIDE_LOOPS)
#define TALVO_SWTRI_SPANS_AVX2 1
// Built for AVX2 whatever the build's own target, run only where the
// processor reports it.
TALVO_TARGET_BEGIN("avx2")

#include "talvoappframework/graphics/VectorOps256.h"

namespace Wide256 {
using V = V256;
#include "talvoappframework/graphics/SWTriSpansBody.h"

// The texel reads of eight pixels at once: coordinates clamped in
// vectors, texels gathered. Needs every texel index to fit an int.
struct VectorFetch {
    static constexpr bool kFiltered = true;

    static bool Fits(uint32_t u, uint32_t v, int32_t du, int32_t dv, int count)
    {
        return ScalarFetch::Fits(u, v, du, dv, count);
    }

    VectorFetch(const SWTextureInfo& tex, uint32_t u, uint32_t v, uint32_t du, uint32_t dv)
        : mBits(reinterpret_cast<const int*>(tex.mTexBits)),
          mPairs(tex.mTexWidth >= 2),
          mWidth(_mm256_set1_epi32(tex.mTexWidth)),
          mLastX(_mm256_set1_epi32(tex.mTexWidth - 1)),
          mLastPair(_mm256_set1_epi32(tex.mTexWidth - 2)),
          mLastY(_mm256_set1_epi32(tex.mTexHeight - 1)),
          mStepU(_mm256_set1_epi32(static_cast<int>(du * 8))),
          mStepV(_mm256_set1_epi32(static_cast<int>(dv * 8)))
    {
        const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        mU = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(u - 0x8000)),
                              _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(du))));
        mV = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(v - 0x8000)),
                              _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(dv))));
    }

    static __m256i Clamp(__m256i c, __m256i last)
    {
        return _mm256_min_epi32(_mm256_max_epi32(c, _mm256_setzero_si256()), last);
    }

    // Each pixel's two neighbouring texels of a row as one 64-bit read, for
    // pixels 0..3 and 4..7, sorted into the left and the right texels.
    void Pairs(__m256i at, __m256i& left, __m256i& right) const
    {
        alignas(32) int index[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(index), at);
        const auto pair = [this](int i) {
            long long p;
            std::memcpy(&p, mBits + i, sizeof p);
            return p;
        };
        const __m256i low = _mm256_set_epi64x(pair(index[3]), pair(index[2]), pair(index[1]), pair(index[0]));
        const __m256i high = _mm256_set_epi64x(pair(index[7]), pair(index[6]), pair(index[5]), pair(index[4]));
        const __m256i x = _mm256_permute4x64_epi64(_mm256_shuffle_epi32(low, 0xD8), 0xD8);
        const __m256i y = _mm256_permute4x64_epi64(_mm256_shuffle_epi32(high, 0xD8), 0xD8);
        left = _mm256_permute2x128_si256(x, y, 0x20);
        right = _mm256_permute2x128_si256(x, y, 0x31);
    }

    void Next(__m256i& a00, __m256i& a01, __m256i& a10, __m256i& a11, __m256i& fx, __m256i& fy)
    {
        const __m256i one = _mm256_set1_epi32(1);
        const __m256i cx = _mm256_srai_epi32(mU, 16);
        const __m256i cy = _mm256_srai_epi32(mV, 16);
        const __m256i r0 = _mm256_mullo_epi32(Clamp(cy, mLastY), mWidth);
        const __m256i r1 = _mm256_mullo_epi32(Clamp(_mm256_add_epi32(cy, one), mLastY), mWidth);
        const __m256i bytes = _mm256_set1_epi32(0xFF);
        __m256i wx = _mm256_and_si256(_mm256_srli_epi32(mU, 8), bytes);
        const __m256i wy = _mm256_and_si256(_mm256_srli_epi32(mV, 8), bytes);
        if (mPairs) {
            // Past an edge both taps read the edge texel; here the pair
            // beside it is read and the whole weight put on that texel.
            const __m256i x = Clamp(cx, mLastPair);
            Pairs(_mm256_add_epi32(r0, x), a00, a01);
            Pairs(_mm256_add_epi32(r1, x), a10, a11);
            const __m256i before = _mm256_cmpgt_epi32(_mm256_setzero_si256(), cx);
            const __m256i after = _mm256_cmpgt_epi32(cx, mLastPair);
            wx = _mm256_or_si256(_mm256_andnot_si256(_mm256_or_si256(before, after), wx),
                                 _mm256_and_si256(after, _mm256_set1_epi32(256)));
        } else {
            const __m256i x0 = Clamp(cx, mLastX);
            const __m256i x1 = Clamp(_mm256_add_epi32(cx, one), mLastX);
            a00 = _mm256_i32gather_epi32(mBits, _mm256_add_epi32(r0, x0), 4);
            a01 = _mm256_i32gather_epi32(mBits, _mm256_add_epi32(r0, x1), 4);
            a10 = _mm256_i32gather_epi32(mBits, _mm256_add_epi32(r1, x0), 4);
            a11 = _mm256_i32gather_epi32(mBits, _mm256_add_epi32(r1, x1), 4);
        }
        fx = _mm256_or_si256(wx, _mm256_slli_epi32(wx, 16));
        fy = _mm256_or_si256(wy, _mm256_slli_epi32(wy, 16));
        mU = _mm256_add_epi32(mU, mStepU);
        mV = _mm256_add_epi32(mV, mStepV);
    }

    const int* mBits;
    bool       mPairs;
    __m256i    mWidth, mLastX, mLastPair, mLastY, mStepU, mStepV, mU, mV;
};

// The nearest texels of eight pixels at once, gathered where the index
// (modulo 2^32, as the one-pixel loop takes it) lies inside the texture.
struct NearestVectorFetch {
    static constexpr bool kFiltered = false;

    static bool Fits(uint32_t, uint32_t, int32_t, int32_t, int count) { return count >= kShortestNearestRun; }

    NearestVectorFetch(const SWTextureInfo& tex, uint32_t u, uint32_t v, uint32_t du, uint32_t dv)
        : mBits(reinterpret_cast<const int*>(tex.mTexBits)),
          mWidth(_mm256_set1_epi32(tex.mTexWidth)),
          mLast(_mm256_set1_epi32(tex.mTexSize - 1)),
          mStepU(_mm256_set1_epi32(static_cast<int>(du * 8))),
          mStepV(_mm256_set1_epi32(static_cast<int>(dv * 8)))
    {
        const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        mU = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(u)),
                              _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(du))));
        mV = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(v)),
                              _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(dv))));
    }

    void Next(__m256i& texels, __m256i& missing)
    {
        const __m256i index =
            _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(mV, 16), mWidth), _mm256_srli_epi32(mU, 16));
        const __m256i inside = _mm256_cmpeq_epi32(_mm256_min_epu32(index, mLast), index);
        texels = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), mBits, _mm256_and_si256(index, inside), inside, 4);
        missing = _mm256_andnot_si256(inside, _mm256_set1_epi32(-1));
        mU = _mm256_add_epi32(mU, mStepU);
        mV = _mm256_add_epi32(mV, mStepV);
    }

    const int* mBits;
    __m256i    mWidth, mLast, mStepU, mStepV, mU, mV;
};
} // namespace Wide256

TALVO_TARGET_END

#define TALVO_SWTRI_SPANS_AVX512 1
// The nearest-texel spans on 512 bits: sixteen pixels a group, and the
// last, partial group loaded and stored through mask registers.
TALVO_TARGET_BEGIN_AVX512

#include "talvoappframework/graphics/VectorOps512.h"

namespace Wide512 {
using V = V512;
#include "talvoappframework/graphics/SWTriSpansBody.h"

// The nearest texel index of sixteen pixels at once, modulo 2^32, a group
// after another.
struct NearestIndices {
    NearestIndices(const SWTextureInfo& tex, uint32_t u, uint32_t v, uint32_t du, uint32_t dv)
        : mWidth(_mm512_set1_epi32(tex.mTexWidth)),
          mStepU(_mm512_set1_epi32(static_cast<int>(du * 16))),
          mStepV(_mm512_set1_epi32(static_cast<int>(dv * 16)))
    {
        const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        mU = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int>(u)),
                              _mm512_mullo_epi32(lane, _mm512_set1_epi32(static_cast<int>(du))));
        mV = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int>(v)),
                              _mm512_mullo_epi32(lane, _mm512_set1_epi32(static_cast<int>(dv))));
    }

    __m512i Next()
    {
        const __m512i index =
            _mm512_add_epi32(_mm512_mullo_epi32(_mm512_srli_epi32(mV, 16), mWidth), _mm512_srli_epi32(mU, 16));
        mU = _mm512_add_epi32(mU, mStepU);
        mV = _mm512_add_epi32(mV, mStepV);
        return index;
    }

    __m512i mWidth, mStepU, mStepV, mU, mV;
};

// As the 256-bit nearest fetch, sixteen texels a gather.
struct NearestVectorFetch {
    static constexpr bool kFiltered = false;

    static bool Fits(uint32_t, uint32_t, int32_t, int32_t, int count) { return count >= kShortestNearestRun; }

    NearestVectorFetch(const SWTextureInfo& tex, uint32_t u, uint32_t v, uint32_t du, uint32_t dv)
        : mBits(tex.mTexBits), mLast(_mm512_set1_epi32(tex.mTexSize - 1)), mIndices(tex, u, v, du, dv)
    {
    }

    void Next(__m512i& texels, __m512i& missing)
    {
        const __m512i index = mIndices.Next();
        const __mmask16 inside = _mm512_cmple_epu32_mask(index, mLast);
        texels = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), inside, index, mBits, 4);
        missing = _mm512_movm_epi32(static_cast<__mmask16>(~inside));
    }

    const uint32_t* mBits;
    __m512i         mLast;
    NearestIndices  mIndices;
};

// The nearest fetch for a texture of exactly 16 × kRegisters texels (the
// particles' 16x16 rocks fill sixteen registers): each group's texels are
// picked from the texture by permutes, which cost this processor less than
// a gather of sixteen, and need no set-up per span.
template <int kRegisters>
struct NearestTableFetch {
    static_assert(kRegisters >= 2 && kRegisters <= 16 && (kRegisters & (kRegisters - 1)) == 0);
    static constexpr bool kFiltered = false;
    static constexpr int kTexels = 16 * kRegisters;

    static bool Fits(uint32_t, uint32_t, int32_t, int32_t, int count) { return count >= kShortestNearestRun; }

    NearestTableFetch(const SWTextureInfo& tex, uint32_t u, uint32_t v, uint32_t du, uint32_t dv)
        : mBits(tex.mTexBits), mIndices(tex, u, v, du, dv)
    {
    }

    void Next(__m512i& texels, __m512i& missing)
    {
        const __m512i index = mIndices.Next();
        const __mmask16 inside = _mm512_cmplt_epu32_mask(index, _mm512_set1_epi32(kTexels));
        // Bits 0..4 pick a word of 32 from each pair of registers, the
        // bits above them the pair.
        __m512i picked[kRegisters / 2];
        for (int k = 0; k < kRegisters / 2; ++k)
            picked[k] = _mm512_permutex2var_epi32(_mm512_loadu_si512(mBits + 32 * k), index,
                                                  _mm512_loadu_si512(mBits + 32 * k + 16));
        for (int bit = 5, n = kRegisters / 2; n > 1; ++bit, n /= 2) {
            const __mmask16 upper = _mm512_test_epi32_mask(index, _mm512_set1_epi32(1 << bit));
            for (int k = 0; k < n / 2; ++k)
                picked[k] = _mm512_mask_blend_epi32(upper, picked[2 * k], picked[2 * k + 1]);
        }
        texels = _mm512_maskz_mov_epi32(inside, picked[0]);
        missing = _mm512_movm_epi32(static_cast<__mmask16>(~inside));
    }

    const uint32_t* mBits;
    NearestIndices  mIndices;
};
} // namespace Wide512

TALVO_TARGET_END_AVX512

#endif

} // namespace

namespace {

#if defined(TALVO_SWTRI_SPANS_AVX2)
// The filtered loops again where AVX-512 may serve the same 256-bit
// vectors: twice the registers (the loop spills without them), masked
// moves and three-way logic.
TALVO_TARGET_BEGIN("avx2,avx512f,avx512vl,avx512bw,avx512dq")

namespace Wide256Evex {
using V = V256;
#include "talvoappframework/graphics/SWTriSpansBody.h"
} // namespace Wide256Evex

TALVO_TARGET_END
#endif

// Whether any vector loop may draw spans of this texture and colour.
bool VectorSpansSuit(const SWTextureInfo& tex, const SWDiffuse* glob)
{
    return PixelRows::Uses(PixelRows::VectorSet::Sse2) && tex.mTexBits != nullptr && tex.mTexSize > 0 &&
           tex.mTexWidth > 0 && tex.mTexHeight > 0 && (glob == nullptr || ColourFitsLanes(*glob));
}

SpanFn PickSpanOf(bool filtered, const SWTextureInfo& tex, const SWDiffuse* glob, bool talpha, bool x888)
{
#if defined(__SSE2__)
    if (!VectorSpansSuit(tex, glob))
        return nullptr;
    const bool tinted = glob != nullptr;
#if defined(TALVO_SWTRI_SPANS_AVX512)
    if (!filtered && PixelRows::Uses(PixelRows::VectorSet::Avx512) &&
        int64_t{tex.mTexWidth} * tex.mTexHeight <= INT32_MAX) {
        switch (tex.mTexSize) {
        case 32: return Wide512::PickSpan<Wide512::NearestTableFetch<2>>(talpha, tinted, x888);
        case 64: return Wide512::PickSpan<Wide512::NearestTableFetch<4>>(talpha, tinted, x888);
        case 128: return Wide512::PickSpan<Wide512::NearestTableFetch<8>>(talpha, tinted, x888);
        case 256: return Wide512::PickSpan<Wide512::NearestTableFetch<16>>(talpha, tinted, x888);
        default: break;
        }
        return Wide512::PickSpan<Wide512::NearestVectorFetch>(talpha, tinted, x888);
    }
#endif
#if defined(TALVO_SWTRI_SPANS_AVX2)
    // The gathers index texels by int.
    if (PixelRows::Uses(PixelRows::VectorSet::Avx2) && int64_t{tex.mTexWidth} * tex.mTexHeight <= INT32_MAX) {
        static const bool evex = __builtin_cpu_supports("avx512vl") != 0;
        if (filtered && evex && PixelRows::Uses(PixelRows::VectorSet::Avx512))
            return Wide256Evex::PickSpan<Wide256::VectorFetch>(talpha, tinted, x888);
        return filtered ? Wide256::PickSpan<Wide256::VectorFetch>(talpha, tinted, x888)
                        : Wide256::PickSpan<Wide256::NearestVectorFetch>(talpha, tinted, x888);
    }
#endif
    return filtered ? Wide128::PickSpan<Wide128::ScalarFetch>(talpha, tinted, x888)
                    : Wide128::PickSpan<Wide128::NearestScalarFetch>(talpha, tinted, x888);
#else
    (void)filtered, (void)tex, (void)glob, (void)talpha, (void)x888;
    return nullptr;
#endif
}

} // namespace

SpanFn PickBilinearSpan(const SWTextureInfo& tex, const SWDiffuse* glob, bool talpha, bool x888)
{
    return PickSpanOf(true, tex, glob, talpha, x888);
}

SpanFn PickNearestSpan(const SWTextureInfo& tex, const SWDiffuse* glob, bool talpha, bool x888)
{
    return PickSpanOf(false, tex, glob, talpha, x888);
}

} // namespace Talvo::SWHelper::Raster
