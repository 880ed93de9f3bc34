#include "game/engine/CWave.h"

#include "PakLib/ResourceFolder.h"
#include "game/engine/CLevel.h"
#include "game/engine/CMachine.h"
#include "game/engine/CMagnet.h"
#include "game/engine/CManager.h"
#include "game/engine/SCurve.h"
#include "game/res/Res.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Talvo::CBall;
using Talvo::CWave;
using TalvoTest::GameFixture;

constexpr double kPitch = CBall::kPitch;
constexpr int    kBlue = 58;
constexpr int    kRed = 59;
constexpr int    kGreen = 60;
constexpr int    kGrey = 62;
constexpr int    kMulti = 53;
constexpr int    kCrush = 55;
constexpr int    kBomb = 57;
// Sound handles (the sound manager's ids) given to the game's sounds.
constexpr int kMatchNormal = 156;
constexpr int kMatchBig = 154;
constexpr int kMatchGreat = 155;
constexpr int kBallsRoll = 142;
constexpr int kCollide = 138;
constexpr int kPusherCrush = 160;

/// A controller that records what its chains report.
class RecordingManager : public Talvo::CManager {
public:
    void ExplosionOccured(int count, int colour, Talvo::TPoint<double> /*at*/) override
    {
        mExplosions.emplace_back(count, colour);
    }
    std::vector<std::pair<int, int>> mExplosions;
};

/// One stone of a scripted chain: its kind (image id) and path position.
struct Stone {
    int    mKind;
    double mPos;
};

/// Chains on the straight four-point fixture path (1111 points to the
/// skull, 288 past it) of a controller with the recording play field.
class CWaveTest : public GameFixture {
protected:
    CWaveTest() : mSavedFolder(Talvo::GetResourceFolder())
    {
        mFolder = std::filesystem::temp_directory_path() / ("kravella-chains-" + std::to_string(::getpid()));
        std::filesystem::create_directories(mFolder / "Paths");
        Talvo::SetResourceFolder(mFolder.string() + "/");
        mManager.mLevel->mPathFile = TalvoTest::WriteStraightPath(mFolder);
        mManager.mLevel->LoadPath1FromGimp();
        mManager.mBoard = &mBoard;
        // Distinct sound handles, so a test can tell the sounds apart.
        Talvo::SOUND_MATCH_NORMAL = kMatchNormal;
        Talvo::SOUND_MATCH_BIG = kMatchBig;
        Talvo::SOUND_MATCH_GREAT = kMatchGreat;
        Talvo::SOUND_BALLS_ROLL = kBallsRoll;
        Talvo::SOUND_BALL_COLLIDE = kCollide;
        Talvo::SOUND_PUSHER_CRUSH = kPusherCrush;
        // The controller stops an earlier danger loop when it is made.
        Sounds().mStopped.clear();
    }
    ~CWaveTest() override
    {
        mManager.mWaves.clear();
        Talvo::SetResourceFolder(mSavedFolder);
        std::filesystem::remove_all(mFolder);
    }

    int Len() const { return mManager.mLevel->GetPath1Length(false); }

    CWave NewChain()
    {
        Talvo::CLevel* level = mManager.mLevel;
        return CWave(level->mPath1Points, level->mPath1Frames, level->mPath1Angles, Len(), &mManager);
    }

    /// A chain of the given stones, head first, then a pusher one pitch
    /// behind the last (not before the start); neighbours a pitch apart or
    /// closer are linked. Kept in the controller's list.
    CWave& Chain(const std::vector<Stone>& stones, short state = CWave::kForward, double speed = 0)
    {
        CWave wave = NewChain();
        std::vector<Stone> all = stones;
        for (Stone& stone : all)
            stone.mPos = std::max(0.0, stone.mPos);
        all.push_back({-1, std::max(0.0, all.back().mPos - kPitch)});
        for (std::size_t i = 0; i < all.size(); ++i) {
            CBall ball(0, 0);
            if (all[i].mKind == -1) {
                ball.SetBallColor(-1);
                ball.mAnimSpeed = 5;
            } else {
                ball.mBallColor = static_cast<int16_t>(all[i].mKind);
                ball.mImageID = all[i].mKind;
                ball.mImage = Talvo::GetImageById(all[i].mKind);
            }
            if (all[i].mKind == kCrush)
                ball.mCrushHits = 2;
            ball.mPosInCurve = all[i].mPos;
            ball.mBallSpeed = speed;
            const auto& p = mManager.mLevel->mPath1Points[static_cast<int>(all[i].mPos)];
            ball.SetPosXY(static_cast<float>(p.mX), static_cast<float>(p.mY));
            ball.mCFront = i > 0 && all[i - 1].mPos - all[i].mPos <= kPitch + 0.5;
            ball.mCBack = i + 1 < all.size() && all[i].mPos - all[i + 1].mPos <= kPitch + 0.5;
            wave.AddBall(&ball);
        }
        wave.mWaveState = state;
        mManager.mWaves.push_back(wave);
        return mManager.mWaves.back();
    }

    /// Stones of the given kinds touching, the head at `head`.
    static std::vector<Stone> Touching(const std::vector<int>& kinds, double head)
    {
        std::vector<Stone> stones;
        for (std::size_t i = 0; i < kinds.size(); ++i)
            stones.push_back({kinds[i], head - kPitch * static_cast<double>(i)});
        return stones;
    }

    static std::vector<int> Kinds(const CWave& wave)
    {
        std::vector<int> kinds;
        for (const CBall& ball : wave.mBallsList)
            kinds.push_back(ball.mBallColor);
        return kinds;
    }

    static CWave::BallIt At(CWave& wave, int index) { return std::next(wave.mBallsList.begin(), index); }

    /// Links agree: a stone's mCBack is the one behind's mCFront, the head
    /// has no mCFront and the pusher no mCBack.
    static void ExpectLinksConsistent(const CWave& wave)
    {
        ASSERT_FALSE(wave.mBallsList.empty());
        EXPECT_FALSE(wave.mBallsList.front().mCFront);
        EXPECT_FALSE(wave.mBallsList.back().mCBack);
        for (auto it = wave.mBallsList.begin(); std::next(it) != wave.mBallsList.end(); ++it)
            EXPECT_EQ(it->mCBack, std::next(it)->mCFront) << "at index " << std::distance(wave.mBallsList.begin(), it);
    }

    std::size_t SoundsOf(unsigned id) const { return mApp.Sounds()->InstancesOf(id).size(); }

    RecordingManager      mManager;
    std::string           mSavedFolder;
    std::filesystem::path mFolder;
};

// ------------------------------------------------------------ speed model

TEST_F(CWaveTest, RollsInAtTwentyUntilThePathFractionThenEasesDownByFourTenths)
{
    CWave& wave = Chain(Touching({kRed, kGreen, kBlue}, 150), CWave::kRollIn);
    std::vector<double> speeds;
    std::vector<short> states;
    for (int i = 0; i < 7; ++i) {
        wave.UpdateWave();
        speeds.push_back(wave.mBallsList.front().mBallSpeed);
        states.push_back(wave.GetWaveState());
    }
    // The head passes 0.2 × 1111 on the fifth tick.
    const std::vector<double> expected = {20, 20, 20, 20, 19.6, 19.2, 18.8};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(speeds[i], expected[i], 1e-9) << "tick " << i + 1;
    EXPECT_EQ(states, (std::vector<short>{8, 8, 8, 8, 0, 0, 0}));
    EXPECT_TRUE(wave.GetActiveWave());
    EXPECT_FLOAT_EQ(mManager.mRollInFraction, 0.2f) << "later chains use the level's fraction";
}

