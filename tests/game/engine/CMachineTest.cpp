/*
 * Checks the launcher's animation clocks and its drawing. The timing tests advance it one tick at
 * a time with UpdateF(1) and note a frame counter every fourth tick. The drawing tests set the
 * state flags and frame numbers by hand, draw once and compare the recorded image ids and
 * positions. The same flags serve both halves: mFiring, mHolding, mBallSeated and the walking
 * direction decide which animation runs and which picture is shown.
 */
#include "game/engine/CMachine.h"

#include "game/res/Res.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using TalvoTest::GameFixture;

class CMachineTest : public GameFixture {
protected:
    CMachineTest() { mImages.SetAll(20, 20); }

    /// Flashes that stay out of the way of the other timings.
    static void QuietFlashes(Talvo::CMachine& machine)
    {
        // A flash's timer drops by one a tick and the flash is set up at random when it runs out.
        // The longest run that uses this lasts 60 ticks, so 1000 keeps chance out of it.
        for (auto& flash : machine.mFlashes)
            flash.mTimer = 1000;
    }
};

TEST_F(CMachineTest, ConstructionEnablesAndAwaitsAStone)
{
    const Talvo::CMachine machine(100, 585);
    EXPECT_FLOAT_EQ(machine.mPosX, 100);
    EXPECT_FLOAT_EQ(machine.mPosY, 585);
    EXPECT_TRUE(machine.GetStatus());
    EXPECT_TRUE(machine.mBallArriving);
    EXPECT_TRUE(machine.GetCanMove());
    EXPECT_FALSE(machine.mHolding || machine.mFiring || machine.mMoving || machine.mBallSeated);
    EXPECT_EQ(machine.mFrameCount, 9);
    EXPECT_FLOAT_EQ(machine.mAnimSpeed, 4);
    EXPECT_FLOAT_EQ(machine.mFlashes[2].mTimer, 0);
}

TEST_F(CMachineTest, TheSunRunsNineFramesOfFourTicks)
{
    Talvo::CMachine machine(0, 0);
    QuietFlashes(machine);
    std::vector<int> frames;
    for (int tick = 1; tick <= 40; ++tick) {
        machine.UpdateF(1);
        // Sampling right after each fourth tick catches each frame as it appears. Nine frames of
        // four ticks make a cycle of 36, so tick 36 shows frame 0 again.
        if (tick % 4 == 0)
            frames.push_back(machine.mFrame);
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 0, 1}));
}

