// The operation set of the 512-bit pixel loops (AVX-512 F, BW and DQ):
// the 128-bit set's operations on four 128-bit lanes side by side, as the
// 256-bit set has two. Comparisons come back as whole-lane masks like the
// narrower sets'. Included by each file of vector loops inside its own
// namespace and a region compiled for those features, after <immintrin.h>
// and VectorOps128.h: no include guard.

struct V512 {
    using T = __m512i;
    static constexpr int kPixels = 16;

    static T Load(const void* p) { return _mm512_loadu_si512(p); }
    static void Store(void* p, T v) { _mm512_storeu_si512(p, v); }
    // The first n (below kPixels) words only, through a mask register; the
    // other lanes load as 0 and are neither read nor written.
    static __mmask16 First(int n) { return static_cast<__mmask16>((1u << n) - 1); }
    static T LoadFirst(const uint32_t* p, int n) { return _mm512_maskz_loadu_epi32(First(n), p); }
    static void StoreFirst(uint32_t* p, int n, T v) { _mm512_mask_storeu_epi32(p, First(n), v); }
    static T Zero() { return _mm512_setzero_si512(); }
    static T Set32(int v) { return _mm512_set1_epi32(v); }
    static T Set16(short v) { return _mm512_set1_epi16(v); }
    static T Lanes(uint16_t b, uint16_t g, uint16_t r, uint16_t a)
    {
        return _mm512_set1_epi64(static_cast<long long>((uint64_t{a} << 48) | (uint64_t{r} << 32) |
                                                        (uint64_t{g} << 16) | b));
    }
    static T And(T a, T b) { return _mm512_and_si512(a, b); }
    static T Or(T a, T b) { return _mm512_or_si512(a, b); }
    static T AndNot(T a, T b) { return _mm512_andnot_si512(a, b); }
    static T Add16(T a, T b) { return _mm512_add_epi16(a, b); }
    static T Sub16(T a, T b) { return _mm512_sub_epi16(a, b); }
    static T Add32(T a, T b) { return _mm512_add_epi32(a, b); }
    static T Sub32(T a, T b) { return _mm512_sub_epi32(a, b); }
    static T Mullo16(T a, T b) { return _mm512_mullo_epi16(a, b); }
    static T Mulhi16(T a, T b) { return _mm512_mulhi_epu16(a, b); }
    static T Srli16(T a, int n) { return _mm512_srli_epi16(a, static_cast<unsigned>(n)); }
    static T Srli32(T a, int n) { return _mm512_srli_epi32(a, static_cast<unsigned>(n)); }
    static T Slli32(T a, int n) { return _mm512_slli_epi32(a, static_cast<unsigned>(n)); }
    static T Unpacklo8(T a, T b) { return _mm512_unpacklo_epi8(a, b); }
    static T Unpackhi8(T a, T b) { return _mm512_unpackhi_epi8(a, b); }
    static T Unpacklo16(T a, T b) { return _mm512_unpacklo_epi16(a, b); }
    static T Unpacklo32(T a, T b) { return _mm512_unpacklo_epi32(a, b); }
    static T Unpackhi32(T a, T b) { return _mm512_unpackhi_epi32(a, b); }
    static T Packus16(T a, T b) { return _mm512_packus_epi16(a, b); }
    static T Packs32(T a, T b) { return _mm512_packs_epi32(a, b); }
    static T CmpEq32(T a, T b) { return _mm512_movm_epi32(_mm512_cmpeq_epi32_mask(a, b)); }
    static T CmpGt32(T a, T b) { return _mm512_movm_epi32(_mm512_cmpgt_epi32_mask(a, b)); }
    static T Max32(T a, T b) { return _mm512_max_epi32(a, b); }
    // A rounded single division: its error (below 2^-24 of a quotient
    // under 256) is less than a non-whole quotient's distance to the next
    // whole one (at least 1/b), so truncating gives the exact quotient.
    // Here it costs fewer cycles than the refined reciprocal.
    static T QuotientBelow256(T a, T b)
    {
        return _mm512_cvttps_epi32(_mm512_div_ps(_mm512_cvtepi32_ps(a), _mm512_cvtepi32_ps(b)));
    }
    static T LaneIndex() { return _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15); }
    static T AddsU8(T a, T b) { return _mm512_adds_epu8(a, b); }
    static T Reverse(T x)
    {
        return _mm512_permutexvar_epi32(_mm512_setr_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0), x);
    }
    static T SpreadAlpha(T x) { return _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(x, 0xFF), 0xFF); }
    static int Mask32(T m) { return static_cast<int>(_mm512_movepi32_mask(m)); }
    static bool AllZero(T v) { return _mm512_test_epi32_mask(v, v) == 0; }
    static bool AllOnes(T v) { return _mm512_movepi8_mask(v) == ~__mmask64{0}; }
    static bool AllEqual32(T a, T b) { return _mm512_cmpeq_epi32_mask(a, b) == 0xFFFF; }
    static T SpreadLow32(T x)
    {
        return _mm512_shuffle_epi8(x, _mm512_broadcast_i32x4(_mm_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5)));
    }
    static T SpreadHigh32(T x)
    {
        return _mm512_shuffle_epi8(x, _mm512_broadcast_i32x4(
                                          _mm_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13)));
    }
};
