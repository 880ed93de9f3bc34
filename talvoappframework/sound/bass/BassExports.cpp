// The library's entry points. Streams play OGG files and module musics MOD,
// XM, S3M and IT files; samples are not supported, and entry points the
// game never calls answer 0 or FALSE.
#include "talvoappframework/sound/bass/bass.h"

#include "talvoappframework/sound/bass/BassOutput.h"
#include "talvoappframework/sound/bass/BassOutputSeam.h"

using Talvo::BassOutput;

namespace {
constexpr BASS_BOOL kTrue = 1;
constexpr BASS_BOOL kFalse = 0;

// Maps a C++ bool to the C interface's integer truth values.
BASS_BOOL Result(bool ok)
{
    return ok ? kTrue : kFalse;
}
} // namespace

extern "C" {

// Declares the function through its function type, so that the definition below is exported even
// when the library is built with hidden visibility.
__attribute__((visibility("default"))) TalvoBass_SetOutputOpener_t TalvoBass_SetOutputOpener;

void TalvoBass_SetOutputOpener(Talvo::AudioOutputOpener opener)
{
    Talvo::SetAudioOutputOpener(opener);
}

BASS_DWORD BASS_GetVersion(void)
{
    return 0x02040000;
}

// Ignores the device, rate, flags and window arguments; the result depends on BassOutput alone.
BASS_BOOL BASS_Init(int32_t, BASS_DWORD, BASS_DWORD, void*, const void*)
{
    return Result(BassOutput::Get().Init());
}

// Reports TRUE regardless, as do BASS_Stop and BASS_Start: no outcome is taken from BassOutput.
BASS_BOOL BASS_Free(void)
{
    BassOutput::Get().Free();
    return kTrue;
}

BASS_BOOL BASS_Stop(void)
{
    BassOutput::Get().Stop();
    return kTrue;
}

BASS_BOOL BASS_Start(void)
{
    BassOutput::Get().Start();
    return kTrue;
}

BASS_BOOL BASS_SetGlobalVolumes(int32_t, int32_t, int32_t)
{
    return kFalse;
}

BASS_BOOL BASS_SetVolume(BASS_DWORD)
{
    return kFalse;
}

BASS_DWORD BASS_GetVolume(void)
{
    return 0;
}

BASS_BOOL BASS_GetInfo(void*)
{
    return kFalse;
}

// Option and value go through unchecked; BassOutput decides which options it knows.
BASS_DWORD BASS_SetConfig(BASS_DWORD option, BASS_DWORD value)
{
    return BassOutput::Get().SetConfig(option, value);
}

BASS_DWORD BASS_GetConfig(BASS_DWORD option)
{
    return BassOutput::Get().GetConfig(option);
}

BASS_BOOL BASS_ChannelStop(BASS_DWORD handle)
{
    return Result(BassOutput::Get().StopChannel(handle));
}

BASS_BOOL BASS_ChannelPlay(BASS_DWORD handle, BASS_BOOL restart)
{
    // Any nonzero restart counts as true, not just 1.
    return Result(BassOutput::Get().Play(handle, restart != 0));
}

BASS_BOOL BASS_ChannelPause(BASS_DWORD handle)
{
    return Result(BassOutput::Get().Pause(handle));
}

// A volume of -1 or a pan of -101 keeps the current value, so volume 50 with pan -101 changes the
// loudness and leaves the pan alone.
BASS_BOOL BASS_ChannelSetAttributes(BASS_DWORD handle, int32_t freq, int32_t volume, int32_t pan)
{
    return Result(BassOutput::Get().SetAttributes(handle, freq, volume, pan));
}

BASS_BOOL BASS_ChannelGetAttributes(BASS_DWORD handle, BASS_DWORD* freq, BASS_DWORD* volume, int32_t* pan)
{
    return Result(BassOutput::Get().GetAttributes(handle, freq, volume, pan));
}

// The units depend on the kind of channel, so a position read from a stream means nothing to a
// module music.
BASS_BOOL BASS_ChannelSetPosition(BASS_DWORD handle, int64_t position)
{
    return Result(BassOutput::Get().SetPosition(handle, position));
}

BASS_QWORD BASS_ChannelGetPosition(BASS_DWORD handle)
{
    return BassOutput::Get().GetPosition(handle);
}

BASS_BOOL BASS_ChannelSetFlags(BASS_DWORD handle, BASS_DWORD flags)
{
    return Result(BassOutput::Get().SetFlags(handle, flags));
}

// Passes BassOutput's number through as it is instead of reducing it to TRUE or FALSE, so callers
// should not compare it with TRUE.
BASS_DWORD BASS_ChannelIsActive(BASS_DWORD handle)
{
    return BassOutput::Get().IsActive(handle);
}

// Slides are refused, so a fade has to be built from repeated BASS_ChannelSetAttributes calls.
// BASS_ChannelIsSliding answers 0 to match.
BASS_BOOL BASS_ChannelSlideAttributes(BASS_DWORD, int32_t, int32_t, int32_t, BASS_DWORD)
{
    return kFalse;
}

BASS_DWORD BASS_ChannelIsSliding(BASS_DWORD)
{
    return 0;
}

BASS_DWORD BASS_ChannelGetLevel(BASS_DWORD)
{
    return 0;
}

BASS_QWORD BASS_ChannelGetLength(BASS_DWORD handle)
{
    return BassOutput::Get().GetLength(handle);
}

BASS_DWORD BASS_ChannelGetData(BASS_DWORD, void*, BASS_DWORD)
{
    return 0;
}

BASS_BOOL BASS_ChannelPreBuf(BASS_DWORD, BASS_DWORD)
{
    return kFalse;
}

// The 0 means that no sync was set and no callback will come; a caller that waits for the end of a
// channel has to poll BASS_ChannelIsActive.
HSYNC BASS_ChannelSetSync(BASS_DWORD, BASS_DWORD, BASS_QWORD, void*, void*)
{
    return 0;
}

BASS_BOOL BASS_ChannelRemoveSync(BASS_DWORD, HSYNC)
{
    return kFalse;
}

HMUSIC BASS_MusicLoad(BASS_BOOL memory, const void* file, BASS_QWORD offset, BASS_DWORD length, BASS_DWORD flags,
                      BASS_DWORD)
{
    // The older five-argument form reaches this entry too: its offset is 32
    // bits wide, so only those are read (no module file is larger), and the
    // frequency, which it does not pass, is not used: modules render at the
    // output rate. Only files by name: the player never asks for more.
    if (memory != 0 || file == nullptr)
        return 0;
    // The mask keeps the low half of the offset: 0x100000200 becomes 0x200. Unlike streams, musics
    // may start inside a larger file, so offset and length are passed on.
    return BassOutput::Get().CreateMusic(static_cast<const char*>(file), offset & 0xFFFFFFFFu, length, flags);
}

BASS_BOOL BASS_MusicFree(HMUSIC handle)
{
    return Result(BassOutput::Get().FreeMusic(handle));
}

// Returns 0, which is no valid handle, for a request it does not support. The flags are dropped,
// so looping has to be requested through BASS_ChannelSetFlags.
HSTREAM BASS_StreamCreateFile(BASS_BOOL memory, const void* file, BASS_QWORD offset, BASS_QWORD length, BASS_DWORD)
{
    // Only whole files by name: the player never asks for more.
    if (memory != 0 || file == nullptr || offset != 0 || length != 0)
        return 0;
    return BassOutput::Get().CreateStream(static_cast<const char*>(file));
}

BASS_BOOL BASS_StreamFree(HSTREAM handle)
{
    return Result(BassOutput::Get().FreeStream(handle));
}

// Answers 0xFFFFFFFF for an attribute other than the amplification, which sets a refusal apart
// from an amplification of 0.
BASS_DWORD BASS_MusicGetAttribute(BASS_DWORD handle, BASS_DWORD attribute)
{
    return attribute == BASS_MUSIC_ATTRIB_AMPLIFY ? BassOutput::Get().GetMusicAmplify(handle) : ~0u;
}

BASS_BOOL BASS_MusicSetAttribute(BASS_DWORD handle, BASS_DWORD attribute, BASS_DWORD value)
{
    // The && stops at an unknown attribute, so its value never reaches the music as an
    // amplification.
    return Result(attribute == BASS_MUSIC_ATTRIB_AMPLIFY && BassOutput::Get().SetMusicAmplify(handle, value));
}

BASS_DWORD BASS_MusicGetOrders(HMUSIC)
{
    return 0;
}

BASS_DWORD BASS_MusicGetOrderPosition(HMUSIC)
{
    return 0;
}

HPLUGIN BASS_PluginLoad(const char*, BASS_DWORD)
{
    return 0;
}

// Hands out no sample handle, so the sample calls below have nothing to work on and fail for
// whatever handle they get.
HSAMPLE BASS_SampleLoad(BASS_BOOL, const void*, BASS_QWORD, BASS_DWORD, BASS_DWORD, BASS_DWORD)
{
    return 0;
}

BASS_BOOL BASS_SampleFree(HSAMPLE)
{
    return kFalse;
}

BASS_BOOL BASS_SampleSetInfo(HSAMPLE, const void*)
{
    return kFalse;
}

BASS_BOOL BASS_SampleGetInfo(HSAMPLE, void*)
{
    return kFalse;
}

// The 0 stands for no channel; sounds from this library come from streams and musics alone.
HCHANNEL BASS_SampleGetChannel(HSAMPLE, BASS_BOOL)
{
    return 0;
}

BASS_BOOL BASS_SampleStop(HSAMPLE)
{
    return kFalse;
}

// Stays at 0, the library's code for no error, even after a call has failed. Callers must judge
// success by each call's own return value.
int32_t BASS_ErrorGetCode(void)
{
    return 0;
}

} // extern "C"
