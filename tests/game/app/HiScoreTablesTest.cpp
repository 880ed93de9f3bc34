/*
 * Checks the three hi-score tables through the files they leave on disk. Tests write a table
 * record by record, let HiScoreTables update or load it, and read the result back through a second
 * load or as raw bytes. Each test has its own temporary folder and a fixed random seed, so the
 * randomly drawn default table can be worked out again. UpdateHiScore empties the list when it is
 * done, so a test has to call LoadHiScore before it looks at m_HiScores.
 */
#include "game/app/HiScoreTables.h"

#include "game/app/CUserProfile.h"
#include "tests/game/app/RecordFiles.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

namespace {

using Talvo::CHiScore;
using Talvo::CUserProfile;
using Talvo::HiScoreTables;
using TalvoTest::Int32At;
using TalvoTest::Int32Bytes;
using TalvoTest::ReadFile;
using TalvoTest::WriteFile;

// Uses the same key as the tables do, so the bytes can be compared with a file they wrote or be
// given to them as one.
std::string RecordOf(const CHiScore& entry)
{
    std::ostringstream out;
    entry.SaveHiScore(&out, HiScoreTables::kScrambleKey);
    return out.str();
}

class HiScoreTablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mTables.m_HiScoreFolder = TalvoTest::MakeTempDir("hiscores");
        // The default table draws from std::rand, and the fixed seed lets a test repeat those
        // draws.
        std::srand(7);
    }

    std::string File(const char* name) const { return mTables.m_HiScoreFolder + "/" + name; }

    /// A Classic table of the given scores, best first, written as the file.
    void WriteTable(const char* name, const std::vector<int>& scores)
    {
        std::string bytes;
        // The entries are named E0, E1 and so on. The scores are written in the order given, so
        // the caller must pass them from best to worst.
        for (size_t i = 0; i < scores.size(); ++i)
            bytes += RecordOf(CHiScore("E" + std::to_string(i), scores[i], 0, 0));
        ASSERT_TRUE(WriteFile(File(name), bytes));
    }

    std::vector<int> Scores() const
    {
        std::vector<int> scores;
        for (const CHiScore& e : mTables.m_HiScores)
            scores.push_back(e.m_Score);
        return scores;
    }

    CUserProfile Player(int mode, int score)
    {
        CUserProfile p;
        p.SetUserName("Ann");
        p.SetGameMode(mode);
        // The score goes straight into the array and not through a setter, so a value above the
        // limit reaches UpdateHiScore as it was given. The mode is used as the index here and must
        // be one the array has.
        p.m_GameScore[mode] = score;
        return p;
    }

    HiScoreTables mTables;
};

TEST_F(HiScoreTablesTest, MissingFileGivesTheDefaultTableAndWritesIt)
{
    // The result is -1 because no file was there, yet the list is filled and can be used.
    EXPECT_EQ(mTables.LoadHiScore("HiScoreC.dat"), -1);
    ASSERT_EQ(mTables.m_HiScores.size(), 10u);
    int k = 0;
    std::string expectedFile;
    for (const CHiScore& e : mTables.m_HiScores) {
        EXPECT_EQ(e.m_Name, "Player " + std::to_string(k + 1));
        // Entry k lies between 10000 - 1000 * k and 999 above that, so the bands never overlap and
        // the table is in order whatever is drawn. The last entry, k = 9, gets 1000 to 1999.
        EXPECT_GE(e.m_Score, 10000 - 1000 * k);
        EXPECT_LE(e.m_Score, 10999 - 1000 * k);
        EXPECT_EQ(e.m_Level, 0);
        EXPECT_GE(e.m_Difficulty, 0);
        EXPECT_LE(e.m_Difficulty, 2);
        EXPECT_EQ(e.m_Rounds, 0);
        expectedFile += RecordOf(e);
        ++k;
    }
    EXPECT_EQ(ReadFile(File("HiScoreC.dat")), expectedFile);

    // The score is drawn before the difficulty.
    std::srand(7);
    // Seeding with SetUp's 7 again replays the sequence, and the first entry took its first two
    // numbers.
    const int firstScore = 10000 + std::rand() % 1000;
    const int firstDifficulty = std::rand() % 3;
    EXPECT_EQ(mTables.m_HiScores.front().m_Score, firstScore);
    EXPECT_EQ(mTables.m_HiScores.front().m_Difficulty, firstDifficulty);

    // The list is emptied so that the ten entries below can only come from the file.
    mTables.m_HiScores.clear();
    EXPECT_EQ(mTables.LoadHiScore("HiScoreC.dat"), 0);
    EXPECT_EQ(mTables.m_HiScores.size(), 10u);
    EXPECT_EQ(mTables.m_HiScores.back().m_Name, "Player 10");
}

