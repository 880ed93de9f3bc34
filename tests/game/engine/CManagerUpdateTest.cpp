/*
 * Runs the controller's per-tick work and checks how a level ends, when chains are fed, what the
 * stop timer does in Classic and Strategy, and how the leading chain drives the music. Tests put
 * chains at exact places on the path, call Update or a smaller method, and compare the state after
 * a known number of ticks. Requests for new chains are collected in mAddedWaves and do not fill
 * the field, so they can be counted. Update returns 0 while the level goes on and -1 when it ends;
 * GetMissionStatus then tells a win from a loss. Survival settings and speeds come from parameter
 * tables.
 */
#include "game/engine/CManager.h"

#include "game/engine/CMagnet.h"
#include "talvoappframework/sound/MusicInterface.h"
#include "tests/game/engine/RulesFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using Talvo::CBall;
using Talvo::CWave;
using TalvoTest::kBlue;
using TalvoTest::kGreen;
using TalvoTest::kRed;
using TalvoTest::kRulesPitch;
using TalvoTest::kYellow;
using TalvoTest::RulesFixture;

using Strings = std::vector<std::string>;

/// Music that records its fades and plays what a test says it plays.
class RecordingMusic : public Talvo::MusicInterface {
public:
    // Numbers go through std::to_string, so a speed of 0.002 is recorded as 0.002000 and a flag as
    // 0 or 1. Expected strings must be written the same way.
    void FadeIn(int songId, int offset, double speed, bool noLoop) override
    {
        mCalls.push_back("FadeIn " + std::to_string(songId) + "," + std::to_string(offset) + "," +
                         std::to_string(speed) + "," + std::to_string(noLoop));
    }
    void FadeOut(int songId, bool stopSong, double speed) override
    {
        mCalls.push_back("FadeOut " + std::to_string(songId) + "," + std::to_string(stopSong) + "," +
                         std::to_string(speed));
    }
    bool IsPlaying(int songId) override { return mPlaying.count(songId) != 0; }
    // The fades do not touch this set, so a test has to change it by hand to say that another song
    // is now playing.
    std::set<int>            mPlaying;
    Strings                  mCalls;
};

class CManagerUpdateTest : public RulesFixture {
protected:
    CManagerUpdateTest() : mSavedMusic(mApp.mMusicInterface)
    {
        mApp.mMusicInterface = &mMusic;
        mManager.mMagnet = new Talvo::CMagnet();
    }
    // mMusic is destroyed with this class, before the base fixture is torn down, so the app must
    // have its earlier music back by then.
    ~CManagerUpdateTest() override { mApp.mMusicInterface = mSavedMusic; }

    /// Ticks until the level is over, at most `ticks`; how many it took.
    int RunToEnd(int ticks)
    {
        // Ticks count from 1, so a positive result is the tick on which Update returned -1. A
        // result of -1 means the limit ran out first.
        for (int i = 1; i <= ticks; ++i)
            if (mManager.Update() == -1)
                return i;
        return -1;
    }

    RecordingMusic          mMusic;
    Talvo::MusicInterface*  mSavedMusic;
};

// ------------------------------------------------------------ Classic ends

// ------------------------------------------------- what the play field reads

TEST_F(CManagerUpdateTest, TheSkullsAndMeteorsSeeTheChainsOfThePath)
{
    // An empty field must give plain answers, no head found and no positions, rather than a read
    // of a chain that is not there.
    EXPECT_FALSE(mManager.HasWaves());
    EXPECT_FALSE(mManager.GetFirstWaveHead(0).mFound);
    EXPECT_TRUE(mManager.GetBallPositions().empty());

    CWave& first = Chain(Touching({kRed, kGreen}, 888.8), CWave::kRollOut);
    Chain(Touching({kBlue}, 300));
    EXPECT_TRUE(mManager.HasWaves());
    const Talvo::CManager::WaveHead head = mManager.GetFirstWaveHead(0);
    EXPECT_TRUE(head.mFound);
    EXPECT_EQ(head.mState, CWave::kRollOut);
    EXPECT_NEAR(head.mFraction, 888.8 / Len(), 1e-6);
    EXPECT_FALSE(mManager.GetFirstWaveHead(1).mFound) << "nothing runs on the second path";

    // Every stone, pushers too, chain by chain and head first.
    const std::vector<Talvo::TPoint<double>> positions = mManager.GetBallPositions();
    // Two stones and a pusher, then one stone and a pusher: indexes 0 to 2 belong to the first
    // chain, 3 and 4 to the second.
    ASSERT_EQ(positions.size(), 5u);
    EXPECT_DOUBLE_EQ(positions[0].mX, first.mBallsList.front().GetPosX());
    EXPECT_DOUBLE_EQ(positions[2].mX, first.mBallsList.back().GetPosX());
    EXPECT_DOUBLE_EQ(positions[3].mX, mManager.mWaves.back().mBallsList.front().GetPosX());
    EXPECT_DOUBLE_EQ(positions[3].mY, 100);
}

