/*
 * Blends, adds, fills and resamples rows of 32-bit pixels whose top byte is alpha. A row function
 * that goes through Vectors hands it one callable per vector width; Vectors asks Uses what may
 * run, tries the widest first and passes each narrower loop the count already done. Pixels still
 * left go through a one-pixel function such as OverPixel or BilinearPixel. PixelRowsBody.h is
 * included once for 128 bits and once for 256, with V naming the vector type. A row may be split
 * between these paths at any pixel, so a change to one path's rounding has to be made in the
 * others too.
 */
#include "talvoappframework/graphics/PixelRows.h"

#include "talvoappframework/graphics/VectorSets.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(TALVO_X86_WIDE_LOOPS)
#include <immintrin.h>
#endif

#include <algorithm>
#include <climits>
#include <cstring>
#include <cstdint>
#include <type_traits>

namespace Talvo {

// While this is set, the rotated blit passes over its vector spans and draws with the one-pixel
// loop.
bool gReferenceBlitters = false;

namespace PixelRows {

namespace {

// One pixel at a time: the tails of the vector loops.

uint32_t Added(uint32_t s, uint32_t shift, AddKind kind, uint32_t factor)
{
    const uint32_t c = (s >> shift) & 0xFF;
    const uint32_t sa = s >> 24;
    // The products are shifted by 8 rather than divided by 255, so a full channel under full alpha
    // adds (255 × 255) >> 8 = 254, not 255. The sum with the destination is saturated later, in
    // AddPixel.
    switch (kind) {
    case AddKind::Plain: return c;
    case AddKind::SourceAlpha: return (sa * c) >> 8;
    case AddKind::Tinted: return (factor * c) >> 8;
    // Blue is truncated after the tint and again after the alpha, the other channels once at the
    // end. With alpha 200, factor 128 and channel 3, blue gives 384 >> 8 = 1, then 200 >> 8 = 0,
    // while red and green give 76800 >> 16 = 1.
    case AddKind::TintedSourceAlpha:
        return shift == 0 ? (sa * ((factor * c) >> 8)) >> 8 : (sa * factor * c) >> 16;
    }
    return 0;
}

uint32_t AddPixel(uint32_t d, uint32_t s, AddKind kind, const AddFactors& f, bool opaqueAlpha)
{
    // Each sum is capped at 255 before it is shifted back into place, so a bright channel cannot
    // carry into its neighbour.
    const auto channel = [&](uint32_t shift, uint32_t factor) {
        const uint32_t sum = ((d >> shift) & 0xFF) + Added(s, shift, kind, factor);
        return (sum > 255 ? 255u : sum) << shift;
    };
    const uint32_t alpha = opaqueAlpha ? 0xFF000000u : (d & 0xFF000000u);
    return alpha | channel(16, f.mRed) | channel(8, f.mGreen) | channel(0, f.mBlue);
}

uint32_t OverPixel(uint32_t d, uint32_t s)
{
    const uint32_t sa = s >> 24;
    // This return also protects the division below: with sa above 0, na is at least sa, so it is
    // never zero and f never exceeds 255.
    if (sa == 0)
        return d;
    const uint32_t da = d >> 24;
    // The source's weight f is its share of the combined alpha. With sa and da both 128, na is 128
    // + 127 × 128 / 255 = 191 and f is 32640 / 191 = 170. Over an opaque pixel f equals sa; over a
    // clear one it is 255.
    const uint32_t na = da + ((255 - da) * sa) / 255;
    const uint32_t f = (sa * 255) / na;
    // The two weighted words are shifted before they are added. The fractions of red and green
    // survive that shift inside the word and can still carry, but blue's fall off the end. So
    // 0x80010101 over 0xFF010101 keeps red and green at 1 while blue drops to 0.
    return (na << 24) | (((((256 - f) * (d & 0x00FF00FF)) >> 8) + ((f * (s & 0x00FF00FF)) >> 8)) & 0x00FF00FF) |
           (((((256 - f) * (d & 0x0000FF00)) >> 8) + ((f * (s & 0x0000FF00)) >> 8)) & 0x0000FF00);
}

uint32_t FillOverPixel(uint32_t d, uint32_t c, const uint32_t* naOf, const uint32_t* fOf)
{
    // A fill has one source alpha, so the new alpha and the weight depend on the destination's
    // alpha alone. Both tables are indexed by that byte and need 256 entries. Here the products
    // are added before the shift in every channel, blue included, unlike OverPixel.
    const uint32_t na = naOf[d >> 24];
    const uint32_t f = fOf[d >> 24];
    return (na << 24) | ((((d & 0x00FF00FF) * (256 - f) + f * (c & 0x00FF00FF)) >> 8) & 0x00FF00FF) |
           ((((d & 0x0000FF00) * (256 - f) + f * (c & 0x0000FF00)) >> 8) & 0x0000FF00);
}

void ComposeResampledPixel(uint32_t* dest, const int32_t* v)
{
    // An entry holds blue, green, red and alpha in that order, each with 16 fraction bits. The
    // fraction is dropped, so an alpha of 0xFFFF counts as 0 and leaves the pixel alone.
    const uint32_t a = static_cast<uint32_t>(v[3] >> 16);
    if (a == 0)
        return;
    const uint32_t b = static_cast<uint32_t>(v[0] >> 16);
    const uint32_t g = static_cast<uint32_t>(v[1] >> 16);
    const uint32_t r = static_cast<uint32_t>(v[2] >> 16);
    const uint32_t d = *dest;
    const uint32_t da = d >> 24;
    // With a at 255 the destination's weight is 1, and (1 × 255) >> 8 is 0, so nothing of it
    // remains. The source is truncated as well: a channel of 255 comes out as 254.
    const uint32_t ia = 256 - a;
    *dest = ((((255 - da) * a) / 255 + da) << 24) | ((((ia * (d & 0xFF)) >> 8) & 0xFF) + ((b * a) >> 8)) |
            ((((ia * (d & 0xFF00)) >> 8) & 0xFF00) + ((g * a) >> 8) * 256) |
            ((((ia * (d & 0xFF0000)) >> 8) & 0xFF0000) + ((r * a) >> 8) * 65536);
}

void MixTexelPair(int32_t* e, uint32_t a, uint32_t b, int32_t w0, int32_t w1)
{
    // The sums are stored unshifted and unclamped in byte order from the lowest, which is the
    // blue, green, red, alpha order ComposeResampledPixel reads. Negative weights are allowed, so
    // an entry can be negative.
    for (int q = 0; q < 4; ++q)
        e[q] = w0 * static_cast<int32_t>((a >> (8 * q)) & 0xFF) + w1 * static_cast<int32_t>((b >> (8 * q)) & 0xFF);
}

uint32_t OverOpaquePixel(uint32_t d, uint32_t s)
{
    // The destination's alpha is never read: it is taken to be 255, and a blended result is
    // written with 255.
    const uint32_t a = s >> 24;
    if (a == 0)
        return d;
    // Going through the blend instead would darken an opaque source, since 255 × 255 >> 8 is 254.
    if (a == 255)
        return s;
    const uint32_t ia = 256 - a;
    // Red and green are summed before the shift, blue is shifted in two parts. This gives the same
    // rounding as OverPixel over an opaque destination, where f equals the source alpha.
    return 0xFF000000u | ((((ia * (d & 0x00FF0000)) + a * (s & 0x00FF0000)) >> 8) & 0x00FF0000) |
           ((((ia * (d & 0x0000FF00)) + a * (s & 0x0000FF00)) >> 8) & 0x0000FF00) |
           ((((ia * (d & 0xFF)) >> 8) + ((a * (s & 0xFF)) >> 8)) & 0xFF);
}

#if defined(__SSE2__)

#include "talvoappframework/graphics/VectorOps128.h"

namespace Wide128 {
using V = V128;
#include "talvoappframework/graphics/PixelRowsBody.h"
} // namespace Wide128

#endif

#if defined(TALVO_X86_WIDE_LOOPS)
// Stands for the 512-bit loops as well as the 256-bit ones: TALVO_WIDEST and the AVX-512 branches
// below test this same macro. Which of them runs is still decided by Uses.
#define TALVO_PIXEL_ROWS_AVX2 1
// The 256-bit loops, built for AVX2 whatever the build's own target and
// run only where the processor reports it.
TALVO_TARGET_BEGIN("avx2")

#include "talvoappframework/graphics/VectorOps256.h"

namespace Wide256 {
using V = V256;
#include "talvoappframework/graphics/PixelRowsBody.h"

#include "talvoappframework/graphics/TurnedTexels256.h"

// The turned row eight pixels at a time.
int TurnedSpanGathered(uint32_t* d, int n, const uint32_t* bits, int stride, int32_t sx, int32_t sy, int32_t dx,
                       int32_t dy)
{
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // Lane k starts at sx + k × dx in 16.16 fixed point, and each round then moves all lanes by
    // eight steps. The lane arithmetic wraps at 32 bits, like the unsigned stepping in
    // TurnedBilinearSpan.
    __m256i x = _mm256_add_epi32(_mm256_set1_epi32(sx), _mm256_mullo_epi32(lane, _mm256_set1_epi32(dx)));
    __m256i y = _mm256_add_epi32(_mm256_set1_epi32(sy), _mm256_mullo_epi32(lane, _mm256_set1_epi32(dy)));
    const __m256i stepX = _mm256_slli_epi32(_mm256_set1_epi32(dx), 3);
    const __m256i stepY = _mm256_slli_epi32(_mm256_set1_epi32(dy), 3);
    // Clearing the lowest bit and adding one makes each fraction odd, from 1 to 65535. Its
    // complement, 65536 minus the fraction, then lies in the same range, so both fit 16 unsigned
    // bits; a fraction of 0 would need a complement of 65536, which does not.
    const __m256i fractionBits = _mm256_set1_epi32(0xFFFE);
    const __m256i one = _mm256_set1_epi32(1);
    for (int i = 0; i < n; i += 8) {
        const int count = n - i < 8 ? n - i : 8;
        __m256i p00, p10, p01, p11;
        TurnedTexels(bits, stride, x, y, count, p00, p10, p01, p11);
        const __m256i fx = _mm256_add_epi32(_mm256_and_si256(x, fractionBits), one);
        const __m256i fy = _mm256_add_epi32(_mm256_and_si256(y, fractionBits), one);
        if (count == 8) {
            V::Store(d + i, TurnedBilinearGroup(p00, p10, p01, p11, fx, fy, V::Load(d + i)));
        } else {
            // The last group may hold fewer than eight pixels. The mask covers its first count
            // lanes, so the destination beyond the row is neither read nor written, and the
            // function can report all n pixels as done.
            const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(count), lane);
            int* out = reinterpret_cast<int*>(d + i);
            _mm256_maskstore_epi32(out, mask,
                                   TurnedBilinearGroup(p00, p10, p01, p11, fx, fy, _mm256_maskload_epi32(out, mask)));
        }
        x = _mm256_add_epi32(x, stepX);
        y = _mm256_add_epi32(y, stepY);
    }
    return n;
}

// MixNeighbourTexels two entries at a time: one 64-bit read holds both
// of an entry's texels.
int MixNeighboursWide(int32_t* out, const uint32_t* row, const int* first, const uint32_t* weights, int n)
{
    // Each channel of the two texels side by side in 16-bit lanes.
    const __m256i spread = _mm256_setr_epi8(0, -128, 4, -128, 1, -128, 5, -128, 2, -128, 6, -128, 3, -128, 7, -128, 0,
                                            -128, 4, -128, 1, -128, 5, -128, 2, -128, 6, -128, 3, -128, 7, -128);
    int k = 0;
    for (; k + 2 <= n; k += 2) {
        long long a, b;
        // Copies row[first[k]] and the texel after it in one read, so first[k] + 1 must be a valid
        // index even where the second weight is 0.
        std::memcpy(&a, row + first[k], sizeof a);
        std::memcpy(&b, row + first[k + 1], sizeof b);
        // A weights word holds the first texel's weight in its low half and the second's in its
        // high half. Repeated over a 128-bit half, it meets the interleaved channels so that each
        // multiply-add yields one channel's weighted sum.
        const __m256i w = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_set1_epi32(static_cast<int>(weights[k]))),
                                                  _mm_set1_epi32(static_cast<int>(weights[k + 1])), 1);
        // The byte shuffle works within each 128-bit half, so every entry is given a half of its
        // own.
        const __m256i channels = _mm256_shuffle_epi8(_mm256_set_epi64x(0, b, 0, a), spread);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * k), _mm256_madd_epi16(channels, w));
    }
    // An odd last entry is left to the caller's one-entry loop.
    return k;
}

