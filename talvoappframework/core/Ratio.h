#pragma once
#include <cstdint>

namespace Talvo {

/// An integer ratio kept in lowest terms, used for aspect ratios.
class Ratio {
public:
    Ratio() : mNumerator(1), mDenominator(1) {}

    /// Stores n/d in lowest terms; the sign follows the remainder rule of
    /// truncating division. n and d must not both be 0.
    Ratio& Set(int n, int d);

    /// Exact for positive terms; in 32-bit arithmetic like the ratios it
    /// compares. A zero denominator (a ratio n/0) counts as larger than any
    /// finite ratio instead of dividing by zero.
    bool operator<(const Ratio& other) const;

    int32_t mNumerator;
    int32_t mDenominator;
};

/// value × numerator ÷ denominator, the division truncating.
int operator*(int value, const Ratio& ratio);

} // namespace Talvo