TEST_F(CManagerUpdateTest, AClassicLevelIsWonWhenATakeClosesTheLastRun)
{
    mManager.mTargetBalls = 3;
    CWave& wave = Chain(Touching({kRed, kRed, kBlue, kRed}, 600));
    // Index 2 is the blue. Being focused makes it the stone that SetBallOnMachine takes, and with
    // it gone the two reds in front and the one behind can close into a run of three.
    At(wave, 2)->mFocused = true;
    ASSERT_TRUE(mManager.SetBallOnMachine());
    mManager.UserMove(false);
    const int ticks = RunToEnd(2000);
    ASSERT_GT(ticks, 0) << "the level never ended";
    EXPECT_TRUE(mManager.GetMissionStatus());
    EXPECT_TRUE(mManager.mWaves.empty());
    // The three reds count and the blue that was taken does not. That makes 3 of 3, so the level
    // ends instead of asking for another chain.
    EXPECT_EQ(mManager.mDestroyed, 3);
    EXPECT_EQ(mManager.mStats.mScore, 60);
    EXPECT_DOUBLE_EQ(mManager.mProgress, 1.0);
    EXPECT_TRUE(mManager.mAddedWaves.empty());
}

TEST_F(CManagerUpdateTest, AClassicLevelIsLostWhenTheChainAShotDidNotMatchRollsIntoTheSkull)
{
    mManager.mTargetBalls = 50;
    CWave& wave = Chain(Touching({kBlue, kGreen}, 950), CWave::kForward, 4);
    Hold(kRed);
    mManager.UserMove(true);
    const CBall& green = *At(wave, 1);
    // The red shot lands by the green and matches neither colour in the chain, so it destroys
    // nothing and the chain runs on.
    ShootAt(green.GetPosX() + 4, green.GetPosY(), 60);
    ASSERT_EQ(Fly(10), 1);
    // The shake's rumble becomes the roll-out sound once the chain rolls out.
    // The board holds it under its tag, so the one it may have taken goes first.
    mApp.Sounds()->StopSound(363);
    // Cleared so that the list compared below holds just the stops made by the ticks.
    mApp.Sounds()->mStopped.clear();
    mBoard.mShakeSound = mApp.Sounds()->GetSoundInstance(1);
    // The tag marks this instance as the rumble. The cast relies on the fixture's sound manager
    // handing out recording instances.
    static_cast<TalvoTest::RecordingSoundInstance*>(mBoard.mShakeSound)->SetID(363);

    int ticks = 0;
    // The limit keeps a chain that stalls from hanging the test; the ASSERT after the loop then
    // reports it.
    while (!mManager.mRollOut && ticks < 500) {
        ASSERT_EQ(mManager.Update(), 0);
        ++ticks;
    }
    ASSERT_TRUE(mManager.mRollOut);
    ASSERT_EQ(mManager.Update(), 0);
    EXPECT_EQ(mApp.Sounds()->mStopped, std::vector<int>{363});
    ASSERT_NE(mBoard.mShakeSound, nullptr);
    auto* rollOut = static_cast<TalvoTest::RecordingSoundInstance*>(mBoard.mShakeSound);
    EXPECT_EQ(rollOut->mSoundId, static_cast<unsigned>(Talvo::SOUND_ROLL_OUT));
    EXPECT_EQ(rollOut->mTag, 380);
    EXPECT_EQ(rollOut->mPlays, 0) << "the shake plays it";

    // The chain still has to run into the skull after the roll-out begins. Stones lost that way
    // are not counted as destroyed, so mDestroyed stays 0.
    EXPECT_GT(RunToEnd(1000), 0);
    EXPECT_FALSE(mManager.GetMissionStatus());
    EXPECT_TRUE(mManager.mWaves.empty());
    EXPECT_EQ(mManager.mDestroyed, 0);
}

