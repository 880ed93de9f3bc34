/*
 * Declares the Sleeper that waits in real time through SDL.
 */
#pragma once
#include "talvoappframework/platform/Sleeper.h"

namespace Talvo {

class SdlSleeper : public Sleeper {
public:
    void Sleep(uint32_t milliseconds) override;
};

} // namespace Talvo
