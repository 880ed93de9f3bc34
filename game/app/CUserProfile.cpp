/*
 * Holds one player's progress, derives trophy grades from it and moves it to and from a binary
 * record. Score, level, diamond and upgrade calls act on the mode in m_GameMode, so that must be
 * set before them, while SetNewGame and the saved-game calls take the mode as an argument.
 * GetTrophy compares TrophyCounter with TrophyThreshold, the same pair CTrophy uses for its texts.
 * SaveProfile and LoadProfile share RecordBody for the field order, and loading then forces the
 * mode, levels and difficulties into the ranges the other methods rely on.
 */
#include "game/app/CUserProfile.h"

#include "game/app/CProfileManager.h"
#include "talvoappframework/app/TalvoAppBase.h"
#include "talvoappframework/core/FolderFunctions.h"
#include "talvoappframework/core/TalvoAssert.h"

#include <algorithm>
#include <istream>
#include <ostream>

namespace Talvo {

namespace {

// These values index the per-mode arrays and m_GameMode is stored on file, so renumbering them
// would give saved data to another mode.
constexpr int kClassic = 0;
constexpr int kStrategy = 1;
constexpr int kSurvival = 2;

// Grade thresholds of the counted trophies; ids 0 and 6 are set by the
// level-complete screen and have none.
struct TrophyThresholds {
    int id;
    int grade1, grade2, grade3;
};
// Grades must rise from left to right, because GetTrophy stops at the first one not reached. An id
// left out here counts as having no counter.
constexpr TrophyThresholds kTrophyThresholds[] = {
    {1, 100, 400, 1000},
    {2, 15, 30, 74},
    {3, 10, 20, 40},
    {4, 10, 50, 100},
    {5, 1000000, 3000000, 5000000},
    {7, 100, 500, 1000},
};

// Writes integers low byte first whatever the machine's own order, and counts the bytes handed to
// the stream.
class RecordWriter {
public:
    explicit RecordWriter(std::ostream& out) : mOut(out) {}

    void Bytes(const void* data, size_t size)
    {
        mOut.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        mCount += static_cast<long long>(size);
    }
    void U8(uint8_t value) { Bytes(&value, 1); }
    void I16(int16_t value)
    {
        // Going through the unsigned type keeps the bit pattern of negative values: -2 becomes
        // 0xFFFE and is written as FE FF.
        const auto bits = static_cast<uint16_t>(value);
        const uint8_t bytes[2] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8)};
        Bytes(bytes, 2);
    }
    void I32(int32_t value)
    {
        const auto bits = static_cast<uint32_t>(value);
        const uint8_t bytes[4] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                                  static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
        Bytes(bytes, 4);
    }
    // mCount grows even when a write fails, so the stream's state decides: after a failure the
    // result is -1, not a plausible length.
    long long Count() const { return mOut ? mCount : -1; }

private:
    std::ostream& mOut;
    long long     mCount = 0;
};

// Counts only bytes actually read, so a short record shows in the total.
class RecordReader {
public:
    explicit RecordReader(std::istream& in) : mIn(in) {}

    bool Bytes(void* data, size_t size)
    {
        // After one short read every later read does nothing, so RecordBody can run to its end
        // without checking each field, and the fields not reached keep their former values.
        if (!mOk)
            return false;
        mIn.read(static_cast<char*>(data), static_cast<std::streamsize>(size));
        mCount += mIn.gcount();
        mOk = static_cast<size_t>(mIn.gcount()) == size;
        return mOk;
    }
    void U8(uint8_t* value) { Bytes(value, 1); }
    void I16(int16_t* value)
    {
        // Read into a local buffer first, so a value cut in half leaves the target unchanged.
        uint8_t bytes[2];
        if (Bytes(bytes, 2))
            *value = static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
    }
    void I32(int32_t* value)
    {
        uint8_t bytes[4];
        // Each byte is widened to unsigned before shifting, since a top byte of 0x80 or more
        // shifted by 24 would not fit a signed int.
        if (Bytes(bytes, 4))
            *value = static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                                          (static_cast<uint32_t>(bytes[2]) << 16) |
                                          (static_cast<uint32_t>(bytes[3]) << 24));
    }
    bool Ok() const { return mOk; }
    void Fail() { mOk = false; }
    long long Count() const { return mCount; }

private:
    std::istream& mIn;
    long long     mCount = 0;
    bool          mOk = true;
};

