/*
 * Feeds level descriptions, written as lines of keys and values, to a level and checks what it
 * makes of them, from plain members and run quotas to sprites, skulls and motes. Load writes the
 * text into a temporary resource folder and lets the level read it back, so mode, difficulty and
 * rule tables must be set before that call. The tests expect 0 for a readable file, even if a line
 * is skipped with a warning box, and -1 with an error box and a shutdown for a missing file or
 * impossible quotas.
 */
#include "game/engine/CLevel.h"

#include "PakLib/ResourceFolder.h"
#include "game/field/CCactusBottom.h"
#include "game/field/CJungleDust.h"
#include "game/field/CMonolit.h"
#include "game/field/CSkullOfDoom.h"
#include "game/field/CSunBeam.h"
#include "game/res/Res.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using TalvoTest::GameFixture;
using Quotas = std::array<int, 6>;

/// Level description files under a resource folder of their own, read by a
/// fresh level with the player's mode and difficulty set per test.
class CLevelFileTest : public GameFixture {
protected:
    // The old folder is saved in the initialiser list, before the body replaces it, because the
    // setting outlives the fixture and the destructor has to put it back. The process id in the
    // directory name keeps test processes that run side by side from overwriting each other's
    // level files.
    CLevelFileTest() : mSavedFolder(Talvo::GetResourceFolder())
    {
        mImages.SetAll(16, 16);
        mFolder = std::filesystem::temp_directory_path() / ("kravella-levels-" + std::to_string(::getpid()));
        std::filesystem::create_directories(mFolder / "Levels");
        Talvo::SetResourceFolder(mFolder.string() + "/");
    }
    // The directory goes with everything Load wrote into it, so no level text is left for the next
    // test to read by mistake.
    ~CLevelFileTest() override
    {
        Talvo::SetResourceFolder(mSavedFolder);
        std::filesystem::remove_all(mFolder);
    }

    // Call this before Load, which reads the profile while it works. The member mLevel is already
    // built by then, so values that a level picks in its constructor do not follow a change made
    // here.
    void SetPlayer(int mode, int difficulty, bool bonus = false)
    {
        mApp.m_UserProfile.SetGameMode(mode);
        mApp.m_UserProfile.SetDifficult(difficulty);
        mApp.m_UserProfile.SetBonusLvl(bonus);
    }

    // Returns the loader's own result. The inner block closes the stream, so the text is on disk
    // before the level opens the file, and binary mode keeps line ends and zero bytes as given. A
    // second call in one test overwrites the file and loads into the same level again.
    int Load(const std::string& text)
    {
        {
            std::ofstream out(mFolder / "Levels" / "Level1Set.txt", std::ios::binary);
            out << text;
        }
        return mLevel.LoadParametersForLvl("Levels\\Level1Set.txt");
    }

    // Entry n - 1 counts the runs of n stones, so {18, 0, 4, 0, 0, 0} stands for 18 single stones
    // and 4 runs of three. Copying into an array lets a test compare all six at once.
    Quotas Chains() const
    {
        Quotas q{};
        std::copy(mLevel.m_tChains, mLevel.m_tChains + 6, q.begin());
        return q;
    }

    // Gives the texts in the order the boxes were shown. The caption must match exactly, and boxes
    // from several loads in one test add up.
    std::vector<std::string> BoxesTitled(const std::string& title) const
    {
        std::vector<std::string> texts;
        for (const auto& box : mHost.mBox.mShown)
            if (box.mCaption == title)
                texts.push_back(box.mText);
        return texts;
    }

    std::string           mSavedFolder;
    std::filesystem::path mFolder;
    Talvo::CLevel         mLevel;
};

