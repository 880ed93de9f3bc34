/*
 * Blends a row of pixels sideways, then blends two such rows together, all in integer arithmetic.
 * MixColumns turns packed pixels into four 16-bit sums per output pixel, and MixLines weighs two
 * rows of those sums and packs them back into pixels. Both try their loops from the widest vector
 * set down: a vector loop does whole groups only and returns how many entries it did, the next
 * starts there, and the one-pixel loop finishes the row. As loops hand over in mid-row, their
 * arithmetic must agree to the last bit, or a seam could show. Nothing is kept between calls.
 */
#include "talvoappframework/display/PresentScalerRows.h"

#include "talvoappframework/graphics/VectorSets.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(TALVO_X86_WIDE_LOOPS)
#include <immintrin.h>
#endif

#include <cstring>

namespace Talvo::PresentRows {

namespace {

using PixelRows::Uses;
using PixelRows::VectorSet;

// The weights add up to 257 because 257 × 255 is 65535, the largest value a uint16_t holds, so no
// sum can overflow. With w0 = 100, a channel of 200 on the left and 50 on the right gives 100 ×
// 200 + 157 × 50 = 27850. Both texels are read even when one weight is 0, so the caller must keep
// the whole pair inside the row.
void MixColumn(uint16_t* out, const uint32_t* row, int32_t first, uint32_t w0)
{
    const uint32_t a = row[first];
    const uint32_t b = row[first + 1];
    for (int c = 0; c < 4; ++c)
        out[c] = static_cast<uint16_t>(w0 * ((a >> (8 * c)) & 0xFF) + (257 - w0) * ((b >> (8 * c)) & 0xFF));
}

// The shift by 16 takes out both scales at once, 257 from the columns and 256 from the lines,
// whose product is just over 65536. White stays white: sums of 65535 in both rows give 65535 × 256
// >> 16 = 255, and a flat 128 gives 32896 × 256 >> 16 = 128. The fourth sum is not read, since
// alpha is set from the start.
uint32_t MixLine(const uint16_t* a, const uint16_t* b, uint32_t w0)
{
    uint32_t pixel = 0xFF000000u;
    for (int c = 0; c < 3; ++c)
        pixel |= ((w0 * a[c] + (256 - w0) * b[c]) >> 16) << (8 * c);
    return pixel;
}

uint64_t Load64(const uint32_t* p)
{
    // Copied with memcpy because a pair may start at any texel, so the address is only sure to be
    // aligned for 32 bits.
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

#if defined(__SSE2__)

// Two entries: each entry's two texels widened side by side, weighed, and
// the halves added.
int MixColumnsSse2(uint16_t* out, const uint32_t* row, const int32_t* first, const uint16_t* weights, int n)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i all257 = _mm_set1_epi16(257);
    // The left texel lands in the low four lanes and the right one in the high four, facing w0 and
    // 257 − w0. Keeping only the low 16 bits of each product loses nothing, as even the finished
    // sum is at most 65535. The shuffle swaps the two halves, so the addition leaves the blend in
    // the low half.
    const auto entry = [&](int x) {
        const __m128i texels = _mm_unpacklo_epi8(
            _mm_cvtsi64_si128(static_cast<long long>(Load64(row + first[x]))), zero);
        const __m128i w0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(weights + 4 * x));
        const __m128i weighed = _mm_mullo_epi16(texels, _mm_unpacklo_epi64(w0, _mm_sub_epi16(all257, w0)));
        return _mm_add_epi16(weighed, _mm_shuffle_epi32(weighed, 0x4E));
    };
    int x = 0;
    for (; x + 2 <= n; x += 2)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x), _mm_unpacklo_epi64(entry(x), entry(x + 1)));
    return x;
}