// The record's field order on file, shared by the writer and the reader so
// that the two cannot drift apart.
template <class Io, class Profile>
void RecordBody(Io& io, Profile& p)
{
    // The auto parameters let one body serve const fields when writing and mutable ones when
    // reading. Passing addresses also ties each field to its stored width: a field of another
    // integer type would not compile.
    auto i32 = [&io](auto& v) { io.I32(&v); };
    auto u8 = [&io](auto& v) { io.U8(&v); };
    // The record has no tags or field lengths, so this sequence and the array sizes are the file
    // format. Adding, removing or moving a field shifts everything after it in files already
    // saved.
    i32(p.m_ClassicLevel);
    i32(p.m_LevelsAvailable);
    i32(p.m_StrategyLevel);
    i32(p.m_SurvivalLevel);
    i32(p.m_GameMode);
    for (auto& v : p.m_SavedInGame)
        u8(v);
    u8(p.m_IsCurrent);
    for (auto& v : p.m_Difficulty)
        i32(v);
    // The two bytes of a slot lie side by side, slot after slot, one campaign after the other.
    for (auto& campaign : p.m_HouseUpgrades)
        for (auto& slot : campaign) {
            u8(slot.unlocked);
            u8(slot.state);
        }
    u8(p.m_ShowHowToPlay);
    for (auto& v : p.m_SurvivalRounds)
        i32(v);
    i32(p.m_LastSurvivalRounds);
    for (auto& v : p.m_GameScore)
        i32(v);
    for (auto& v : p.m_BonusLevel)
        u8(v);
    for (auto& campaign : p.m_BonusPowerups)
        for (auto& v : campaign)
            i32(v);
    u8(p.m_ShowBonusRoundHelp);
    u8(p.m_ShowStrategyHelp);
    u8(p.m_ShowAfterBonusHint);
    u8(p.m_SkillMasterUnlocked);
    u8(p.m_SkillMasterInfoShown);
    for (auto& campaign : p.m_Diamonds)
        for (auto& v : campaign)
            i32(v);
    i32(p.m_PowerupsUsed);
    i32(p.m_BonusRoundPowerups);
    i32(p.m_DiamondsGathered);
    io.I16(&p.m_ClassicTrophy);
    io.I16(&p.m_StrategyTrophy);
    i32(p.m_BestScore);
    i32(p.m_SessionRecord);
    for (auto& trophy : p.m_TrophyShown)
        for (auto& v : trophy)
            u8(v);
    u8(p.m_SurvivalUnlocked);
    u8(p.m_StrategyUnlocked);
    u8(p.m_StrategyUnlockShown);
    u8(p.m_SurvivalUnlockShown);
}

// The writer's face for RecordBody: it takes pointers like the reader.
class ConstWriter {
public:
    explicit ConstWriter(RecordWriter& w) : mW(w) {}
    void U8(const uint8_t* v) { mW.U8(*v); }
    void I16(const int16_t* v) { mW.I16(*v); }
    void I32(const int32_t* v) { mW.I32(*v); }

private:
    RecordWriter& mW;
};

} // namespace

// Entry 0 of each trophy starts as shown, because grade 0 is the unearned state and has no award
// to animate. LoadProfile overwrites these flags with the stored ones.
CUserProfile::CUserProfile()
{
    for (auto& trophy : m_TrophyShown)
        trophy[0] = 1;
}

int CUserProfile::GetGameLevel() const
{
    switch (m_GameMode) {
    case kClassic: return m_ClassicLevel;
    case kStrategy: return m_StrategyLevel;
    case kSurvival: return m_SurvivalLevel;
    default: return 0;
    }
}

int CUserProfile::GetGameScore() const
{
    return m_GameMode >= 0 && m_GameMode < 3 ? m_GameScore[m_GameMode] : 0;
}

void CUserProfile::SetGameScore(int score)
{
    // The best score spans all modes and never falls here, so a new game's low score replaces the
    // mode's score but leaves trophy 5's counter alone.
    if (score > m_BestScore)
        m_BestScore = score;
    if (m_GameMode >= 0 && m_GameMode < 3)
        m_GameScore[m_GameMode] = score;
}

void CUserProfile::SavedInGame(int theGameMode, bool inProgress)
{
    // The mode is used directly as an array index, so callers must pass 0 to 2.
    TALVO_ASSERT((theGameMode>=0)&&(theGameMode<3));
    m_SavedInGame[theGameMode] = inProgress ? 1 : 0;
}

bool CUserProfile::IsSavedInGame(int theGameMode) const
{
    TALVO_ASSERT((theGameMode>=0)&&(theGameMode<3));
    return m_SavedInGame[theGameMode] != 0;
}

// Adds the four counts to the campaign's running totals instead of replacing them; ZeroDiamonds
// starts the totals again. Survival mode keeps none, and m_DiamondsGathered, trophy 1's counter,
// is not touched.
void CUserProfile::SetDiamonds(const int counts[4])
{
    if (m_GameMode != kClassic && m_GameMode != kStrategy)
        return;
    for (int i = 0; i < 4; ++i)
        m_Diamonds[m_GameMode][i] += counts[i];
}

