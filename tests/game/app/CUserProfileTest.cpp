/*
 * Checks a player's profile: what each setter stores or unlocks, how counters turn into trophy
 * grades, and which save files are removed. Most tests fill public fields, make a call or two and
 * read the fields back. SetGameMode picks the slot that SetGame, SetGameScore, SetDiamonds and
 * UnlockBonusItem work on, so it has to come before them; a new profile is in mode 0, Classic.
 * Where a call must change nothing, the saved form of the profile is compared before and after.
 */
#include "game/app/CUserProfile.h"

#include "tests/support/ScopedHostFakes.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestApp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

using Talvo::CUserProfile;

// Turns the profile into the text that SaveProfile writes, so one string comparison covers
// whatever is saved and not just a few chosen fields.
std::string Record(const CUserProfile& profile)
{
    std::ostringstream out;
    profile.SaveProfile(out);
    return out.str();
}

TEST(CUserProfileTest, NewProfileStartsAtTheBeginningWithEveryHelpShown)
{
    const CUserProfile p;
    for (int mode = 0; mode < 3; ++mode)
        EXPECT_EQ(p.GetDifficult(mode), 0);
    EXPECT_EQ(p.GetClassicGame(), 0);
    EXPECT_EQ(p.GetStrategyGame(), 0);
    EXPECT_EQ(p.GetSurvivalGame(), 0);
    EXPECT_EQ(p.m_LevelsAvailable, 1);
    // Four flags of 1 add up to 4, so each help is still due to be shown.
    EXPECT_EQ(p.m_ShowHowToPlay + p.m_ShowBonusRoundHelp + p.m_ShowStrategyHelp + p.m_ShowAfterBonusHint, 4);
    for (int id = 0; id < 8; ++id) {
        EXPECT_EQ(p.GetTrophy(id), 0) << id;
        // Grade 0 counts as shown from the start, while grades 1 to 3 are still unshown.
        EXPECT_EQ(p.m_TrophyShown[id][0], 1) << id;
        EXPECT_EQ(p.m_TrophyShown[id][1] + p.m_TrophyShown[id][2] + p.m_TrophyShown[id][3], 0) << id;
    }
}

struct SetGameCase {
    const char* name;
    int mode, level;
    // Expected values after the call: the stored level of each mode, then m_LevelsAvailable, which
    // starts at 1 in a new profile.
    int classic, strategy, survival, available;
    bool strategyUnlocked, survivalUnlocked, skillMaster;
};
// Finishing level n makes n + 1 levels available, so 3 gives 4, except in Survival, where the
// count stays at 1. A stored level of 3 is enough for Strategy and 5 is enough for Survival. Level
// 76 is too high to store, so these two stay locked, yet SkillMaster opens because that test looks
// at the level passed in.
const SetGameCase kSetGameCases[] = {
    {"ClassicTwoUnlocksNothing",              0, 2,  2, 0, 0, 3, false, false, false},
    {"ClassicThreeUnlocksStrategy",           0, 3,  3, 0, 0, 4, true, false, false},
    {"ClassicFiveUnlocksBoth",                0, 5,  5, 0, 0, 6, true, true, false},
    {"ClassicCompletedUnlocksSkillMaster",    0, 75, 75, 0, 0, 1, true, true, true},
    {"PastCompletedKeepsLevelButUnlocksMaster", 0, 76, 0, 0, 0, 1, false, false, true},
    {"StrategyStoresItsOwnLevel",             1, 3,  0, 3, 0, 4, true, false, false},
    {"SurvivalMapTenUnlocksBoth",             2, 10, 0, 0, 10, 1, true, true, false},
    {"SurvivalPastLastMapStoresNothing",      2, 75, 0, 0, 0, 1, false, false, true},
    {"NegativeSurvivalMapStoresNothing",      2, -1, 0, 0, 0, 1, false, false, false},
};

class SetGameTest : public ::testing::TestWithParam<SetGameCase> {};

TEST_P(SetGameTest, StoresTheLevelAndUnlocks)
{
    const SetGameCase& c = GetParam();
    CUserProfile p;
    // Must come before SetGame, which stores the level in the field of the current mode.
    p.SetGameMode(c.mode);
    p.SetGame(c.level);
    EXPECT_EQ(p.m_ClassicLevel, c.classic);
    EXPECT_EQ(p.m_StrategyLevel, c.strategy);
    EXPECT_EQ(p.m_SurvivalLevel, c.survival);
    EXPECT_EQ(p.m_LevelsAvailable, c.available);
    EXPECT_EQ(p.m_StrategyUnlocked != 0, c.strategyUnlocked);
    EXPECT_EQ(p.m_SurvivalUnlocked != 0, c.survivalUnlocked);
    EXPECT_EQ(p.m_SkillMasterUnlocked != 0, c.skillMaster);
}