TEST_F(CLevelFileTest, EveryKeySetsItsMember)
{
    const int red = Talvo::GetIdByStringId("IMAGE_BALL_RED");
    const int dust = Talvo::GetIdByStringId("IMAGE_PARTICLE_DUST1");
    // The text mixes both kinds of line end, blanks around the equals sign, a comment line, a
    // trailing comment, an empty line and an unknown key. None of these may stop the load or raise
    // a message box, which the last check on the shown boxes confirms.
    ASSERT_EQ(Load("// a level\r\n"
                   "Background=IMAGE_BALL_GREEN\r\n"
                   "BonusItem=3\n"
                   "Music = 7\n"
                   "WaveLength=30\n"
                   "MaxMonolits=4\nNumMonolits=12\nMonoShowTime=300\nMonoSpeed=0.25\n"
                   "PowerupProb=0.5\n"
                   "ProbCrushBall=5\nProbBombBall=6\n"
                   "\tBall = IMAGE_BALL_RED   \n"
                   "Ball=IMAGE_BALL_BLUE / blue\n"
                   "Ball=IMAGE_NO_SUCH_THING\n"
                   "Path=level5.dat\n"
                   "WaveSpawn=0.4\n"
                   "LayerPoint=100,200,1\n"
                   "CollBox=10,20,30\n"
                   "CollBoxR=0,0,100,10,1.5708\n"
                   "Powerup=IMAGE_POWERUP_STOP,0.5,0\n"
                   "Powerup=IMAGE_POWERUP_FIREBALL,2.5,3\n"
                   "SomethingElse=1\n"
                   "\n"
                   "Chain=3,4\n"),
              0);
    EXPECT_EQ(mLevel.mBackgroundID, Talvo::GetIdByStringId("IMAGE_BALL_GREEN"));
    EXPECT_EQ(mLevel.mBackground, Talvo::GetImageById(mLevel.mBackgroundID));
    EXPECT_EQ(mLevel.mBonusItem, 3);
    EXPECT_EQ(mLevel.GetMusicID(), 7);
    EXPECT_EQ(mLevel.GetWaveLength(), 30);
    EXPECT_EQ(mLevel.mMaxMonolits, 4);
    EXPECT_EQ(mLevel.mNumMonolits, 12);
    EXPECT_EQ(mLevel.mMonoShowTime, 300);
    EXPECT_FLOAT_EQ(mLevel.mMonoSpeed, 0.25f);
    EXPECT_FLOAT_EQ(mLevel.mPowerupProb, 0.5f);
    EXPECT_EQ(mLevel.mProbCrushBall, 5);
    EXPECT_EQ(mLevel.mProbBombBall, 6);
    // A ball whose image name is unknown still takes a slot, so the count is 3 and a template's
    // image can be null.
    EXPECT_EQ(mLevel.GetActiveBalls(), 3);
    EXPECT_EQ(mLevel.mBallTemplates[0].mImageID, red) << "blanks and tabs are removed";
    EXPECT_EQ(mLevel.mBallTemplates[0].mImage, Talvo::GetImageById(red));
    EXPECT_EQ(mLevel.mBallTemplates[1].mImageID, 58) << "the comment is cut";
    EXPECT_EQ(mLevel.mBallTemplates[2].mImageID, 623) << "an unknown name is not found";
    EXPECT_EQ(mLevel.mBallTemplates[2].mImage, nullptr);
    EXPECT_EQ(mLevel.mPathFile, "Paths\\level5.dat");
    EXPECT_FLOAT_EQ(mLevel.mWaveSpawn, 0.4f);
    ASSERT_EQ(mLevel.mLayerPoints.size(), 1u);
    EXPECT_EQ(mLevel.mLayerPoints.front().mStart, 100);
    EXPECT_EQ(mLevel.mLayerPoints.front().mEnd, 200);
    EXPECT_EQ(mLevel.mLayerPoints.front().mPath, 1);
    ASSERT_EQ(mLevel.mCollBoxes.size(), 2u);
    EXPECT_EQ(mLevel.mCollBoxes.front().mRect, Talvo::TRect<int>(10, 20, 30, 30)) << "the last field repeats";
    EXPECT_TRUE(mLevel.mCollBoxes.back().IsInCollBox(50, 45));
    ASSERT_EQ(mLevel.mPowerups.size(), 1u) << "stock 0 adds nothing";
    EXPECT_EQ(mLevel.mPowerups[0].mKind, 164);
    EXPECT_FLOAT_EQ(mLevel.mPowerups[0].mWeight, 2.5f);
    EXPECT_EQ(mLevel.mPowerups[0].mStock, 3);
    // The 4 runs of three use 12 of the 30 stones, which leaves 30 - 12 = 18 singles.
    EXPECT_EQ(Chains(), (Quotas{18, 0, 4, 0, 0, 0}));
    EXPECT_TRUE(mHost.mBox.mShown.empty());
    (void)dust;
}

