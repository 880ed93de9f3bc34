#pragma once
/* The music library's C interface, shared by the library and by the loader
   that resolves it by name at run time, so both agree on every width. */
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t BASS_DWORD;
typedef int32_t  BASS_BOOL;   /* 0 FALSE, 1 TRUE */
typedef uint64_t BASS_QWORD;
typedef uint32_t HCHANNEL;    /* a stream or a module music */
typedef uint32_t HSTREAM;
typedef uint32_t HMUSIC;
typedef uint32_t HSAMPLE;
typedef uint32_t HSYNC;
typedef uint32_t HPLUGIN;

/* play flags */
#define BASS_SAMPLE_LOOP 4
#define BASS_MUSIC_RAMP  0x200

/* BASS_ChannelIsActive */
#define BASS_ACTIVE_STOPPED 0
#define BASS_ACTIVE_PLAYING 1
#define BASS_ACTIVE_STALLED 2
#define BASS_ACTIVE_PAUSED  3

/* BASS_SetConfig options */
#define BASS_CONFIG_BUFFER       0  /* playback buffer length, ms */
#define BASS_CONFIG_GVOL_STREAM  5  /* global stream volume, 0..100 */
#define BASS_CONFIG_GVOL_MUSIC   6  /* global module-music volume, 0..100 */

/* BASS_MusicSetAttribute: amplification 0..100, 50 by default (the
   module's own level) */
#define BASS_MUSIC_ATTRIB_AMPLIFY 0

/* Function types, one per entry point. The two call forms of BASS_Init and
   BASS_MusicLoad belong to the older and the newer API generation. */
typedef BASS_DWORD BASS_GetVersion_t(void);
typedef BASS_BOOL  BASS_InitOld_t(int32_t device, BASS_DWORD freq, BASS_DWORD flags, void* window);
typedef BASS_BOOL  BASS_Init_t(int32_t device, BASS_DWORD freq, BASS_DWORD flags, void* window, const void* clsid);
typedef BASS_BOOL  BASS_Free_t(void);
typedef BASS_BOOL  BASS_Stop_t(void);
typedef BASS_BOOL  BASS_Start_t(void);
typedef BASS_BOOL  BASS_SetGlobalVolumes_t(int32_t musicVolume, int32_t sampleVolume, int32_t streamVolume);
typedef BASS_BOOL  BASS_SetVolume_t(BASS_DWORD volume);
typedef BASS_DWORD BASS_GetVolume_t(void);
typedef BASS_BOOL  BASS_GetInfo_t(void* info);
typedef BASS_DWORD BASS_SetConfig_t(BASS_DWORD option, BASS_DWORD value);
typedef BASS_DWORD BASS_GetConfig_t(BASS_DWORD option);
typedef BASS_BOOL  BASS_ChannelStop_t(BASS_DWORD handle);
typedef BASS_BOOL  BASS_ChannelPlay_t(BASS_DWORD handle, BASS_BOOL restart);
typedef BASS_BOOL  BASS_ChannelPause_t(BASS_DWORD handle);
/* freq -1, volume -1 (0..100) and pan -101 (-100..100) leave a value as it is */
typedef BASS_BOOL  BASS_ChannelSetAttributes_t(BASS_DWORD handle, int32_t freq, int32_t volume, int32_t pan);
typedef BASS_BOOL  BASS_ChannelGetAttributes_t(BASS_DWORD handle, BASS_DWORD* freq, BASS_DWORD* volume, int32_t* pan);
/* a stream's positions and length are bytes of decoded 16-bit samples; a
   module music's position is an order in the low 16 bits and a row in the
   next 16, and its length is its number of orders */
typedef BASS_BOOL  BASS_ChannelSetPosition_t(BASS_DWORD handle, int64_t position);
typedef BASS_QWORD BASS_ChannelGetPosition_t(BASS_DWORD handle);
typedef BASS_BOOL  BASS_ChannelSetFlags_t(BASS_DWORD handle, BASS_DWORD flags);
typedef BASS_DWORD BASS_ChannelIsActive_t(BASS_DWORD handle);
typedef BASS_BOOL  BASS_ChannelSlideAttributes_t(BASS_DWORD handle, int32_t freq, int32_t volume, int32_t pan, BASS_DWORD time);
typedef BASS_DWORD BASS_ChannelIsSliding_t(BASS_DWORD handle);
typedef BASS_DWORD BASS_ChannelGetLevel_t(BASS_DWORD handle);
typedef BASS_QWORD BASS_ChannelGetLength_t(BASS_DWORD handle);
typedef BASS_DWORD BASS_ChannelGetData_t(BASS_DWORD handle, void* buffer, BASS_DWORD length);
typedef BASS_BOOL  BASS_ChannelPreBuf_t(BASS_DWORD handle, BASS_DWORD length);
typedef HSYNC      BASS_ChannelSetSync_t(BASS_DWORD handle, BASS_DWORD type, BASS_QWORD param, void* proc, void* user);
typedef BASS_BOOL  BASS_ChannelRemoveSync_t(BASS_DWORD handle, HSYNC sync);
typedef HMUSIC     BASS_MusicLoadOld_t(BASS_BOOL memory, const void* file, BASS_DWORD offset, BASS_DWORD length, BASS_DWORD flags);
typedef HMUSIC     BASS_MusicLoad_t(BASS_BOOL memory, const void* file, BASS_QWORD offset, BASS_DWORD length, BASS_DWORD flags, BASS_DWORD freq);
typedef BASS_BOOL  BASS_MusicFree_t(HMUSIC handle);
typedef HSTREAM    BASS_StreamCreateFile_t(BASS_BOOL memory, const void* file, BASS_QWORD offset, BASS_QWORD length, BASS_DWORD flags);
typedef BASS_BOOL  BASS_StreamFree_t(HSTREAM handle);
typedef BASS_DWORD BASS_MusicGetAttribute_t(BASS_DWORD handle, BASS_DWORD attribute);
typedef BASS_BOOL  BASS_MusicSetAttribute_t(BASS_DWORD handle, BASS_DWORD attribute, BASS_DWORD value);
typedef BASS_DWORD BASS_MusicGetOrders_t(HMUSIC handle);
typedef BASS_DWORD BASS_MusicGetOrderPosition_t(HMUSIC handle);
typedef HPLUGIN    BASS_PluginLoad_t(const char* file, BASS_DWORD flags);
typedef HSAMPLE    BASS_SampleLoad_t(BASS_BOOL memory, const void* file, BASS_QWORD offset, BASS_DWORD length, BASS_DWORD max, BASS_DWORD flags);
typedef BASS_BOOL  BASS_SampleFree_t(HSAMPLE handle);
typedef BASS_BOOL  BASS_SampleSetInfo_t(HSAMPLE handle, const void* info);
typedef BASS_BOOL  BASS_SampleGetInfo_t(HSAMPLE handle, void* info);
typedef HCHANNEL   BASS_SampleGetChannel_t(HSAMPLE handle, BASS_BOOL onlyNew);
typedef BASS_BOOL  BASS_SampleStop_t(HSAMPLE handle);
typedef int32_t    BASS_ErrorGetCode_t(void);