// (w0 × a + w1 × b) >> 16 in 16-bit lanes: the products' high halves, plus
// the carry out of their low halves' sum.
inline __m128i WeighLinesSse2(__m128i a, __m128i b, __m128i w0, __m128i w1)
{
    // SSE2 compares 16-bit lanes only as signed numbers; flipping the top bit on both sides gives
    // the unsigned order. The low sum wrapped exactly where it came out below lowA, and there the
    // mask is −1, so subtracting it adds the carry. With a = b = 65535 and both weights 128, each
    // product is 0x7FFF80: the low halves wrap to 0xFF00, and 0x7F + 0x7F + 1 = 255, where
    // dropping the carry would give 254.
    const __m128i sign = _mm_set1_epi16(static_cast<short>(0x8000));
    const __m128i lowA = _mm_mullo_epi16(a, w0);
    const __m128i low = _mm_add_epi16(lowA, _mm_mullo_epi16(b, w1));
    const __m128i carried = _mm_cmpgt_epi16(_mm_xor_si128(lowA, sign), _mm_xor_si128(low, sign));
    return _mm_sub_epi16(_mm_add_epi16(_mm_mulhi_epu16(a, w0), _mm_mulhi_epu16(b, w1)), carried);
}

int MixLinesSse2(uint32_t* d, const uint16_t* a, const uint16_t* b, uint32_t w0, int n)
{
    const __m128i weight0 = _mm_set1_epi16(static_cast<short>(w0));
    const __m128i weight1 = _mm_set1_epi16(static_cast<short>(256 - w0));
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const auto load = [](const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    int x = 0;
    // Two pixels' sums fill a register, so four pixels take two loads from each row. A weighed
    // lane is at most 255, so the saturating pack changes no value, and the OR overrides whatever
    // the alpha lanes hold.
    for (; x + 4 <= n; x += 4) {
        const __m128i lo = WeighLinesSse2(load(a + 4 * x), load(b + 4 * x), weight0, weight1);
        const __m128i hi = WeighLinesSse2(load(a + 4 * x + 8), load(b + 4 * x + 8), weight0, weight1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_or_si128(_mm_packus_epi16(lo, hi), alpha));
    }
    return x;
}

#endif

#if defined(TALVO_X86_WIDE_LOOPS)
TALVO_TARGET_BEGIN("avx2")

// Functions, not lambdas: a lambda does not take the region's target.
inline __m256i LoadSums(const uint16_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Eight entries at a time where their texels lie in eight words from the
// first one's (an enlargement's steps are of at most one texel): both
// words of each pair picked from two loads, instead of gathered.
int MixColumnsAvx2(uint16_t* out, const uint32_t* row, int texels, const int32_t* first, const uint16_t* weights,
                   int n)
{
    const __m256i all257 = _mm256_set1_epi16(257);
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        // The two loads together read row[base] to row[base + 8], hence the nine words asked for.
        // Testing only the last entry is enough as long as first never falls. A wider spread has
        // to stop the loop, because the permute uses just the low three bits of an index and would
        // quietly wrap 8 round to 0.
        const int base = first[x];
        if (first[x + 7] - base > 7 || base + 9 > texels)
            break;
        // Firsts of 10, 10, 11, 11, 12, 12, 13, 13 become picks 0, 0, 1, 1, 2, 2, 3, 3. The same
        // picks serve both loads, since the second load starts one word later.
        const __m256i picks = _mm256_sub_epi32(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first + x)), _mm256_set1_epi32(base));
        const __m256i lefts =
            _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + base)), picks);
        const __m256i rights =
            _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + base + 1)), picks);
        // Widening bytes to 16 bits doubles their size, so the eight entries are weighed and
        // stored four at a time.
        for (int half = 0; half < 2; ++half) {
            const __m256i w0 = LoadSums(weights + 4 * (x + 4 * half));
            const __m256i w1 = _mm256_sub_epi16(all257, w0);
            const __m128i left = half == 0 ? _mm256_castsi256_si128(lefts) : _mm256_extracti128_si256(lefts, 1);
            const __m128i right = half == 0 ? _mm256_castsi256_si128(rights) : _mm256_extracti128_si256(rights, 1);
            const __m256i sums = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_cvtepu8_epi16(left), w0),
                                                  _mm256_mullo_epi16(_mm256_cvtepu8_epi16(right), w1));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * (x + 4 * half)), sums);
        }
    }
    return x;
}

