#pragma once
#include "talvoappframework/sound/DSound.h"
#include "talvoappframework/sound/MusicInterface.h"

#include <cstdint>
#include <map>
#include <string>

namespace Talvo {

/// One song of the music player.
struct BassMusicInfo {
    uint32_t mMusicHandle = 0;   // module music, 0 none
    uint32_t mStreamHandle = 0;  // stream, 0 none
    double   mVolume = 0.0;
    double   mFadeStep = 0.0;    // added per Update: > 0 fading in, < 0 out
    double   mMaxVolume = 1.0;
    bool     mStopWhenFaded = false;

    uint32_t GetHandle() const { return mMusicHandle != 0 ? mMusicHandle : mStreamHandle; }
};

/// The music player over the run-time music library (gBass). One at a time:
/// its destructor frees the shared library table. Main thread only.
class BassMusicInterface : public MusicInterface {
public:
    /// Loads the library (or ends the program) and starts its output.
    explicit BassMusicInterface(OpaqueWindowPtr* window);
    ~BassMusicInterface() override;
    BassMusicInterface(const BassMusicInterface&) = delete;
    BassMusicInterface& operator=(const BassMusicInterface&) = delete;

    /// An id already loaded keeps its song: nothing is loaded, true.
    bool LoadMusic(int songId, const std::string& fileName) override;
    void PlayMusic(int songId, int offset = 0, bool noLoop = false) override;
    void StopMusic(int songId) override;
    void PauseMusic(int songId) override;
    void ResumeMusic(int songId) override;
    void StopAllMusic() override;
    void UnloadMusic(int songId) override;
    void UnloadAllMusic() override;
    void PauseAllMusic() override;
    void ResumeAllMusic() override;
    void FadeIn(int songId, int offset = -1, double speed = 0.002, bool noLoop = false) override;
    void FadeOut(int songId, bool stopSong = true, double speed = 0.004) override;
    void FadeOutAll(bool stopSong = true, double speed = 0.004) override;
    void SetSongVolume(int songId, double volume) override;
    void SetSongMaxVolume(int songId, double maxVolume) override;
    bool IsPlaying(int songId) override;
    void SetVolume(double volume) override;
    void SetMusicAmplify(int songId, double amplify) override;
    void Update() override;

    /// The song under an id, or null; for tests and callers that look.
    const BassMusicInfo* FindSong(int songId) const;

private:
    BassMusicInfo* Find(int songId);
    void FreeHandle(const BassMusicInfo& song);

    std::map<int, BassMusicInfo> mSongs;
    int                          mGlobalVolumeScale = 40;
};

} // namespace Talvo
