/*
 * Takes an obelisk through its whole cycle: hidden, rising, standing, sinking and hidden again.
 * UpdateF moves the shown share and the timers, and the hit test and Draw depend on that state.
 * The first tests run the cycle from a fresh object, while many others start from a helper that
 * writes the fully shown state straight into the fields. Tables cover the hit box, the power icons
 * and the colour tints.
 */
#include "game/field/CMonolit.h"

#include "game/res/Res.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using TalvoTest::GameFixture;

class CMonolitTest : public GameFixture {
protected:
    CMonolitTest()
    {
        mImages.SetAll(32, 32);
        // The hit box and drawing numbers below come from this size: 0.78 of the height of 200
        // makes a top of 156 pixels.
        mImages.Set(110, 60, 200);
    }

    /// An obelisk standing fully shown at (300, 400).
    Talvo::CMonolit Shown()
    {
        Talvo::CMonolit monolit;
        monolit.SetPosXY(300, 400);
        monolit.mActive = true;
        monolit.mShown = Talvo::CMonolit::kFullyShown;
        return monolit;
    }
};

TEST_F(CMonolitTest, ConstructionGivesAHiddenObeliskWithARandomColourAndPowerup)
{
    // Colour and power are random, so one object would prove little; twenty are checked against
    // the bounds.
    for (int i = 0; i < 20; ++i) {
        const Talvo::CMonolit monolit;
        EXPECT_FALSE(monolit.mActive);
        EXPECT_TRUE(monolit.mRising && monolit.mCanSink && monolit.mTimed);
        EXPECT_FLOAT_EQ(monolit.mShown, 0);
        EXPECT_EQ(monolit.mImageID, 110);
        EXPECT_EQ(monolit.mFrameCount, 400);
        EXPECT_FLOAT_EQ(monolit.mTopHeight, 0.78f * 200);
        EXPECT_GE(monolit.mColor, 58);
        EXPECT_LE(monolit.mColor, 61);
        EXPECT_GE(monolit.mPowerId, 0);
        EXPECT_LE(monolit.mPowerId, 3);
        EXPECT_NE(monolit.mBonus.mImage, nullptr);
    }
}

TEST_F(CMonolitTest, ItRisesInStepsOfThreeTicksStandsFourHundredTicksThenSinksAndHides)
{
    Talvo::CMonolit monolit;
    monolit.SetPosXY(300, 400);
    monolit.UpdateF(1);
    EXPECT_FLOAT_EQ(monolit.mShown, 0) << "inactive obelisks stay hidden";
    monolit.mActive = true;
    int ticks = 0;
    // Seven steps reach 0.7 after 21 ticks, and the eighth would give 0.8 but is capped. The limit
    // of 1000 ends the loop if the obelisk never gets there.
    while (!monolit.IsMaxShowed() && ticks < 1000) {
        monolit.UpdateF(1);
        ++ticks;
        if (ticks == 3) {
            EXPECT_FLOAT_EQ(monolit.mShown, 0.1f);
        }
    }
    EXPECT_EQ(ticks, 24) << "eight steps of 0.1 per three ticks, the last capped at 0.78";
    int shown = 1;  // the update that capped it also counted show time
    while (monolit.mRising && shown < 1000) {
        monolit.UpdateF(1);
        ++shown;
    }
    EXPECT_EQ(shown, 400);
    EXPECT_TRUE(monolit.mTimedOut);
    // Sinking from 0.78 leaves 0.08 after seven steps, and the eighth stops at 0 instead of going
    // below. That makes 8 × 3 = 24 ticks.
    int sinking = 0;
    while (monolit.mActive && sinking < 1000) {
        monolit.UpdateF(1);
        ++sinking;
    }
    EXPECT_EQ(sinking, 24) << "0.1 per three-tick step down to 0";
    EXPECT_TRUE(monolit.mHidden);
    // The direction and the timeout flag are back at their starting values, so setting mActive
    // again can start a new rise.
    EXPECT_TRUE(monolit.mRising);
    EXPECT_FALSE(monolit.mTimedOut);
    EXPECT_FLOAT_EQ(monolit.mShown, 0);
    EXPECT_FALSE(monolit.mBonus.mPulse) << "the icon was reset for the next showing";
}

