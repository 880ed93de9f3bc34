#pragma once
#include <string>

namespace Talvo {

// Path strings. A separator is a slash or a backslash; designer data uses
// backslashes, the host slashes.

/// The text after the last separator; with noExtension, without its last
/// "." and what follows (only a "." after that separator counts).
std::string GetFileName(const std::string& path, bool noExtension = false);

/// The text before the last separator, with it when keepSlash; empty when none.
std::string GetFileDir(const std::string& path, bool keepSlash = false);

/// Drops one trailing separator, if there is one.
std::string RemoveTrailingSlash(const std::string& path);

/// relPath resolved against the folder dir. Only leading "." and ".."
/// components are resolved; the rest of relPath is copied as it is. All
/// separators of the result become backslashes if either argument holds
/// one, else slashes. A drive-letter relPath comes back unchanged.
std::string GetPathFrom(const std::string& relPath, const std::string& dir);

/// The folder for per-user data: start-up sets it to the user's
/// application-data folder + "/" + company + "/" + product + "/".
extern std::string gAppDataFolder;

/// Stores path in gAppDataFolder, with a slash appended when it is not
/// empty and does not end in a separator.
void SetAppDataFolder(const std::string& path);
std::string GetAppDataFolder();

/// The user's application-data folder: $XDG_DATA_HOME, or ~/.local/share
/// when that is unset or empty. No trailing slash.
std::string GetUserAppDataFolder();

/// Whether the host is one of the old consumer systems: never.
bool CheckFor98Mill();

} // namespace Talvo