TEST_F(HiScoreTablesTest, FirstUpdateWritesTheDefaultsThenEntersThePlayer)
{
    CUserProfile p = Player(0, 2500);
    const int position = mTables.UpdateHiScore(&p);
    EXPECT_TRUE(mTables.m_HiScores.empty()) << "the list is emptied after use";
    mTables.LoadHiScore("HiScoreC.dat");
    std::vector<CHiScore> table(mTables.m_HiScores.begin(), mTables.m_HiScores.end());
    // The ninth default lies between 2000 and 2999 and the tenth between 1000 and 1999. A score of
    // 2500 therefore always beats the tenth, and takes index 8 or 9 depending on what was drawn
    // for the ninth.
    ASSERT_TRUE(position == 8 || position == 9) << position;
    EXPECT_EQ(table[static_cast<size_t>(position)].m_Name, "Ann");
    EXPECT_EQ(table[static_cast<size_t>(position)].m_Score, 2500);
    EXPECT_EQ(table[8].m_Name, position == 8 ? "Ann" : "Player 9");
    EXPECT_EQ(table[9].m_Name, position == 8 ? "Player 9" : "Ann");
}

TEST_F(HiScoreTablesTest, LowScoreDoesNotEnterButTheTableIsWrittenBack)
{
    // The lowest default score possible is 1000, so 900 stays out whatever was drawn.
    CUserProfile p = Player(0, 900);
    EXPECT_EQ(mTables.UpdateHiScore(&p), -1);
    mTables.LoadHiScore("HiScoreC.dat");
    EXPECT_EQ(mTables.m_HiScores.back().m_Name, "Player 10");
}

struct InsertCase {
    const char* name;
    int score;
    // The index counts from 0 at the top; -1 means that the score did not enter.
    int position;
    std::vector<int> after;
};
// Ten entries make a full table, so each score that enters pushes the last one out.
const std::vector<int> kTable = {900, 800, 700, 600, 500, 400, 300, 200, 100, 50};
// A new entry goes below those with an equal score. With 700, the entries 900, 800 and 700 stay
// above it, which gives index 3, and 50 drops off. For the same reason 50 finds no place, while 51
// takes the last one.
const InsertCase kInsertCases[] = {
    {"AboveAllGoesToTheTop", 1000, 0, {1000, 900, 800, 700, 600, 500, 400, 300, 200, 100}},
    {"TieGoesBelow", 700, 3, {900, 800, 700, 700, 600, 500, 400, 300, 200, 100}},
    {"JustAboveTheLast", 51, 9, {900, 800, 700, 600, 500, 400, 300, 200, 100, 51}},
    {"EqualToTheLastStaysOut", 50, -1, {900, 800, 700, 600, 500, 400, 300, 200, 100, 50}},
};

class HiScoreInsertTest : public HiScoreTablesTest, public ::testing::WithParamInterface<InsertCase> {};

TEST_P(HiScoreInsertTest, EntersAtItsPlace)
{
    const InsertCase& c = GetParam();
    WriteTable("HiScoreC.dat", kTable);
    const std::string before = ReadFile(File("HiScoreC.dat"));
    CUserProfile p = Player(0, c.score);
    EXPECT_EQ(mTables.UpdateHiScore(&p), c.position);
    mTables.LoadHiScore("HiScoreC.dat");
    // The whole list is compared, so a lost neighbour or an eleventh entry would show as well.
    EXPECT_EQ(Scores(), c.after);
    if (c.position < 0) {
        EXPECT_EQ(ReadFile(File("HiScoreC.dat")), before) << "rewritten unchanged";
    }
}

