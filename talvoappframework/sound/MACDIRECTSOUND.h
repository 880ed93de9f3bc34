#pragma once
#include "talvoappframework/sound/DSound.h"
#include "talvoappframework/sound/SoundMixer.h"

#include <cstdint>
#include <memory>

class macDirectSoundBuffer;

/// The sound device: makes buffers and duplicates on one mixer.
class MACDIRECTSOUND {
public:
    /// Mixes to the host's audio output (or its silent stand-in).
    MACDIRECTSOUND();
    /// Mixes on a given mixer; tests render it into memory.
    explicit MACDIRECTSOUND(std::shared_ptr<Talvo::SoundMixer> mixer);
    MACDIRECTSOUND(const MACDIRECTSOUND&) = delete;
    MACDIRECTSOUND& operator=(const MACDIRECTSOUND&) = delete;

    /// Stores the new buffer in *out before anything can fail, so the caller
    /// holds it also on an error. 0, -50 for an unusable format (channels
    /// other than 1 or 2, rate 0 or 65536 Hz and above), or -108 when no
    /// voice is free or the data cannot be allocated.
    int32_t CreateSoundBuffer(const _DSBUFFERDESC* desc, macDirectSoundBuffer** out, void* reserved);
    /// A buffer that plays the source's samples on its own voice; 0 or -108.
    int32_t DuplicateSoundBuffer(macDirectSoundBuffer* source, macDirectSoundBuffer** out);
    int32_t SetCooperativeLevel(OpaqueWindowPtr* window, uint32_t level);
    int32_t Release();

    Talvo::SoundMixer& Mixer() { return *mMixer; }

private:
    std::shared_ptr<Talvo::SoundMixer> mMixer;
};