TEST_F(CLevelFileTest, UnsetKeysKeepTheirDefaults)
{
    ASSERT_EQ(Load("WaveLength=5\n"), 0);
    EXPECT_EQ(mLevel.mNumMonolits, 20);
    EXPECT_EQ(mLevel.mMonoShowTime, 400);
    EXPECT_FLOAT_EQ(mLevel.mMonoSpeed, 0.1f);
    EXPECT_EQ(mLevel.mMaxMonolits, 0);
    EXPECT_EQ(mLevel.GetActiveBalls(), 0);
    EXPECT_FALSE(mLevel.mSecondPath);
    EXPECT_EQ(mLevel.mSkull1, nullptr);
    EXPECT_EQ(Chains(), (Quotas{5, 0, 0, 0, 0, 0}));
    // Right after a load the second set of quotas equals the working one.
    EXPECT_EQ(std::vector<int>(mLevel.mLoadedChains, mLevel.mLoadedChains + 6), (std::vector<int>{5, 0, 0, 0, 0, 0}));
}

TEST_F(CLevelFileTest, ATargetOfNothingBecomesOne)
{
    ASSERT_EQ(Load("WaveLength=5\nBallsRequiredClassic=0\n"), 0);
    EXPECT_EQ(mLevel.mBallsRequired, 1);
}

// The rules go into the slot for difficulty 2, the one the test selects. A case gives the quotas
// expected once rules and singles have been worked out, not the numbers as they stand in the text.
struct ChainCase { const char* name; int mode; std::vector<Talvo::ChainRule> rules; std::string text; Quotas expected; };
// Singles are what the runs leave over: 20 - 4 × 3 = 8 in the first case. With the rule {2, 10}
// one run of three remains out of two, giving 12 - 3 = 9, while classic keeps both and gets 12 - 6
// = 6. In the last case the second line replaces the first, so 4 - 2 = 2 singles remain; added
// together, the runs would need 8 stones out of 4. WaveLength comes after the Chain lines here, so
// the singles can't be settled line by line.
const ChainCase kChains[] = {
    {"SinglesFillTheRest", 0, {}, "Chain=3,4\nWaveLength=20\n", {8, 0, 4, 0, 0, 0}},
    {"StrategyRulesThenARunOfThreeBack", 1, {{2, 10}}, "Chain=3,2\nWaveLength=12\n", {9, 0, 1, 0, 0, 0}},
    {"ClassicIgnoresTheRules", 0, {{2, 10}}, "Chain=3,2\nWaveLength=12\n", {6, 0, 2, 0, 0, 0}},
    {"StrategyMovMaxThenRemMin", 1, {{3, 1}, {1, 1}}, "Chain=2,1\nChain=4,1\nWaveLength=10\n", {7, 0, 1, 0, 0, 0}},
    {"ALaterLineOverwrites", 0, {}, "Chain=2,3\nChain=2,1\nWaveLength=4\n", {2, 1, 0, 0, 0, 0}},
};
// The fixture already derives from the test base class, so only the parameter interface is added;
// TestWithParam would bring in that base a second time and make it ambiguous.
class CLevelChainTest : public CLevelFileTest, public ::testing::WithParamInterface<ChainCase> {};
TEST_P(CLevelChainTest, RunQuotasAreFinishedAfterTheLastLine)
{
    SetPlayer(GetParam().mode, 2);
    mApp.m_ChainRules[2] = GetParam().rules;
    ASSERT_EQ(Load(GetParam().text), 0);
    EXPECT_EQ(Chains(), GetParam().expected);
    EXPECT_EQ(std::vector<int>(mLevel.mLoadedChains, mLevel.mLoadedChains + 6),
              std::vector<int>(GetParam().expected.begin(), GetParam().expected.end()));
}
INSTANTIATE_TEST_SUITE_P(CLevel, CLevelChainTest, ::testing::ValuesIn(kChains),
                         [](const auto& i) { return std::string(i.param.name); });

