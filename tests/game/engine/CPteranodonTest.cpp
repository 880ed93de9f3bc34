/*
 * These tests cover a creature that walks a path backwards by index, flaps its wings, counts down
 * a quota of balls and draws itself with a shadow. MoveForward lowers the index and takes position
 * and angle from the path arrays, UpdatePteranodon only has its wing state checked here, and
 * DrawPteranodon turns both into textured triangles. The arrays are borrowed and are not part of
 * the saved record, so SetPathPointers has to follow a load before the next move.
 */
#include "game/engine/CPteranodon.h"

#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Talvo::CPteranodon;
using TalvoTest::GameFixture;

constexpr int kImage = 228;
constexpr int kShadow = 229;

/// A pteranodon over a path of 2001 points (x = i, y = 2i) whose angle at
/// point i is i / 1000, with a four-column wing strip 64 pixels high.
class CPteranodonTest : public GameFixture {
protected:
    CPteranodonTest() : mPoints(2001), mAngles(2001)
    {
        for (int i = 0; i <= 2000; ++i) {
            mPoints[i] = Talvo::TPoint<double>(i, 2 * i);
            mAngles[i] = static_cast<float>(i) / 1000;
        }
        mImages.Set(kImage, 256, 64, 4);
        mImages.Set(kShadow, 256, 64, 4);
    }

    // The object gets raw pointers into the fixture's vectors, so these must not be resized while
    // it is in use. The length is 2001 although the last valid index is 2000.
    CPteranodon Make(float speed = 30, int start = 2000)
    {
        return CPteranodon(mPoints.data(), mAngles.data(), speed, start, 2001);
    }

    std::vector<Talvo::TPoint<double>> mPoints;
    std::vector<float>                 mAngles;
};

TEST_F(CPteranodonTest, StartsWithItsQuotaAndTheWingStrip)
{
    CPteranodon ptera = Make();
    EXPECT_EQ(ptera.GetPosInCurve(), 2000);
    EXPECT_EQ(ptera.GetBallDestroyed(), 10);
    EXPECT_EQ(ptera.GetImageID(), kImage);
    EXPECT_EQ(TalvoTest::ScopedStubImages::IdOf(ptera.mImage), kImage);
    EXPECT_FLOAT_EQ(ptera.GetAnimspeed(), 2);
    EXPECT_EQ(ptera.mFrameCount, 80);
    EXPECT_EQ(ptera.mTicks, 0);
}

TEST_F(CPteranodonTest, FromPointTwoThousandItReachesTheStartOnTheSixtySeventhStep)
{
    CPteranodon ptera = Make();
    for (int i = 1; i <= 66; ++i)
        ASSERT_EQ(ptera.MoveForward(), 2000 - 30 * i);
    EXPECT_FLOAT_EQ(ptera.GetPosX(), 20);
    EXPECT_FLOAT_EQ(ptera.GetPosY(), 40);
    EXPECT_FLOAT_EQ(ptera.mAngle, 0.02f);
    // After 66 steps the index is 2000 - 1980 = 20. The next step would give -10, which is held at
    // 0, and further steps stay there.
    EXPECT_EQ(ptera.MoveForward(), 0);
    EXPECT_FLOAT_EQ(ptera.GetPosX(), 0);
    EXPECT_EQ(ptera.MoveForward(), 0);
}

TEST_F(CPteranodonTest, AFractionalSpeedStepsByItsWholePoints)
{
    CPteranodon ptera = Make(30.9f);
    // The speed is cut to 30 before the subtraction. Subtracting first would give 1969.1 and so
    // index 1969.
    EXPECT_EQ(ptera.MoveForward(), 1970);
}

TEST_F(CPteranodonTest, AnIndexPastThePathIsReadAtItsLastPoint)
{
    CPteranodon ptera = Make(30, 5000);
    // Only the lookup is limited to the last point; the index itself keeps its value, 5000 - 30 =
    // 4970, and goes on counting down from there.
    EXPECT_EQ(ptera.MoveForward(), 4970);
    EXPECT_FLOAT_EQ(ptera.GetPosX(), 2000);
}

TEST_F(CPteranodonTest, WingsFlapACelEveryTwoTicksAndFlipPhaseAfterFiveCycles)
{
    CPteranodon ptera = Make();
    std::vector<int> frames;
    for (int i = 0; i < 8; ++i) {
        ptera.UpdatePteranodon();
        frames.push_back(ptera.mFrame);
    }
    // The cel changes on ticks 2, 4, 6 and 8, so one cycle of four cels takes eight ticks.
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 1, 2, 2, 3, 3, 0}));
    EXPECT_EQ(ptera.mFrameCount, 0) << "the default 80 resets at the first cycle";
    EXPECT_FALSE(ptera.mPingPong);
    // The count now starts from 0. Four full cycles raise it to 4 with the phase unchanged, and
    // the fifth sets it back to 0 and flips the phase.
    for (int cycle = 1; cycle <= 4; ++cycle) {
        for (int i = 0; i < 8; ++i)
            ptera.UpdatePteranodon();
        EXPECT_EQ(ptera.mFrameCount, cycle);
        EXPECT_FALSE(ptera.mPingPong);
    }
    for (int i = 0; i < 8; ++i)
        ptera.UpdatePteranodon();
    EXPECT_EQ(ptera.mFrameCount, 0);
    EXPECT_TRUE(ptera.mPingPong);
}

