#pragma once
#include <string>
#include <vector>

namespace Talvo {

/// The one temporary name a file of the game is written under before it is
/// renamed into place: an interrupted save leaves at most one such file,
/// which the next save overwrites and the next start removes.
std::string TemporaryFileOf(const std::string& path);

/// Flushes the written temporary file to the disk and renames it over
/// path. False, with path untouched and the temporary file removed, when
/// either step fails.
bool CommitTemporaryFile(const std::string& temporary, const std::string& path);

/// Writes bytes to the temporary file of path, flushes it to the disk and
/// renames it over path, so a reader finds the old file or the new one,
/// never half of one. False, with the old file untouched and no temporary
/// file left, when any step fails.
bool WriteFileAtomically(const std::string& path, const std::string& bytes);

/// A write of one of the game's files that did not reach the disk.
struct FailedSave {
    std::string mPath;    // the file that keeps its older content, or stays missing
    std::string mReason;  // the system's words for the failure
};

/// Records a failed write for the application to tell the player; the
/// writers above record their own. Main thread only.
void RecordFailedSave(const std::string& path, int error);
/// The failed writes recorded since the last call, oldest first.
std::vector<FailedSave> TakeFailedSaves();

/// Removes the temporary files that saves cut short (a killed process, a
/// lost power) left directly in folder: the game's ".dat" files' own
/// temporary names, and the random ones earlier versions used.
void RemoveLeftoverTemporaryFiles(const std::string& folder);

} // namespace Talvo
