/*
 * Steps and draws scene sprites and checks the results against fixed numbers. Motion tests call
 * UpdateF in a loop and read back angle, frame, position or scale; drawing tests set a sprite's
 * fields directly, call Draw on the fixture's graphics and inspect the calls recorded in
 * mCanvas.mCalls. Behaviour that varies with input is driven by case tables whose name column
 * becomes the test's suffix.
 */
#include "game/field/CCactusBottom.h"
#include "game/field/CCactusTop.h"
#include "game/field/CJungleShadow.h"
#include "game/field/CPowerBonus.h"
#include "game/field/CSunBeam.h"

#include "game/res/Res.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using TalvoTest::GameFixture;

// maxAngle is the limit plus one step: the turn comes only after the angle has passed the limit,
// so with steps of 0.5 the bottom peaks at 15.5 and the top at 30.5.
struct SwayCase { const char* name; bool top; float maxAngle; };
const SwayCase kSways[] = {{"BottomSwaysToJustOverFifteen", false, 15.5f}, {"TopSwaysToJustOverThirty", true, 30.5f}};
class CactusSwayTest : public ::testing::TestWithParam<SwayCase> {};
TEST_P(CactusSwayTest, ACactusReversesWhenItPassesEitherLimit)
{
    std::unique_ptr<Talvo::TObject> cactus;
    if (GetParam().top)
        cactus = std::make_unique<Talvo::CCactusTop>();
    else
        cactus = std::make_unique<Talvo::CCactusBottom>();
    cactus->SetRotateSpeed(0.5f);
    float highest = 0;
    float lowest = 0;
    int reversals = 0;
    float previous = 0;
    bool rising = true;
    for (int tick = 0; tick < 300; ++tick) {
        cactus->UpdateF(1);
        const float now = cactus->GetRotate();
        highest = std::max(highest, now);
        lowest = std::min(lowest, now);
        if ((now > previous) != rising) {
            rising = !rising;
            ++reversals;
        }
        previous = now;
    }
    EXPECT_FLOAT_EQ(highest, GetParam().maxAngle);
    EXPECT_FLOAT_EQ(lowest, -0.5f);
    // A sweep between -0.5 and 30.5 takes 62 ticks, so the top's turns show at ticks 62, 124, 186
    // and 248: exactly four within 300. The shorter bottom sweep gives more.
    EXPECT_GE(reversals, 4);
    EXPECT_FLOAT_EQ(cactus->GetPosX(), 400) << "it only turns";
}
INSTANTIATE_TEST_SUITE_P(SceneSprite, CactusSwayTest, ::testing::ValuesIn(kSways),
                         [](const auto& i) { return std::string(i.param.name); });

class SceneSpriteTest : public GameFixture {
protected:
    SceneSpriteTest() { mImages.SetAll(32, 32); }
};

TEST_F(SceneSpriteTest, ASunBeamKeepsItsRotationInRadians)
{
    Talvo::CSunBeam beam;
    beam.SetRotate(180);
    // The degrees are converted with 3.1415 as pi; EXPECT_FLOAT_EQ tolerates only four units in
    // the last place, so a fuller pi would fail here.
    EXPECT_FLOAT_EQ(beam.GetRotate(), 3.1415f);
}

// Alpha moves linearly over a span of 40 across the frame count: with 10 frames, rising frame 9
// gives 30 + 40 * 9 / 10 = 66 and falling frame 8 gives 70 - 40 * 8 / 10 = 38.
struct BeamCase { const char* name; int frame; bool rising; int alpha; };
const BeamCase kBeams[] = {{"RisingStartsAtThirty", 0, true, 30}, {"RisingHalfWay", 5, true, 50},
                           {"RisingLate", 9, true, 66}, {"FallingStartsAtSeventy", 0, false, 70},
                           {"FallingLate", 8, false, 38}};
// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class SunBeamAlphaTest : public SceneSpriteTest, public ::testing::WithParamInterface<BeamCase> {};
TEST_P(SunBeamAlphaTest, TheBeamPulsesBetweenThirtyAndSeventy)
{
    Talvo::CSunBeam beam;
    beam.mImage = mImages.Set(158, 64, 128);
    beam.mFrameCount = 10;
    beam.mFrame = GetParam().frame;
    beam.mPingPong = GetParam().rising;
    beam.SetPosXY(100, 50);
    mGraphics.mImageOffsetY = 2;
    beam.Draw(&mGraphics);
    ASSERT_EQ(mCanvas.mCalls.size(), 1u);
    EXPECT_EQ(mCanvas.mCalls[0].mOp, "BltMatrix");
    EXPECT_EQ(mCanvas.mCalls[0].mColor.mAlpha, GetParam().alpha);
    EXPECT_EQ(mCanvas.mCalls[0].mDrawMode, 1);
    EXPECT_FLOAT_EQ(mCanvas.mCalls[0].mY, 52);
    EXPECT_FALSE(mGraphics.GetColorizeImages()) << "restored";
    EXPECT_EQ(mGraphics.GetDrawMode(), 0);
}
INSTANTIATE_TEST_SUITE_P(SceneSprite, SunBeamAlphaTest, ::testing::ValuesIn(kBeams),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(SceneSpriteTest, ASunBeamWithoutFramesDrawsDimInsteadOfDividingByZero)
{
    Talvo::CSunBeam beam;
    beam.mImage = mImages.Set(158, 64, 128);
    beam.mFrameCount = 0;
    beam.mFrame = 3;
    beam.Draw(&mGraphics);
    ASSERT_EQ(mCanvas.mCalls.size(), 1u);
    EXPECT_EQ(mCanvas.mCalls[0].mColor.mAlpha, 30);
}

TEST_F(SceneSpriteTest, ASunBeamFlipsItsPhaseEveryFrameCountSteps)
{
    Talvo::CSunBeam beam;
    beam.mFrameCount = 4;
    beam.SetAnimspeed(2);
    beam.SetSpeedX(1);
    // At speed 2 a frame lasts two ticks, so 8 ticks make 4 frame steps: one full pass, which
    // wraps the frame to 0 and flips the phase once.
    for (int tick = 0; tick < 8; ++tick)
        beam.UpdateF(1);
    EXPECT_FALSE(beam.mPingPong);
    EXPECT_EQ(beam.mFrame, 0);
    EXPECT_FLOAT_EQ(beam.GetPosX(), 408);
}

TEST_F(SceneSpriteTest, AJungleShadowAnimatesButDrawsNothing)
{
    Talvo::CJungleShadow shadow;
    shadow.mImage = mImages.Set(158, 96, 32, 3);
    shadow.SetAnimspeed(2);
    std::vector<int> frames;
    for (int tick = 0; tick < 8; ++tick) {
        shadow.UpdateF(1);
        frames.push_back(shadow.mFrame);
    }
    // The first change comes on the second tick and then every two ticks; after frame 2, the last
    // of three, it wraps to 0.
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 1, 2, 2, 0, 0, 1}));
    shadow.Draw(&mGraphics);
    EXPECT_TRUE(mCanvas.mCalls.empty());
}

// Scale moves by 0.01 a tick, up for 50 ticks and down for 50, then rests at 1.
struct PulseCase { const char* name; int ticks; float scale; };
const PulseCase kPulses[] = {{"SwellsHalfWay", 25, 1.25f}, {"PeaksAtOneAndAHalf", 50, 1.5f},
                             {"ShrinksBack", 75, 1.25f}, {"EndsAtOne", 100, 1}, {"StaysAtOne", 150, 1}};
class PowerBonusPulseTest : public SceneSpriteTest, public ::testing::WithParamInterface<PulseCase> {};
TEST_P(PowerBonusPulseTest, TheIconSwellsOnceAndBack)
{
    Talvo::CPowerBonus icon(10, 20, 164);
    for (int tick = 0; tick < GetParam().ticks; ++tick)
        icon.UpdateF(1);
    EXPECT_NEAR(icon.mScale, GetParam().scale, 1e-4);
    EXPECT_LE(icon.mPulsePhase, 2);
}
INSTANTIATE_TEST_SUITE_P(SceneSprite, PowerBonusPulseTest, ::testing::ValuesIn(kPulses),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(SceneSpriteTest, AResetIconNoLongerPulses)
{
    Talvo::CPowerBonus icon(10, 20, 164);
    icon.ResetParameters();
    // Fifty ticks is where an icon that was not reset would peak at 1.5.
    for (int tick = 0; tick < 50; ++tick)
        icon.UpdateF(1);
    EXPECT_FLOAT_EQ(icon.mScale, 1);
    EXPECT_FLOAT_EQ(icon.mAnimSpeed, 6);
    EXPECT_EQ(icon.mFrameCount, 30);
}

// Growth is 32 * scale - 32. At 1.5 it is 16 and all of it comes off x, 100 - 16 = 84; at 0.5 it
// is -16 and only half is applied, 100 + 8 = 108.
struct IconDrawCase { const char* name; float scale; Talvo::TRect<int> dest; };
const IconDrawCase kIconDraws[] = {
    {"GrownMovesUpLeftByTheWholeGrowth", 1.5f, {84, 184, 48, 48}},
    {"ShrunkStaysCentred", 0.5f, {108, 208, 16, 16}},
    {"Plain", 1, {100, 200, 32, 32}},
};
class PowerBonusDrawTest : public SceneSpriteTest, public ::testing::WithParamInterface<IconDrawCase> {};
TEST_P(PowerBonusDrawTest, TheIconCelIsStretchedByItsScale)
{
    mImages.Set(164, 128, 32, 4);
    Talvo::CPowerBonus icon(100, 200, 164);
    icon.mFrame = 1;
    icon.mScale = GetParam().scale;
    icon.Draw(&mGraphics);
    ASSERT_EQ(mCanvas.mCalls.size(), 1u);
    EXPECT_EQ(mCanvas.mCalls[0].mSrc, Talvo::TRect<int>(32, 0, 32, 32));
    EXPECT_EQ(mCanvas.mCalls[0].mDest, GetParam().dest);
}
INSTANTIATE_TEST_SUITE_P(SceneSprite, PowerBonusDrawTest, ::testing::ValuesIn(kIconDraws),
                         [](const auto& i) { return std::string(i.param.name); });

} // namespace
