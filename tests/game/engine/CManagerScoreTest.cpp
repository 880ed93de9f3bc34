/*
 * Checks the scoring rules by driving the fixture's manager directly: UserMove opens a move, true
 * for a shot and false for a take, and ExplosionOccured then reports destroyed stones. The results
 * are read back from the statistics, the captions, the sounds and the board's log of calls. Order
 * matters, because UserMove clears the combo and decides whether the chain grows, stays or
 * restarts before the next explosion is scored. The later tests lay stones on the path and ask the
 * manager whether the field has settled, which colours can still match and which stones to light.
 */
#include "game/engine/CManager.h"

#include "tests/game/engine/RulesFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Talvo::CWave;
using Talvo::TPoint;
using TalvoTest::kBlue;
using TalvoTest::kGreen;
using TalvoTest::kRed;
using TalvoTest::kRulesPitch;
using TalvoTest::RulesFixture;

using Strings = std::vector<std::string>;

class CManagerScoreTest : public RulesFixture {
protected:
    // The place is fixed at (200, 100) so that caption coordinates can be checked against it.
    void Explode(int count, int colour = kRed) { mManager.ExplosionOccured(count, colour, TPoint<double>(200, 100)); }
};

// ------------------------------------------------------------ score table

struct DifficultyCase {
    int mDifficulty;
    // Expected total for three stones: each is worth 10 times the difficulty plus one, so
    // difficulty 2 gives 3 * 30 = 90.
    int mPoints;
};

// WithParamInterface is mixed in because the base is already a gtest fixture; TestWithParam would
// bring in a second testing::Test.
class CManagerDifficultyTest : public CManagerScoreTest, public ::testing::WithParamInterface<DifficultyCase> {};

TEST_P(CManagerDifficultyTest, ARunOfThreeOnTheFirstMoveScoresPlainlyByTheDifficulty)
{
    mApp.m_UserProfile.SetDifficult(GetParam().mDifficulty);
    // A take on a fresh manager leaves the chain at 1, so no multiplier hides the value of a
    // stone.
    mManager.UserMove(false);
    Explode(3);
    EXPECT_EQ(mManager.mStats.mScore, GetParam().mPoints);
    EXPECT_EQ(CaptionTexts(), Strings{std::to_string(GetParam().mPoints)});
    EXPECT_EQ(mManager.mCombo, 1);
    EXPECT_TRUE(mManager.mMoveScored);
    EXPECT_TRUE(mManager.mSettled);
    EXPECT_TRUE(mBoard.CallsOf("EnableEarthquake").empty());
    EXPECT_EQ(SoundsOf(Talvo::SOUND_CHAIN_PROGRESS), 0U) << "a plain explosion has no chain sound";
}

INSTANTIATE_TEST_SUITE_P(Difficulties, CManagerDifficultyTest,
                         ::testing::Values(DifficultyCase{0, 30}, DifficultyCase{1, 60}, DifficultyCase{2, 90},
                                           DifficultyCase{3, 120}));

TEST_F(CManagerScoreTest, AReactionInTheSameMoveScoresAsACombo)
{
    mManager.UserMove(true);
    Explode(3);
    // Drops the caption of the first run, leaving just those of the reaction to compare.
    mBoard.mCaptions.clear();
    Explode(4, kGreen);
    // A combo adds its number to the stone count instead of multiplying: at 20 a stone, combo 2
    // with four stones gives (2 + 4) * 20 = 120.
    EXPECT_EQ(mManager.mStats.mScore, 60 + 120);
    EXPECT_EQ(CaptionTexts(), (Strings{"120", "Combo x2"}));
    const Talvo::ScoreCaption& second = mBoard.mCaptions.back();
    // The second caption stands 15 pixels left of the explosion at (200, 100) and 16 below it, as
    // y grows downwards.
    EXPECT_FLOAT_EQ(second.mX, 185);
    EXPECT_FLOAT_EQ(second.mY, 116);
    EXPECT_EQ(second.mKind, 1);
    EXPECT_EQ(second.mLife, 100);
    EXPECT_TRUE(mBoard.CallsOf("EnableEarthquake").empty()) << "no shake at combo 2";
    EXPECT_EQ(mManager.mStats.mComboCount, 1);
    EXPECT_EQ(mManager.mStats.mMaxCombo, 2);
    const auto sounds = mApp.Sounds()->InstancesOf(static_cast<unsigned>(Talvo::SOUND_CHAIN_PROGRESS));
    ASSERT_EQ(sounds.size(), 1U);
    EXPECT_EQ(sounds[0]->mTag, 367);
    EXPECT_DOUBLE_EQ(sounds[0]->mPitch, 1);
    EXPECT_EQ(sounds[0]->mPlays, 1);
    EXPECT_DOUBLE_EQ(sounds[0]->mVolume, 1 + 2 * mApp.GetSfxVolume());
}

