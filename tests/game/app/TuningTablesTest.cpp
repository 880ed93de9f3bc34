/*
 * Checks how TuningTables turns the text files under the resource folder's Data directory into
 * chain rules, speed and score pairs, timers, map points and ranks. A fixture test writes its file
 * into a fresh temporary folder, calls the loader and reads the public members; a test that writes
 * nothing takes the missing-file path. The resource folder is set outside the tables, so it must
 * be in place before a loader runs and is cleared afterwards. The level helpers are static and are
 * tested without the fixture.
 */
#include "game/app/TuningTables.h"

#include "PakLib/ResourceFolder.h"
#include "tests/support/ScopedHostFakes.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestApp.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Talvo::ChainRule;
using Talvo::TuningTables;

// The tables read from a resource folder of their own; a box would show
// through the recording host.
class TuningTablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mResources = TalvoTest::MakeTempDir("tuning");
        // WriteData puts its files here, so the directory is made before a test body runs.
        std::filesystem::create_directories(mResources + "/Data");
        Talvo::SetResourceFolder(mResources);
    }
    void TearDown() override { Talvo::SetResourceFolder(""); }

    void WriteData(const std::string& name, const std::string& text)
    {
        // A fatal assertion in a helper leaves only the helper; the test body goes on and its own
        // expectations then run without the file.
        ASSERT_TRUE(TalvoTest::WriteFile(mResources + "/Data/" + name, text));
    }

    // The fakes are declared before the application, so they are in place when it is built and are
    // destroyed after it.
    TalvoTest::ScopedHostFakes mFakes;
    TalvoTest::TestApp         mApp;
    std::string                mResources;
    TuningTables               mTables;
};