TEST_F(CPteranodonTest, TheQuotaStopsAtZero)
{
    CPteranodon ptera = Make();
    ptera.mBallsLeft = 1;
    ptera.DestroyedBall();
    // The second call finds the quota already at 0 and must leave it there instead of going to -1.
    ptera.DestroyedBall();
    EXPECT_EQ(ptera.GetBallDestroyed(), 0);
}

TEST_F(CPteranodonTest, IsInvisibleNearThePathsStart)
{
    // Indices 116 and 117 are the two sides of the visibility limit. The shadow is drawn first so
    // that the body covers it.
    CPteranodon ptera = Make(30, 116);
    ptera.DrawPteranodon(&mGraphics);
    EXPECT_TRUE(mCanvas.mCalls.empty());
    ptera.SetPosInCurve(117);
    ptera.DrawPteranodon(&mGraphics);
    EXPECT_EQ(mCanvas.Ids(), (std::vector<int>{kShadow, kImage}));
}

TEST_F(CPteranodonTest, DrawsItsShadowThenItselfAsATurnedFlappingSquare)
{
    CPteranodon ptera = Make();
    ptera.SetPosXY(300, 200);
    ptera.mAngle = 0;
    ptera.mFrame = 1;
    ptera.mFrameCount = 0;
    ptera.mPingPong = false;
    // The translation shows up as the call's own offset, 5 and 7, and must not be added to the
    // vertices as well.
    mGraphics.Translate(5, 7);
    ptera.DrawPteranodon(&mGraphics);

    // The wing state set above gives phi = 2 * 1.57075 / 20, about 0.157, and s about 47.8, so the
    // square is roughly 95.6 pixels wide. Its size therefore changes with the flapping.
    const double phi = (0 * 4 + 1 + 1) * 1.57075 / 20;
    const float  s = static_cast<float>((0.5 + 0.25 * std::cos(phi)) * 64);
    ASSERT_EQ(mCanvas.mCalls.size(), 2u);
    auto expect = [&](const TalvoTest::DrawCall& call, float x, float y) {
        EXPECT_EQ(call.mOp, "Triangles");
        EXPECT_FLOAT_EQ(call.mX, 5);
        EXPECT_FLOAT_EQ(call.mY, 7);
        // A (x+s, y+s) B (x+s, y-s) C (x-s, y-s) | C D (x-s, y+s) A; columns of cel 1.
        const std::vector<float> want = {x + s, y + s, 0.25f, 0, x + s, y - s, 0.5f, 0, x - s, y - s, 0.5f, 1,
                                         x - s, y - s, 0.5f, 1, x - s, y + s, 0.25f, 1, x + s, y + s, 0.25f, 0};
        ASSERT_EQ(call.mVertices.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i)
            EXPECT_NEAR(call.mVertices[i], want[i], 1e-3) << "value " << i;
    };
    // The shadow has the same size and cel as the body, moved by 50 pixels on both axes.
    expect(mCanvas.mCalls[0], 350, 250);
    EXPECT_EQ(mCanvas.mCalls[0].mImageId, kShadow);
    expect(mCanvas.mCalls[1], 300, 200);
    EXPECT_EQ(mCanvas.mCalls[1].mImageId, kImage);
}

TEST_F(CPteranodonTest, ItsRecordRoundTripsInEightyTwoBytesAndAShortOneChangesNothing)
{
    const auto file = std::filesystem::temp_directory_path() / ("kravella-ptera-" + std::to_string(::getpid()));
    CPteranodon ptera = Make();
    ptera.MoveForward();
    ptera.mTicks = 7;
    ptera.mBallsLeft = 3;
    ptera.mOnPath2 = 1;
    ptera.mFrame = 2;
    {
        std::ofstream out(file, std::ios::binary);
        EXPECT_EQ(ptera.SavePteranodon(&out), 82);
    }
    EXPECT_EQ(std::filesystem::file_size(file), 82u);

    // The target starts with other values and no path, so the matches below can only come from the
    // file.
    CPteranodon back(nullptr, nullptr, 1, 0, 0);
    {
        std::ifstream in(file, std::ios::binary);
        EXPECT_EQ(back.LoadPteranodon(&in), 82);
    }
    EXPECT_EQ(back.mTicks, 7);
    EXPECT_EQ(back.mPathLength, 2001);
    EXPECT_EQ(back.GetPosInCurve(), 1970);
    EXPECT_EQ(back.GetBallDestroyed(), 3);
    EXPECT_EQ(back.mOnPath2, 1);
    EXPECT_FLOAT_EQ(back.mAngle, 1.97f);
    EXPECT_FLOAT_EQ(back.GetPosX(), 1970);
    EXPECT_FLOAT_EQ(back.GetSpeedX(), 30);
    EXPECT_EQ(back.mFrame, 2);
    EXPECT_EQ(back.mPathPoints, nullptr) << "the path is not stored";
    back.SetPathPointers(mPoints.data(), mAngles.data());
    // The step relies on the loaded index, speed and length together: 1970 - 30 = 1940, whose
    // point has y 3880.
    EXPECT_EQ(back.MoveForward(), 1940);
    EXPECT_FLOAT_EQ(back.GetPosY(), 3880);

    // One missing byte is enough to reject the record: the load reports 81, and index and quota
    // keep their starting values of 2000 and 10.
    std::filesystem::resize_file(file, 81);
    CPteranodon fresh = Make();
    {
        std::ifstream in(file, std::ios::binary);
        EXPECT_EQ(fresh.LoadPteranodon(&in), 81);
    }
    EXPECT_EQ(fresh.GetPosInCurve(), 2000);
    EXPECT_EQ(fresh.GetBallDestroyed(), 10);
    std::filesystem::remove(file);
}

} // namespace