inline __m256i WeighLinesAvx2(__m256i a, __m256i b, __m256i w0, __m256i w1)
{
    const __m256i lowA = _mm256_mullo_epi16(a, w0);
    const __m256i low = _mm256_add_epi16(lowA, _mm256_mullo_epi16(b, w1));
    // All ones where the low halves' sum did not wrap, which takes the 1 back.
    const __m256i kept = _mm256_cmpeq_epi16(_mm256_max_epu16(low, lowA), low);
    // A wrapped lane has 0 in kept and so gains 1, the carry; elsewhere −1 + 1 adds nothing. This
    // replaces the unsigned 16-bit comparison that AVX2 lacks.
    return _mm256_add_epi16(_mm256_add_epi16(_mm256_mulhi_epu16(a, w0), _mm256_mulhi_epu16(b, w1)),
                            _mm256_add_epi16(kept, _mm256_set1_epi16(1)));
}

int MixLinesAvx2(uint32_t* d, const uint16_t* a, const uint16_t* b, uint32_t w0, int n)
{
    const __m256i weight0 = _mm256_set1_epi16(static_cast<short>(w0));
    const __m256i weight1 = _mm256_set1_epi16(static_cast<short>(256 - w0));
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i lo = WeighLinesAvx2(LoadSums(a + 4 * x), LoadSums(b + 4 * x), weight0, weight1);
        const __m256i hi = WeighLinesAvx2(LoadSums(a + 4 * x + 16), LoadSums(b + 4 * x + 16), weight0, weight1);
        // The pack interleaves the lanes: pixels 0, 1, 4, 5 | 2, 3, 6, 7.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), _mm256_or_si256(packed, alpha));
    }
    return x;
}

TALVO_TARGET_END

// Sixteen entries or pixels at a time.
TALVO_TARGET_BEGIN("avx512f,avx512bw")
// The compiler's own headers start some conversions from an undefined
// register and then warn that it may be used uninitialised.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

inline __m512i WeighLinesAvx512(__m512i a, __m512i b, __m512i w0, __m512i w1)
{
    const __m512i lowA = _mm512_mullo_epi16(a, w0);
    const __m512i low = _mm512_add_epi16(lowA, _mm512_mullo_epi16(b, w1));
    const __m512i high = _mm512_add_epi16(_mm512_mulhi_epu16(a, w0), _mm512_mulhi_epu16(b, w1));
    // AVX-512BW compares unsigned lanes directly, so the mask marks the wrapped lanes and only
    // those gain the carry.
    return _mm512_mask_add_epi16(high, _mm512_cmplt_epu16_mask(low, lowA), high, _mm512_set1_epi16(1));
}

// The horizontal pass sixteen entries at a time, as the eight-entry loop
// picks them, from sixteen words.
int MixColumnsAvx512(uint16_t* out, const uint32_t* row, int texels, const int32_t* first, const uint16_t* weights,
                     int n)
{
    const __m512i all257 = _mm512_set1_epi16(257);
    int x = 0;
    for (; x + 16 <= n; x += 16) {
        // The second load ends at row[base + 16], so the row needs base + 17 words. Near the right
        // end this stops sooner than the eight-entry loop, which needs only nine words and may
        // still go on from here.
        const int base = first[x];
        if (first[x + 15] - base > 15 || base + 17 > texels)
            break;
        const __m512i picks = _mm512_sub_epi32(_mm512_loadu_si512(first + x), _mm512_set1_epi32(base));
        const __m512i lefts = _mm512_permutexvar_epi32(picks, _mm512_loadu_si512(row + base));
        const __m512i rights = _mm512_permutexvar_epi32(picks, _mm512_loadu_si512(row + base + 1));
        for (int half = 0; half < 2; ++half) {
            const __m512i w0 = _mm512_loadu_si512(weights + 4 * (x + 8 * half));
            const __m256i left = half == 0 ? _mm512_castsi512_si256(lefts) : _mm512_extracti64x4_epi64(lefts, 1);
            const __m256i right = half == 0 ? _mm512_castsi512_si256(rights) : _mm512_extracti64x4_epi64(rights, 1);
            const __m512i sums = _mm512_add_epi16(_mm512_mullo_epi16(_mm512_cvtepu8_epi16(left), w0),
                                                  _mm512_mullo_epi16(_mm512_cvtepu8_epi16(right),
                                                                     _mm512_sub_epi16(all257, w0)));
            _mm512_storeu_si512(out + 4 * (x + 8 * half), sums);
        }
    }
    return x;
}

