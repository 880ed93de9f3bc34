/*
 * Drives dust motes tick by tick and checks where they start, when they respawn, how they fade and
 * which drawing call they end in. A helper builds a mote and then sets its ranges, so those values
 * first count at a respawn, the constructor having already placed the mote. Random results are
 * checked by bounds, or pinned by ranges of one. Drawing goes through the fixture's graphics
 * context, and the checks read the calls recorded by its canvas.
 */
#include "game/field/CJungleDust.h"
#include "game/field/MenuWaterSpark.h"

#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using TalvoTest::GameFixture;

class CJungleDustTest : public GameFixture {
protected:
    CJungleDustTest() { mImages.Set(161, 16, 16); }

    static Talvo::CJungleDust Mote(const Talvo::TRect<int>& area)
    {
        Talvo::CJungleDust mote(area, 161);
        // At a respawn these give a speed X of -1, 0 or 1, a speed Y of 0.5 or 1.5, and a scale of
        // 0.4 plus 0 to 4 tenths.
        mote.mSpeedXRange = 3;
        mote.mSpeedYRange = 2;
        mote.mSpeedXBase = -1;
        mote.mSpeedYBase = 0.5f;
        mote.mScaleRange = 5;
        mote.mScaleBase = 0.4f;
        return mote;
    }
};

TEST_F(CJungleDustTest, AMoteStartsInsideItsAreaHalfSizedAtARandomFrame)
{
    const Talvo::TRect<int> area(100, 50, 30, 20);
    for (int i = 0; i < 50; ++i) {
        const Talvo::CJungleDust mote(area, 161);
        EXPECT_TRUE(area.Contains(static_cast<int>(mote.mPosX), static_cast<int>(mote.mPosY)));
        EXPECT_GE(mote.mFrame, 0);
        EXPECT_LT(mote.mFrame, 10);
        EXPECT_FLOAT_EQ(mote.mScale, 0.5f);
        EXPECT_EQ(mote.mMaxCycles, 5);
        EXPECT_FLOAT_EQ(mote.mAnimSpeed, 2);
        EXPECT_EQ(mote.mFrameCount, 10);
    }
}

TEST_F(CJungleDustTest, AMoteRespawnsInItsAreaAfterFiveFadeCycles)
{
    const Talvo::TRect<int> area(100, 50, 30, 20);
    Talvo::CJungleDust mote = Mote(area);
    // A frame lasts two ticks and a cycle ten frames, so a mote that starts at frame 7 ends its
    // first cycle after 6 ticks. Four more cycles of 20 ticks put the fifth end at tick 86; the
    // loop stops at 85, and one more update brings the respawn.
    const int firstCycleTicks = (10 - mote.mFrame) * 2;
    mote.mSpeedX = 1000;  // flies far away until the respawn
    for (int tick = 0; tick < firstCycleTicks + 4 * 20 - 1; ++tick)
        mote.UpdateF(1);
    EXPECT_EQ(mote.mCycles, 4);
    EXPECT_GT(mote.mPosX, 10000);
    mote.UpdateF(1);
    EXPECT_EQ(mote.mCycles, 0);
    EXPECT_TRUE(area.Contains(static_cast<int>(mote.mPosX), static_cast<int>(mote.mPosY)));
    EXPECT_GE(mote.mSpeedX, -1);
    EXPECT_LE(mote.mSpeedX, 1);
    EXPECT_GE(mote.mSpeedY, 0.5f);
    EXPECT_LE(mote.mSpeedY, 1.5f);
    EXPECT_GE(mote.mScale, 0.4f);
    EXPECT_LE(mote.mScale, 0.8f + 1e-6f);
}

TEST_F(CJungleDustTest, RangesAndAreasBelowOneCountAsOne)
{
    // A width of 0 and a height of -3 leave 0 as the single possible offset, so the mote sits on
    // the corner itself.
    Talvo::CJungleDust mote(Talvo::TRect<int>(5, 6, 0, -3), 161);  // rand() % 0 would trap
    EXPECT_FLOAT_EQ(mote.mPosX, 5);
    EXPECT_FLOAT_EQ(mote.mPosY, 6);
    mote.mFrameCount = 0;
    for (int tick = 0; tick < 200; ++tick)
        mote.UpdateF(1);
    EXPECT_FLOAT_EQ(mote.mSpeedX, 0) << "rand() % 1 is 0, and the bases are 0";
    EXPECT_FLOAT_EQ(mote.mPosX, 5);
    mote.Draw(&mGraphics);  // a frame count of 0 must not divide by zero
}

