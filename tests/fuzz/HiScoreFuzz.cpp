// A hi-score table file from raw bytes. A table read always has ten
// entries; it is written back, read again and compared, and a Classic and a
// Survival entry are put into it.
#include "game/app/CUserProfile.h"
#include "game/app/HiScoreTables.h"

#include "tests/fuzz/FuzzFile.h"
#include "tests/fuzz/GameFuzzWorld.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

namespace {

std::string Records(const Talvo::HiScoreTables& tables)
{
    std::ostringstream out(std::ios::binary);
    for (const Talvo::CHiScore& entry : tables.m_HiScores)
        entry.SaveHiScore(&out, Talvo::HiScoreTables::kScrambleKey);
    return out.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)TalvoFuzz::GameWorld();
    TalvoFuzz::ResetFolder("Profiles");
    (void)TalvoFuzz::WriteInput(data, size, "Profiles/HiScoreC.dat");

    Talvo::HiScoreTables tables;
    tables.m_HiScoreFolder = TalvoFuzz::DataFolder() + "/Profiles";
    if (tables.LoadHiScore("HiScoreC.dat") != 0 || tables.m_HiScores.size() != Talvo::HiScoreTables::kEntries)
        std::abort();
    const std::string first = Records(tables);
    if (tables.SaveHiScore("HiScoreSu.dat") != 0)
        std::abort();
    tables.m_HiScores.clear();
    if (tables.LoadHiScore("HiScoreSu.dat") != 0 || Records(tables) != first)
        std::abort();

    // A player whose numbers come from the input's first bytes.
    int32_t numbers[2] = {};
    std::memcpy(numbers, data, std::min(size, sizeof numbers));
    Talvo::CUserProfile player;
    player.SetUserName("Fuzz");
    player.SetGameScore(numbers[0]);
    player.m_SurvivalRounds[0] = numbers[1];
    const int classic = tables.UpdateClassicHiScore(player);
    const int survival = tables.UpdateSurvivalHiScore(player);
    if (classic < -1 || classic >= Talvo::HiScoreTables::kEntries || survival < -1 ||
        survival >= Talvo::HiScoreTables::kEntries || tables.m_HiScores.size() != Talvo::HiScoreTables::kEntries)
        std::abort();
    return 0;
}
