/*
 * Presents one mixer voice and one block of samples through DirectSound-style calls. Play hands
 * the shared samples, channel count, frame count and rate to the mixer and then sends the gains.
 * Volume and pan are kept as 0..256 integers, which VolumePair turns into left and right gains and
 * SendVolume passes on. m_Channel ties the object to its voice: while it is -1, playback calls
 * reach no mixer, though settings are still stored. Release closes the voice and deletes the
 * object, so it must be the last call.
 */
#include "talvoappframework/sound/macDirectSoundBuffer.h"

#include <algorithm>
#include <cstring>

namespace {

/// The device's nine-bit unit of a desktop value: (v * 256 + 2560000) / span.
int NineBits(int32_t value, int32_t span)
{
    // Callers clamp first, which keeps the sum within 0..5120000. For volume (span 10000), -10000
    // gives 0, -5000 gives 128 and 0 gives 256; for pan (span 20000), 10000 gives 256. Full scale
    // is 256, not 255, hence the ninth bit in the mask.
    return ((value * 256 + 2560000) / span) & 0x1FF;
}

} // namespace

macDirectSoundBuffer::macDirectSoundBuffer(std::shared_ptr<Talvo::SoundMixer> mixer)
    : mMixer(std::move(mixer))
{
}

macDirectSoundBuffer::~macDirectSoundBuffer() = default;

int32_t macDirectSoundBuffer::GetFormat(WAVEFORMATEX* format, uint32_t, uint32_t* written)
{
    if (written != nullptr)
        *written = sizeof(WAVEFORMATEX);
    if (format != nullptr)
        std::memcpy(format, &m_Format, sizeof(WAVEFORMATEX));
    return DS_OK;
}

int32_t macDirectSoundBuffer::GetFrequency(uint32_t* frequency)
{
    // The recorded rate; SetFrequency changes only the voice's multiplier, not this value.
    if (frequency != nullptr)
        *frequency = m_Format.nSamplesPerSec;
    return DS_OK;
}

int32_t macDirectSoundBuffer::GetStatus(uint32_t* status)
{
    uint32_t bits = 0;
    if (HasChannel() && mMixer->IsBusy(m_Channel))
        bits = DSBSTATUS_PLAYING | (m_Looping ? DSBSTATUS_LOOPING : 0);
    if (status != nullptr)
        *status = bits;
    return DS_OK;
}

int32_t macDirectSoundBuffer::Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
                                   uint32_t* bytes2, uint32_t)
{
    auto* data = m_SoundHeader.samplePtr && m_BufferBytes > 0
                     ? reinterpret_cast<uint8_t*>(m_SoundHeader.samplePtr->data())
                     : nullptr;
    void*    first = nullptr;
    uint32_t firstBytes = 0;
    void*    second = nullptr;
    uint32_t secondBytes = 0;
    // With a 1000-byte buffer, offset 900 and 200 bytes give 100 bytes at 900 and 100 at the
    // start. An offset at or past the end leaves the first part null and returns the data as the
    // second. The sum is taken in 64 bits so that a large request cannot wrap and pass for one
    // that fits.
    if (data != nullptr) {
        if (offset < m_BufferBytes) {
            first = data + offset;
            if (static_cast<uint64_t>(offset) + bytes <= m_BufferBytes) {
                firstBytes = bytes;
            } else {
                firstBytes = m_BufferBytes - offset;
                second = data;
                // The ring never hands out more than the buffer holds.
                secondBytes = std::min(bytes - firstBytes, m_BufferBytes);
            }
        } else {
            second = data;
            secondBytes = std::min(bytes, m_BufferBytes);
        }
    }
    if (part1 != nullptr)
        *part1 = first;
    if (bytes1 != nullptr)
        *bytes1 = firstBytes;
    if (part2 != nullptr)
        *part2 = second;
    if (bytes2 != nullptr && bytes1 != nullptr)
        *bytes2 = secondBytes;
    return DS_OK;
}

