#pragma once
#include "talvoappframework/core/CritSect.h"
#include "talvoappframework/sound/SoundManager.h"

#include <array>
#include <cstdint>
#include <string>

class MACDIRECTSOUND;
class macDirectSoundBuffer;
struct OggVorbis_File;
struct PFILE;

namespace Talvo {

/// Opens a vorbisfile stream on an open file through the file functions;
/// vorbisfile's result. From then on ov_clear closes the file.
int ov_pak_open(PFILE* file, OggVorbis_File* vf, char* initial, long initialBytes);
/// -1 without a file, else p_fseek.
int p_fseek64_wrap(PFILE* file, long long offset, int whence);

class DSoundInstance;

/// A file's content modification time as the decoded-sound cache stores it.
struct UTCDateTime {
    uint16_t highSeconds = 0;
    uint32_t lowSeconds = 0;
    uint16_t fraction = 0;  // 1/65536 s
};

/// The sound manager over the sound-buffer layer: 256 sound slots, 32
/// channels. Sounds load on the thread that loads their group; everything
/// else runs on the main thread.
class DSoundManager : public SoundManager {
public:
    static constexpr int kMaxSounds = 256;
    static constexpr int kMaxChannels = 32;
    /// Decoded samples a sound may hold; larger files are refused.
    static constexpr uint64_t kMaxSampleBytes = 64ull * 1024 * 1024;

    /// Without a window there is no device: nothing loads or sounds, but
    /// instances are still handed out (silent). mp3Enabled lets the loader
    /// try ".mp3" names.
    DSoundManager(OpaqueWindowPtr* window, bool mp3Enabled);
    /// On a given device (owned; null for none); tests pass one whose mixer
    /// they render into memory. The order of the arguments keeps
    /// DSoundManager(nullptr, false) meaning "no window".
    DSoundManager(bool mp3Enabled, MACDIRECTSOUND* device);
    ~DSoundManager() override;
    DSoundManager(const DSoundManager&) = delete;
    DSoundManager& operator=(const DSoundManager&) = delete;

    bool           Initialized() override;
    bool           LoadSound(unsigned int id, const std::string& name) override;
    int            LoadSound(const std::string& name) override;
    void           ReleaseSound(unsigned int id) override;
    void           SetVolume(double volume) override;
    bool           SetBaseVolume(unsigned int id, double volume) override;
    bool           SetBasePan(unsigned int id, int pan) override;
    SoundInstance* GetSoundInstance(unsigned int id) override;
    void           ReleaseSounds() override;
    void           ReleaseChannels() override;
    /// Not kept by this manager: always 0.
    double         GetMasterVolume() override;
    /// Not kept by this manager: no effect.
    void           SetMasterVolume(double volume) override;
    void           Flush() override;
    void           SetCooperativeWindow(OpaqueWindowPtr* window, bool isWindowed) override;
    /// Stops every channel; auto-release instances are still reclaimed later.
    void           StopAllSounds() override;
    /// The lowest free slot, reserved for the caller's LoadSound; -1 when none.
    int            GetFreeSoundId() override;
    int            GetNumSounds() override;

    /// Stops and deletes the first channel (lowest number) tagged `id`.
    virtual void StopSound(int id);
    /// The tag of channel 0..31, -1 when it is empty.
    virtual int  GetSoundID(int channel);
    /// The first channel tagged `id`, or null. Another StopSound of that tag
    /// deletes it, so callers look it up again rather than keep it.
    virtual SoundInstance* GetTaggedInstance(int id);
    /// Gives `volume` to the first channel tagged `id`.
    void         SetVolume(double volume, int id);

    /// (int)(volume * 10000 - 10000): hundredths of a decibel.
    static int VolumeToDB(double volume);

    bool LoadWAVSound(unsigned int id, const std::string& fileName);
    bool LoadOGGSound(unsigned int id, const std::string& fileName);
    bool LoadAUSound(unsigned int id, const std::string& fileName);
    /// The hook for a further decoder that is not part of the system: false.
    bool LoadFModSound(unsigned int id, const std::string& fileName);
    /// Writes slot id's samples to the cache file (inside the cache folder
    /// only, for a source name of at most 255 bytes) through a temporary
    /// file; false when nothing was written.
    bool WriteWAV(unsigned int id, const std::string& cacheName, const std::string& sourceName);
    /// The content modification time of the file the readers would open
    /// under that name; zero and false when it cannot be read.
    bool GetTheFileTime(const std::string& fileName, UTCDateTime* time);

    MACDIRECTSOUND* GetDevice() const { return mDevice; }
    double GetEffectsVolume() const { return mEffectsVolume; }
    macDirectSoundBuffer* GetSoundBuffer(unsigned int id) const { return id < kMaxSounds ? mSoundBuffers[id] : nullptr; }
    /// The cache file a sound name maps to; empty when it is not cached.
    std::string GetCacheName(const std::string& name) const;

private:
    void Construct();
    int  FindFreeChannel();
    void ReleaseFreeChannels();
    /// The WAV reader; a cache read passes the sound's name, whose source
    /// file the "dep " chunk must name.
    bool ReadWAV(unsigned int id, const std::string& fileName, const std::string* soundName);
    /// Makes slot id's buffer for `bytes` of 16-bit samples; locks it whole.
    bool CreateSlotBuffer(unsigned int id, uint32_t channels, uint32_t rate, uint32_t bytes, uint8_t** data);
    void DropSlotBuffer(unsigned int id);

    std::array<macDirectSoundBuffer*, kMaxSounds> mSoundBuffers{};
    std::array<std::string, kMaxSounds>           mSoundNames;
    macDirectSoundBuffer*                         mPrimaryBuffer = nullptr;  // owned, released in the destructor
    std::array<uint32_t, kMaxSounds>              mSoundDataSizes{};
    std::array<double, kMaxSounds>                mSoundBaseVolumes;
    std::array<int, kMaxSounds>                   mSoundBasePans{};
    std::array<DSoundInstance*, kMaxChannels>     mChannels{};  // owned
    double                                        mEffectsVolume = 1.0;
    uint32_t                                      mLastSweepTick = 0;
    MACDIRECTSOUND*                               mDevice = nullptr;  // owned, deleted in the destructor
    bool                                          mMp3Enabled = false;

    // A slot handed out by GetFreeSoundId or LoadSound(name) stays reserved
    // until its LoadSound ends, so two loading threads never share one.
    CritSect                         mSlotLock;
    std::array<bool, kMaxSounds>     mSlotReserved{};
};

} // namespace Talvo
