/*
 * Checks the way of a stone from the chain to the launcher and back: SetBallOnMachine takes the
 * focused stone, UpdateBallOnMachine slides it to its seat or moves the shot, and CheckCollisions
 * puts a shot into the chain it touches. The wave then glides the stone in, and a run is scored
 * once it has arrived. Spears follow the same path through UpdateBallOnMachine but strike the
 * focus stone and may return for another throw. The last part covers CheckWavesCollision, which
 * joins two chains that meet. Chains are listed head first and end with their pusher, kind -1, and
 * path positions grow towards the head.
 */
#include "game/engine/CManager.h"

#include "game/engine/CMagnet.h"
#include "tests/game/engine/RulesFixture.h"

#include <gtest/gtest.h>

#include <cmath>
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
// Kinds that share the number range of the colours in mBallColor; the first two sit in chains and
// cannot be taken, the third is held on the launcher as a powerup.
constexpr int kCrush = 55;
constexpr int kBomb = 57;
constexpr int kSpear = 169;

class CManagerShootTest : public RulesFixture {};

// ------------------------------------------------------------ the take

TEST_F(CManagerShootTest, ATakeFromTheMiddleOpensAGapAndPutsACopyOnTheLauncher)
{
    CWave& wave = Chain(Touching({kRed, kGreen, kBlue}, 600));
    CBall& green = *At(wave, 1);
    // The focus flag selects the stone to take. The front-fitting flag is set to show that it does
    // not travel to the launcher.
    green.mFocused = true;
    green.mFitToFront = true;
    const float x = green.GetPosX();
    ASSERT_TRUE(mManager.SetBallOnMachine());
    EXPECT_EQ(Kinds(wave), (std::vector<int>{kRed, kBlue, -1}));
    // A take from the middle leaves a gap, which the wave has to handle in its own state; here one
    // stone stands ahead of it and mLastMatchSize is 1.
    EXPECT_EQ(wave.GetWaveState(), CWave::kBallOut);
    EXPECT_EQ(wave.mLastMatchSize, 1);
    const CBall* held = mManager.mBallOnMachine;
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->mBallColor, kGreen);
    EXPECT_FALSE(held->mFitToFront);
    // The copy starts where the stone was in the chain and slides from there, so it must be
    // movable and marked as arriving.
    EXPECT_FLOAT_EQ(held->GetPosX(), x);
    EXPECT_FLOAT_EQ(held->GetPosY(), 100);
    EXPECT_TRUE(held->GetCanMove());
    EXPECT_TRUE(mManager.mMachine->mHolding);
    EXPECT_TRUE(mManager.mMachine->mBallArriving);
}

TEST_F(CManagerShootTest, ATakenStoneKeepsNoLinksToTheChain)
{
    CWave& wave = Chain(Touching({kRed, kGreen, kBlue}, 600));
    CBall& green = *At(wave, 1);
    ASSERT_TRUE(green.mCFront);
    // Both links are set beforehand, so the checks below show that the take clears them and not
    // that they were missing from the start.
    green.mCBack = true;
    green.mFocused = true;
    ASSERT_TRUE(mManager.SetBallOnMachine());
    ASSERT_NE(mManager.mBallOnMachine, nullptr);
    EXPECT_FALSE(mManager.mBallOnMachine->mCFront) << "shot in at a head, it would lead the chain linked";
    EXPECT_FALSE(mManager.mBallOnMachine->mCBack);
}

TEST_F(CManagerShootTest, ATakeAtTheHeadKeepsTheChainGoing)
{
    // The chain is stopped on purpose: a take at the head opens no gap, and the wave must be set
    // going forward again.
    CWave& wave = Chain(Touching({kRed, kGreen}, 600), CWave::kStop);
    wave.mBallsList.front().mFocused = true;
    ASSERT_TRUE(mManager.SetBallOnMachine());
    EXPECT_EQ(wave.GetWaveState(), CWave::kForward);
    EXPECT_EQ(wave.mLastMatchSize, 0);
    EXPECT_EQ(Kinds(wave), (std::vector<int>{kGreen, -1}));
}