// Dust peaks at alpha 200, a spark at 100. Rising frame 3 of 10 gives 0.3 × 200 = 60; falling
// frame 7 gives (1 − 0.7) × 200 = 60, and the spark gets half of that.
struct AlphaCase { const char* name; int frame; bool rising; int dust; int spark; };
const AlphaCase kAlphas[] = {
    {"RisingStart", 0, true, 0, 0}, {"RisingThird", 3, true, 60, 30},
    {"FallingStart", 0, false, 200, 100}, {"FallingSeventh", 7, false, 60, 30},
};
class CJungleDustAlphaTest : public CJungleDustTest, public ::testing::WithParamInterface<AlphaCase> {};
TEST_P(CJungleDustAlphaTest, MotesAndSparksFadeByFrame)
{
    Talvo::CJungleDust mote(Talvo::TRect<int>(0, 0, 1, 1), 161);
    Talvo::MenuWaterSpark spark(Talvo::TRect<int>(0, 0, 1, 1), 161);
    // The braced list needs one element type, hence the cast of the spark to its base.
    for (Talvo::CJungleDust* each : {&mote, static_cast<Talvo::CJungleDust*>(&spark)}) {
        each->mFrame = GetParam().frame;
        each->mPingPong = GetParam().rising;
        // The constructor's scale of 0.5 would turn the expected BltF into a stretch.
        each->mScale = 1;
        each->Draw(&mGraphics);
    }
    ASSERT_EQ(mCanvas.mCalls.size(), 2u);
    EXPECT_EQ(mCanvas.mCalls[0].mColor.mAlpha, GetParam().dust);
    EXPECT_EQ(mCanvas.mCalls[1].mColor.mAlpha, GetParam().spark);
    EXPECT_EQ(mCanvas.mCalls[0].mOp, "BltF") << "neither scaled nor turned";
}
INSTANTIATE_TEST_SUITE_P(CJungleDust, CJungleDustAlphaTest, ::testing::ValuesIn(kAlphas),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(CJungleDustTest, TheDrawFormFollowsScaleAndRotation)
{
    Talvo::CJungleDust mote(Talvo::TRect<int>(0, 0, 1, 1), 161);
    mote.SetPosXY(10, 20);
    mote.mAdditive = true;
    mote.Draw(&mGraphics);  // scale 0.5: stretched
    mote.mRotate = 1;
    mote.Draw(&mGraphics);  // both: matrix
    mote.mScale = 1;
    mote.Draw(&mGraphics);  // rotation alone
    ASSERT_EQ(mCanvas.mCalls.size(), 3u);
    EXPECT_EQ(mCanvas.mCalls[0].mOp, "StretchBlt");
    EXPECT_EQ(mCanvas.mCalls[0].mDest, Talvo::TRect<int>(10, 20, 8, 8));
    EXPECT_EQ(mCanvas.mCalls[1].mOp, "BltMatrix");
    EXPECT_EQ(mCanvas.mCalls[2].mOp, "BltRotated");
    EXPECT_EQ(mCanvas.mCalls[2].mDrawMode, 1);
    // The additive mode must not leak into later drawing, so Draw has to put the old mode back.
    EXPECT_EQ(mGraphics.GetDrawMode(), 0);
}

TEST_F(CJungleDustTest, ThePreviewShrinksTheMoteAndKeepsItsRangesUsable)
{
    Talvo::CJungleDust mote = Mote(Talvo::TRect<int>(100, 50, 30, 3));
    mote.SetPosXY(110, 60);
    mote.mSpeedXRange = 10;
    mote.ResizeMiniLevel(0.25f);
    // Integer fields are cut: 50 × 0.25 = 12.5 becomes 12, 30 becomes 7, and a height of 3 would
    // become 0. The position is a float and keeps its half.
    EXPECT_EQ(mote.mArea, Talvo::TRect<int>(25, 12, 7, 1)) << "height at least 1";
    EXPECT_FLOAT_EQ(mote.mPosX, 27.5f);
    EXPECT_EQ(mote.mSpeedXRange, 3) << "2.5 → 2, raised by 1";
    EXPECT_EQ(mote.mSpeedYRange, 1) << "0.5 → 0, raised by 1";
    EXPECT_FLOAT_EQ(mote.mSpeedXBase, -0.25f);
    EXPECT_FLOAT_EQ(mote.mScaleBase, 0.1f);
    EXPECT_FLOAT_EQ(mote.mScale, 0.125f);
}

} // namespace
