#pragma once
#include <cstdint>
#include <memory>

namespace Talvo {

/// Fills `frames` frames of interleaved 16-bit stereo at the device's rate.
/// Runs on the output's own thread; `user` is what the opener gave.
using AudioRenderProc = void (*)(void* user, int16_t* stereo, int frames);

/// An open audio output that pulls its samples from a render procedure.
/// Rendering starts when the output is opened and stops (joined) when it is
/// destroyed, so the render procedure's object must outlive the output.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual int GetRate() const = 0;
    /// False for the silent fallback that only keeps time.
    virtual bool IsHardware() const = 0;
};

/// The host's audio output at `rate` Hz, 16-bit stereo; when none can be
/// opened (no sound card, or the one device of SDL's dummy driver is taken)
/// a silent output that still calls the procedure in real time, so playing
/// sounds end when they would have been heard.
std::unique_ptr<AudioDevice> OpenAudioOutput(int rate, AudioRenderProc render, void* user);

/// Opens an output in place of the host's.
using AudioOutputOpener = std::unique_ptr<AudioDevice> (*)(int rate, AudioRenderProc render, void* user);
/// Every later OpenAudioOutput goes to `opener`; null gives the host's again.
/// Tests set one whose outputs they pull by hand, so that no sound waits on
/// real time.
void SetAudioOutputOpener(AudioOutputOpener opener);

} // namespace Talvo
