/*
 * Plays songs, kept in a map under ids the caller chooses, through the BASS functions in gBass.
 * LoadMusic turns a file into a stream or module handle; the other per-song methods look the id up
 * and do nothing when it is unknown. The fade methods store a step and a stop flag with the song,
 * and Update applies them, so the speed of a fade depends on how often Update is called. The
 * constructor fills gBass, which nearly all methods use, and the destructor frees it.
 */
#include "talvoappframework/sound/BassMusicInterface.h"

#include "talvoappframework/sound/BassLoader.h"
#include "talvoappframework/core/Common.h"
#include "talvoappframework/platform/DesktopApi.h"
#include "PakLib/PakInterface.h"

namespace Talvo {

namespace {

/// Volumes and amplifications go to the library as 0..100, truncated.
int32_t LibraryVolume(double volume)
{
    // Truncation can lose a step: 0.5 gives 50, but 0.29 gives 28, since the product falls just
    // under 29. Nothing is clamped, so 1.5 gives 150.
    return static_cast<int32_t>(volume * 100);
}

uint32_t StreamFlags(bool noLoop)
{
    return noLoop ? 0 : BASS_SAMPLE_LOOP;
}

uint32_t MusicFlags(bool noLoop)
{
    return noLoop ? BASS_MUSIC_RAMP : BASS_MUSIC_RAMP | BASS_SAMPLE_LOOP;
}

} // namespace

BassMusicInterface::BassMusicInterface(OpaqueWindowPtr* window)
{
    // Returns only with a usable table, so the calls below need no null test.
    LoadBassDLL();
    if (gBass->mNewApi) {
        gBass->BASS_Init_New(1, 44100, 0, window, nullptr);
        gBass->BASS_SetConfig(BASS_CONFIG_BUFFER, 2000);
    } else {
        gBass->BASS_Init(-1, 44100, 0, window);
    }
    gBass->BASS_Start();
    mGlobalVolumeScale = 40;
}

BassMusicInterface::~BassMusicInterface()
{
    // The library frees every song itself in BASS_Free.
    if (gBass != nullptr) {
        // Both calls run code inside the library, so they must come before FreeBassDLL closes it.
        // gBass is already null if someone freed the table earlier.
        gBass->BASS_Stop();
        gBass->BASS_Free();
    }
    FreeBassDLL();
}

// The pointer leads into the map and stays valid while other songs are added or removed, until
// this song itself is unloaded.
BassMusicInfo* BassMusicInterface::Find(int songId)
{
    const auto it = mSongs.find(songId);
    return it == mSongs.end() ? nullptr : &it->second;
}

const BassMusicInfo* BassMusicInterface::FindSong(int songId) const
{
    const auto it = mSongs.find(songId);
    return it == mSongs.end() ? nullptr : &it->second;
}

bool BassMusicInterface::LoadMusic(int songId, const std::string& fileName)
{
    // A second load under a taken id would only leave a handle nobody frees.
    if (mSongs.count(songId) != 0)
        return true;

    // Only the text after the last dot counts: "Theme.OGG" gives "ogg". A name without a dot gives
    // an empty extension and takes the module branch.
    const size_t dot = fileName.rfind('.');
    const std::string extension = dot == std::string::npos ? "" : StringToLower(fileName.substr(dot + 1));
    BassMusicInfo song;
    if (extension == "wav" || extension == "ogg" || extension == "mp3") {
        // The name is tried as given first; the resource folder is searched only when that yields
        // no handle.
        song.mStreamHandle = gBass->BASS_StreamCreateFile(0, fileName.c_str(), 0, 0, 0);
        if (song.mStreamHandle == 0) {
            char folder[512];
            if (GetResourcePath(nullptr, folder, sizeof(folder))) {
                const std::string path = fileName.starts_with("/") ? std::string(folder) + fileName
                                                                   : std::string(folder) + "/" + fileName;
                song.mStreamHandle = gBass->BASS_StreamCreateFile(0, path.c_str(), 0, 0, 0);
            }
        }
    } else {
        // Opened only to learn whether the file can be found; the library then loads it by name.
        PFILE* file = p_fopen(fileName.c_str(), "rb");
        if (file == nullptr)
            return false;
        p_fclose(file);
        if (gBass->mNewApi)
            song.mMusicHandle = gBass->BASS_MusicLoad_New(0, fileName.c_str(), 0, 0, MusicFlags(false), 0);
        else
            song.mMusicHandle = gBass->BASS_MusicLoad(0, fileName.c_str(), 0, 0, BASS_SAMPLE_LOOP);
    }
    // A failed song is not stored, so its id stays free for another attempt.
    if (song.GetHandle() == 0)
        return false;
    mSongs.emplace(songId, song);
    return true;
}

void BassMusicInterface::PlayMusic(int songId, int offset, bool noLoop)
{
    BassMusicInfo* song = Find(songId);
    if (song == nullptr)
        return;
    // Playing starts at the song's maximum and cancels a running fade, whatever volume an earlier
    // fade or SetSongVolume left.
    song->mVolume = song->mMaxVolume;
    song->mFadeStep = 0.0;
    song->mStopWhenFaded = noLoop;
    const uint32_t channel = song->GetHandle();
    // -1 and -101 tell the library to leave frequency and panning as they are; only the volume
    // changes.
    gBass->BASS_ChannelSetAttributes(channel, -1, LibraryVolume(song->mVolume), -101);
    gBass->BASS_ChannelStop(channel);
    if (song->mMusicHandle != 0) {
        gBass->BASS_ChannelSetPosition(song->mMusicHandle, static_cast<int64_t>(offset));
        gBass->BASS_ChannelSetFlags(song->mMusicHandle, MusicFlags(noLoop));
        gBass->BASS_ChannelPlay(song->mMusicHandle, 0);
    } else {
        gBass->BASS_ChannelSetFlags(song->mStreamHandle, StreamFlags(noLoop));
        // The 1 restarts the stream from its beginning, so the offset has to be set afterwards or
        // the restart would undo it.
        gBass->BASS_ChannelPlay(song->mStreamHandle, 1);
        if (offset > 0)
            gBass->BASS_ChannelSetPosition(song->mStreamHandle, offset);
    }
}

// Fades in from the song's current volume, not from zero. A freshly loaded song starts at 0.0, so
// with the default speed of 0.002 and a maximum of 1.0 it needs about 500 calls of Update.
void BassMusicInterface::FadeIn(int songId, int offset, double speed, bool noLoop)
{
    BassMusicInfo* song = Find(songId);
    if (song == nullptr)
        return;
    song->mFadeStep = speed;
    song->mStopWhenFaded = noLoop;
    const uint32_t channel = song->GetHandle();
    gBass->BASS_ChannelStop(channel);
    gBass->BASS_ChannelSetAttributes(channel, -1, LibraryVolume(song->mVolume), -101);
    if (song->mMusicHandle != 0) {
        // The default offset, -1, restarts the module from its beginning; other values are set as
        // the position before playing without a restart.
        if (offset == -1) {
            gBass->BASS_ChannelPlay(song->mMusicHandle, 1);
            return;
        }
        gBass->BASS_ChannelSetPosition(song->mMusicHandle, offset);
        gBass->BASS_ChannelSetFlags(song->mMusicHandle, MusicFlags(noLoop));
        gBass->BASS_ChannelPlay(song->mMusicHandle, 0);
    } else {
        gBass->BASS_ChannelSetFlags(song->mStreamHandle, StreamFlags(noLoop));
        gBass->BASS_ChannelPlay(song->mStreamHandle, 0);
        if (offset > 0)
            gBass->BASS_ChannelSetPosition(song->mStreamHandle, offset);
    }
}

// Records the fade only; Update lowers the volume and stops the channel if stopSong is set. From
// 1.0 at the default 0.004 that takes about 250 calls. A song at volume 0 gets no new step.
void BassMusicInterface::FadeOut(int songId, bool stopSong, double speed)
{
    BassMusicInfo* song = Find(songId);
    if (song == nullptr)
        return;
    if (song->mVolume != 0.0)
        song->mFadeStep = -speed;
    song->mStopWhenFaded = stopSong;
}

void BassMusicInterface::FadeOutAll(bool stopSong, double speed)
{
    for (auto& [id, song] : mSongs) {
        // Set even for a silent song: the next Update takes it below zero, puts it back to 0 and,
        // with stopSong, stops its channel.
        song.mFadeStep = -speed;
        song.mStopWhenFaded = stopSong;
    }
}

// Moves each fading song by one step per call. With a maximum of 1.0, a volume of 0.999 and a step
// of 0.002, the sum 1.001 is cut to 1.0 and the fade ends.
void BassMusicInterface::Update()
{
    for (auto& [id, song] : mSongs) {
        if (song.mFadeStep == 0.0)
            continue;
        song.mVolume += song.mFadeStep;
        // Both limits are strict, so a volume landing exactly on one keeps its step for another
        // call, which then passes the limit and is clamped.
        if (song.mVolume > song.mMaxVolume) {
            song.mVolume = song.mMaxVolume;
            song.mFadeStep = 0.0;
        } else if (song.mVolume < 0.0) {
            song.mVolume = 0.0;
            song.mFadeStep = 0.0;
            if (song.mStopWhenFaded)
                gBass->BASS_ChannelStop(song.GetHandle());
        }
        // Sent after the clamping, so the library also gets the final value of a finished fade.
        gBass->BASS_ChannelSetAttributes(song.GetHandle(), -1, LibraryVolume(song.mVolume), -101);
    }
}

void BassMusicInterface::StopMusic(int songId)
{
    BassMusicInfo* song = Find(songId);
    if (song == nullptr)
        return;
    // A later FadeIn therefore rises from silence, while PlayMusic sets the volume back to the
    // maximum.
    song->mVolume = 0.0;
    gBass->BASS_ChannelStop(song->GetHandle());
}

void BassMusicInterface::StopAllMusic()
{
    for (auto& [id, song] : mSongs) {
        song.mVolume = 0.0;
        gBass->BASS_ChannelStop(song.GetHandle());
    }
}

void BassMusicInterface::PauseMusic(int songId)
{
    if (BassMusicInfo* song = Find(songId))
        gBass->BASS_ChannelPause(song->GetHandle());
}

void BassMusicInterface::ResumeMusic(int songId)
{
    if (BassMusicInfo* song = Find(songId))
        gBass->BASS_ChannelPlay(song->GetHandle(), 0);
}

// Skips channels that are not playing, so stopped songs stay stopped when ResumeAllMusic runs.
void BassMusicInterface::PauseAllMusic()
{
    for (auto& [id, song] : mSongs)
        if (gBass->BASS_ChannelIsActive(song.GetHandle()) == BASS_ACTIVE_PLAYING)
            gBass->BASS_ChannelPause(song.GetHandle());
}

// Goes by the channel's state alone, so songs paused one by one with PauseMusic are resumed too.
void BassMusicInterface::ResumeAllMusic()
{
    for (auto& [id, song] : mSongs)
        if (gBass->BASS_ChannelIsActive(song.GetHandle()) == BASS_ACTIVE_PAUSED)
            gBass->BASS_ChannelResume(song.GetHandle());
}

bool BassMusicInterface::IsPlaying(int songId)
{
    BassMusicInfo* song = Find(songId);
    return song != nullptr && gBass->BASS_ChannelIsActive(song->GetHandle()) == BASS_ACTIVE_PLAYING;
}

// Streams and modules have separate release functions, and LoadMusic sets only one of the two
// handles. The map entry stays; callers must remove it so that no freed handle is used again.
void BassMusicInterface::FreeHandle(const BassMusicInfo& song)
{
    if (song.mStreamHandle != 0)
        gBass->BASS_StreamFree(song.mStreamHandle);
    else if (song.mMusicHandle != 0)
        gBass->BASS_MusicFree(song.mMusicHandle);
}

void BassMusicInterface::UnloadMusic(int songId)
{
    StopMusic(songId);
    const auto it = mSongs.find(songId);
    if (it == mSongs.end())
        return;
    FreeHandle(it->second);
    mSongs.erase(it);
}

void BassMusicInterface::UnloadAllMusic()
{
    StopAllMusic();
    for (const auto& [id, song] : mSongs)
        FreeHandle(song);
    // Cleared only after the loop, which reads the handles from these entries.
    mSongs.clear();
}

// Sets the level for music as a whole; the volumes stored with the songs do not change. Which call
// does it depends on what the loaded library offers.
void BassMusicInterface::SetVolume(double volume)
{
    if (gBass->mNewApi) {
        const uint32_t v = static_cast<uint32_t>(LibraryVolume(volume));
        gBass->BASS_SetConfig(BASS_CONFIG_GVOL_MUSIC, v);
        gBass->BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, v);
    } else if (gBass->BASS_SetGlobalVolumes != nullptr) {
        // Full volume maps to mGlobalVolumeScale rather than 100: with 40, a volume of 0.5 gives
        // 20, passed for all three levels.
        const int32_t g = static_cast<int32_t>(mGlobalVolumeScale * volume);
        gBass->BASS_SetGlobalVolumes(g, g, g);
    } else {
        // A library with only the one master volume: 0..100.
        gBass->BASS_SetVolume(static_cast<uint32_t>(LibraryVolume(volume)));
    }
}

