#pragma once
#include "talvoappframework/sound/DSound.h"
#include "talvoappframework/sound/SoundMixer.h"

#include <cstdint>
#include <memory>

class MACDIRECTSOUND;

/// What a buffer tells its voice about its samples.
struct ExtSoundHeader {
    Talvo::SampleData samplePtr;        // owned by the created buffer, shared by duplicates
    uint32_t          numChannels = 0;
    uint32_t          sampleRate = 0;   // 16.16 Hz
    uint32_t          loopStart = 0;
    uint32_t          loopEnd = 0;      // bytes
    uint8_t           encode = 0xFF;    // extended header
    uint8_t           baseFrequency = 60;
    uint32_t          numFrames = 0;    // 16-bit frames
    double            aiffSampleRate = 0.0;
    uint16_t          sampleSize = 16;
};

/// One sound buffer: created with its own samples, or a duplicate that plays
/// the samples of another on a voice of its own. Made and released through
/// MACDIRECTSOUND; every operation returns a result code, 0 for success.
class macDirectSoundBuffer {
public:
    int32_t GetFormat(WAVEFORMATEX* format, uint32_t size, uint32_t* written);
    int32_t GetFrequency(uint32_t* frequency);
    int32_t GetStatus(uint32_t* status);
    /// The data as a ring; every caller locks within the buffer.
    int32_t Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
                 uint32_t* bytes2, uint32_t flags);
    int32_t Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2);
    /// From the beginning; flags bit 1 loops.
    int32_t Play(uint32_t reserved, uint32_t priority, uint32_t flags);
    /// Only position 0 of a playing buffer has an effect: it plays once more from the start.
    int32_t SetCurrentPosition(uint32_t position);
    int32_t SetFormat(WAVEFORMATEX* format);
    /// Hundredths of a decibel, -10000 silent .. 0 full; applied at once.
    int32_t SetVolume(int32_t volume);
    /// -10000 left .. 10000 right; heard from the next SetVolume or Play.
    int32_t SetPan(int32_t pan);
    /// Playback rate in Hz.
    int32_t SetFrequency(uint32_t frequency);
    int32_t Stop();
    /// Stops, closes the voice and destroys the buffer; the caller drops its pointer.
    int32_t Release();

    // Read by tests and by the sound manager: the Part's fields.
    int  ChannelVolume() const { return m_ChannelVolume; }
    int  Pan() const { return m_Pan; }
    bool HasChannel() const { return m_Channel >= 0; }
    const ExtSoundHeader& Header() const { return m_SoundHeader; }
    /// The left and right gains the voice gets (0..256).
    void VolumePair(int* left, int* right) const;

private:
    friend class MACDIRECTSOUND;
    explicit macDirectSoundBuffer(std::shared_ptr<Talvo::SoundMixer> mixer);
    ~macDirectSoundBuffer();
    void SendVolume();

    std::shared_ptr<Talvo::SoundMixer> mMixer;
    WAVEFORMATEX   m_Format;
    ExtSoundHeader m_SoundHeader;
    int            m_Channel = -1;  // mixer voice, -1 none
    uint32_t       m_BufferBytes = 0;
    int            m_ChannelVolume = 0;
    int            m_Pan = 128;
    bool           m_Looping = false;
    bool           m_SharesData = false;
};