TEST_F(CManagerShootTest, CrushStonesBombsAndPushersAreNotTakenAndTheirChainIsPassedOver)
{
    CWave& first = Chain(Touching({kRed, kCrush, kBomb}, 900));
    CWave& second = Chain(Touching({kGreen, kBlue}, 500));
    for (int kind : {1, 2, 3}) {
        for (CBall& ball : first.mBallsList)
            ball.mFocused = false;
        // Index 3 is the pusher behind the three stones. A refused take must leave the chain and
        // the launcher as they were.
        At(first, kind)->mFocused = true;  // crush stone, bomb, pusher
        EXPECT_FALSE(mManager.SetBallOnMachine()) << "index " << kind;
    }
    EXPECT_EQ(first.mBallsList.size(), 4U);
    EXPECT_EQ(mManager.mBallOnMachine, nullptr);

    // The pusher of the first chain is still focused from the last pass of the loop, so this also
    // shows that a stone that can't be taken does not end the search.
    second.mBallsList.front().mFocused = true;
    ASSERT_TRUE(mManager.SetBallOnMachine());
    EXPECT_EQ(mManager.mBallOnMachine->mBallColor, kGreen);
}

TEST_F(CManagerShootTest, NothingIsTakenAboveTheTopOrDuringTheRollOut)
{
    CWave& wave = Chain(Touching({kRed, kGreen}, 600));
    wave.mBallsList.front().mFocused = true;
    mManager.mRollOut = true;
    EXPECT_FALSE(mManager.SetBallOnMachine());
    mManager.mRollOut = false;
    // At height 0 the stone is not yet in view, and a focused stone there is refused like one
    // during the roll-out.
    wave.mBallsList.front().SetPosY(0);
    EXPECT_FALSE(mManager.SetBallOnMachine());
    EXPECT_EQ(wave.mBallsList.size(), 3U);
}

TEST_F(CManagerShootTest, ATakenStoneSlidesDownThirtyPixelsAFrameAndSeats)
{
    CWave& wave = Chain(Touching({kRed, kGreen}, 600));
    At(wave, 1)->mFocused = true;
    ASSERT_TRUE(mManager.SetBallOnMachine());
    // Thirteen calls move the stone from 100 to 490, 30 pixels each.
    for (int i = 0; i < 13; ++i)
        mManager.UpdateBallOnMachine(0.5f);
    EXPECT_FLOAT_EQ(mManager.mBallOnMachine->GetPosX(), 442.5f);
    EXPECT_FLOAT_EQ(mManager.mBallOnMachine->GetPosY(), 490);
    EXPECT_TRUE(mManager.mMachine->mBallArriving);
    mManager.UpdateBallOnMachine(0.5f);
    // A full step would end at 520, so the last one is cut to the seat at 505. Reaching it ends
    // the arrival, readies the launcher and stops the stone.
    EXPECT_FLOAT_EQ(mManager.mBallOnMachine->GetPosY(), 505);
    EXPECT_FALSE(mManager.mMachine->mBallArriving);
    EXPECT_TRUE(mManager.mMachine->mFiring);
    EXPECT_TRUE(mManager.mMachine->mBallSeated);
    EXPECT_FALSE(mManager.mBallOnMachine->GetCanMove());
    mManager.UpdateBallOnMachine(1);
    EXPECT_FLOAT_EQ(mManager.mBallOnMachine->GetPosY(), 505) << "a seated stone stays";
    EXPECT_TRUE(mManager.mMachine->mHolding);
}

// ------------------------------------------------------------ off the top