TEST_F(CWaveTest, StrategyRollsInAtTwelve)
{
    mManager.mGameMode = 1;
    CWave& wave = Chain(Touching({kRed, kGreen, kBlue}, 150), CWave::kRollIn);
    wave.UpdateWave();
    EXPECT_DOUBLE_EQ(wave.mBallsList.front().mBallSpeed, 12);
    EXPECT_DOUBLE_EQ(wave.mBallsList.back().mBallSpeed, 12);
}

TEST_F(CWaveTest, AnOwnRollInFractionHoldsTheFastRollLonger)
{
    mManager.mOwnRollIn = true;
    mManager.mRollInFraction = 0.5f;
    CWave& wave = Chain(Touching({kRed, kGreen, kBlue}, 300), CWave::kRollIn);
    wave.UpdateWave();
    EXPECT_EQ(wave.GetWaveState(), CWave::kRollIn);
    EXPECT_DOUBLE_EQ(wave.mBallsList.front().mBallSpeed, 20);
}

struct SpeedCase {
    const char*         name;
    double              rearFront;   // position of the rear part's front stone
    double              start;       // its speed
    float               levelSpeed;
    std::vector<double> expected;    // speed after each call
};

class CWaveSpeedTest : public CWaveTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(CWaveSpeedTest, TheRearPartApproachesItsTarget)
{
    const SpeedCase& c = GetParam();
    mManager.mLevel->SetLevelSpeed(c.levelSpeed);
    CWave& wave = Chain(Touching({kRed, kGreen, kBlue}, c.rearFront), CWave::kForward, c.start);
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
        wave.NewCalcSpeed();
        for (const CBall& ball : wave.mBallsList)
            ASSERT_NEAR(ball.mBallSpeed, c.expected[i], 1e-6) << "call " << i + 1;
    }
}

double SlowedNearSkull(double progress, double speed)
{
    return (0.25 + 0.75 * (1 - Smooth::SCurve(static_cast<float>((progress - 0.6) / 0.4)))) * speed;
}

const SpeedCase kSpeedCases[] = {
    {"RisesByFourTenths", 300, 0, 1, {0.4, 0.8, 1.0, 1.0}},
    {"FallsByFourTenths", 300, 2, 0.5, {1.6, 1.2, 0.8, 0.5}},
    {"TakesALowTargetAtOnce", 300, 0.3, 0.1, {0.1}},
    {"SlowsPastSixTenths", 0.7 * 1111, SlowedNearSkull(0.7, 4) + 0.2, 4, {SlowedNearSkull(0.7, 4)}},
    {"QuarterSpeedAtTheSkull", 1110, 1.1, 4, {SlowedNearSkull(1110.0 / 1111, 4)}},
};

