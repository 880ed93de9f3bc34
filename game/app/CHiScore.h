#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>

namespace Talvo {

/// One entry of a hi-score table. Classic and Strategy rank by m_Score;
/// Survival ranks by m_Rounds and keeps the player's total of best rounds
/// in m_Difficulty, from which its rank title comes.
class CHiScore {
public:
    /// The longest name the reader takes.
    static constexpr int kMaxNameBytes = 99;

    CHiScore() = default;
    CHiScore(const std::string& name, int score, int level, int difficulty);

    void SetClassicHiScore(const std::string& name, int score, int level, int difficulty);
    void SetSurvivalHiScore(const std::string& name, int score, int level, int difficulty, int rounds);

    /// Writes the entry's record (the name scrambled with key, cut to 99
    /// bytes); the number of bytes written, 20 + the name's length.
    int SaveHiScore(std::ostream* stream, const std::string& key) const;
    /// Reads a record into the entry; the number of bytes read. A record
    /// cut short or with a name length outside 0..99 reads fewer than
    /// RecordSize() of its name and leaves the entry as it was.
    int LoadHiScore(std::istream* stream, const std::string& key);
    static int RecordSize(size_t nameBytes) { return 20 + static_cast<int>(nameBytes); }

    /// Exclusive or of byte i with key byte i mod the key's length: the
    /// same call scrambles and unscrambles. An empty key changes nothing.
    static std::string Scramble(const std::string& text, const std::string& key);

    std::string m_Name;
    int32_t     m_Score = 0;
    int32_t     m_Level = 0;
    int32_t     m_Difficulty = 0;
    int32_t     m_Rounds = 0;
};

} // namespace Talvo
