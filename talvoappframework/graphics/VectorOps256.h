// The operation set of the 256-bit pixel loops (AVX2), the 128-bit set's
// operations on two 128-bit lanes side by side. Included by each file of
// vector loops inside its own namespace and a region compiled for AVX2,
// after <immintrin.h> and VectorOps128.h: no include guard.

struct V256 {
    using T = __m256i;
    // Eight 32-bit pixels fill one register, so a row can leave up to seven over for LoadFirst and
    // StoreFirst.
    static constexpr int kPixels = 8;

    // The unaligned forms are needed because a row may start at any pixel; the aligned load faults
    // off a 32-byte boundary.
    static T Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
    static void Store(void* p, T v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
    // The first n (below kPixels) words only; the other lanes load as 0
    // and are neither read nor written.
    static T FirstLanes(int n) { return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), LaneIndex()); }
    static T LoadFirst(const uint32_t* p, int n)
    {
        // For n = 3 the comparison 3 > 0..7 fills lanes 0, 1 and 2 with ones, and only those reach
        // memory, so a row's tail cannot touch what lies past it.
        return _mm256_maskload_epi32(reinterpret_cast<const int*>(p), FirstLanes(n));
    }
    static void StoreFirst(uint32_t* p, int n, T v)
    {
        _mm256_maskstore_epi32(reinterpret_cast<int*>(p), FirstLanes(n), v);
    }
    static T Zero() { return _mm256_setzero_si256(); }
    static T Set32(int v) { return _mm256_set1_epi32(v); }
    static T Set16(short v) { return _mm256_set1_epi16(v); }
    static T Lanes(uint16_t b, uint16_t g, uint16_t r, uint16_t a)
    {
        return _mm256_set1_epi64x(static_cast<long long>((uint64_t{a} << 48) | (uint64_t{r} << 32) |
                                                         (uint64_t{g} << 16) | b));
    }
    static T And(T a, T b) { return _mm256_and_si256(a, b); }
    static T Or(T a, T b) { return _mm256_or_si256(a, b); }
    // The complement is taken of a, not b: (~a) & b, so the mask goes first.
    static T AndNot(T a, T b) { return _mm256_andnot_si256(a, b); }
    static T Add16(T a, T b) { return _mm256_add_epi16(a, b); }
    static T Sub16(T a, T b) { return _mm256_sub_epi16(a, b); }
    static T Add32(T a, T b) { return _mm256_add_epi32(a, b); }
    static T Sub32(T a, T b) { return _mm256_sub_epi32(a, b); }
    static T Mullo16(T a, T b) { return _mm256_mullo_epi16(a, b); }
    // The unsigned upper half of the 32-bit product, Mullo16 giving the lower: 0xFF00 * 0x0101 =
    // 0xFFFF00 yields 0x00FF.
    static T Mulhi16(T a, T b) { return _mm256_mulhi_epu16(a, b); }
    static T Srli16(T a, int n) { return _mm256_srli_epi16(a, n); }
    static T Srli32(T a, int n) { return _mm256_srli_epi32(a, n); }
    static T Slli32(T a, int n) { return _mm256_slli_epi32(a, n); }
    static T Srai32(T a, int n) { return _mm256_srai_epi32(a, n); }
    // Interleaving stays inside each 128-bit half, so from pixels 0..7 this yields 0 1 | 4 5 and
    // Unpackhi8 yields 2 3 | 6 7.
    static T Unpacklo8(T a, T b) { return _mm256_unpacklo_epi8(a, b); }
    static T Unpackhi8(T a, T b) { return _mm256_unpackhi_epi8(a, b); }
    static T Unpacklo16(T a, T b) { return _mm256_unpacklo_epi16(a, b); }
    static T Unpacklo32(T a, T b) { return _mm256_unpacklo_epi32(a, b); }
    static T Unpackhi32(T a, T b) { return _mm256_unpackhi_epi32(a, b); }
    // Packs within each half as well, so packing the Unpacklo8 and Unpackhi8 results restores the
    // order 0..7 without a permute. Lanes are read as signed: 300 becomes 255, and 0x8000 or more
    // becomes 0.
    static T Packus16(T a, T b) { return _mm256_packus_epi16(a, b); }
    static T Packs16(T a, T b) { return _mm256_packs_epi16(a, b); }
    static T Packs32(T a, T b) { return _mm256_packs_epi32(a, b); }
    static T CmpEq16(T a, T b) { return _mm256_cmpeq_epi16(a, b); }
    static T CmpEq32(T a, T b) { return _mm256_cmpeq_epi32(a, b); }
    static T CmpGt32(T a, T b) { return _mm256_cmpgt_epi32(a, b); }
    static T Max32(T a, T b) { return _mm256_max_epi32(a, b); }
    static T LaneIndex() { return _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7); }
    static T AddsU8(T a, T b) { return _mm256_adds_epu8(a, b); }
    // Selector 0xFF repeats word 3, the alpha of a pixel widened to 16-bit lanes, over all four of
    // its lanes.
    static T SpreadAlpha(T x) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(x, 0xFF), 0xFF); }
    static T SpreadLowPairs(T x)
    {
        // Selector 0xA0 turns words 0 1 2 3 into 0 0 2 2; doubling those pairs then gives 0 0 0 0
        // 2 2 2 2 in each half.
        const T pairs = _mm256_shufflelo_epi16(x, 0xA0);
        return _mm256_unpacklo_epi32(pairs, pairs);
    }
    static T SpreadHighPairs(T x)
    {
        const T pairs = _mm256_shufflehi_epi16(x, 0xA0);
        return _mm256_unpackhi_epi32(pairs, pairs);
    }
    // This permute crosses the halves; the 128-bit set's shuffle would give only 3 2 1 0 | 7 6 5
    // 4.
    static T Reverse(T x) { return _mm256_permutevar8x32_epi32(x, _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0)); }
    static T QuotientBelow256(T a, T b)
    {
        // For 764 / 255 = 2.9961 the nudge gives 2.9971, which still truncates to 2, while an
        // exact 2 estimated as 1.99999 is lifted over 2. A lane with b = 0 becomes NaN and
        // converts to 0x80000000.
        const __m256 y = _mm256_cvtepi32_ps(b);
        __m256 r = _mm256_rcp_ps(y);
        r = _mm256_mul_ps(r, _mm256_sub_ps(_mm256_set1_ps(2.0f), _mm256_mul_ps(y, r)));
        return _mm256_cvttps_epi32(
            _mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(a), r), _mm256_set1_ps(kQuotientNudge)));
    }
    static bool AllZero(T v) { return _mm256_testz_si256(v, v) != 0; }
    // Only the top bit of each of the 32 bytes is looked at, so v must be a comparison mask and
    // not arbitrary data.
    static bool AllOnes(T v) { return _mm256_movemask_epi8(v) == -1; }
    static bool AllEqual32(T a, T b) { return AllOnes(_mm256_cmpeq_epi32(a, b)); }
    static T SpreadLow32(T x)
    {
        // Byte indices count within each half, hence the same sixteen twice: lanes 0 1 | 4 5 line
        // up with the pixels of Unpacklo8.
        return _mm256_shuffle_epi8(x, _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0, 1, 0, 1, 0, 1, 0,
                                                       1, 4, 5, 4, 5, 4, 5, 4, 5));
    }
    static T SpreadHigh32(T x)
    {
        return _mm256_shuffle_epi8(x, _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13, 8, 9, 8, 9,
                                                       8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13));
    }
    static int Mask32(T m) { return _mm256_movemask_ps(_mm256_castsi256_ps(m)); }
    // Registers hold pixels 0 1, 2 3, 4 5, 6 7; the unpacked destination
    // holds 0 1 | 4 5 and 2 3 | 6 7.
    static void PackEntries(const T* e, T& lo, T& hi)
    {
        // Registers 0 and 2 pack to pixels 0 4 | 1 5, since packing stays within halves; 0xD8
        // swaps the middle quarters to give 0 1 | 4 5.
        lo = _mm256_permute4x64_epi64(_mm256_packs_epi32(e[0], e[2]), 0xD8);
        hi = _mm256_permute4x64_epi64(_mm256_packs_epi32(e[1], e[3]), 0xD8);
    }
};
