#include "game/engine/CBall.h"

#include "game/engine/CManager.h"
#include "game/field/Board.h"
#include "game/res/Res.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using TalvoTest::DrawCall;
using TalvoTest::GameFixture;

std::string TempPath(const char* name)
{
    // One file per process: parallel test runs share the temporary folder.
    return (std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-" + name)).string();
}

class CBallTest : public GameFixture {
protected:
    CBallTest()
    {
        // The blanket size comes first, and the two pictures whose shape matters are then set over
        // it.
        mImages.SetAll(32, 32);
        mRed = mImages.Set(59, 320, 32, 10);  // a rolling strip of ten cels
        // Deliberately not square: with 40 by 48 a pivot at half the height (24) can be told from
        // one at half the width (20).
        mPusher = mImages.Set(51, 40, 48);
    }

    /// A red stone on a long path, half-way along.
    Talvo::CBall OnPath()
    {
        Talvo::CBall ball;
        ball.mImageID = 59;
        ball.mImage = mRed;
        ball.mBallColor = 59;
        ball.mPathLength = 5000;
        // Position 1000 lies between 1 and the path length and well past one pitch, so both the
        // stone and its shadow are drawn unless a test moves it.
        ball.SetPosInCurve(1000);
        // The centre of the stone. Half of a 32-pixel cel is 16, which gives the corner (184, 284)
        // that the drawing tests expect.
        ball.SetPosXY(200, 300);
        // Zero in place of the default angle, so any rotation seen in a draw call was added by the
        // drawing itself.
        ball.mPathAngle = 0;
        return ball;
    }

    // The draw calls for one image id that went through the rotating blit, in call order; other
    // operations on the same image are left out.
    std::vector<DrawCall> Rotated(int id) const
    {
        std::vector<DrawCall> found;
        for (const DrawCall& call : mCanvas.CallsOf(id))
            if (call.mOp == "BltRotated")
                found.push_back(call);
        return found;
    }

    Talvo::Image* mRed = nullptr;
    Talvo::Image* mPusher = nullptr;
};

TEST_F(CBallTest, ConstructionGivesTheStoneDefaults)
{
    const Talvo::CBall ball;
    EXPECT_FLOAT_EQ(ball.mPosX, 400);
    EXPECT_FLOAT_EQ(ball.mPosY, 500);
    EXPECT_FLOAT_EQ(ball.mSpeedY, 10);
    EXPECT_FALSE(ball.GetCanMove());
    EXPECT_DOUBLE_EQ(ball.mBallSpeed, 12);
    // Slightly less than half of pi. The comparison allows only a few units in the last place, so
    // a more exact constant would fail here.
    EXPECT_FLOAT_EQ(ball.mPathAngle, 1.57075f);
    EXPECT_EQ(ball.mIndex, -1);
    EXPECT_EQ(ball.mFuse, 150);
    EXPECT_EQ(ball.mPathLength, 0);
    EXPECT_DOUBLE_EQ(ball.mPosInCurve, 0);
}

struct KindCase { const char* name; int color; int image; };
// The small kinds shown land on 58 plus the kind: 0 gives 58 and 2 gives 60. Negative kinds share
// image 51.
const KindCase kKinds[] = {{"MinusOneIsThePusher", -1, 51}, {"TwoIsGreen", 2, 60}, {"ZeroIsBlue", 0, 58},
                           {"AnyNegativeIsThePusher", -7, 51}};
class CBallKindTest : public CBallTest, public ::testing::WithParamInterface<KindCase> {};
TEST_P(CBallKindTest, SetBallColorPicksTheImage)
{
    Talvo::CBall ball;
    ball.SetBallColor(GetParam().color);
    // The kind is stored as given, so -7 stays -7 although it shows the same image as -1.
    EXPECT_EQ(ball.GetBallColor(), GetParam().color);
    EXPECT_EQ(ball.mImageID, GetParam().image);
    EXPECT_EQ(ball.mImage, Talvo::GetImageById(GetParam().image));
}
INSTANTIATE_TEST_SUITE_P(CBall, CBallKindTest, ::testing::ValuesIn(kKinds),
                         [](const auto& i) { return std::string(i.param.name); });

struct TemplateCase { const char* name; int templateImage; int16_t templateColor; int expectedColor; };
// Assignment works the kind out from the template's image id. Image 51 with colour 3 becomes -1,
// and image 60 with colour 7 becomes 60, not 7 and not the small number 2.
const TemplateCase kTemplates[] = {
    {"ImageFiftyOneMakesAPusher", 51, 3, -1},
    {"KindComesFromTheImageNotTheColour", 60, 7, 60},
    {"BombTemplate", 57, 0, 57},
};
class CBallTemplateTest : public CBallTest, public ::testing::WithParamInterface<TemplateCase> {};
TEST_P(CBallTemplateTest, AssignmentTakesTheLookAndStateButKeepsThePlace)
{
    const TemplateCase& c = GetParam();
    Talvo::CBall tmpl;
    tmpl.mImageID = c.templateImage;
    tmpl.mImage = Talvo::GetImageById(c.templateImage);
    tmpl.mBallColor = c.templateColor;
    // From here the template gets values unlike the defaults, so a field that was not copied, or
    // was copied wrongly, shows up in the checks below.
    tmpl.mBallSpeed = -3;
    tmpl.mPowerUp = true;
    tmpl.mPosInCurve = 77;
    tmpl.mFitToFront = true;
    tmpl.mCFront = true;
    tmpl.mCBack = true;
    tmpl.mJoinMark = true;
    tmpl.mSpeedY = 4;
    tmpl.mCanMove = true;
    tmpl.mCrushHits = 2;
    tmpl.SetPosXY(1, 2);
    tmpl.mFrame = 5;
    tmpl.mScale = 3;
    tmpl.mIndex = 9;
    tmpl.mEntering = true;
    tmpl.mFocused = true;
    tmpl.mUpperLayer = true;
    tmpl.mDrawOffsetX = 11;
    tmpl.mPathAngle = 0.5f;

    Talvo::CBall ball(50, 60);
    ball.mFrame = 2;
    ball.mIndex = 4;
    // Plain assignment to an existing stone, which runs the assignment operator. The frame and
    // index set just before must survive it.
    ball = tmpl;
    EXPECT_EQ(ball.mBallColor, c.expectedColor);
    EXPECT_EQ(ball.mImageID, c.templateImage);
    EXPECT_EQ(ball.mImage, tmpl.mImage);
    EXPECT_DOUBLE_EQ(ball.mBallSpeed, -3);
    EXPECT_TRUE(ball.mPowerUp);
    EXPECT_DOUBLE_EQ(ball.mPosInCurve, 77);
    EXPECT_TRUE(ball.mFitToFront && ball.mCFront && ball.mCBack && ball.mJoinMark && ball.mCanMove);
    EXPECT_FLOAT_EQ(ball.mSpeedY, 4);
    EXPECT_EQ(ball.mCrushHits, 2);
    // What stays the stone's own:
    EXPECT_FLOAT_EQ(ball.mPosX, 50);
    EXPECT_FLOAT_EQ(ball.mPosY, 60);
    EXPECT_EQ(ball.mFrame, 2);
    EXPECT_FLOAT_EQ(ball.mScale, 1);
    EXPECT_EQ(ball.mIndex, 4);
    EXPECT_FALSE(ball.mEntering || ball.mFocused || ball.mUpperLayer);
    EXPECT_FLOAT_EQ(ball.mDrawOffsetX, 0);
    EXPECT_FLOAT_EQ(ball.mPathAngle, 1.57075f);
}
INSTANTIATE_TEST_SUITE_P(CBall, CBallTemplateTest, ::testing::ValuesIn(kTemplates),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(CBallTest, CopyingKeepsEveryField)
{
    Talvo::CBall ball = OnPath();
    ball.mIndex = 6;
    ball.mFocused = true;
    // This runs the copy constructor, which unlike assignment also carries over the index, the
    // focus and the place.
    const Talvo::CBall copy(ball);
    EXPECT_EQ(copy.mIndex, 6);
    EXPECT_TRUE(copy.mFocused);
    EXPECT_FLOAT_EQ(copy.mPosX, 200);
    EXPECT_EQ(copy.mPathLength, 5000);
}

TEST_F(CBallTest, MoveForwardStopsAtThePathStartAndTakesTheIntegerPoint)
{
    // One point for each whole unit of path position, so the position cut to an integer is the
    // index into this array.
    Talvo::TPoint<double> points[4] = {{10, 20}, {11, 21}, {12, 22}, {13, 23}};
    Talvo::CBall ball;
    ball.SetPosInCurve(1);
    // 1 - 5 would be -4; the position is held at 0 and the stone takes the first point.
    ball.MoveForward(points, -5);
    EXPECT_DOUBLE_EQ(ball.GetPosInCurve(), 0);
    EXPECT_FLOAT_EQ(ball.mPosX, 10);
    EXPECT_FLOAT_EQ(ball.mPosY, 20);
    // The position keeps its fraction, 2.75, while the place comes from point 2 without blending
    // towards point 3. The stone's path length is still 0 here and does not hold it back, so the
    // array must reach as far as the move.
    ball.MoveForward(points, 2.75f);
    EXPECT_DOUBLE_EQ(ball.GetPosInCurve(), 2.75);
    EXPECT_FLOAT_EQ(ball.mPosX, 12);
}

struct VisibleCase { const char* name; double pos; bool drawn; bool shadow; };
// Both ends of the visible range belong to it: 1 and 5000 are drawn, 0.5 and 5000.5 are not. The
// shadow starts later, between 116.36 and 116.37.
const VisibleCase kVisible[] = {
    {"BeforeThePathIsHidden", 0.5, false, false},
    {"OnThePathIsDrawn", 1, true, false},
    {"JustBeforeOnePitchHasNoShadow", 116.36, true, false},
    {"FromOnePitchHasAShadow", 116.37, true, true},
    {"AtTheSkullIsDrawn", 5000, true, true},
    {"PastTheSkullIsHidden", 5000.5, false, false},
};
class CBallVisibleTest : public CBallTest, public ::testing::WithParamInterface<VisibleCase> {};
TEST_P(CBallVisibleTest, DrawAndShadowFollowThePlaceOnThePath)
{
    Talvo::CBall ball = OnPath();
    ball.SetPosInCurve(GetParam().pos);
    ball.Draw(&mGraphics);
    EXPECT_EQ(!Rotated(59).empty(), GetParam().drawn);
    // Drops the stone's own calls, so that what follows is the shadow alone.
    mCanvas.mCalls.clear();
    ball.DrawShadow(&mGraphics, 1, 1);
    EXPECT_EQ(!mCanvas.CallsOf(64).empty(), GetParam().shadow);
}
INSTANTIATE_TEST_SUITE_P(CBall, CBallVisibleTest, ::testing::ValuesIn(kVisible),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(CBallTest, APlainStoneDrawsItsCelRotatedThenTheGlintAdditive)
{
    Talvo::CBall ball = OnPath();
    ball.mFrame = 3;
    ball.Draw(&mGraphics);
    ASSERT_EQ(mCanvas.Ids(), (std::vector<int>{59, 227}));
    const DrawCall& cel = mCanvas.mCalls[0];
    EXPECT_FLOAT_EQ(cel.mX, 184);
    EXPECT_FLOAT_EQ(cel.mY, 284);
    // Frame 3 of 32-pixel cels starts at 3 × 32 = 96.
    EXPECT_EQ(cel.mSrc, Talvo::TRect<int>(96, 0, 32, 32));
    // The path angle is 0, so this quarter turn is what drawing adds to it.
    EXPECT_NEAR(cel.mRot, 1.57075, 1e-6);
    EXPECT_FLOAT_EQ(cel.mRotCenterX, 16);
    EXPECT_EQ(cel.mDrawMode, 0);
    EXPECT_EQ(mCanvas.mCalls[1].mDrawMode, 1);
    EXPECT_FLOAT_EQ(mCanvas.mCalls[1].mX, 184);
    // The glint switches to additive mode; the context must come back in normal mode or later
    // drawing would be additive too.
    EXPECT_EQ(mGraphics.GetDrawMode(), 0);
}

TEST_F(CBallTest, AFrameBeyondTheStripIsCutToTheImage)
{
    Talvo::CBall ball = OnPath();
    ball.mFrame = 12;
    ball.Draw(&mGraphics);
    ASSERT_EQ(Rotated(59).size(), 1u);
    // Frame 12 would start at 12 × 32 = 384, past the 320-pixel strip. The left edge is held at
    // 320, which leaves a width of 0.
    EXPECT_EQ(Rotated(59)[0].mSrc, Talvo::TRect<int>(320, 0, 0, 32)) << "an empty cel, never a read past the image";
}

TEST_F(CBallTest, ThePusherTurnsAboutHalfItsHeight)
{
    Talvo::CBall pusher = OnPath();
    pusher.SetBallColor(-1);
    mGraphics.mImageOffsetX = 2;
    pusher.Draw(&mGraphics);
    ASSERT_EQ(mCanvas.Ids(), (std::vector<int>{51}));
    // Half the height, 24, is taken off on both axes although the picture is 40 wide, and the
    // context's image offset is added on top.
    EXPECT_FLOAT_EQ(mCanvas.mCalls[0].mX, 200 - 24 + 2);
    EXPECT_FLOAT_EQ(mCanvas.mCalls[0].mY, 300 - 24);
    EXPECT_FLOAT_EQ(mCanvas.mCalls[0].mRotCenterX, 24);
    EXPECT_EQ(mCanvas.mCalls[0].mSrc, Talvo::TRect<int>(0, 0, 40, 48));
}

TEST_F(CBallTest, AStoneInReachJittersWithItsGlowAndOverlay)
{
    Talvo::CBall ball = OnPath();
    ball.mInReach = true;
    bool moved = false;
    // The jitter varies from frame to frame and may leave the stone centred in any one of them, so
    // movement is asked for once over 30 frames while the bounds hold in each.
    for (int frame = 0; frame < 30; ++frame) {
        mCanvas.mCalls.clear();
        ball.Draw(&mGraphics);
        // Glow below, then the cel and its glint, then the cel once more as an additive overlay.
        ASSERT_EQ(mCanvas.Ids(), (std::vector<int>{226, 59, 227, 59}));
        const DrawCall& cel = mCanvas.mCalls[1];
        EXPECT_GE(cel.mX, 183);
        EXPECT_LE(cel.mX, 185);
        moved = moved || cel.mX != 184 || cel.mY != 284;
        EXPECT_FLOAT_EQ(mCanvas.mCalls[0].mX, cel.mX - 4) << "the glow moves with it";
        EXPECT_EQ(mCanvas.mCalls[3].mDrawMode, 1);
        EXPECT_EQ(mCanvas.mCalls[3].mColor.mAlpha, 255);
    }
    EXPECT_TRUE(moved);
}

struct StillCase { const char* name; int offsetX; bool paused; };
// Either condition alone is enough to stop the jitter, so each row sets just one.
const StillCase kStill[] = {{"WhileTheContextCarriesAnOffset", 3, false}, {"WhileABoardIsPaused", 0, true}};
class CBallStillTest : public CBallTest, public ::testing::WithParamInterface<StillCase> {};
TEST_P(CBallStillTest, AStoneInReachIsDrawnStill)
{
    mBoard.mPaused = GetParam().paused;
    // The answer is dropped; the call is made for what it leaves behind. It is repeated after the
    // board is released below, so the pause does not reach later tests.
    Talvo::Board::IsAnyBoardPaused();
    mGraphics.mImageOffsetX = GetParam().offsetX;
    Talvo::CBall ball = OnPath();
    ball.mInReach = true;
    for (int frame = 0; frame < 10; ++frame) {
        mCanvas.mCalls.clear();
        ball.Draw(&mGraphics);
        EXPECT_FLOAT_EQ(Rotated(59).at(0).mX, 184 + static_cast<float>(GetParam().offsetX));
        EXPECT_FLOAT_EQ(Rotated(59).at(0).mY, 284);
    }
    mBoard.mPaused = false;
    Talvo::Board::IsAnyBoardPaused();
}
INSTANTIATE_TEST_SUITE_P(CBall, CBallStillTest, ::testing::ValuesIn(kStill),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(CBallTest, ALastMatchStonePulsesWithTheControllersPulse)
{
    // A global shared by all stones, hence the reset to 0 at the end.
    Talvo::g_BallPulse = 0.5f;
    Talvo::CBall ball = OnPath();
    ball.mLastMatch = true;
    ball.Draw(&mGraphics);
    ASSERT_EQ(mCanvas.Ids(), (std::vector<int>{226, 59, 227, 59}));
    EXPECT_EQ(mCanvas.mCalls[3].mColor.mAlpha, 135);  // 40 + 0.5 × 190
    // The pulse shakes the stone by at most half a pixel, against a full pixel for a stone in
    // reach.
    EXPECT_LE(std::abs(ball.mJitterX), 0.5f);
    EXPECT_FALSE(mGraphics.GetColorizeImages()) << "restored";
    Talvo::g_BallPulse = 0;
}

TEST_F(CBallTest, AFocusedStoneDrawsStillWithAnAdditiveOverlay)
{
    Talvo::CBall ball = OnPath();
    ball.mFocused = true;
    ball.mInReach = true;
    ball.Draw(&mGraphics);
    // Focus wins over reach: no glow and no jitter, though the overlay stays.
    ASSERT_EQ(mCanvas.Ids(), (std::vector<int>{59, 227, 59}));
    EXPECT_FLOAT_EQ(mCanvas.mCalls[2].mX, 184);
    EXPECT_EQ(mCanvas.mCalls[2].mDrawMode, 1);
}

TEST_F(CBallTest, ShadowsArePlacedByKind)
{
    Talvo::CBall ball = OnPath();
    ball.DrawShadow(&mGraphics, 1, 1);
    ASSERT_EQ(mCanvas.Ids(), (std::vector<int>{64}));
    // 200 + 1 - 16: the given offset is added to the stone's corner.
    EXPECT_FLOAT_EQ(mCanvas.mCalls[0].mX, 185);
    mCanvas.mCalls.clear();
    ball.SetBallColor(-1);
    ball.DrawShadow(&mGraphics, 1, 1);
    ASSERT_EQ(mCanvas.Ids(), (std::vector<int>{52}));
    // The pusher goes by half its height, 24, and its shadow lies 8 pixels further right.
    EXPECT_FLOAT_EQ(mCanvas.mCalls[0].mX, 200 + 1 - 24 + 8);
}

struct ColorCase { const char* name; int16_t kind; Talvo::Color color; };
// Kinds 0 and 58 have different colours even though kind 0 is shown with image 58. Rows with three
// numbers take the default alpha of the colour type, which is compared as well.
const ColorCase kColors[] = {
    {"Zero", 0, {0, 150, 255}},         {"Blue", 58, {22, 176, 255}},   {"Red", 59, {255, 96, 88}},
    {"Violet", 63, {230, 125, 241}},    {"Pusher", -1, {241, 184, 120}}, {"BombIsOpaqueWhite", 57, {255, 255, 255, 255}},
    {"MulticolourIsOpaqueWhite", 53, {255, 255, 255, 255}},
};
// Needs no images or canvas, since the colour follows from the kind alone, so it does without the
// game fixture.
class CBallColorTest : public ::testing::TestWithParam<ColorCase> {};
TEST_P(CBallColorTest, ObjectColourByKind)
{
    Talvo::CBall ball;
    ball.mBallColor = GetParam().kind;
    const Talvo::Color c = ball.GetObjectColor();
    EXPECT_EQ(c.mRed, GetParam().color.mRed);
    EXPECT_EQ(c.mGreen, GetParam().color.mGreen);
    EXPECT_EQ(c.mBlue, GetParam().color.mBlue);
    EXPECT_EQ(c.mAlpha, GetParam().color.mAlpha);
}
INSTANTIATE_TEST_SUITE_P(CBall, CBallColorTest, ::testing::ValuesIn(kColors),
                         [](const auto& i) { return std::string(i.param.name); });

struct MachineCase { const char* name; int image; bool upright; };
const MachineCase kOnMachine[] = {{"AColourLiesAQuarterTurn", 59, false}, {"TheFireballStandsUpright", 164, true},
                                  {"TheSpearCartStandsUpright", 169, true}};
class CBallOnMachineTest : public CBallTest, public ::testing::WithParamInterface<MachineCase> {};
TEST_P(CBallOnMachineTest, DrawOnMachineMapsTheCelOntoASquare)
{
    mImages.Set(GetParam().image, 320, 32, 10);
    Talvo::CBall ball;
    ball.mImageID = GetParam().image;
    ball.mImage = Talvo::GetImageById(GetParam().image);
    ball.SetPosXY(100, 500);
    ball.mFrame = 2;
    ball.DrawOnMachine(&mGraphics, 0, 0);
    ASSERT_EQ(mCanvas.mCalls.size(), 1u);
    const std::vector<float>& v = mCanvas.mCalls[0].mVertices;
    // Two triangles of three corners, four floats each.
    ASSERT_EQ(v.size(), 24u);
    // First triangle: top-left, top-right, bottom-right; x, y, u, v each.
    EXPECT_FLOAT_EQ(v[0], 100);
    EXPECT_FLOAT_EQ(v[1], 500);
    // 100 + 32: on the launcher the position is the square's top-left corner, not its centre as on
    // the path.
    EXPECT_FLOAT_EQ(v[8], 132);
    EXPECT_FLOAT_EQ(v[9], 532);
    // Frame 2 of ten cels spans 0.2 to 0.3 of the strip's width.
    const float u0 = 0.2f;
    const float u1 = 0.3f;
    if (GetParam().upright) {
        EXPECT_FLOAT_EQ(v[2], u0);
        EXPECT_FLOAT_EQ(v[3], 0);
        EXPECT_FLOAT_EQ(v[6], u1);
        EXPECT_FLOAT_EQ(v[10], u1);
        EXPECT_FLOAT_EQ(v[11], 1);
    } else {
        // The cel's bottom-left corner sits at the square's top-left and its top-left at the
        // top-right, which is a quarter turn clockwise.
        EXPECT_FLOAT_EQ(v[2], u0);
        EXPECT_FLOAT_EQ(v[3], 1);
        EXPECT_FLOAT_EQ(v[6], u0);
        EXPECT_FLOAT_EQ(v[7], 0);
        EXPECT_FLOAT_EQ(v[10], u1);
        EXPECT_FLOAT_EQ(v[11], 0);
    }
}
INSTANTIATE_TEST_SUITE_P(CBall, CBallOnMachineTest, ::testing::ValuesIn(kOnMachine),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(CBallTest, TheColourCloudShotDrawsTintedTwiceTheSecondGrownByThree)
{
    Talvo::CBall ball;
    ball.mImageID = 175;
    ball.mImage = Talvo::GetImageById(175);
    ball.mBallColor = 59;
    ball.SetPosXY(100, 500);
    ball.DrawOnMachine(&mGraphics, 0, 0);
    ASSERT_EQ(mCanvas.mCalls.size(), 2u);
    // The green part of the red kind's object colour, so the tint follows the kind and not the
    // image.
    EXPECT_EQ(mCanvas.mCalls[0].mColor.mGreen, 96);
    // Three pixels outward on each side: the left edge goes from 100 to 97 and the right edge from
    // 132 to 135.
    EXPECT_FLOAT_EQ(mCanvas.mCalls[1].mVertices[0], 97);
    EXPECT_FLOAT_EQ(mCanvas.mCalls[1].mVertices[8], 135);
    EXPECT_FALSE(mGraphics.GetColorizeImages());
}

TEST_F(CBallTest, TheLightningShotTurnsTwiceAsFastOnTheLauncher)
{
    Talvo::CBall plain;
    plain.mImage = Talvo::GetImageById(59);
    plain.SetRotateSpeed(10);
    Talvo::CBall lightning = plain;
    // The image id alone makes the difference; picture and turning speed stay those of the plain
    // stone.
    lightning.mImageID = 180;
    // At 10 a tick the plain stone reaches 190. At 20 a tick the other reaches 360 on tick 18,
    // folds to 0 and ends at 20.
    for (int i = 0; i < 19; ++i) {
        plain.UpdateOnMachine();
        lightning.UpdateOnMachine();
    }
    EXPECT_FLOAT_EQ(plain.mRotate, 190);
    EXPECT_FLOAT_EQ(lightning.mRotate, 20) << "360 folded to 0 on the way";
}

TEST_F(CBallTest, TheRecordIsOneHundredAndThreeBytesAndRoundTrips)
{
    const std::string path = TempPath("cball-record.bin");
    Talvo::CBall ball = OnPath();
    ball.mBallSpeed = -2.5;
    ball.mPosInCurve = 1234.5;
    ball.mPathAngle = 0.75f;
    ball.mEntering = true;
    ball.mCBack = true;
    ball.mUpperLayer = true;
    ball.mFuse = 77;
    ball.mDrawOffsetX = -3;
    ball.mDrawOffsetY = 6;
    ball.mCrushHits = 1;
    ball.mIndex = 8;
    ball.mFocused = true;
    {
        // The inner scope closes the stream, so all bytes are in the file before its size is read.
        std::ofstream out(path, std::ios::binary);
        EXPECT_EQ(ball.SavaBallToFile(&out), 103);
    }
    EXPECT_EQ(std::filesystem::file_size(path), 103u);
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    int16_t color = 0;
    // Offset 89: a 58-byte head, two 8-byte fields and a 4-byte one, seven flags of one byte each
    // and the 4-byte fuse. The 2-byte kind ends at 91, leaving 12 bytes of the 103.
    std::memcpy(&color, bytes.data() + 58 + 8 + 8 + 4 + 7 + 4, 2);
    EXPECT_EQ(color, 59) << "the kind follows the flags and the fuse";
    EXPECT_EQ(bytes[58 + 20 + 5], 1) << "mCBack is the sixth flag";

    Talvo::CBall loaded;
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(loaded.LoadBallFromFile(&in), 103);
    EXPECT_EQ(loaded.mImage, mRed);
    EXPECT_DOUBLE_EQ(loaded.mBallSpeed, -2.5);
    EXPECT_DOUBLE_EQ(loaded.mPosInCurve, 1234.5);
    EXPECT_FLOAT_EQ(loaded.mPathAngle, 0.75f);
    EXPECT_TRUE(loaded.mEntering && loaded.mCBack && loaded.mUpperLayer);
    // Three of the seven flags were set before saving. The other four must come back false, which
    // would catch flags read in another order than written.
    EXPECT_FALSE(loaded.mPowerUp || loaded.mFitToFront || loaded.mJoinMark || loaded.mCFront);
    EXPECT_EQ(loaded.mFuse, 77);
    EXPECT_EQ(loaded.mBallColor, 59);
    EXPECT_FLOAT_EQ(loaded.mDrawOffsetX, -3);
    EXPECT_FLOAT_EQ(loaded.mDrawOffsetY, 6);
    EXPECT_EQ(loaded.mCrushHits, 1);
    EXPECT_EQ(loaded.mIndex, -1) << "not stored";
    EXPECT_FALSE(loaded.mFocused) << "not stored";
    EXPECT_EQ(loaded.mPathLength, 0) << "set again by the chain";
}

TEST_F(CBallTest, ATruncatedStoneRecordChangesNothing)
{
    const std::string path = TempPath("cball-short.bin");
    {
        Talvo::CBall ball = OnPath();
        std::ofstream out(path, std::ios::binary);
        ball.SavaBallToFile(&out);
    }
    // Three bytes short. The kind, at offset 89, is still whole in the file, so a loader that
    // filled in fields while reading would leave 59 behind.
    std::filesystem::resize_file(path, 100);
    Talvo::CBall loaded;
    std::ifstream in(path, std::ios::binary);
    // The count of bytes actually read is returned, and a value below 103 tells the caller that
    // the record was cut short.
    EXPECT_EQ(loaded.LoadBallFromFile(&in), 100);
    EXPECT_EQ(loaded.mBallColor, 0);
    EXPECT_FLOAT_EQ(loaded.mPosX, 400);
}

} // namespace