void BassMusicInterface::SetSongVolume(int songId, double volume)
{
    BassMusicInfo* song = Find(songId);
    if (song == nullptr)
        return;
    // A running fade goes on from this new value at the next Update.
    song->mVolume = volume;
    gBass->BASS_ChannelSetAttributes(song->GetHandle(), -1, LibraryVolume(volume), -101);
}

void BassMusicInterface::SetSongMaxVolume(int songId, double maxVolume)
{
    BassMusicInfo* song = Find(songId);
    if (song == nullptr)
        return;
    song->mMaxVolume = maxVolume;
    // Lowering the maximum pulls a louder song down at once: 0.8 under a new maximum of 0.5
    // becomes 0.5, sent as 50. Raising it leaves the volume alone.
    if (song->mVolume > maxVolume)
        song->mVolume = maxVolume;
    gBass->BASS_ChannelSetAttributes(song->GetHandle(), -1, LibraryVolume(song->mVolume), -101);
}

void BassMusicInterface::SetMusicAmplify(int songId, double amplify)
{
    // The value goes straight to the library and is not kept in the song, so it cannot be set
    // before LoadMusic.
    if (BassMusicInfo* song = Find(songId))
        gBass->BASS_MusicSetAttribute(song->GetHandle(), BASS_MUSIC_ATTRIB_AMPLIFY,
                                      static_cast<uint32_t>(LibraryVolume(amplify)));
}

} // namespace Talvo
