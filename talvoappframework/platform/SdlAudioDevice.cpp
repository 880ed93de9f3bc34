#include "talvoappframework/platform/SdlAudioDevice.h"

#include <SDL2/SDL.h>

namespace Talvo {

SdlAudioDevice::SdlAudioDevice(int rate, AudioRenderProc render, void* user)
    : mRender(render)
    , mUser(user)
    , mRate(rate)
{
}

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(int rate, AudioRenderProc render, void* user)
{
    // Counted by SDL: every open device holds one reference to the subsystem.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return nullptr;
    std::unique_ptr<SdlAudioDevice> device(new SdlAudioDevice(rate, render, user));
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;  // about 23 ms at 44100 Hz: changes are heard within that
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = device.get();
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    device->mDeviceId = id;
    SDL_PauseAudioDevice(id, 0);
    return device;
}

SdlAudioDevice::~SdlAudioDevice()
{
    if (mDeviceId != 0) {
        SDL_CloseAudioDevice(mDeviceId);  // waits for a running callback
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlAudioDevice::Callback(void* self, uint8_t* stream, int bytes)
{
    auto* device = static_cast<SdlAudioDevice*>(self);
    device->mRender(device->mUser, reinterpret_cast<int16_t*>(stream), bytes / 4);
}

} // namespace Talvo
