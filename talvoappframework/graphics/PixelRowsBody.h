// The vector loops of PixelRows, written once over an operation set V and
// included by PixelRows.cpp for each width it builds (no include guard:
// every inclusion sits in its own namespace). V keeps every step inside
// 128-bit lanes, so a wider V runs two groups of four pixels side by side.
// Each loop handles whole groups and returns how many pixels it did; the
// caller finishes the rest with the one-pixel forms.

#include "talvoappframework/graphics/PixelRowsAdd.h"

#include "talvoappframework/graphics/PixelRowsOver.h"

// The normal blend onto an opaque destination, as its run walk does it:
// a clear source word leaves the destination, an opaque one replaces it,
// any other blends with f = sa and makes the pixel opaque.
// Words with an alpha byte copied, the others (colour-keyed) left.
inline int CopyKeyedRowVector(uint32_t* d, const uint32_t* s, int n)
{
    using T = typename V::T;
    constexpr int kGroup = V::kPixels;
    const T zero = V::Zero();
    const T alpha = V::Set32(static_cast<int>(0xFF000000u));
    int i = 0;
    for (; i + kGroup <= n; i += kGroup) {
        const T sv = V::Load(s + i);
        const T keyed = V::CmpEq32(V::And(sv, alpha), zero);
        if (V::AllOnes(keyed))
            continue;
        if (V::AllZero(keyed)) {
            V::Store(d + i, sv);
            continue;
        }
        const T dv = V::Load(d + i);
        V::Store(d + i, V::Or(V::And(keyed, dv), V::AndNot(keyed, sv)));
    }
    return i;
}

inline int OverOpaqueRowVector(uint32_t* d, const uint32_t* s, int n)
{
    using T = typename V::T;
    constexpr int kGroup = V::kPixels;
    const T zero = V::Zero();
    const T full = V::Set32(255);
    const T opaque = V::Set32(static_cast<int>(0xFF000000u));
    int i = 0;
    for (; i + kGroup <= n; i += kGroup) {
        const T sv = V::Load(s + i);
        const T sa = V::Srli32(sv, 24);
        const T clear = V::CmpEq32(sa, zero);
        if (V::AllOnes(clear))
            continue;
        const T solid = V::CmpEq32(sa, full);
        if (V::AllOnes(solid)) {
            V::Store(d + i, sv);
            continue;
        }
        const T dv = V::Load(d + i);
        const T slo = V::Unpacklo8(sv, zero);
        const T shi = V::Unpackhi8(sv, zero);
        const T blended = V::Or(V::Packus16(BlendLanes(V::Unpacklo8(dv, zero), slo, V::SpreadAlpha(slo)),
                                            BlendLanes(V::Unpackhi8(dv, zero), shi, V::SpreadAlpha(shi))),
                                opaque);
        const T kept = V::Or(V::And(clear, dv), V::AndNot(clear, blended));
        V::Store(d + i, V::Or(V::And(solid, sv), V::AndNot(solid, kept)));
    }
    return i;
}

inline int FillOverRowVector(uint32_t* d, int n, uint32_t color, const uint32_t* naOf, const uint32_t* fOf)
{
    using T = typename V::T;
    constexpr int kGroup = V::kPixels;
    // The constants of one destination alpha, kept while it repeats.
    uint32_t constantsFor = 256;
    T inv = V::Zero();
    T fc = V::Zero();
    T alpha = V::Zero();
    const T zero = V::Zero();
    const T colourWords = V::Set32(0x00FFFFFF);
    int i = 0;
    for (; i + kGroup <= n; i += kGroup) {
        const T dv = V::Load(d + i);
        const uint32_t da = d[i] >> 24;
        if (!V::AllOnes(V::CmpEq32(V::Srli32(dv, 24), V::Set32(static_cast<int>(da))))) {
            for (int k = 0; k < kGroup; ++k)
                d[i + k] = FillOverPixel(d[i + k], color, naOf, fOf);
            continue;
        }
        if (da != constantsFor) {
            constantsFor = da;
            const uint32_t f = fOf[da];
            inv = V::Set16(static_cast<short>(256 - f));
            fc = V::Lanes(static_cast<uint16_t>(f * (color & 0xFF)), static_cast<uint16_t>(f * ((color >> 8) & 0xFF)),
                          static_cast<uint16_t>(f * ((color >> 16) & 0xFF)), 0);
            alpha = V::Set32(static_cast<int>(naOf[da] << 24));
        }
        const T lo = V::Srli16(V::Add16(V::Mullo16(V::Unpacklo8(dv, zero), inv), fc), 8);
        const T hi = V::Srli16(V::Add16(V::Mullo16(V::Unpackhi8(dv, zero), inv), fc), 8);
        V::Store(d + i, V::Or(V::And(V::Packus16(lo, hi), colourWords), alpha));
    }
    return i;
}

