#include "talvoappframework/platform/AudioDevice.h"

#include "talvoappframework/platform/SdlAudioDevice.h"
#include "talvoappframework/platform/TimerAudioDevice.h"

namespace Talvo {

std::unique_ptr<AudioDevice> OpenAudioOutput(int rate, AudioRenderProc render, void* user)
{
    if (std::unique_ptr<SdlAudioDevice> device = SdlAudioDevice::Open(rate, render, user))
        return device;
    return std::make_unique<TimerAudioDevice>(rate, render, user);
}

} // namespace Talvo