void CUserProfile::ZeroDiamonds()
{
    if (m_GameMode != kClassic && m_GameMode != kStrategy)
        return;
    for (int& count : m_Diamonds[m_GameMode])
        count = 0;
}

bool CUserProfile::HasActiveUpgrade() const
{
    if (m_GameMode != kClassic && m_GameMode != kStrategy)
        return false;
    // Looks for an unlocked slot whose state is not 1, which is how UnlockBonusItem leaves the
    // newest upgrade.
    for (const HouseUpgrade& slot : m_HouseUpgrades[m_GameMode])
        if (slot.unlocked != 0 && slot.state != 1)
            return true;
    return false;
}

int CUserProfile::TrophyCounter(int id) const
{
    switch (id) {
    case 1: return m_DiamondsGathered;
    case 2: return m_SessionRecord;
    // The trophy counts the best result on any single map, not the sum over maps.
    case 3: return *std::max_element(std::begin(m_SurvivalRounds), std::end(m_SurvivalRounds));
    case 4: return m_BonusRoundPowerups;
    case 5: return m_BestScore;
    case 7: return m_PowerupsUsed;
    default: return 0;
    }
}

// Gives 0 for an id without a counter and for a grade outside 1 to 3; GetTrophy uses the first
// case to recognise such ids.
int CUserProfile::TrophyThreshold(int id, int grade)
{
    for (const TrophyThresholds& t : kTrophyThresholds) {
        if (t.id != id)
            continue;
        switch (grade) {
        case 1: return t.grade1;
        case 2: return t.grade2;
        case 3: return t.grade3;
        default: return 0;
        }
    }
    return 0;
}

int CUserProfile::GetTrophy(int id) const
{
    // These two grades are stored, not computed.
    if (id == 0)
        return m_ClassicTrophy;
    if (id == 6)
        return m_StrategyTrophy;
    if (TrophyThreshold(id, 1) == 0)
        return 0;
    const int value = TrophyCounter(id);
    int grade = 0;
    // With 450 diamonds the loop passes 100 and 400, stops at 1000 and gives grade 2. The test for
    // grade 3 must come first: the threshold of a fourth grade is 0, which would let the count run
    // on.
    while (grade < 3 && value >= TrophyThreshold(id, grade + 1))
        ++grade;
    return grade;
}

void CUserProfile::SetGame(int level)
{
    // Levels count from 0, so kLevels itself means that the last one is behind the player.
    if (level > kLevels - 1)
        m_SkillMasterUnlocked = 1;
    if (m_GameMode == kClassic || m_GameMode == kStrategy) {
        if (level < 0)
            return;
        int32_t& stored = m_GameMode == kClassic ? m_ClassicLevel : m_StrategyLevel;
        // kLevels is accepted as the finished campaign; anything higher leaves the stored level as
        // it was. A lower level is stored too, so the player can go back.
        if (level <= kLevels)
            stored = level;
        // This is a number of levels, not an index: level 4 makes 5 available. It only grows,
        // stops at kLevels and is shared by both campaigns.
        if (level + 1 > m_LevelsAvailable && level + 1 <= kLevels)
            m_LevelsAvailable = level + 1;
    } else if (m_GameMode == kSurvival) {
        // A negative map would index outside the tables that read it.
        if (level >= 0 && level <= kLevels - 1)
            m_SurvivalLevel = level;
    }
    // Reads back the stored level, so a value refused above unlocks nothing by itself. Level 3
    // opens strategy and level 5 opens survival; neither flag is ever cleared here.
    const int current = GetGameLevel();
    if (current > 4)
        m_SurvivalUnlocked = 1;
    if (current > 2)
        m_StrategyUnlocked = 1;
}

void CUserProfile::SetRound(int level, int rounds)
{
    level = std::clamp(level, 0, kLevels - 1);
    // Keeps the best per map but the latest overall: with 12 stored, a game of 9 rounds leaves 12
    // and sets m_LastSurvivalRounds to 9.
    m_SurvivalRounds[level] = std::max(m_SurvivalRounds[level], rounds);
    m_LastSurvivalRounds = rounds;
}

