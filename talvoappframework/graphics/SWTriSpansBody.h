// The vector loop of the textured spans, filtered or nearest, written once
// over an operation set V and included by SWTriSpans.cpp for each width it builds (no include
// guard: every inclusion sits in its own namespace). Every step stays
// inside 128-bit lanes, so a wider V runs two groups of four pixels side by
// side.
//
// The one-pixel arithmetic is followed in 16-bit lanes, each pixel's four
// channels side by side:
// - a filtered channel is (top × (256 - fy) + bottom × fy) >> 16, with top
//   and bottom up to 65280; split into high and low bytes the two sums each
//   fit 16 bits, and (256 A + B) >> 16 = (A + (B >> 8)) >> 8;
// - over an opaque pixel the blend divides by 256, and only bits 8..15 of
//   (256 - ta) × dc' + ((c × ta) & 0xFF00) survive in each channel, so sums
//   taken modulo 2^16 give the same bytes, red's wrapped sum included.
// Pixels blended over a translucent one are left to the one-pixel form.
// Onto pixels whose alpha is ignored the blend has no division and no
// carries between channels, so it is taken whole.

// Filtered channels: top and bottom pairs of texels weighted by fx, then
// the two by fy.
inline V::T Filter(V::T c00, V::T c01, V::T c10, V::T c11, V::T fx, V::T fy)
{
    const V::T k256 = V::Set16(256);
    const V::T lowBytes = V::Set16(0xFF);
    const V::T gx = V::Sub16(k256, fx);
    const V::T gy = V::Sub16(k256, fy);
    const V::T top = V::Add16(V::Mullo16(c00, gx), V::Mullo16(c01, fx));
    const V::T bottom = V::Add16(V::Mullo16(c10, gx), V::Mullo16(c11, fx));
    const V::T high = V::Add16(V::Mullo16(V::Srli16(top, 8), gy), V::Mullo16(V::Srli16(bottom, 8), fy));
    const V::T low = V::Add16(V::Mullo16(V::And(top, lowBytes), gy), V::Mullo16(V::And(bottom, lowBytes), fy));
    return V::Srli16(V::Add16(high, V::Srli16(low, 8)), 8);
}

// Colour c (its alpha lanes the pixels' alphas) over the opaque pixels d.
inline V::T OverOpaque(V::T c, V::T d)
{
    const V::T ta = V::SpreadAlpha(c);
    const V::T dc = V::Srli16(V::Mullo16(d, V::Set16(255)), 8);
    const V::T sum = V::Add16(V::Mullo16(V::Sub16(V::Set16(256), ta), dc),
                              V::And(V::Mullo16(c, ta), V::Set16(static_cast<short>(0xFF00))));
    return V::Srli16(sum, 8);
}

// Colour c (its alpha lanes the pixels' alphas) over the pixels d whose
// alpha is ignored.
inline V::T OverIgnoredAlpha(V::T c, V::T d)
{
    const V::T ta = V::SpreadAlpha(c);
    return V::Add16(V::Srli16(V::Mullo16(c, ta), 8), V::Srli16(V::Mullo16(d, V::Sub16(V::Set16(255), ta)), 8));
}

inline V::T Select(V::T mask, V::T a, V::T b)
{
    return V::Or(V::And(mask, a), V::AndNot(mask, b));
}

// The four texels around each pixel of a group and its weights (in both
// halves of each 32-bit lane), read one pixel at a time. The caller keeps
// u and v away from the ends of the 32-bit range over the span, so the
// shifted coordinates need no wider type; past the span's end they may
// wrap, but clamped they still index the texture and their pixels are not
// drawn.
struct ScalarFetch {
    static constexpr bool kFiltered = true;
    const SWTextureInfo& mTex;
    uint32_t mU, mV, mDu, mDv;

    static bool Fits(uint32_t u, uint32_t v, int32_t du, int32_t dv, int count)
    {
        return StaysInRange(u, du, count) && StaysInRange(v, dv, count);
    }

    void Next(V::T& a00, V::T& a01, V::T& a10, V::T& a11, V::T& fx, V::T& fy)
    {
        constexpr int kGroup = V::kPixels;
        alignas(32) uint32_t t00[kGroup], t01[kGroup], t10[kGroup], t11[kGroup], wx[kGroup], wy[kGroup];
        const int w = mTex.mTexWidth;
        const int h = mTex.mTexHeight;
        for (int i = 0; i < kGroup; ++i) {
            const int32_t su = static_cast<int32_t>(mU - 0x8000u);
            const int32_t sv = static_cast<int32_t>(mV - 0x8000u);
            const int32_t cx = su >> 16;
            const int32_t cy = sv >> 16;
            const int x0 = std::clamp(cx, 0, w - 1);
            const int x1 = std::clamp(cx + 1, 0, w - 1);
            const uint32_t* r0 = mTex.mTexBits + static_cast<int64_t>(std::clamp(cy, 0, h - 1)) * w;
            const uint32_t* r1 = mTex.mTexBits + static_cast<int64_t>(std::clamp(cy + 1, 0, h - 1)) * w;
            t00[i] = r0[x0];
            t01[i] = r0[x1];
            t10[i] = r1[x0];
            t11[i] = r1[x1];
            wx[i] = static_cast<uint32_t>((su >> 8) & 0xFF) * 0x10001u;
            wy[i] = static_cast<uint32_t>((sv >> 8) & 0xFF) * 0x10001u;
            mU += mDu;
            mV += mDv;
        }
        a00 = V::Load(t00);
        a01 = V::Load(t01);
        a10 = V::Load(t10);
        a11 = V::Load(t11);
        fx = V::Load(wx);
        fy = V::Load(wy);
    }
};