TEST_F(CManagerUpdateTest, ALevelClearedBeforeItsTargetGetsANewChainAndGoesOn)
{
    mManager.mTargetBalls = 10;
    CWave& wave = Chain(Touching({kRed, kRed, kBlue, kRed}, 600));
    At(wave, 2)->mFocused = true;
    ASSERT_TRUE(mManager.SetBallOnMachine());
    int i = 0;
    // Taking the blue clears three reds here too, but 3 of 10 is short of the target, so the empty
    // field must lead to a request for a chain and not to the end of the level.
    while (!mManager.mWaves.empty() && i++ < 2000)
        ASSERT_EQ(mManager.Update(), 0);
    ASSERT_TRUE(mManager.mWaves.empty());
    ASSERT_EQ(mManager.mAddedWaves.size(), 1U);
    EXPECT_EQ(mManager.mAddedWaves[0].mLength, 20);
    EXPECT_EQ(mManager.mAddedWaves[0].mColours, 4);
    EXPECT_TRUE(mManager.mAddedWaves[0].mFirstPath);
    EXPECT_FALSE(mManager.GetMissionStatus());
}

TEST_F(CManagerUpdateTest, ChainsAreFedAtTheSpawnFractionAndAnEmptySecondPathAtOnce)
{
    mManager.mTargetBalls = 100;
    mManager.mLevel->mWaveSpawn = 0.3f;
    // In kStop the chain stands still and the test moves it. Shifting all stones by the same 300
    // carries the chain past the spawn mark and keeps its spacing.
    CWave& wave = Chain(Touching({kRed, kGreen}, 300), CWave::kStop);  // pusher at 0.17
    mManager.Update();
    EXPECT_TRUE(mManager.mAddedWaves.empty());
    for (CBall& ball : wave.mBallsList)
        ball.mPosInCurve += 300;  // pusher at 0.33
    mManager.Update();
    ASSERT_EQ(mManager.mAddedWaves.size(), 1U);
    EXPECT_TRUE(mManager.mAddedWaves[0].mFirstPath);

    mManager.mAddedWaves.clear();
    // The first chain is moved back under the mark, so the one request must come from the second
    // path, which has no chain and does not wait for the fraction.
    mManager.mLevel->mSecondPath = true;
    for (CBall& ball : wave.mBallsList)
        ball.mPosInCurve -= 300;
    mManager.Update();
    ASSERT_EQ(mManager.mAddedWaves.size(), 1U) << "only the empty second path";
    EXPECT_FALSE(mManager.mAddedWaves[0].mFirstPath);
    mManager.mLevel->mSecondPath = false;

    mManager.mAddedWaves.clear();
    // The chain goes past the mark again below, so reaching the target is what holds the request
    // back.
    mManager.mDestroyed = 100;  // no feeding once the target is reached
    for (CBall& ball : wave.mBallsList)
        ball.mPosInCurve += 300;
    mManager.Update();
    EXPECT_TRUE(mManager.mAddedWaves.empty());
}

TEST_F(CManagerUpdateTest, ATickAdvancesThePulseAndAnUnknownModeEndsTheLevel)
{
    Chain(Touching({kRed}, 600), CWave::kStop);
    mManager.mTargetBalls = 10;
    // The pulse is a sine whose phase moves 0.06 a tick, scaled from the range -1 to 1 into 0 to
    // 1, so the first tick gives about 0.53.
    ASSERT_EQ(mManager.Update(), 0);
    EXPECT_FLOAT_EQ(Talvo::g_BallPulse, static_cast<float>(0.5 * (std::sin(0.06f) + 1)));
    // Modes 0, 1 and 2 are Classic, Strategy and Survival; 3 is none of them.
    mManager.mGameMode = 3;
    EXPECT_EQ(mManager.Update(), -1);
    // The pulse is a global, so it is reset here to keep this test's value out of later ones.
    Talvo::g_BallPulse = 0;
}