TEST_F(CMonolitTest, WithoutSinkingTheShowTimeStaysAtItsEnd)
{
    Talvo::CMonolit monolit = Shown();
    monolit.mCanSink = false;
    // The 450 updates go 50 past the end of the show time, so a timer that kept counting would
    // fail the check for 400.
    for (int i = 0; i < 450; ++i)
        monolit.UpdateF(1);
    EXPECT_TRUE(monolit.mRising);
    EXPECT_FLOAT_EQ(monolit.mShowTimer, 400);
}

// All four bounds are strict. With the obelisk at (300, 400) a hit needs x between 258 and 340 and
// y between 228 and 416, both ends excluded. The rows step onto an edge or half a pixel inside it,
// and one row falls just short of the full share of 0.78.
struct HitCase { const char* name; float shown; float x; float y; bool hit; };
const HitCase kHits[] = {
    {"InsideTheBox", 0.78f, 300, 350, true},
    {"NotYetFullyShown", 0.779f, 300, 350, false},
    {"LeftEdgeIsOutside", 0.78f, 258, 350, false},   // left = 290; 290 − 32 < x needed
    {"JustInsideTheLeftEdge", 0.78f, 258.5f, 350, true},
    {"RightEdgeIsOutside", 0.78f, 340, 350, false},  // x < 290 + 60 − 10
    {"BelowTheFoot", 0.78f, 300, 416, false},        // y − 16 < 400 needed
    {"JustAboveTheTop", 0.78f, 300, 228, false},     // 400 − 156 < y + 16 needed
    {"JustBelowTheTop", 0.78f, 300, 228.5f, true},
};
class CMonolitHitTest : public CMonolitTest, public ::testing::WithParamInterface<HitCase> {};
TEST_P(CMonolitHitTest, IsInCollisionAtTheBoxBounds)
{
    Talvo::CMonolit monolit = Shown();
    monolit.mShown = GetParam().shown;
    EXPECT_EQ(monolit.IsInCollision(GetParam().x, GetParam().y), GetParam().hit);
}
INSTANTIATE_TEST_SUITE_P(CMonolit, CMonolitHitTest, ::testing::ValuesIn(kHits),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(CMonolitTest, OnlyAnActiveRisingObeliskCanBeHit)
{
    Talvo::CMonolit monolit = Shown();
    // The shown share stays full here, so the direction flag alone must rule out the hit while the
    // obelisk sinks.
    monolit.mRising = false;
    EXPECT_FALSE(monolit.IsInCollision(300, 350));
    monolit.mRising = true;
    monolit.mActive = false;
    EXPECT_FALSE(monolit.IsInCollision(300, 350));
}

// The offsets are added to the obelisk's position, so the fireball's icon sits at (315, 320). The
// gem is the odd one out, at (300, 315).
struct PowerCase { const char* name; int power; int image; float dx; float dy; };
const PowerCase kPowers[] = {{"Fireball", 0, 164, 15, -80}, {"Spear", 1, 168, 15, -80},
                             {"Strike", 2, 171, 15, -80}, {"Gem", 3, 225, 0, -85}};
class CMonolitPowerTest : public CMonolitTest, public ::testing::WithParamInterface<PowerCase> {};
TEST_P(CMonolitPowerTest, SetPowerIdPlacesTheIconAboveTheObelisk)
{
    Talvo::CMonolit monolit = Shown();
    monolit.SetPowerID(GetParam().power);
    EXPECT_EQ(monolit.mPowerId, GetParam().power);
    EXPECT_EQ(monolit.mBonus.mImage, Talvo::GetImageById(GetParam().image));
    EXPECT_FLOAT_EQ(monolit.mBonus.mPosX, 300 + GetParam().dx);
    EXPECT_FLOAT_EQ(monolit.mBonus.mPosY, 400 + GetParam().dy);
}
INSTANTIATE_TEST_SUITE_P(CMonolit, CMonolitPowerTest, ::testing::ValuesIn(kPowers),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(CMonolitTest, AnUnknownPowerIdLeavesTheIconAsItWas)
{
    Talvo::CMonolit monolit = Shown();
    monolit.SetPowerID(2);
    // The number 4 is stored although it has no icon, so the image chosen for 2 remains.
    monolit.SetPowerID(4);
    EXPECT_EQ(monolit.mPowerId, 4);
    EXPECT_EQ(monolit.mBonus.mImage, Talvo::GetImageById(171));
}

// Colour 63 has a tint of its own although construction picks from 58 to 61. A number without a
// tint, such as 57, gives plain white.
struct TintCase { const char* name; int color; int r, g, b; };
const TintCase kTints[] = {{"Blue", 58, 22, 176, 255}, {"Red", 59, 255, 60, 60}, {"Violet", 63, 230, 125, 241},
                           {"Other", 57, 255, 255, 255}};
class CMonolitTintTest : public CMonolitTest, public ::testing::WithParamInterface<TintCase> {};
TEST_P(CMonolitTintTest, TheTintFollowsTheBallColour)
{
    Talvo::CMonolit monolit;
    monolit.SetMonolitColor(GetParam().color);
    EXPECT_EQ(monolit.mColor, GetParam().color);
    EXPECT_EQ(monolit.mTint.mRed, GetParam().r);
    EXPECT_EQ(monolit.mTint.mGreen, GetParam().g);
    EXPECT_EQ(monolit.mTint.mBlue, GetParam().b);
    EXPECT_EQ(monolit.mTint.mAlpha, 255);
}
INSTANTIATE_TEST_SUITE_P(CMonolit, CMonolitTintTest, ::testing::ValuesIn(kTints),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(CMonolitTest, DrawShowsTheTintedTopTheLowerPartAndTheIcon)
{
    Talvo::CMonolit monolit = Shown();
    monolit.SetMonolitColor(59);
    monolit.SetPowerID(0);
    monolit.Draw(&mGraphics);
    // The same image is drawn twice, first its tinted top and then its foot, and the power icon
    // comes last so that it lies over both.
    ASSERT_EQ(mCanvas.Ids(), (std::vector<int>{110, 110, 164}));
    EXPECT_EQ(mCanvas.mCalls[0].mSrc, Talvo::TRect<int>(0, 0, 60, 156));
    EXPECT_FLOAT_EQ(mCanvas.mCalls[0].mY, 400 - 156);
    EXPECT_EQ(mCanvas.mCalls[0].mColor.mGreen, 60);
    // This comes to 44 rows, so the foot starts at source row 156, just where the top ends, and
    // the two parts meet without a gap or an overlap.
    const int lower = static_cast<int>(200 - 0.78f * 200);
    EXPECT_EQ(mCanvas.mCalls[1].mSrc, Talvo::TRect<int>(0, 200 - lower, 60, lower));
    EXPECT_EQ(mCanvas.mCalls[1].mColor.mGreen, 255) << "the foot is not tinted";
}

TEST_F(CMonolitTest, AnObeliskAboutToSinkTremblesUnlessABoardIsPaused)
{
    Talvo::CMonolit monolit = Shown();
    // With 350 of the 400 ticks gone the warning has begun. The shake is made in Draw, so it shows
    // although no update runs between the draws.
    monolit.mShowTimer = 350;
    bool trembled = false;
    for (int i = 0; i < 20; ++i) {
        // Without this, call 0 would still be the one from the first pass of the loop.
        mCanvas.mCalls.clear();
        monolit.Draw(&mGraphics);
        trembled = trembled || mCanvas.mCalls[0].mX != 300;
        EXPECT_NEAR(mCanvas.mCalls[0].mX, 300, 1);
    }
    EXPECT_TRUE(trembled);
    mBoard.mPaused = true;
    for (int i = 0; i < 10; ++i) {
        mCanvas.mCalls.clear();
        monolit.Draw(&mGraphics);
        EXPECT_FLOAT_EQ(mCanvas.mCalls[0].mX, 300);
    }
    // The board belongs to the fixture, so the pause is taken back before the test ends.
    mBoard.mPaused = false;
    Talvo::Board::IsAnyBoardPaused();
}

TEST_F(CMonolitTest, AHiddenObeliskDrawsNothing)
{
    Talvo::CMonolit monolit;
    monolit.Draw(&mGraphics);
    EXPECT_TRUE(mCanvas.mCalls.empty());
}

} // namespace
