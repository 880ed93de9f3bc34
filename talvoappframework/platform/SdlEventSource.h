#pragma once
#include "talvoappframework/platform/EventSource.h"

namespace Talvo {

/// SDL's own event queue.
class SdlEventSource : public EventSource {
public:
    bool PollEvent(SDL_Event* event) override;
};

} // namespace Talvo