TEST_F(CManagerScoreTest, TheThirdScoringMoveScoresAsAChainWithItsBannerThenItsReactionAsACombo)
{
    // Two scoring moves are needed first: the chain is 1 for the first explosion and 2 for the
    // second, and the third UserMove raises it to 3.
    for (int move = 0; move < 2; ++move) {
        mManager.UserMove(true);
        Explode(3);
    }
    mBoard.mCaptions.clear();
    mManager.UserMove(true);
    EXPECT_EQ(mManager.mChain, 3);
    Explode(3);
    EXPECT_EQ(CaptionTexts(), (Strings{"180", "Chain x3"}));
    EXPECT_EQ(mBoard.CallsOf("AddComboInfo"), Strings{"AddComboInfo 2"});
    EXPECT_EQ(mManager.mStats.mChainCount, 2) << "the second move scored as chain 2";
    EXPECT_EQ(mManager.mStats.mMaxChain, 3);
    Explode(3);
    EXPECT_EQ(mManager.mCombo, 2);
    // Chains multiply and combos add: 60 for the first move, 2 * 3 * 20 = 120 for chain 2, 3 * 3 *
    // 20 = 180 for chain 3, then (2 + 3) * 20 = 100 for the reaction, 460 in all. The reaction is
    // scored by its combo number alone, although the chain still stands at 3.
    EXPECT_EQ(mManager.mStats.mScore, 60 + 2 * 3 * 20 + 3 * 3 * 20 + (2 + 3) * 20);
    EXPECT_EQ(mManager.mStats.mComboCount, 1);
}

struct ChainBannerCase {
    int         mChain;
    std::string mBanner;  // empty: none
};

class CManagerChainBannerTest : public CManagerScoreTest, public ::testing::WithParamInterface<ChainBannerCase> {};

TEST_P(CManagerChainBannerTest, AChainShowsItsBannerOnlyAtItsMarks)
{
    // Set directly and without a UserMove, which could change the counter before the explosion is
    // scored.
    mManager.mChain = GetParam().mChain;
    Explode(3);
    EXPECT_EQ(mManager.mStats.mScore, GetParam().mChain * 3 * 20);
    // An empty list is compared too, so a chain between the marks, such as 4, fails if it shows
    // any banner.
    const Strings expected = GetParam().mBanner.empty() ? Strings{} : Strings{"AddComboInfo " + GetParam().mBanner};
    EXPECT_EQ(mBoard.CallsOf("AddComboInfo"), expected);
    // The sound rises by one with each chain step: chain 2 plays at pitch 1, chain 12 at 11.
    EXPECT_DOUBLE_EQ(mApp.Sounds()->InstancesOf(static_cast<unsigned>(Talvo::SOUND_CHAIN_PROGRESS))[0]->mPitch,
                     GetParam().mChain - 1);
}

// "Good!", "Solid!", "Astonishing!", "Smashtastic!" are the field's kinds 2 to 5.
INSTANTIATE_TEST_SUITE_P(Chains, CManagerChainBannerTest,
                         ::testing::Values(ChainBannerCase{2, ""}, ChainBannerCase{3, "2"}, ChainBannerCase{4, ""},
                                           ChainBannerCase{6, "3"}, ChainBannerCase{9, "4"},
                                           ChainBannerCase{12, "5"}, ChainBannerCase{13, ""}));

