#pragma once

#include <cstdint>

namespace Talvo {

/// MT19937 Mersenne Twister with 31-bit results. Not thread-safe: callers
/// draw from the main thread.
class MTRand {
public:
    MTRand();

    /// A seed of 0 is replaced by 4357.
    void SRand(uint32_t seed);
    /// The next value, 0 .. 2,147,483,647, without the guard check.
    uint32_t NextNoAssert();
    /// Stops the program when drawn inside an MTAutoDisallowRand scope.
    uint32_t Next();

    /// false opens one guard scope, true closes one; closing a scope that
    /// was never opened stops the program.
    static void SetRandAllowed(bool allowed);

private:
    static constexpr int kStateSize = 624;
    static constexpr uint32_t mag01[2] = {0, 0x9908B0DFu};

    uint32_t mState[kStateSize];
    int mIndex;  // kStateSize: regenerate before the next draw
};

/// Scope in which drawing with Next()/Rand() is a programming error
/// (screen drawing, deferred widget deletion).
class MTAutoDisallowRand {
public:
    MTAutoDisallowRand() { MTRand::SetRandAllowed(false); }
    ~MTAutoDisallowRand() { MTRand::SetRandAllowed(true); }
    MTAutoDisallowRand(const MTAutoDisallowRand&) = delete;
    MTAutoDisallowRand& operator=(const MTAutoDisallowRand&) = delete;
};

extern MTRand gMTRand;
/// Number of open guard scopes; drawing is allowed only while it is 0.
extern int gRandAllowed;
/// Raised while an assertion check runs; window-message dispatch skips
/// mouse, timer and paint while it is set. Defined with the diagnostics.
extern bool gInAssert;

uint32_t Rand();
void SRand(uint32_t seed);

} // namespace Talvo
