// The operation set of the 128-bit pixel loops: SSE2, which every x86-64
// processor has. Included by each file of vector loops inside its own
// namespace, after <emmintrin.h>: no include guard. The wider sets are
// included after it, in the same namespace.

// QuotientBelow256(a, b) is a / b truncated, for 0 <= a < 65536 and
// 1 <= b <= 255 with a quotient of at most 255, from the reciprocal
// estimate refined by one Newton step instead of a division. The product's
// error stays below 1e-4; a quotient that is not whole lies at least
// 1/b >= 1/255 below the next integer, so this nudge up truncates to the
// exact one either way.
constexpr float kQuotientNudge = 1.0f / 1024;

struct V128 {
    using T = __m128i;
    static constexpr int kPixels = 4;

    static T Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
    static void Store(void* p, T v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
    // The first n (below kPixels) words only; the other lanes load as 0.
    static T LoadFirst(const uint32_t* p, int n)
    {
        alignas(16) uint32_t part[kPixels] = {};
        std::memcpy(part, p, sizeof(uint32_t) * static_cast<size_t>(n));
        return _mm_load_si128(reinterpret_cast<const __m128i*>(part));
    }
    static void StoreFirst(uint32_t* p, int n, T v)
    {
        alignas(16) uint32_t part[kPixels];
        _mm_store_si128(reinterpret_cast<__m128i*>(part), v);
        std::memcpy(p, part, sizeof(uint32_t) * static_cast<size_t>(n));
    }
    static T Zero() { return _mm_setzero_si128(); }
    static T Set32(int v) { return _mm_set1_epi32(v); }
    static T Set16(short v) { return _mm_set1_epi16(v); }
    // One pixel's 16-bit lanes: blue, green, red, alpha.
    static T Lanes(uint16_t b, uint16_t g, uint16_t r, uint16_t a)
    {
        return _mm_set1_epi64x(static_cast<long long>((uint64_t{a} << 48) | (uint64_t{r} << 32) |
                                                      (uint64_t{g} << 16) | b));
    }
    static T And(T a, T b) { return _mm_and_si128(a, b); }
    static T Or(T a, T b) { return _mm_or_si128(a, b); }
    static T AndNot(T a, T b) { return _mm_andnot_si128(a, b); }
    static T Add16(T a, T b) { return _mm_add_epi16(a, b); }
    static T Sub16(T a, T b) { return _mm_sub_epi16(a, b); }
    static T Add32(T a, T b) { return _mm_add_epi32(a, b); }
    static T Sub32(T a, T b) { return _mm_sub_epi32(a, b); }
    static T Mullo16(T a, T b) { return _mm_mullo_epi16(a, b); }
    static T Mulhi16(T a, T b) { return _mm_mulhi_epu16(a, b); }
    static T Srli16(T a, int n) { return _mm_srli_epi16(a, n); }
    static T Srli32(T a, int n) { return _mm_srli_epi32(a, n); }
    static T Slli32(T a, int n) { return _mm_slli_epi32(a, n); }
    static T Srai32(T a, int n) { return _mm_srai_epi32(a, n); }
    static T Unpacklo8(T a, T b) { return _mm_unpacklo_epi8(a, b); }
    static T Unpackhi8(T a, T b) { return _mm_unpackhi_epi8(a, b); }
    static T Unpacklo16(T a, T b) { return _mm_unpacklo_epi16(a, b); }
    static T Unpacklo32(T a, T b) { return _mm_unpacklo_epi32(a, b); }
    static T Unpackhi32(T a, T b) { return _mm_unpackhi_epi32(a, b); }
    static T Packus16(T a, T b) { return _mm_packus_epi16(a, b); }
    static T Packs16(T a, T b) { return _mm_packs_epi16(a, b); }
    static T Packs32(T a, T b) { return _mm_packs_epi32(a, b); }
    static T CmpEq16(T a, T b) { return _mm_cmpeq_epi16(a, b); }
    static T CmpEq32(T a, T b) { return _mm_cmpeq_epi32(a, b); }
    static T CmpGt32(T a, T b) { return _mm_cmpgt_epi32(a, b); }
    static T Max32(T a, T b)
    {
        const T greater = _mm_cmpgt_epi32(a, b);
        return _mm_or_si128(_mm_and_si128(greater, a), _mm_andnot_si128(greater, b));
    }
    static T LaneIndex() { return _mm_setr_epi32(0, 1, 2, 3); }
    static T AddsU8(T a, T b) { return _mm_adds_epu8(a, b); }
    static T SpreadAlpha(T x) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xFF), 0xFF); }
    // The low halves of 32-bit lanes 0, 1 (2, 3) each in four 16-bit lanes.
    static T SpreadLowPairs(T x)
    {
        const T pairs = _mm_shufflelo_epi16(x, 0xA0);
        return _mm_unpacklo_epi32(pairs, pairs);
    }
    static T SpreadHighPairs(T x)
    {
        const T pairs = _mm_shufflehi_epi16(x, 0xA0);
        return _mm_unpackhi_epi32(pairs, pairs);
    }
    static T Reverse(T x) { return _mm_shuffle_epi32(x, 0x1B); }
    static T QuotientBelow256(T a, T b)
    {
        const __m128 y = _mm_cvtepi32_ps(b);
        __m128 r = _mm_rcp_ps(y);
        r = _mm_mul_ps(r, _mm_sub_ps(_mm_set1_ps(2.0f), _mm_mul_ps(y, r)));
        return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(a), r), _mm_set1_ps(kQuotientNudge)));
    }
    static bool AllZero(T v) { return _mm_movemask_epi8(_mm_cmpeq_epi32(v, _mm_setzero_si128())) == 0xFFFF; }
    static bool AllOnes(T v) { return _mm_movemask_epi8(v) == 0xFFFF; }
    static bool AllEqual32(T a, T b) { return AllOnes(_mm_cmpeq_epi32(a, b)); }
    // The low halves of the 32-bit lanes (each below 2^15), each in the
    // four 16-bit lanes its pixel has after Unpacklo8 (SpreadLow32) or
    // Unpackhi8 (SpreadHigh32).
    static T SpreadLow32(T x)
    {
        const T pairs = _mm_unpacklo_epi16(_mm_packs_epi32(x, x), _mm_packs_epi32(x, x));
        return _mm_unpacklo_epi32(pairs, pairs);
    }
    static T SpreadHigh32(T x)
    {
        const T pairs = _mm_unpacklo_epi16(_mm_packs_epi32(x, x), _mm_packs_epi32(x, x));
        return _mm_unpackhi_epi32(pairs, pairs);
    }
    // One bit per 32-bit lane, lane 0 lowest.
    static int Mask32(T m) { return _mm_movemask_ps(_mm_castsi128_ps(m)); }
    // Four pixels' 32-bit accumulators, one register per pixel, into the
    // 16-bit lanes of pixels 0, 1 and 2, 3.
    static void PackEntries(const T* e, T& lo, T& hi)
    {
        lo = _mm_packs_epi32(e[0], e[1]);
        hi = _mm_packs_epi32(e[2], e[3]);
    }
};
