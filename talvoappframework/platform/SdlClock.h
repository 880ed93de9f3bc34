#pragma once
#include "talvoappframework/platform/Clock.h"

namespace Talvo {

/// The host's uptime through SDL's performance counter.
class SdlClock : public Clock {
public:
    uint32_t GetMilliseconds() const override;
};

} // namespace Talvo
