#pragma once
#include <string>

namespace Talvo {

/// Music by song id. This base does nothing: loading fails and nothing
/// plays; the application uses it when sound is off. Speeds are volume
/// units (1.0 full) per Update, which runs once per 10 ms logic tick.
class MusicInterface {
public:
    MusicInterface() = default;
    virtual ~MusicInterface() = default;

    virtual bool LoadMusic(int songId, const std::string& fileName);
    virtual void PlayMusic(int songId, int offset = 0, bool noLoop = false);
    virtual void StopMusic(int songId);
    virtual void PauseMusic(int songId);
    virtual void ResumeMusic(int songId);
    virtual void StopAllMusic();
    virtual void UnloadMusic(int songId);
    virtual void UnloadAllMusic();
    virtual void PauseAllMusic();
    virtual void ResumeAllMusic();
    virtual void FadeIn(int songId, int offset = -1, double speed = 0.002, bool noLoop = false);
    virtual void FadeOut(int songId, bool stopSong = true, double speed = 0.004);
    virtual void FadeOutAll(bool stopSong = true, double speed = 0.004);
    virtual void SetSongVolume(int songId, double volume);
    virtual void SetSongMaxVolume(int songId, double maxVolume);
    virtual bool IsPlaying(int songId);
    /// The global music volume, 0..1.
    virtual void SetVolume(double volume);
    virtual void SetMusicAmplify(int songId, double amplify);
    virtual void Update();
};

} // namespace Talvo
