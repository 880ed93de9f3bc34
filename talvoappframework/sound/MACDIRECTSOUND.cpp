/*
 * Turns buffer descriptions into sound buffers that share one mixer. Creating a buffer checks the
 * format, allocates zeroed 16-bit samples, fills in the sound header and finally takes a mixer
 * voice; duplicating copies the header, shares the source's samples and needs just a voice of its
 * own. Both hand the object over before they report failure, so the caller has to dispose of it
 * after an error too.
 */
#include "talvoappframework/sound/MACDIRECTSOUND.h"

#include "talvoappframework/sound/macDirectSoundBuffer.h"

#include <new>

MACDIRECTSOUND::MACDIRECTSOUND()
    : mMixer(std::make_shared<Talvo::SoundMixer>())
{
    mMixer->StartOutput();
}

MACDIRECTSOUND::MACDIRECTSOUND(std::shared_ptr<Talvo::SoundMixer> mixer)
    : mMixer(std::move(mixer))
{
}

int32_t MACDIRECTSOUND::CreateSoundBuffer(const _DSBUFFERDESC* desc, macDirectSoundBuffer** out, void*)
{
    auto* buffer = new macDirectSoundBuffer(mMixer);
    *out = buffer;
    if (desc == nullptr || desc->lpwfxFormat == nullptr)
        return DSERR_INVALIDPARAM;
    buffer->m_Format = *desc->lpwfxFormat;
    const uint32_t channels = buffer->m_Format.nChannels;
    const uint32_t rate = buffer->m_Format.nSamplesPerSec;
    // The header keeps the rate in the upper 16 bits of a 32-bit 16.16 number: 44100 becomes
    // 0xAC440000, while 65536 << 16 would wrap to 0.
    if (channels < 1 || channels > 2 || rate == 0 || rate >= 65536)
        return DSERR_INVALIDPARAM;

    try {
        // Rounded up to whole 16-bit samples: every buffer holds 16-bit data.
        buffer->m_SoundHeader.samplePtr
            = std::make_shared<std::vector<int16_t>>((static_cast<size_t>(desc->dwBufferBytes) + 1) / 2);
    } catch (const std::bad_alloc&) {
        return DSERR_OUTOFMEMORY;
    }
    buffer->m_BufferBytes = desc->dwBufferBytes;

    ExtSoundHeader& header = buffer->m_SoundHeader;
    header.numChannels = channels;
    if (rate == 11127)
        header.sampleRate = 0x2B7745D1;  // 11127.2727 Hz
    else if (rate == 22254)
        header.sampleRate = 0x56EE8BA3;  // 22254.5454 Hz
    else
        header.sampleRate = rate << 16;
    header.loopStart = 0;
    header.loopEnd = desc->dwBufferBytes;
    // Two bytes per sample; an incomplete last frame is not counted, so 10 bytes of stereo make 10
    // / 4 = 2 frames.
    header.numFrames = desc->dwBufferBytes / (channels * 2);
    header.aiffSampleRate = static_cast<double>(rate);

    // Taken last, so that a refused format or a failed allocation uses up no voice.
    buffer->m_Channel = mMixer->OpenVoice();
    return buffer->m_Channel >= 0 ? DS_OK : DSERR_OUTOFMEMORY;
}

int32_t MACDIRECTSOUND::DuplicateSoundBuffer(macDirectSoundBuffer* source, macDirectSoundBuffer** out)
{
    auto* buffer = new macDirectSoundBuffer(mMixer);
    *out = buffer;
    buffer->m_Format = source->m_Format;
    buffer->m_SoundHeader = source->m_SoundHeader;  // shares the samples
    buffer->m_SharesData = true;
    buffer->m_Channel = mMixer->OpenVoice();
    return buffer->m_Channel >= 0 ? DS_OK : DSERR_OUTOFMEMORY;
}

int32_t MACDIRECTSOUND::SetCooperativeLevel(OpaqueWindowPtr*, uint32_t)
{
    return DS_OK;
}

int32_t MACDIRECTSOUND::Release()
{
    return DS_OK;
}