TEST_F(CManagerScoreTest, CombosShakeFromThreeAndTheShakeIsCappedAtOne)
{
    mManager.UserMove(true);
    for (int i = 0; i < 7; ++i)
        Explode(3);
    // Seven explosions give combos 1 to 7, and the five calls belong to combos 3 to 7: the
    // strength is 0.2 times the combo less two, so combo 4 gives 0.4 and combo 7 gives 1.
    EXPECT_EQ(mBoard.CallsOf("EnableEarthquake"),
              (Strings{"EnableEarthquake 0.2,0", "EnableEarthquake 0.4,0", "EnableEarthquake 0.6,0",
                       "EnableEarthquake 0.8,0", "EnableEarthquake 1,0"}));
    EXPECT_EQ(mManager.mStats.mMaxCombo, 7);
    // The first explosion of a move is not a combo, so seven explosions count six.
    EXPECT_EQ(mManager.mStats.mComboCount, 6);
}

TEST_F(CManagerScoreTest, TheChainCounterGrowsAfterScoringMovesAndATakeAfterNothingResetsIt)
{
    mManager.UserMove(false);
    Explode(3);
    // The growth happens here, when the next move opens, and not at the explosion; the same call
    // clears the combo and the scored flag.
    mManager.UserMove(true);
    EXPECT_EQ(mManager.mChain, 2);
    EXPECT_FALSE(mManager.mMoveScored);
    EXPECT_EQ(mManager.mCombo, 0);
    mManager.UserMove(true);  // the shot of a move that scored nothing keeps it
    EXPECT_EQ(mManager.mChain, 2);
    // A take after a move without a score puts the chain back to 1, where a shot in the same state
    // left it at 2.
    mManager.UserMove(false);
    EXPECT_EQ(mManager.mChain, 1);

    // A held spear keeps the chain at a take.
    mManager.mChain = 4;
    Hold(169)->mPowerUp = true;
    mManager.UserMove(false);
    EXPECT_EQ(mManager.mChain, 4);
}

// ------------------------------------------------------------ combo banner and settling

TEST_F(CManagerScoreTest, TheComboBannerWaitsForTheFieldAndShowsOncePerMove)
{
    CWave& wave = Chain(Touching({kRed, kGreen, kBlue}, 600));
    mManager.UserMove(true);
    for (int i = 0; i < 3; ++i)
        Explode(3);
    // The combo is already 3, enough for a banner, so the entering stone alone holds it back.
    wave.mBallsList.front().mEntering = true;
    mManager.ShowCombo();
    EXPECT_TRUE(mBoard.CallsOf("AddComboInfo").empty()) << "a shot still gliding in";
    wave.mBallsList.front().mEntering = false;
    // A gap between two reds may still close.
    At(wave, 1)->mBallColor = kRed;
    // A gap is a missing link, so both neighbours lose theirs: the red head's to the back and the
    // second stone's to the front.
    At(wave, 0)->mCBack = false;
    At(wave, 1)->mCFront = false;
    mManager.ShowCombo();
    EXPECT_TRUE(mBoard.CallsOf("AddComboInfo").empty());
    // The gap is still open, but red and green do not attract each other, so nothing is left to
    // wait for. The second call must add nothing.
    At(wave, 1)->mBallColor = kGreen;
    mManager.ShowCombo();
    mManager.ShowCombo();
    EXPECT_EQ(mBoard.CallsOf("AddComboInfo"), Strings{"AddComboInfo 0"});  // "Avalanche!"
    EXPECT_TRUE(mManager.mComboBannerShown);

    // A new move clears the shown flag as well as the combo; without that the four explosions
    // below could not bring up their own banner.
    mManager.UserMove(true);
    for (int i = 0; i < 4; ++i)
        Explode(3);
    mManager.ShowCombo();
    EXPECT_EQ(mBoard.CallsOf("AddComboInfo").back(), "AddComboInfo 1");  // "Rumble!"

    mManager.UserMove(true);
    Explode(3);
    Explode(3);
    mManager.ShowCombo();
    EXPECT_FALSE(mManager.mComboBannerShown) << "below three the check repeats";
}

