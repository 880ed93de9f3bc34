#include "talvoappframework/platform/SdlClock.h"

#include <SDL2/SDL.h>

namespace Talvo {

uint32_t SdlClock::GetMilliseconds() const
{
    // SDL_GetTicks starts at 0 when SDL starts, and callers treat a time of 0
    // as "never"; the performance counter runs from host start-up instead.
    const uint64_t counter = SDL_GetPerformanceCounter();
    const uint64_t frequency = SDL_GetPerformanceFrequency();
    const uint64_t ms = counter / frequency * 1000 + counter % frequency * 1000 / frequency;
    return static_cast<uint32_t>(ms);  // wraps like a 32-bit tick counter
}

} // namespace Talvo