// The upright row's last n pixels (fewer than eight): loads and stores
// masked to them, so nothing past the row is touched.
void UprightTailMasked(uint32_t* d, const uint32_t* top, const uint32_t* bottom, int n, uint32_t w00, uint32_t w10,
                       uint32_t w01, uint32_t w11)
{
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n), lane);
    const auto load = [&](const uint32_t* p) { return _mm256_maskload_epi32(reinterpret_cast<const int*>(p), mask); };
    const __m256i zero = _mm256_setzero_si256();
    // The right-hand neighbours are loaded one texel further on under the same mask, so top and
    // bottom must each hold n + 1 texels, as in the one-pixel loop.
    const __m256i p00 = load(top), p10 = load(top + 1), p01 = load(bottom), p11 = load(bottom + 1), dv = load(d);
    // The cast keeps the low 16 bits, so the weights must fit in an unsigned 16-bit lane.
    const __m256i weight00 = _mm256_set1_epi16(static_cast<short>(w00));
    const __m256i weight10 = _mm256_set1_epi16(static_cast<short>(w10));
    const __m256i weight01 = _mm256_set1_epi16(static_cast<short>(w01));
    const __m256i weight11 = _mm256_set1_epi16(static_cast<short>(w11));
    const __m256i lo = BilinearLanes(_mm256_unpacklo_epi8(p00, zero), _mm256_unpacklo_epi8(p10, zero),
                                     _mm256_unpacklo_epi8(p01, zero), _mm256_unpacklo_epi8(p11, zero),
                                     _mm256_unpacklo_epi8(dv, zero), weight00, weight10, weight01, weight11);
    const __m256i hi = BilinearLanes(_mm256_unpackhi_epi8(p00, zero), _mm256_unpackhi_epi8(p10, zero),
                                     _mm256_unpackhi_epi8(p01, zero), _mm256_unpackhi_epi8(p11, zero),
                                     _mm256_unpackhi_epi8(dv, zero), weight00, weight10, weight01, weight11);
    // Unpacking low and high halves and packing them again both work per 128-bit half, so the
    // pixels return to their own order. The top byte is cleared because BilinearPixel leaves it
    // zero too.
    _mm256_maskstore_epi32(reinterpret_cast<int*>(d), mask,
                           _mm256_and_si256(_mm256_packus_epi16(lo, hi), _mm256_set1_epi32(0x00FFFFFF)));
}
} // namespace Wide256