int32_t macDirectSoundBuffer::Unlock(void*, uint32_t, void*, uint32_t)
{
    // Nothing to copy back: Lock hands out pointers into the sample data itself.
    return DS_OK;
}

// At full volume, m_Pan 192 gives left 256 * 128 / 256 = 128 and right 256, so only the far side
// drops.
void macDirectSoundBuffer::VolumePair(int* left, int* right) const
{
    // Off centre the pan shares out the volume, so a panned sound still
    // follows its volume (silent when muted); centre and extremes are exact.
    *left = m_ChannelVolume * std::min(256, 2 * (256 - m_Pan)) / 256;
    *right = m_ChannelVolume * std::min(256, 2 * m_Pan) / 256;
}

void macDirectSoundBuffer::SendVolume()
{
    int left = 0;
    int right = 0;
    VolumePair(&left, &right);
    mMixer->SetGains(m_Channel, left, right);
}

int32_t macDirectSoundBuffer::Play(uint32_t, uint32_t, uint32_t flags)
{
    m_Looping = (flags & DSBPLAY_LOOPING) != 0;
    if (!HasChannel())
        return DS_OK;
    mMixer->Play(m_Channel, m_SoundHeader.samplePtr, static_cast<int>(m_SoundHeader.numChannels),
                 m_SoundHeader.numFrames, m_SoundHeader.sampleRate, m_Looping);
    // This also makes a pan stored since the last SetVolume audible.
    SendVolume();
    return DS_OK;
}

int32_t macDirectSoundBuffer::SetCurrentPosition(uint32_t position)
{
    uint32_t status = 0;
    GetStatus(&status);
    if ((status & DSBSTATUS_PLAYING) != 0 && position == 0) {
        // The restart drops a pending loop: the sample plays once more.
        mMixer->Play(m_Channel, m_SoundHeader.samplePtr, static_cast<int>(m_SoundHeader.numChannels),
                     m_SoundHeader.numFrames, m_SoundHeader.sampleRate, false);
    }
    return DS_OK;
}

int32_t macDirectSoundBuffer::SetFormat(WAVEFORMATEX*)
{
    return DS_OK;
}

int32_t macDirectSoundBuffer::SetVolume(int32_t volume)
{
    m_ChannelVolume = NineBits(std::clamp(volume, DSBVOLUME_MIN, DSBVOLUME_MAX), 10000);
    if (HasChannel())
        SendVolume();
    return DS_OK;
}

int32_t macDirectSoundBuffer::SetPan(int32_t pan)
{
    if (pan == 0)
        m_Pan = 128;
    else
        m_Pan = NineBits(std::clamp(pan, DSBPAN_LEFT, DSBPAN_RIGHT), 20000);
    return DS_OK;
}

int32_t macDirectSoundBuffer::SetFrequency(uint32_t frequency)
{
    if (!HasChannel() || m_Format.nSamplesPerSec == 0)
        return DS_OK;
    // The mixer takes a 16.16 factor: 44100 Hz on a 22050 Hz recording gives 2.0, or 131072.
    const float multiplier = static_cast<float>(frequency) / static_cast<float>(m_Format.nSamplesPerSec) * 65536.0f;
    // A rate far above the recorded one saturates instead of wrapping.
    const uint32_t fixed = multiplier >= 4294967040.0f ? 0xFFFFFF00u : static_cast<uint32_t>(multiplier);
    mMixer->SetRateMultiplier(m_Channel, fixed);
    return DS_OK;
}

int32_t macDirectSoundBuffer::Stop()
{
    if (!HasChannel())
        return DSERR_INVALIDPARAM;
    mMixer->Stop(m_Channel);
    return DS_OK;
}

int32_t macDirectSoundBuffer::Release()
{
    if (HasChannel()) {
        Stop();
        mMixer->CloseVoice(m_Channel);
        m_Channel = -1;
    }
    // No member may be touched after this.
    delete this;  // the samples go with the last holder
    return DS_OK;
}
