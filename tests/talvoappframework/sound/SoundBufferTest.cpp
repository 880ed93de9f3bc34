/*
 * Checks sound buffers from creation to mixed output. A test creates a buffer through the device,
 * writes 16-bit samples through Lock, sets volume, pan or rate, and then renders the mixer itself,
 * so positions and sample values are exact and do not depend on timing. The device and the fixture
 * share one mixer of 44100 Hz and 8 voices. Buffers listed in mBuffers are released in TearDown; a
 * test that releases one itself must keep it out of that list.
 */
#include "talvoappframework/sound/MACDIRECTSOUND.h"
#include "talvoappframework/sound/macDirectSoundBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

/// A device on a mixer that nothing pulls: the test renders it.
class SoundBufferTest : public ::testing::Test {
protected:
    macDirectSoundBuffer* Create(uint16_t channels, uint32_t rate, uint32_t bytes)
    {
        // Lives only until this function returns, while GetFormatAndLock reads the format back
        // from the buffer later.
        WAVEFORMATEX format;
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = channels;
        format.nSamplesPerSec = rate;
        format.wBitsPerSample = 16;
        format.nBlockAlign = static_cast<uint16_t>(channels * 2);
        format.nAvgBytesPerSec = rate * format.nBlockAlign;
        _DSBUFFERDESC desc;
        desc.dwBufferBytes = bytes;
        desc.lpwfxFormat = &format;
        macDirectSoundBuffer* buffer = nullptr;
        EXPECT_EQ(mDevice.CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
        mBuffers.push_back(buffer);
        return buffer;
    }

    /// A mono buffer holding 1, 2, ..., frames (times scale).
    macDirectSoundBuffer* Ramp(int frames, uint32_t rate = 44100, int16_t scale = 1)
    {
        // Two bytes per frame: mono, 16 bits. The largest value, frames times scale, must stay
        // within 32767.
        macDirectSoundBuffer* buffer = Create(1, rate, static_cast<uint32_t>(frames * 2));
        void* data = nullptr;
        uint32_t bytes = 0;
        // Locks the whole buffer from its start, so there is no wrapped second part to ask for.
        buffer->Lock(0, frames * 2, &data, &bytes, nullptr, nullptr, 0);
        auto* samples = static_cast<int16_t*>(data);
        for (int i = 0; i < frames; ++i)
            samples[i] = static_cast<int16_t>((i + 1) * scale);
        return buffer;
    }

    // The output is interleaved stereo: frame i has its left sample at 2 * i and its right one at
    // 2 * i + 1. A further call continues where the last one ended.
    std::vector<int16_t> Render(int frames)
    {
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        mMixer->Render(out.data(), frames);
        return out;
    }

    void TearDown() override
    {
        for (macDirectSoundBuffer* buffer : mBuffers)
            buffer->Release();
    }

    // Must be declared before mDevice, which is constructed from it; members are initialised in
    // the order of declaration.
    std::shared_ptr<Talvo::SoundMixer> mMixer = std::make_shared<Talvo::SoundMixer>(44100, 8);
    MACDIRECTSOUND                     mDevice{mMixer};
    std::vector<macDirectSoundBuffer*> mBuffers;
};

struct VolumeCase {
    int32_t volume;
    int     expected;
};

TEST_F(SoundBufferTest, VolumeMapsHundredthsOfDecibelsOntoNineBitUnit)
{
    // The expected values follow (volume + 10000) * 256 / 10000, rounded down: -1500 gives 217.6,
    // so 217, and -1 gives 255.97, so 255.
    const VolumeCase cases[] = {
        {0, 256}, {-1, 255}, {-5000, 128}, {-10000, 0}, {-1500, 217},
        // out of range: clamped before the mask, never wrapped
        {5000, 256}, {-20000, 0}, {INT32_MIN, 0},
    };
    macDirectSoundBuffer* buffer = Create(1, 44100, 4);
    for (const VolumeCase& c : cases) {
        buffer->SetVolume(c.volume);
        EXPECT_EQ(buffer->ChannelVolume(), c.expected) << c.volume;
    }
}

struct PanCase {
    int32_t pan;
    int     expectedPan;
    int     left;   // at full volume
    int     right;
};

TEST_F(SoundBufferTest, PanTableAndPairFollowTheVolume)
{
    // Pan follows (pan + 10000) * 256 / 20000, rounded down: 78 gives 128.998, still the centre,
    // and 79 gives 129. The side panned towards keeps its full level and the other falls by 2 per
    // step, so 129 leaves 254 on the left.
    const PanCase cases[] = {
        {0, 128, 256, 256},       {-10000, 0, 256, 0},   {10000, 256, 0, 256}, {50, 128, 256, 256},
        {78, 128, 256, 256},      {-1, 127, 256, 254},   {79, 129, 254, 256},  {-5000, 64, 256, 128},
        {30000, 256, 0, 256},     {-30000, 0, 256, 0},
    };
    macDirectSoundBuffer* buffer = Create(1, 44100, 4);
    for (const PanCase& c : cases) {
        buffer->SetPan(c.pan);
        // Has to come after SetPan, because a new pan reaches the volume pair only with the next
        // volume change.
        buffer->SetVolume(0);
        // No valid level is negative, so an output that is not written shows up as a failure.
        int left = -1;
        int right = -1;
        buffer->VolumePair(&left, &right);
        EXPECT_EQ(buffer->Pan(), c.expectedPan) << c.pan;
        EXPECT_EQ(left, c.left) << c.pan;
        EXPECT_EQ(right, c.right) << c.pan;
        // Muted, a panned sound is silent too.
        buffer->SetVolume(-10000);
        buffer->VolumePair(&left, &right);
        EXPECT_EQ(left, 0) << c.pan;
        EXPECT_EQ(right, 0) << c.pan;
    }
    // Volume and pan combine: half volume gives 128 on the left, and full left pan leaves 0 on the
    // right.
    buffer->SetPan(-10000);
    buffer->SetVolume(-5000);
    int left = 0;
    int right = 0;
    buffer->VolumePair(&left, &right);
    EXPECT_EQ(left, 128);
    EXPECT_EQ(right, 0);
}

TEST_F(SoundBufferTest, HeaderCountsSixteenBitFramesAndFixedPointRates)
{
    // 100000 bytes at 4 bytes per stereo frame make 25000 frames.
    EXPECT_EQ(Create(2, 44100, 100000)->Header().numFrames, 25000u);
    // The rate is fixed point with 16 fraction bits: 44100 is 0xAC44 in the upper half.
    EXPECT_EQ(mBuffers.back()->Header().sampleRate, 0xAC440000u);
    // 11127 and 22254 get a fraction as well: their upper halves, 0x2B77 and 0x56EE, are the whole
    // rates and the lower halves are not zero.
    EXPECT_EQ(Create(1, 11127, 4)->Header().sampleRate, 0x2B7745D1u);
    EXPECT_EQ(Create(1, 22254, 4)->Header().sampleRate, 0x56EE8BA3u);
}

TEST_F(SoundBufferTest, UnusableFormatsAreRefusedButTheBufferIsHandedOut)
{
    WAVEFORMATEX format;
    format.nChannels = 3;
    format.nSamplesPerSec = 44100;
    _DSBUFFERDESC desc;
    desc.dwBufferBytes = 8;
    desc.lpwfxFormat = &format;
    // Too many channels, none, a rate of zero, and a rate one above what the 16 integer bits of
    // the header can hold.
    for (auto [channels, rate] : {std::pair{3, 44100}, {0, 44100}, {1, 0}, {1, 65536}}) {
        format.nChannels = static_cast<uint16_t>(channels);
        format.nSamplesPerSec = static_cast<uint32_t>(rate);
        macDirectSoundBuffer* buffer = nullptr;
        EXPECT_EQ(mDevice.CreateSoundBuffer(&desc, &buffer, nullptr), DSERR_INVALIDPARAM);
        ASSERT_NE(buffer, nullptr);
        // The refused buffer is a real object that answers its calls with the error, and the
        // caller still has to release it.
        EXPECT_EQ(buffer->Stop(), DSERR_INVALIDPARAM);
        buffer->Release();
    }
}

TEST_F(SoundBufferTest, GetFormatAndLock)
{
    macDirectSoundBuffer* buffer = Create(2, 22050, 100);
    uint32_t written = 0;
    // Without a destination the call reports the size needed, 18 bytes.
    EXPECT_EQ(buffer->GetFormat(nullptr, 0, &written), DS_OK);
    EXPECT_EQ(written, 18u);
    WAVEFORMATEX format;
    buffer->GetFormat(&format, 18, nullptr);
    EXPECT_EQ(format.nChannels, 2);
    EXPECT_EQ(format.nSamplesPerSec, 22050u);

    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t b1 = 0;
    uint32_t b2 = 0;
    buffer->Lock(0, 100, &p1, &b1, &p2, &b2, 0);
    EXPECT_EQ(b1, 100u);
    EXPECT_EQ(p2, nullptr);
    void* start = p1;
    // 70 bytes from offset 60 of 100 run over the end: 40 up to the end, then 30 from the start
    // again.
    buffer->Lock(60, 70, &p1, &b1, &p2, &b2, 0);
    EXPECT_EQ(static_cast<uint8_t*>(p1), static_cast<uint8_t*>(start) + 60);
    EXPECT_EQ(b1, 40u);
    EXPECT_EQ(p2, start);
    EXPECT_EQ(b2, 30u);
    // Past the end: never more than the buffer holds.
    buffer->Lock(0, 1000, &p1, &b1, &p2, &b2, 0);
    // Both parts are cut to the 100 bytes of the buffer, so they cover the same memory.
    EXPECT_EQ(b1, 100u);
    EXPECT_EQ(b2, 100u);
}

TEST_F(SoundBufferTest, LoopingRendersExactlyAndStopsSilent)
{
    macDirectSoundBuffer* buffer = Ramp(100);
    buffer->SetVolume(0);
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    uint32_t status = 0;
    buffer->GetStatus(&status);
    EXPECT_EQ(status, 5u);

    // Three and a half passes over 100 frames: frame 100 must be 1 again, with no gap or repeated
    // sample at the seam.
    const std::vector<int16_t> out = Render(350);
    for (int i = 0; i < 350; ++i) {
        ASSERT_EQ(out[i * 2], i % 100 + 1) << i;
        ASSERT_EQ(out[i * 2 + 1], i % 100 + 1) << i;
    }
    buffer->Stop();
    buffer->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    for (int16_t s : Render(200))
        ASSERT_EQ(s, 0);
}

TEST_F(SoundBufferTest, OnceEndsAfterItsLengthAndTwelveSemitonesHalveIt)
{
    macDirectSoundBuffer* buffer = Ramp(100, 44100, 100);
    buffer->SetVolume(0);
    buffer->Play(0, 0, 0);
    std::vector<int16_t> out = Render(150);
    // Frame 99 carries the last sample, 100 * 100; the frame after it is silent.
    EXPECT_EQ(out[99 * 2], 10000);
    EXPECT_EQ(out[100 * 2], 0);
    // Starts as 1 so that the 0 must come from GetStatus. The sound ended by itself, without Stop.
    uint32_t status = 1;
    buffer->GetStatus(&status);
    EXPECT_EQ(status, 0u);

    // Twice the recorded rate steps two samples per output frame, so frame 49 reads sample 98,
    // which is 9900, and the sound ends after 50 frames.
    buffer->SetFrequency(88200);
    buffer->Play(0, 0, 0);
    out = Render(150);
    EXPECT_EQ(out[0], 100);
    EXPECT_EQ(out[1 * 2], 300);  // every second sample
    EXPECT_EQ(out[49 * 2], 9900);
    EXPECT_EQ(out[50 * 2], 0);
}

TEST_F(SoundBufferTest, RecordedRateIsResampledToTheOutput)
{
    macDirectSoundBuffer* buffer = Ramp(100, 22050, 100);
    buffer->SetVolume(0);
    buffer->Play(0, 0, 0);
    const std::vector<int16_t> out = Render(250);
    EXPECT_EQ(out[0], 100);
    EXPECT_EQ(out[2], 150);  // halfway between the first two samples
    // Half the output rate turns 100 samples into 200 frames. The last lies at position 99.5 with
    // no sample after it to blend with, so it repeats 10000.
    EXPECT_EQ(out[199 * 2], 10000);
    EXPECT_EQ(out[200 * 2], 0);
}

TEST_F(SoundBufferTest, PanAndVolumeScaleTheRenderedChannels)
{
    macDirectSoundBuffer* buffer = Ramp(10, 44100, 1000);
    buffer->SetPan(-10000);
    buffer->SetVolume(-5000);
    buffer->Play(0, 0, 0);
    const std::vector<int16_t> out = Render(2);
    // Level 128 of 256 halves the first sample, 1000, and the second, 2000, which is why out[2] is
    // 1000.
    EXPECT_EQ(out[0], 500);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 1000);
}

