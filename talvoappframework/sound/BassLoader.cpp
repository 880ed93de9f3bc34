/*
 * Opens the BASS library at run time and fills a table of function pointers that the music code
 * reaches through gBass. LoadBassDLL builds the table: its constructor opens the file beside the
 * executable, looks up each name and uses the presence of BASS_SetConfig to choose between two
 * forms of BASS_Init and BASS_MusicLoad. A missing library or required entry point ends the
 * process, so code that gets control back can call the required slots untested. The pointers lead
 * into the opened library and must not be used once FreeBassDLL has closed it.
 */
#include "talvoappframework/sound/BassLoader.h"

#include "talvoappframework/platform/DesktopApi.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <string>

namespace Talvo {

BASS_INSTANCE* gBass = nullptr;

namespace {

/// The box, then the end. A non-zero status: the run did not succeed. The
/// text also goes to standard error, where no box can be shown.
[[noreturn]] void Fatal(const std::string& text)
{
    std::fprintf(stderr, "Error: %s\n", text.c_str());
    MessageBox(nullptr, text.c_str(), "Error", 16);
    // _Exit runs no static destructors or atexit handlers, so no cleanup code can meet a
    // half-filled table.
    std::_Exit(1);
}

// The optional lookup: a name the library lacks leaves null in the slot, which callers must test.
// T is deduced from the slot, so the cast matches the field's signature.
template <typename T>
void Resolve(void* library, const char* name, T*& slot)
{
    slot = reinterpret_cast<T*>(dlsym(library, name));
}

template <typename T>
void Require(void* library, const char* name, T*& slot)
{
    Resolve(library, name, slot);
    CheckBassFunction(reinterpret_cast<const void*>(slot), name);
}

} // namespace

std::string GetExecutableFolder()
{
    // With an error_code, read_symlink reports failure here instead of throwing; the working
    // directory then stands in for the folder.
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return "./";
    return exe.parent_path().string() + "/";
}

void CheckBassFunction(const void* entry, const char* name)
{
    if (entry == nullptr)
        Fatal(std::string(name) + " function not found in bass.dll");
}

BASS_INSTANCE::BASS_INSTANCE() = default;

BASS_INSTANCE::BASS_INSTANCE(const char* libraryName)
{
    const std::string path = GetExecutableFolder() + libraryName;
    // The folder ends in "/", so the path contains a slash and dlopen opens exactly that file
    // instead of searching the system's library directories.
    mLibrary = dlopen(path.c_str(), RTLD_LAZY);
    if (mLibrary == nullptr)
        return;

    void* lib = mLibrary;
    // Kept untyped until the API generation tells which form it has.
    void* init = dlsym(lib, "BASS_Init");
    CheckBassFunction(init, "BASS_Init");
    Require(lib, "BASS_Free", BASS_Free);
    Require(lib, "BASS_Stop", BASS_Stop);
    Require(lib, "BASS_Start", BASS_Start);
    Resolve(lib, "BASS_SetGlobalVolumes", BASS_SetGlobalVolumes);
    Resolve(lib, "BASS_SetVolume", BASS_SetVolume);
    // One of the two is enough. BassMusicInterface::SetVolume falls back to BASS_SetVolume when
    // the other is null, and this check guarantees that the fallback exists.
    if (BASS_SetGlobalVolumes == nullptr && BASS_SetVolume == nullptr)
        Fatal("Neither BASS_SetGlobalVolumes or BASS_SetVolume found in bass.dll");
    // Optional, because a library without BASS_SetConfig is accepted and treated as the older
    // generation below.
    Resolve(lib, "BASS_SetConfig", BASS_SetConfig);
    Resolve(lib, "BASS_GetConfig", BASS_GetConfig);
    Require(lib, "BASS_GetVolume", BASS_GetVolume);
    Require(lib, "BASS_GetInfo", BASS_GetInfo);
    Require(lib, "BASS_MusicSetAttribute", BASS_MusicSetAttribute);
    Require(lib, "BASS_GetVersion", BASS_GetVersion);
    Require(lib, "BASS_ChannelStop", BASS_ChannelStop);
    Require(lib, "BASS_ChannelPlay", BASS_ChannelPlay);
    Require(lib, "BASS_ChannelPause", BASS_ChannelPause);
    Require(lib, "BASS_ChannelSetAttributes", BASS_ChannelSetAttributes);
    Require(lib, "BASS_ChannelGetAttributes", BASS_ChannelGetAttributes);
    Require(lib, "BASS_ChannelSetPosition", BASS_ChannelSetPosition);
    Require(lib, "BASS_ChannelGetPosition", BASS_ChannelGetPosition);
    Require(lib, "BASS_ChannelIsActive", BASS_ChannelIsActive);
    Require(lib, "BASS_ChannelSetFlags", BASS_ChannelSetFlags);
    Require(lib, "BASS_ChannelSlideAttributes", BASS_ChannelSlideAttributes);
    Require(lib, "BASS_ChannelIsSliding", BASS_ChannelIsSliding);
    Require(lib, "BASS_ChannelGetLevel", BASS_ChannelGetLevel);
    Require(lib, "BASS_ChannelSetSync", BASS_ChannelSetSync);
    Require(lib, "BASS_ChannelRemoveSync", BASS_ChannelRemoveSync);
    Require(lib, "BASS_ChannelGetData", BASS_ChannelGetData);
    void* musicLoad = dlsym(lib, "BASS_MusicLoad");
    CheckBassFunction(musicLoad, "BASS_MusicLoad");
    Require(lib, "BASS_MusicFree", BASS_MusicFree);
    Require(lib, "BASS_MusicGetAttribute", BASS_MusicGetAttribute);
    Require(lib, "BASS_StreamCreateFile", BASS_StreamCreateFile);
    Require(lib, "BASS_StreamFree", BASS_StreamFree);
    Require(lib, "BASS_MusicGetOrders", BASS_MusicGetOrders);
    Require(lib, "BASS_MusicGetOrderPosition", BASS_MusicGetOrderPosition);
    Require(lib, "BASS_SampleLoad", BASS_SampleLoad);
    Require(lib, "BASS_SampleFree", BASS_SampleFree);
    Require(lib, "BASS_SampleSetInfo", BASS_SampleSetInfo);
    Require(lib, "BASS_SampleGetInfo", BASS_SampleGetInfo);
    Require(lib, "BASS_SampleGetChannel", BASS_SampleGetChannel);
    Require(lib, "BASS_SampleStop", BASS_SampleStop);
    Require(lib, "BASS_ErrorGetCode", BASS_ErrorGetCode);

    // From here on the generation is fixed; callers test mNewApi to know which slot of each pair
    // is filled.
    mNewApi = BASS_SetConfig != nullptr;
    if (mNewApi) {
        BASS_Init_New = reinterpret_cast<BASS_Init_t*>(init);
        BASS_MusicLoad_New = reinterpret_cast<BASS_MusicLoad_t*>(musicLoad);
        Resolve(lib, "BASS_PluginLoad", BASS_PluginLoad);
        Resolve(lib, "BASS_ChannelGetLength", BASS_ChannelGetLength);
        Resolve(lib, "BASS_ChannelPreBuf", BASS_ChannelPreBuf);
    } else {
        // The same addresses under the older signatures. The _New slots stay null, so a call
        // through the wrong form cannot pass mismatched arguments.
        BASS_Init = reinterpret_cast<BASS_InitOld_t*>(init);
        BASS_MusicLoad = reinterpret_cast<BASS_MusicLoadOld_t*>(musicLoad);
    }
}

BASS_INSTANCE::~BASS_INSTANCE()
{
    if (mLibrary != nullptr)
        dlclose(mLibrary);
}

BASS_BOOL BASS_INSTANCE::BASS_ChannelResume(uint32_t channel)
{
    return BASS_ChannelPlay(channel, 0);
}

void LoadBassDLL(const char* libraryName)
{
    // The first table wins: a later call keeps it even when it names another file.
    if (gBass != nullptr)
        return;
    gBass = new BASS_INSTANCE(libraryName);
    if (gBass->mLibrary == nullptr)
        Fatal("Can't find bass.dll.");
}

void FreeBassDLL()
{
    delete gBass;
    // Null again, so LoadBassDLL can load afresh and the BassMusicInterface destructor can tell
    // that the library is gone.
    gBass = nullptr;
}

} // namespace Talvo