// Resets only what belongs to a running game of this mode. Diamonds, difficulty, best results and
// trophy counters stay, and ZeroDiamonds is a separate call.
void CUserProfile::SetNewGame(int mode)
{
    switch (mode) {
    case kClassic:
    case kStrategy:
        (mode == kClassic ? m_ClassicLevel : m_StrategyLevel) = 0;
        for (HouseUpgrade& slot : m_HouseUpgrades[mode])
            slot = HouseUpgrade{};
        for (int& powerup : m_BonusPowerups[mode])
            powerup = 0;
        break;
    case kSurvival:
        m_SurvivalLevel = 0;
        m_LastSurvivalRounds = 0;
        break;
    default:
        // Leaves before the three array writes below, which need a mode of 0 to 2.
        return;
    }
    m_SavedInGame[mode] = 0;
    m_GameScore[mode] = 0;
    m_BonusLevel[mode] = 0;
}

bool CUserProfile::UnlockBonusItem(int level, int count)
{
    if (m_GameMode != kClassic && m_GameMode != kStrategy)
        return true;
    // Each full 15 levels stand for 6 upgrades, by integer division: level 17 with count 2 gives 1
    // * 6 + 2 = 8, so slots 0 to 7 are opened.
    int n = count + (level / 15) * 6;
    if (n > kUpgradeSlots) {
        if (gTalvoAppBase != nullptr)
            gTalvoAppBase->MsgBox("House upgrade " + std::to_string(n) + " for level " + std::to_string(level) +
                                      " is past the last of " + std::to_string(kUpgradeSlots) +
                                      " upgrades; it is ignored.",
                                  "Warning For Designer");
        // The cap applies whether or not the message could be shown, and keeps the loop below
        // inside the array.
        n = kUpgradeSlots;
    }
    HouseUpgrade* slots = m_HouseUpgrades[m_GameMode];
    // Every slot up to n is rewritten, including an earlier one still at state 0, so only the
    // newest of them is left at 0. Slots past n keep their values.
    for (int i = 0; i < n; ++i)
        slots[i] = HouseUpgrade{1, 1};
    // A count of 0 below level 15 gives n = 0, and slot -1 must not be written.
    if (n >= 1)
        slots[n - 1].state = 0;
    return true;
}

void CUserProfile::RemoveSaveFiles(unsigned gameMode, const std::string& dataPath) const
{
    TALVO_ASSERT(gameMode<3);
    static const char* const kFiles[3] = {"/Classic.dat", "/Strategy.dat", "/Survival.dat"};
    const std::string folder = CProfileManager::ProfileFolder(dataPath, m_UserName);
    // ProfileFolder gives an empty string for a refused name; without this test the path would be
    // just "/Classic.dat", at the root of the file system.
    if (!folder.empty())
        DeleteFile(folder + kFiles[gameMode]);
}

// Returns the number of bytes in the record, or -1 once the stream has failed.
long long CUserProfile::SaveProfile(std::ostream& out) const
{
    RecordWriter writer(out);
    // Cut to the limit LoadProfile accepts, since a longer name would make the record unreadable.
    // The stored length is the cut one and counts bytes.
    const size_t length = std::min<size_t>(m_UserName.size(), kMaxStoredNameBytes);
    writer.I32(static_cast<int32_t>(length));
    writer.Bytes(m_UserName.data(), length);
    ConstWriter face(writer);
    RecordBody(face, *this);
    return writer.Count();
}

// Returns the bytes read, not success: a short record shows only as a smaller total, and by then
// the name and the fields before the break may already be replaced.
long long CUserProfile::LoadProfile(std::istream& in)
{
    RecordReader reader(in);
    int32_t length = 0;
    reader.I32(&length);
    // The length is checked before it sizes the read into the fixed buffer. A bad one returns 4,
    // with the profile unchanged.
    if (!reader.Ok() || length < 0 || length > kMaxStoredNameBytes)
        return reader.Count();
    char name[kMaxStoredNameBytes];
    if (!reader.Bytes(name, static_cast<size_t>(length)))
        return reader.Count();
    // The buffer has no terminating zero, so the length has to be passed along.
    m_UserName.assign(name, static_cast<size_t>(length));
    RecordBody(reader, *this);
    // The accessors index their tables with these: a damaged or hostile
    // file must not reach past them.
    if (m_GameMode < 0 || m_GameMode > 2)
        m_GameMode = kClassic;
    for (int32_t& difficulty : m_Difficulty)
        difficulty = std::clamp(difficulty, 0, 3);
    // The same limits as in SetGame: a campaign may stand at kLevels when finished, while a
    // survival map must stay a valid index.
    m_ClassicLevel = std::clamp(m_ClassicLevel, 0, kLevels);
    m_StrategyLevel = std::clamp(m_StrategyLevel, 0, kLevels);
    m_SurvivalLevel = std::clamp(m_SurvivalLevel, 0, kLevels - 1);
    // At least one level is always open, even if the file says 0.
    m_LevelsAvailable = std::clamp(m_LevelsAvailable, 1, kLevels);
    return reader.Count();
}

} // namespace Talvo