// These must match the loader's checks character for character, spaces included, because the error
// box quotes the failed expression.
constexpr const char* kTooMany = "LoadedWaveLength<=m_nWaveLength";
constexpr const char* kNoSingle = "m_tChains[0]>0";
struct RefusedCase { const char* name; std::string text; const char* check; };
// Four runs of three need 12 stones out of 10 and fail the first check. Five pairs use exactly 10,
// which passes it but leaves no single, so the second one fails. An empty file has no stones and
// ends there too. In the last case 6 × 2147483647 does not fit an int, so the total must be formed
// in a wider type or be limited to be refused for the right reason.
const RefusedCase kRefused[] = {
    {"RunsNeedMoreStonesThanTheChain", "Chain=3,4\nWaveLength=10\n", kTooMany},
    {"NoSingleStoneLeft", "Chain=2,5\nWaveLength=10\n", kNoSingle},
    {"NoChainAtAll", "", kNoSingle},
    {"AHugeRunCount", "Chain=1,2147483647\nChain=6,2147483647\nWaveLength=10\n", kTooMany},
};
class CLevelRefusedTest : public CLevelFileTest, public ::testing::WithParamInterface<RefusedCase> {};
// The failed check is shown with its source, line and expression, and the
// game shuts down in order rather than aborting.
TEST_P(CLevelRefusedTest, QuotasThatCannotBeMetShowTheFailedCheckAndStopTheGame)
{
    EXPECT_EQ(Load(GetParam().text), -1);
    ASSERT_EQ(BoxesTitled("Error").size(), 1u);
    const std::string expected = std::string(": failed assertion `") + GetParam().check + "'";
    const std::string text = BoxesTitled("Error")[0];
    EXPECT_NE(text.find("CLevelFile.cpp:"), std::string::npos) << text;
    // This has to stop the test if it fails: with a shorter text the unsigned subtraction below
    // would wrap around and substr would throw.
    ASSERT_GE(text.size(), expected.size());
    EXPECT_EQ(text.substr(text.size() - expected.size()), expected) << text;
    // Points just past the colon, where the line number starts. atoi gives 0 when no digits
    // follow, so a result above 0 shows that a number is really there.
    const std::size_t line = text.find("CLevelFile.cpp:") + std::string("CLevelFile.cpp:").size();
    EXPECT_GT(std::atoi(text.c_str() + line), 0) << text;
    EXPECT_TRUE(mApp.mShutdown);
}
INSTANTIATE_TEST_SUITE_P(CLevel, CLevelRefusedTest, ::testing::ValuesIn(kRefused),
                         [](const auto& i) { return std::string(i.param.name); });

// Strategy rules work on the quotas before they are checked: counts at the
// end of int must neither overflow there nor in the check.
TEST_F(CLevelFileTest, HugeRunCountsUnderStrategyRulesAreRefusedWithoutOverflow)
{
    SetPlayer(1, 2);
    mApp.m_ChainRules[2] = {{Talvo::ChainRule::MOV_MAX, 2}};
    EXPECT_EQ(Load("Chain=5,2147483647\nChain=6,2\nWaveLength=10\n"), -1) << "the move into a full quota";
    mApp.m_ChainRules[2] = {{Talvo::ChainRule::REM_MIN, 1}};
    EXPECT_EQ(Load("Chain=3,2147483647\nChain=4,2147483647\nWaveLength=10\n"), -1) << "the sum of the long runs";
    // One box for each of the two refused loads, so the first refusal did not keep the second from
    // being reported.
    EXPECT_EQ(BoxesTitled("Error").size(), 2u);
}

TEST_F(CLevelFileTest, AMissingFileIsNamedInAnErrorBoxAndStopsTheGame)
{
    // Both members get values a new level would not have, so that a cleared member and an
    // untouched one can be told apart after the failed load.
    mLevel.mSecondPath = true;
    mLevel.m_nWaveLength = 9;
    EXPECT_EQ(mLevel.LoadParametersForLvl("Levels\\Level99Set.txt"), -1);
    EXPECT_FALSE(mLevel.mSecondPath) << "cleared before the attempt";
    EXPECT_EQ(mLevel.GetWaveLength(), 9) << "nothing else changed";
    ASSERT_EQ(BoxesTitled("Error").size(), 1u);
    EXPECT_NE(BoxesTitled("Error")[0].find("Levels\\Level99Set.txt"), std::string::npos);
    EXPECT_TRUE(mApp.mShutdown);
}