TEST_F(CManagerShootTest, AShotOffTheTopComesBackOutsideTheBonusRound)
{
    Hold(kRed);
    ShootAt(300, 30, 0, 10);  // centre (300, 30): corner y 14
    mManager.UpdateBallOnMachine(1);  // 4
    // The corner is still 4 pixels below the top, so the shot flies on and the return sound has
    // not played.
    EXPECT_TRUE(mApp.Sounds()->Tagged(340).empty());
    mManager.UpdateBallOnMachine(1);  // 4 - 12 (its path speed) ≤ 0
    ASSERT_NE(mManager.mBallOnMachine, nullptr);
    EXPECT_FLOAT_EQ(mManager.mBallOnMachine->GetPosX(), 442.5f);
    EXPECT_FLOAT_EQ(mManager.mBallOnMachine->GetPosY(), 505);
    EXPECT_TRUE(mManager.mMachine->mHolding);
    EXPECT_TRUE(mManager.mMachine->mBallSeated);
    ASSERT_EQ(mApp.Sounds()->Tagged(340).size(), 1U);
    EXPECT_EQ(mApp.Sounds()->Tagged(340)[0]->mPlays, 1);
}

TEST_F(CManagerShootTest, InTheBonusRoundAShotOffTheTopIsLostAndTheQueueGivesTheNext)
{
    mApp.m_UserProfile.SetBonusLvl(true);
    Hold(kRed);
    // Allocated with new because the queue holds raw pointers; the manager moves this very object
    // to the launcher, as the comparison of addresses shows.
    auto* next = new CBall(0, 0);
    next->mBallColor = kBlue;
    mManager.mMachineQueue.push_back(next);
    ShootAt(300, 20, 0);
    // The corner starts at 20 - 16 = 4 and one step carries it past the top. The next stone is
    // seated at once, without the slide of a taken one.
    mManager.UpdateBallOnMachine(1);
    EXPECT_EQ(mManager.mBallOnMachine, next);
    EXPECT_TRUE(mManager.mMachineQueue.empty());
    EXPECT_FLOAT_EQ(next->GetPosY(), 505);
    EXPECT_TRUE(mManager.mMachine->mHolding);
    EXPECT_FALSE(mManager.mMachine->mBallArriving);
    EXPECT_TRUE(mManager.mMachine->mBallSeated);

    mManager.mMachineQueue.clear();
    // With nothing queued, the lost shot leaves the launcher empty, and the held and seated flags
    // have to agree with the null pointer.
    ShootAt(300, 20, 0);
    mManager.UpdateBallOnMachine(1);
    EXPECT_EQ(mManager.mBallOnMachine, nullptr);
    EXPECT_FALSE(mManager.mMachine->mHolding);
    EXPECT_FALSE(mManager.mMachine->mBallSeated);
}

struct SpearCase {
    // Granted throws before this one. It is counted down even from 0, so a spear living on its
    // time goes to -1.
    int   mShots;
    // Throws made before this one; reaching fifteen ends the spear whatever else is left.
    int   mThrows;
    float mTime;
    bool  mUsedUp;
};

class CManagerSpearTest : public CManagerShootTest, public ::testing::WithParamInterface<SpearCase> {};

TEST_P(CManagerSpearTest, ASpearOffTheTopCountsAThrowAndStaysWhileItHasTimeOrThrows)
{
    Hold(kSpear)->mPowerUp = true;
    mManager.mSpearShots = GetParam().mShots;
    mManager.mSpearThrows = GetParam().mThrows;
    mManager.mSpearTime = GetParam().mTime;
    ShootAt(300, 20, 0);
    mManager.UpdateBallOnMachine(1);
    EXPECT_EQ(mManager.mSpearShots, GetParam().mShots - 1);
    EXPECT_EQ(mManager.mSpearThrows, GetParam().mThrows + 1);
    EXPECT_TRUE(mManager.mSpearTimerOn);
    // The pointer is null just when the spear is used up. With 2 shots and no time one throw
    // remains, so it stays; with 14 throws made this is the fifteenth, so it goes in spite of 4
    // shots and 300 time left.
    EXPECT_EQ(mManager.mBallOnMachine == nullptr, GetParam().mUsedUp);
}

