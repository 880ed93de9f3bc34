/*
 * Pins how TObject moves, steps its frames, draws and is stored in a file. Tables drive the
 * rotation fold, the cosine ease and the ids without an image. The frame and draw tests use stub
 * images and a recording canvas, so a draw is read back as position, source rectangle and matrix.
 * The record tests compare the file with bytes assembled by hand, which ties saving to a fixed
 * layout; a matching mistake in save and load would otherwise go unnoticed.
 */
#include "game/engine/TObject.h"

#include "game/engine/SCurve.h"
#include "game/res/Res.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <type_traits>
#include <unistd.h>

namespace {

using TalvoTest::GameFixture;

/// Little-endian bytes written by hand, independent of the game's writer.
struct Bytes {
    std::string mData;
    // Each appender returns the object itself, so a record is written as one chain in file order.
    // A bool is written as exactly one byte, 1 or 0.
    Bytes& B(bool v) { mData.push_back(v ? 1 : 0); return *this; }
    Bytes& I(int32_t v) { return Raw(&v, 4); }
    Bytes& S(int16_t v) { return Raw(&v, 2); }
    Bytes& F(float v) { return Raw(&v, 4); }
    Bytes& D(double v) { return Raw(&v, 8); }
    // Appends n zero bytes, for padding or for fields whose value does not matter to the test.
    Bytes& Z(int n) { mData.append(static_cast<std::size_t>(n), '\0'); return *this; }
    Bytes& Raw(const void* p, int n)
    {
        mData.append(static_cast<const char*>(p), static_cast<std::size_t>(n));  // the host is little-endian
        return *this;
    }
};

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string TempPath(const char* name)
{
    // ctest runs each case in its own process, side by side: one file each.
    return (std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-" + name)).string();
}

struct FoldCase { const char* name; float rotate; float speed; float expected; };
const FoldCase kFolds[] = {
    {"StepPast360FoldsToZero",         359.5f, 1,  0},
    {"Exactly360FoldsToZero",          360,    0,  0},
    {"MinusExactly360FoldsToZero",     -360,   0,  0},
    {"JustBelow360Stays",              359.9f, 0,  359.9f},
    {"PositiveKeepsIntegerRemainder",  365.7f, 0,  5},
    {"NegativeKeepsTheDividendsSign",  -725.2f, 0, -5},
    {"MinusJustAbove360Stays",         -359.5f, 0, -359.5f},
};
class TObjectFoldTest : public ::testing::TestWithParam<FoldCase> {};
TEST_P(TObjectFoldTest, UpdateRotateFoldsAsTheTableSays)
{
    const FoldCase& c = GetParam();
    Talvo::TObject object;
    object.mRotate = c.rotate;
    object.SetRotateSpeed(c.speed);
    object.UpdateRotate(1);
    EXPECT_FLOAT_EQ(object.mRotate, c.expected);
}
INSTANTIATE_TEST_SUITE_P(TObject, TObjectFoldTest, ::testing::ValuesIn(kFolds),
                         [](const auto& i) { return std::string(i.param.name); });

struct CurveCase { const char* name; float x; float expected; };
// Cosine is even, so -1 gives the same 1 as +1: (1 - (-1)) / 2. A clamp to the range 0 to 1 would
// break that row and the one for 2.
const CurveCase kCurves[] = {
    {"ZeroIsZero", 0, 0}, {"HalfIsHalf", 0.5f, 0.5f}, {"OneIsOne", 1, 1},
    {"TwoIsZeroAgain", 2, 0}, {"QuarterEasesIn", 0.25f, 0.14644661f}, {"NotClampedBelowZero", -1, 1},
};
class SCurveTest : public ::testing::TestWithParam<CurveCase> {};
TEST_P(SCurveTest, MatchesTheCosineEase)
{
    EXPECT_NEAR(Smooth::SCurve(GetParam().x), GetParam().expected, 1e-6);
}
INSTANTIATE_TEST_SUITE_P(TObject, SCurveTest, ::testing::ValuesIn(kCurves),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(TObjectTest, ConstructorsGiveTheirDefaults)
{
    // Fails the build, not the run, if the destructor stops being virtual.
    static_assert(std::has_virtual_destructor_v<Talvo::TObject>, "owners may delete through the base");
    const Talvo::TObject plain;
    EXPECT_EQ(plain.mImage, nullptr);
    EXPECT_EQ(plain.mFrameCount, 80);
    EXPECT_TRUE(plain.mPingPong);
    EXPECT_FLOAT_EQ(plain.mPosX, 400);
    EXPECT_FLOAT_EQ(plain.mPosY, 500);
    EXPECT_FLOAT_EQ(plain.mScale, 1);
    EXPECT_TRUE(plain.GetCanMove());

    const Talvo::TObject placed(12, 34);
    EXPECT_FLOAT_EQ(placed.mPosX, 12);
    EXPECT_FLOAT_EQ(placed.mPosY, 34);
    EXPECT_FLOAT_EQ(placed.mScale, 0) << "the positional constructor zeroes the scale";
    EXPECT_EQ(placed.mFrameCount, 80) << "left for the subclass, but defined";
    EXPECT_EQ(placed.mImageID, 0);
}

class TObjectFrameTest : public GameFixture {};

TEST_F(TObjectFrameTest, AStripOfSixAtPeriodTwoStepsEverySecondTickAndWraps)
{
    Talvo::TObject object;
    // A strip 60 wide with six columns of 10. With period 2 the first update only advances the
    // timer, the second moves to frame 1, the fourth to frame 2, and the twelfth goes from frame 5
    // back to 0.
    object.mImage = mImages.Set(110, 60, 10, 6);
    object.SetAnimspeed(2);
    std::vector<int> frames;
    for (int tick = 0; tick < 14; ++tick) {
        object.UpdateF(1);
        frames.push_back(object.mFrame);
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 0, 0, 1}));
}

TEST_F(TObjectFrameTest, AOneColumnImageFlipsPingPongEveryFrameCountSteps)
{
    Talvo::TObject object;
    object.mImage = mImages.Set(110, 10, 10);
    // With a single column there is no next cel, so steps are counted and mPingPong flips when the
    // count reaches 3: on the third update, and again on the sixth.
    object.mFrameCount = 3;
    object.SetAnimspeed(0);  // a step on every update
    std::vector<bool> phases;
    for (int tick = 0; tick < 7; ++tick) {
        object.UpdateF(1);
        phases.push_back(object.mPingPong);
    }
    EXPECT_EQ(phases, (std::vector<bool>{true, true, false, false, false, true, true}));
}

TEST_F(TObjectFrameTest, WithoutAnImageTheFrameStepIsSkippedButMotionRuns)
{
    Talvo::TObject object(0, 0);
    object.SetSpeedX(2);
    object.SetSpeedY(-1);
    object.SetRotateSpeed(10);
    // Motion and rotation scale with the time step: 2 * 1.5 = 3, -1 * 1.5 = -1.5 and 10 * 1.5 =
    // 15.
    object.UpdateF(1.5f);
    EXPECT_EQ(object.mFrame, 0);
    EXPECT_FLOAT_EQ(object.mFrameTimer, 0) << "the timer still resets at the period";
    EXPECT_FLOAT_EQ(object.mPosX, 3);
    EXPECT_FLOAT_EQ(object.mPosY, -1.5f);
    EXPECT_FLOAT_EQ(object.mRotate, 15);
}

TEST_F(TObjectFrameTest, DrawCentresTheWholeImageOnItsCornerPlusHalfItsSize)
{
    Talvo::TObject object;
    object.mImage = mImages.Set(110, 41, 21, 4);  // halves are integer: 20, 10
    object.SetPosXY(100, 50);
    object.SetScale(2);
    mGraphics.Translate(5, 6);
    mGraphics.mImageOffsetX = 3;
    mGraphics.mImageOffsetY = -4;
    object.Draw(&mGraphics);
    ASSERT_EQ(mCanvas.mCalls.size(), 1u);
    const TalvoTest::DrawCall& call = mCanvas.mCalls[0];
    EXPECT_EQ(call.mOp, "BltMatrix");
    EXPECT_EQ(call.mImageId, 110);
    // Only the half size is scaled; corner, image offset and translation are added as they are,
    // giving 148 here and 72 below. A float half of 20.5 would give 149, so the integer division
    // is visible.
    EXPECT_FLOAT_EQ(call.mX, 100 + 3 + 2 * 20 + 5);
    EXPECT_FLOAT_EQ(call.mY, 50 - 4 + 2 * 10 + 6);
    EXPECT_EQ(call.mSrc, Talvo::TRect<int>(0, 0, 41, 21)) << "the whole strip, not a cel";
    EXPECT_FLOAT_EQ(call.mMatrix.m[0][0], 2);
}

// Degrees become radians with 3.1415, not pi: half a turn leaves a sine of
// about 9.3e-5 in the matrix.
TEST_F(TObjectFrameTest, DrawTurnsDegreesWithThreePointOneFourOneFive)
{
    Talvo::TObject object;
    object.mImage = mImages.Set(110, 40, 20);
    object.SetRotate(180);
    object.Draw(&mGraphics);
    ASSERT_EQ(mCanvas.mCalls.size(), 1u);
    const Talvo::TalvoMatrix3& m = mCanvas.mCalls[0].mMatrix;
    // The sign depends on the direction of turn, so only the size is compared. The tolerance of
    // 1e-7 is far below 9.3e-5, so a change to a more exact pi fails here.
    EXPECT_NEAR(std::fabs(m.m[0][1]), std::sin(3.1415), 1e-7);
    EXPECT_NEAR(std::fabs(m.m[1][0]), std::sin(3.1415), 1e-7);
    // The cosine is within about 4e-9 of -1 for either constant, so this line confirms the half
    // turn but cannot tell the constants apart.
    EXPECT_NEAR(m.m[0][0], std::cos(3.1415), 1e-6);
}

TEST_F(TObjectFrameTest, AnObjectWithoutAnImageDrawsNothing)
{
    Talvo::TObject object;
    object.Draw(&mGraphics);
    EXPECT_TRUE(mCanvas.mCalls.empty());
}

class TObjectRecordTest : public GameFixture {
protected:
    // Nearly every field gets a value of its own, so two fields swapped in the record show up. The
    // image pointer is looked up during the call, which is why the tests set image 110 first.
    Talvo::TObject Sample()
    {
        Talvo::TObject object;
        object.mPingPong = false;
        object.mCanMove = true;
        object.mFrame = 3;
        object.mImageID = 110;
        object.mImage = Talvo::GetImageById(110);
        object.mFrameCount = 9;
        object.SetPosXY(12.5f, -7.25f);
        object.mScale = 1.5f;
        object.mSpeedX = 0.5f;
        object.mSpeedY = -2;
        object.mAnimSpeed = 4;
        object.mRotate = 33;
        object.mRotateSpeed = 0.05f;
        object.mFrameTimer = 1.25f;
        return object;
    }
    std::string mPath = TempPath("tobject-record.bin");
};

TEST_F(TObjectRecordTest, TheRecordIsTheFiftyEightBytesOfTheLayout)
{
    mImages.Set(110, 10, 10);
    Talvo::TObject object = Sample();
    {
        // The inner scope closes the stream, and so flushes it, before the file is read back.
        std::ofstream out(mPath, std::ios::binary);
        EXPECT_EQ(object.SaveObjectToFile(&out), 58);
    }
    // Adds up to 58: two bools and three ints make 14, the position with its y stored twice makes
    // 26, a bool padded to four bytes makes 30, and seven floats add 28.
    const std::string expected = Bytes()
                                     .B(false).B(true).I(3).I(110).I(9)
                                     .F(12.5f).F(-7.25f).F(-7.25f).B(true).Z(3)
                                     .F(1.5f).F(0.5f).F(-2).F(4).F(33).F(0.05f).F(1.25f)
                                     .mData;
    ASSERT_EQ(expected.size(), 58u);
    EXPECT_EQ(FileBytes(mPath), expected);
}

TEST_F(TObjectRecordTest, LoadingGivesTheSameFieldsAndFindsTheImageAgain)
{
    Talvo::Image* obelisk = mImages.Set(110, 10, 10);
    Talvo::TObject saved = Sample();
    {
        std::ofstream out(mPath, std::ios::binary);
        saved.SaveObjectToFile(&out);
    }
    Talvo::TObject loaded;
    std::ifstream in(mPath, std::ios::binary);
    EXPECT_EQ(loaded.LoadObjectFromFile(&in), 58);
    // The record holds the id 110, not a pointer, so the image must come from the handle table at
    // load time.
    EXPECT_EQ(loaded.mImage, obelisk);
    EXPECT_EQ(loaded.mPingPong, saved.mPingPong);
    EXPECT_EQ(loaded.mFrame, 3);
    EXPECT_EQ(loaded.mFrameCount, 9);
    EXPECT_FLOAT_EQ(loaded.mPosX, 12.5f);
    EXPECT_FLOAT_EQ(loaded.mPosY, -7.25f);
    EXPECT_FLOAT_EQ(loaded.mScale, 1.5f);
    EXPECT_FLOAT_EQ(loaded.mSpeedY, -2);
    EXPECT_FLOAT_EQ(loaded.mRotate, 33);
    EXPECT_FLOAT_EQ(loaded.mRotateSpeed, 0.05f);
    EXPECT_FLOAT_EQ(loaded.mFrameTimer, 1.25f);
}

struct LoadIdCase { const char* name; int32_t id; };
const LoadIdCase kLoadIds[] = {{"IdZeroKeepsNoImage", 0}, {"IdPastTheTableDrawsNothing", 623},
                               {"NegativeIdDrawsNothing", -5}, {"SoundIdIsNoImage", 337}};
class TObjectLoadIdTest : public TObjectRecordTest, public ::testing::WithParamInterface<LoadIdCase> {};
TEST_P(TObjectLoadIdTest, AnIdWithoutAnImageLeavesTheImageNull)
{
    // Every image handle is filled, so a null image after loading comes from the id and not from
    // an empty table.
    mImages.SetAll(8, 8);
    const int32_t id = GetParam().id;
    {
        std::ofstream out(mPath, std::ios::binary);
        // The fields written are 1 + 1 + 4 + 4 + 4 = 14 bytes, and zeros fill the rest of the
        // record. The temporary lives until the end of the statement, so the pointer from data()
        // stays valid during the write.
        out.write(Bytes().B(true).B(true).I(0).I(id).I(80).Z(58 - 14).mData.data(), 58);
    }
    Talvo::TObject loaded;
    // Starts from a real image, so the load has to clear the old pointer and not merely leave it
    // unset.
    loaded.mImage = Talvo::GetImageById(110);
    std::ifstream in(mPath, std::ios::binary);
    EXPECT_EQ(loaded.LoadObjectFromFile(&in), 58);
    EXPECT_EQ(loaded.mImage, nullptr);
    // The id is kept as read even though no image belongs to it.
    EXPECT_EQ(loaded.mImageID, id);
    loaded.UpdateF(1);  // a frame step without an image is skipped
    loaded.Draw(&mGraphics);
    EXPECT_TRUE(mCanvas.mCalls.empty());
}
INSTANTIATE_TEST_SUITE_P(TObject, TObjectLoadIdTest, ::testing::ValuesIn(kLoadIds),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(TObjectRecordTest, ATruncatedRecordReportsTheShortReadAndChangesNothing)
{
    {
        std::ofstream out(mPath, std::ios::binary);
        out.write(Bytes().B(false).B(false).I(7).Z(20).mData.data(), 30);
    }
    Talvo::TObject loaded;
    std::ifstream in(mPath, std::ios::binary);
    EXPECT_EQ(loaded.LoadObjectFromFile(&in), 30);
    EXPECT_TRUE(loaded.mPingPong);
    // The record's frame number is 7, yet the constructor's 0 stays: a short read discards even
    // the fields that arrived.
    EXPECT_EQ(loaded.mFrame, 0);
    EXPECT_FLOAT_EQ(loaded.mPosX, 400);
}

} // namespace
