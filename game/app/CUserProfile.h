#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>

namespace Talvo {

/// One player's persistent record: name, mode, the level, difficulty, score
/// and flags of each mode, house upgrades, Survival rounds, trophy counters,
/// help flags and unlock notices. A plain value, copied freely; the screens
/// change the application's current copy and store it through the profile
/// manager. Modes: 0 Classic, 1 Strategy, 2 Survival; difficulties 0 Easy ..
/// 3 Skill Master; campaign levels 0..74, 75 meaning completed.
class CUserProfile {
public:
    struct HouseUpgrade {
        uint8_t unlocked = 0;
        uint8_t state = 0;  // 0 new (not yet presented), 1 presented
    };

    static constexpr int kLevels = 75;
    static constexpr int kUpgradeSlots = 30;
    static constexpr int kTrophies = 8;
    /// The longest name the profiles file reads back.
    static constexpr int kMaxStoredNameBytes = 99;

    CUserProfile();

    int  GetGameMode() const { return m_GameMode; }
    void SetGameMode(int mode) { m_GameMode = mode; }
    int  GetDifficult() const { return m_Difficulty[m_GameMode]; }
    int  GetDifficult(int mode) const { return m_Difficulty[mode]; }
    void SetDifficult(int difficulty) { m_Difficulty[m_GameMode] = difficulty; }
    bool GetBonusLvl() const { return m_BonusLevel[m_GameMode] != 0; }
    void SetBonusLvl(bool bonus) { m_BonusLevel[m_GameMode] = bonus ? 1 : 0; }

    int GetGameLevel() const;
    int GetClassicGame() const { return m_ClassicLevel; }
    int GetStrategyGame() const { return m_StrategyLevel; }
    int GetSurvivalGame() const { return m_SurvivalLevel; }
    int GetGameScore() const;
    /// Raises the best score, then stores the score under the current mode.
    void SetGameScore(int score);

    std::string GetProfileUserName() const { return m_UserName; }
    void        SetUserName(const std::string& name) { m_UserName = name; }

    /// Both stop the program for a mode outside 0..2.
    void SavedInGame(int theGameMode, bool inProgress);
    bool IsSavedInGame(int theGameMode) const;

    /// Campaigns only: adds the four gem counts to the current campaign's.
    void SetDiamonds(const int counts[4]);
    void ZeroDiamonds();
    /// Campaigns only: an unlocked upgrade of the current campaign not yet presented.
    bool HasActiveUpgrade() const;
    /// Grade 0..3 of trophy id (0..7; any other id grades 0).
    int GetTrophy(int id) const;
    /// The counter that grades a counted trophy (ids 1..5 and 7); 0 for the
    /// others. Id 3 counts the best Survival rounds of any map.
    int TrophyCounter(int id) const;
    /// The counter a counted trophy needs for grade 1..3; 0 for an id that
    /// has none (0 and 6 are graded by the level-complete screen) or another grade.
    static int TrophyThreshold(int id, int grade);

    /// Stores a new level for the current mode and unlocks what it earns.
    void SetGame(int level);
    /// The result of a Survival game on map level.
    void SetRound(int level, int rounds);
    /// Resets one mode's progress (0..2; any other mode does nothing).
    void SetNewGame(int mode);
    /// Unlocks the current campaign's house upgrades up to a won level; the
    /// last one unlocked is left new. Always true.
    bool UnlockBonusItem(int level, int count);

    /// Deletes this player's saved game of a mode (below 3, else the program
    /// stops) from the player's folder under dataPath + "/Profiles". A
    /// missing file, or a name that makes no safe folder, is no error.
    void RemoveSaveFiles(unsigned gameMode, const std::string& dataPath) const;

    /// The profiles file's record at the stream's position; the number of
    /// bytes written. A name longer than the reader takes is cut to fit.
    long long SaveProfile(std::ostream& out) const;
    /// Reads a record back; the number of bytes read. A record whose name
    /// length is outside 0..99, or that ends early, gives fewer bytes than
    /// RecordSize() of the name read and must not be used. The mode, the
    /// difficulties and the levels are clamped to their ranges.
    long long LoadProfile(std::istream& in);
    /// The bytes of a whole record for a name of nameBytes bytes.
    static long long RecordSize(size_t nameBytes) { return 601 + static_cast<long long>(nameBytes); }

    // Public: the screens read and write these directly.
    uint8_t      m_IsCurrent = 0;
    int32_t      m_LevelsAvailable = 1;
    uint8_t      m_ShowHowToPlay = 1;
    uint8_t      m_ShowBonusRoundHelp = 1;
    uint8_t      m_ShowStrategyHelp = 1;
    uint8_t      m_ShowAfterBonusHint = 1;
    uint8_t      m_SkillMasterUnlocked = 0;
    uint8_t      m_SkillMasterInfoShown = 0;
    HouseUpgrade m_HouseUpgrades[2][kUpgradeSlots] = {};
    int32_t      m_SurvivalRounds[kLevels] = {};
    int32_t      m_LastSurvivalRounds = 0;
    int32_t      m_GameScore[3] = {};
    uint8_t      m_BonusLevel[3] = {};
    int32_t      m_BonusPowerups[2][3] = {};
    int32_t      m_PowerupsUsed = 0;
    int32_t      m_BonusRoundPowerups = 0;
    int32_t      m_DiamondsGathered = 0;
    int16_t      m_ClassicTrophy = 0;
    int16_t      m_StrategyTrophy = 0;
    int32_t      m_BestScore = 0;
    int32_t      m_SessionRecord = 0;
    uint8_t      m_TrophyShown[kTrophies][4] = {};
    uint8_t      m_StrategyUnlocked = 0;
    uint8_t      m_StrategyUnlockShown = 0;
    uint8_t      m_SurvivalUnlocked = 0;
    uint8_t      m_SurvivalUnlockShown = 0;
    int32_t      m_Diamonds[2][4] = {};
    int32_t      m_Difficulty[3] = {};
    int32_t      m_ClassicLevel = 0;
    int32_t      m_SurvivalLevel = 0;
    int32_t      m_StrategyLevel = 0;
    int32_t      m_GameMode = 0;
    std::string  m_UserName;
    uint8_t      m_SavedInGame[3] = {};
};

} // namespace Talvo