TALVO_TARGET_END

// The 512-bit normal blend and additive rows, for processors with
// AVX-512's byte and word operations; the rest stays on 256 bits.
TALVO_TARGET_BEGIN_AVX512

#include "talvoappframework/graphics/VectorOps512.h"

namespace Wide512 {
using V = V512;
#include "talvoappframework/graphics/PixelRowsAdd.h"

#include "talvoappframework/graphics/PixelRowsOver.h"

// How many words from d to the next 64-byte line (0 to 15), and the mask
// of a group's first count words.
int WordsToLine(const uint32_t* d)
{
    // For an address 48 bytes into its line, the negated address is 16 modulo 64, which makes 4
    // words. On a line boundary the result is 0.
    return static_cast<int>((0u - reinterpret_cast<uintptr_t>(d)) / sizeof(uint32_t) % 16);
}

// The shift is done in 32 bits, so a count of 16 still gives the full mask 0xFFFF, and 0 gives an
// empty one.
__mmask16 FirstWords(int count)
{
    return static_cast<__mmask16>((1u << count) - 1);
}

// An additive row left to right in the destination's 64-byte lines, each
// line's words read and written only where something is added, so that a
// line under a clear stretch of the source is left alone; the row's ends
// need no narrower loop. Which words are added: with Coloured those with
// colour (AddColoured), alpha set to 0xFF; else those AddRow changes.
template <AddKind Kind, bool OpaqueAlpha, bool Coloured>
void AddRowMasked(uint32_t* d, const uint32_t* s, int n, const AddFactors& f)
{
    const __m512i factors = AddFactorLanes(f);
    const __m512i alpha = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
    constexpr bool kUsesAlpha = Kind == AddKind::SourceAlpha || Kind == AddKind::TintedSourceAlpha;
    // The bits that decide whether a word adds anything. For kinds scaled by source alpha a clear
    // alpha means nothing is added; for the others, and for Coloured, it is the three colour
    // channels that count.
    const __m512i changing = _mm512_set1_epi32(kUsesAlpha && !Coloured ? static_cast<int>(0xFF000000u) : 0x00FFFFFF);
    const auto group = [&](int i, __mmask16 lanes) {
        // Lanes outside the mask are not read from memory, which lets the row's two ends use this
        // same group without touching words beyond them.
        const __m512i sv = _mm512_maskz_loadu_epi32(lanes, s + i);
        // No branch on an empty mask: masked-off words are neither read nor
        // written, and a branch on the row's clear stretches mispredicts.
        const __mmask16 added = OpaqueAlpha && !Coloured ? lanes : _mm512_test_epi32_mask(sv, changing);
        // Plain opaque rows select every lane of the group, since their alpha must become 0xFF
        // even where the source adds nothing. Otherwise only words that passed the test are loaded
        // and stored.
        __m512i result = _mm512_adds_epu8(_mm512_maskz_loadu_epi32(added, d + i), AddedWords<Kind>(sv, factors));
        if constexpr (OpaqueAlpha || Coloured)
            result = _mm512_or_si512(result, alpha);
        _mm512_mask_storeu_epi32(d + i, added, result);
    };
    // The head may be the whole row if that ends before the next line. A row of 40 pixels starting
    // 4 words short of a line goes as 4, then 16 and 16, then a tail of 4.
    int i = std::min(WordsToLine(d), n);
    if (i > 0)
        group(0, FirstWords(i));
    for (; i + 16 <= n; i += 16)
        group(i, 0xFFFF);
    if (i < n)
        group(i, FirstWords(n - i));
}

// An opaque fill's row in whole 64-byte lines, its ends masked.
void FillRowAligned(uint32_t* d, int n, uint32_t value)
{
    // Leaving here also keeps a negative count away from the shift in FirstWords.
    if (n <= 0)
        return;
    const __m512i v = _mm512_set1_epi32(static_cast<int>(value));
    int i = std::min(WordsToLine(d), n);
    // When d already starts a line the mask is empty and nothing is stored. Afterwards d + i is on
    // a 64-byte boundary, which the aligned stores below require, unless the row has already
    // ended.
    _mm512_mask_storeu_epi32(d, FirstWords(i), v);
    for (; i + 64 <= n; i += 64) {
        _mm512_store_si512(d + i, v);
        _mm512_store_si512(d + i + 16, v);
        _mm512_store_si512(d + i + 32, v);
        _mm512_store_si512(d + i + 48, v);
    }
    for (; i + 16 <= n; i += 16)
        _mm512_store_si512(d + i, v);
    if (i < n)
        _mm512_mask_storeu_epi32(d + i, FirstWords(n - i), v);
}

// The widest additive rows: the masked walk left to right, the grouped
// loops for a mirrored row.
template <int Step, AddKind Kind, bool OpaqueAlpha>
int AddRowWidest(uint32_t* d, const uint32_t* s, int n, int room, const AddFactors& f)
{
    // The grouped loop may stop short of n, and its count tells Vectors how much is left. The
    // masked walk needs no room past the row, so it ignores room and reports all of n.
    if constexpr (Step < 0)
        return AddRowVector<Step, Kind, OpaqueAlpha>(d, s, n, room, f);
    AddRowMasked<Kind, OpaqueAlpha, false>(d, s, n, f);
    return n;
}

template <int Step, AddKind Kind>
int AddColouredWidest(uint32_t* d, const uint32_t* s, int n, const AddFactors& f)
{
    if constexpr (Step < 0)
        return AddColouredVector<Step, Kind>(d, s, n, f);
    AddRowMasked<Kind, true, true>(d, s, n, f);
    return n;
}
} // namespace Wide512

