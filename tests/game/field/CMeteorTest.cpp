/*
 * Drops meteors onto a target line and checks the step count, the landing and the shadow that
 * slides in from the right. The constructor derives the steps from the drop height and the
 * shadow's speed from those steps; UpdateF then moves stone and shadow together until the step
 * counter reads -1. A last test checks the drawing order and positions part way through a fall.
 */
#include "game/field/CMeteor.h"

#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

using TalvoTest::GameFixture;

// The step count is the drop divided by the speed of 14, cut to a whole number and at least 1.
struct FallCase { const char* name; float y; float target; int steps; };
const FallCase kFalls[] = {
    {"ThreeHundredPixelsTakeTwentyOneSteps", -70, 230, 21},  // 21.4 truncated
    {"ExactMultiple", 0, 280, 20},
    {"LessThanOneStepCountsAsOne", 100, 110, 1},
    {"NoDropCountsAsOne", 100, 100, 1},
};
class CMeteorFallTest : public GameFixture, public ::testing::WithParamInterface<FallCase> {};
TEST_P(CMeteorFallTest, TheShadowSlidesInFromTheRightOverTheSteps)
{
    mImages.Set(184, 40, 40);
    const FallCase& c = GetParam();
    Talvo::CMeteor meteor(300, c.y, c.target);
    EXPECT_EQ(meteor.mSteps, c.steps);
    EXPECT_GE(meteor.mShadowX, 800);
    EXPECT_LE(meteor.mShadowX, 899);
    // Integer division: a shadow starting at 850 moves (850 − 300) / 21 = 26 pixels an update.
    EXPECT_EQ(meteor.mShadowSpeed, (meteor.mShadowX - 300) / c.steps);
    EXPECT_EQ(meteor.mImageID, 184);
    EXPECT_NE(meteor.mImage, nullptr);
    EXPECT_FLOAT_EQ(meteor.mSpeedY, 14);
    EXPECT_TRUE(meteor.mDropSound);

    const int startShadow = meteor.mShadowX;
    int updates = 0;
    while (meteor.mSteps != -1 && updates < 100) {
        meteor.UpdateF(1);
        ++updates;
    }
    // Landing takes the drop rounded up, so 300 pixels need 22 updates although 21 steps were
    // planned. A drop of 0 still needs one update to land.
    EXPECT_EQ(updates, std::max(1, static_cast<int>(std::ceil((c.target - c.y) / 14))));
    EXPECT_FLOAT_EQ(meteor.mPosY, c.target) << "landed exactly on the target";
    EXPECT_EQ(meteor.mShadowX, startShadow - updates * meteor.mShadowSpeed);
}
INSTANTIATE_TEST_SUITE_P(CMeteor, CMeteorFallTest, ::testing::ValuesIn(kFalls),
                         [](const auto& i) { return std::string(i.param.name); });

// The shadow starts anywhere from 800 to 899, right of the screen.
TEST_F(CMeteorFallTest, TheShadowStartsBetween800And899)
{
    mImages.Set(184, 40, 40);
    // A fixed seed makes the 2000 draws repeatable; they are plenty to meet both ends of a range
    // of 100 values.
    srand(TalvoTest::kGameTestSeed);
    int lowest = 10000, highest = -1;
    for (int i = 0; i < 2000; ++i) {
        const Talvo::CMeteor meteor(300, 0, 280);
        lowest = std::min(lowest, meteor.mShadowX);
        highest = std::max(highest, meteor.mShadowX);
    }
    EXPECT_EQ(lowest, 800);
    EXPECT_EQ(highest, 899);
}

TEST_F(CMeteorFallTest, DrawPutsTheShadowOnTheTargetLineUnderTheStone)
{
    mImages.Set(184, 40, 40);
    mImages.Set(64, 32, 32);
    // The fraction in 300.8 shows that the stone is drawn at a whole pixel, 300. After 15 updates
    // its height is -70 + 15 × 14 = 140, while the shadow already lies at 230.
    Talvo::CMeteor meteor(300.8f, -70, 230);
    for (int i = 0; i < 15; ++i)  // into the screen: the context clips what lies outside
        meteor.UpdateF(1);
    meteor.Draw(&mGraphics);
    ASSERT_EQ(mCanvas.Ids(), (std::vector<int>{64, 184}));
    EXPECT_FLOAT_EQ(mCanvas.mCalls[0].mX, static_cast<float>(meteor.mShadowX));
    EXPECT_FLOAT_EQ(mCanvas.mCalls[0].mY, 230);
    EXPECT_FLOAT_EQ(mCanvas.mCalls[1].mX, 300);
    EXPECT_FLOAT_EQ(mCanvas.mCalls[1].mY, 140);
}

} // namespace