// The speed and the target are scaled separately, so a case gives both results. Strategy at
// difficulty 3 makes 3 × 2.5 + 3 = 10.5 and 10 × 2 + 3 = 23. Without a speed line the start speed
// 4 is scaled, 4 × 2 + 2 = 10, but without a target line the target stays 1 and no row is applied.
// Fractions of the target are cut: 7 × 1.5 = 10.5 becomes 10.
struct BalanceCase {
    const char* name;
    int mode, difficulty;
    bool bonus;
    std::string text;
    float speed;
    int required;
};
// Speed rows give v × 2 + d, score rows v × 1.5 + d, d the difficulty.
const BalanceCase kBalance[] = {
    {"ClassicScalesBoth", 0, 1, false, "LevelSpeed=3\nBallsRequiredClassic=10\n", 3 * 2 + 1, 16},
    {"StrategyUsesItsOwnRow", 1, 3, false, "LevelSpeed=3\nBallsRequiredClassic=10\n", 3 * 2.5f + 3, 10 * 2 + 3},
    {"SurvivalScalesNeither", 2, 1, false, "LevelSpeed=3\nBallsRequiredClassic=10\n", 3, 10},
    {"ABonusRoundKeepsTheSpeedButScalesTheTarget", 0, 1, true, "LevelSpeed=3\nBallsRequiredClassic=10\n", 3, 16},
    {"WithoutASpeedLineTheStartSpeedIsScaled", 0, 2, false, "", 4 * 2 + 2, 1},
    {"SurvivalWithoutASpeedLineStandsStill", 2, 0, false, "", 0, 1},
    {"TheTargetIsTruncated", 0, 0, false, "BallsRequiredClassic=7\n", 4 * 2, 10},
};
class CLevelBalanceTest : public CLevelFileTest, public ::testing::WithParamInterface<BalanceCase> {};
TEST_P(CLevelBalanceTest, SpeedAndTargetFollowModeAndDifficulty)
{
    // The first index is the mode, the second the difficulty. Each difficulty adds a different
    // amount, so a lookup in the wrong column shows up in the result. Survival has no row here and
    // must come out unscaled.
    for (int d = 0; d < 4; ++d) {
        mApp.m_SpeedParams[0][d] = {2.0f, static_cast<float>(d)};
        mApp.m_ScoreParams[0][d] = {1.5f, static_cast<float>(d)};
        mApp.m_SpeedParams[1][d] = {2.5f, static_cast<float>(d)};
        mApp.m_ScoreParams[1][d] = {2.0f, static_cast<float>(d)};
    }
    SetPlayer(GetParam().mode, GetParam().difficulty, GetParam().bonus);
    ASSERT_EQ(Load("WaveLength=5\n" + GetParam().text), 0);
    EXPECT_FLOAT_EQ(mLevel.GetLevelSpeed(), GetParam().speed);
    EXPECT_EQ(mLevel.mBallsRequired, GetParam().required);
}
INSTANTIATE_TEST_SUITE_P(CLevel, CLevelBalanceTest, ::testing::ValuesIn(kBalance),
                         [](const auto& i) { return std::string(i.param.name); });

struct AccelCase { const char* name; int mode; float value; float expected; };
const AccelCase kAccel[] = {{"ClassicKeepsTheValue", 0, 0.8f, 0.8f}, {"StrategyHalfAsMuchAgain", 1, 0.5f, 0.75f},
                            {"StrategyIsCappedAt09", 1, 0.8f, 0.9f}, {"AnyModeIsCapped", 0, 1.5f, 0.9f}};
