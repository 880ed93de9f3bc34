#pragma once
#include "talvoappframework/platform/AudioDevice.h"

#include <cstdint>
#include <memory>

namespace Talvo {

/// An SDL audio device, 16-bit stereo; SDL converts to what the host plays.
class SdlAudioDevice : public AudioDevice {
public:
    /// Null when SDL's audio cannot start or no device opens.
    static std::unique_ptr<SdlAudioDevice> Open(int rate, AudioRenderProc render, void* user);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    int GetRate() const override { return mRate; }
    bool IsHardware() const override { return true; }

private:
    SdlAudioDevice(int rate, AudioRenderProc render, void* user);
    static void Callback(void* self, uint8_t* stream, int bytes);

    AudioRenderProc mRender;
    void*           mUser;
    int             mRate;
    uint32_t        mDeviceId = 0;
};

} // namespace Talvo
