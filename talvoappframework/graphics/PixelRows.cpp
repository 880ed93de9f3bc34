#include "talvoappframework/graphics/PixelRows.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Talvo {

bool gReferenceBlitters = false;

namespace PixelRows {

namespace {

// --- One pixel, the tails of the vector loops ---------------------------------

uint32_t Added(uint32_t s, uint32_t shift, AddKind kind, uint32_t factor)
{
    const uint32_t c = (s >> shift) & 0xFF;
    const uint32_t sa = s >> 24;
    switch (kind) {
    case AddKind::Plain: return c;
    case AddKind::SourceAlpha: return (sa * c) >> 8;
    case AddKind::Tinted: return (factor * c) >> 8;
    case AddKind::TintedSourceAlpha:
        return shift == 0 ? (sa * ((factor * c) >> 8)) >> 8 : (sa * factor * c) >> 16;
    }
    return 0;
}

uint32_t AddPixel(uint32_t d, uint32_t s, AddKind kind, const AddFactors& f, bool opaqueAlpha)
{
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
    if (sa == 0)
        return d;
    const uint32_t da = d >> 24;
    const uint32_t na = da + ((255 - da) * sa) / 255;
    const uint32_t f = (sa * 255) / na;
    return (na << 24) | (((((256 - f) * (d & 0x00FF00FF)) >> 8) + ((f * (s & 0x00FF00FF)) >> 8)) & 0x00FF00FF) |
           (((((256 - f) * (d & 0x0000FF00)) >> 8) + ((f * (s & 0x0000FF00)) >> 8)) & 0x0000FF00);
}

uint32_t FillOverPixel(uint32_t d, uint32_t c, const uint32_t* naOf, const uint32_t* fOf)
{
    const uint32_t na = naOf[d >> 24];
    const uint32_t f = fOf[d >> 24];
    return (na << 24) | ((((d & 0x00FF00FF) * (256 - f) + f * (c & 0x00FF00FF)) >> 8) & 0x00FF00FF) |
           ((((d & 0x0000FF00) * (256 - f) + f * (c & 0x0000FF00)) >> 8) & 0x0000FF00);
}

#if defined(__SSE2__)

// 16-bit lanes hold one pixel as blue, green, red, alpha.
inline __m128i Lanes(uint16_t b, uint16_t g, uint16_t r, uint16_t a)
{
    return _mm_setr_epi16(static_cast<short>(b), static_cast<short>(g), static_cast<short>(r), static_cast<short>(a),
                          static_cast<short>(b), static_cast<short>(g), static_cast<short>(r),
                          static_cast<short>(a));
}

// Each pixel's alpha in all four of its lanes.
inline __m128i SpreadAlpha(__m128i x)
{
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xFF), 0xFF);
}

inline bool AllZero(__m128i v) { return _mm_movemask_epi8(_mm_cmpeq_epi32(v, _mm_setzero_si128())) == 0xFFFF; }

template <AddKind Kind>
inline __m128i AddedLanes(__m128i x, __m128i factors, __m128i colourMask, __m128i blueKeep)
{
    if constexpr (Kind == AddKind::SourceAlpha) {
        return _mm_and_si128(_mm_srli_epi16(_mm_mullo_epi16(x, SpreadAlpha(x)), 8), colourMask);
    } else if constexpr (Kind == AddKind::Tinted) {
        return _mm_srli_epi16(_mm_mullo_epi16(x, factors), 8);
    } else {
        // c × s fits 16 bits; red and green keep it whole for one rounding,
        // blue loses its low byte first, as its formula rounds twice.
        const __m128i t = _mm_and_si128(_mm_mullo_epi16(x, factors), blueKeep);
        return _mm_mulhi_epu16(t, SpreadAlpha(x));
    }
}