INSTANTIATE_TEST_SUITE_P(CUserProfile, SetGameTest, ::testing::ValuesIn(kSetGameCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(CUserProfileTest, SetGameBelowZeroInClassicChangesNothingAtAll)
{
    CUserProfile p;
    p.SetUserName("abc");
    p.m_ClassicLevel = 7;  // an unlock test on the stored level would fire
    const std::string before = Record(p);
    p.SetGame(-1);
    EXPECT_EQ(Record(p), before);
}

// Level 74 makes 75 available. Level 75 would make 76, which is past the last one, so the count is
// left as it was.
TEST(CUserProfileTest, LevelsAvailableStopsAt75)
{
    CUserProfile p;
    p.SetGame(74);
    EXPECT_EQ(p.m_LevelsAvailable, 75);
    p.SetGame(75);
    EXPECT_EQ(p.m_LevelsAvailable, 75);
}

// Going back to level 0 would earn neither unlock and just one available level, so this shows that
// unlocks and the count do not follow a lower level down.
TEST(CUserProfileTest, UnlocksAreNeverTakenBack)
{
    CUserProfile p;
    p.SetGame(6);
    p.SetGame(0);
    EXPECT_EQ(p.m_StrategyUnlocked, 1);
    EXPECT_EQ(p.m_SurvivalUnlocked, 1);
    EXPECT_EQ(p.m_LevelsAvailable, 7);
}

// Maps run from 0 to 74, so 80 lands on 74 and -3 on 0. A lower result for a map leaves its best
// standing.
TEST(CUserProfileTest, SetRoundClampsTheMapAndKeepsTheBest)
{
    CUserProfile p;
    p.SetRound(80, 7);
    EXPECT_EQ(p.m_SurvivalRounds[74], 7);
    p.SetRound(-3, 4);
    EXPECT_EQ(p.m_SurvivalRounds[0], 4);
    p.SetRound(74, 5);
    EXPECT_EQ(p.m_SurvivalRounds[74], 7);
    EXPECT_EQ(p.m_LastSurvivalRounds, 5) << "the last game's rounds are kept even when lower";
}

TEST(CUserProfileTest, SetGameScoreRaisesOnlyTheBestButStoresEveryScore)
{
    CUserProfile p;
    p.SetGameScore(500);
    p.SetGameMode(1);
    p.SetGameScore(200);
    EXPECT_EQ(p.m_BestScore, 500);
    // The score is read for the current mode, now 1, while the 500 stored for mode 0 stays in its
    // own slot.
    EXPECT_EQ(p.GetGameScore(), 200);
    EXPECT_EQ(p.m_GameScore[0], 500);
}

TEST(CUserProfileTest, SetNewGameResetsOnlyThatModesProgress)
{
    CUserProfile p;
    // Fills each mode with nonzero values first, so a reset that reached too far or not far enough
    // would be visible.
    for (int mode = 0; mode < 3; ++mode) {
        p.m_SavedInGame[mode] = 1;
        p.m_GameScore[mode] = 10;
        p.m_BonusLevel[mode] = 1;
    }
    p.m_ClassicLevel = 20;
    p.m_StrategyLevel = 30;
    p.m_HouseUpgrades[0][5] = {1, 1};
    p.m_HouseUpgrades[1][5] = {1, 1};
    p.m_BonusPowerups[0][2] = 3;
    p.m_BonusPowerups[1][2] = 3;
    p.m_Difficulty[0] = 2;
    p.m_SurvivalRounds[3] = 9;

    p.SetNewGame(0);
    EXPECT_EQ(p.m_ClassicLevel, 0);
    EXPECT_EQ(p.m_HouseUpgrades[0][5].unlocked, 0);
    EXPECT_EQ(p.m_BonusPowerups[0][2], 0);
    EXPECT_EQ(p.m_SavedInGame[0] + p.m_GameScore[0] + p.m_BonusLevel[0], 0);
    EXPECT_EQ(p.m_StrategyLevel, 30);
    EXPECT_EQ(p.m_HouseUpgrades[1][5].unlocked, 1);
    EXPECT_EQ(p.m_BonusPowerups[1][2], 3);
    EXPECT_EQ(p.m_SavedInGame[1], 1);
    // Difficulty and the best Survival rounds are not progress within a game, so they outlive the
    // reset.
    EXPECT_EQ(p.m_Difficulty[0], 2);
    EXPECT_EQ(p.m_SurvivalRounds[3], 9);

    const std::string before = Record(p);
    // Modes run from 0 to 2. The values just outside on either side are ignored without touching
    // the profile.
    p.SetNewGame(3);
    p.SetNewGame(-1);
    EXPECT_EQ(Record(p), before);
}

TEST(CUserProfileTest, UnlockBonusItemLeavesOnlyTheLastUpgradeNew)
{
    CUserProfile p;
    // Level 16 brings one full set of 6 upgrades, and 2 more make 8, which fill slots 0 to 7. The
    // earlier seven get state 1 and just slot 7 stays at 0, meaning new.
    EXPECT_TRUE(p.UnlockBonusItem(16, 2));
    for (int slot = 0; slot < 8; ++slot)
        EXPECT_EQ(p.m_HouseUpgrades[0][slot].unlocked, 1) << slot;
    for (int slot = 0; slot < 7; ++slot)
        EXPECT_EQ(p.m_HouseUpgrades[0][slot].state, 1) << slot;
    EXPECT_EQ(p.m_HouseUpgrades[0][7].state, 0);
    EXPECT_EQ(p.m_HouseUpgrades[0][8].unlocked, 0);
    EXPECT_TRUE(p.HasActiveUpgrade());
    // HasActiveUpgrade looks for an unlocked slot whose state is still 0. Setting the last such
    // slot to 1 turns the answer to false.
    p.m_HouseUpgrades[0][7].state = 1;
    EXPECT_FALSE(p.HasActiveUpgrade());

    p.SetGameMode(2);
    // Survival still answers true, although no slot of either campaign changes.
    EXPECT_TRUE(p.UnlockBonusItem(74, 6));
    EXPECT_FALSE(p.HasActiveUpgrade());
    EXPECT_EQ(p.m_HouseUpgrades[1][0].unlocked, 0) << "Survival unlocks no upgrade";
}

TEST(CUserProfileTest, UnlockBonusItemPastTheLastSlotWarnsAndStaysInsideItsCampaign)
{
    // Takes the place of the real message box, so the warning is recorded and can be read below.
    TalvoTest::ScopedHostFakes fakes;
    TalvoTest::TestApp app;
    CUserProfile p;
    p.UnlockBonusItem(74, 7);  // 7 + 4 × 6 = 31 upgrades of 30
    ASSERT_EQ(fakes.mBox.mShown.size(), 1u);
    EXPECT_EQ(fakes.mBox.mShown[0].mCaption, "Warning For Designer");
    for (int slot = 0; slot < 30; ++slot)
        EXPECT_EQ(p.m_HouseUpgrades[0][slot].unlocked, 1) << slot;
    // The count stops at 30, so slot 29 takes the role of the newest upgrade.
    EXPECT_EQ(p.m_HouseUpgrades[0][29].state, 0);
    EXPECT_EQ(p.m_HouseUpgrades[1][0].unlocked, 0) << "the Strategy slots lie right behind";
}

TEST(CUserProfileTest, GemsCountOnlyInTheCurrentCampaign)
{
    CUserProfile p;
    const int gems[4] = {1, 2, 3, 4};
    p.SetGameMode(1);
    p.SetDiamonds(gems);
    // Added twice on purpose: the gems accumulate, 4 + 4 = 8, and do not replace the earlier
    // number.
    p.SetDiamonds(gems);
    EXPECT_EQ(p.m_Diamonds[1][3], 8);
    EXPECT_EQ(p.m_Diamonds[0][3], 0);
    p.SetGameMode(2);
    p.SetDiamonds(gems);
    p.ZeroDiamonds();
    EXPECT_EQ(p.m_Diamonds[1][3], 8) << "Survival neither adds nor clears";
    p.SetGameMode(1);
    p.ZeroDiamonds();
    EXPECT_EQ(p.m_Diamonds[1][3], 0);
}

struct TrophyCase {
    const char* name;
    int id;
    // Pointer to the profile field that feeds this trophy, so one test body can serve them all.
    int32_t CUserProfile::*counter;  // null: the best Survival rounds
    int grade1, grade2, grade3;
};
const TrophyCase kTrophyCases[] = {
    {"Gems", 1, &CUserProfile::m_DiamondsGathered, 100, 400, 1000},
    {"SessionLevels", 2, &CUserProfile::m_SessionRecord, 15, 30, 74},
    {"SurvivalRounds", 3, nullptr, 10, 20, 40},
    {"BonusRoundPowerups", 4, &CUserProfile::m_BonusRoundPowerups, 10, 50, 100},
    {"BestScore", 5, &CUserProfile::m_BestScore, 1000000, 3000000, 5000000},
    {"PowerupsUsed", 7, &CUserProfile::m_PowerupsUsed, 100, 500, 1000},
};

class TrophyGradeTest : public ::testing::TestWithParam<TrophyCase> {};

TEST_P(TrophyGradeTest, GradesAtEachThreshold)
{
    const TrophyCase& c = GetParam();
    // Tries each threshold and the value just below it. For gems, 99 gives grade 0, 100 gives 1,
    // 399 still 1, 400 gives 2, 999 still 2 and 1000 gives 3. Ten times the last threshold stays
    // at 3.
    const struct { int value, grade; } steps[] = {
        {0, 0}, {c.grade1 - 1, 0}, {c.grade1, 1}, {c.grade2 - 1, 1}, {c.grade2, 2},
        {c.grade3 - 1, 2}, {c.grade3, 3}, {c.grade3 * 10, 3},
    };
    for (const auto& step : steps) {
        // A new profile for each step keeps the other counters at zero.
        CUserProfile p;
        if (c.counter != nullptr)
            p.*c.counter = step.value;
        else
            p.m_SurvivalRounds[40] = step.value;  // the best map counts, wherever it is
        EXPECT_EQ(p.GetTrophy(c.id), step.grade) << step.value;
    }
}

INSTANTIATE_TEST_SUITE_P(CUserProfile, TrophyGradeTest, ::testing::ValuesIn(kTrophyCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(CUserProfileTest, CampaignTrophiesAreTheStoredGradesAndOtherIdsGradeZero)
{
    CUserProfile p;
    p.m_ClassicTrophy = 2;
    p.m_StrategyTrophy = 3;
    // Enough gems for grade 3 of trophy 1, so a wrong fallback for ids 8 and -1 would not pass as
    // 0.
    p.m_DiamondsGathered = 5000;
    EXPECT_EQ(p.GetTrophy(0), 2);
    EXPECT_EQ(p.GetTrophy(6), 3);
    EXPECT_EQ(p.GetTrophy(8), 0);
    EXPECT_EQ(p.GetTrophy(-1), 0);
}

// Each statement runs in a child process, so the abort does not end the test run. The second
// argument is a regular expression matched against standard error, hence the escaped brackets.
TEST(CUserProfileDeathTest, SavedGameFlagsOutsideTheModesStop)
{
    CUserProfile p;
    EXPECT_DEATH(p.SavedInGame(3, true), "failed assertion `\\(theGameMode>=0\\)&&\\(theGameMode<3\\)'");
    EXPECT_DEATH(p.IsSavedInGame(-1), "theGameMode>=0");
    EXPECT_DEATH(p.RemoveSaveFiles(3, "/tmp"), "failed assertion `gameMode<3'");
}

TEST(CUserProfileTest, RemoveSaveFilesDeletesOnlyThatModesGame)
{
    const std::string data = TalvoTest::MakeTempDir("remove-saves");
    const std::string folder = data + "/Profiles/abc";
    std::filesystem::create_directories(folder);
    for (const char* name : {"/Classic.dat", "/Strategy.dat", "/Survival.dat"})
        TalvoTest::WriteFile(folder + name, "x");
    CUserProfile p;
    p.SetUserName("abc");
    // Mode 1 stands for Strategy.dat in the folder of the profile's name; the files of the other
    // two modes must survive.
    p.RemoveSaveFiles(1, data);
    p.RemoveSaveFiles(1, data);  // already gone: no error
    EXPECT_TRUE(std::filesystem::exists(folder + "/Classic.dat"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/Strategy.dat"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/Survival.dat"));
}

TEST(CUserProfileTest, RemoveSaveFilesOfAnUnsafeNameTouchesNothing)
{
    const std::string data = TalvoTest::MakeTempDir("remove-unsafe");
    // The folder has to exist, or the path through ".." would not resolve and the test would pass
    // without proving anything.
    std::filesystem::create_directories(data + "/Profiles");
    TalvoTest::WriteFile(data + "/Classic.dat", "x");
    CUserProfile p;
    // With this name, Profiles/.. is the data folder itself, so an unchecked path would reach the
    // Classic.dat written above.
    p.SetUserName("..");
    p.RemoveSaveFiles(0, data);
    EXPECT_TRUE(std::filesystem::exists(data + "/Classic.dat"));
}

} // namespace