TALVO_TARGET_END_AVX512

#endif

// Runs the widest vector loop the processor has, then the narrower one on
// what it left; returns how far they got, the caller doing the rest one
// pixel at a time.
template <typename Wide, typename Narrow>
int Vectors(Wide wide, Narrow narrow, int done = 0)
{
#if defined(TALVO_PIXEL_ROWS_AVX2)
    // Each callable receives the number of pixels already done, as its offset into the row, and
    // returns how many more it did. If the wide loop finishes 8, the narrow one is called with 8
    // and its own count is added on top.
    if (Uses(VectorSet::Avx2))
        done += wide(done);
#else
    (void)wide;
#endif
#if defined(__SSE2__)
    if (Uses(VectorSet::Sse2))
        done += narrow(done);
#else
    (void)narrow;
#endif
    return done;
}

// Vectors after the 512-bit loop widest(), which may finish the n pixels
// alone: then nothing narrower is asked, as a row's dispatch is paid per
// row.
template <typename Widest, typename Wide, typename Narrow>
int Vectors(int n, [[maybe_unused]] Widest widest, Wide wide, Narrow narrow)
{
    int done = 0;
#if defined(TALVO_PIXEL_ROWS_AVX2)
    if (Uses(VectorSet::Avx512)) {
        // A mirrored row may come back unfinished; its count then becomes the starting offset for
        // the narrower loops.
        done = widest();
        if (done >= n)
            return done;
    }
#endif
    return Vectors(wide, narrow, done);
}

