/*
 * Generates pseudo-random numbers from a 624-word state that is renewed as a whole once used up.
 * SRand fills the state, NextNoAssert draws from it, and Next first checks gRandAllowed. The free
 * functions share gMTRand, so reseeding it restarts the sequence for every caller of Rand.
 */
#include "talvoappframework/core/MTRand.h"

#include "talvoappframework/core/TalvoAssert.h"

namespace Talvo {

MTRand gMTRand;
int gRandAllowed = 0;

namespace {
constexpr int kMiddle = 397;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7FFFFFFFu;
} // namespace

MTRand::MTRand()
{
    SRand(4357);
}

void MTRand::SRand(uint32_t seed)
{
    if (seed == 0)
        seed = 4357;
    mState[0] = seed;
    for (int i = 1; i < kStateSize; ++i)
        mState[i] = 1812433253u * (mState[i - 1] ^ (mState[i - 1] >> 30)) + static_cast<uint32_t>(i);
    mIndex = kStateSize;
}

uint32_t MTRand::NextNoAssert()
{
    if (mIndex >= kStateSize) {
        // Renews in place, so the order of k matters: from k = 227 on, k + 397 wraps round to
        // words already renewed in this pass.
        for (int k = 0; k < kStateSize; ++k) {
            const uint32_t y = (mState[k] & kUpperMask) | (mState[(k + 1) % kStateSize] & kLowerMask);
            mState[k] = mState[(k + kMiddle) % kStateSize] ^ (y >> 1) ^ mag01[y & 1u];
        }
        mIndex = 0;
    }
    uint32_t y = mState[mIndex++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y & 0x7FFFFFFFu;
}

uint32_t MTRand::Next()
{
    gInAssert = true;
    TALVO_ASSERT(gRandAllowed==0);
    gInAssert = false;
    return NextNoAssert();
}

void MTRand::SetRandAllowed(bool allowed)
{
    // A count rather than a flag lets scopes nest: drawing stays barred until the outermost one
    // closes.
    if (!allowed) {
        ++gRandAllowed;
    } else if (gRandAllowed > 0) {
        --gRandAllowed;
    } else {
        TALVO_ASSERT(false);
    }
}

uint32_t Rand()
{
    return gMTRand.Next();
}

void SRand(uint32_t seed)
{
    gMTRand.SRand(seed);
}

} // namespace Talvo
