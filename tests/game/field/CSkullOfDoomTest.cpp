/*
 * Checks a skull whose mouth opens and closes gradually and whose picture is put together from
 * pieces. SetState chooses the direction, UpdateF moves the open value between 0 and 1, and Draw
 * turns that value into one of six mouth images. Draw has two passes: with true it draws the jaw
 * alone, with false the two head pieces and the mouth. Mirroring swaps the places of the pieces
 * and the drawing call used.
 */
#include "game/field/CSkullOfDoom.h"

#include "game/res/Res.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using TalvoTest::GameFixture;

struct MouthCase { const char* name; int openTicks; int closeTicks; float dt; float expected; };
const MouthCase kMouths[] = {
    {"OpensAFiftiethPerTick", 10, 0, 1, 0.2f},
    {"IsFullyOpenAfterFiftyTicks", 50, 0, 1, 1},
    {"StaysCappedAtOne", 80, 0, 1, 1},
    {"ClosesAtTheSameRate", 50, 25, 1, 0.5f},
    {"StaysFlooredAtZero", 5, 40, 1, 0},
    {"ScalesWithTheFrameLength", 5, 0, 2.5f, 0.25f},
};
class CSkullMouthTest : public ::testing::TestWithParam<MouthCase> {};
TEST_P(CSkullMouthTest, TheMouthFollowsTheWantedState)
{
    Talvo::CSkullOfDoom skull;
    skull.SetPosXY(10, 20);
    skull.SetState(true);
    for (int i = 0; i < GetParam().openTicks; ++i)
        skull.UpdateF(GetParam().dt);
    // Rows with no closing ticks rely on this call leaving the open value alone until the next
    // update.
    skull.SetState(false);
    for (int i = 0; i < GetParam().closeTicks; ++i)
        skull.UpdateF(GetParam().dt);
    EXPECT_NEAR(skull.mOpenValue, GetParam().expected, 1e-5);
    EXPECT_FLOAT_EQ(skull.mPosX, 10) << "the skull itself stays put";
}
INSTANTIATE_TEST_SUITE_P(CSkullOfDoom, CSkullMouthTest, ::testing::ValuesIn(kMouths),
                         [](const auto& i) { return std::string(i.param.name); });

class CSkullDrawTest : public GameFixture {
protected:
    CSkullDrawTest()
    {
        mImages.Set(230, 183, 155);
        for (int id = 231; id <= 236; ++id)
            mImages.Set(id, 40, 30);
        // Its 30 by 20 differs on purpose from the 40 by 30 of the mouth images, so the checks can
        // tell which size was used.
        mSkull.mImage = mImages.Set(240, 30, 20);  // the skull's own image gives the mouth's size
        mSkull.SetPosXY(100, 200);
        mSkull.mScale = 2;
    }
    Talvo::CSkullOfDoom mSkull;
};

TEST_F(CSkullDrawTest, TheJawIsCutFromThePiecesAndMirroredToTheOtherSide)
{
    mSkull.Draw(&mGraphics, true);
    ASSERT_EQ(mCanvas.mCalls.size(), 1u);
    EXPECT_EQ(mCanvas.mCalls[0].mOp, "StretchBlt");
    // The sheet is 183 by 155, so this piece runs from (60, 60) to its far corner. At scale 2 it
    // becomes 246 by 190.
    EXPECT_EQ(mCanvas.mCalls[0].mSrc, Talvo::TRect<int>(60, 60, 123, 95));
    EXPECT_EQ(mCanvas.mCalls[0].mDest, Talvo::TRect<int>(154, 304, 246, 190));
    mCanvas.mCalls.clear();
    mSkull.mMirrored = true;
    mSkull.Draw(&mGraphics, true);
    ASSERT_EQ(mCanvas.mCalls.size(), 1u);
    EXPECT_EQ(mCanvas.mCalls[0].mOp, "StretchBltMirror");
    // The whole picture spans x 34 to 400. The jaw fills 154 to 400, and mirrored it fills 34 to
    // 280.
    EXPECT_EQ(mCanvas.mCalls[0].mDest, Talvo::TRect<int>(34, 304, 246, 190));
}

// The image is 231 plus five times the open value, cut to a whole number: 0.19 gives 0.95 and so
// 231, 0.5 gives 2.5 and so 233. A value of 1.5 would lead past 236 and is held there.
struct FrameCase { const char* name; float open; int mouth; };
const FrameCase kFrames[] = {{"Closed", 0, 231}, {"AlmostAFifth", 0.19f, 231}, {"Half", 0.5f, 233},
                             {"Open", 1, 236}, {"BeyondOpenStaysAtTheLastImage", 1.5f, 236}};
class CSkullFrameTest : public CSkullDrawTest, public ::testing::WithParamInterface<FrameCase> {};
TEST_P(CSkullFrameTest, TheHeadDrawsTwoPiecesThenTheMouthOfTheOpenValue)
{
    mSkull.mOpenValue = GetParam().open;
    mSkull.Draw(&mGraphics, false);
    ASSERT_EQ(mCanvas.Ids(), (std::vector<int>{230, 230, GetParam().mouth}));
    EXPECT_EQ(mCanvas.mCalls[0].mDest, Talvo::TRect<int>(34, 184, 120, 310));
    EXPECT_EQ(mCanvas.mCalls[1].mDest, Talvo::TRect<int>(154, 184, 246, 120));
    EXPECT_EQ(mCanvas.mCalls[2].mDest, Talvo::TRect<int>(114, 252, 60, 40));
    EXPECT_EQ(mCanvas.mCalls[2].mSrc, Talvo::TRect<int>(0, 0, 30, 20));
}
INSTANTIATE_TEST_SUITE_P(CSkullOfDoom, CSkullFrameTest, ::testing::ValuesIn(kFrames),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(CSkullDrawTest, AMirroredHeadSwapsItsPiecesAndShiftsTheMouth)
{
    mSkull.mMirrored = true;
    mGraphics.mImageOffsetX = 3;
    mSkull.Draw(&mGraphics, false);
    ASSERT_EQ(mCanvas.mCalls.size(), 3u);
    // The narrow piece moves to the right end, 400 − 120 = 280, and the image offset adds 3. The
    // mouth is not reflected across the head but moved 20 pixels left, from 114 to 94, before the
    // same 3 is added.
    EXPECT_EQ(mCanvas.mCalls[0].mDest, Talvo::TRect<int>(283, 184, 120, 310));
    EXPECT_EQ(mCanvas.mCalls[1].mDest, Talvo::TRect<int>(37, 184, 246, 120));
    EXPECT_EQ(mCanvas.mCalls[2].mDest, Talvo::TRect<int>(97, 252, 60, 40));
    for (const auto& call : mCanvas.mCalls)
        EXPECT_EQ(call.mOp, "StretchBltMirror");
}

TEST_F(CSkullDrawTest, WithoutItsImagesTheSkullDrawsNothing)
{
    TalvoTest::ScopedStubImages empty;
    // The skull keeps its own image from the fixture, so it is the missing pieces and mouths that
    // must stop both passes.
    for (int id = 230; id <= 236; ++id)
        empty.Clear(id);
    mSkull.Draw(&mGraphics, false);
    mSkull.Draw(&mGraphics, true);
    EXPECT_TRUE(mCanvas.mCalls.empty());
}

} // namespace