template <int Step, AddKind Kind>
void AddRowVector(uint32_t* d, const uint32_t* s, int n, const AddFactors& f, bool opaqueAlpha)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i colourWords = _mm_set1_epi32(0x00FFFFFF);
    const __m128i colourMask = Lanes(0xFFFF, 0xFFFF, 0xFFFF, 0);
    const __m128i blueKeep = Lanes(0xFF00, 0xFFFF, 0xFFFF, 0);
    const __m128i factors = Lanes(static_cast<uint16_t>(f.mBlue), static_cast<uint16_t>(f.mGreen),
                                  static_cast<uint16_t>(f.mRed), 0);
    const __m128i setAlpha = opaqueAlpha ? alphaMask : zero;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        uint32_t* out = Step > 0 ? d + i : d - i - 3;
        if (!opaqueAlpha) {
            // Words that add nothing leave the destination as it is.
            const bool usesAlpha = Kind == AddKind::SourceAlpha || Kind == AddKind::TintedSourceAlpha;
            if (AllZero(_mm_and_si128(sv, usesAlpha ? alphaMask : colourWords)))
                continue;
        }
        if constexpr (Step < 0)
            sv = _mm_shuffle_epi32(sv, 0x1B);
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
        __m128i added;
        if constexpr (Kind == AddKind::Plain) {
            added = _mm_and_si128(sv, colourWords);
        } else {
            const __m128i lo = AddedLanes<Kind>(_mm_unpacklo_epi8(sv, zero), factors, colourMask, blueKeep);
            const __m128i hi = AddedLanes<Kind>(_mm_unpackhi_epi8(sv, zero), factors, colourMask, blueKeep);
            added = _mm_packus_epi16(lo, hi);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(_mm_adds_epu8(dv, added), setAlpha));
    }
    for (; i < n; ++i)
        d[i * Step] = AddPixel(d[i * Step], s[i], Kind, f, opaqueAlpha);
}

#endif

} // namespace

bool IsAddClampTable(const unsigned char* table)
{
    for (int i = 0; i < 512; ++i)
        if (table[i] != (i < 255 ? i : 255))
            return false;
    return true;
}

bool IsAddClampTable(const int* table)
{
    for (int i = 0; i < 511; ++i)
        if (table[i] != (i < 255 ? i : 255))
            return false;
    return true;
}

template <int Step>
void AddRow(uint32_t* d, const uint32_t* s, int n, AddKind kind, const AddFactors& factors, bool opaqueAlpha)
{
#if defined(__SSE2__)
    switch (kind) {
    case AddKind::Plain: AddRowVector<Step, AddKind::Plain>(d, s, n, factors, opaqueAlpha); return;
    case AddKind::SourceAlpha: AddRowVector<Step, AddKind::SourceAlpha>(d, s, n, factors, opaqueAlpha); return;
    case AddKind::Tinted: AddRowVector<Step, AddKind::Tinted>(d, s, n, factors, opaqueAlpha); return;
    case AddKind::TintedSourceAlpha:
        AddRowVector<Step, AddKind::TintedSourceAlpha>(d, s, n, factors, opaqueAlpha);
        return;
    }
#endif
    for (int i = 0; i < n; ++i)
        d[i * Step] = AddPixel(d[i * Step], s[i], kind, factors, opaqueAlpha);
}

template void AddRow<1>(uint32_t*, const uint32_t*, int, AddKind, const AddFactors&, bool);
template void AddRow<-1>(uint32_t*, const uint32_t*, int, AddKind, const AddFactors&, bool);