// The plain saturation tables, compared whole: the surface's additive
// blit asks for three of them at every call.
template <typename Entry, int N>
struct ClampTable {
    ClampTable()
    {
        // Entry i is i capped at 255. Two channels add up to at most 510, so 511 entries cover
        // every sum.
        for (int i = 0; i < N; ++i)
            mEntry[i] = static_cast<Entry>(i < 255 ? i : 255);
    }
    Entry mEntry[N];
};

} // namespace

bool IsAddClampTable(const unsigned char* table)
{
    // Built on the first call and kept. The comparison reads 512 bytes of the caller's table, so
    // it must be at least that long; true means a saturating add gives the same result as a
    // lookup.
    static const ClampTable<unsigned char, 512> plain;
    return std::memcmp(table, plain.mEntry, sizeof plain.mEntry) == 0;
}

bool IsAddClampTable(const int* table)
{
    static const ClampTable<int, 511> plain;
    return std::memcmp(table, plain.mEntry, sizeof plain.mEntry) == 0;
}

#if defined(TALVO_PIXEL_ROWS_AVX2)
// Where the loops are not built the macro becomes 0, read as no pixels done, and its argument
// disappears, which is why the callables mark from as possibly unused. It is variadic because
// template argument lists contain commas.
#define TALVO_WIDE(...) Wide256::__VA_ARGS__
#else
#define TALVO_WIDE(...) 0
#endif
#if defined(TALVO_PIXEL_ROWS_AVX2)
#define TALVO_WIDEST(...) Wide512::__VA_ARGS__
#else
#define TALVO_WIDEST(...) 0
#endif
#if defined(__SSE2__)
#define TALVO_NARROW(...) Wide128::__VA_ARGS__
#else
#define TALVO_NARROW(...) 0
#endif

template <int Step>
void AddRow(uint32_t* d, const uint32_t* s, int n, AddKind kind, const AddFactors& factors, bool opaqueAlpha,
            int room)
{
    // Room counts pixels from the row's start and is raised to at least n, so a smaller value from
    // the caller means only the row itself. Each loop gets what remains of it after its offset.
    room = room < n ? n : room;
    int done = 0;
    // The tags carry the kind and the alpha rule as types, turning run-time choices into template
    // arguments. Each combination gets its own loop, and the choice is made once per row instead
    // of once per pixel.
    const auto run = [&](auto kindTag, auto opaqueTag) {
        constexpr AddKind K = decltype(kindTag)::value;
        constexpr bool O = decltype(opaqueTag)::value;
        done = Vectors(
            n, [&] { return TALVO_WIDEST(AddRowWidest<Step, K, O>(d, s, n, room, factors)); },
            [&]([[maybe_unused]] int from) {
                return TALVO_WIDE(AddRowVector<Step, K, O>(d + from * Step, s + from, n - from, room - from, factors));
            },
            [&]([[maybe_unused]] int from) {
                return TALVO_NARROW(
                    AddRowVector<Step, K, O>(d + from * Step, s + from, n - from, room - from, factors));
            });
    };
    const auto withAlpha = [&](auto kindTag) {
        if (opaqueAlpha)
            run(kindTag, std::true_type{});
        else
            run(kindTag, std::false_type{});
    };
    switch (kind) {
    case AddKind::Plain: withAlpha(std::integral_constant<AddKind, AddKind::Plain>{}); break;
    case AddKind::SourceAlpha: withAlpha(std::integral_constant<AddKind, AddKind::SourceAlpha>{}); break;
    case AddKind::Tinted: withAlpha(std::integral_constant<AddKind, AddKind::Tinted>{}); break;
    case AddKind::TintedSourceAlpha: withAlpha(std::integral_constant<AddKind, AddKind::TintedSourceAlpha>{}); break;
    }
    // With Step of -1 the destination walks left while the source walks right, so d must point at
    // the pixel that receives s[0], the rightmost one.
    for (int i = done; i < n; ++i)
        d[i * Step] = AddPixel(d[i * Step], s[i], kind, factors, opaqueAlpha);
}

// The template's body is in this source file, so these two directions are the ones other files can
// link to.
template void AddRow<1>(uint32_t*, const uint32_t*, int, AddKind, const AddFactors&, bool, int);
template void AddRow<-1>(uint32_t*, const uint32_t*, int, AddKind, const AddFactors&, bool, int);