class CLevelAccelTest : public CLevelFileTest, public ::testing::WithParamInterface<AccelCase> {};
TEST_P(CLevelAccelTest, TheEntryStretchFollowsTheMode)
{
    SetPlayer(GetParam().mode, 0);
    ASSERT_EQ(Load("WaveLength=5\nWaveStartAccelerationPos=" + std::to_string(GetParam().value) + "\n"), 0);
    EXPECT_FLOAT_EQ(mLevel.mWaveStartAccelerationPos, GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(CLevel, CLevelAccelTest, ::testing::ValuesIn(kAccel),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(CLevelFileTest, ANewLevelInStrategyEntersFurther)
{
    SetPlayer(1, 0);
    // A level of its own is needed, since this value is chosen during construction and the
    // fixture's level was built before the mode was set.
    const Talvo::CLevel strategy;
    EXPECT_FLOAT_EQ(strategy.mWaveStartAccelerationPos, 0.3f);
}

// After the image come x, y, layer, scale, speed in x and y, animation speed, rotation and
// rotation speed. The image decides which class is made, the layer field which list it joins, and
// sprites of one layer keep the order of the file.
TEST_F(CLevelFileTest, SpritesGetTheirClassByImageAndTheirSettings)
{
    ASSERT_EQ(Load("WaveLength=5\n"
                   "Sprite=IMAGE_CACTUS_BOTTOM,10,20,4,1.5,0.5,-0.5,3,30,0.2\n"
                   "Sprite=IMAGE_MONOLIT,1,2,4,1,0,0,0,0,0\n"
                   "Sprite=IMAGE_PARTICLE_SUN_BEAM,1,2,14,1,0,0,0,90,0\n"
                   "Sprite=IMAGE_BALL_RED,1,2,16,1,0,0,0,0,0\n"),
              0);
    ASSERT_EQ(mLevel.mLayers[4].size(), 2u);
    auto* cactus = dynamic_cast<Talvo::CCactusBottom*>(mLevel.mLayers[4].front());
    ASSERT_NE(cactus, nullptr);
    EXPECT_EQ(cactus->GetImageID(), 99);
    EXPECT_EQ(cactus->mImage, Talvo::GetImageById(99));
    EXPECT_FLOAT_EQ(cactus->GetPosX(), 10);
    EXPECT_FLOAT_EQ(cactus->GetPosY(), 20);
    EXPECT_FLOAT_EQ(cactus->mScale, 1.5f);
    EXPECT_FLOAT_EQ(cactus->GetSpeedX(), 0.5f);
    EXPECT_FLOAT_EQ(cactus->GetSpeedY(), -0.5f);
    EXPECT_FLOAT_EQ(cactus->GetAnimspeed(), 3);
    EXPECT_FLOAT_EQ(cactus->GetRotate(), -30) << "the file's rotation is negated";
    EXPECT_FLOAT_EQ(cactus->mRotateSpeed, 0.2f);
    EXPECT_NE(dynamic_cast<Talvo::CMonolit*>(mLevel.mLayers[4].back()), nullptr);
    auto* beam = dynamic_cast<Talvo::CSunBeam*>(mLevel.mLayers[14].front());
    ASSERT_NE(beam, nullptr);
    // The conversion uses 3.1415, and the tolerance is tight enough to notice: a full-precision pi
    // would differ by about 0.00005 here.
    EXPECT_NEAR(beam->GetRotate(), -90 * 3.1415 / 180, 1e-6) << "a beam keeps radians";
    ASSERT_EQ(mLevel.mLayers[16].size(), 1u);
    // The exact type is compared because a cast to the base class would succeed for a derived
    // sprite too.
    EXPECT_EQ(typeid(*mLevel.mLayers[16].front()), typeid(Talvo::TObject));
}

// The first line fills one skull and the second the other. A mirror flag may come before its
// skull, as with FlipSkull1, so the loader has to remember it until the skull is made, or after
// it, when it must reach the existing object.
TEST_F(CLevelFileTest, SkullsFillOneThenTwoAndTakeTheirMirrorFlags)
{
    ASSERT_EQ(Load("WaveLength=5\n"
                   "FlipSkull1\n"
                   "Skull_doom=IMAGE_BALL_RED,100,200,0,0.5,0,0,0,180,0\n"
                   "Skull_doom=IMAGE_BALL_RED,300,400,0,1,0,0,0,0,0\n"
                   "FlipSkull2\n"),
              0);
    ASSERT_NE(mLevel.mSkull1, nullptr);
    ASSERT_NE(mLevel.mSkull2, nullptr);
    EXPECT_TRUE(mLevel.mSkull1->mMirrored);
    EXPECT_FLOAT_EQ(mLevel.mSkull1->GetPosX(), 100);
    EXPECT_FLOAT_EQ(mLevel.mSkull1->mScale, 0.5f);
    // A skull's rotation is turned into radians like a beam's but keeps its sign, so 180 gives
    // plus 3.1415.
    EXPECT_NEAR(mLevel.mSkull1->GetRotate(), 3.1415f, 1e-5);
    EXPECT_TRUE(mLevel.mSkull2->mMirrored) << "flipped after it was made";
    EXPECT_TRUE(mLevel.mSecondPath) << "a second skull means a second path";
    EXPECT_FLOAT_EQ(mLevel.mSkull2->GetPosY(), 400);
}

// After the image come the area, the number of motes, the base speeds in x and y, the number of
// steps for each speed, the smallest and largest scale and the additive flag. Six motes and two
// plain objects make the 8 entries in the layer.
TEST_F(CLevelFileTest, AtomsAddDriftingMotesToLayerEleven)
{
    ASSERT_EQ(Load("WaveLength=5\n"
                   "Atoms=IMAGE_PARTICLE_DUST1,100,50,40,30,6,-1,0.5,3,2,0.4,0.9,1\n"
                   "Atoms=IMAGE_BALL_RED,0,0,10,10,2,0,0,1,1,1,1,0\n"),
              0);
    ASSERT_EQ(mLevel.mLayers[11].size(), 8u);
    int motes = 0;
    for (Talvo::TObject* sprite : mLevel.mLayers[11]) {
        auto* mote = dynamic_cast<Talvo::CJungleDust*>(sprite);
        if (mote == nullptr) {
            EXPECT_EQ(sprite->mImage, nullptr) << "another image gives a plain object";
            continue;
        }
        ++motes;
        EXPECT_EQ(mote->mArea, Talvo::TRect<int>(100, 50, 40, 30));
        // Speeds are the base plus a whole number of steps below the range: -1 with 3 steps gives
        // -1, 0 or 1, and 0.5 with 2 steps gives 0.5 or 1.5.
        EXPECT_GE(mote->GetSpeedX(), -1);
        EXPECT_LE(mote->GetSpeedX(), 1);
        EXPECT_GE(mote->GetSpeedY(), 0.5f);
        EXPECT_LE(mote->GetSpeedY(), 1.5f);
        EXPECT_EQ(mote->mScaleRange, 4) << "10 × (0.9 − 0.4) is just under 5 in floats";
        EXPECT_FLOAT_EQ(mote->mScaleBase, 0.4f);
        EXPECT_GE(mote->mScale, 0.4f);
        // With a range of 4 the largest step is 3 tenths, so the scale ends at 0.4 + 0.3 and does
        // not reach the 0.9 in the file. The small margin allows for float rounding.
        EXPECT_LE(mote->mScale, 0.7f + 1e-6f);
        EXPECT_TRUE(mote->mAdditive);
        EXPECT_GE(mote->mCycles, 0);
        EXPECT_LE(mote->mCycles, 5);
    }
    EXPECT_EQ(motes, 6);
}

TEST_F(CLevelFileTest, AtomsWithoutSpreadOrScaleStepsStillWork)
{
    ASSERT_EQ(Load("WaveLength=5\nAtoms=IMAGE_PARTICLE_DUST1,0,0,0,0,3,0,0,0,-4,0.5,0.5,0\n"), 0);
    ASSERT_EQ(mLevel.mLayers[11].size(), 3u);
    auto* mote = dynamic_cast<Talvo::CJungleDust*>(mLevel.mLayers[11].front());
    ASSERT_NE(mote, nullptr);
    // The line asks for 0 and -4 speed steps and for equal scales, and all three ranges are raised
    // to 1. That leaves one possible value, the base itself, which is why the scale below is
    // exactly 0.5.
    EXPECT_EQ(mote->mSpeedXRange, 1);
    EXPECT_EQ(mote->mSpeedYRange, 1);
    EXPECT_EQ(mote->mScaleRange, 1);
    EXPECT_FLOAT_EQ(mote->mScale, 0.5f);
    // The area has neither width nor height, so the motes are also run for a while to show that
    // moving them copes with an empty area.
    for (int tick = 0; tick < 300; ++tick)
        mote->UpdateF(1);
}

// Layers run from 0 to 16 and run lengths from 1 to 6. Lengths 0 and 7 would land just outside the
// six quotas, at entries -1 and 6, so they have to be refused before they are used as an index.
struct WarnCase { const char* name; std::string line; };
const WarnCase kWarnings[] = {
    {"ASeventeenthBall", "Ball=IMAGE_BALL_RED\n"},
    {"ASpriteLayerPast16", "Sprite=IMAGE_BALL_RED,1,2,17,1,0,0,0,0,0\n"},
    {"ANegativeSpriteLayer", "Sprite=IMAGE_BALL_RED,1,2,-1,1,0,0,0,0,0\n"},
    {"AChainLengthOfSeven", "Chain=7,1\n"},
    {"AChainLengthOfZero", "Chain=0,1\n"},
    {"ANegativeRunCount", "Chain=2,-3\n"},
    {"TooManyMotes", "Atoms=IMAGE_PARTICLE_DUST1,0,0,10,10,5000,0,0,1,1,1,1,0\n"},
};
class CLevelWarnTest : public CLevelFileTest, public ::testing::WithParamInterface<WarnCase> {};
TEST_P(CLevelWarnTest, ALineOutsideTheModelIsIgnoredWithAWarningNamingIt)
{
    std::string text = "WaveLength=5\n";
    // Fills all 16 ball slots in every case, so that one more Ball line is the seventeenth. The
    // other cases stay unaffected, as their own line adds no ball.
    for (int i = 0; i < 16; ++i)
        text += "Ball=IMAGE_BALL_BLUE\n";
    ASSERT_EQ(Load(text + GetParam().line), 0);
    const auto warnings = BoxesTitled("Warning For Designer");
    ASSERT_EQ(warnings.size(), 1u);
    std::string line = GetParam().line;
    // The line end is removed because the warning is only expected to quote the line's text.
    line.pop_back();
    EXPECT_NE(warnings[0].find(line), std::string::npos) << warnings[0];
    EXPECT_EQ(mLevel.GetActiveBalls(), 16);
    EXPECT_EQ(mLevel.mBallTemplates[15].mImageID, 58);
    for (const auto& layer : mLevel.mLayers)
        for (Talvo::TObject* sprite : layer)
            EXPECT_NE(sprite->GetImageID(), 59);
    // With the bad Chain line dropped, all 5 stones stay singles; a negative count that got
    // through would have raised that number instead.
    EXPECT_EQ(Chains(), (Quotas{5, 0, 0, 0, 0, 0}));
    EXPECT_LE(mLevel.mLayers[11].size(), static_cast<std::size_t>(Talvo::CLevel::kMaxAtoms));
}
INSTANTIATE_TEST_SUITE_P(CLevel, CLevelWarnTest, ::testing::ValuesIn(kWarnings),
                         [](const auto& i) { return std::string(i.param.name); });

// Every text begins with WaveLength=5 so that the quotas can still be met, and whatever follows
// has to be survived rather than refused. The binary case passes its length of 24 explicitly,
// since a string built from the bare literal would end at the zero byte.
struct HostileCase { const char* name; std::string text; };
const HostileCase kHostile[] = {
    {"ALongLine", "WaveLength=5\n" + std::string(5000, 'x') + "=" + std::string(3000, '9') + "\n"},
    {"HugeNumbers", "WaveLength=5\nMusic=99999999999999999999\nLevelSpeed=1e300\nBallsRequiredClassic=99999999999\n"
                    "CollBox=2147483647,2147483647,2147483647,2147483647\nLayerPoint=-99999999999,1,1\n"},
    {"MotesAtTheEndOfTheNumbers", "WaveLength=5\nAtoms=IMAGE_PARTICLE_DUST1,2147483647,2147483647,2147483647,"
                                  "2147483647,3,0,0,1,1,1,1,0\n"},
    {"NotANumber", "WaveLength=5\nLevelSpeed=nan\nMonoSpeed=inf\nPowerupProb=-inf\nCollBoxR=1,2,3,4,nan\n"},
    {"BinaryGarbage", std::string("WaveLength=5\n\0\xff\xfe=\x01,\x02\n\x80\x81\x82", 24)},
    {"OnlySeparators", "WaveLength=5\n=\n,,,,\n=,=,=\nSprite=\nSkull_doom=\nAtoms=\nPowerup=\n"},
    {"SkullsGalore", "WaveLength=5\nSkull_doom=X\nSkull_doom=X\nSkull_doom=X\nSkull_doom=X\n"},
    {"NoLineEndAtTheEnd", "WaveLength=5\nChain=2,1"},
};
class CLevelHostileTest : public CLevelFileTest, public ::testing::WithParamInterface<HostileCase> {};
TEST_P(CLevelHostileTest, IsReadWithoutHarm)
{
    EXPECT_EQ(Load(GetParam().text), 0);
    // A speed of nan, or 1e300, which is too large for a float, must not reach the level as it
    // stands. Load has to return 0 as well, so such values are replaced or limited without giving
    // up the file.
    EXPECT_TRUE(std::isfinite(mLevel.GetLevelSpeed()));
    EXPECT_GE(mLevel.mBallsRequired, 1);
    // A load that succeeds leaves at least one single stone; in the case without a final line end,
    // one pair out of 5 stones leaves 3.
    EXPECT_GT(mLevel.m_tChains[0], 0);
}
INSTANTIATE_TEST_SUITE_P(CLevel, CLevelHostileTest, ::testing::ValuesIn(kHostile),
                         [](const auto& i) { return std::string(i.param.name); });

} // namespace