// The nearest texel of each pixel of a group, read one pixel at a time, as
// the one-pixel loop reads it: the index taken modulo 2^32, and one at or
// past the texture's end marked missing (its texel read as 0).
struct NearestScalarFetch {
    static constexpr bool kFiltered = false;
    const SWTextureInfo& mTex;
    uint32_t mU, mV, mDu, mDv;

    static bool Fits(uint32_t, uint32_t, int32_t, int32_t, int) { return true; }

    void Next(V::T& texels, V::T& missing)
    {
        constexpr int kGroup = V::kPixels;
        alignas(32) uint32_t t[kGroup], m[kGroup];
        const uint32_t w = static_cast<uint32_t>(mTex.mTexWidth);
        const uint32_t size = static_cast<uint32_t>(mTex.mTexSize);
        for (int i = 0; i < kGroup; ++i) {
            const uint32_t index = (mV >> 16) * w + (mU >> 16);
            const bool inside = index < size;
            t[i] = inside ? mTex.mTexBits[index] : 0;
            m[i] = inside ? 0 : ~0u;
            mU += mDu;
            mV += mDv;
        }
        texels = V::Load(t);
        missing = V::Load(m);
    }
};

template <class Fetch, bool kTAlpha, bool kGlob, bool k888>
int SpanRun(const SWTextureInfo& tex, const SWDiffuse* glob, uint32_t* dest, int count, uint32_t u, uint32_t v,
            uint32_t du, uint32_t dv)
{
    using T = typename V::T;
    constexpr int kGroup = V::kPixels;
    const T zero = V::Zero();
    const T alphaLanes = V::Lanes(0, 0, 0, 0xFF);
    const T alphaWords = V::Set32(static_cast<int>(0xFF000000u));
    const T words255 = V::Set32(255);
    const T words239 = V::Set32(239);
    const T words9 = V::Set32(9);
    T factors = zero;
    if constexpr (kGlob)
        factors = V::Lanes(static_cast<uint16_t>(glob->mB), static_cast<uint16_t>(glob->mG),
                           static_cast<uint16_t>(glob->mR), static_cast<uint16_t>(glob->mA));

    alignas(32) uint32_t colours[kGroup];
    if constexpr (Fetch::kFiltered) {
        // The span's destination lines are asked for at once, so that their
        // misses overlap.
        for (int k = 0; k < count; k += 16)
            _mm_prefetch(reinterpret_cast<const char*>(dest + k), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(dest + count - 1), _MM_HINT_T0);
    }
    Fetch fetch{tex, u, v, du, dv};
    // The last group may be partial: its lanes past the span are computed
    // but neither read from nor written to the destination.
    for (int done = 0; done < count; done += kGroup) {
        const int n = std::min(kGroup, count - done);
        T lo, hi;
        // Pixels left as they are: missing texels, and with kTAlpha the
        // texels of alpha 8 or less.
        T keep = zero;
        if constexpr (Fetch::kFiltered) {
            T a00, a01, a10, a11, fx, fy;
            fetch.Next(a00, a01, a10, a11, fx, fy);
            if constexpr (kTAlpha) {
                // A filtered alpha is at most the largest of its four
                // texels': where all of them are below 8 the group is left
                // as it is, and half the groups of a soft sprite are.
                const T faint = V::CmpEq32(
                    V::And(V::Or(V::Or(a00, a01), V::Or(a10, a11)), V::Set32(static_cast<int>(0xF8000000u))), zero);
                const int lanes = (1 << n) - 1;
                if ((V::Mask32(faint) & lanes) == lanes)
                    continue;
            }
            lo = Filter(V::Unpacklo8(a00, zero), V::Unpacklo8(a01, zero), V::Unpacklo8(a10, zero),
                        V::Unpacklo8(a11, zero), V::Unpacklo32(fx, fx), V::Unpacklo32(fy, fy));
            hi = Filter(V::Unpackhi8(a00, zero), V::Unpackhi8(a01, zero), V::Unpackhi8(a10, zero),
                        V::Unpackhi8(a11, zero), V::Unpackhi32(fx, fx), V::Unpackhi32(fy, fy));
            if constexpr (kTAlpha)
                keep = V::CmpGt32(words9, V::Srli32(V::Packus16(lo, hi), 24));
        } else {
            T texels;
            fetch.Next(texels, keep);
            lo = V::Unpacklo8(texels, zero);
            hi = V::Unpackhi8(texels, zero);
            if constexpr (kTAlpha)
                keep = V::Or(keep, V::CmpGt32(words9, V::Srli32(texels, 24)));
            // The clear corners of a sprite's quad leave whole groups as
            // they are: no destination read, no blend.
            const int lanes = (1 << n) - 1;
            if ((V::Mask32(keep) & lanes) == lanes)
                continue;
        }
        if constexpr (!kTAlpha) {
            lo = V::Or(lo, alphaLanes);
            hi = V::Or(hi, alphaLanes);
        }
        if constexpr (kGlob) {
            lo = V::Srli16(V::Mullo16(lo, factors), 8);
            hi = V::Srli16(V::Mullo16(hi, factors), 8);
        }
        const T colour = V::Packus16(lo, hi);
        const T ta = V::Srli32(colour, 24);
        uint32_t* d = dest + done;
        const auto put = [&](T pixels) {
            if (n == kGroup)
                V::Store(d, pixels);
            else
                V::StoreFirst(d, n, pixels);
        };
        const T whole = V::CmpGt32(ta, words239);
        {
            // Solid pixels replace what is under them: most groups of a
            // white sprite's middle need no destination.
            const int lanes = (1 << n) - 1;
            if ((V::Mask32(V::AndNot(keep, whole)) & lanes) == lanes) {
                put(V::Or(colour, alphaWords));
                continue;
            }
        }
        const T old = n == kGroup ? V::Load(d) : V::LoadFirst(d, n);
        if constexpr (k888) {
            const T blended = V::Or(
                V::Packus16(OverIgnoredAlpha(lo, V::Unpacklo8(old, zero)), OverIgnoredAlpha(hi, V::Unpackhi8(old, zero))),
                alphaWords);
            put(Select(keep, old, Select(whole, V::Or(colour, alphaWords), blended)));
        } else {
            // Nothing is drawn at alpha 0 here.
            keep = V::Or(keep, V::CmpEq32(ta, zero));
            const T translucentUnder = V::AndNot(V::CmpEq32(V::Srli32(old, 24), words255), V::Set32(-1));
            const T oneByOne = V::AndNot(V::Or(keep, whole), translucentUnder);
            const T blended = V::Or(
                V::Packus16(OverOpaque(lo, V::Unpacklo8(old, zero)), OverOpaque(hi, V::Unpackhi8(old, zero))),
                alphaWords);
            const T drawn = Select(whole, V::Or(colour, alphaWords), blended);
            put(Select(V::Or(keep, oneByOne), old, drawn));
            int lanes = V::Mask32(oneByOne) & ((1 << n) - 1);
            if (lanes != 0) {
                V::Store(colours, colour);
                for (int i = 0; lanes != 0; ++i, lanes >>= 1)
                    if ((lanes & 1) != 0)
                        PutPixel<Dest::k8888>(reinterpret_cast<uint8_t*>(d), i, colours[i] & 0xFFFFFF,
                                              colours[i] >> 24);
            }
        }
    }
    return count;
}