template <int Step>
void AddColoured(uint32_t* d, const uint32_t* s, int width, AddKind kind, const AddFactors& factors)
{
    const auto run = [&](auto kindTag) {
        constexpr AddKind K = decltype(kindTag)::value;
        return Vectors(
            width, [&] { return TALVO_WIDEST(AddColouredWidest<Step, K>(d, s, width, factors)); },
            [&]([[maybe_unused]] int from) {
                return TALVO_WIDE(AddColouredVector<Step, K>(d + from * Step, s + from, width - from, factors));
            },
            [&]([[maybe_unused]] int from) {
                return TALVO_NARROW(AddColouredVector<Step, K>(d + from * Step, s + from, width - from, factors));
            });
    };
    // The vector loops know Tinted and treat anything else as Plain, while the tail passes kind on
    // unchanged. The two agree only if the caller passes one of those two kinds.
    const int done = kind == AddKind::Tinted ? run(std::integral_constant<AddKind, AddKind::Tinted>{})
                                             : run(std::integral_constant<AddKind, AddKind::Plain>{});
    // A source word without colour leaves the destination whole, its alpha included. A word with
    // colour sets alpha to 0xFF even if the tint rounds its contribution down to nothing.
    for (int k = done; k < width; ++k)
        if ((s[k] & 0x00FFFFFFu) != 0)
            d[k * Step] = AddPixel(d[k * Step], s[k], kind, factors, true);
}

template void AddColoured<1>(uint32_t*, const uint32_t*, int, AddKind, const AddFactors&);
template void AddColoured<-1>(uint32_t*, const uint32_t*, int, AddKind, const AddFactors&);

void OverRow(uint32_t* d, const uint32_t* s, int n)
{
    int widest = 0;
#if defined(TALVO_PIXEL_ROWS_AVX2)
    if (Uses(VectorSet::Avx512))
        widest = Wide512::OverRowVector(d, s, n);
#endif
    // The row is moved past what the 512-bit loop did, so the offsets below count from the new
    // start. If nothing is left, n is 0 and the remaining loops have no work.
    d += widest;
    s += widest;
    n -= widest;
    const int done = Vectors(
        [&]([[maybe_unused]] int from) { return TALVO_WIDE(OverRowVector(d + from, s + from, n - from)); },
        [&]([[maybe_unused]] int from) { return TALVO_NARROW(OverRowVector(d + from, s + from, n - from)); });
    for (int i = done; i < n; ++i)
        d[i] = OverPixel(d[i], s[i]);
}

void CopyKeyedRow(uint32_t* d, const uint32_t* s, int n)
{
    const int done = Vectors(
        [&]([[maybe_unused]] int from) { return TALVO_WIDE(CopyKeyedRowVector(d + from, s + from, n - from)); },
        [&]([[maybe_unused]] int from) { return TALVO_NARROW(CopyKeyedRowVector(d + from, s + from, n - from)); });
    // Comparing the whole word tests for a non-zero alpha: 0x01000000 is copied, 0x00FFFFFF is
    // not. Copied pixels replace the destination without blending, partial alpha included.
    for (int i = done; i < n; ++i)
        if (s[i] > 0x00FFFFFFu)
            d[i] = s[i];
}

// Meant for destinations that are opaque throughout; OverRow is the one that takes the
// destination's alpha into account.
void OverOpaqueRow(uint32_t* d, const uint32_t* s, int n)
{
    const int done = Vectors(
        [&]([[maybe_unused]] int from) { return TALVO_WIDE(OverOpaqueRowVector(d + from, s + from, n - from)); },
        [&]([[maybe_unused]] int from) { return TALVO_NARROW(OverOpaqueRowVector(d + from, s + from, n - from)); });
    for (int i = done; i < n; ++i)
        d[i] = OverOpaquePixel(d[i], s[i]);
}

void FillRow(uint32_t* d, int n, uint32_t value)
{
#if defined(TALVO_PIXEL_ROWS_AVX2)
    if (Uses(VectorSet::Avx512)) {
        Wide512::FillRowAligned(d, n, value);
        return;
    }
#endif
    int i = 0;
#if defined(__SSE2__)
    // Four 16-byte stores per step, as plain vectorised code issued only one.
    if (Uses(VectorSet::Sse2)) {
        const __m128i v = _mm_set1_epi32(static_cast<int>(value));
        for (; i + 16 <= n; i += 16) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), v);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 4), v);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 8), v);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 12), v);
        }
    }
#endif
    // Finishes the up to 15 pixels left by the 16-pixel steps, or fills the whole row if those did
    // not run.
    for (; i < n; ++i)
        d[i] = value;
}

// Both tables must have been built for this colour's alpha, because the one-pixel blend masks off
// the colour's own alpha byte and never reads it.
void FillOverRow(uint32_t* d, int n, uint32_t color, const uint32_t* naOf, const uint32_t* fOf)
{
    const int done = Vectors(
        [&]([[maybe_unused]] int from) {
            return TALVO_WIDE(FillOverRowVector(d + from, n - from, color, naOf, fOf));
        },
        [&]([[maybe_unused]] int from) {
            return TALVO_NARROW(FillOverRowVector(d + from, n - from, color, naOf, fOf));
        });
    for (int i = done; i < n; ++i)
        d[i] = FillOverPixel(d[i], color, naOf, fOf);
}

