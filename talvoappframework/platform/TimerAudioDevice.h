#pragma once
#include "talvoappframework/platform/AudioDevice.h"

#include <atomic>
#include <thread>
#include <vector>

namespace Talvo {

/// A silent output: a thread renders into a scratch block as fast as real
/// time passes, so sounds advance and end exactly as if they were heard.
class TimerAudioDevice : public AudioDevice {
public:
    TimerAudioDevice(int rate, AudioRenderProc render, void* user);
    ~TimerAudioDevice() override;
    TimerAudioDevice(const TimerAudioDevice&) = delete;
    TimerAudioDevice& operator=(const TimerAudioDevice&) = delete;

    int GetRate() const override { return mRate; }
    bool IsHardware() const override { return false; }

private:
    void Run();

    AudioRenderProc   mRender;
    void*             mUser;
    int               mRate;
    std::atomic<bool> mStopping{false};
    std::thread       mThread;  // last: started once the fields above are set
};

} // namespace Talvo
