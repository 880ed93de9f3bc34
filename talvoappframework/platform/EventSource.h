#pragma once

union SDL_Event;  // only by pointer: SDL headers stay inside the platform sources

namespace Talvo {

/// Where host events come from; tests push events into a fake one.
class EventSource {
public:
    virtual ~EventSource() = default;
    /// Takes the next pending event without waiting; false when none is left.
    virtual bool PollEvent(SDL_Event* event) = 0;
};

} // namespace Talvo
