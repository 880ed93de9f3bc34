#include "talvoappframework/core/Ratio.h"

#include "talvoappframework/core/TalvoAssert.h"

namespace Talvo {
namespace {

// Wraps like the 32-bit products the comparison is defined on, without the
// undefined behaviour of a signed overflow.
int32_t Mul32(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<int64_t>(a) * b);
}

} // namespace

Ratio& Ratio::Set(int n, int d)
{
    TALVO_ASSERT(n != 0 || d != 0);
    int a = n;
    int b = d;
    while (b != 0) {
        const int r = a % b;
        a = b;
        b = r;
    }
    mNumerator = n / a;
    mDenominator = d / a;
    return *this;
}

bool Ratio::operator<(const Ratio& other) const
{
    const int32_t a = mNumerator;
    const int32_t b = mDenominator;
    const int32_t c = other.mNumerator;
    const int32_t d = other.mDenominator;
    // A term whose divisor is 0 is false rather than a division by zero;
    // for positive numerators this ranks n/0 above every finite ratio.
    const bool byFirst = b != 0 && Mul32(a, d) / b < c;
    const bool bySecond = d != 0 && a < Mul32(c, b) / d;
    return byFirst || bySecond;
}

int operator*(int value, const Ratio& ratio)
{
    TALVO_ASSERT(ratio.mDenominator != 0);
    // 64-bit product: a screen size times an aspect term must not overflow.
    return static_cast<int>(static_cast<int64_t>(value) * ratio.mNumerator / ratio.mDenominator);
}

} // namespace Talvo
