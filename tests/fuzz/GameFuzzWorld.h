#pragma once
#include "game/app/GameApp.h"

#include <string>

// What the game's readers need around them: the game application (gGameApp,
// with a message box that answers at once and shows nothing) and a resource
// and data folder, the fuzz process's temporary folder, with the game's
// "Data", "Levels", "Paths" and "Profiles" folders in it.
namespace TalvoFuzz {

/// Made on first use, kept for the process.
Talvo::GameApp& GameWorld();

/// The data folder (the resource folder is the same, with a separator).
std::string DataFolder();

/// Empties a folder of the data folder, so that files a reader renames or
/// writes do not pile up from run to run.
void ResetFolder(const char* name);

} // namespace TalvoFuzz
