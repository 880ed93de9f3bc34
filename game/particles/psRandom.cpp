/*
 * One linear congruential state serves all callers, so each draw moves the sequence on for
 * everyone.
 */
#include "game/particles/psRandom.h"

#include "talvoappframework/core/MTRand.h"

#include <cstdint>

namespace PSys {

namespace {
uint32_t gState = 0;
}

void Random_Seed(int seed)
{
    gState = seed != 0 ? static_cast<uint32_t>(seed) : Talvo::Rand();
}

float Random_Float(float lo, float hi)
{
    gState = gState * 214013u + 2531011u;  // wraps at 32 bits
    // The upper 16 bits pick the step: 32768 lands about halfway between lo and hi.
    return lo + static_cast<float>(gState >> 16) * (1.0f / 65535.0f) * (hi - lo);
}

unsigned Random_State()
{
    return gState;
}

} // namespace PSys
