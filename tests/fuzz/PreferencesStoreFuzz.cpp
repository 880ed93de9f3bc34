// The preferences store over one file per input: read, then written, erased
// and read back, each result checked against what was written and against a
// fresh parse of the file the writes left.
#include "talvoappframework/platform/PreferencesStore.h"

#include "tests/fuzz/FuzzFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace {

const char kKey[] = "Fuzz";
const char kPath[] = "SOFTWARE\\Fuzz";

// The store keeps its parse while the file's size and time stay the same;
// every input gets a time of its own so that each one is parsed.
void TouchUniquely(const std::string& path)
{
    static long tick = 0;
    ++tick;
    const timespec times[2] = {{1600000000 + tick / 1000000000, tick % 1000000000},
                               {1600000000 + tick / 1000000000, tick % 1000000000}};
    if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
        std::abort();
}

char gMemoryFolder[] = "/dev/shm/talvo-prefs-fuzz-XXXXXX";

void RemoveMemoryFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(gMemoryFolder, ignored);
}

/// Every write syncs the file to the disk; in a memory file system that
/// costs nothing, so the search runs some fifty times faster there.
std::string WriteStoreFile(const uint8_t* data, size_t size)
{
    static const bool inMemory = [] {
        if (mkdtemp(gMemoryFolder) == nullptr)
            return false;
        std::atexit(RemoveMemoryFolder);
        return true;
    }();
    if (!inMemory)
        return TalvoFuzz::WriteInput(data, size, "Fuzz.prefs");
    const std::string path = std::string(gMemoryFolder) + "/Fuzz.prefs";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || (size > 0 && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0)
        std::abort();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input = WriteStoreFile(data, size);
    static const bool configured = [&] {
        return setenv("XDG_CONFIG_HOME", input.substr(0, input.rfind('/')).c_str(), 1) == 0;
    }();
    if (!configured)
        std::abort();
    Talvo::PreferencesStore store(kKey);
    if (store.GetFilePath() != input)
        std::abort();
    TouchUniquely(input);

    // Names a small store file could hold, so that reads find values too.
    std::string text;
    int32_t integer = 0;
    bool boolean = false;
    uint8_t bytes[16];
    for (const char* keyPath : {"", "a", kPath}) {
        for (const char* name : {"", "a", "b", "Name"}) {
            store.ReadString(keyPath, name, &text);
            store.ReadInteger(keyPath, name, &integer);
            store.ReadBoolean(keyPath, name, &boolean);
            uint32_t length = sizeof bytes;
            if (store.ReadBinary(keyPath, name, bytes, &length) && length > sizeof bytes)
                std::abort();
        }
    }

    // A value taken from the input, written beside what the file holds.
    const std::string value(reinterpret_cast<const char*>(data), size < 64 ? size : 64);
    if (!store.WriteString(kPath, "Name", value) || !store.WriteInteger(kPath, "Count", 7) ||
        !store.EraseValue(kPath, "Count"))
        std::abort();
    if (!store.ReadString(kPath, "Name", &text) || text != value || store.ReadInteger(kPath, "Count", &integer))
        std::abort();

    // The same from the file alone.
    TouchUniquely(input);
    Talvo::PreferencesStore again(kKey);
    if (!again.ReadString(kPath, "Name", &text) || text != value || again.ReadInteger(kPath, "Count", &integer))
        std::abort();
    return 0;
}