void ComposeResampledRow(uint32_t* d, const int32_t* entries, int n)
{
    int i = 0;
    // The vectors may stop in mid-row at a pixel they do not handle. That pixel is composed alone
    // and the vectors resume after it; as it always advances i, the loop ends even if they do
    // nothing. Stopping after 8 pixels, for instance, means pixel 8 goes alone and the next vector
    // run starts at 9.
    while (i < n) {
        i += Vectors(
            [&]([[maybe_unused]] int from) {
                return TALVO_WIDE(ComposeResampledVector(d + i + from, entries + 4 * (i + from), n - i - from));
            },
            [&]([[maybe_unused]] int from) {
                return TALVO_NARROW(ComposeResampledVector(d + i + from, entries + 4 * (i + from), n - i - from));
            });
        // A pixel the vectors stopped at (or the row's tail).
        if (i < n) {
            ComposeResampledPixel(d + i, entries + 4 * i);
            ++i;
        }
    }
}

namespace {

uint32_t BilinearPixel(uint32_t dw, uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t w00,
                       uint32_t w10, uint32_t w01, uint32_t w11)
{
    // Each share is a texel's weight times its alpha, truncated. Four opaque white texels at
    // fractions of 0x8001 have weights 16383, 16383, 16383 and 16385, hence shares of 63 each and
    // inv = 256 - 252 = 4. Over black, each channel becomes (255 × 252) >> 8 = 251.
    const uint32_t a00 = (w00 * (p00 >> 24)) >> 16;
    const uint32_t a10 = (w10 * (p10 >> 24)) >> 16;
    const uint32_t a01 = (w01 * (p01 >> 24)) >> 16;
    const uint32_t a11 = (w11 * (p11 >> 24)) >> 16;
    const uint32_t inv = 256 - (a00 + a10 + a01 + a11);
    const uint32_t rb = (p00 & 0x00FF00FF) * a00 + (p10 & 0x00FF00FF) * a10 + (p01 & 0x00FF00FF) * a01 +
                        (p11 & 0x00FF00FF) * a11;
    const uint32_t g =
        (p00 & 0x0000FF00) * a00 + (p10 & 0x0000FF00) * a10 + (p01 & 0x0000FF00) * a01 + (p11 & 0x0000FF00) * a11;
    // The source sums lose their fractions before the destination is added, so these cannot carry
    // into the result. Red and blue share a word because each sum stays below 65536. The result's
    // top byte is zero.
    return ((((rb & 0xFF00FF00) + (dw & 0x00FF00FF) * inv) >> 8) & 0x00FF00FF) |
           ((((g & 0x00FF0000) + (dw & 0x0000FF00) * inv) >> 8) & 0x0000FF00);
}

} // namespace

void TurnedBilinearRow(uint32_t* d, const uint32_t* const* texels, const uint32_t* fx, const uint32_t* fy, int n)
{
    const int done = Vectors(
        [&]([[maybe_unused]] int from) {
            // The four texel arrays advance together with the fractions, in the order upper left,
            // upper right, lower left, lower right.
            [[maybe_unused]] const uint32_t* const moved[4] = {texels[0] + from, texels[1] + from,
                                                               texels[2] + from, texels[3] + from};
            return TALVO_WIDE(TurnedBilinearVector(d + from, moved, fx + from, fy + from, n - from));
        },
        [&]([[maybe_unused]] int from) {
            [[maybe_unused]] const uint32_t* const moved[4] = {texels[0] + from, texels[1] + from,
                                                               texels[2] + from, texels[3] + from};
            return TALVO_NARROW(TurnedBilinearVector(d + from, moved, fx + from, fy + from, n - from));
        });
    for (int i = done; i < n; ++i) {
        // The weights are truncated products of two 16-bit fractions, so with fractions from 1 to
        // 65535 both the products and the weights fit their types.
        const uint32_t ifx = 65536 - fx[i];
        const uint32_t ify = 65536 - fy[i];
        d[i] = BilinearPixel(d[i], texels[0][i], texels[1][i], texels[2][i], texels[3][i], (ifx * ify) >> 16,
                             (ify * fx[i]) >> 16, (ifx * fy[i]) >> 16, (fx[i] * fy[i]) >> 16);
    }
}

