#pragma once
#include "game/app/CHiScore.h"  // m_HiScores holds them by value

#include <list>
#include <string>

namespace Talvo {

class CUserProfile;

/// The three hi-score tables of ten entries, one file each in the profiles
/// folder, and the one list every table passes through: loaded into
/// m_HiScores, updated or shown, written back, and the list emptied. The
/// application object derives from it and sets the folder at start.
class HiScoreTables {
public:
    static constexpr int kEntries = 10;
    static constexpr int kHighestScore = 9999999;
    /// The names' scramble key: part of the files' format, not a secret.
    static const std::string kScrambleKey;

    /// The table file of a game mode (0 Classic, 1 Strategy, 2 Survival);
    /// null for any other mode.
    static const char* FileName(int gameMode);

    /// Writes the first ten entries beside the file and renames it over: 0,
    /// or -1 with the old file whole when it cannot be written.
    int SaveHiScore(const std::string& fileName);
    /// Appends ten entries: the file's whole records, then empty entries for
    /// any it lacks; or, when the file does not open, the default table,
    /// which is written at once (-1 then, else 0).
    int LoadHiScore(const std::string& fileName);
    /// Enters the profile into the table of its mode and writes the table
    /// back; the new entry's position from 0, or -1. A score above 9999999
    /// is first cut to it in the profile.
    int UpdateHiScore(CUserProfile* profile);
    /// Insert the profile into the loaded table, ties below: the position,
    /// or -1 with the table unchanged.
    int UpdateClassicHiScore(const CUserProfile& profile);
    int UpdateSurvivalHiScore(const CUserProfile& profile);

    std::list<CHiScore> m_HiScores;
    std::string         m_HiScoreFolder;  // the "/Profiles" folder, no trailing separator

private:
    std::string PathOf(const std::string& fileName) const { return m_HiScoreFolder + "/" + fileName; }
    int         Insert(const CHiScore& entry, int32_t CHiScore::*key);
};

} // namespace Talvo