INSTANTIATE_TEST_SUITE_P(HiScoreTables, HiScoreInsertTest, ::testing::ValuesIn(kInsertCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(HiScoreTablesTest, ScoreAbove9999999IsClampedInTheProfileFirst)
{
    WriteTable("HiScoreC.dat", kTable);
    CUserProfile p = Player(0, 12345678);
    EXPECT_EQ(mTables.UpdateHiScore(&p), 0);
    // The profile itself is changed and not only the table entry, so the player's score and the
    // table agree.
    EXPECT_EQ(p.GetGameScore(), 9999999);
    mTables.LoadHiScore("HiScoreC.dat");
    EXPECT_EQ(mTables.m_HiScores.front().m_Score, 9999999);
}

TEST_F(HiScoreTablesTest, StrategyEntryCarriesStrategyLevelAndDifficulty)
{
    WriteTable("HiScoreSt.dat", kTable);
    CUserProfile p = Player(1, 750);
    // The two modes get different difficulties and levels, so an entry filled from the Classic
    // values would be noticed.
    p.m_Difficulty[0] = 1;
    p.m_Difficulty[1] = 3;
    p.m_ClassicLevel = 5;
    p.m_StrategyLevel = 40;
    EXPECT_EQ(mTables.UpdateHiScore(&p), 2);
    mTables.LoadHiScore("HiScoreSt.dat");
    // A score of 750 fits between 800 and 700, which is index 2.
    const CHiScore& e = *std::next(mTables.m_HiScores.begin(), 2);
    EXPECT_EQ(e.m_Difficulty, 3);
    EXPECT_EQ(e.m_Level, 40);
    EXPECT_EQ(e.m_Rounds, 0);
    // Updating the Strategy table must not create the Classic file as a side effect.
    EXPECT_FALSE(std::filesystem::exists(File("HiScoreC.dat")));
}

TEST_F(HiScoreTablesTest, SurvivalRanksByTheBestRoundsOfTheMap)
{
    std::string bytes;
    for (int i = 0; i < 10; ++i) {
        CHiScore e;
        e.SetSurvivalHiScore("S" + std::to_string(i), 0, 0, 0, 20 - i);  // rounds 20 down to 11
        bytes += RecordOf(e);
    }
    WriteFile(File("HiScoreSu.dat"), bytes);

    CUserProfile p = Player(2, 4321);
    p.m_SurvivalLevel = 12;
    // The last entry has 11 rounds, so 10 on the current map is too few. The 500 on map 3 would
    // win if the rounds of other maps counted.
    p.m_SurvivalRounds[12] = 10;
    p.m_SurvivalRounds[3] = 500;  // many rounds in all, but not on this map
    EXPECT_EQ(mTables.UpdateHiScore(&p), -1);

    p.m_SurvivalRounds[12] = 15;
    // The entries of 20, 19, 18, 17, 16 and 15 rounds fill indexes 0 to 5, and an equal count goes
    // below, which gives index 6.
    EXPECT_EQ(mTables.UpdateHiScore(&p), 6) << "below the entry of 15 rounds";
    mTables.LoadHiScore("HiScoreSu.dat");
    const CHiScore& e = *std::next(mTables.m_HiScores.begin(), 6);
    EXPECT_EQ(e.m_Name, "Ann");
    EXPECT_EQ(e.m_Rounds, 15);
    EXPECT_EQ(e.m_Level, 12);
    EXPECT_EQ(e.m_Score, 4321);
    // In a Survival entry this field holds a sum and no difficulty: 15 rounds on map 12 and 500 on
    // map 3 make 515.
    EXPECT_EQ(e.m_Difficulty, 515) << "the total of best rounds over all maps";
}

TEST_F(HiScoreTablesTest, ModeOutsideTheTablesTouchesNothing)
{
    // Built as mode 0 and switched afterwards, because Player uses the mode as an array index.
    CUserProfile p = Player(0, 5000);
    p.SetGameMode(3);
    EXPECT_EQ(mTables.UpdateHiScore(&p), -1);
    // The folder stays empty, so not even a default table is written for such a mode.
    EXPECT_TRUE(std::filesystem::is_empty(mTables.m_HiScoreFolder));
}

TEST_F(HiScoreTablesTest, NamesAreScrambledInTheFileAndReadBack)
{
    const CHiScore entries[] = {CHiScore("abcdefghijk", 1234, 16, 2), CHiScore("Player 10", 55, 0, 1)};
    for (const CHiScore& entry : entries) {
        const std::string record = RecordOf(entry);
        const size_t length = entry.m_Name.size();
        // Five integers of 4 bytes surround the name: its length before it, then score, level,
        // difficulty and rounds after it. The 11 letters of the first name give a record of 31
        // bytes.
        ASSERT_EQ(record.size(), 20 + length);
        EXPECT_EQ(Int32At(record, 0), static_cast<int32_t>(length));
        EXPECT_NE(record.substr(4, length), entry.m_Name);
        EXPECT_EQ(Int32At(record, 4 + length), entry.m_Score);
        EXPECT_EQ(Int32At(record, 8 + length), entry.m_Level);
        EXPECT_EQ(Int32At(record, 12 + length), entry.m_Difficulty);
        EXPECT_EQ(Int32At(record, 16 + length), 0);

        std::istringstream in(record);
        CHiScore back;
        // The loader returns the number of bytes it used, which must be the whole record.
        EXPECT_EQ(back.LoadHiScore(&in, HiScoreTables::kScrambleKey), static_cast<int>(record.size()));
        EXPECT_EQ(back.m_Name, entry.m_Name);
        EXPECT_EQ(back.m_Score, entry.m_Score);
    }
    EXPECT_EQ(HiScoreTables::kScrambleKey.size(), 21u);
    // Scrambling twice with the same key gives the text back, so one function serves both writing
    // and reading. The name is three times as long as the key, which covers the part beyond the
    // key's end.
    EXPECT_EQ(CHiScore::Scramble(CHiScore::Scramble("Joe Smith", "key"), "key"), "Joe Smith");
}

// Files that end early or lie about a name: whole records only, and the
// table still has its ten entries.
struct DamagedTableCase {
    const char* name;
    // A function and not a string, so the records are built while the test runs. Building them
    // during static initialisation would rely on the scramble key being ready by then.
    std::string (*bytes)();
    // The ten names expected after loading; an empty one stands for a blank entry that fills up
    // the table.
    std::vector<std::string> names;
};

// Scores fall by one from 100, so the records are in table order.
std::string Records(int count)
{
    std::string bytes;
    for (int i = 0; i < count; ++i)
        bytes += RecordOf(CHiScore("E" + std::to_string(i), 100 - i, 0, 0));
    return bytes;
}

// A record named E0 has 22 bytes, so a cut to 10 keeps the length, the name and the score but
// loses the rest, and the entry is dropped whole. In the two cases with a wrong name length, 300
// bytes follow, so the record has to be refused for the length itself and not because the data ran
// out.
const DamagedTableCase kDamagedTables[] = {
    {"EmptyFile", [] { return std::string(); }, {"", "", "", "", "", "", "", "", "", ""}},
    {"CutInTheThirdRecord", [] { return Records(2) + Records(1).substr(0, 10); },
     {"E0", "E1", "", "", "", "", "", "", "", ""}},
    {"NameLengthAbove99", [] { return Records(1) + Int32Bytes(100) + std::string(300, 'x'); },
     {"E0", "", "", "", "", "", "", "", "", ""}},
    {"NegativeNameLength", [] { return Int32Bytes(-4) + std::string(300, 'x'); },
     {"", "", "", "", "", "", "", "", "", ""}},
    {"MoreThanTenRecords", [] { return Records(12); },
     {"E0", "E1", "E2", "E3", "E4", "E5", "E6", "E7", "E8", "E9"}},
};

class DamagedHiScoreFileTest : public HiScoreTablesTest,
                               public ::testing::WithParamInterface<DamagedTableCase> {};

TEST_P(DamagedHiScoreFileTest, ReadsWholeRecordsAndKeepsTenEntries)
{
    const DamagedTableCase& c = GetParam();
    WriteFile(File("HiScoreC.dat"), c.bytes());
    // A file that exists but is damaged gives 0, unlike a missing one, which gives -1.
    EXPECT_EQ(mTables.LoadHiScore("HiScoreC.dat"), 0);
    std::vector<std::string> names;
    for (const CHiScore& e : mTables.m_HiScores) {
        names.push_back(e.m_Name);
        if (e.m_Name.empty()) {
            EXPECT_EQ(e.m_Score + e.m_Level + e.m_Difficulty + e.m_Rounds, 0);
        }
    }
    EXPECT_EQ(names, c.names);
}

INSTANTIATE_TEST_SUITE_P(HiScoreTables, DamagedHiScoreFileTest, ::testing::ValuesIn(kDamagedTables),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(HiScoreTablesTest, FailedWriteReportsFailureAndKeepsTheOldFile)
{
    WriteTable("HiScoreC.dat", kTable);
    const std::string before = ReadFile(File("HiScoreC.dat"));
    mTables.LoadHiScore("HiScoreC.dat");
    // 99 is the longest name the loader accepts. In place of the two letters of E0 it makes the
    // new file 97 bytes longer than the old one.
    mTables.m_HiScores.front().m_Name = std::string(99, 'n');
    {
        // The limit is exactly the old file's size, so the longer table fails partway through the
        // write and not at its first byte.
        TalvoTest::ScopedFileSizeLimit limit(static_cast<long>(before.size()));
        EXPECT_EQ(mTables.SaveHiScore("HiScoreC.dat"), -1);
    }
    // The old table survives byte for byte, so a failed save costs only the new entries.
    EXPECT_EQ(ReadFile(File("HiScoreC.dat")), before);
    EXPECT_EQ(TalvoTest::CountTemporaryFiles(mTables.m_HiScoreFolder), 0);
    // A folder that does not exist is reported in the same way as a full disk.
    EXPECT_EQ(mTables.SaveHiScore("no/such/folder.dat"), -1);
}

} // namespace