// ------------------------------------------------------------ stop timer and Strategy

// Truncated in float: the Strategy timers and the stop powerup's 3.6 s
// come out whole, a fraction of a tick is dropped.
struct StopCase { float seconds; int ticks; };
class CManagerStopTest : public CManagerUpdateTest, public ::testing::WithParamInterface<StopCase> {};
TEST_P(CManagerStopTest, AddsTheTicksTruncated)
{
    // Starting from 5 shows that Stop adds to a running timer and does not replace it. Working in
    // float matters: 0.7f × 100 rounds to exactly 70, while in double it is about 69.9999988 and
    // would be cut to 69.
    mManager.mStopTimer = 5;
    mManager.Stop(GetParam().seconds);
    EXPECT_EQ(mManager.mStopTimer, 5 + GetParam().ticks) << GetParam().seconds << " s";
}
INSTANTIATE_TEST_SUITE_P(CManager, CManagerStopTest,
                         ::testing::Values(StopCase{0.7f, 70}, StopCase{0.9f, 90}, StopCase{3.6f, 360},
                                           StopCase{0.1f, 10}, StopCase{0.019f, 1}, StopCase{0.004f, 0}));

TEST_F(CManagerUpdateTest, InClassicTheStopTimerBrakesEveryChainButOneRollingIn)
{
    mManager.mTargetBalls = 100;
    CWave& moving = Chain(Touching({kRed, kGreen}, 900), CWave::kForward, 3);
    CWave& rolling = Chain(Touching({kRed}, 100), CWave::kRollIn, 20);
    // Five ticks are added and four are run, which leaves 1. The moving chain loses 0.1 a tick, 3
    // - 0.4 = 2.6, while the one rolling in keeps its 20.
    mManager.Stop(0.05f);
    for (int i = 0; i < 4; ++i)
        mManager.Update();
    EXPECT_EQ(mManager.mStopTimer, 1);
    EXPECT_NEAR(moving.mBallsList.back().mBallSpeed, 3 - 4 * 0.1, 1e-6);
    EXPECT_NEAR(rolling.mBallsList.back().mBallSpeed, 20, 1e-6);
    EXPECT_EQ(rolling.GetWaveState(), CWave::kRollIn);
}

TEST_F(CManagerUpdateTest, AStrategyChainMovesOnlyWhileItsTimerRuns)
{
    mManager.mGameMode = 1;
    mManager.mTargetBalls = 100;
    // Three reds in reach, so the field never asks for more time.
    CWave& wave = Chain(Touching({kRed, kRed, kRed, kGreen}, 700));
    // This adds 90 to the timer, which falls by two a tick in this run, so it is above zero for 45
    // ticks.
    mManager.Stop(0.9f);
    int moving = 0;
    std::vector<double> speeds;
    for (int i = 0; i < 120; ++i) {
        // The timer is read before Update, so the tick that uses up the last of it still counts as
        // moving.
        if (mManager.mStopTimer > 0)
            ++moving;
        ASSERT_EQ(mManager.Update(), 0);
        speeds.push_back(wave.mBallsList.back().mBallSpeed);
    }
    EXPECT_EQ(moving, 45);
    EXPECT_EQ(mManager.mStopTimer, 0);
    // Entry i holds the speed after tick i + 1. Index 43 is therefore tick 44, near the end of the
    // driven part, and from index 45 on the chain may only slow down until it stands.
    EXPECT_GT(speeds[43], speeds[0]) << "it speeds up while the timer runs";
    for (std::size_t i = 45; i < speeds.size(); ++i)
        EXPECT_LE(speeds[i], speeds[i - 1] + 1e-9) << "tick " << i + 1;
    EXPECT_NEAR(speeds.back(), 0, 1e-9);
}