INSTANTIATE_TEST_SUITE_P(Spears, CManagerSpearTest,
                         ::testing::Values(SpearCase{1, 0, 0, true},      // neither time nor throws left
                                           SpearCase{2, 0, 0, false},     // a granted throw left
                                           SpearCase{0, 0, 300, false},   // time left
                                           SpearCase{5, 14, 300, true},   // the fifteenth throw
                                           SpearCase{5, 13, 300, false}));

// The spear flies at 35 until it sees the focus stone, then at (550 - the
// stone's y) / 14; passing the stone strikes it, scores 20 into the level's
// statistics and turns the aim's spear icon a further quarter each time.
TEST_F(CManagerShootTest, ASpearFliesAtTheFocusStoneStrikesItAndTurnsTheAimsIcon)
{
    CWave& wave = Chain(Touching({kRed, kGreen, kBlue}, 900));
    // The manager takes a raw pointer. The aim is needed here because each strike turns its icon.
    mManager.mMagnet = new Talvo::CMagnet();
    mManager.mMagnet->SetPower(kSpear);
    CBall* spear = Hold(kSpear);
    spear->mPowerUp = true;
    // Enough granted throws for the spear to come back after both strikes.
    mManager.mSpearShots = 7;
    // Releases the spear by hand, focuses the present head and counts the frames until the speed
    // falls to 0, which marks the end of the throw. The limit of 100 ends the loop if the spear
    // never strikes.
    const auto throwSpear = [&] {
        spear->EnableMove();
        mManager.mMachine->mHolding = false;
        At(wave, 0)->mFocused = true;
        int frames = 0;
        while (mManager.mSpearSpeed != 0 && frames < 100) {
            mManager.UpdateBallOnMachine(1);
            ++frames;
        }
        return frames;
    };

    At(wave, 0)->mFocused = true;
    spear->EnableMove();
    mManager.mMachine->mHolding = false;
    mManager.mSpearSpeed = 35;
    // The spear moves first and picks its speed afterwards, so this frame still covers 35 pixels
    // and the new speed of about 32.14 shows in the next.
    mManager.UpdateBallOnMachine(1);
    EXPECT_FLOAT_EQ(spear->GetPosY(), 505 - 35);
    EXPECT_FLOAT_EQ(mManager.mSpearSpeed, (550 - 100) / 14.0f);
    mManager.UpdateBallOnMachine(1);
    EXPECT_FLOAT_EQ(spear->GetPosY(), 505 - 35 - (550 - 100) / 14.0f);
    // At 32.14 a frame the spear passes y 100 on the 13th frame.
    EXPECT_EQ(throwSpear() + 2, 13);
    EXPECT_EQ(Kinds(wave), (std::vector<int>{kGreen, kBlue, -1}));
    EXPECT_EQ(mManager.mStats.mScore, 20);
    EXPECT_EQ(mManager.mMagnet->mSpearQuarters, 1);
    ASSERT_EQ(mManager.mBallOnMachine, spear) << "throws left: back on the launcher";

    // The strike left the speed at 0, so it has to be set again or the loop would end before the
    // first frame. The green stone is the head now and is struck.
    mManager.mSpearSpeed = 35;
    throwSpear();
    EXPECT_EQ(mManager.mStats.mScore, 40);
    EXPECT_EQ(mManager.mMagnet->mSpearQuarters, 2);
    // A strike only records the quarter; the angle follows over many updates, so the icon needs
    // time to finish turning.
    for (int i = 0; i < 200; ++i)
        mManager.mMagnet->UpdateF(1);
    EXPECT_FLOAT_EQ(mManager.mMagnet->mSpearAngle, 2 * 1.570795f) << "the icon turned half a circle";
}

TEST_F(CManagerShootTest, ASpearWithoutAFocusStoneFliesAtThirtyFive)
{
    Chain(Touching({kRed}, 900));
    CBall* spear = Hold(kSpear);
    spear->mPowerUp = true;
    spear->EnableMove();
    mManager.mMachine->mHolding = false;
    // An odd starting speed tells the two steps apart: the first frame still uses 12, then the
    // speed without a target, 35, takes over and the spear stands at 458.
    mManager.mSpearSpeed = 12;
    mManager.UpdateBallOnMachine(1);
    mManager.UpdateBallOnMachine(1);
    EXPECT_FLOAT_EQ(spear->GetPosY(), 505 - 12 - 35);
}

