/*
 * Blocks the caller through SDL_Delay; zero returns without calling SDL.
 */
#include "talvoappframework/platform/SdlSleeper.h"

#include <SDL2/SDL.h>

namespace Talvo {

void SdlSleeper::Sleep(uint32_t milliseconds)
{
    if (milliseconds > 0)
        SDL_Delay(milliseconds);
}

} // namespace Talvo