void TurnedBilinearSpan(uint32_t* d, int n, const uint32_t* bits, ptrdiff_t stride, [[maybe_unused]] int height,
                        int32_t sx, int32_t sy, int32_t dx, int32_t dy)
{
    int done = 0;
#if defined(TALVO_PIXEL_ROWS_AVX2)
    // The gathered loop takes its stride as an int and works with 32-bit texel offsets, so the
    // product is checked in 64 bits first. Larger sources, or a stride that is not positive, take
    // the chunked path below.
    if (Uses(VectorSet::Avx2) && stride > 0 && static_cast<int64_t>(stride) * height <= INT32_MAX)
        done = Wide256::TurnedSpanGathered(d, n, bits, static_cast<int>(stride), sx, sy, dx, dy);
#endif
    // Positions step as 32-bit words, as the per-pixel loop steps them.
    uint32_t x = static_cast<uint32_t>(sx) + static_cast<uint32_t>(done) * static_cast<uint32_t>(dx);
    // Unsigned arithmetic makes a position wrap where signed addition would overflow with
    // undefined results.
    uint32_t y = static_cast<uint32_t>(sy) + static_cast<uint32_t>(done) * static_cast<uint32_t>(dy);
    // The rest: a chunk's texels and fractions gathered one by one, then
    // blended many at a time.
    constexpr int kChunk = 128;
    uint32_t t00[kChunk], t10[kChunk], t01[kChunk], t11[kChunk];
    uint32_t fx[kChunk], fy[kChunk];
    const uint32_t* const texels[4] = {t00, t10, t01, t11};
    while (done < n) {
        const int count = n - done < kChunk ? n - done : kChunk;
        for (int i = 0; i < count; ++i, x += static_cast<uint32_t>(dx), y += static_cast<uint32_t>(dy)) {
            // The signed shift rounds down, so -0x8000, half a texel before the start, selects
            // texel -1 and not 0. The reads below also take the next column and row, so the caller
            // must keep all four texels within the source along the whole span.
            const uint32_t* p = bits + (static_cast<int32_t>(y) >> 16) * stride + (static_cast<int32_t>(x) >> 16);
            t00[i] = p[0];
            t10[i] = p[1];
            t01[i] = p[stride];
            t11[i] = p[stride + 1];
            fx[i] = (x & 0xFFFE) + 1;
            fy[i] = (y & 0xFFFE) + 1;
        }
        TurnedBilinearRow(d + done, texels, fx, fy, count);
        done += count;
    }
}

void UprightBilinearRow(uint32_t* d, const uint32_t* top, const uint32_t* bottom, int n, uint32_t w00, uint32_t w10,
                        uint32_t w01, uint32_t w11)
{
#if defined(TALVO_PIXEL_ROWS_AVX2)
    if (Uses(VectorSet::Avx2)) {
        // An upright row has the same fractions at every pixel, so one set of four weights serves
        // it all. What the full groups leave is finished by the masked tail, and no one-pixel loop
        // is needed on this path.
        const int done = Wide256::UprightBilinearVector(d, top, bottom, n, w00, w10, w01, w11);
        if (done < n)
            Wide256::UprightTailMasked(d + done, top + done, bottom + done, n - done, w00, w10, w01, w11);
        return;
    }
#endif
    const int done = Vectors(
        [&]([[maybe_unused]] int from) {
            return TALVO_WIDE(
                UprightBilinearVector(d + from, top + from, bottom + from, n - from, w00, w10, w01, w11));
        },
        [&]([[maybe_unused]] int from) {
            return TALVO_NARROW(
                UprightBilinearVector(d + from, top + from, bottom + from, n - from, w00, w10, w01, w11));
        });
    for (int i = done; i < n; ++i)
        d[i] = BilinearPixel(d[i], top[i], top[i + 1], bottom[i], bottom[i + 1], w00, w10, w01, w11);
}

void MixTexelPairs(int32_t* out, const uint32_t* row, const int* first, const int* second, const int32_t* w0,
                   const int32_t* w1, int n)
{
    int k = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // Asked once per call; without SSE2 the loop ends at once and every entry falls to the one
    // below.
    const bool narrow = Uses(VectorSet::Sse2);
    for (; narrow && k < n; ++k) {
        // One multiply-add of 16-bit pairs per entry, for weights that fit.
        if (w0[k] < -32768 || w0[k] > 32767 || w1[k] < -32768 || w1[k] > 32767) {
            // A weight outside the signed 16-bit range would be cut by its lane, 65536 becoming 0,
            // so such an entry is mixed in 32 bits instead.
            MixTexelPair(out + 4 * k, row[first[k]], row[second[k]], w0[k], w1[k]);
            continue;
        }
        // Interleaving the two texels puts the same channel of both next to each other, as the
        // multiply-add expects.
        const __m128i pair = _mm_unpacklo_epi8(
            _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(row[first[k]])),
                              _mm_cvtsi32_si128(static_cast<int>(row[second[k]]))),
            zero);
        // The first weight is masked because a negative one would otherwise fill the upper half
        // with its sign bits. Weights of -1 and 2 pack to 0x0002FFFF.
        const uint32_t pairWeights = (static_cast<uint32_t>(w1[k]) << 16) | (static_cast<uint32_t>(w0[k]) & 0xFFFF);
        const __m128i weights = _mm_set1_epi32(static_cast<int>(pairWeights));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * k), _mm_madd_epi16(pair, weights));
    }
#endif
    for (; k < n; ++k)
        MixTexelPair(out + 4 * k, row[first[k]], row[second[k]], w0[k], w1[k]);
}

void MixNeighbourTexels(int32_t* out, const uint32_t* row, const int* first, const uint32_t* weights, int n)
{
    int k = 0;
#if defined(TALVO_PIXEL_ROWS_AVX2)
    if (Uses(VectorSet::Avx2))
        k = Wide256::MixNeighboursWide(out, row, first, weights, n);
#endif
    for (; k < n; ++k) {
        // Each half is read back as a signed number, so 0x0002FFFF gives -1 and 2, matching the
        // signed multiply-add of the wide loop.
        const int32_t w0 = static_cast<int16_t>(weights[k] & 0xFFFF);
        const int32_t w1 = static_cast<int16_t>(weights[k] >> 16);
        MixTexelPair(out + 4 * k, row[first[k]], row[first[k] + 1], w0, w1);
    }
}

} // namespace PixelRows
} // namespace Talvo