#ifdef TALVO_BASS_LIBRARY
/* The library's definitions are checked against the types above. */
#define BASS_EXPORT __attribute__((visibility("default")))
BASS_EXPORT BASS_GetVersion_t BASS_GetVersion;
BASS_EXPORT BASS_Init_t BASS_Init;
BASS_EXPORT BASS_Free_t BASS_Free;
BASS_EXPORT BASS_Stop_t BASS_Stop;
BASS_EXPORT BASS_Start_t BASS_Start;
BASS_EXPORT BASS_SetGlobalVolumes_t BASS_SetGlobalVolumes;
BASS_EXPORT BASS_SetVolume_t BASS_SetVolume;
BASS_EXPORT BASS_GetVolume_t BASS_GetVolume;
BASS_EXPORT BASS_GetInfo_t BASS_GetInfo;
BASS_EXPORT BASS_SetConfig_t BASS_SetConfig;
BASS_EXPORT BASS_GetConfig_t BASS_GetConfig;
BASS_EXPORT BASS_ChannelStop_t BASS_ChannelStop;
BASS_EXPORT BASS_ChannelPlay_t BASS_ChannelPlay;
BASS_EXPORT BASS_ChannelPause_t BASS_ChannelPause;
BASS_EXPORT BASS_ChannelSetAttributes_t BASS_ChannelSetAttributes;
BASS_EXPORT BASS_ChannelGetAttributes_t BASS_ChannelGetAttributes;
BASS_EXPORT BASS_ChannelSetPosition_t BASS_ChannelSetPosition;
BASS_EXPORT BASS_ChannelGetPosition_t BASS_ChannelGetPosition;
BASS_EXPORT BASS_ChannelSetFlags_t BASS_ChannelSetFlags;
BASS_EXPORT BASS_ChannelIsActive_t BASS_ChannelIsActive;
BASS_EXPORT BASS_ChannelSlideAttributes_t BASS_ChannelSlideAttributes;
BASS_EXPORT BASS_ChannelIsSliding_t BASS_ChannelIsSliding;
BASS_EXPORT BASS_ChannelGetLevel_t BASS_ChannelGetLevel;
BASS_EXPORT BASS_ChannelGetLength_t BASS_ChannelGetLength;
BASS_EXPORT BASS_ChannelGetData_t BASS_ChannelGetData;
BASS_EXPORT BASS_ChannelPreBuf_t BASS_ChannelPreBuf;
BASS_EXPORT BASS_ChannelSetSync_t BASS_ChannelSetSync;
BASS_EXPORT BASS_ChannelRemoveSync_t BASS_ChannelRemoveSync;
BASS_EXPORT BASS_MusicLoad_t BASS_MusicLoad;
BASS_EXPORT BASS_MusicFree_t BASS_MusicFree;
BASS_EXPORT BASS_StreamCreateFile_t BASS_StreamCreateFile;
BASS_EXPORT BASS_StreamFree_t BASS_StreamFree;
BASS_EXPORT BASS_MusicGetAttribute_t BASS_MusicGetAttribute;
BASS_EXPORT BASS_MusicSetAttribute_t BASS_MusicSetAttribute;
BASS_EXPORT BASS_MusicGetOrders_t BASS_MusicGetOrders;
BASS_EXPORT BASS_MusicGetOrderPosition_t BASS_MusicGetOrderPosition;
BASS_EXPORT BASS_PluginLoad_t BASS_PluginLoad;
BASS_EXPORT BASS_SampleLoad_t BASS_SampleLoad;
BASS_EXPORT BASS_SampleFree_t BASS_SampleFree;
BASS_EXPORT BASS_SampleSetInfo_t BASS_SampleSetInfo;
BASS_EXPORT BASS_SampleGetInfo_t BASS_SampleGetInfo;
BASS_EXPORT BASS_SampleGetChannel_t BASS_SampleGetChannel;
BASS_EXPORT BASS_SampleStop_t BASS_SampleStop;
BASS_EXPORT BASS_ErrorGetCode_t BASS_ErrorGetCode;
#endif

#ifdef __cplusplus
}
#endif
