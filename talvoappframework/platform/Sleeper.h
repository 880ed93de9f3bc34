#pragma once
#include <cstdint>

namespace Talvo {

/// Blocks the calling thread; tests install one that advances a fake clock.
class Sleeper {
public:
    virtual ~Sleeper() = default;
    virtual void Sleep(uint32_t milliseconds) = 0;
};

} // namespace Talvo