INSTANTIATE_TEST_SUITE_P(CWave, CWaveSpeedTest, ::testing::ValuesIn(kSpeedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CWaveTest, TheFixturePathIs1111PointsLong)
{
    EXPECT_NEAR(Len(), 1111, 1);
}

TEST_F(CWaveTest, AGapWithMatchingColoursPullsTheFrontPartBack)
{
    // Front part ends red; the rear part starts red.
    CWave& wave = Chain({{kGreen, 900}, {kRed, 900 - kPitch}, {kRed, 500}, {kBlue, 500 - kPitch}});
    std::vector<double> speeds;
    for (int i = 0; i < 28; ++i) {
        wave.NewSpeedHoleHit();
        speeds.push_back(wave.mBallsList.front().mBallSpeed);
        ASSERT_DOUBLE_EQ(At(wave, 1)->mBallSpeed, speeds.back());
    }
    EXPECT_NEAR(speeds[0], -0.6, 1e-9);
    EXPECT_NEAR(speeds[1], -1.2, 1e-9);
    EXPECT_NEAR(speeds[2], -1.8, 1e-9);
    const auto firstFloor = std::find(speeds.begin(), speeds.end(), -16.0);
    ASSERT_NE(firstFloor, speeds.end());
    EXPECT_LE(*(firstFloor - 1), -14.99) << "the pull reaches about -15 before it is held at -16";
    EXPECT_TRUE(std::all_of(firstFloor, speeds.end(), [](double s) { return s == -16; }));
    EXPECT_DOUBLE_EQ(At(wave, 2)->mBallSpeed, 0) << "the rear part is not pulled";
}

TEST_F(CWaveTest, AGapWithDifferentColoursStopsTheFrontPart)
{
    CWave& wave = Chain({{kGreen, 900}, {kRed, 900 - kPitch}, {kBlue, 500}}, CWave::kForward, 3);
    wave.NewSpeedHoleHit();
    EXPECT_DOUBLE_EQ(At(wave, 0)->mBallSpeed, 0);
    EXPECT_DOUBLE_EQ(At(wave, 1)->mBallSpeed, 0);
    EXPECT_DOUBLE_EQ(At(wave, 2)->mBallSpeed, 3);
}

TEST_F(CWaveTest, StopWaveBrakesForwardByATenthAndBackwardByFourTenthsNeverPastZero)
{
    CWave& forward = Chain(Touching({kRed, kGreen}, 600), CWave::kStop, 0.25);
    std::vector<double> seen;
    for (int i = 0; i < 4; ++i) {
        forward.StopWave();
        seen.push_back(forward.mBallsList.front().mBallSpeed);
    }
    EXPECT_NEAR(seen[0], 0.15, 1e-9);
    EXPECT_NEAR(seen[1], 0.05, 1e-9);
    EXPECT_EQ(seen[2], 0);
    EXPECT_EQ(seen[3], 0);

    CWave& backward = Chain(Touching({kRed, kGreen}, 600), CWave::kStop, -1);
    seen.clear();
    for (int i = 0; i < 4; ++i) {
        backward.StopWave();
        seen.push_back(backward.mBallsList.front().mBallSpeed);
    }
    EXPECT_NEAR(seen[0], -0.6, 1e-9);
    EXPECT_NEAR(seen[1], -0.2, 1e-9);
    EXPECT_EQ(seen[2], 0);
    EXPECT_EQ(seen[3], 0);
}

TEST_F(CWaveTest, LengthInWaveTruncatesPixels)
{
    CWave& wave = Chain({{kRed, 600}, {kGreen, 600 - kPitch}, {kBlue, 600 - kPitch - 116}});
    EXPECT_EQ(wave.GetLengthInWave(At(wave, 0), At(wave, 1)), 32);
    EXPECT_EQ(wave.GetLengthInWave(At(wave, 1), At(wave, 2)), 31);
}

TEST_F(CWaveTest, StonesEnterThePathOnePitchApart)
{
    CWave& wave = Chain({{kRed, 0}, {kGreen, 0}, {kBlue, 0}}, CWave::kRollIn);
    for (int i = 0; i < 40; ++i)
        wave.UpdateWave();
    for (auto it = wave.mBallsList.begin(); std::next(it) != wave.mBallsList.end(); ++it) {
        const double gap = it->mPosInCurve - std::next(it)->mPosInCurve;
        if (std::next(it)->mPosInCurve > 0)
            EXPECT_NEAR(gap, kPitch, 1e-6);
        else
            EXPECT_LE(it->mPosInCurve, kPitch + 20);
    }
    ExpectLinksConsistent(wave);
}

TEST_F(CWaveTest, TheDemoChainLosesItsHeadAtTheSkullWithoutEffectsAndCarriesOn)
{
    mManager.mBoard = nullptr;
    mManager.mLevel->SetLevelSpeed(3);
    CWave& wave = Chain(Touching({kRed, kGreen, kBlue}, Len() - 5));
    wave.mWaveSpeed = 10;
    wave.MoveWaveForward(0);
    EXPECT_EQ(Kinds(wave), (std::vector<int>{kGreen, kBlue, -1}));
    EXPECT_FALSE(wave.mBallsList.front().mCFront);
    EXPECT_FLOAT_EQ(wave.mWaveSpeed, 3);
    EXPECT_EQ(wave.GetWaveState(), CWave::kForward);
    const double head = wave.mBallsList.front().mPosInCurve;
    wave.MoveWaveForward(0);
    EXPECT_DOUBLE_EQ(wave.mBallsList.front().mPosInCurve, head + 3);
    EXPECT_TRUE(mBoard.mCalls.empty());
}

TEST_F(CWaveTest, TheWholeChainBacksUpToTheStartAndTurnsForward)
{
    CWave& wave = Chain(Touching({kRed, kGreen, kBlue}, 300), CWave::kBackward);
    wave.mWaveSpeed = -50;
    int ticks = 0;
    while (wave.GetWaveState() == CWave::kBackward && ticks < 100) {
        wave.UpdateWave();
        ++ticks;
        for (auto it = wave.mBallsList.begin(); std::next(it) != wave.mBallsList.end(); ++it)
            ASSERT_GE(it->mPosInCurve, std::next(it)->mPosInCurve);
    }
    EXPECT_EQ(wave.GetWaveState(), CWave::kForward);
    EXPECT_TRUE(wave.GetActiveWave());
    EXPECT_FLOAT_EQ(wave.mWaveSpeed, 0);
    EXPECT_DOUBLE_EQ(wave.mBallsList.front().mPosInCurve, 0);
}

TEST_F(CWaveTest, MoveToStartStepsBackTwentyTwoPointsUntilAStoneWouldPassTheStart)
{
    CWave& wave = Chain({{kRed, 300}, {kGreen, 200}, {kBlue, 30}}, CWave::kToStart);
    wave.UpdateWave();
    EXPECT_DOUBLE_EQ(At(wave, 0)->mPosInCurve, 278);
    EXPECT_DOUBLE_EQ(At(wave, 1)->mPosInCurve, 178);
    EXPECT_DOUBLE_EQ(At(wave, 2)->mPosInCurve, 8);
    EXPECT_DOUBLE_EQ(At(wave, 3)->mPosInCurve, 0) << "the pusher stops at the start";
    wave.UpdateWave();
    EXPECT_DOUBLE_EQ(At(wave, 2)->mPosInCurve, 0);
    EXPECT_DOUBLE_EQ(At(wave, 3)->mPosInCurve, 0);
}

TEST_F(CWaveTest, BallOutAfterABigRunStopsTheWholeChainMotionAndFreesTheLauncher)
{
    mManager.mMachine = new Talvo::CMachine(100, 585);
    mManager.mMachine->DisableMachine();
    CWave& wave = Chain(Touching({kRed, kGreen}, 600), CWave::kBallOut);
    wave.mLastMatchSize = 3;
    wave.UpdateWave();
    EXPECT_FLOAT_EQ(wave.mWaveSpeed, 0);
    EXPECT_TRUE(mManager.mMachine->GetStatus());
    EXPECT_EQ(wave.GetWaveState(), CWave::kForward);
    EXPECT_TRUE(wave.GetActiveWave());
}

TEST_F(CWaveTest, SetBallsSpeedStopsAtTheFirstWideGap)
{
    CWave& wave = Chain({{kRed, 900}, {kGreen, 600}, {kBlue, 600 - kPitch}}, CWave::kForward, 1);
    wave.SetBallsSpeed(12);
    EXPECT_DOUBLE_EQ(At(wave, 3)->mBallSpeed, 12);
    EXPECT_DOUBLE_EQ(At(wave, 2)->mBallSpeed, 12);
    EXPECT_DOUBLE_EQ(At(wave, 1)->mBallSpeed, 12);
    EXPECT_DOUBLE_EQ(At(wave, 0)->mBallSpeed, 1);
}

// --------------------------------------------------------------- states

TEST_F(CWaveTest, TheLastPusherIsCrushedAndTheChainFinishes)
{
    CWave& wave = Chain({{kRed, 500}});
    wave.mBallsList.pop_front();
    wave.mBallsList.front().mCFront = false;
    EXPECT_EQ(wave.UpdateWave(), 0);
    EXPECT_TRUE(wave.mBallsList.empty());
    EXPECT_EQ(mBoard.CallsOf("EmitPusher").size(), 1u);
    EXPECT_EQ(mBoard.CallsOf("EmitBonuses").size(), 1u);
    ASSERT_EQ(mBoard.CallsOf("EmitBonusCatchEffect").size(), 1u);
    EXPECT_EQ(Sounds().Tagged(360).size(), 1u);
}

TEST_F(CWaveTest, AStateOutsideTheTableStandsStill)
{
    CWave& wave = Chain(Touching({kRed, kGreen}, 600), 9, 2);
    const double head = wave.mBallsList.front().mPosInCurve;
    EXPECT_EQ(wave.UpdateWave(), 3);
    EXPECT_EQ(wave.GetWaveState(), 9);
    EXPECT_DOUBLE_EQ(wave.mBallsList.front().mPosInCurve, head);
}

TEST_F(CWaveTest, TheRollOutDropsStonesIntoTheSkullAndLosesTheLevel)
{
    mManager.mMagnet = new Talvo::CMagnet();
    mManager.mMachine = new Talvo::CMachine(100, 585);
    mManager.mMachine->mHolding = true;
    mManager.mBallOnMachine = new CBall();
    mManager.mMissionStatus = true;
    CWave& wave = Chain(Touching({kRed, kGreen, kBlue}, Len() - 30), CWave::kForward, 4);
    int result = 0;
    int ticks = 0;
    bool rolledOut = false;
    while (ticks < 400 && (result = wave.UpdateWave()) > 0) {
        ++ticks;
        rolledOut = rolledOut || wave.GetWaveState() == CWave::kRollOut;
    }
    EXPECT_TRUE(rolledOut);
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(mManager.mRollOut);
    EXPECT_FALSE(mManager.mMissionStatus);
    EXPECT_EQ(mManager.mBallOnMachine, nullptr);
    EXPECT_FALSE(mManager.mMachine->mHolding);
    EXPECT_FALSE(mManager.mMagnet->GetStatus());
    ASSERT_FALSE(mBoard.CallsOf("EnableEarthquake").empty());
    EXPECT_EQ(mBoard.CallsOf("EnableEarthquake").front(), "EnableEarthquake 0.1,0");
    EXPECT_TRUE(mManager.mExplosions.empty());
}

TEST_F(CWaveTest, TwoChainsRollingInShareOneRollingSound)
{
    CWave& first = Chain(Touching({kRed, kGreen}, 150), CWave::kRollIn);
    CWave& second = Chain(Touching({kBlue, kRed}, 50), CWave::kRollIn);
    first.UpdateWave();
    second.UpdateWave();
    const auto rolls = Sounds().InstancesOf(kBallsRoll);
    ASSERT_EQ(rolls.size(), 1u);
    EXPECT_EQ(rolls[0]->mTag, 342);
    EXPECT_TRUE(rolls[0]->mPlaying);
    EXPECT_TRUE(rolls[0]->mLooping);
    EXPECT_TRUE(first.mRollSound);
    EXPECT_FALSE(second.mRollSound);

    first.SetWaveState(CWave::kRollIn);
    EXPECT_TRUE(first.mRollSound) << "staying in the roll-in keeps the sound";
    EXPECT_TRUE(Sounds().mStopped.empty());

    while (first.GetWaveState() == CWave::kRollIn)
        first.UpdateWave();
    EXPECT_FALSE(first.mRollSound);
    EXPECT_EQ(Sounds().mStopped, (std::vector<int>{342}));
    EXPECT_FALSE(rolls[0]->mPlaying);
    ASSERT_EQ(second.GetWaveState(), CWave::kRollIn);

    // The chain still rolling in takes the sound over on its next tick.
    second.UpdateWave();
    EXPECT_TRUE(second.mRollSound);
    const auto now = Sounds().InstancesOf(kBallsRoll);
    ASSERT_EQ(now.size(), 2u);
    EXPECT_TRUE(now[1]->mPlaying);
}

TEST_F(CWaveTest, ARefusedRollingSoundLeavesItToALaterChain)
{
    Sounds().mRefuse = true;
    CWave& first = Chain(Touching({kRed, kGreen}, 150), CWave::kRollIn);
    first.UpdateWave();
    EXPECT_FALSE(first.mRollSound);
    Sounds().mRefuse = false;
    CWave& second = Chain(Touching({kBlue, kRed}, 50), CWave::kRollIn);
    second.UpdateWave();
    EXPECT_TRUE(second.mRollSound);
    second.ReleaseSounds();
    EXPECT_FALSE(second.mRollSound);
    EXPECT_EQ(Sounds().mStopped, (std::vector<int>{342}));
}

// ------------------------------------------------- insertion and matching

/// A red stone shot between the second and third stone of
/// green, red, red, blue, at the screen point `dy` below its slot.
CWave& ShootRedBetweenReds(CWaveTest& test, CWave& wave, float dy)
{
    CBall shot(0, 0);
    shot.mBallColor = kRed;
    shot.mImageID = kRed;
    shot.mBallSpeed = 0;
    auto slotAt = std::next(wave.mBallsList.begin(), 2);
    const auto& p = wave.mPathPoints[static_cast<int>(slotAt->mPosInCurve + kPitch)];
    shot.SetPosXY(static_cast<float>(p.mX), static_cast<float>(p.mY) + dy);
    shot.mPosInCurve = slotAt->mPosInCurve + kPitch / 2;
    wave.ImputBall(slotAt, wave.mBallsList.end(), shot);
    (void)test;
    return wave;
}

TEST_F(CWaveTest, AShotGlidesInForTwentyOneTicksThenARunOfThreeGoes)
{
    CWave& wave = Chain(Touching({kGreen, kRed, kRed, kBlue}, 800));
    ShootRedBetweenReds(*this, wave, 30);
    ASSERT_EQ(wave.GetWaveState(), CWave::kEntering);
    ASSERT_EQ(Kinds(wave), (std::vector<int>{kGreen, kRed, kRed, kRed, kBlue, -1}));
    EXPECT_TRUE(At(wave, 2)->mEntering);
    const double headBefore = wave.mBallsList.front().mPosInCurve;

    for (int tick = 1; tick <= 20; ++tick) {
        wave.UpdateWave();
        ASSERT_EQ(wave.GetWaveState(), CWave::kEntering) << "tick " << tick;
        ASSERT_EQ(wave.mEnterTicks, 21 - tick);
    }
    // The part ahead made room: two pitches between the neighbours.
    EXPECT_NEAR(At(wave, 1)->mPosInCurve - At(wave, 3)->mPosInCurve, 2 * kPitch * 20 / 21 + kPitch / 21, 1.0);
    EXPECT_GT(wave.mBallsList.front().mPosInCurve, headBefore);

    wave.UpdateWave();
    EXPECT_EQ(wave.GetWaveState(), CWave::kMatchCheck);
    EXPECT_EQ(wave.mEnterTicks, 21);
    EXPECT_NEAR(At(wave, 2)->mPosInCurve, At(wave, 3)->mPosInCurve + kPitch, 1e-6);
    EXPECT_NEAR(At(wave, 2)->mPosY, 100, 1e-3) << "the shot ends on the path";
    EXPECT_TRUE(mManager.mExplosions.empty());

    wave.UpdateWave();
    EXPECT_EQ(wave.GetWaveState(), CWave::kBallOut);
    EXPECT_EQ(Kinds(wave), (std::vector<int>{kGreen, kBlue, -1}));
    EXPECT_EQ(mManager.mExplosions, (std::vector<std::pair<int, int>>{{3, kRed}}));
    EXPECT_EQ(mManager.mDestroyed, 3);
    EXPECT_EQ(wave.mLastMatchSize, 3);
    EXPECT_EQ(mBoard.CallsOf("EmitBallExlosion").size(), 3u);
    EXPECT_EQ(SoundsOf(kMatchNormal), 1u);
    ExpectLinksConsistent(wave);

    wave.UpdateWave();
    EXPECT_EQ(wave.GetWaveState(), CWave::kForward);
    EXPECT_TRUE(wave.GetActiveWave());
}

TEST_F(CWaveTest, AGlideWithLessThanSixteenTwentyFirstsOfAPixelLeftEndsInTheSameTick)
{
    CWave& wave = Chain(Touching({kGreen, kRed, kRed, kBlue}, 800));
    ShootRedBetweenReds(*this, wave, 0.5f);
    wave.UpdateWave();
    EXPECT_EQ(wave.GetWaveState(), CWave::kMatchCheck);
    EXPECT_EQ(wave.mEnterTicks, 21);
}

TEST_F(CWaveTest, AGlideCountOutsideItsRangeEndsTheGlideInsteadOfDividingByZero)
{
    CWave& wave = Chain(Touching({kGreen, kRed, kRed, kBlue}, 800));
    ShootRedBetweenReds(*this, wave, 30);
    wave.mEnterTicks = 0;  // as a damaged saved game could hand it over
    wave.UpdateWave();
    EXPECT_EQ(wave.GetWaveState(), CWave::kMatchCheck);
    EXPECT_EQ(wave.mEnterTicks, 21);
    EXPECT_TRUE(std::isfinite(At(wave, 2)->mPosX));
}

TEST_F(CWaveTest, AShotWhereNothingMatchesLeavesTheChainForward)
{
    CWave& wave = Chain(Touching({kGreen, kRed, kGrey, kBlue}, 800));
    ShootRedBetweenReds(*this, wave, 0.5f);
    wave.UpdateWave();
    wave.UpdateWave();
    EXPECT_EQ(wave.GetWaveState(), CWave::kForward);
    EXPECT_EQ(wave.mLastMatchSize, 0);
    EXPECT_FALSE(At(wave, 2)->mEntering);
    EXPECT_TRUE(mManager.mExplosions.empty());
}

TEST_F(CWaveTest, ImputBallBeforeTheEndStopsTheProgram)
{
    EXPECT_DEATH(
        {
            CWave& wave = Chain(Touching({kRed}, 500));
            wave.ImputBall(wave.mBallsList.end(), wave.mBallsList.end(), CBall());
        },
        "theItPrevBall!=mBallsList.end\\(\\)");
}

TEST_F(CWaveTest, AShotAtTheHeadGlidesInFrontAndTestsItsRunAtTheEnd)
{
    CWave& wave = Chain(Touching({kRed, kRed, kGreen, kBlue}, 700));
    CBall shot(0, 0);
    shot.mBallColor = kRed;
    shot.mImageID = kRed;
    shot.mBallSpeed = 0;
    const auto& p = wave.mPathPoints[static_cast<int>(700 + kPitch)];
    shot.SetPosXY(static_cast<float>(p.mX), static_cast<float>(p.mY) - 30);
    shot.mPosInCurve = 700 + kPitch;
    wave.ImputBall(wave.mBallsList.begin(), wave.mBallsList.end(), shot);
    ASSERT_TRUE(wave.mBallsList.front().mEntering);
    int ticks = 0;
    while (wave.GetWaveState() == CWave::kEntering && ticks < 30) {
        wave.UpdateWave();
        ++ticks;
    }
    EXPECT_EQ(ticks, 21);
    EXPECT_EQ(wave.GetWaveState(), CWave::kForward);
    EXPECT_EQ(mManager.mExplosions, (std::vector<std::pair<int, int>>{{3, kRed}}));
    EXPECT_EQ(Kinds(wave), (std::vector<int>{kGreen, kBlue, -1}));
    EXPECT_EQ(wave.mEnterTicks, 21);
    ExpectLinksConsistent(wave);
}

TEST_F(CWaveTest, AShotTakenFromTheMiddleOfAChainBecomesAHeadWithNothingAhead)
{
    // The shot still carries the contacts it had in the chain it was taken
    // from; in front of the head it touches nothing ahead.
    CWave& wave = Chain(Touching({kRed, kGreen}, 600));
    CBall shot(0, 0);
    shot.mBallColor = kBlue;
    shot.mImageID = kBlue;
    shot.mCFront = true;
    shot.mCBack = true;
    shot.mPosInCurve = 600 + kPitch;
    wave.ImputBall(wave.mBallsList.begin(), wave.mBallsList.end(), shot);
    EXPECT_EQ(wave.GetWaveState(), CWave::kEntering);
    EXPECT_FALSE(wave.mBallsList.front().mCFront);
    for (int tick = 0; tick < 30 && wave.GetWaveState() == CWave::kEntering; ++tick)
        wave.UpdateWave();
    EXPECT_EQ(Kinds(wave), (std::vector<int>{kBlue, kRed, kGreen, -1}));
    ExpectLinksConsistent(wave);
}

TEST_F(CWaveTest, ARunMadeByAJoinAheadOfAnEnteringStoneEndsTheJoinsThere)
{
    // Red, a small gap, red, then a red shot gliding in behind: the join of
    // the first two makes a run of three that takes the stone the join walk
    // stands on.
    CWave& wave = Chain({{kRed, 800}, {kRed, 800 - kPitch + 20}, {kBlue, 800 - 2 * kPitch + 20}});
    auto first = wave.mBallsList.begin();
    auto second = std::next(first);
    first->mCBack = false;
    second->mCFront = false;
    CBall shot(0, 0);
    shot.mBallColor = kRed;
    shot.mImageID = kRed;
    shot.mPosInCurve = second->mPosInCurve - kPitch / 2;
    shot.SetPosXY(second->GetPosX(), second->GetPosY() + 30);
    wave.ImputBall(std::next(second), wave.mBallsList.end(), shot);
    for (int tick = 0; tick < 30 && wave.GetWaveState() == CWave::kEntering; ++tick)
        wave.UpdateWave();
    EXPECT_EQ(Kinds(wave), (std::vector<int>{kBlue, -1}));
    EXPECT_EQ(mManager.mExplosions, (std::vector<std::pair<int, int>>{{3, kRed}}));
}

TEST_F(CWaveTest, AShotEnteringAtTheHeadNearTheEndOfThePathIsLostAndTheChainRollsOut)
{
    const double end = mManager.mLevel->GetPath1Length(true);
    CWave& wave = Chain(Touching({kRed, kGreen, kBlue}, end - 10 - kPitch));
    CBall shot(0, 0);
    shot.mBallColor = kGreen;
    shot.mImageID = kGreen;
    shot.mPosInCurve = end - 10;
    wave.ImputBall(wave.mBallsList.begin(), wave.mBallsList.end(), shot);
    wave.UpdateWave();
    EXPECT_EQ(wave.GetWaveState(), CWave::kRollOut);
    EXPECT_FLOAT_EQ(wave.mWaveSpeed, 20);
    EXPECT_EQ(Kinds(wave), (std::vector<int>{kRed, kGreen, kBlue, -1}));
    EXPECT_FALSE(wave.mBallsList.front().mCFront);
}

// A head within 15 points of the extension's end (with its speed) is lost
// while a stone enters; half a point more room and the glide goes on.
class CWaveEnteringMarginTest : public CWaveTest, public ::testing::WithParamInterface<std::pair<double, bool>> {};
TEST_P(CWaveEnteringMarginTest, AHeadWithinFifteenPointsOfTheEndIsLost)
{
    const auto [room, lost] = GetParam();
    const double end = mManager.mLevel->GetPath1Length(true);
    CWave& wave = Chain(Touching({kRed, kGreen, kBlue}, end - room - kPitch));
    CBall shot(0, 0);
    shot.mBallColor = kGreen;
    shot.mImageID = kGreen;
    shot.mPosInCurve = end - room;
    shot.mBallSpeed = 0;
    wave.ImputBall(wave.mBallsList.begin(), wave.mBallsList.end(), shot);
    wave.UpdateWave();
    EXPECT_EQ(wave.GetWaveState(), lost ? CWave::kRollOut : CWave::kEntering);
    EXPECT_EQ(wave.mBallsList.size(), lost ? 4u : 5u);
}
INSTANTIATE_TEST_SUITE_P(CWave, CWaveEnteringMarginTest,
                         ::testing::Values(std::pair{15.0, true}, std::pair{15.5, false}));

// Where two parts touch, both take the joint speed: the mean when the rear
// one is the pusher, the sum when the rear one rolls back, otherwise half
// the front one's; a standing front part takes the rear one's speed.
struct JointCase { const char* name; bool pusher; double front, rear, frontAfter, rearAfter; };
class CWaveJointSpeedTest : public CWaveTest, public ::testing::WithParamInterface<JointCase> {};
TEST_P(CWaveJointSpeedTest, BothPartsTakeTheJointSpeed)
{
    const JointCase& k = GetParam();
    CWave& wave = k.pusher ? Chain({{kRed, 600}}) : Chain({{kRed, 600}, {kGreen, 500}});
    CBall& ahead = *At(wave, 0);
    CBall& behind = *At(wave, 1);
    if (k.pusher)
        behind.mPosInCurve = 520;
    ahead.mCBack = false;
    behind.mCFront = false;
    ahead.mBallSpeed = k.front;
    for (auto it = std::next(wave.mBallsList.begin()); it != wave.mBallsList.end(); ++it)
        it->mBallSpeed = k.rear;
    wave.NewCheckBallsHit();
    EXPECT_TRUE(behind.mCFront);
    EXPECT_DOUBLE_EQ(ahead.mBallSpeed, k.frontAfter);
    EXPECT_DOUBLE_EQ(behind.mBallSpeed, k.rearAfter);
    EXPECT_DOUBLE_EQ(wave.mBallsList.back().mBallSpeed, k.rearAfter);
}
INSTANTIATE_TEST_SUITE_P(CWave, CWaveJointSpeedTest,
                         ::testing::Values(JointCase{"PusherBehindGivesTheMean", true, 3, 5, 4, 4},
                                           JointCase{"RollingBackGivesTheSum", false, 3, -1, 2, 2},
                                           JointCase{"PushingGivesHalfTheFront", false, 3, 5, 1.5, 1.5},
                                           JointCase{"AStandingFrontTakesTheRear", false, 0, 4, 4, 4}),
                         [](const auto& i) { return std::string(i.param.name); });

// A stone shot between two stones that stand apart: on the glide's first
// tick the two neighbours link when at most 2.1 pitches apart; when the
// glide ends the shot links with a neighbour at most a pitch + 4 away.
struct GlideLinkCase { const char* name; double apart; bool longGlide; bool linked; bool toFront = false; };
class CWaveGlideLinkTest : public CWaveTest, public ::testing::WithParamInterface<GlideLinkCase> {};
TEST_P(CWaveGlideLinkTest, LinksWithinItsDistance)
{
    const GlideLinkCase& k = GetParam();
    CWave& wave = Chain({{kGreen, 800}, {kBlue, 800 - k.apart}});
    CBall shot(0, 0);
    shot.mBallColor = kRed;
    shot.mImageID = kRed;
    const double slot = 800 - k.apart + kPitch;
    const auto& p = wave.mPathPoints[static_cast<int>(slot)];
    shot.SetPosXY(static_cast<float>(p.mX), static_cast<float>(p.mY) + (k.longGlide ? 30.0f : 0.5f));
    shot.mPosInCurve = 800 - k.apart / 2;
    shot.mBallSpeed = 0;
    shot.mFitToFront = k.toFront;
    wave.ImputBall(At(wave, 1), wave.mBallsList.end(), shot);
    wave.UpdateWave();
    if (k.longGlide) {
        ASSERT_EQ(wave.GetWaveState(), CWave::kEntering);
        EXPECT_EQ(At(wave, 2)->mCFront, k.linked) << "the blue behind, to the green ahead";
    } else if (k.toFront) {
        ASSERT_EQ(wave.GetWaveState(), CWave::kMatchCheck);
        EXPECT_EQ(At(wave, 1)->mCBack, k.linked) << "the shot, to the blue behind";
        EXPECT_EQ(At(wave, 2)->mCFront, k.linked);
    } else {
        ASSERT_EQ(wave.GetWaveState(), CWave::kMatchCheck);
        EXPECT_EQ(At(wave, 1)->mCFront, k.linked) << "the shot, to the green ahead";
        EXPECT_EQ(At(wave, 0)->mCBack, k.linked);
    }
}
INSTANTIATE_TEST_SUITE_P(CWave, CWaveGlideLinkTest,
                         ::testing::Values(GlideLinkCase{"NeighboursWithin2Point1Pitches", 2.1 * kPitch - 0.5, true, true},
                                           GlideLinkCase{"NeighboursBeyond2Point1Pitches", 2.1 * kPitch + 0.5, true, false},
                                           GlideLinkCase{"EndWithinAPitchAndFour", 2 * kPitch + 3.9, false, true},
                                           GlideLinkCase{"EndBeyondAPitchAndFour", 2 * kPitch + 4.5, false, false},
                                           GlideLinkCase{"InBehindWithinAPitchAndFour", 2 * kPitch + 3.9, false, true, true},
                                           GlideLinkCase{"InBehindBeyondAPitchAndFour", 2 * kPitch + 4.5, false, false, true}),
                         [](const auto& i) { return std::string(i.param.name); });

#ifndef NDEBUG
TEST_F(CWaveTest, AStateChangeOnAChainPastItsPathStopsInDebugBuilds)
{
    EXPECT_DEATH(
        {
            CWave& wave = Chain(Touching({kRed, kGreen}, 600));
            wave.mBallsList.front().mPosInCurve = 5000;
            wave.SetWaveState(CWave::kForward);
        },
        "mPosInCurve");
}
#endif

struct RunCase {
    const char* name;
    int         length;
    unsigned    sound;
};

class CWaveRunTest : public CWaveTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(CWaveRunTest, ARunIsRemovedWithTheSoundOfItsSize)
{
    const RunCase& c = GetParam();
    std::vector<int> kinds = {kGreen};
    kinds.insert(kinds.end(), c.length, kRed);
    kinds.push_back(kBlue);
    CWave& wave = Chain(Touching(kinds, 1000));
    const double front = At(wave, 1)->mPosInCurve;
    auto after = wave.CheckIfCombo(At(wave, 2));
    EXPECT_EQ(after->mBallColor, kBlue);
    EXPECT_EQ(Kinds(wave), (std::vector<int>{kGreen, kBlue, -1}));
    EXPECT_EQ(wave.mLastMatchSize, c.length);
    EXPECT_EQ(mManager.mDestroyed, c.length);
    EXPECT_EQ(mManager.mExplosions, (std::vector<std::pair<int, int>>{{c.length, kRed}}));
    EXPECT_EQ(mBoard.CallsOf("EmitBallExlosion").size(), static_cast<std::size_t>(c.length));
    EXPECT_EQ(mBoard.CallsOf("EmitPowerUp").size(), 1u);
    ASSERT_EQ(Sounds().Tagged(356).size(), 1u);
    EXPECT_EQ(Sounds().Tagged(356)[0]->mSoundId, c.sound);
    EXPECT_EQ(mBoard.mBonusPosInPath1, static_cast<int>(front));
    EXPECT_EQ(mBoard.mBonusRunPos1, Len() - 10);
    ExpectLinksConsistent(wave);
}

const RunCase kRunCases[] = {
    {"ThreeNormal", 3, kMatchNormal},
    {"FourBig", 4, kMatchBig},
    {"FiveBig", 5, kMatchBig},
    {"SixGreat", 6, kMatchGreat},
};

INSTANTIATE_TEST_SUITE_P(CWave, CWaveRunTest, ::testing::ValuesIn(kRunCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CWaveTest, TwoOfAColourAreNoRun)
{
    CWave& wave = Chain(Touching({kGreen, kRed, kRed, kBlue}, 1000));
    auto it = At(wave, 1);
    EXPECT_EQ(wave.CheckIfCombo(it), it);
    EXPECT_EQ(wave.mBallsList.size(), 5u);
    EXPECT_TRUE(mManager.mExplosions.empty());
    EXPECT_EQ(wave.GetWaveState(), CWave::kForward);
}

TEST_F(CWaveTest, ClosingGapsSetOffAChainReaction)
{
    mManager.mLevel->SetLevelSpeed(2);
    // After the reds go, the greens on both sides of the new gap meet.
    CWave& wave = Chain({{kBlue, 1000},
                         {kGreen, 1000 - kPitch},
                         {kGreen, 1000 - 2 * kPitch},
                         {kRed, 1000 - 3 * kPitch},
                         {kRed, 520},
                         {kRed, 520 - kPitch},
                         {kGreen, 520 - 2 * kPitch}});
    for (int tick = 0; tick < 1500 && mManager.mExplosions.size() < 2; ++tick)
        ASSERT_GT(wave.UpdateWave(), 0);
    EXPECT_EQ(mManager.mExplosions, (std::vector<std::pair<int, int>>{{3, kRed}, {3, kGreen}}));
    EXPECT_EQ(Kinds(wave), (std::vector<int>{kBlue, -1}));
    EXPECT_EQ(mManager.mDestroyed, 6);
    EXPECT_GE(mBoard.mBonusPosInPath1, 0);
    EXPECT_TRUE(mManager.mSettled);
    ExpectLinksConsistent(wave);
}

TEST_F(CWaveTest, TwoTouchingBombsAreARunAndDropTheCrushPowerup)
{
    CWave& wave = Chain(Touching({kGreen, kBomb, kBomb, kRed}, 1000));
    wave.CheckIfCombo(At(wave, 1));
    EXPECT_EQ(Kinds(wave), (std::vector<int>{kGreen, kRed, -1}));
    EXPECT_EQ(mManager.mExplosions, (std::vector<std::pair<int, int>>{{2, kBomb}}));
    const auto drops = mBoard.CallsOf("EmitPowerUp");
    ASSERT_EQ(drops.size(), 2u);
    EXPECT_NE(drops[1].find(",167"), std::string::npos) << drops[1];
    ExpectLinksConsistent(wave);
}

TEST_F(CWaveTest, ErasingABombTakesTheFirstOtherBombWithIt)
{
    CWave& wave = Chain(Touching({kBomb, kGreen, kRed, kBomb, kBlue}, 1000));
    const int otherX = static_cast<int>(At(wave, 3)->mPosX);
    auto next = wave.EraseBall(At(wave, 0));
    EXPECT_EQ(next->mBallColor, kGreen);
    EXPECT_EQ(Kinds(wave), (std::vector<int>{kGreen, kRed, kBlue, -1}));
    ASSERT_EQ(mBoard.CallsOf("EmitBallExlosion").size(), 1u);
    EXPECT_EQ(mBoard.CallsOf("EmitBallExlosion")[0], "EmitBallExlosion " + std::to_string(otherX) + ",100,57");
    EXPECT_TRUE(mManager.mSettled);
    EXPECT_FALSE(At(wave, 1)->mCBack);
    EXPECT_FALSE(At(wave, 2)->mCFront);
    EXPECT_FALSE(wave.mBallsList.front().mCFront);
}

TEST_F(CWaveTest, ACrushStoneCracksAtTheFirstKnockAndBreaksAtTheSecond)
{
    CWave& wave = Chain(Touching({kGreen, kCrush, kRed, kRed, kRed, kBlue}, 1000));
    // A run removed behind it knocks it once.
    wave.CheckIfCombo(At(wave, 2));
    EXPECT_EQ(Kinds(wave), (std::vector<int>{kGreen, kCrush, kBlue, -1}));
    auto crush = At(wave, 1);
    EXPECT_EQ(crush->mCrushHits, 1);
    EXPECT_EQ(crush->mImageID, 56);
    EXPECT_EQ(crush->mBallColor, kCrush);
    EXPECT_EQ(mManager.mExplosions.size(), 1u);

    // The gap closes: the knock at the contact breaks it.
    At(wave, 1)->mCBack = true;
    At(wave, 2)->mCFront = true;
    auto it = wave.CheckCrushBall(At(wave, 2));
    EXPECT_EQ(it->mBallColor, kBlue);
    EXPECT_EQ(Kinds(wave), (std::vector<int>{kGreen, kBlue, -1}));
    EXPECT_EQ(mBoard.CallsOf("EmitBallExlosion").back().substr(mBoard.CallsOf("EmitBallExlosion").back().size() - 3),
              ",-1");
    EXPECT_EQ(mManager.mExplosions.size(), 1u) << "a broken crush stone is not scored";
    ExpectLinksConsistent(wave);
}

TEST_F(CWaveTest, AChainOfOnlySpecialStonesCrumblesEveryFortyOneTicks)
{
    CWave& wave = Chain(Touching({kCrush, kBomb, kCrush}, 700), CWave::kStop);
    std::vector<int> crumbledAt;
    int result = 0;
    for (int tick = 1; tick <= 200; ++tick) {
        const std::size_t before = wave.mBallsList.size();
        result = wave.UpdateWave();
        if (result == 0)
            break;
        if (static_cast<std::size_t>(result) < before)
            crumbledAt.push_back(tick);
    }
    EXPECT_EQ(crumbledAt, (std::vector<int>{41, 82, 123}));
    EXPECT_EQ(result, 0) << "then the pusher is crushed";
    const auto crumbles = Sounds().Tagged(356);
    ASSERT_EQ(crumbles.size(), 3u);
    EXPECT_DOUBLE_EQ(crumbles[0]->mVolume, 0.6);
    EXPECT_TRUE(mManager.mExplosions.empty());
}

TEST_F(CWaveTest, BombsPairedAtTheStartAreDroppedQuietly)
{
    CWave& wave = Chain({{kRed, 400}, {kBomb, 300}, {kBomb, 100}});
    wave.CheckBombCrush();
    EXPECT_EQ(Kinds(wave), (std::vector<int>{kRed, -1}));
    EXPECT_TRUE(mBoard.mCalls.empty());
}

TEST_F(CWaveTest, AMulticolourShotRemovesTheRunsOnBothSides)
{
    CWave& wave = Chain(Touching({kRed, kBlue, kBlue, kMulti, kGreen, kGreen, kRed}, 1100));
    auto multi = At(wave, 3);
    multi->mPowerUp = true;
    wave.UsePowerUp(multi);
    EXPECT_EQ(Kinds(wave), (std::vector<int>{kRed, kRed, -1}));
    EXPECT_EQ(mManager.mExplosions, (std::vector<std::pair<int, int>>{{5, -1}}));
    EXPECT_EQ(mManager.mDestroyed, 5);
    EXPECT_EQ(wave.mLastMatchSize, 5);
    EXPECT_EQ(mBoard.CallsOf("EmitBallExlosion").size(), 4u);
    EXPECT_EQ(Sounds().Tagged(356).size(), 1u);
    ExpectLinksConsistent(wave);
}

TEST_F(CWaveTest, AJoinBehindAGlidingHeadThatRemovesNothingLetsTheGlideFinish)
{
    // A green shot glides in at the head; the red behind it touches a blue
    // it is not linked to. Their join tests red against blue: no run.
    CWave& wave = Chain({{kGreen, 600 + kPitch}, {kRed, 600}, {kBlue, 500}});
    At(wave, 1)->mCBack = false;
    At(wave, 2)->mCFront = false;
    CBall& shot = *At(wave, 0);
    shot.mEntering = true;
    shot.SetPosXY(shot.GetPosX(), shot.GetPosY() + 20);  // still below its slot
    wave.mWaveState = CWave::kEntering;
    wave.UpdateWave();
    EXPECT_EQ(wave.GetWaveState(), CWave::kEntering);
    EXPECT_FALSE(wave.GetActiveWave());
    for (int i = 0; i < 25 && wave.GetWaveState() == CWave::kEntering; ++i)
        wave.UpdateWave();
    EXPECT_EQ(wave.GetWaveState(), CWave::kForward);
    EXPECT_TRUE(wave.GetActiveWave()) << "the launcher waits on an active chain";
    EXPECT_FALSE(wave.mBallsList.front().mEntering);
    EXPECT_EQ(Kinds(wave), (std::vector<int>{kGreen, kRed, kBlue, -1}));
}

// Behind a stone gliding in at the head, a join knocks as a push does
// (1.5 × the effects volume, a small puff midway) whichever way the stone
// ahead moves.
class CWaveHeadJoinKnockTest : public CWaveTest, public ::testing::WithParamInterface<double> {};
TEST_P(CWaveHeadJoinKnockTest, KnocksAsAPush)
{
    CWave& wave = Chain({{kGreen, 600 + kPitch}, {kRed, 600}, {kBlue, 500}});
    At(wave, 1)->mCBack = false;
    At(wave, 2)->mCFront = false;
    At(wave, 1)->mBallSpeed = GetParam();
    CBall& shot = *At(wave, 0);
    shot.mEntering = true;
    shot.SetPosXY(shot.GetPosX(), shot.GetPosY() + 20);
    wave.mWaveState = CWave::kEntering;
    mApp.SetSfxVolume(0.4);
    wave.UpdateWave();
    const auto knocks = mApp.Sounds()->InstancesOf(kCollide);
    ASSERT_EQ(knocks.size(), 1u);
    EXPECT_DOUBLE_EQ(knocks[0]->mVolume, 1.5 * mApp.GetSfxVolume());
    const CBall& red = *At(wave, 1);
    const CBall& blue = *At(wave, 2);
    EXPECT_EQ(mBoard.CallsOf("EmitDust"),
              (std::vector<std::string>{"EmitDust " + std::to_string((int(red.mPosX) + int(blue.mPosX)) / 2) + "," +
                                        std::to_string((int(red.mPosY) + int(blue.mPosY)) / 2) + ",1,1,0,2"}));
}
INSTANTIATE_TEST_SUITE_P(CWave, CWaveHeadJoinKnockTest, ::testing::Values(0.0, -3.0),
                         [](const auto& i) { return i.param < 0 ? std::string("AheadMovesBack") : "AheadStands"; });

TEST_F(CWaveTest, ARunRemovedByAJoinAheadOfAGlidingShotEndsTheStep)
{
    // Two reds, a gap shorter than a pitch, a third red; the green shot
    // glides in behind it. Closing the gap joins three reds, which go,
    // the stone the join walk stood on among them.
    CWave& wave = Chain({{kRed, 800}, {kRed, 800 - kPitch}, {kRed, 800 - kPitch - 100},
                         {kGreen, 800 - 2 * kPitch - 100}, {kBlue, 800 - 3 * kPitch - 100}});
    At(wave, 1)->mCBack = false;
    At(wave, 2)->mCFront = false;
    At(wave, 3)->mEntering = true;
    wave.mWaveState = CWave::kEntering;
    wave.UpdateWave();
    EXPECT_EQ(Kinds(wave), (std::vector<int>{kGreen, kBlue, -1}));
    EXPECT_EQ(mManager.mDestroyed, 3);
    for (int i = 0; i < 30; ++i)
        wave.UpdateWave();
    EXPECT_EQ(Kinds(wave), (std::vector<int>{kGreen, kBlue, -1}));
}

TEST_F(CWaveTest, APowerupOtherThanMulticolourDoesNothing)
{
    CWave& wave = Chain(Touching({kRed, kBlue, kBlue, kGreen}, 1100));
    wave.UsePowerUp(At(wave, 1));
    EXPECT_EQ(wave.mBallsList.size(), 5u);
}

TEST_F(CWaveTest, TheLastColouredStonesGoneTheMatchCheckRollsOutCleared)
{
    CWave& wave = Chain(Touching({kRed, kRed, kRed}, 900));
    At(wave, 1)->mEntering = true;
    wave.mWaveState = CWave::kMatchCheck;
    wave.UpdateWave();
    EXPECT_EQ(wave.GetWaveState(), CWave::kBallOut);
    EXPECT_EQ(wave.mBallsList.size(), 1u);
    wave.UpdateWave();
    EXPECT_EQ(wave.UpdateWave(), 0) << "the pusher is crushed on the next tick";
}

// ----------------------------------------------------------------- record

TEST_F(CWaveTest, AnEnteringChainSurvivesItsRecordAndResumesTheGlide)
{
    CWave& wave = Chain(Touching({kGreen, kRed, kRed, kBlue}, 800));
    ShootRedBetweenReds(*this, wave, 30);
    for (int i = 0; i < 5; ++i)
        wave.UpdateWave();
    ASSERT_EQ(wave.GetWaveState(), CWave::kEntering);
    const std::filesystem::path file = mFolder / "chain.sav";
    {
        std::ofstream out(file, std::ios::binary);
        EXPECT_EQ(wave.SaveWaveToFile(&out), 57 + 103 * 6);
    }
    EXPECT_EQ(std::filesystem::file_size(file), 57u + 103u * 6);

    CWave loaded = NewChain();
    {
        std::ifstream in(file, std::ios::binary);
        EXPECT_EQ(loaded.LoadWaveFromFile(&in), 57 + 103 * 6);
    }
    EXPECT_EQ(loaded.GetWaveState(), CWave::kEntering);
    EXPECT_EQ(loaded.mEnterTicks, wave.mEnterTicks);
    EXPECT_EQ(loaded.mGlideX, wave.mGlideX);
    EXPECT_EQ(loaded.mGlideY, wave.mGlideY);
    EXPECT_EQ(loaded.mWaveSpeed, wave.mWaveSpeed);
    EXPECT_EQ(Kinds(loaded), Kinds(wave));
    EXPECT_TRUE(At(loaded, 2)->mEntering);

    for (int i = 0; i < 20; ++i) {
        wave.UpdateWave();
        loaded.UpdateWave();
        ASSERT_EQ(loaded.GetWaveState(), wave.GetWaveState()) << "tick " << i;
        ASSERT_EQ(Kinds(loaded), Kinds(wave));
        for (auto a = wave.mBallsList.begin(), b = loaded.mBallsList.begin(); a != wave.mBallsList.end(); ++a, ++b) {
            ASSERT_DOUBLE_EQ(a->mPosInCurve, b->mPosInCurve);
            ASSERT_FLOAT_EQ(a->mPosX, b->mPosX);
            ASSERT_FLOAT_EQ(a->mPosY, b->mPosY);
        }
    }
    EXPECT_EQ(mManager.mExplosions.size(), 2u) << "both glides ended in the same run";
}

TEST_F(CWaveTest, ATruncatedRecordKeepsWhatTheFileHolds)
{
    CWave& wave = Chain(Touching({kGreen, kRed}, 800));
    const std::filesystem::path file = mFolder / "chain.sav";
    {
        std::ofstream out(file, std::ios::binary);
        wave.SaveWaveToFile(&out);
    }
    std::filesystem::resize_file(file, 57 + 103 + 50);
    CWave loaded = NewChain();
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(loaded.LoadWaveFromFile(&in), 57 + 103 + 50);
    EXPECT_EQ(loaded.mBallsList.size(), 1u);

    std::filesystem::resize_file(file, 30);
    CWave untouched = NewChain();
    std::ifstream head(file, std::ios::binary);
    EXPECT_EQ(untouched.LoadWaveFromFile(&head), 30);
    EXPECT_EQ(untouched.GetWaveState(), CWave::kRollIn);
    EXPECT_TRUE(untouched.mBallsList.empty());
}

// ---------------------------------------------------------------- drawing

class CWaveDrawTest : public CWaveTest {
protected:
    CWaveDrawTest()
    {
        mImages.SetAll(32, 32);
        mImages.Set(51, 40, 40, 4);  // the pusher's strip
    }

    /// The ids drawn, without the glints.
    std::vector<int> Drawn() const
    {
        std::vector<int> ids = mCanvas.Ids();
        ids.erase(std::remove(ids.begin(), ids.end(), 227), ids.end());
        return ids;
    }
};

TEST_F(CWaveDrawTest, ShadowsThenStonesThenTheShotOnTop)
{
    CWave& wave = Chain(Touching({kRed, kGreen, kBlue, kGrey}, 800));
    At(wave, 1)->mFocused = true;
    At(wave, 2)->mEntering = true;
    wave.DrawWave(&mGraphics);
    const std::vector<int> expected = {64, 64, 64, 64, 52,          // shadows, head first
                                       kRed, 226, kGreen, kGreen,     // the focus glow under its stone, lit twice
                                       kGrey, 51,
                                       kBlue};                      // the shot last
    EXPECT_EQ(Drawn(), expected);
    EXPECT_EQ(At(wave, 0)->mFrame, wave.mPathFrames[800]);
}

TEST_F(CWaveDrawTest, CoveredAndWaitingStonesAreNotDrawnButCoveredNeighboursCastShadows)
{
    CWave& wave = Chain({{kRed, 800}, {kGreen, 800 - kPitch}, {kBlue, 0}});
    At(wave, 1)->mUpperLayer = true;
    wave.DrawWave(&mGraphics);
    // The covered green casts a shadow for each uncovered neighbour (the red
    // one and the blue one waiting at the start); only the red one is drawn.
    EXPECT_EQ(Drawn(), (std::vector<int>{64, 64, 64, kRed}));
}

TEST_F(CWaveDrawTest, AFocusedStoneDoesNotTrembleWhileThePlayFieldIsPaused)
{
    mBoard.mPaused = true;
    CWave& wave = Chain(Touching({kRed, kGreen}, 800));
    At(wave, 0)->mFocused = true;
    for (int i = 0; i < 10; ++i)
        wave.DrawWave(&mGraphics);
    const auto glows = mCanvas.CallsOf(226);
    ASSERT_EQ(glows.size(), 10u);
    for (const auto& glow : glows) {
        EXPECT_EQ(glow.mX, static_cast<int>(At(wave, 0)->mPosX - 20));
        EXPECT_EQ(glow.mY, 80);
    }
    EXPECT_EQ(mGraphics.mImageOffsetX, 0);
}

TEST_F(CWaveDrawTest, AFocusedStoneTremblesByAPixelAndTheOffsetsAreRestored)
{
    CWave& wave = Chain(Touching({kRed, kGreen}, 800));
    At(wave, 0)->mFocused = true;
    bool moved = false;
    for (int i = 0; i < 20; ++i)
        wave.DrawWave(&mGraphics);
    for (const auto& glow : mCanvas.CallsOf(226)) {
        const float dx = glow.mX - static_cast<int>(At(wave, 0)->mPosX - 20);
        EXPECT_LE(std::fabs(dx), 1);
        EXPECT_LE(std::fabs(glow.mY - 80), 1);
        moved = moved || dx != 0 || glow.mY != 80;
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(mGraphics.mImageOffsetX, 0);
    EXPECT_EQ(mGraphics.mImageOffsetY, 0);
}

} // namespace
