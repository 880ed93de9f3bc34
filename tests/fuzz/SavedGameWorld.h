#pragma once
#include "game/field/Board.h"

#include <memory>

// The saved game's readers need a level to hold a file against: a level of
// two straight paths ("Levels/Level1Set.txt"), resource groups that always
// load, and the player "Fuzz" in Classic at level index 0 with a game in
// progress.
namespace TalvoFuzz {

/// The player's Classic saved game, relative to the data folder.
constexpr const char* kSavedGameFile = "Profiles/Fuzz/Classic.dat";
constexpr const char* kSavedGamePlayer = "Fuzz";

/// Made on first use, kept for the process; sets the profile again each call.
Talvo::GameApp& SavedGameWorld();

/// A play field with its controller, launcher and aim, as it stands just
/// before it loads its level.
std::unique_ptr<Talvo::Board> NewSavedGameField();

} // namespace TalvoFuzz
