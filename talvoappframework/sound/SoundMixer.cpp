/*
 * Mixes sample voices into one 16-bit stereo stream. Callers open a voice, set its gains and rate,
 * and play shared sample data on it; the output thread pulls blocks through RenderThunk into
 * Render. Render resamples by linear interpolation, sums the playing voices in 32 bits and clips
 * at the end. Voice state is guarded by one mutex, held for a whole block.
 */
#include "talvoappframework/sound/SoundMixer.h"

#include <algorithm>

namespace Talvo {

SoundMixer::SoundMixer(int outputRate, int maxVoices)
    : mOutputRate(outputRate)
    , mVoices(static_cast<size_t>(maxVoices))
{
}

SoundMixer::~SoundMixer()
{
    mOutput.reset();  // joins the output thread before the voices go
}

void SoundMixer::StartOutput()
{
    if (!mOutput)
        mOutput = OpenAudioOutput(mOutputRate, &SoundMixer::RenderThunk, this);
}

// Expects the caller to hold mLock; locking here as well would deadlock, since std::mutex is not
// recursive.
bool SoundMixer::Valid(int voice) const
{
    return voice >= 0 && static_cast<size_t>(voice) < mVoices.size() && mVoices[voice].mOpen;
}

int SoundMixer::OpenVoice()
{
    std::lock_guard<std::mutex> hold(mLock);
    for (size_t i = 0; i < mVoices.size(); ++i) {
        if (!mVoices[i].mOpen) {
            mVoices[i] = Voice{};
            mVoices[i].mOpen = true;
            return static_cast<int>(i);
        }
    }
    return -1;
}

void SoundMixer::CloseVoice(int voice)
{
    std::lock_guard<std::mutex> hold(mLock);
    // Resetting the voice also lets go of its share of the sample data.
    if (Valid(voice))
        mVoices[voice] = Voice{};
}

void SoundMixer::UpdateStep(Voice& voice) const
{
    // frames of the source per output frame, as 32.32 fixed point
    const double step = static_cast<double>(voice.mMultiplier16) / 65536.0
                        * (static_cast<double>(voice.mSourceRate16) / 65536.0) / mOutputRate;
    // A 22050 Hz source at 44100 Hz output steps 0.5 frames, stored as 0x80000000. The cap of
    // 65536 frames keeps the product at 2^48, well within 64 bits.
    voice.mStep = static_cast<uint64_t>(std::min(step, 65536.0) * 4294967296.0);
}

void SoundMixer::Play(int voice, SampleData data, int channels, uint64_t frames, uint32_t sourceRate16, bool looping)
{
    std::lock_guard<std::mutex> hold(mLock);
    if (!Valid(voice))
        return;
    Voice& v = mVoices[voice];
    v.mData = std::move(data);
    v.mChannels = channels == 2 ? 2 : 1;
    // Never more frames than the data holds, so Render cannot read past its end.
    v.mFrames = v.mData ? std::min<uint64_t>(frames, v.mData->size() / v.mChannels) : 0;
    v.mSourceRate16 = sourceRate16;
    v.mLooping = looping;
    v.mPosition = 0;
    // A playing voice thus has data and at least one frame; Render relies on this when it
    // dereferences mData and takes the position modulo the end.
    v.mPlaying = v.mFrames > 0;
    // Gains and multiplier from earlier calls still apply; opening or closing the voice resets
    // them.
    UpdateStep(v);
}

void SoundMixer::Stop(int voice)
{
    std::lock_guard<std::mutex> hold(mLock);
    if (Valid(voice))
        mVoices[voice].mPlaying = false;
}

void SoundMixer::SetGains(int voice, int left, int right)
{
    std::lock_guard<std::mutex> hold(mLock);
    if (!Valid(voice))
        return;
    mVoices[voice].mLeft = std::clamp(left, 0, 512);
    mVoices[voice].mRight = std::clamp(right, 0, 512);
}

void SoundMixer::SetRateMultiplier(int voice, uint32_t multiplier16)
{
    std::lock_guard<std::mutex> hold(mLock);
    if (!Valid(voice))
        return;
    mVoices[voice].mMultiplier16 = multiplier16;
    UpdateStep(mVoices[voice]);
}

bool SoundMixer::IsBusy(int voice) const
{
    std::lock_guard<std::mutex> hold(mLock);
    return Valid(voice) && mVoices[voice].mPlaying;
}

void SoundMixer::RenderThunk(void* self, int16_t* stereo, int frames)
{
    static_cast<SoundMixer*>(self)->Render(stereo, frames);
}

void SoundMixer::Render(int16_t* stereo, int frames)
{
    std::lock_guard<std::mutex> hold(mLock);
    mAccumulator.assign(static_cast<size_t>(frames) * 2, 0);
    for (Voice& v : mVoices) {
        if (!v.mPlaying)
            continue;
        const int16_t* samples = v.mData->data();
        const uint64_t end = v.mFrames << 32;
        for (int i = 0; i < frames; ++i) {
            if (v.mPosition >= end) {
                if (!v.mLooping) {
                    v.mPlaying = false;
                    // The rest of the block gets nothing from this voice.
                    break;
                }
                v.mPosition %= end;  // carry the fraction over: no gap, no click
            }
            const uint64_t index = v.mPosition >> 32;
            const int64_t  fraction = static_cast<int64_t>((v.mPosition >> 16) & 0xFFFF);
            uint64_t next = index + 1;
            // The last frame blends into the first when looping; otherwise it blends with itself.
            if (next >= v.mFrames)
                next = v.mLooping ? 0 : index;
            for (int c = 0; c < 2; ++c) {
                const int      channel = v.mChannels == 2 ? c : 0;
                const int64_t  a = samples[index * v.mChannels + channel];
                const int64_t  b = samples[next * v.mChannels + channel];
                // At position 1.5 the fraction is 32768, which gives the midpoint of frames 1 and
                // 2.
                const int64_t  value = a + (((b - a) * fraction) >> 16);
                const int      gain = c == 0 ? v.mLeft : v.mRight;
                // A gain of 512 doubles the sample to at most 65536 in size, so even 512 voices
                // sum to 2^25 and fit the 32-bit accumulator.
                mAccumulator[static_cast<size_t>(i) * 2 + c] += static_cast<int32_t>(value * gain / 256);
            }
            v.mPosition += v.mStep;
        }
    }
    for (size_t i = 0; i < mAccumulator.size(); ++i)
        stereo[i] = static_cast<int16_t>(std::clamp<int32_t>(mAccumulator[i], -32768, 32767));
}

} // namespace Talvo
