// The 2 × 2 texels of eight pixels of a turned row, shared by the AVX2
// loops of the surface's and the memory image's rotated blits. Included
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
    alignas(32) int at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at),
                       _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(y, 16), _mm256_set1_epi32(stride)),
                                        _mm256_srai_epi32(x, 16)));
    for (int k = n; k < 8; ++k)
        at[k] = at[n - 1];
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
