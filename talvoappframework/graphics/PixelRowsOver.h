// The normal blend of a straight source over a destination of any alpha,
// over an operation set V, apart from the rest of the vector loops because
// the widest set builds only this one. Included inside a namespace that
// names V, once per width: no include guard.

// One pixel's channels in 16-bit lanes, weighed by f (each lane 0..256):
// ((256 − f) × d + f × s) >> 8, red and green rounded once, blue twice (its
// products lose their low bytes before the sum); the alpha lane comes out 0.
inline typename V::T BlendLanes(typename V::T d16, typename V::T s16, typename V::T f16)
{
    using T = typename V::T;
    const T roundings = V::Lanes(0xFF00, 0xFFFF, 0xFFFF, 0);
    const T kept = V::And(V::Mullo16(d16, V::Sub16(V::Set16(256), f16)), roundings);
    const T added = V::And(V::Mullo16(s16, f16), roundings);
    return V::Srli16(V::Add16(kept, added), 8);
}

inline int OverRowVector(uint32_t* d, const uint32_t* s, int n)
{
    using T = typename V::T;
    constexpr int kGroup = V::kPixels;
    const T zero = V::Zero();
    const T full = V::Set32(255);
    const T one = V::Set32(1);
    int i = 0;
    for (; i + kGroup <= n; i += kGroup) {
        const T sv = V::Load(s + i);
        const T sa = V::Srli32(sv, 24);
        if (V::AllZero(sa))
            continue;
        const T dv = V::Load(d + i);
        T na = full;
        T f = full;
        const T da = V::Srli32(dv, 24);
        if (V::AllEqual32(da, full)) {
            // An opaque destination: na is 255 and f is sa.
            f = sa;
        } else if (!V::AllEqual32(sa, full)) {
            // All values below 2^16: 16-bit products are exact in the
            // 32-bit lanes and x / 255 is ((x + 1) × 257) >> 16. na is at
            // least sa, so f is at most 255.
            const T x = V::Add32(V::Mullo16(V::Sub32(full, da), sa), one);
            na = V::Add32(da, V::Mulhi16(x, V::Set32(257)));  // the high halves stay 0
            // na is 0 only where sa is: any divisor gives f = 0 there.
            f = V::QuotientBelow256(V::Mullo16(sa, full), V::Max32(na, one));
        }
        const T lo = BlendLanes(V::Unpacklo8(dv, zero), V::Unpacklo8(sv, zero), V::SpreadLow32(f));
        const T hi = BlendLanes(V::Unpackhi8(dv, zero), V::Unpackhi8(sv, zero), V::SpreadHigh32(f));
        // A clear source pixel (f = 0, na = Da) comes out as it was; the
        // alpha lanes were cleared with the roundings.
        V::Store(d + i, V::Or(V::Packus16(lo, hi), V::Slli32(na, 24)));
    }
    return i;
}