// ------------------------------------------------------------ the hit

TEST_F(CManagerShootTest, TheNearestTouchedStoneIsHit)
{
    CWave& wave = Chain(Touching({kRed, kGreen, kBlue}, 700));
    const CBall& red = *At(wave, 0);
    const CBall& green = *At(wave, 1);
    // Makes sure that the green stone is within 30 pixels of the shot as well; otherwise the red
    // would be hit for want of a rival and not for being nearer.
    ASSERT_LT(red.GetPosX() - green.GetPosX(), 12 + 30);
    Hold(kYellow);
    // Centre 12 pixels behind the red head, so 20 from the green.
    ShootAt(red.GetPosX() - 12, 100, 0);
    const float redX = red.GetPosX();
    ASSERT_EQ(mManager.CheckCollisions(), 1);
    const int dustX = static_cast<int>((redX + redX - 12) / 2);
    // The shot is set back to 32 pixels from the red before the dust is placed halfway between
    // them. With 12 pixels across, that leaves sqrt(1024 - 144), about 29.66, downwards, so the
    // dust is at y 114 after the cut to a whole number.
    const int dustY = static_cast<int>((100 + 100 + std::sqrt(1024.0f - 144)) / 2);
    EXPECT_EQ(mBoard.CallsOf("EmitDust"),
              Strings{"EmitDust " + std::to_string(dustX) + "," + std::to_string(dustY) + ",1,1,0,2"});
    EXPECT_EQ(mManager.mBallOnMachine, nullptr);
    EXPECT_FALSE(mManager.mMachine->mHolding);
    EXPECT_EQ(wave.GetWaveState(), CWave::kEntering);
    // Three stones, the shot and the pusher: the shot now belongs to the chain, which is why the
    // launcher is empty.
    EXPECT_EQ(wave.mBallsList.size(), 5U);
}

TEST_F(CManagerShootTest, AStoneTakenFromTheMiddleGoesInFrontOfAHeadAndGlidesIn)
{
    CWave& wave = Chain(Touching({kRed, kGreen, kBlue}, 600));
    At(wave, 1)->mFocused = true;
    ASSERT_TRUE(mManager.SetBallOnMachine());  // the copy keeps the green's links
    // Ends the arrival by hand in place of the slide to the seat, so the stone can be shot from
    // here.
    mManager.mBallOnMachine->DisableMove();
    mManager.mMachine->mBallArriving = false;
    const CBall& head = wave.mBallsList.front();
    // Ten pixels beyond the head along the path, so the shot belongs in front of it and becomes
    // the new head.
    ShootAt(head.GetPosX() + 10, head.GetPosY(), 20);
    ASSERT_EQ(mManager.CheckCollisions(), 1);
    EXPECT_EQ(Kinds(wave), (std::vector<int>{kGreen, kRed, kBlue, -1}));
    EXPECT_FALSE(wave.mBallsList.front().mCFront);
    // The order is right from the moment of the hit; the updates just glide the stone into place,
    // after which it must no longer count as entering.
    for (int i = 0; i < 30; ++i)
        wave.UpdateWave();
    EXPECT_EQ(Kinds(wave), (std::vector<int>{kGreen, kRed, kBlue, -1}));
    EXPECT_FALSE(wave.mBallsList.front().mEntering);
}

