/*
 * Keeps the hi-score tables on disk and enters finished games into them. UpdateHiScore is the
 * whole round: it loads the table of the profile's mode into m_HiScores, inserts the entry, writes
 * the table back and empties the list. Classic and Strategy rank by score, Survival by rounds.
 * Loading appends, so the list must be empty beforehand.
 */
#include "game/app/HiScoreTables.h"

#include "game/app/AtomicFile.h"
#include "game/app/CUserProfile.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <sstream>

namespace Talvo {

const std::string HiScoreTables::kScrambleKey = "Kravella-HiScoreTable";

const char* HiScoreTables::FileName(int gameMode)
{
    switch (gameMode) {
    case 0: return "HiScoreC.dat";
    case 1: return "HiScoreSt.dat";
    case 2: return "HiScoreSu.dat";
    default: return nullptr;
    }
}

int HiScoreTables::SaveHiScore(const std::string& fileName)
{
    std::ostringstream out(std::ios::binary);
    int written = 0;
    for (auto it = m_HiScores.begin(); it != m_HiScores.end() && written < kEntries; ++it, ++written)
        it->SaveHiScore(&out, kScrambleKey);
    return WriteFileAtomically(PathOf(fileName), out.str()) ? 0 : -1;
}

int HiScoreTables::LoadHiScore(const std::string& fileName)
{
    std::ifstream in(PathOf(fileName), std::ios::binary);
    if (!in) {
        for (int k = 0; k < kEntries; ++k) {
            // Entry 0 gets 10000 to 10999 and entry 9 gets 1000 to 1999. The ranges do not
            // overlap, so the default table is already in the descending order Insert relies on.
            const int score = 10000 - 1000 * k + std::rand() % 1000;
            const int difficulty = std::rand() % 3;
            m_HiScores.emplace_back("Player " + std::to_string(k + 1), score, 0, difficulty);
        }
        SaveHiScore(fileName);
        return -1;
    }
    // Whole records only; the table keeps its ten entries with empty ones.
    int read = 0;
    for (; read < kEntries; ++read) {
        CHiScore entry;
        // A byte count that differs from the size for the name just read means a damaged or cut
        // record. After four whole ones, read stays 4 and six empty entries follow.
        if (entry.LoadHiScore(&in, kScrambleKey) != CHiScore::RecordSize(entry.m_Name.size()))
            break;
        m_HiScores.push_back(entry);
    }
    for (; read < kEntries; ++read)
        m_HiScores.emplace_back();
    return 0;
}

int HiScoreTables::UpdateHiScore(CUserProfile* profile)
{
    if (profile->GetGameScore() > kHighestScore)
        profile->SetGameScore(kHighestScore);
    const char* file = FileName(profile->GetGameMode());
    if (file == nullptr)
        return -1;
    LoadHiScore(file);
    const int position = profile->GetGameMode() == 2 ? UpdateSurvivalHiScore(*profile)
                                                     : UpdateClassicHiScore(*profile);
    SaveHiScore(file);
    // Left filled, the list would hold twenty entries after the next load.
    m_HiScores.clear();
    return position;
}

int HiScoreTables::UpdateClassicHiScore(const CUserProfile& profile)
{
    CHiScore entry(profile.GetProfileUserName(), profile.GetGameScore(), profile.GetGameLevel(),
                   profile.GetDifficult());
    return Insert(entry, &CHiScore::m_Score);
}

int HiScoreTables::UpdateSurvivalHiScore(const CUserProfile& profile)
{
    // A completed campaign gives level 75, one past the last element of m_SurvivalRounds, hence
    // the cut to 74.
    const int level = std::clamp(profile.GetGameLevel(), 0, CUserProfile::kLevels - 1);
    const int totalRounds =
        std::accumulate(std::begin(profile.m_SurvivalRounds), std::end(profile.m_SurvivalRounds), 0);
    CHiScore entry;
    entry.SetSurvivalHiScore(profile.GetProfileUserName(), profile.m_GameScore[2], level, totalRounds,
                             profile.m_SurvivalRounds[level]);
    return Insert(entry, &CHiScore::m_Rounds);
}

int HiScoreTables::Insert(const CHiScore& entry, int32_t CHiScore::*key)
{
    int position = 0;
    for (auto it = m_HiScores.begin(); it != m_HiScores.end(); ++it, ++position) {
        // Strictly less keeps ties below: 8000 entered into 9000, 8000, 7000 gets position 2.
        // Dropping the last entry restores the length.
        if ((*it).*key < entry.*key) {
            m_HiScores.insert(it, entry);
            m_HiScores.pop_back();
            return position;
        }
    }
    return -1;
}

} // namespace Talvo
