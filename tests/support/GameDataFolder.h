#pragma once
#include <string>

namespace TalvoTest {

/// What a small game data folder holds besides the groups "Init",
/// "TitleScreen" and "Game" of the resource table, each resource a tiny
/// image, sound or font made in code.
struct GameDataOptions {
    /// The logo list's lines, written as given ("" writes no list).
    std::string mLogoList = "splash/logo.png\n";
    /// One image of the group "Game" names a file that is not there.
    bool        mBreakGame = false;
    /// Written as "Data/BalansParams.txt" when not empty.
    std::string mBalanceParams;
};

/// Writes the folder: "properties/resources.xml", the images, sounds and
/// fonts it names, "splash/logo.png" and the logo list. False, with the
/// reason in *error, when a file could not be written.
bool WriteGameDataFolder(const std::string& folder, const GameDataOptions& options, std::string* error);

/// The number of resources the folder's group "Game" declares.
int GameGroupSize();

} // namespace TalvoTest
