#pragma once
#include "talvoappframework/platform/AudioDevice.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Talvo {

/// Sample data shared by a loaded sound and every copy that plays it; it
/// lives until the last holder lets go, so releasing a sound never pulls the
/// samples from under a copy that is still playing.
using SampleData = std::shared_ptr<std::vector<int16_t>>;

/// Software mixer of sound voices into 16-bit stereo. Voice changes and
/// rendering take one lock, so a voice never changes halfway through a block.
class SoundMixer {
public:
    /// Without StartOutput nothing pulls the mix: tests call Render.
    explicit SoundMixer(int outputRate = 44100, int maxVoices = 512);
    ~SoundMixer();
    SoundMixer(const SoundMixer&) = delete;
    SoundMixer& operator=(const SoundMixer&) = delete;

    /// Opens the host output (or its silent real-time stand-in).
    void StartOutput();
    int GetOutputRate() const { return mOutputRate; }

    /// A free voice number, or -1 when all are taken.
    int  OpenVoice();
    void CloseVoice(int voice);

    /// Plays `frames` frames of `channels` (1 or 2) interleaved 16-bit
    /// samples recorded at sourceRate16 (16.16 Hz) from the start, cutting off
    /// what the voice played. A looping voice wraps without a gap.
    void Play(int voice, SampleData data, int channels, uint64_t frames, uint32_t sourceRate16, bool looping);
    void Stop(int voice);
    /// Left and right volume, 256 = full.
    void SetGains(int voice, int left, int right);
    /// Playback rate as a 16.16 multiple of the recorded rate (65536 = as recorded).
    void SetRateMultiplier(int voice, uint32_t multiplier16);
    bool IsBusy(int voice) const;

    /// Mixes the next `frames` frames into `stereo` (overwritten).
    void Render(int16_t* stereo, int frames);

private:
    struct Voice {
        bool       mOpen = false;
        bool       mPlaying = false;
        bool       mLooping = false;
        SampleData mData;
        int        mChannels = 1;
        uint64_t   mFrames = 0;
        uint32_t   mSourceRate16 = 0;
        uint32_t   mMultiplier16 = 65536;
        uint64_t   mPosition = 0;  // 32.32 frames
        uint64_t   mStep = 0;      // 32.32 frames per output frame
        int        mLeft = 256;
        int        mRight = 256;
    };

    static void RenderThunk(void* self, int16_t* stereo, int frames);
    void UpdateStep(Voice& voice) const;
    bool Valid(int voice) const;

    const int                    mOutputRate;
    mutable std::mutex           mLock;
    std::vector<Voice>           mVoices;
    std::vector<int32_t>         mAccumulator;
    std::unique_ptr<AudioDevice> mOutput;  // last: stopped before the voices go
};

} // namespace Talvo
