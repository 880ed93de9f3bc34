// Stand-ins for the music library with chosen entry points left out, for the
// loader's tests. Only the entry points' presence matters; BASS_Init and
// BASS_MusicLoad record the form they were called in.
#include <cstdint>

// C linkage keeps the plain name and default visibility exports it, so a lookup by name finds the
// function even in a build that hides symbols.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))
// Takes no arguments and returns 0, so it does not follow the real signature and serves only to be
// found.
#define STUB(name) FAKE_EXPORT uint32_t name() { return 0; }

extern "C" {
// Exported as well, so a test can read which device the last BASS_Init call received.
__attribute__((visibility("default"))) int32_t gFakeInitDevice = 0;
}

#ifdef FAKE_OLD_API
// The older form takes four arguments. C linkage leaves parameters out of the symbol name, so both
// forms export the same name and a build can contain only one.
FAKE_EXPORT int32_t BASS_Init(int32_t device, uint32_t, uint32_t, void*)
{
    gFakeInitDevice = device;
    return 1;
}
#else
FAKE_EXPORT int32_t BASS_Init(int32_t device, uint32_t, uint32_t, void*, const void*)
{
    gFakeInitDevice = device;
    return 1;
}
// These five exist only beside the five-argument BASS_Init, so a FAKE_OLD_API build lacks them
// all.
STUB(BASS_SetConfig)
STUB(BASS_GetConfig)
STUB(BASS_PluginLoad)
STUB(BASS_ChannelGetLength)
STUB(BASS_ChannelPreBuf)
#endif

#ifndef FAKE_NO_SETGLOBALVOLUMES
STUB(BASS_SetGlobalVolumes)
#endif
#ifndef FAKE_NO_SETVOLUME
STUB(BASS_SetVolume)
#endif
#ifndef FAKE_NO_GETVOLUME
STUB(BASS_GetVolume)
#endif
#ifndef FAKE_NO_ERRORGETCODE
STUB(BASS_ErrorGetCode)
#endif

STUB(BASS_GetVersion)
STUB(BASS_Free)
STUB(BASS_Stop)
STUB(BASS_Start)
STUB(BASS_GetInfo)
STUB(BASS_ChannelStop)
STUB(BASS_ChannelPlay)
STUB(BASS_ChannelPause)
STUB(BASS_ChannelSetAttributes)
STUB(BASS_ChannelGetAttributes)
STUB(BASS_ChannelSetPosition)
STUB(BASS_ChannelGetPosition)
STUB(BASS_ChannelSetFlags)
STUB(BASS_ChannelIsActive)
STUB(BASS_ChannelSlideAttributes)
STUB(BASS_ChannelIsSliding)
STUB(BASS_ChannelGetLevel)
STUB(BASS_ChannelGetData)
STUB(BASS_ChannelSetSync)
STUB(BASS_ChannelRemoveSync)
STUB(BASS_MusicLoad)
STUB(BASS_MusicFree)
STUB(BASS_StreamCreateFile)
STUB(BASS_StreamFree)
STUB(BASS_MusicGetAttribute)
STUB(BASS_MusicSetAttribute)
STUB(BASS_MusicGetOrders)
STUB(BASS_MusicGetOrderPosition)
STUB(BASS_SampleLoad)
STUB(BASS_SampleFree)
STUB(BASS_SampleSetInfo)
STUB(BASS_SampleGetInfo)
STUB(BASS_SampleGetChannel)
STUB(BASS_SampleStop)
