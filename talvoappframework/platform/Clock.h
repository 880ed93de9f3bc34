#pragma once
#include <cstdint>

namespace Talvo {

/// Where time comes from; tests install a fake one through HostServices.
class Clock {
public:
    virtual ~Clock() = default;
    /// Milliseconds since the host started, wrapping like a 32-bit counter;
    /// backs GetTickCount() and timeGetTime(). Safe from any thread.
    virtual uint32_t GetMilliseconds() const = 0;
};

} // namespace Talvo
