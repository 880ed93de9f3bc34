#include "talvoappframework/platform/SdlEventSource.h"

#include <SDL2/SDL.h>

namespace Talvo {

bool SdlEventSource::PollEvent(SDL_Event* event)
{
    // Without video there is no queue worth pumping.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return false;
    return SDL_PollEvent(event) == 1;
}

} // namespace Talvo