TEST_F(CMachineTest, TheCrouchRunsEightFramesOfFourTicksThenSeatsTheStone)
{
    Talvo::CMachine machine(0, 0);
    QuietFlashes(machine);
    machine.mFiring = true;
    std::vector<int> frames;
    // Stops one tick short of 8 * 4 = 32, to show that the crouch does not end early.
    for (int tick = 1; tick <= 31; ++tick) {
        machine.UpdateF(1);
        if (tick % 4 == 0)
            frames.push_back(machine.mCrouchFrame);
        ASSERT_TRUE(machine.mFiring) << "tick " << tick;
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    // The 32nd tick changes three things in one update: the firing ends, the stone is seated and
    // the crouch returns to its first frame.
    machine.UpdateF(1);
    EXPECT_FALSE(machine.mFiring);
    EXPECT_TRUE(machine.mBallSeated);
    EXPECT_EQ(machine.mCrouchFrame, 0);
}

struct WalkCase { const char* name; bool left; std::vector<int> frames; };
// To the right the cycle has 14 frames and counts down from 13, so a start at 0 wraps at once. To
// the left it has 8 frames and counts up from 0 to 7.
const WalkCase kWalks[] = {
    {"RightFromRestStartsAtThirteenAndCountsDown", false, {13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 13}},
    {"LeftCountsUpToSevenAndWraps", true, {1, 2, 3, 4, 5, 6, 7, 0, 1}},
};
class CMachineWalkTest : public CMachineTest, public ::testing::WithParamInterface<WalkCase> {};
TEST_P(CMachineWalkTest, TheWalkStepsEveryFourTicks)
{
    Talvo::CMachine machine(0, 0);
    QuietFlashes(machine);
    machine.mMoving = true;
    machine.mMovingLeft = GetParam().left;
    machine.mFiring = true;
    machine.mCrouchTimer = -1000;  // hold the crouch so that only the walk clears mFiring
    std::vector<int> frames;
    for (std::size_t step = 0; step < GetParam().frames.size(); ++step) {
        for (int tick = 0; tick < 4; ++tick)
            machine.UpdateF(1);
        frames.push_back(GetParam().left ? machine.mWalkFrameLeft : machine.mWalkFrameRight);
        // Both counters are written at each step, whichever way the launcher walks.
        EXPECT_EQ(machine.mWalkFrameLeft, machine.mWalkFrameRight) << "the other side follows";
    }
    EXPECT_EQ(frames, GetParam().frames);
    // Both sequences contain a wrap, the right one at its first step and the left one at its
    // eighth, so either must have cleared the flag by now.
    EXPECT_FALSE(machine.mFiring) << "a wrap of the walk ends a crouch";
}
INSTANTIATE_TEST_SUITE_P(CMachine, CMachineWalkTest, ::testing::ValuesIn(kWalks),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(CMachineTest, AFlashFadesInHoldsAndFadesOutOverItsTimer)
{
    Talvo::CMachine machine(0, 0);
    QuietFlashes(machine);
    auto& flash = machine.mFlashes[0];
    flash.mTimer = 21;  // re-seeded with 20 left after this update's step
    flash.mAlpha = 0;
    flash.mSpin = 1;
    std::vector<float> alphas;
    for (int tick = 0; tick < 20; ++tick) {
        machine.UpdateF(1);
        alphas.push_back(flash.mAlpha);
    }
    // After update i + 1 the timer stands at 20 - i. For the ten values from 20 down to 11 the
    // alpha gains 0.1 each time and so reaches 1.
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(alphas[static_cast<std::size_t>(i)], 0.1f * static_cast<float>(i + 1), 1e-5) << i;
    EXPECT_FLOAT_EQ(alphas[10], 1) << "timer 10";
    EXPECT_FLOAT_EQ(alphas[11], 1) << "timer 9";
    // Below 9 the flash fades by 0.05 a tick: 1 - 8 * 0.05 = 0.6. It is still visible when the
    // timer runs out.
    EXPECT_NEAR(alphas[19], 0.6f, 1e-5) << "timer 1 after eight fading steps";
    // A spin of 1 turns the flash by 0.01 a tick.
    EXPECT_NEAR(flash.mAngle, 20 * 0.01f, 1e-5);
    machine.UpdateF(1);  // timer 0: a new random set-up
    // The new values are random, so only their ranges can be checked.
    EXPECT_GE(flash.mTimer, 15);
    EXPECT_LT(flash.mTimer, 35);
    EXPECT_GE(flash.mSpin, -2);
    EXPECT_LE(flash.mSpin, 2);
    EXPECT_GE(flash.mAngle, -3.15f);
    EXPECT_LE(flash.mAngle, 3.16f);
    EXPECT_NEAR(flash.mAlpha, 0.1f, 1e-6) << "seeded at 0, then the same update fades in";
}

struct RopeCase { const char* name; float x; int ropeWidth; int right; int left; };
// Right tiles count i from 0 while it is below 1 + (687 - x) / width, left tiles from 1 while it
// is below 2 + x / width. At x 400 and width 50 the limits are 6.74 and 10, which gives seven and
// nine tiles. The exact division pins the strict comparison: a limit of 7 must not give an eighth
// tile.
const RopeCase kRopes[] = {
    {"AtFourHundred", 400, 50, 7, 9},      // 1 + 287/50 = 6.74; 2 + 8 = 10
    {"AtTheLeftEdge", 0, 50, 15, 1},       // 1 + 687/50 = 14.74; 2 + 0
    {"ExactDivision", 87, 100, 7, 2},      // 1 + 600/100 = 7 → i 0..6; 2 + 0.87
};
class CMachineRopeTest : public CMachineTest, public ::testing::WithParamInterface<RopeCase> {};
TEST_P(CMachineRopeTest, TheRopeTilesReachBothScreenEdges)
{
    mImages.Set(Talvo::GetIdByStringId("IMAGE_DINO_ROPE"), GetParam().ropeWidth, 6);
    Talvo::CMachine machine(GetParam().x, 500);
    machine.DrawMachine(&mGraphics);
    const auto ropes = mCanvas.CallsOf(Talvo::GetIdByStringId("IMAGE_DINO_ROPE"));
    int right = 0;
    int left = 0;
    // The right half starts 113 pixels from the launcher's x, so that position tells the two
    // halves apart. The rope hangs 46 below its y.
    for (const auto& call : ropes) {
        EXPECT_FLOAT_EQ(call.mY, 546);
        (call.mX >= GetParam().x + 113 ? right : left) += 1;
    }
    EXPECT_EQ(right, GetParam().right);
    EXPECT_EQ(left, GetParam().left);
}
INSTANTIATE_TEST_SUITE_P(CMachine, CMachineRopeTest, ::testing::ValuesIn(kRopes),
                         [](const auto& i) { return std::string(i.param.name); });

struct BodyCase { const char* name; bool firing; bool left; int expected; };
// Each picture is a first id plus a frame number. The three frame counters get different values in
// the test, so reading the wrong one gives a wrong id.
const BodyCase kBodies[] = {
    {"CrouchWhileFiring", true, false, 199 + 3}, {"WalkLeft", false, true, 207 + 5}, {"WalkRight", false, false, 207 + 11}};
class CMachineBodyTest : public CMachineTest, public ::testing::WithParamInterface<BodyCase> {};
TEST_P(CMachineBodyTest, TheBodyImageFollowsTheState)
{
    Talvo::CMachine machine(300, 500);
    machine.mFiring = GetParam().firing;
    machine.mMovingLeft = GetParam().left;
    machine.mCrouchFrame = 3;
    machine.mWalkFrameLeft = 5;
    machine.mWalkFrameRight = 11;
    machine.DrawMachine(&mGraphics);
    const std::vector<int> ids = mCanvas.Ids();
    // The order counts: the shadow is drawn first, 15 pixels to the right of the launcher's x, so
    // the body covers it.
    ASSERT_GE(ids.size(), 2u);
    EXPECT_EQ(ids[0], Talvo::GetIdByStringId("IMAGE_DINO_SHADOW"));
    EXPECT_FLOAT_EQ(mCanvas.mCalls[0].mX, 315);
    EXPECT_EQ(ids[1], GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(CMachine, CMachineBodyTest, ::testing::ValuesIn(kBodies),
                         [](const auto& i) { return std::string(i.param.name); });

struct HeadCase { const char* name; bool holding, firing, seated; std::vector<int> ids; };
// Holding and firing together show the crouching head, here frame 2. Holding a seated stone shows
// the closed head and then the sun twice. In the last row the stone is seated but not held, which
// is not enough for the closed head.
const HeadCase kHeads[] = {
    {"CrouchingHeadWhileShooting", true, true, false, {191 + 2}},
    {"ClosedHeadWithSunWhenSeated", true, false, true, {190, 147 + 4, 147 + 4}},
    {"OpenHeadOtherwise", false, false, true, {189}},
};
class CMachineHeadTest : public CMachineTest, public ::testing::WithParamInterface<HeadCase> {};
TEST_P(CMachineHeadTest, TheHeadFollowsTheState)
{
    Talvo::CMachine machine(300, 500);
    machine.mHolding = GetParam().holding;
    machine.mFiring = GetParam().firing;
    machine.mBallSeated = GetParam().seated;
    machine.mCrouchFrame = 2;
    machine.mFrame = 4;
    machine.DrawHead(&mGraphics);
    EXPECT_EQ(mCanvas.Ids(), GetParam().ids);
}
INSTANTIATE_TEST_SUITE_P(CMachine, CMachineHeadTest, ::testing::ValuesIn(kHeads),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(CMachineTest, TheSunGlowsTwiceAndTheFlashesSitAtTheHead)
{
    Talvo::CMachine machine(300, 500);
    machine.mFrame = 8;
    machine.DrawHeadSun(&mGraphics, true);
    const std::vector<int> ids = mCanvas.Ids();
    // Two draws of the sun, 147 + 8 = 155, the second in draw mode 1, then one for each of the
    // three flashes.
    ASSERT_EQ(ids.size(), 5u);
    EXPECT_EQ(ids[0], 155);
    EXPECT_FLOAT_EQ(mCanvas.mCalls[0].mX, 285.5f);
    EXPECT_FLOAT_EQ(mCanvas.mCalls[0].mY, 503);
    EXPECT_EQ(mCanvas.mCalls[1].mDrawMode, 1);
    for (std::size_t i = 2; i < 5; ++i) {
        EXPECT_EQ(ids[i], 181);
        EXPECT_EQ(mCanvas.mCalls[i].mDrawMode, 1);
    }
    // The glow changes draw mode and alpha. Both must be back to normal, or whatever is drawn next
    // would inherit them.
    EXPECT_EQ(mGraphics.GetDrawMode(), 0);
    EXPECT_EQ(mGraphics.GetColor().mAlpha, 255);
}

} // namespace