int MixLinesAvx512(uint32_t* d, const uint16_t* a, const uint16_t* b, uint32_t w0, int n)
{
    const __m512i weight0 = _mm512_set1_epi16(static_cast<short>(w0));
    const __m512i weight1 = _mm512_set1_epi16(static_cast<short>(256 - w0));
    const __m512i alpha = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
    // The pack interleaves the 128-bit lanes of its two inputs.
    const __m512i order = _mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7);
    int x = 0;
    for (; x + 16 <= n; x += 16) {
        const __m512i lo = WeighLinesAvx512(_mm512_loadu_si512(a + 4 * x), _mm512_loadu_si512(b + 4 * x), weight0,
                                            weight1);
        const __m512i hi = WeighLinesAvx512(_mm512_loadu_si512(a + 4 * x + 32), _mm512_loadu_si512(b + 4 * x + 32),
                                            weight0, weight1);
        // After the pack the even 64-bit words come from lo and the odd ones from hi; taking the
        // evens first puts pixels 0 to 15 back in sequence.
        const __m512i packed = _mm512_permutexvar_epi64(order, _mm512_packus_epi16(lo, hi));
        _mm512_storeu_si512(d + x, _mm512_or_si512(packed, alpha));
    }
    return x;
}

#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
TALVO_TARGET_END
#endif

} // namespace

void MixColumns(uint16_t* out, const uint32_t* row, int texels, const int32_t* first, const uint16_t* weights,
                int n)
{
    int x = 0;
#if defined(TALVO_X86_WIDE_LOOPS)
    if (Uses(VectorSet::Avx512))
        x = MixColumnsAvx512(out, row, texels, first, weights, n);
    // The row pointer is not moved on with the others, because first holds positions counted from
    // the start of the row; texels stays the full length for the same reason. Sums and weights
    // move by four values an entry.
    if (Uses(VectorSet::Avx2))
        x += MixColumnsAvx2(out + 4 * x, row, texels, first + x, weights + 4 * x, n - x);
#else
    (void)texels;
#endif
#if defined(__SSE2__)
    if (Uses(VectorSet::Sse2))
        x += MixColumnsSse2(out + 4 * x, row, first + x, weights + 4 * x, n - x);
#endif
    for (; x < n; ++x)
        MixColumn(out + 4 * x, row, first[x], weights[4 * x]);
}

void MixLines(uint32_t* d, const uint16_t* a, const uint16_t* b, uint32_t w0, int n)
{
    // With all three vector sets in use, 45 pixels split into 32, 8, 4 and 1. No window test can
    // end these loops early, as input and output positions advance together.
    int x = 0;
#if defined(TALVO_X86_WIDE_LOOPS)
    if (Uses(VectorSet::Avx512))
        x = MixLinesAvx512(d, a, b, w0, n);
    if (Uses(VectorSet::Avx2))
        x += MixLinesAvx2(d + x, a + 4 * x, b + 4 * x, w0, n - x);
#endif
#if defined(__SSE2__)
    if (Uses(VectorSet::Sse2))
        x += MixLinesSse2(d + x, a + 4 * x, b + 4 * x, w0, n - x);
#endif
    for (; x < n; ++x)
        d[x] = MixLine(a + 4 * x, b + 4 * x, w0);
}

} // namespace Talvo::PresentRows
