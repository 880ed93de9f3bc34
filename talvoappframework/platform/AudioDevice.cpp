/*
 * Chooses the audio output: an installed opener decides alone, even if it returns null; otherwise
 * SDL's device is tried, then the timer's.
 */
#include "talvoappframework/platform/AudioDevice.h"

#include "talvoappframework/platform/SdlAudioDevice.h"
#include "talvoappframework/platform/TimerAudioDevice.h"

#include <atomic>

namespace Talvo {

namespace {
std::atomic<AudioOutputOpener> gOpener{nullptr};
} // namespace

void SetAudioOutputOpener(AudioOutputOpener opener)
{
    gOpener = opener;
}

std::unique_ptr<AudioDevice> OpenAudioOutput(int rate, AudioRenderProc render, void* user)
{
    // Loaded once, so a concurrent reset to null cannot fall between test and call.
    if (const AudioOutputOpener opener = gOpener)
        return opener(rate, render, user);
    if (std::unique_ptr<SdlAudioDevice> device = SdlAudioDevice::Open(rate, render, user))
        return device;
    return std::make_unique<TimerAudioDevice>(rate, render, user);
}

} // namespace Talvo