inline int ComposeResampledVector(uint32_t* d, const int32_t* entries, int n)
{
    using T = typename V::T;
    constexpr int kGroup = V::kPixels;
    const T zero = V::Zero();
    const T notByte = V::Set32(~0xFF);
    const T lane255 = V::Set16(255);
    const T lane256 = V::Set16(256);
    const T lane257 = V::Set16(257);
    const T lane1 = V::Set16(1);
    const T colourLanes = V::Lanes(0xFFFF, 0xFFFF, 0xFFFF, 0);
    const T alphaLane = V::Lanes(0, 0, 0, 0xFFFF);
    const T alphaByte = V::Set32(static_cast<int>(0xFF000000u));
    const auto compose = [&](T s16, T d16) {
        const T a = V::SpreadAlpha(s16);
        const T colour = V::Add16(V::Srli16(V::Mullo16(V::Sub16(lane256, a), d16), 8),
                                  V::Srli16(V::Mullo16(s16, a), 8));
        const T da = V::SpreadAlpha(d16);
        const T x = V::Add16(V::Mullo16(V::Sub16(lane255, da), a), lane1);
        const T alpha = V::Add16(da, V::Mulhi16(x, lane257));  // x / 255 below 2^16
        return V::Or(V::And(colour, colourLanes), V::And(alpha, alphaLane));
    };
    int i = 0;
    for (; i + kGroup <= n; i += kGroup) {
        const int32_t* v = entries + 4 * i;
        T e[4];
        for (int k = 0; k < 4; ++k)
            e[k] = V::Srai32(V::Load(v + k * kGroup), 16);
        // Sums outside a channel's range (a clipped enlargement can weigh
        // negatively) take the word formula.
        if (!V::AllZero(V::And(V::Or(V::Or(e[0], e[1]), V::Or(e[2], e[3])), notByte)))
            return i;
        T s16lo, s16hi;
        V::PackEntries(e, s16lo, s16hi);
        // A of 0 gives the destination pixel back as it was; an A of 255
        // leaves nothing of it (its channels' (1 × D) >> 8 are 0) and an
        // alpha of 255, so groups all of one or the other skip the blend.
        const T alphas = V::And(V::Packus16(s16lo, s16hi), alphaByte);
        if (V::AllZero(alphas))
            continue;
        if (V::AllOnes(V::CmpEq32(alphas, alphaByte))) {
            V::Store(d + i, V::Or(V::Packus16(V::Srli16(V::Mullo16(s16lo, lane255), 8),
                                              V::Srli16(V::Mullo16(s16hi, lane255), 8)),
                                  alphaByte));
            continue;
        }
        const T dv = V::Load(d + i);
        V::Store(d + i,
                 V::Packus16(compose(s16lo, V::Unpacklo8(dv, zero)), compose(s16hi, V::Unpackhi8(dv, zero))));
    }
    return i;
}

// Two pixels' (or, wider, two per 128-bit lane) bilinear blend onto a
// surface row from their texels and per-lane weights.
inline typename V::T BilinearLanes(typename V::T x00, typename V::T x10, typename V::T x01, typename V::T x11,
                                   typename V::T d16, typename V::T w00, typename V::T w10, typename V::T w01,
                                   typename V::T w11)
{
    using T = typename V::T;
    // Each texel's share: its weight times its alpha, >> 16.
    const T a00 = V::Mulhi16(V::SpreadAlpha(x00), w00);
    const T a10 = V::Mulhi16(V::SpreadAlpha(x10), w10);
    const T a01 = V::Mulhi16(V::SpreadAlpha(x01), w01);
    const T a11 = V::Mulhi16(V::SpreadAlpha(x11), w11);
    const T sum = V::Add16(V::Add16(V::Mullo16(x00, a00), V::Mullo16(x10, a10)),
                           V::Add16(V::Mullo16(x01, a01), V::Mullo16(x11, a11)));
    const T inv = V::Sub16(V::Set16(256), V::Add16(V::Add16(a00, a10), V::Add16(a01, a11)));
    return V::Add16(V::Srli16(sum, 8), V::Srli16(V::Mullo16(d16, inv), 8));
}

