/*
 * Decodes and encodes little-endian integers in byte strings, counts temporary files, and lowers
 * the process's file-size limit for one scope. The limit's constructor saves the soft limit and
 * signal handler that its destructor puts back.
 */
#include "tests/game/app/RecordFiles.h"

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

namespace TalvoTest {

int32_t Int32At(const std::string& bytes, size_t offset)
{
    uint32_t value = 0;
    // Starts at the highest byte, so 2C 01 00 00 gives 300; at() throws if the field runs past the
    // end.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes.at(offset + static_cast<size_t>(i)));
    return static_cast<int32_t>(value);
}

int16_t Int16At(const std::string& bytes, size_t offset)
{
    const auto low = static_cast<unsigned char>(bytes.at(offset));
    const auto high = static_cast<unsigned char>(bytes.at(offset + 1));
    // Narrowing through uint16_t keeps the sign bit: FF FF becomes -1.
    return static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
}

std::string Int32Bytes(int32_t value)
{
    const auto bits = static_cast<uint32_t>(value);
    std::string out;
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((bits >> shift) & 0xFF));
    return out;
}

int CountTemporaryFiles(const std::string& folder)
{
    int count = 0;
    std::error_code error;
    // With the error code, a folder that cannot be opened counts as 0 instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (const std::string name = entry.path().filename().string();
            name.find(".tmp-") != std::string::npos || name.ends_with(".tmp"))
            ++count;
    return count;
}

ScopedFileSizeLimit::ScopedFileSizeLimit(long bytes)
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    mOldSoft = limit.rlim_cur;
    mOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // The hard limit stays untouched, so the destructor may raise the soft one again.
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

ScopedFileSizeLimit::~ScopedFileSizeLimit()
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(mOldSoft);
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, mOldHandler);
}

} // namespace TalvoTest
