#pragma once
#include "talvoappframework/sound/bass/BassChannel.h"
#include "talvoappframework/platform/AudioDevice.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Talvo {

/// The music library's state: the output, its streams and its module musics,
/// which share one run of handles. One per process; every entry point takes
/// its lock, and so does the mix.
class BassOutput {
public:
    static BassOutput& Get();
    ~BassOutput();

    bool Init();
    void Free();
    void Start();
    void Stop();
    uint32_t SetConfig(uint32_t option, uint32_t value);
    uint32_t GetConfig(uint32_t option);

    uint32_t CreateStream(const std::string& path);
    bool     FreeStream(uint32_t handle);
    uint32_t CreateMusic(const std::string& path, uint64_t offset, uint64_t length, uint32_t flags);
    bool     FreeMusic(uint32_t handle);
    bool     SetMusicAmplify(uint32_t handle, uint32_t amplify);
    /// ~0 for a handle that is not a module music.
    uint32_t GetMusicAmplify(uint32_t handle);

    // Channel calls: false (or 0) for a handle that is neither.
    bool     Play(uint32_t handle, bool restart);
    bool     StopChannel(uint32_t handle);
    bool     Pause(uint32_t handle);
    bool     SetAttributes(uint32_t handle, int32_t frequency, int32_t volume, int32_t pan);
    bool     GetAttributes(uint32_t handle, uint32_t* frequency, uint32_t* volume, int32_t* pan);
    bool     SetPosition(uint32_t handle, int64_t position);
    uint64_t GetPosition(uint32_t handle);
    uint64_t GetLength(uint32_t handle);
    bool     SetFlags(uint32_t handle, uint32_t flags);
    uint32_t IsActive(uint32_t handle);

    /// Mixes `frames` frames of every playing channel into `stereo`. The
    /// output's thread calls it; so may a caller that opened no output.
    void Render(int16_t* stereo, int frames);

private:
    static constexpr int kRate = 44100;

    BassOutput() = default;
    static void RenderThunk(void* self, int16_t* stereo, int frames);
    uint32_t     Add(std::unique_ptr<BassChannel> channel);
    bool         Remove(uint32_t handle, bool music);
    BassChannel* Find(uint32_t handle);

    std::mutex                                       mLock;
    std::map<uint32_t, std::unique_ptr<BassChannel>> mChannels;
    uint32_t                                      mNextHandle = 1;
    bool                                          mStarted = true;
    uint32_t                                      mBufferMs = 500;
    uint32_t                                      mStreamVolume = 100;
    uint32_t                                      mMusicVolume = 100;
    std::vector<int32_t>                          mMix;
    std::unique_ptr<AudioDevice>                  mDevice;  // last: stopped first
};

} // namespace Talvo