TEST_F(CManagerShootTest, NothingIsHitWhileHeldOrOutOfReachOrUnderACover)
{
    CWave& wave = Chain(Touching({kRed, kGreen}, 700));
    const float x = At(wave, 0)->GetPosX();
    Hold(kYellow);
    EXPECT_EQ(mManager.CheckCollisions(), -1) << "held";
    // The stones lie at y 100, so this is one pixel beyond the longest reach the tests rely on.
    ShootAt(x, 131, 0);
    EXPECT_EQ(mManager.CheckCollisions(), -1) << "31 pixels away";

    Talvo::CCollisionBox cover;
    cover.SetCollBox(0, 0, 800, 200);
    mManager.mLevel->mCollBoxes.push_back(cover);
    // Ten pixels away would be a hit, so the cover alone prevents it.
    ShootAt(x, 110, 0);
    EXPECT_EQ(mManager.CheckCollisions(), -1) << "under a cover";
    // The layer belongs to the stone that is hit: raising it is enough, and the same shot now
    // lands under the same cover.
    At(wave, 0)->mUpperLayer = true;
    EXPECT_EQ(mManager.CheckCollisions(), 1) << "drawn over the cover";
}

TEST_F(CManagerShootTest, AShotIntoAPairMakesARunThatScores)
{
    mManager.mTargetBalls = 100;
    CWave& wave = Chain(Touching({kRed, kRed, kGreen, kBlue}, 700));
    const CBall& second = *At(wave, 1);
    Hold(kRed);
    // Opens the move as a shot before the stone flies, so the run scores as the first of its move,
    // 3 * 20 = 60.
    mManager.UserMove(true);
    ShootAt(second.GetPosX() + 4, second.GetPosY(), 60);
    ASSERT_EQ(Fly(10), 1);
    EXPECT_EQ(Kinds(wave).size(), 6U);
    EXPECT_EQ(wave.GetWaveState(), CWave::kEntering);
    // The hit alone destroys nothing: the run is found when the shot has glided in. The loop stops
    // at the first destruction and gives up after 40 updates.
    for (int i = 0; i < 40 && mManager.mDestroyed == 0; ++i)
        wave.UpdateWave();
    EXPECT_EQ(mManager.mDestroyed, 3);
    EXPECT_EQ(Kinds(wave), (std::vector<int>{kGreen, kBlue, -1}));
    EXPECT_EQ(mManager.mStats.mScore, 60);
    EXPECT_EQ(CaptionTexts(), Strings{"60"});
}

TEST_F(CManagerShootTest, AShotAtThePusherGoesInFrontOfIt)
{
    CWave& wave = Chain(Touching({kRed}, 700));
    CBall& pusher = wave.mBallsList.back();
    Hold(kGreen);
    ShootAt(pusher.GetPosX(), pusher.GetPosY() + 10, 0);
    // The pusher must stay last in its chain, so a shot that touches it is never put behind it.
    ASSERT_EQ(mManager.CheckCollisions(), 1);
    EXPECT_EQ(Kinds(wave), (std::vector<int>{kRed, kGreen, -1}));
    // The new stone is placed exactly one pitch ahead of the pusher on the path and then glides in
    // sideways.
    EXPECT_NEAR(At(wave, 1)->mPosInCurve, pusher.mPosInCurve + kRulesPitch, 1e-9);
    EXPECT_TRUE(At(wave, 1)->mEntering);
}

TEST_F(CManagerShootTest, TheClosestPathPointIsSearchedAroundTheStoneHit)
{
    CWave& wave = Chain(Touching({kRed, kGreen}, 700));
    CBall shot(0, 0);
    // The shot lies 30 pixels off the path but level with point 720, which is 20 points ahead of
    // the head at 700 and so within the search.
    shot.SetPosXY(static_cast<float>(mManager.mLevel->mPath1Points[720].mX), 130);
    mManager.SetClosestBezierPos(&shot, wave.mBallsList.begin(), mManager.mWaves.begin());
    EXPECT_EQ(shot.mPosInCurve, 720);
    shot.SetPosX(static_cast<float>(mManager.mLevel->mPath1Points[900].mX));
    mManager.SetClosestBezierPos(&shot, wave.mBallsList.begin(), mManager.mWaves.begin());
    // The search ends at 700 + 48 = 748. The bound keeps a shot near the stone it hit, even if
    // another part of the path lies closer to it.
    EXPECT_EQ(shot.mPosInCurve, 748) << "at most 48 points away";
}