TEST_F(CManagerUpdateTest, AStrategyShotThatDestroyedNothingGivesTheSecondTimerOnceSettled)
{
    mManager.mGameMode = 1;
    mManager.mTargetBalls = 100;
    Chain(Touching({kRed, kRed, kRed, kGreen}, 900), CWave::kStop);
    // Clearing mSettled makes the next tick treat the field as just come to rest. That tick grants
    // 0.7 s, which is 70, and uses one of them at once.
    mManager.mSettled = false;
    mManager.Update();
    EXPECT_EQ(mManager.mStopTimer, 70 - 1);
    // Emptied by hand, so that a grant given a second time would show on the next tick.
    mManager.mStopTimer = 0;
    mManager.Update();
    EXPECT_EQ(mManager.mStopTimer, 0) << "asked once";
}

TEST_F(CManagerUpdateTest, AStrategyFieldWithoutAMatchInReachAddsATenthOfASecond)
{
    mManager.mGameMode = 1;
    mManager.mTargetBalls = 100;
    Chain(Touching({kRed, kGreen, kBlue, kYellow}, 900), CWave::kStop);
    // Four different colours leave no match to make. Nine ticks must pass without help; the tenth
    // adds 0.1 s, which is 10, and takes one off in the same tick.
    for (int i = 0; i < 9; ++i)
        mManager.Update();
    EXPECT_EQ(mManager.mStopTimer, 0);
    mManager.Update();
    EXPECT_EQ(mManager.mStopTimer, 10 - 1);
}

// ------------------------------------------------------------ Survival

TEST_F(CManagerUpdateTest, ACompletedSurvivalRoundMovesOnWithItsBannerAndSound)
{
    mManager.mGameMode = 2;
    mManager.mLevel->m_nWaveLength = 20;
    mManager.mLevel->mLoadedChains[0] = 20;
    // This has to run before the round is played, because it sets the target of 70 that mDestroyed
    // is measured against.
    mManager.SurvivalProgress();
    EXPECT_EQ(mManager.mTargetBalls, 70);
    // A standing chain keeps the field from being empty, so the first change of round asks for no
    // new one.
    Chain(Touching({kRed, kGreen}, 600), CWave::kStop);
    mManager.mDestroyed = 70;
    ASSERT_EQ(mManager.Update(), 0);
    // A finished round sets the count and the progress back to zero and raises the round number
    // instead of ending the level, which is why Update still returns 0.
    EXPECT_EQ(mManager.mSurvivalRound, 1);
    EXPECT_EQ(mManager.mDestroyed, 0);
    EXPECT_DOUBLE_EQ(mManager.mProgress, 0);
    EXPECT_EQ(mBoard.mBonusInfos.size(), 1U);
    EXPECT_EQ(mBoard.CallsOf("EmitFullBar").size(), 1U);
    ASSERT_EQ(mApp.Sounds()->Tagged(353).size(), 1U);
    EXPECT_EQ(mApp.Sounds()->Tagged(353)[0]->mPlays, 1);
    EXPECT_EQ(mManager.mLevel->mActiveBalls, 3);
    EXPECT_TRUE(mManager.mAddedWaves.empty());

    // A round completed with the field empty starts a chain first.
    mManager.mWaves.clear();
    mManager.mDestroyed = 70;
    ASSERT_EQ(mManager.Update(), 0);
    EXPECT_EQ(mManager.mSurvivalRound, 2);
    EXPECT_EQ(mManager.mLevel->mActiveBalls, 4);
    EXPECT_GE(mManager.mAddedWaves.size(), 1U);
}

struct RoundCase {
    // Rounds count from 0, so the first one played is 0.
    int   mRound;
    bool  mTwoPaths;
    int   mColours;
    int   mBomb;
    int   mCrush;
    float mPowerupProb;
    int   mTarget;
    std::vector<int> mQuotas;  // from the loaded {8, 0, 4, 0, 0, 0} with wave length 20
};

class CManagerSurvivalRoundTest : public CManagerUpdateTest, public ::testing::WithParamInterface<RoundCase> {};

