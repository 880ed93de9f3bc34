#pragma once
#include <cstdint>
#include <string>

namespace TalvoTest {

/// Little-endian fields of a stored record.
int32_t Int32At(const std::string& bytes, size_t offset);
int16_t Int16At(const std::string& bytes, size_t offset);
std::string Int32Bytes(int32_t value);

/// The "*.tmp" and "*.tmp-*" files in a folder: writes that were not cleaned up.
int CountTemporaryFiles(const std::string& folder);

/// While it lives, files of this process cannot grow past `bytes`: a write
/// past the limit fails (EFBIG) instead of raising a signal. Root ignores
/// permissions, so this is how a test makes a write fail halfway.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(long bytes);
    ~ScopedFileSizeLimit();
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    unsigned long long mOldSoft;
    void (*mOldHandler)(int);
};

} // namespace TalvoTest