// ------------------------------------------------------------ chains running into each other

TEST_F(CManagerShootTest, AChainRunningIntoTheOneAheadCrushesItsPusherAndTakesItsStones)
{
    CWave& ahead = Chain(Touching({kGreen, kBlue}, 800));
    const double pusher = ahead.mBallsList.back().mPosInCurve;
    // The head behind is 130 points from the pusher ahead, within the 136 at which chains still
    // merge.
    Chain(Touching({kRed, kYellow}, pusher - 130), CWave::kForward, 1.0);
    // An entry under way in the chain ahead has to survive the merge, so its state and its tick
    // count are set to values that can be recognised afterwards.
    ahead.mWaveState = CWave::kEntering;
    ahead.mEnterTicks = 7;
    auto behind = std::next(mManager.mWaves.begin());
    // One of the two list entries disappears in a merge, so a caller must go on from the returned
    // iterator and not from the one it passed.
    auto next = mManager.CheckWavesCollision(behind);
    ASSERT_EQ(mManager.mWaves.size(), 1U);
    EXPECT_EQ(next, mManager.mWaves.begin());
    const CWave& merged = mManager.mWaves.front();
    // The pusher ahead is crushed and the one behind serves the joined chain, which keeps a single
    // pusher at its end.
    EXPECT_EQ(Kinds(merged), (std::vector<int>{kGreen, kBlue, kRed, kYellow, -1}));
    EXPECT_FALSE(merged.mBallsList.begin()->mCFront);
    // The stones are in one list but not yet linked: blue and red still have a gap between them,
    // and the wave has to close it.
    EXPECT_FALSE(std::next(merged.mBallsList.begin())->mCBack);
    EXPECT_EQ(merged.GetWaveState(), CWave::kEntering);
    EXPECT_EQ(merged.mEnterTicks, 7);
    EXPECT_EQ(mBoard.CallsOf("EmitBonuses").size(), 1U);
    EXPECT_EQ(mBoard.CallsOf("EmitPusher").size(), 1U);
    EXPECT_EQ(mBoard.CallsOf("EnableEarthquake"), Strings{"EnableEarthquake 0.1,1"});
    ASSERT_EQ(mApp.Sounds()->Tagged(360).size(), 1U);
}

TEST_F(CManagerShootTest, ChainsFurtherApartStayApart)
{
    CWave& ahead = Chain(Touching({kGreen, kBlue}, 800));
    Chain(Touching({kRed}, ahead.mBallsList.back().mPosInCurve - 140), CWave::kForward, 1.0);
    auto behind = std::next(mManager.mWaves.begin());
    // Without a merge the iterator comes back unchanged, so the caller's loop carries on as
    // before.
    EXPECT_EQ(mManager.CheckWavesCollision(behind), behind);
    EXPECT_EQ(mManager.mWaves.size(), 2U);
}

TEST_F(CManagerShootTest, AChainBackingIntoTheOneBehindJoinsItsFront)
{
    CWave& ahead = Chain(Touching({kGreen, kBlue}, 800), CWave::kBackward, -2.0);
    Chain(Touching({kRed, kYellow}, ahead.mBallsList.back().mPosInCurve - 100), CWave::kForward, 0.5);
    // The check is made for the chain that moves into the other, here the front one going
    // backwards; the result must match the case where the rear chain runs in.
    auto next = mManager.CheckWavesCollision(mManager.mWaves.begin());
    ASSERT_EQ(mManager.mWaves.size(), 1U);
    EXPECT_EQ(next, mManager.mWaves.begin()) << "the loop goes on with the chain after the old place";
    EXPECT_EQ(Kinds(mManager.mWaves.front()), (std::vector<int>{kGreen, kBlue, kRed, kYellow, -1}));
    EXPECT_EQ(mBoard.CallsOf("EnableEarthquake"), Strings{"EnableEarthquake 0.1,1"});
}