TEST_P(CManagerSurvivalRoundTest, EachRoundHasItsSettings)
{
    const RoundCase& c = GetParam();
    Talvo::CLevel& level = *mManager.mLevel;
    level.mSecondPath = c.mTwoPaths;
    level.m_nWaveLength = 20;
    // Eight singles and four runs of three are 8 + 12 = 20 stones, the wave length. The shifted
    // quotas {9, 1, 3} in the table keep that total: 9 + 2 + 9 = 20.
    const int loaded[6] = {8, 0, 4, 0, 0, 0};
    std::copy(loaded, loaded + 6, level.mLoadedChains);
    // One entry with a stock of 3 goes in to show that a round replaces the list: nine entries
    // come out, each with a stock of 1.
    level.mPowerups.emplace_back(164, 5.0f, 3);
    mManager.mSurvivalRound = c.mRound;
    mManager.SurvivalProgress();
    EXPECT_EQ(level.mActiveBalls, c.mColours);
    for (int i = 0; i < c.mColours; ++i)
        EXPECT_EQ(level.mBallTemplates[i].mImageID, 58 + i);
    EXPECT_EQ(level.mProbBombBall, c.mBomb);
    EXPECT_EQ(level.mProbCrushBall, c.mCrush);
    EXPECT_FLOAT_EQ(level.mPowerupProb, c.mPowerupProb);
    EXPECT_EQ(level.mBallsRequired, c.mTarget);
    EXPECT_EQ(mManager.mTargetBalls, c.mTarget);
    EXPECT_EQ(std::vector<int>(level.m_tChains, level.m_tChains + 6), c.mQuotas);
    ASSERT_EQ(level.mPowerups.size(), 9U);
    std::vector<int> kinds;
    for (const Talvo::CPowerup& p : level.mPowerups) {
        kinds.push_back(p.mKind);
        EXPECT_EQ(p.mStock, 1);
    }
    // The order is part of the check, because the weights below are read by index: 1 is kind 167
    // and 8 is kind 165.
    EXPECT_EQ(kinds, (std::vector<int>{176, 167, 172, 170, 166, 171, 164, 168, 165}));
    EXPECT_FLOAT_EQ(level.mPowerups[1].mWeight, 0.3f);
    EXPECT_FLOAT_EQ(level.mPowerups[8].mWeight, 0.7f);
}

// Neighbouring rounds show where a setting changes: the bomb chance goes from 0 to 1 between
// rounds 2 and 3 and from 1 to 2 between 12 and 13. The two rows for round 19 isolate the second
// path, which raises the target from 70 to 84 and the powerup chance from 0.20 to 0.22.
INSTANTIATE_TEST_SUITE_P(
    Rounds, CManagerSurvivalRoundTest,
    ::testing::Values(RoundCase{0, false, 3, 0, 0, 0.15f, 70, {8, 0, 4, 0, 0, 0}},
                      RoundCase{2, false, 4, 0, 0, 0.15f, 70, {8, 0, 4, 0, 0, 0}},
                      RoundCase{3, false, 4, 1, 0, 0.15f, 70, {8, 0, 4, 0, 0, 0}},
                      RoundCase{6, false, 5, 1, 0, 0.18f, 70, {9, 1, 3, 0, 0, 0}},
                      RoundCase{7, true, 5, 1, 1, 0.20f, 84, {9, 1, 3, 0, 0, 0}},
                      RoundCase{12, false, 6, 1, 1, 0.18f, 70, {8, 0, 4, 0, 0, 0}},
                      RoundCase{13, false, 6, 2, 1, 0.18f, 70, {8, 0, 4, 0, 0, 0}},
                      RoundCase{14, false, 6, 2, 1, 0.20f, 70, {8, 0, 4, 0, 0, 0}},
                      RoundCase{19, false, 6, 2, 2, 0.20f, 70, {9, 1, 3, 0, 0, 0}},
                      RoundCase{19, true, 6, 2, 2, 0.22f, 84, {9, 1, 3, 0, 0, 0}}));

struct SpeedCase {
    int   mRound;
    bool  mTwoPaths;
    // When this is set, round 0 on one path runs at 7 instead of 2.
    bool  mRightHeld;
    float mSpeed;
};