void OverRow(uint32_t* d, const uint32_t* s, int n)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi32(255);
    const __m128i one = _mm_set1_epi32(1);
    const __m128i lane256 = _mm_set1_epi16(256);
    const __m128i blueLane = Lanes(0xFFFF, 0, 0, 0);
    const __m128i redGreenLanes = Lanes(0, 0xFFFF, 0xFFFF, 0);
    const __m128i colourWords = _mm_set1_epi32(0x00FFFFFF);
    for (; i + 4 <= n; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i sa = _mm_srli_epi32(sv, 24);
        const __m128i clear = _mm_cmpeq_epi32(sa, zero);
        if (_mm_movemask_epi8(clear) == 0xFFFF)
            continue;
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        __m128i na = full;
        __m128i f = full;
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, full)) != 0xFFFF) {
            // All values below 2^16: 16-bit products are exact in the
            // 32-bit lanes, x / 255 is ((x + 1) × 257) >> 16, and a float
            // quotient of such integers truncates to the integer one.
            const __m128i da = _mm_srli_epi32(dv, 24);
            const __m128i x = _mm_add_epi32(_mm_mullo_epi16(_mm_sub_epi32(full, da), sa), one);
            na = _mm_add_epi32(da, _mm_srli_epi32(_mm_add_epi32(_mm_slli_epi32(x, 8), x), 16));
            const __m128i divisor = _mm_or_si128(na, _mm_and_si128(_mm_cmpeq_epi32(na, zero), one));
            f = _mm_cvttps_epi32(
                _mm_div_ps(_mm_cvtepi32_ps(_mm_mullo_epi16(sa, full)), _mm_cvtepi32_ps(divisor)));
        }
        const __m128i f16 = _mm_packs_epi32(f, f);
        const __m128i fPairs = _mm_unpacklo_epi16(f16, f16);
        const __m128i fLo = _mm_unpacklo_epi32(fPairs, fPairs);
        const __m128i fHi = _mm_unpackhi_epi32(fPairs, fPairs);
        const auto blend = [&](__m128i d16, __m128i s16, __m128i f4) {
            const __m128i a = _mm_mullo_epi16(d16, _mm_sub_epi16(lane256, f4));
            const __m128i b = _mm_mullo_epi16(s16, f4);
            const __m128i once = _mm_srli_epi16(_mm_add_epi16(a, b), 8);
            const __m128i twice = _mm_add_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8));
            return _mm_or_si128(_mm_and_si128(once, redGreenLanes), _mm_and_si128(twice, blueLane));
        };
        const __m128i lo = blend(_mm_unpacklo_epi8(dv, zero), _mm_unpacklo_epi8(sv, zero), fLo);
        const __m128i hi = blend(_mm_unpackhi_epi8(dv, zero), _mm_unpackhi_epi8(sv, zero), fHi);
        const __m128i out =
            _mm_or_si128(_mm_and_si128(_mm_packus_epi16(lo, hi), colourWords), _mm_slli_epi32(na, 24));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                         _mm_or_si128(_mm_and_si128(clear, dv), _mm_andnot_si128(clear, out)));
    }
#endif
    for (; i < n; ++i)
        d[i] = OverPixel(d[i], s[i]);
}

void FillOverRow(uint32_t* d, int n, uint32_t color, const uint32_t* naOf, const uint32_t* fOf)
{
    int i = 0;
#if defined(__SSE2__)
    // The constants of one destination alpha, kept while it repeats.
    uint32_t constantsFor = 256;
    __m128i inv = _mm_setzero_si128();
    __m128i fc = _mm_setzero_si128();
    __m128i alpha = _mm_setzero_si128();
    const __m128i zero = _mm_setzero_si128();
    const __m128i colourWords = _mm_set1_epi32(0x00FFFFFF);
    for (; i + 4 <= n; i += 4) {
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const uint32_t da = d[i] >> 24;
        const __m128i same = _mm_cmpeq_epi32(_mm_srli_epi32(dv, 24), _mm_set1_epi32(static_cast<int>(da)));
        if (_mm_movemask_epi8(same) != 0xFFFF) {
            for (int k = 0; k < 4; ++k)
                d[i + k] = FillOverPixel(d[i + k], color, naOf, fOf);
            continue;
        }
        if (da != constantsFor) {
            constantsFor = da;
            const uint32_t f = fOf[da];
            inv = _mm_set1_epi16(static_cast<short>(256 - f));
            fc = Lanes(static_cast<uint16_t>(f * (color & 0xFF)), static_cast<uint16_t>(f * ((color >> 8) & 0xFF)),
                       static_cast<uint16_t>(f * ((color >> 16) & 0xFF)), 0);
            alpha = _mm_set1_epi32(static_cast<int>(naOf[da] << 24));
        }
        const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), inv), fc), 8);
        const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), inv), fc), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                         _mm_or_si128(_mm_and_si128(_mm_packus_epi16(lo, hi), colourWords), alpha));
    }
#endif
    for (; i < n; ++i)
        d[i] = FillOverPixel(d[i], color, naOf, fOf);
}

} // namespace PixelRows
} // namespace Talvo