TEST_F(SoundBufferTest, SetPanIsHeardOnlyFromTheNextVolumeChange)
{
    macDirectSoundBuffer* buffer = Ramp(10, 44100, 1000);
    buffer->SetVolume(0);
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    // Set while the sound plays, and without effect on the next frame: the left channel still has
    // the full 1000.
    buffer->SetPan(10000);
    std::vector<int16_t> out = Render(1);
    EXPECT_EQ(out[0], 1000);
    // The same volume again is enough to apply the pan. The next frame is the second sample, 2000,
    // now on the right alone.
    buffer->SetVolume(0);
    out = Render(1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 2000);
}

TEST_F(SoundBufferTest, DuplicateKeepsPlayingAfterTheSourceIsReleased)
{
    macDirectSoundBuffer* source = Ramp(50, 44100, 10);
    macDirectSoundBuffer* copy = nullptr;
    ASSERT_EQ(mDevice.DuplicateSoundBuffer(source, &copy), DS_OK);
    mBuffers.push_back(copy);
    copy->SetVolume(0);
    copy->Play(0, 0, DSBPLAY_LOOPING);
    // The source was created first, so it is the first entry. It is taken out because it is
    // released here and TearDown would release it again.
    mBuffers.erase(mBuffers.begin());
    source->Release();
    const std::vector<int16_t> out = Render(120);
    EXPECT_EQ(out[0], 10);
    // Frame 119 is in the third pass over 50 samples: 119 - 100 = 19, and that sample is 20 * 10.
    EXPECT_EQ(out[119 * 2], 200);
}

TEST_F(SoundBufferTest, RestartAtZeroPlaysOnceMoreAndDuplicateWithoutVoiceFails)
{
    macDirectSoundBuffer* buffer = Ramp(10);
    buffer->SetVolume(0);
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    Render(5);
    // Moving a looping buffer to 0 starts it over but ends the looping: ten more frames, then
    // silence.
    buffer->SetCurrentPosition(0);
    std::vector<int16_t> out = Render(12);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[10 * 2], 0);  // the loop was dropped

    // The mixer has 8 voices; fill the rest.
    macDirectSoundBuffer* copy = nullptr;
    while (mDevice.DuplicateSoundBuffer(buffer, &copy) == DS_OK)
        mBuffers.push_back(copy);
    // The duplicate that was refused is still handed out. Stop reports the error while Play
    // returns DS_OK, and as the loop did not add it to mBuffers it is released here.
    EXPECT_EQ(copy->Stop(), DSERR_INVALIDPARAM);
    EXPECT_EQ(copy->Play(0, 0, 0), DS_OK);
    copy->Release();
}

} // namespace
