/*
 * Drives the board's list of flying boost icons tick by tick and checks the flight, the credit
 * given on landing, the star-dust trail and the drawing. Boost puts a flight from (100, 500) to
 * (400, 10) on the board, and Fly runs the board's own update, so a landing passes through the
 * board to the manager and the gui bar that the fixture installs. The cel and drawing tests build
 * an icon of their own and set its state directly. Results are read from recorded board calls,
 * sound instances and canvas draws.
 */
#include "game/field/FlyingAddBonus.h"

#include "game/engine/CManager.h"
#include "game/engine/SCurve.h"
#include "game/field/CUpperGuiBar.h"
#include "tests/game/field/BannerFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Talvo::FlyingAddBonus;
using Talvo::TPoint;
using TalvoTest::BannerFixture;

class FlyingAddBonusTest : public BannerFixture {
protected:
    FlyingAddBonusTest()
    {
        mImages.Set(172, 400, 40, 10, 1);  // IMAGE_POWERUP_PROGRESS, ten cels of 40
        // The test keeps its own pointer to the manager it installs, so a case can set the
        // counters a landing reads and look at them afterwards.
        mBoard.mLevelManager = mManager = new Talvo::CManager();
        mBoard.mUpperGuiBar = new Talvo::CUpperGuiBar(&mBoard);
    }

    void Boost() { mBoard.mFlyingAddBonuses.emplace_back(TPoint<double>(100, 500), TPoint<double>(400, 10)); }

    void Fly(int ticks)
    {
        for (int i = 0; i < ticks; ++i)
            mBoard.UpdateFlingBonusesF(1);
    }

    Talvo::CManager* mManager;
};

TEST_F(FlyingAddBonusTest, AFlightTakesOneHundredTicks)
{
    Boost();
    // After 99 steps of 0.01 the progress is about 0.99, so the flight must still be listed and
    // must not have burst.
    Fly(99);
    ASSERT_EQ(mBoard.mFlyingAddBonuses.size(), 1u);
    EXPECT_TRUE(mBoard.CallsOf("EmitBonusCatchEffect").empty());
    Fly(2);  // a hundred steps of 0.01 in float fall just short of 1
    EXPECT_TRUE(mBoard.mFlyingAddBonuses.empty());
    // The burst lands 20 to the right of and below the end point.
    EXPECT_EQ(mBoard.CallsOf("EmitBonusCatchEffect"), (std::vector<std::string>{"EmitBonusCatchEffect 420,30,3,0,1,0"}));
    EXPECT_FLOAT_EQ(mBoard.mUpperGuiBar->mGlow, 1.5f);
}

// One landing and its result. mProgress is set apart from mDestroyed and mTarget, so a case can
// make the stored fraction disagree with the counts.
struct CreditCase {
    const char* mName;
    double      mProgress;
    int         mDestroyed;
    int         mTarget;
    int         mBoosts;
    int         mDestroyedAfter;
    int         mSounds;
};

class BoostCreditTest : public FlyingAddBonusTest, public ::testing::WithParamInterface<CreditCase> {};

TEST_P(BoostCreditTest, ALandingBoostCreditsTheTarget)
{
    const CreditCase& c = GetParam();
    mManager->mProgress = c.mProgress;
    mManager->mDestroyed = c.mDestroyed;
    mManager->mTargetBalls = c.mTarget;
    for (int i = 0; i < c.mBoosts; ++i)
        Boost();
    // All boosts of a case start together, so they land in the same tick; 101 ticks include the
    // extra step that float rounding needs.
    Fly(101);
    EXPECT_EQ(mManager->mDestroyed, c.mDestroyedAfter);
    const auto sounds = Sounds().InstancesOf(SoundOf(359));
    ASSERT_EQ(static_cast<int>(sounds.size()), c.mSounds);
    for (auto* sound : sounds) {
        EXPECT_EQ(sound->mTag, 359);
        EXPECT_EQ(sound->mPan, 0);
        EXPECT_EQ(sound->mPlays, 1);
        EXPECT_FALSE(sound->mLooping);
    }
    // The burst is expected for every boost, also where the landing is silent.
    EXPECT_EQ(static_cast<int>(mBoard.CallsOf("EmitBonusCatchEffect").size()), c.mBoosts);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoostCreditTest,
    ::testing::Values(CreditCase{"HalfwayAddsFifteenPercent", 0.5, 100, 200, 1, 130, 1},
                      CreditCase{"FromEightyPercentFillsTheBar", 0.85, 170, 200, 1, 200, 0},
                      CreditCase{"JustBelowEightyPercentStillAdds", 0.79, 158, 200, 1, 188, 1},
                      CreditCase{"TwoInOneFrameBothAddWhileTheStoredValueIsHalf", 0.5, 100, 200, 2, 160, 2},
                      CreditCase{"AnAddThatFillsTheBarIsSilent", 0.7, 180, 200, 1, 210, 0},
                      CreditCase{"TheFifteenPercentIsTruncated", 0.1, 1, 33, 1, 5, 1},
                      CreditCase{"ATargetOfNoStonesIsSilent", 0.0, 0, 0, 1, 0, 0}),
    [](const ::testing::TestParamInfo<CreditCase>& info) { return std::string(info.param.mName); });

