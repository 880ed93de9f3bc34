/*
 * Gives each fuzz process a private temporary folder, writes inputs into it, and checks names and
 * pixels that readers return. The folder is made on the first request, and its removal is
 * registered at the same moment. Failing to make it or to write an input aborts the process.
 */
#include "tests/fuzz/FuzzFile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace TalvoFuzz {

namespace {

// A plain array: the exit handler that removes the folder runs after static
// objects are destroyed.
char gFolder[] = "/tmp/talvo-fuzz-XXXXXX";

void RemoveFolder()
{
    // With an error_code, a failed removal is ignored instead of throwing from an exit handler.
    std::error_code ignored;
    std::filesystem::remove_all(gFolder, ignored);
}

const char* Folder()
{
    // The static initializer runs once; mkdtemp replaces the X characters inside gFolder itself.
    static const bool made = [] {
        if (mkdtemp(gFolder) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        std::atexit(RemoveFolder);
        return true;
    }();
    (void)made;
    return gFolder;
}

} // namespace

std::string TempFolder()
{
    return Folder();
}

std::string WriteInput(const uint8_t* data, size_t size, const char* fileName)
{
    const std::string path = std::string(Folder()) + "/" + fileName;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // fclose is checked too, because buffered bytes may fail to reach the file only then.
    // Sub-folders in fileName must already exist.
    if (file == nullptr || (size > 0 && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0) {
        std::perror(path.c_str());
        std::abort();
    }
    return path;
}

// Compares whole steps between separators: "a/../b" is refused, but "..x/b" passes.
bool StaysBelowFolder(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\')
        return false;
    size_t start = 0;
    for (;;) {
        const size_t end = name.find_first_of("/\\", start);
        if (name.substr(start, end == std::string::npos ? std::string::npos : end - start) == "..")
            return false;
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

uint32_t Checksum(const uint32_t* bits, size_t count)
{
    uint32_t sum = 0;
    // Order matters: pixels 1, 2 give 33, while 2, 1 give 63. Overflow wraps.
    for (size_t i = 0; i < count; ++i)
        sum = sum * 31 + bits[i];
    return sum;
}

} // namespace TalvoFuzz
