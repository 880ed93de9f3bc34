/*
 * Normalises vectors and measures their angles, with the approximate InvSqrt behind both Normalize
 * and the two-vector Angle.
 */
#include "game/particles/psVector.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace PSys {

float InvSqrt(float v)
{
    int32_t i;
    std::memcpy(&i, &v, sizeof i);
    i = 1597463007 - (i >> 1);
    float y;
    std::memcpy(&y, &i, sizeof y);
    // One Newton step sharpens the estimate made from the bits.
    return (1.5f - 0.4999f * v * y * y) * y;
}

// Zero stays zero because InvSqrt(0) is huge but finite.
psVector& psVector::Normalize()
{
    *this *= InvSqrt(Dot(*this));
    return *this;
}

float psVector::Angle() const
{
    return std::atan2(y, x);
}

float psVector::Angle(const psVector& v) const
{
    // Copies, because Normalize scales in place.
    psVector a = *this;
    psVector b = v;
    float dot = a.Normalize().Dot(b.Normalize());
    // The approximate normalisation can step just past ±1.
    if (dot > 1)
        dot = 1;
    else if (dot < -1)
        dot = -1;
    return std::acos(dot);
}

} // namespace PSys
