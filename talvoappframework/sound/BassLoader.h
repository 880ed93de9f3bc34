#pragma once
#include "talvoappframework/sound/bass/bass.h"

#include <string>

namespace Talvo {

/// The music library's entry points, looked up by name in the library
/// beside the executable. Empty slots are entry points that were not found
/// or that belong to the other API generation.
class BASS_INSTANCE {
public:
    /// Opens the library of that file name in the executable's folder and
    /// fills the table; a missing required entry point ends the program.
    /// When the library does not open, every slot stays empty.
    explicit BASS_INSTANCE(const char* libraryName);
    /// An empty table with no library; tests fill its slots themselves.
    BASS_INSTANCE();
    virtual ~BASS_INSTANCE();
    BASS_INSTANCE(const BASS_INSTANCE&) = delete;
    BASS_INSTANCE& operator=(const BASS_INSTANCE&) = delete;

    /// BASS_ChannelPlay without restart.
    BASS_BOOL BASS_ChannelResume(uint32_t channel);

    void* mLibrary = nullptr;
    bool  mNewApi = false;

    BASS_GetVersion_t*             BASS_GetVersion = nullptr;
    BASS_InitOld_t*                BASS_Init = nullptr;      // older form
    BASS_Init_t*                   BASS_Init_New = nullptr;  // newer form
    BASS_Free_t*                   BASS_Free = nullptr;
    BASS_Stop_t*                   BASS_Stop = nullptr;
    BASS_Start_t*                  BASS_Start = nullptr;
    BASS_SetGlobalVolumes_t*       BASS_SetGlobalVolumes = nullptr;
    BASS_SetVolume_t*              BASS_SetVolume = nullptr;
    BASS_GetVolume_t*              BASS_GetVolume = nullptr;
    BASS_GetInfo_t*                BASS_GetInfo = nullptr;
    BASS_SetConfig_t*              BASS_SetConfig = nullptr;
    BASS_GetConfig_t*              BASS_GetConfig = nullptr;
    BASS_ChannelStop_t*            BASS_ChannelStop = nullptr;
    BASS_ChannelPlay_t*            BASS_ChannelPlay = nullptr;
    BASS_ChannelPause_t*           BASS_ChannelPause = nullptr;
    BASS_ChannelSetAttributes_t*   BASS_ChannelSetAttributes = nullptr;
    BASS_ChannelGetAttributes_t*   BASS_ChannelGetAttributes = nullptr;
    BASS_ChannelSetPosition_t*     BASS_ChannelSetPosition = nullptr;
    BASS_ChannelGetPosition_t*     BASS_ChannelGetPosition = nullptr;
    BASS_ChannelSetFlags_t*        BASS_ChannelSetFlags = nullptr;
    BASS_ChannelIsActive_t*        BASS_ChannelIsActive = nullptr;
    BASS_ChannelSlideAttributes_t* BASS_ChannelSlideAttributes = nullptr;
    BASS_ChannelIsSliding_t*       BASS_ChannelIsSliding = nullptr;
    BASS_ChannelGetLevel_t*        BASS_ChannelGetLevel = nullptr;
    BASS_ChannelGetLength_t*       BASS_ChannelGetLength = nullptr;
    BASS_ChannelGetData_t*         BASS_ChannelGetData = nullptr;
    BASS_ChannelPreBuf_t*          BASS_ChannelPreBuf = nullptr;
    BASS_ChannelSetSync_t*         BASS_ChannelSetSync = nullptr;
    BASS_ChannelRemoveSync_t*      BASS_ChannelRemoveSync = nullptr;
    BASS_MusicLoadOld_t*           BASS_MusicLoad = nullptr;      // older form
    BASS_MusicLoad_t*              BASS_MusicLoad_New = nullptr;  // newer form
    BASS_MusicFree_t*              BASS_MusicFree = nullptr;
    BASS_StreamCreateFile_t*       BASS_StreamCreateFile = nullptr;
    BASS_StreamFree_t*             BASS_StreamFree = nullptr;
    BASS_MusicGetAttribute_t*      BASS_MusicGetAttribute = nullptr;
    BASS_MusicSetAttribute_t*      BASS_MusicSetAttribute = nullptr;
    BASS_MusicGetOrders_t*         BASS_MusicGetOrders = nullptr;
    BASS_MusicGetOrderPosition_t*  BASS_MusicGetOrderPosition = nullptr;
    BASS_PluginLoad_t*             BASS_PluginLoad = nullptr;
    BASS_SampleLoad_t*             BASS_SampleLoad = nullptr;
    BASS_SampleFree_t*             BASS_SampleFree = nullptr;
    BASS_SampleSetInfo_t*          BASS_SampleSetInfo = nullptr;
    BASS_SampleGetInfo_t*          BASS_SampleGetInfo = nullptr;
    BASS_SampleGetChannel_t*       BASS_SampleGetChannel = nullptr;
    BASS_SampleStop_t*             BASS_SampleStop = nullptr;
    BASS_ErrorGetCode_t*           BASS_ErrorGetCode = nullptr;
};

/// The one table; null before LoadBassDLL and after FreeBassDLL.
extern BASS_INSTANCE* gBass;

/// The file the loader looks for beside the executable.
constexpr const char* kBassLibraryName = "libbass.so";

/// Makes sure gBass holds an opened library with every required entry point;
/// otherwise shows "Can't find bass.dll." and ends the program. Tests name
/// another library file.
void LoadBassDLL(const char* libraryName = kBassLibraryName);
/// Deletes the table, closing the library; nothing without one.
void FreeBassDLL();
/// Returns when the entry point was found; otherwise shows
/// "<name> function not found in bass.dll" and ends the program.
void CheckBassFunction(const void* entry, const char* name);

/// The folder of the running executable, with a trailing "/".
std::string GetExecutableFolder();

} // namespace Talvo
