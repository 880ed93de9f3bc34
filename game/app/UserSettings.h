#pragma once
#include <string>

namespace Talvo {

class TalvoAppBase;

// The game's own copy of the framework's user settings, "Settings.dat"
// directly in the per-user data folder: eight little-endian values in 29
// bytes (music and effects volume in percent, muted, screen mode 1 for full
// screen, window x and y, custom cursors, and one byte for vertical sync).
// Read before the framework's start-up, which then lets the preferences
// store override each value it holds.

/// Applies the file's values to the application: 0; or -1 when the file
/// does not open or holds fewer than 29 bytes, and then only full screen is
/// set, as on a first run. Volumes are clamped to 0..100 and flags to 0 or 1.
int ReadUserSettings(TalvoAppBase* app, const std::string& dataPath);

/// Writes the application's values beside the file and renames it over: 0,
/// or -1 with the old file whole.
int SaveUserSettings(const TalvoAppBase* app, const std::string& dataPath);

} // namespace Talvo