// One balance line and the rule it must produce. The difficulty is the index into m_ChainRules: 0
// Easy, 1 Normal, 2 Challenge, 3 Master.
struct ChainCase {
    const char* name;
    std::string line;
    int difficulty;  // -1: no rule anywhere
    int op, count;
};
// An unknown difficulty falls back to 0, while an unknown operation drops the line.
// "CHAIN,CHALLENGE,REM_MIN" has no fourth field, so the word REM_MIN is taken again as the count
// and, being no number, gives 0.
const ChainCase kChainCases[] = {
    {"NormalRemMax", "CHAIN, NORMAL, REM_MAX, 4", 1, ChainRule::REM_MAX, 4},
    {"UnknownDifficultyIsEasy", "CHAIN,EXPERT,REM_MIN,3", 0, ChainRule::REM_MIN, 3},
    {"MasterMovMax", "CHAIN,MASTER,MOV_MAX,2", 3, ChainRule::MOV_MAX, 2},
    {"UnknownOpAddsNothing", "CHAIN,NORMAL,FOO,3", -1, 0, 0},
    {"MissingCountRepeatsTheOpWord", "CHAIN,CHALLENGE,REM_MIN", 2, ChainRule::REM_MIN, 0},
    {"CommentAfterBackslash", "CHAIN,NORMAL,REM_MAX,4\\,7", 1, ChainRule::REM_MAX, 4},
    {"CarriageReturnEndsTheLine", "CHAIN,NORMAL,REM_MAX,5\r", 1, ChainRule::REM_MAX, 5},
    // 254 characters fill one read; the rest of the line is read as a line of its own.
    {"LongLineContinues", std::string(254, 'x') + "CHAIN,NORMAL,REM_MAX,6", 1, ChainRule::REM_MAX, 6},
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ChainLineTest : public TuningTablesTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(ChainLineTest, AddsTheRuleToItsDifficulty)
{
    const ChainCase& c = GetParam();
    WriteData("BalansParams.txt", c.line + "\n");
    mTables.LoadBalanseParams();
    // All four lists are looked at, so a rule filed under the wrong difficulty fails too. With -1
    // no index matches and every list must be empty.
    for (int d = 0; d < 4; ++d) {
        if (d != c.difficulty) {
            EXPECT_TRUE(mTables.m_ChainRules[d].empty()) << d;
            continue;
        }
        // Fatal, because the next two lines index element 0.
        ASSERT_EQ(mTables.m_ChainRules[d].size(), 1u);
        EXPECT_EQ(mTables.m_ChainRules[d][0].op, c.op);
        EXPECT_EQ(mTables.m_ChainRules[d][0].count, c.count);
    }
}

INSTANTIATE_TEST_SUITE_P(TuningTables, ChainLineTest, ::testing::ValuesIn(kChainCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(TuningTablesTest, BalanceLinesSetTheirPairsAndTimers)
{
    WriteData("BalansParams.txt",
              "// the designer's notes\n"
              "STRATEGY_TIMERS,1.0,0.5 // faster\n"
              "CLASSIC, SPEED, CHALLENGE, 1.2, 0\n"
              "STRATEGY,SCORE,NORMAL,0.5,10\n"
              "CLASSIC,SPEED,MASTER,1.5\n"
              "SURVIVAL,SPEED,EASY,2,0\n"
              "CLASSIC,LENGTH,EASY,3,3\n"
              "CHAIN,EASY,REM_MIN,3\n"
              "CHAIN,EASY,REM_MAX,8\n");
    mTables.LoadBalanseParams();
    EXPECT_FLOAT_EQ(mTables.m_StrategyTimers[0], 1.0f);
    EXPECT_FLOAT_EQ(mTables.m_StrategyTimers[1], 0.5f);
    // The first index is the mode, 0 Classic and 1 Strategy, and the second the difficulty, so
    // CLASSIC, SPEED, CHALLENGE lands in [0][2].
    EXPECT_FLOAT_EQ(mTables.m_SpeedParams[0][2].factor, 1.2f);
    EXPECT_FLOAT_EQ(mTables.m_SpeedParams[0][2].offset, 0.0f);
    EXPECT_FLOAT_EQ(mTables.m_ScoreParams[1][1].factor, 0.5f);
    EXPECT_FLOAT_EQ(mTables.m_ScoreParams[1][1].offset, 10.0f);
    EXPECT_FLOAT_EQ(mTables.m_SpeedParams[0][3].factor, 1.5f);
    EXPECT_FLOAT_EQ(mTables.m_SpeedParams[0][3].offset, 1.5f) << "a missing offset repeats the factor";
    // Survival has no pair and LENGTH is no table: the Easy pairs stay.
    EXPECT_FLOAT_EQ(mTables.m_SpeedParams[0][0].factor, 1.0f);
    // The ignored lines carry 2 and 3, so a value that leaked into an Easy pair would differ from
    // the default 1.
    EXPECT_FLOAT_EQ(mTables.m_SpeedParams[1][0].factor, 1.0f);
    EXPECT_FLOAT_EQ(mTables.m_ScoreParams[0][0].factor, 1.0f);
    ASSERT_EQ(mTables.m_ChainRules[0].size(), 2u);
    // Rules keep the order of the file: REM_MIN 3 is element 0 and REM_MAX 8 element 1.
    EXPECT_EQ(mTables.m_ChainRules[0][1].op, ChainRule::REM_MAX);
    EXPECT_TRUE(mFakes.mBox.mShown.empty());
}

TEST_F(TuningTablesTest, MissingBalanceFileEmptiesOnlyTheChainRules)
{
    // Values are planted first to tell what the loader resets from what it leaves: the rule must
    // go, the pair must stay.
    mTables.m_ChainRules[2].push_back({ChainRule::REM_MIN, 1});
    mTables.m_SpeedParams[1][1] = {2.0f, 3.0f};
    mTables.LoadBalanseParams();
    EXPECT_TRUE(mTables.m_ChainRules[2].empty());
    EXPECT_FLOAT_EQ(mTables.m_SpeedParams[1][1].factor, 2.0f);
    EXPECT_FLOAT_EQ(mTables.m_StrategyTimers[0], 0.9f);
    EXPECT_FLOAT_EQ(mTables.m_StrategyTimers[1], 0.7f);
}

TEST_F(TuningTablesTest, HugeNumbersReadAsTheirLimits)
{
    WriteData("BalansParams.txt", "STRATEGY_TIMERS,1e300,nonsense\nCHAIN,EASY,REM_MIN,99999999999999999999\n");
    mTables.LoadBalanseParams();
    // 1e300 is beyond the range of a float, so the check accepts the largest float as well as
    // infinity.
    EXPECT_GT(mTables.m_StrategyTimers[0], 1e38f);
    EXPECT_FLOAT_EQ(mTables.m_StrategyTimers[1], 0.0f);
    // Twenty digits overflow even a 64-bit integer; the test asks only that the rule is still
    // added, not which count it gets.
    ASSERT_EQ(mTables.m_ChainRules[0].size(), 1u);
}

TEST_F(TuningTablesTest, ProgressMapPointsTakeTheirLines)
{
    // The fields are index, bonus flag, dot, x and y: the first line makes point 0 a bonus point
    // with dot 2 at (100, 200).
    WriteData("ProgressMap.txt",
              "0, 1, 2, 100, 200\n"
              "74,0,3,5,6 / the last point\n"
              "5,0,4,7\n");
    // The name has a backslash while the file was written with a slash, so the values below also
    // show that the separator is translated.
    mTables.LoadProgressMap("Data\\ProgressMap.txt");
    EXPECT_TRUE(mTables.m_ProgressPoints[0].bonus);
    EXPECT_EQ(mTables.m_ProgressPoints[0].dot, 2);
    EXPECT_DOUBLE_EQ(mTables.m_ProgressPoints[0].position.mX, 100.0);
    EXPECT_DOUBLE_EQ(mTables.m_ProgressPoints[0].position.mY, 200.0);
    EXPECT_FALSE(mTables.m_ProgressPoints[74].bonus);
    EXPECT_EQ(mTables.m_ProgressPoints[74].dot, 3);
    EXPECT_DOUBLE_EQ(mTables.m_ProgressPoints[5].position.mY, 7.0) << "a missing y repeats x";
    // Point 1 has no line and keeps its zeros.
    EXPECT_DOUBLE_EQ(mTables.m_ProgressPoints[1].position.mX, 0.0);
    EXPECT_EQ(mTables.m_ProgressPoints[1].dot, 0);
}

TEST_F(TuningTablesTest, ProgressMapIndexOutsideTheMapWarnsAndIsIgnored)
{
    WriteData("ProgressMap.txt", "3,1,1,10,10\n75,1,1,10,10\n\n-1,1,1,10,10\n");
    mTables.LoadProgressMap("Data\\ProgressMap.txt");
    ASSERT_EQ(mFakes.mBox.mShown.size(), 2u);
    EXPECT_EQ(mFakes.mBox.mShown[0].mCaption, "Warning For Designer");
    EXPECT_NE(mFakes.mBox.mShown[0].mText.find("Data\\ProgressMap.txt line 2"), std::string::npos)
        << mFakes.mBox.mShown[0].mText;
    EXPECT_NE(mFakes.mBox.mShown[1].mText.find("line 4"), std::string::npos) << mFakes.mBox.mShown[1].mText;
    EXPECT_TRUE(mTables.m_ProgressPoints[3].bonus);
    // Points 74 and 0 stay unset, which shows that 75 and -1 are dropped and not clamped to the
    // nearest point.
    EXPECT_FALSE(mTables.m_ProgressPoints[74].bonus);
    EXPECT_FALSE(mTables.m_ProgressPoints[0].bonus);
}

TEST_F(TuningTablesTest, RanksKeepBlanksAndTheFirstMatchWins)
{
    // The tab inside a name is dropped but the space is kept. A score of 60 lies in both 0 to 99
    // and 50 to 150, and 199 falls in the gap before 200.
    WriteData("ranks.txt",
              "Stone\tThrower, 0, 99\n"
              "Second Match,50,150 / overlaps the first\n"
              "Legend,200,-1\n");
    mTables.LoadRanks();
    ASSERT_EQ(mTables.m_Ranks.size(), 3u);
    EXPECT_EQ(mTables.GetRank(0), "StoneThrower");
    EXPECT_EQ(mTables.GetRank(60), "StoneThrower");
    EXPECT_EQ(mTables.GetRank(100), "Second Match");
    EXPECT_EQ(mTables.GetRank(199), "");
    EXPECT_EQ(mTables.GetRank(40000), "Legend") << "-1 is 65535 as an unsigned 16-bit bound";
    mTables.LoadRanks();
    EXPECT_EQ(mTables.m_Ranks.size(), 6u) << "ranks are appended, not replaced";
}

TEST_F(TuningTablesTest, MissingFilesLeaveTheDefaultsWithoutABox)
{
    mTables.LoadProgressMap("Data\\ProgressMap.txt");
    mTables.LoadRanks();
    EXPECT_TRUE(mTables.m_Ranks.empty());
    EXPECT_EQ(mTables.GetRank(5), "");
    EXPECT_TRUE(mFakes.mBox.mShown.empty());
}

TEST(TuningTablesLevelsTest, HouseUpgradeLevelsAndLandNames)
{
    EXPECT_FALSE(TuningTables::LevelHasUpgrade(46));
    EXPECT_TRUE(TuningTables::LevelHasUpgrade(47));
    EXPECT_TRUE(TuningTables::LevelHasUpgrade(1));
    EXPECT_TRUE(TuningTables::LevelHasUpgrade(73));
    EXPECT_FALSE(TuningTables::LevelHasUpgrade(0));
    EXPECT_FALSE(TuningTables::LevelHasUpgrade(74));
    // Each land has 15 levels, so level / 15 is the land: level 47 counts for land 3.
    int perLand[5] = {};
    for (int level = 0; level < 75; ++level)
        perLand[level / 15] += TuningTables::LevelHasUpgrade(level) ? 1 : 0;
    for (int land = 0; land < 5; ++land)
        EXPECT_EQ(perLand[land], 6) << land;

    EXPECT_EQ(TuningTables::GetLevelName(0), "Jungle");
    EXPECT_EQ(TuningTables::GetLevelName(15), "Desert");
    EXPECT_EQ(TuningTables::GetLevelName(30), "Glacier");
    EXPECT_EQ(TuningTables::GetLevelName(59), "Swamp");
    EXPECT_EQ(TuningTables::GetLevelName(74), "Volcano");
    // An index past either end gets the last land's name.
    EXPECT_EQ(TuningTables::GetLevelName(75), "Volcano");
    EXPECT_EQ(TuningTables::GetLevelName(-20), "Volcano");
}

} // namespace