// A head and a pusher 37 pixels apart on the path (136 points) merge, 38
// pixels apart (139 points) do not, whichever chain runs into the other.
struct MergeCase { const char* name; bool backing; double gap; bool merges; };
// Runs both directions on either side of the limit, so that one direction cannot drift away from
// the other.
class CManagerMergeTest : public CManagerShootTest, public ::testing::WithParamInterface<MergeCase> {};
TEST_P(CManagerMergeTest, ChainsMergeWithinThirtySevenPixels)
{
    const MergeCase& k = GetParam();
    CWave& ahead = Chain(Touching({kGreen, kBlue}, 800), k.backing ? CWave::kBackward : CWave::kForward,
                         k.backing ? -2.0 : 0.0);
    Chain(Touching({kRed, kYellow}, ahead.mBallsList.back().mPosInCurve - k.gap), CWave::kForward,
          k.backing ? 0.5 : 1.0);
    // Passes the moving chain: the first one when it backs up, otherwise the second.
    mManager.CheckWavesCollision(k.backing ? mManager.mWaves.begin() : std::next(mManager.mWaves.begin()));
    EXPECT_EQ(mManager.mWaves.size(), k.merges ? 1U : 2U);
}
INSTANTIATE_TEST_SUITE_P(Chains, CManagerMergeTest,
                         ::testing::Values(MergeCase{"RunningInAt37", false, 136, true},
                                           MergeCase{"RunningInAt38", false, 139, false},
                                           MergeCase{"BackingInAt37", true, 136, true},
                                           MergeCase{"BackingInAt38", true, 139, false}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(CManagerShootTest, ACrushedPusherThatEmptiesTheChainAheadRemovesIt)
{
    Chain({{-1, 800}});  // only its pusher: Chain adds a second one
    // Removes the pusher given in the list and keeps the one Chain added, so the chain ahead is a
    // lone pusher.
    mManager.mWaves.front().mBallsList.pop_front();
    // Read after the removal, because the remaining pusher is not the one placed at 800.
    const double pusher = mManager.mWaves.front().mBallsList.back().mPosInCurve;
    CWave& behind = Chain(Touching({kRed}, pusher - 100), CWave::kForward, 1.0);
    mManager.CheckWavesCollision(std::next(mManager.mWaves.begin()));
    ASSERT_EQ(mManager.mWaves.size(), 1U);
    // The chain behind survives as the same object, so references to it stay valid; the emptied
    // one is erased from the list.
    EXPECT_EQ(&mManager.mWaves.front(), &behind);
    EXPECT_EQ(Kinds(behind), (std::vector<int>{kRed, -1}));
    // The shake belongs to stones joining; crushing a lone pusher leaves nothing to join.
    EXPECT_TRUE(mBoard.CallsOf("EnableEarthquake").empty());
}

TEST_F(CManagerShootTest, TheFocusStoneIsFoundChainByChainHeadFirst)
{
    CWave& first = Chain(Touching({kRed, kGreen}, 900));
    Chain(Touching({kBlue}, 400)).mBallsList.front().mFocused = true;
    // Two stones are focused at once. The green wins although it is second in its chain, because
    // the whole first chain is searched before the next.
    At(first, 1)->mFocused = true;
    CWave::BallIt stone;
    Talvo::CManager::WaveIt chain;
    ASSERT_TRUE(mManager.GetChoosenBallY(stone, chain));
    EXPECT_EQ(chain, mManager.mWaves.begin());
    EXPECT_EQ(stone->mBallColor, kGreen);
    At(first, 1)->mFocused = false;
    mManager.mWaves.back().mBallsList.front().mFocused = false;
    // The false answer is the one to test before using the two outputs, since no stone or chain
    // was found for them.
    EXPECT_FALSE(mManager.GetChoosenBallY(stone, chain));
    // The length is cut to a whole number and not rounded: sqrt(9 + 24.01) is about 5.75 and gives
    // 5.
    EXPECT_EQ(Talvo::CManager::GetLength(0, 0, 3, 4.9f), 5);
}

} // namespace
