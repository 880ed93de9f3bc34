// One sound reader over one file per input, built once per reader with
// FUZZ_SOUND_READER naming it (LoadWAVSound, LoadAUSound, LoadOGGSound) and
// FUZZ_FILE the file it is given. The WAV build also reads the input as a
// decoded-sound cache, the way a sound's load finds one.
#include "talvoappframework/sound/DSoundManager.h"

#include "talvoappframework/core/PathHelpers.h"
#include "talvoappframework/sound/MACDIRECTSOUND.h"
#include "talvoappframework/sound/SoundMixer.h"
#include "talvoappframework/sound/macDirectSoundBuffer.h"
#include "tests/fuzz/FuzzFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace {

// Made once: a manager per input would cost more than the reads.
Talvo::DSoundManager& Manager()
{
    static auto* manager =
        new Talvo::DSoundManager(false, new MACDIRECTSOUND(std::make_shared<Talvo::SoundMixer>()));
    return *manager;
}

/// Reads every byte of the slot's samples, so a buffer shorter than it claims is seen.
void CheckSlot(Talvo::DSoundManager& manager, unsigned int id)
{
    macDirectSoundBuffer* buffer = manager.GetSoundBuffer(id);
    if (buffer == nullptr)
        std::abort();  // a loaded sound has its buffer
    void* data = nullptr;
    uint32_t bytes = 0;
    void* second = nullptr;
    uint32_t secondBytes = 0;
    buffer->Lock(0, 0xFFFFFFFF, &data, &bytes, &second, &secondBytes, 0);
    if (bytes > Talvo::DSoundManager::kMaxSampleBytes || (bytes > 0 && data == nullptr))
        std::abort();
    uint32_t sum = 0;
    for (uint32_t i = 0; i < bytes; ++i)
        sum = sum * 31 + static_cast<const uint8_t*>(data)[i];
    volatile uint32_t kept = sum;
    (void)kept;
    buffer->Unlock(data, bytes, second, secondBytes);
}

#ifdef FUZZ_SOUND_CACHE
/// Copies the input over the cache. A copy cut short by a signal (a busy
/// machine) is tried again, so that only a real failure stops the run.
void CopyOrAbort(const std::string& from, const std::string& to)
{
    const std::filesystem::path folder = std::filesystem::path(to).parent_path();
    std::error_code error;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        error.clear();
        std::filesystem::create_directories(folder, error);
        if (!error)
            std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
        if (!error)
            return;
        if (error != std::errc::interrupted)
            break;
    }
    std::fprintf(stderr, "%s: %s\n", to.c_str(), error.message().c_str());
    std::abort();
}
#endif

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = TalvoFuzz::WriteInput(data, size, FUZZ_FILE);
    Talvo::DSoundManager& manager = Manager();
    if (manager.FUZZ_SOUND_READER(0, path))
        CheckSlot(manager, 0);
    manager.ReleaseSound(0);

#ifdef FUZZ_SOUND_CACHE
    // The same bytes as the cache of a sound whose sources are all missing:
    // only a cache that names no source, or an unreadable one, is refused.
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    Talvo::SetAppDataFolder(folder);
    const std::string cache = manager.GetCacheName("fuzz");
    CopyOrAbort(path, cache);
    if (manager.LoadSound(1u, "fuzz"))
        std::abort();
    manager.ReleaseSound(1);
#endif
    return 0;
}