// The loop of each combination for a whole span, as a SpanFn; Fits says
// whether the span suits the fetch (0 pixels are drawn when not).
template <class Fetch, bool kTAlpha, bool kGlob, bool k888>
int WholeSpan(const SWTextureInfo& tex, const SWDiffuse* glob, uint32_t* dest, int count, uint32_t u, uint32_t v,
              int32_t du, int32_t dv)
{
    if (!Fetch::Fits(u, v, du, dv, count))
        return 0;
    return SpanRun<Fetch, kTAlpha, kGlob, k888>(tex, glob, dest, count, u, v, static_cast<uint32_t>(du),
                                                static_cast<uint32_t>(dv));
}

template <class Fetch>
SpanFn PickSpan(bool talpha, bool glob, bool x888)
{
    static constexpr SpanFn kLoops[8] = {
        &WholeSpan<Fetch, false, false, false>, &WholeSpan<Fetch, false, false, true>,
        &WholeSpan<Fetch, false, true, false>,  &WholeSpan<Fetch, false, true, true>,
        &WholeSpan<Fetch, true, false, false>,  &WholeSpan<Fetch, true, false, true>,
        &WholeSpan<Fetch, true, true, false>,   &WholeSpan<Fetch, true, true, true>,
    };
    return kLoops[(talpha ? 4 : 0) | (glob ? 2 : 0) | (x888 ? 1 : 0)];
}