TEST_F(FlyingAddBonusTest, StarDustTrailsTheIconOnEvenCels)
{
    Boost();
    // The reference stays good because no boost is added later and ten ticks are far from the end
    // of the flight.
    FlyingAddBonus& icon = mBoard.mFlyingAddBonuses.front();
    for (int tick = 0; tick < 10; ++tick) {
        // Cleared each tick, so the check sees the dust of this update alone.
        mBoard.mCalls.clear();
        mBoard.UpdateFlingBonusesF(1);
        const TPoint<double> at = icon.Position();
        if (icon.mFrame % 2 == 0)
            EXPECT_EQ(mBoard.CallsOf("EmitStarDust"),
                      (std::vector<std::string>{"EmitStarDust " + std::to_string(static_cast<int>(at.mX + 20)) + "," +
                                                std::to_string(static_cast<int>(at.mY)) + ",4,0,1.5,0"}));
        else
            EXPECT_TRUE(mBoard.CallsOf("EmitStarDust").empty());
    }
}

TEST_F(FlyingAddBonusTest, TheIconTurnsACelPerUpdateFromItsFifthTick)
{
    FlyingAddBonus icon(TPoint<double>(0, 0), TPoint<double>(100, 0));
    // Nine is the last of the ten cels, so the first turn must wrap to 0.
    icon.mFrame = 9;
    for (int tick = 1; tick <= 4; ++tick) {
        icon.UpdateF(1);
        EXPECT_EQ(icon.mFrame, 9) << tick;
    }
    // A delta of 2 still turns the icon by one cel: the turn goes by update, not by elapsed time.
    icon.UpdateF(2);
    EXPECT_EQ(icon.mFrame, 0);  // wraps
    icon.UpdateF(1);
    EXPECT_EQ(icon.mFrame, 1);
    icon.UpdateF(1);
    EXPECT_EQ(icon.mFrame, 2);
}

TEST_F(FlyingAddBonusTest, TheIconFadesInFlySwaysAndAllButVanishesAtTheEnd)
{
    struct Case {
        float mProgress;
        int   mAlpha;
    };
    // The sway term 25 × sin(9.42 × progress) makes about one and a half waves over the flight; at
    // 0.5 it is about -25, so the icon is left of its straight course. The rotation there is
    // -3.14, half a turn.
    for (const Case& c : {Case{0.1f, 127}, Case{0.5f, 255}, Case{0.9f, 0}}) {
        FlyingAddBonus icon(TPoint<double>(100, 500), TPoint<double>(400, 10));
        // Cel 3 of the 40-wide cels starts at x = 120, which the source rectangle below must show.
        icon.mFrame = 3;
        icon.mProgress = c.mProgress;
        mCanvas.mCalls.clear();
        icon.Draw(&mGraphics);
        const auto calls = mCanvas.CallsOf(172);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].mColor.mAlpha, c.mAlpha) << c.mProgress;
        EXPECT_EQ(calls[0].mSrc, Talvo::TRect<int>(120, 0, 40, 40));
        EXPECT_NEAR(calls[0].mRot, -6.28 * c.mProgress, 1e-5);
        const double s = Smooth::SCurve(c.mProgress);
        EXPECT_NEAR(calls[0].mX, 100 + s * 300 + 25 * std::sin(9.42 * c.mProgress), 1e-3);
        EXPECT_NEAR(calls[0].mY, 500 - s * 490, 1e-3);
    }
    EXPECT_FALSE(mGraphics.GetColorizeImages());
}

} // namespace