class CManagerSurvivalSpeedTest : public CManagerUpdateTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(CManagerSurvivalSpeedTest, TheSpeedGrowsWithTheRound)
{
    mManager.mSurvivalRound = GetParam().mRound;
    mManager.mLevel->mSecondPath = GetParam().mTwoPaths;
    mBoard.mRightHeld = GetParam().mRightHeld;
    EXPECT_NEAR(mManager.GetSurvivalSpeed(), GetParam().mSpeed, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Speeds, CManagerSurvivalSpeedTest,
                         ::testing::Values(SpeedCase{0, false, false, 2}, SpeedCase{0, false, true, 7},
                                           SpeedCase{3, false, false, 4.2f}, SpeedCase{0, true, false, 1.2f},
                                           SpeedCase{2, true, false, 0.6f * 3.5f},
                                           SpeedCase{13, false, false,
                                                     2 + 1.2f * (1 + 1 / 2.f + 1 / 3.f + 1 / 4.f + 1 / 5.f + 1 / 6.f +
                                                                 1 / 7.f + 1 / 8.f + 1 / 9.f + 1 / 10.f + 1 / 11.f) +
                                                         0.1f + 0.1f}));

// ------------------------------------------------------------ progress and distance

TEST_F(CManagerUpdateTest, ProgressIsClampedAndDistanceIsTheLeadingHeadsFraction)
{
    mManager.mTargetBalls = 100;
    mManager.mDestroyed = 50;
    EXPECT_FLOAT_EQ(mManager.GetProgress(), 0.5f);
    // 120 of 100 would be 1.2, so this shows the upper clamp. The same count is used with a target
    // of 0, where the result is 1; with nothing destroyed it is 0.
    mManager.mDestroyed = 120;
    EXPECT_FLOAT_EQ(mManager.GetProgress(), 1);
    EXPECT_FLOAT_EQ(mManager.GetDistance(), 0) << "no chains";
    mManager.mTargetBalls = 0;  // no target: no division by zero
    EXPECT_FLOAT_EQ(mManager.GetProgress(), 1);
    mManager.mDestroyed = 0;
    EXPECT_FLOAT_EQ(mManager.GetProgress(), 0);

    Chain(Touching({kRed}, 0.5 * Len()));
    Chain(Touching({kRed}, 0.2 * Len()));
    // The overall distance is the largest head fraction, 0.5 against 0.2. The second path has no
    // chain and reads 0.
    EXPECT_FLOAT_EQ(mManager.GetDistance(), 0.5f);
    EXPECT_FLOAT_EQ(mManager.GetDistance(0), 0.5f);
    EXPECT_FLOAT_EQ(mManager.GetDistance(1), 0);

    mManager.mLevel->mSecondPath = true;
    // Moving the rear chain to the second path and out to 0.7 separates the answers: path 0 keeps
    // 0.5, path 1 gives 0.7, and the call without a path takes the larger.
    mManager.mWaves.back().mOnPath2 = 1;
    mManager.mWaves.back().mBallsList.front().mPosInCurve = 0.7 * Len();
    EXPECT_FLOAT_EQ(mManager.GetDistance(), 0.7f);
    EXPECT_FLOAT_EQ(mManager.GetDistance(0), 0.5f);
    EXPECT_FLOAT_EQ(mManager.GetDistance(1), 0.7f);
    mManager.mWaves.back().mOnPath2 = 0;
    mManager.mLevel->mSecondPath = false;
}

// ------------------------------------------------------------ music

TEST_F(CManagerUpdateTest, TheDangerLoopFadesInPastEightyFivePercentAndOutBelow)
{
    // The controller holds its loop under tag 337, so its own goes first.
    mApp.Sounds()->StopSound(337);
    auto* loop = static_cast<TalvoTest::RecordingSoundInstance*>(mApp.Sounds()->GetSoundInstance(2));
    loop->SetID(337);
    mManager.mWarningSound = loop;
    // The limit itself does not count as danger, so the loop stays silent here and starts at 0.86.
    CWave& wave = Chain(Touching({kRed}, 0.85 * Len()));
    mManager.UpdateMusic();
    EXPECT_FALSE(loop->mPlaying) << "at 85 % exactly";
    wave.mBallsList.front().mPosInCurve = 0.86 * Len();
    mManager.UpdateMusic();
    EXPECT_TRUE(loop->mPlaying);
    EXPECT_TRUE(loop->mLooping);
    EXPECT_NEAR(loop->mVolume, 0.002, 1e-9);
    EXPECT_NEAR(loop->mBaseVolume, 0.002, 1e-9);
    // One step is already done, so 499 more make 500 steps of 0.002 and a volume of 1.
    for (int i = 1; i < 500; ++i)
        mManager.UpdateMusic();
    EXPECT_NEAR(mManager.mMusicVolume, 1, 1e-6) << "500 ticks to full";
    // At full volume further ticks may overshoot by about one step at most, and they must not
    // start the loop a second time.
    for (int i = 0; i < 10; ++i)
        mManager.UpdateMusic();
    EXPECT_LT(mManager.mMusicVolume, 1.003);
    EXPECT_EQ(loop->mPlays, 1);

    // This is two steps above silence: the first tick leaves 0.002 and the loop plays on, the
    // second reaches 0 and stops it.
    mManager.mMusicVolume = 0.004;
    wave.mBallsList.front().mPosInCurve = 0.5 * Len();
    mManager.UpdateMusic();
    EXPECT_TRUE(loop->mPlaying);
    EXPECT_NEAR(loop->mVolume, 0.002, 1e-9);
    mManager.UpdateMusic();
    EXPECT_FALSE(loop->mPlaying);
    EXPECT_DOUBLE_EQ(mManager.mMusicVolume, 0);
    mManager.mWarningSound = nullptr;
}

TEST_F(CManagerUpdateTest, TheTrackSwitchesToTheDangerTrackPastEightyPercent)
{
    // The danger track is the one after the level's own, so 4 pairs with 5.
    mManager.mLevel->mMusicID = 4;
    CWave& wave = Chain(Touching({kRed}, 0.5 * Len()));
    mMusic.mPlaying = {4};
    mManager.UpdateMusic();
    EXPECT_TRUE(mMusic.mCalls.empty());

    wave.mBallsList.front().mPosInCurve = 0.81 * Len();
    mManager.UpdateMusic();
    EXPECT_EQ(mMusic.mCalls, (Strings{"FadeOut 4,1,0.002000", "FadeIn 5,9,0.002000,0"}));
    mMusic.mCalls.clear();
    // This reports the switch as done; with song 5 playing, the next tick must not begin the fades
    // again.
    mMusic.mPlaying = {5};
    mManager.UpdateMusic();
    EXPECT_TRUE(mMusic.mCalls.empty());

    // Exactly 0.8 no longer counts as danger, so the same pair of fades runs the other way and
    // returns to song 4.
    wave.mBallsList.front().mPosInCurve = 0.8 * Len();
    mManager.UpdateMusic();
    EXPECT_EQ(mMusic.mCalls, (Strings{"FadeOut 5,1,0.002000", "FadeIn 4,9,0.002000,0"}));
}

// ------------------------------------------------------------ bonus round

TEST_F(CManagerUpdateTest, TheBonusRoundRefillsAChainOnceItsRearHasMovedAPitch)
{
    mManager.mTargetBalls = 100;
    CWave& wave = Chain(Touching({kRed, kGreen}, 300), CWave::kStop);
    // Index 1 is the green, the last stone before the pusher. One point short of a pitch from the
    // entrance brings no refill, and one point beyond it does.
    At(wave, 1)->mPosInCurve = kRulesPitch - 1;
    EXPECT_EQ(mManager.UpdateBonusGame(), 0);
    EXPECT_TRUE(mManager.mRefilled.empty());
    At(wave, 1)->mPosInCurve = kRulesPitch + 1;
    mManager.UpdateBonusGame();
    EXPECT_EQ(mManager.mRefilled, std::vector<CWave*>{&wave});

    // Once the controller is rolling out, the bonus tick passes that state on to the chain, which
    // had been standing in kStop.
    mManager.mRollOut = true;
    mManager.UpdateBonusGame();
    EXPECT_EQ(wave.GetWaveState(), CWave::kRollOut);
}

} // namespace