TEST_F(CManagerScoreTest, TheFieldSettlesOnceAfterAShotThatDestroyedNothing)
{
    CWave& wave = Chain(Touching({kRed, kGreen}, 600));
    EXPECT_TRUE(mManager.BallDestroyed()) << "settled at the start";
    mManager.mSettled = false;
    wave.mBallsList.front().mEntering = true;
    // While a stone is entering the answer stays true and the field stays unsettled, since the
    // shot may yet destroy something.
    EXPECT_TRUE(mManager.BallDestroyed());
    EXPECT_FALSE(mManager.mSettled);
    wave.mBallsList.front().mEntering = false;
    // The single false reports the miss and settles the field in the same call, so asking twice
    // for one shot loses the answer.
    EXPECT_FALSE(mManager.BallDestroyed());
    EXPECT_TRUE(mManager.BallDestroyed()) << "the answer is given once";
    mManager.mSettled = false;
    // An explosion settles the field itself, so a shot that destroyed something never gets the
    // false answer.
    Explode(3);
    EXPECT_TRUE(mManager.BallDestroyed());
}

// ------------------------------------------------------------ matches in reach

TEST_F(CManagerScoreTest, MatchesInReachAreCountedOnEveryTenthStep)
{
    // Two reds past two pitches and one before: no colour has three in reach.
    Chain({{kRed, 900}, {kRed, 900 - kRulesPitch}, {kGreen, 900 - 2 * kRulesPitch}, {kRed, 200}});
    // The steps add up to ten before the field is counted; until then the answer is true, even
    // though no match is in reach here.
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(mManager.MatchVisible(1)) << "step " << i + 1;
    EXPECT_FALSE(mManager.MatchVisible(1));
    EXPECT_FLOAT_EQ(mManager.mMatchCheckTime, 0);

    // Two reds in reach and the held one make three.
    Hold(kRed);  // the held stone counts
    for (int i = 0; i < 9; ++i)
        mManager.MatchVisible(1);
    EXPECT_TRUE(mManager.MatchVisible(1));

    mManager.mBallOnMachine->mPowerUp = true;  // a powerup shot does not
    for (int i = 0; i < 9; ++i)
        mManager.MatchVisible(1);
    EXPECT_FALSE(mManager.MatchVisible(1));
}

TEST_F(CManagerScoreTest, StonesUnderACoverAreNotInReachUnlessInTheUpperLayer)
{
    CWave& wave = Chain(Touching({kRed, kRed, kRed}, 900));
    Talvo::CCollisionBox cover;
    cover.SetCollBox(0, 0, 800, 200);
    mManager.mLevel->mCollBoxes.push_back(cover);
    // One short of ten, so the next step of 1 makes the count at once. It has to be set again
    // below because a count puts the time back to zero.
    mManager.mMatchCheckTime = 9;
    EXPECT_FALSE(mManager.MatchVisible(1));
    for (Talvo::CBall& ball : wave.mBallsList)
        ball.mUpperLayer = true;
    mManager.mMatchCheckTime = 9;
    EXPECT_TRUE(mManager.MatchVisible(1));
}

TEST_F(CManagerScoreTest, TheLastColourThatCanMatchIsLitWhileThePulseIsLow)
{
    CWave& wave = Chain(Touching({kRed, kRed, kGreen, kGreen, kBlue}, 900));
    Hold(kRed);
    // The flags are renewed at 0.2 and 0.3 but kept at 0.5, so the lighting does not switch in the
    // bright part of the pulse.
    Talvo::g_BallPulse = 0.2f;
    mManager.LightUpLastMatch();
    // Reads the flags from the head back, so the sixth one belongs to the pusher behind the five
    // stones.
    const auto lit = [&] {
        std::vector<bool> flags;
        for (const Talvo::CBall& ball : wave.mBallsList)
            flags.push_back(ball.mLastMatch);
        return flags;
    };
    // Just red can match: two in the chain and one held make three, while green has two and blue
    // one.
    EXPECT_EQ(lit(), (std::vector<bool>{true, true, false, false, false, false}));

    At(wave, 4)->mBallColor = kGreen;  // two colours now have three
    Talvo::g_BallPulse = 0.5f;
    mManager.LightUpLastMatch();
    EXPECT_EQ(lit(), (std::vector<bool>{true, true, false, false, false, false})) << "kept while the pulse is high";
    Talvo::g_BallPulse = 0.3f;
    mManager.LightUpLastMatch();
    EXPECT_EQ(lit(), std::vector<bool>(6, false));
    // The pulse is a namespace variable that outlives the fixture, so it is put back for the tests
    // that follow.
    Talvo::g_BallPulse = 0;
}

} // namespace
