// A saved game from raw bytes, resumed by a play field on a level of two
// paths. A file the play field resumes is attached to the paths, written
// again, and the written file must be resumed in its turn.
#include "game/engine/CManager.h"
#include "game/field/Board.h"
#include "tests/fuzz/FuzzFile.h"
#include "tests/fuzz/GameFuzzWorld.h"
#include "tests/fuzz/SavedGameWorld.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)TalvoFuzz::SavedGameWorld();
    std::filesystem::create_directories(TalvoFuzz::DataFolder() + "/Profiles/Fuzz");
    (void)TalvoFuzz::WriteInput(data, size, TalvoFuzz::kSavedGameFile);

    auto field = TalvoFuzz::NewSavedGameField();
    field->LoadGame(TalvoFuzz::kSavedGamePlayer);
    if (!field->mLoadedGame)
        return 0;
    field->GetLevelManager()->SetContinueGame();
    if (!field->SaveGame(TalvoFuzz::kSavedGamePlayer))
        std::abort();
    auto again = TalvoFuzz::NewSavedGameField();
    again->LoadGame(TalvoFuzz::kSavedGamePlayer);
    if (!again->mLoadedGame)
        std::abort();
    return 0;
}
