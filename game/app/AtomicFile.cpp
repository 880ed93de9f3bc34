/*
 * Replaces files whole: new content goes to a sibling with a fixed suffix, is flushed, and only
 * then takes over the real name. WriteFileAtomically fills the sibling and hands it to
 * CommitTemporaryFile, which makes the swap. Failures collect in one static list until
 * TakeFailedSaves empties it.
 */
#include "game/app/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace Talvo {

namespace {

constexpr const char* kTemporarySuffix = ".tmp";
/// Earlier versions wrote "<file>.tmp-" followed by six random characters.
constexpr size_t kRandomPartLength = 6;

bool EndsWith(const std::string& text, const std::string& end)
{
    // The size test comes first because the subtraction would wrap round for a text shorter than
    // end.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool IsLeftoverName(const std::string& name)
{
    if (EndsWith(name, std::string(".dat") + kTemporarySuffix))
        return true;
    const std::string randomMark = std::string(".dat") + kTemporarySuffix + "-";
    const size_t mark = name.rfind(randomMark);
    // The length must match exactly: in "a.dat.tmp-Ab12Cd" the mark is at 1, and 1 + 9 + 6 = 16 is
    // the whole name.
    return mark != std::string::npos && mark > 0 && name.size() == mark + randomMark.size() + kRandomPartLength;
}

std::vector<FailedSave>& FailedSaves()
{
    static std::vector<FailedSave> failed;
    return failed;
}

} // namespace

void RecordFailedSave(const std::string& path, int error)
{
    // An error of 0 has no system message, so it gets fixed words.
    FailedSaves().push_back({path, error != 0 ? std::strerror(error) : "the data did not reach the disk"});
}

std::vector<FailedSave> TakeFailedSaves()
{
    std::vector<FailedSave> taken;
    taken.swap(FailedSaves());
    return taken;
}

std::string TemporaryFileOf(const std::string& path)
{
    return path + kTemporarySuffix;
}

bool CommitTemporaryFile(const std::string& temporary, const std::string& path)
{
    bool done = false;
    const int fd = ::open(temporary.c_str(), O_RDONLY | O_NOFOLLOW);
    if (fd >= 0) {
        const bool synced = ::fsync(fd) == 0;
        // The close stands first so that the descriptor is released even after a failed flush. The
        // rename comes last: done before the flush, a power loss could leave path naming
        // incomplete data.
        done = ::close(fd) == 0 && synced && std::rename(temporary.c_str(), path.c_str()) == 0;
    }
    if (!done) {
        RecordFailedSave(path, errno);
        std::remove(temporary.c_str());
    }
    return done;
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes)
{
    const std::string temporary = TemporaryFileOf(path);
    // Never through a link planted at the temporary name.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        RecordFailedSave(path, errno);
        return false;
    }
    bool written = true;
    for (size_t done = 0; written && done < bytes.size();) {
        // A write may take fewer bytes than offered: if 4096 of 10000 go out, the next round
        // offers 5904 from offset 4096.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        written = n > 0;
        if (written)
            done += static_cast<size_t>(n);
    }
    written = ::close(fd) == 0 && written;
    if (!written) {
        RecordFailedSave(path, errno);
        std::remove(temporary.c_str());
        return false;
    }
    // The commit records its own failure, so one failed save gives one entry.
    return CommitTemporaryFile(temporary, path);
}

void RemoveLeftoverTemporaryFiles(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // Names are gathered first, so the folder does not change while the iterator walks it.
    std::vector<fs::path> leftovers;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // A link is removed, never followed; a folder of that name is no leftover of ours.
        if (IsLeftoverName(it->path().filename().string()) && !fs::is_directory(fs::symlink_status(it->path(), error)))
            leftovers.push_back(it->path());
    }
    for (const fs::path& leftover : leftovers)
        fs::remove(leftover, error);
}

} // namespace Talvo