inline int UprightBilinearVector(uint32_t* d, const uint32_t* top, const uint32_t* bottom, int n, uint32_t w00,
                                 uint32_t w10, uint32_t w01, uint32_t w11)
{
    using T = typename V::T;
    constexpr int kGroup = V::kPixels;
    const T zero = V::Zero();
    const T colourWords = V::Set32(0x00FFFFFF);
    const T weight00 = V::Set16(static_cast<short>(w00));
    const T weight10 = V::Set16(static_cast<short>(w10));
    const T weight01 = V::Set16(static_cast<short>(w01));
    const T weight11 = V::Set16(static_cast<short>(w11));
    int i = 0;
    for (; i + kGroup <= n; i += kGroup) {
        const T p00 = V::Load(top + i);
        const T p10 = V::Load(top + i + 1);
        const T p01 = V::Load(bottom + i);
        const T p11 = V::Load(bottom + i + 1);
        const T dv = V::Load(d + i);
        const T lo = BilinearLanes(V::Unpacklo8(p00, zero), V::Unpacklo8(p10, zero), V::Unpacklo8(p01, zero),
                                   V::Unpacklo8(p11, zero), V::Unpacklo8(dv, zero), weight00, weight10, weight01,
                                   weight11);
        const T hi = BilinearLanes(V::Unpackhi8(p00, zero), V::Unpackhi8(p10, zero), V::Unpackhi8(p01, zero),
                                   V::Unpackhi8(p11, zero), V::Unpackhi8(dv, zero), weight00, weight10, weight01,
                                   weight11);
        V::Store(d + i, V::And(V::Packus16(lo, hi), colourWords));
    }
    return i;
}

// A group of a turned draw: the pixels' texels, their fractions (1 to
// 65535, one per 32-bit lane) and the destination words; the blended words.
inline typename V::T TurnedBilinearGroup(typename V::T p00, typename V::T p10, typename V::T p01, typename V::T p11,
                                         typename V::T fx32, typename V::T fy32, typename V::T dv)
{
    using T = typename V::T;
    const T zero = V::Zero();
    // The fractions and their complements in each of a pixel's lanes; the
    // weights are products >> 16.
    const auto half = [&](bool high, T x00, T x10, T x01, T x11, T d16) {
        const T fxs = high ? V::SpreadHighPairs(fx32) : V::SpreadLowPairs(fx32);
        const T fys = high ? V::SpreadHighPairs(fy32) : V::SpreadLowPairs(fy32);
        const T ifx = V::Sub16(zero, fxs);
        const T ify = V::Sub16(zero, fys);
        return BilinearLanes(x00, x10, x01, x11, d16, V::Mulhi16(ifx, ify), V::Mulhi16(ify, fxs),
                             V::Mulhi16(ifx, fys), V::Mulhi16(fxs, fys));
    };
    const T lo = half(false, V::Unpacklo8(p00, zero), V::Unpacklo8(p10, zero), V::Unpacklo8(p01, zero),
                      V::Unpacklo8(p11, zero), V::Unpacklo8(dv, zero));
    const T hi = half(true, V::Unpackhi8(p00, zero), V::Unpackhi8(p10, zero), V::Unpackhi8(p01, zero),
                      V::Unpackhi8(p11, zero), V::Unpackhi8(dv, zero));
    return V::And(V::Packus16(lo, hi), V::Set32(0x00FFFFFF));
}

inline int TurnedBilinearVector(uint32_t* d, const uint32_t* const* texels, const uint32_t* fx, const uint32_t* fy,
                                int n)
{
    constexpr int kGroup = V::kPixels;
    int i = 0;
    for (; i + kGroup <= n; i += kGroup) {
        V::Store(d + i, TurnedBilinearGroup(V::Load(texels[0] + i), V::Load(texels[1] + i), V::Load(texels[2] + i),
                                            V::Load(texels[3] + i), V::Load(fx + i), V::Load(fy + i),
                                            V::Load(d + i)));
    }
    return i;
}
