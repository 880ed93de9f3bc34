// The 2 × 2 texels of eight pixels of a turned row and their bilinear
// sums, shared by the AVX2 loops of the surface's and the memory image's
// rotated blits. Included
// inside a region compiled for AVX2 (TALVO_TARGET_BEGIN) and a namespace of
// the including file, after <immintrin.h>: no include guard.

// Pixel i's texels lie at column x[i] >> 16 and row y[i] >> 16 of bits
// (rows stride words apart) and beside and below them. Each pixel's two
// pairs (x and x + 1 of its row and of the next) are read as two 64-bit
// words and sorted into lanes by shuffles, which outruns the gather
// instruction. The lanes from n on (a short last group) read their last
// pixel's texels again. Offsets are 32-bit: the caller has checked that the
// source's words fit them.
inline void TurnedTexels(const uint32_t* bits, int stride, __m256i x, __m256i y, int n, __m256i& p00, __m256i& p10,
                         __m256i& p01, __m256i& p11)
{
    __m256i offsets = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(y, 16), _mm256_set1_epi32(stride)),
                                       _mm256_srai_epi32(x, 16));
    if (n < 8) {
        const __m256i last = _mm256_permutevar8x32_epi32(offsets, _mm256_set1_epi32(n - 1));
        offsets = _mm256_blendv_epi8(offsets, last, _mm256_cmpgt_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7),
                                                                       _mm256_set1_epi32(n - 1)));
    }
    // Taken out of the register as 64-bit pairs, not stored and read back,
    // which waits on the store.
    const __m128i low = _mm256_castsi256_si128(offsets);
    const __m128i high = _mm256_extracti128_si256(offsets, 1);
    const long long q0 = _mm_cvtsi128_si64(low), q1 = _mm_extract_epi64(low, 1);
    const long long q2 = _mm_cvtsi128_si64(high), q3 = _mm_extract_epi64(high, 1);
    const int at[8] = {static_cast<int>(q0), static_cast<int>(q0 >> 32), static_cast<int>(q1),
                       static_cast<int>(q1 >> 32), static_cast<int>(q2), static_cast<int>(q2 >> 32),
                       static_cast<int>(q3), static_cast<int>(q3 >> 32)};
    // Pixels k … k + 3: their first texels in one register, the texels
    // beside them in the other.
    const auto pairs = [&at](const uint32_t* base, int k, __m128i& first, __m128i& second) {
        __m128 a = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + at[k])));
        a = _mm_loadh_pi(a, reinterpret_cast<const __m64*>(base + at[k + 1]));
        __m128 b = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + at[k + 2])));
        b = _mm_loadh_pi(b, reinterpret_cast<const __m64*>(base + at[k + 3]));
        first = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
        second = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
    };
    __m128i t00[2], t10[2], t01[2], t11[2];
    for (int h = 0; h < 2; ++h) {
        pairs(bits, 4 * h, t00[h], t10[h]);
        pairs(bits + stride, 4 * h, t01[h], t11[h]);
    }
    p00 = _mm256_set_m128i(t00[1], t00[0]);
    p10 = _mm256_set_m128i(t10[1], t10[0]);
    p01 = _mm256_set_m128i(t01[1], t01[0]);
    p11 = _mm256_set_m128i(t11[1], t11[0]);
}

// A 32-bit lane's low half in each of its pixel's four 16-bit lanes, for
// pixels 0, 1 | 4, 5 (low) or 2, 3 | 6, 7 (high), as unpacked texels lie.
inline __m256i SpreadLow(__m256i f, bool high)
{
    const __m256i pairs16 = high ? _mm256_shufflehi_epi16(f, 0xA0) : _mm256_shufflelo_epi16(f, 0xA0);
    return high ? _mm256_unpackhi_epi32(pairs16, pairs16) : _mm256_unpacklo_epi32(pairs16, pairs16);
}

inline __m256i SpreadAlpha(__m256i c)
{
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(c, 0xFF), 0xFF);
}

inline __m256i Unpack(__m256i t, bool high)
{
    return high ? _mm256_unpackhi_epi8(t, _mm256_setzero_si256()) : _mm256_unpacklo_epi8(t, _mm256_setzero_si256());
}

// The one-pixel loops' sample in 16-bit lanes, each pixel's four channels
// side by side, for the low (h = 0) and high (h = 1) halves of the group:
// the shares a = (weight × texel alpha) >> 16 with the weights products
// >> 16 of the fractions fx, fy (1 to 65535, one per 32-bit lane) and
// their complements; coverage[h] = Σ a in every lane of a pixel, and
// sums[h] = Σ channel × a per channel (at most 255 × coverage, so it fits;
// the alpha lanes hold Σ alpha × a).
inline void TurnedSums(__m256i p00, __m256i p10, __m256i p01, __m256i p11, __m256i fx, __m256i fy,
                       __m256i coverage[2], __m256i sums[2])
{
    const __m256i zero = _mm256_setzero_si256();
    for (int h = 0; h < 2; ++h) {
        const bool high = h == 1;
        const __m256i fxs = SpreadLow(fx, high);
        const __m256i fys = SpreadLow(fy, high);
        const __m256i ifx = _mm256_sub_epi16(zero, fxs);
        const __m256i ify = _mm256_sub_epi16(zero, fys);
        const __m256i c00 = Unpack(p00, high), c10 = Unpack(p10, high);
        const __m256i c01 = Unpack(p01, high), c11 = Unpack(p11, high);
        const __m256i a00 = _mm256_mulhi_epu16(_mm256_mulhi_epu16(ifx, ify), SpreadAlpha(c00));
        const __m256i a10 = _mm256_mulhi_epu16(_mm256_mulhi_epu16(ify, fxs), SpreadAlpha(c10));
        const __m256i a01 = _mm256_mulhi_epu16(_mm256_mulhi_epu16(ifx, fys), SpreadAlpha(c01));
        const __m256i a11 = _mm256_mulhi_epu16(_mm256_mulhi_epu16(fxs, fys), SpreadAlpha(c11));
        coverage[h] = _mm256_add_epi16(_mm256_add_epi16(a00, a10), _mm256_add_epi16(a01, a11));
        sums[h] = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(c00, a00), _mm256_mullo_epi16(c10, a10)),
                                   _mm256_add_epi16(_mm256_mullo_epi16(c01, a01), _mm256_mullo_epi16(c11, a11)));
    }
}
