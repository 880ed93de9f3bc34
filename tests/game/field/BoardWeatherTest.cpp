/*
 * Drives a game board through its screen shake, skulls, weather sprites and meteor shower, and
 * checks the outcome. The fixture supplies the board as mField, the level manager, a graphics
 * object and recorders for sounds and drawing. A test writes the board's or manager's fields
 * directly, calls an update or draw method with a tick count, then reads fields back or looks up
 * the recorded calls. Those calls are kept as text, name first and then the arguments, so the
 * expected strings depend on argument order and number format. Case tables feed the parameterised
 * tests, and the name in a row becomes part of the test's name.
 */
#include "game/field/Board.h"
#include "game/field/CMeteor.h"
#include "game/field/CSkullOfDoom.h"

#include "tests/game/field/FieldFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using TalvoTest::FieldFixture;
using namespace TalvoTest;

// --- Screen shake --------------------------------------------------------------

struct QuakeCase {
    const char* name;
    bool        running;
    float       strength;
    bool        add;
    float       ampX, ampY;
};

const QuakeCase kQuakes[] = {
    {"AddWithoutAShakeStartsOne", false, 0.1f, true, 2, 2},
    {"AddStrengthensARunningShake", true, 0.1f, true, 50.5f, 20.2f},
    {"WithoutAddARunningShakeRestarts", true, 0.6f, false, 12, 12},
    {"AMeteorImpact", false, 0.6f, false, 12, 12},
    {"AFullCombo", false, 1.0f, false, 20, 20},
};

class EarthquakeTest : public FieldFixture, public ::testing::WithParamInterface<QuakeCase> {};

TEST_P(EarthquakeTest, SetsTheAmplitudesAndRestartsTheEightySteps)
{
    const QuakeCase& c = GetParam();
    // The running shake is put part-way through, at 30 frames left and phase 1, so that the 80 and
    // 0 expected below can only come from a restart and not from values that were there already.
    if (c.running) {
        mField->mShaking = true;
        mField->mShakeFrames = 30;
        mField->mShakePhase = 1;
    }
    mField->EnableEarthquake(c.strength, c.add);
    EXPECT_TRUE(mField->mShaking);
    EXPECT_FLOAT_EQ(mField->mShakeAmpX, c.ampX);
    EXPECT_FLOAT_EQ(mField->mShakeAmpY, c.ampY);
    // The countdown and the phase restart in all five cases, even where the amplitude is added to
    // and not replaced.
    EXPECT_EQ(mField->mShakeFrames, 80);
    EXPECT_EQ(mField->mShakePhase, 0);
}

INSTANTIATE_TEST_SUITE_P(Board, EarthquakeTest, ::testing::ValuesIn(kQuakes),
                         [](const auto& i) { return std::string(i.param.name); });

// The amplitude is again 20 times the strength, kept as a whole number here because the test uses
// it as a bound for whole-number offsets.
struct AmplitudeCase { const char* name; float strength; int amp; };
const AmplitudeCase kAmplitudes[] = {
    {"ChainCollision", 0.1f, 2},
    {"BonusRound", 0.2f, 4},
    {"Fireball", 0.6f, 12},
    {"FullStrength", 1.0f, 20},
};

class ShakeAmplitudeTest : public FieldFixture, public ::testing::WithParamInterface<AmplitudeCase> {};

// Each step's offset is a whole number times the decaying cosine: 1 up to
// amplitude - 1, or -5 to -1 where the draw came out 0.
TEST_P(ShakeAmplitudeTest, OffsetsDecayOverEightyStepsAndEndAtZero)
{
    const AmplitudeCase& c = GetParam();
    mField->EnableEarthquake(c.strength, false);
    // This copies the board's own phase sum. It has to be a float growing by the same increment,
    // since the offsets are divided by its cosine and a drift would show up as a fraction.
    float phase = 0;
    // Collects the distinct whole numbers from both axes, 79 steps times 2 offsets, or 158 samples
    // in a run.
    std::set<int> seen;
    for (int step = 0; step < 80; ++step) {
        ASSERT_TRUE(mField->mShaking) << step;
        mField->ShakeLevel(1);
        // The cosine is taken before the phase moves on, so step 0 divides by cos 0 = 1. At step
        // 78 the phase is about 1.531 and the cosine about 0.039, still large enough to divide by.
        const float cosine = std::cos(phase);
        phase += 0.019634375f;
        // The eightieth step ends the shake and sets both offsets to zero, which would fail the
        // check that k is not 0, so the loop leaves before looking at them.
        if (step == 79)
            break;
        for (const float offset : {mField->mShakeOffsetX, mField->mShakeOffsetY}) {
            const float whole = offset / cosine;
            const int k = static_cast<int>(std::lround(whole));
            // Dividing by the cosine must give a whole number. The small tolerance takes up float
            // rounding, which grows as the cosine nears zero.
            ASSERT_NEAR(whole, k, 1e-3) << step;
            ASSERT_NE(k, 0) << step;
            ASSERT_GE(k, -5) << step;
            ASSERT_LE(k, c.amp - 1) << step;
            seen.insert(k);
        }
    }
    EXPECT_FALSE(mField->mShaking);
    EXPECT_EQ(mField->mShakeOffsetX, 0);
    EXPECT_EQ(mField->mShakeOffsetY, 0);
    // The end of a shake leaves the countdown at 80 and the phase at 0, the same values a new
    // shake begins with.
    EXPECT_EQ(mField->mShakeFrames, 80);
    EXPECT_EQ(mField->mShakePhase, 0);
    // The top value is demanded for amplitudes 2 and 4 alone. With 12 or 20 possible draws, 158
    // samples need not contain a given one.
    EXPECT_TRUE(seen.count(c.amp - 1) == 1 || c.amp > 8) << "the largest offset turns up";
    // The value -5 needs a draw of 0 first and then the far end of a second range, so it is
    // demanded just for amplitude 2, where a draw of 0 is most frequent.
    EXPECT_TRUE(seen.count(-5) == 1 || c.amp > 2);
    mField->ShakeLevel(1);  // idle: nothing moves
    EXPECT_EQ(mField->mShakeOffsetX, 0);
}

INSTANTIATE_TEST_SUITE_P(Board, ShakeAmplitudeTest, ::testing::ValuesIn(kAmplitudes),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(FieldFixture, APausedBoardDoesNotAdvanceTheShake)
{
    // Three steps bring the countdown from 80 to 77. The 100 paused calls are more than the 77
    // left, so if pausing did not hold the shake it would be over by the checks. The offset is
    // frozen where it was, not set back to zero.
    mField->EnableEarthquake(1, false);
    for (int i = 0; i < 3; ++i)
        mField->ShakeLevel(1);
    const float x = mField->mShakeOffsetX;
    mField->mPaused = true;
    for (int i = 0; i < 100; ++i)
        mField->ShakeLevel(1);
    EXPECT_EQ(mField->mShakeFrames, 77);
    EXPECT_EQ(mField->mShakeOffsetX, x);
    EXPECT_TRUE(mField->mShaking);
}

TEST_F(FieldFixture, TheShakeSoundIsTaggedAndPlaysOnceWhileItSounds)
{
    // Both tags were stopped before the test body did anything, so the stops belong to setting up
    // the board.
    EXPECT_NE(std::find(Sounds().mStopped.begin(), Sounds().mStopped.end(), 363), Sounds().mStopped.end());
    EXPECT_NE(std::find(Sounds().mStopped.begin(), Sounds().mStopped.end(), 380), Sounds().mStopped.end());
    const auto shake = Sounds().InstancesOf(kShakeSound);
    // The shake sound exists before any shake, with no plays yet. The board keeps this one
    // instance and replays it, which is why it must not release itself when it ends.
    ASSERT_EQ(shake.size(), 1u);
    EXPECT_EQ(shake[0]->mTag, 363);
    EXPECT_EQ(shake[0]->mPlays, 0);
    mField->EnableEarthquake(0.5f, false);
    for (int i = 0; i < 10; ++i)
        mField->ShakeLevel(1);
    // Ten steps give one play, because ShakeLevel starts the sound only when it is not sounding.
    // Clearing mPlaying by hand below lets the next step start it again.
    EXPECT_EQ(shake[0]->mPlays, 1);
    EXPECT_FALSE(shake[0]->mLooping);
    EXPECT_FALSE(shake[0]->mAutoRelease);
    shake[0]->mPlaying = false;  // it ended
    mField->ShakeLevel(1);
    EXPECT_EQ(shake[0]->mPlays, 2);
    // The instance is still read after the board has gone, so it belongs to the recorder. The
    // board's part is to mark it released.
    mField.reset();
    EXPECT_TRUE(shake[0]->mReleased);
}

// --- Skulls ---------------------------------------------------------------------

class SkullFixture : public FieldFixture {
protected:
    SkullFixture()
    {
        Level().mSkull1 = new Talvo::CSkullOfDoom();
        Level().mSkull2 = new Talvo::CSkullOfDoom();
        // With 10000 as the usable length, a preview position reads directly as a fraction: 7400
        // is 0.74 of the path.
        Level().SetPath1Length(10288);  // 10000 without the extension
        Level().SetPath2Length(10288);
    }
    // Any path other than 0 gives the second skull. The pointer is followed unchecked, so Skull(1)
    // may not be used after a test has removed mSkull2.
    Talvo::CSkullOfDoom& Skull(int path) { return path == 0 ? *Level().mSkull1 : *Level().mSkull2; }
};

struct MouthCase {
    const char* name;
    bool        started;
    bool        hasWaves;
    bool        found;
    int         state;
    double      fraction;
    float       previewPos;
    bool        paused;
    bool        wasOpen;
    bool        open;
};

// The mouth has a dead band. A head at 0.84 closes it, one at 0.91 opens it, and at 0.87 it keeps
// its state, so a chain hovering near the limit does not make it flap. State 6 opens it wherever
// the head is. Before the start the preview decides instead, and position 7401 opens where 7400
// does not.
const MouthCase kMouths[] = {
    {"HeadAt084Closes", true, true, true, 2, 0.84, 0, false, true, false},
    {"HeadAt087LeavesItOpen", true, true, true, 2, 0.87, 0, false, true, true},
    {"HeadAt087LeavesItClosed", true, true, true, 2, 0.87, 0, false, false, false},
    {"HeadAt091Opens", true, true, true, 2, 0.91, 0, false, false, true},
    {"RollOutOpensAtAnyPlace", true, true, true, 6, 0.1, 0, false, false, true},
    {"NoChainOnThePathCloses", true, true, false, 0, 0, 0, false, true, false},
    {"NoChainsLeftClose", true, false, false, 0, 0, 0, false, true, false},
    {"BeforeTheStartALowHeadDoesNotClose", false, true, true, 2, 0.5, 0, false, true, true},
    {"BeforeTheStartNoChainsDoNotClose", false, false, false, 0, 0, 0, false, true, true},
    {"ThePreviewNearTheEndOpens", false, false, false, 0, 0, 7401, false, false, true},
    {"ThePreviewFartherBackDoesNot", false, false, false, 0, 0, 7400, false, false, false},
    {"PausedLeavesItAsItWas", true, true, true, 2, 0.95, 0, true, false, false},
};

class SkullMouthTest : public SkullFixture, public ::testing::WithParamInterface<MouthCase> {};

TEST_P(SkullMouthTest, OpensAndClosesWithTheHeadOfTheFirstChain)
{
    const MouthCase& c = GetParam();
    mField->mShowPathDone = c.started;
    mField->mShowPathPos1 = mField->mShowPathPos2 = c.previewPos;
    mField->mPaused = c.paused;
    mManager->mHasWaves = c.hasWaves;
    // Both paths get the same head, so that one expected value holds for both skulls.
    for (auto& head : mManager->mHeads) {
        head.mFound = c.found;
        head.mState = c.state;
        head.mFraction = c.fraction;
    }
    // The mouth's earlier state has to be set first, since several rows expect it to be left alone
    // and would otherwise prove nothing.
    Skull(0).SetState(c.wasOpen);
    Skull(1).SetState(c.wasOpen);
    mField->DrawSkullOfDoom(&mGraphics, 0);  // draws both
    EXPECT_EQ(Skull(0).mOpen, c.open);
    EXPECT_EQ(Skull(1).mOpen, c.open);
}

INSTANTIATE_TEST_SUITE_P(Board, SkullMouthTest, ::testing::ValuesIn(kMouths),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(SkullFixture, AResumedGameCountsAsStarted)
{
    // The loaded-game flag is set here in place of mShowPathDone. With no waves left the open
    // mouth then closes, as in the NoChainsLeftClose row, while before a start it would stay open.
    mField->mLoadedGame = true;
    mManager->mHasWaves = false;
    Skull(0).SetState(true);
    mField->DrawSkullOfDoom(&mGraphics, 0);
    EXPECT_FALSE(Skull(0).mOpen);
}

TEST_F(SkullFixture, BelowThreeQuartersTheEyesAreParkedAndNoSmokeRises)
{
    mManager->mDistance[0] = 0.74f;
    // The timer starts at 100 and 121 is added, well past the 120 at which smoke rises, so the
    // zero and the lack of smoke both show that the distance of 0.74 blocks it. The glares go to
    // (-200, -200), outside the picture.
    Skull(0).mFrameTimer = 100;
    mField->UpdateSkullOfDoom(121, 0);
    EXPECT_EQ(Skull(0).mFrameTimer, 0);
    EXPECT_TRUE(mField->CallsOf("EmitSkullSmoke").empty());
    EXPECT_EQ(mField->CallsOf("PlaceSkullGlares"), std::vector<std::string>{"PlaceSkullGlares 0,-200,-200"});
}

struct EyeCase { const char* name; bool mirror; int eyeX, eyeY, smokeX, smokeY; };
// The figures fit offsets mirrored within the 112-pixel width. The eye is 51 in, or 112 - 51 = 61
// when flipped: 600 + 3 + 51 = 654 and 600 + 3 + 61 = 664. The smoke is 90 in, or 22 flipped,
// giving 690 and 622, with no shake added.
const EyeCase kEyes[] = {
    // Skull at (600, 300) with a 112-pixel image, mouth frame 2, shaken by (3, -2).
    {"FacingRight", false, 654, 365, 690, 360},
    {"Mirrored", true, 664, 365, 622, 360},
};

class SkullEyeTest : public SkullFixture, public ::testing::WithParamInterface<EyeCase> {};

TEST_P(SkullEyeTest, TheEyesFollowTheShakeAndTheSmokeLeavesTheMouth)
{
    const EyeCase& c = GetParam();
    Level().mFlipSkull1 = c.mirror;
    Skull(0).mImage = mImages.Set(230, 112, 150);
    Skull(0).SetPosXY(600, 300);
    Skull(0).mFrame = 2;
    mField->mShakeOffsetX = 3;
    mField->mShakeOffsetY = -2;
    mManager->mDistance[0] = 0.8f;
    const std::string eyes = "PlaceSkullGlares 0," + std::to_string(c.eyeX) + "," + std::to_string(c.eyeY);
    const std::string mirror = c.mirror ? "1" : "0";

    // Smoke needs the timer to pass 120, not just reach it: 60 + 60 stays silent and one more tick
    // releases two puffs, the second 12 pixels higher. The timer then starts again from 0.
    mField->UpdateSkullOfDoom(60, 0);
    mField->UpdateSkullOfDoom(60, 0);  // 120: not yet
    EXPECT_TRUE(mField->CallsOf("EmitSkullSmoke").empty());
    mField->UpdateSkullOfDoom(1, 0);
    EXPECT_EQ(mField->CallsOf("EmitSkullSmoke"),
              (std::vector<std::string>{
                  "EmitSkullSmoke " + std::to_string(c.smokeX) + "," + std::to_string(c.smokeY) + "," + mirror,
                  "EmitSkullSmoke " + std::to_string(c.smokeX) + "," + std::to_string(c.smokeY - 12) + "," + mirror}));
    EXPECT_EQ(Skull(0).mFrameTimer, 0);
    // The glares are placed at each update, so the last call is the one to compare.
    EXPECT_EQ(mField->CallsOf("PlaceSkullGlares").back(), eyes);
    EXPECT_TRUE(mField->CallsOf("EmitWziew").empty());
}

INSTANTIATE_TEST_SUITE_P(Board, SkullEyeTest, ::testing::ValuesIn(kEyes),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(SkullFixture, AWideOpenMouthDrawsBreathAndTheSecondSkullUsesPathTwo)
{
    mManager->mDistance[1] = 0.9f;
    // The breath is expected with the mouth set open and fully opened, at 0.9 of the way. The eye
    // test above has neither setting, and there it expects none.
    Skull(1).SetState(true);
    Skull(1).mOpenValue = 1;
    mField->UpdateSkullOfDoom(1, 1);
    EXPECT_EQ(mField->CallsOf("EmitWziew"), std::vector<std::string>{"EmitWziew 1"});
    EXPECT_EQ(mField->CallsOf("PlaceSkullGlares").size(), 1u);
    // Only the start of the text is compared, since this test asks which skull was addressed and
    // not where its eyes lie.
    EXPECT_EQ(mField->CallsOf("PlaceSkullGlares")[0].rfind("PlaceSkullGlares 1,", 0), 0u);
}

TEST_F(SkullFixture, TheGlaresStayWhereTheyAreOnceTheLevelEnded)
{
    // Three separate reasons to leave the glares alone are tried in turn: the level has ended,
    // there are no waves, the skull is missing. Each earlier one is undone before the next, so
    // that it cannot hide a failure.
    mField->mLevelEnd = true;
    mField->UpdateSkullOfDoom(1, 0);
    mField->mLevelEnd = false;
    mManager->mHasWaves = false;
    mField->UpdateSkullOfDoom(1, 0);
    EXPECT_TRUE(mField->CallsOf("PlaceSkullGlares").empty());
    delete Level().mSkull2;
    // The pointer must be cleared after the delete, because both calls below look at the second
    // skull.
    Level().mSkull2 = nullptr;  // a one-path level
    mManager->mHasWaves = true;
    mField->UpdateSkullOfDoom(1, 1);
    mField->DrawSkullOfDoom(&mGraphics, 0);
    EXPECT_TRUE(mField->CallsOf("PlaceSkullGlares").empty());
}

// --- Weather and animated layers ------------------------------------------------

TEST_F(FieldFixture, WeatherWrapsPastTheRightAndBottomEdgesThenDrifts)
{
    // The 40 by 30 size gives the wrap its landing place. The sprite at x 801 goes to -40 and then
    // drifts 2 * 2 to -36, and the one at y 601 goes to -30 and then to -28. Exactly 800 and 600
    // do not count as past the edge, and that sprite drifts on to 804 and 602.
    Talvo::Image* cloud = mImages.Set(300, 40, 30);
    auto add = [&](float x, float y) {
        auto* sprite = new Talvo::TObject(x, y);
        sprite->mImage = cloud;
        sprite->SetSpeedX(2);
        sprite->SetSpeedY(1);
        Level().mLayers[15].push_back(sprite);
        return sprite;
    };
    Talvo::TObject* right = add(801, 100);
    Talvo::TObject* bottom = add(100, 601);
    Talvo::TObject* inside = add(800, 600);
    mField->UpdateWeather(2);
    EXPECT_FLOAT_EQ(right->mPosX, -36);
    EXPECT_FLOAT_EQ(right->mPosY, 102);
    EXPECT_FLOAT_EQ(bottom->mPosX, 104);
    EXPECT_FLOAT_EQ(bottom->mPosY, -28);
    EXPECT_FLOAT_EQ(inside->mPosX, 804);
    EXPECT_FLOAT_EQ(inside->mPosY, 602);
}

TEST_F(FieldFixture, WeatherIsDrawnWholeInListOrder)
{
    mImages.Set(300, 40, 30);
    mImages.Set(301, 20, 20);
    // The higher id goes in first, so the result can match the list order but not an order sorted
    // by id.
    for (int id : {301, 300}) {
        auto* sprite = new Talvo::TObject(100, 50);
        sprite->mImage = Talvo::GetImageById(id);
        Level().mLayers[15].push_back(sprite);
    }
    Level().mLayers[15].push_back(new Talvo::TObject(10, 10));  // no image: skipped
    mField->DrawWeather(&mGraphics);
    EXPECT_EQ(mCanvas.Ids(), (std::vector<int>{301, 300}));
}

TEST_F(FieldFixture, AnAnimatedLayerAdvancesEachOfItsSprites)
{
    auto* sprite = new Talvo::TObject(10, 20);
    sprite->SetSpeedX(3);
    Level().mLayers[4].push_back(sprite);
    // The second argument picks the layer. One valid call moves the sprite 3 * 2 pixels, from 10
    // to 16; had either bad index also moved it, it would stand at 22 or more.
    mField->UpdateLayer4Rotate(2, 4);
    mField->UpdateLayer4Rotate(2, 17);  // no such layer
    mField->UpdateLayer4Rotate(2, -1);
    EXPECT_FLOAT_EQ(sprite->mPosX, 16);
}

// --- Meteor shower ----------------------------------------------------------------

TEST_F(FieldFixture, WithoutStonesTheShowerPutsOneMeteorInEachColumn)
{
    mManager->mStones.clear();
    // Start places are random, so 20 showers are tried. Each is cleared with false, which must
    // leave no rings behind.
    for (int shower = 0; shower < 20; ++shower) {
        mField->ActivateMeteors();
        ASSERT_TRUE(mField->mMeteorsActive);
        ASSERT_EQ(mField->mMeteors.size(), 5u);
        std::vector<int> starts;
        for (Talvo::TObject* object : mField->mMeteors) {
            const auto* meteor = static_cast<Talvo::CMeteor*>(object);
            starts.push_back(meteor->mStartX);
            ASSERT_GE(meteor->mPosY, -89);
            ASSERT_LE(meteor->mPosY, -60);
            ASSERT_GE(meteor->mTargetY, 100);
            ASSERT_LE(meteor->mTargetY, 420);
        }
        // Column c spans 150 c + 20 .. 150 c + 170.
        std::sort(starts.begin(), starts.end());
        // Neighbouring columns share just their edge, as 170 ends column 0 and starts column 1.
        // After sorting, the meteor at index c therefore has to lie in column c.
        for (int column = 0; column < 5; ++column) {
            EXPECT_GE(starts[column], 150 * column + 20);
            EXPECT_LE(starts[column], 150 * column + 170);
        }
        mField->DeactivateMeteors(false);
    }
    EXPECT_TRUE(mField->CallsOf("EmitRingOfFire").empty());
}

TEST_F(FieldFixture, MostMeteorsAimAtAStone)
{
    // Stones below the columns' reach tell the two kinds of meteor apart.
    mManager->mStones = {{400, 700}, {420, 700}, {440, 700}, {460, 700}, {480, 700}};
    int aimed = 0;
    int total = 0;
    for (int shower = 0; shower < 40; ++shower) {
        mField->ActivateMeteors();
        for (Talvo::TObject* object : mField->mMeteors) {
            const auto* meteor = static_cast<Talvo::CMeteor*>(object);
            ++total;
            // Column meteors aim no lower than 420, while one aimed at a stone lands within 111 of
            // y 700, so at 589 or below. The two kinds cannot be confused.
            if (meteor->mTargetY <= 420)
                continue;
            ++aimed;
            // A meteor does not tell which stone it was meant for, so the closest one is taken.
            double nearest = 1e9;
            for (const auto& stone : mManager->mStones)
                nearest = std::min(nearest, std::hypot(meteor->mStartX - stone.mX, meteor->mTargetY - stone.mY));
            ASSERT_LE(nearest, 111);
        }
        mField->DeactivateMeteors(false);
    }
    EXPECT_EQ(total, 200);
    // 70 % of 200 is 140. The limits lie 30 to either side, wide enough for chance to stay inside
    // them.
    EXPECT_GT(aimed, 110);  // about 70 %
    EXPECT_LT(aimed, 170);
}

TEST_F(FieldFixture, TheMeteorsFallOneAfterAnotherAndEachLandsWithFire)
{
    mManager->mStones.clear();
    mField->ActivateMeteors();
    std::vector<std::string> impacts;
    // The impact points are worked out before anything falls, because a meteor leaves the list
    // when it lands. This relies on the x position staying the same on the way down.
    for (Talvo::TObject* object : mField->mMeteors) {
        const auto* meteor = static_cast<Talvo::CMeteor*>(object);
        impacts.push_back(std::to_string(static_cast<int>(meteor->mPosX) + 20) + "," +
                          std::to_string(meteor->mTargetY + 20));
    }
    // After one tick the second meteor has not moved, and there is one trail and one puff of dust:
    // just the first meteor is falling.
    const float secondStart = mField->mMeteors[1]->mPosY;
    mField->UpdateMeteors(1);
    EXPECT_EQ(mField->mMeteors[1]->mPosY, secondStart);
    EXPECT_EQ(mField->CallsOf("EmitSpearParticles").size(), 1u);
    EXPECT_EQ(mField->CallsOf("EmitMeteorDust").size(), 1u);

    // The limit of 1000 ticks turns a shower that never ends into a failed check and not a hang.
    for (int tick = 0; tick < 1000 && mField->mMeteorsActive; ++tick)
        mField->UpdateMeteors(1);
    EXPECT_FALSE(mField->mMeteorsActive);
    EXPECT_TRUE(mField->mMeteors.empty());
    std::vector<std::string> expected;
    for (const std::string& at : impacts)
        expected.push_back("UsePowerFireball " + at);
    EXPECT_EQ(mManager->mCalls, expected);
    const auto rings = mField->CallsOf("EmitRingOfFire");
    ASSERT_EQ(rings.size(), 10u);
    // Each impact makes two equal rings, so rings 0 and 1 belong to impact 0 and rings 8 and 9 to
    // impact 4.
    for (std::size_t i = 0; i < rings.size(); ++i)
        EXPECT_EQ(rings[i], "EmitRingOfFire " + impacts[i / 2] + ",4,0.2,15");
    EXPECT_EQ(mField->CallsOf("EnableEarthquake"), std::vector<std::string>(5, "EnableEarthquake 0.6,0"));
    const auto drops = Sounds().InstancesOf(kDropSound);
    ASSERT_EQ(drops.size(), 5u);
    for (const auto* drop : drops) {
        EXPECT_EQ(drop->mTag, 370);
        EXPECT_EQ(drop->mPlays, 1);
        EXPECT_TRUE(drop->mAutoRelease);
    }
    mField->UpdateMeteors(1);  // inactive: nothing
    EXPECT_EQ(mManager->mCalls.size(), 5u);
}

TEST_F(FieldFixture, EndingTheShowerLeavesARingForEachMeteorAndNoImpact)
{
    mManager->mStones.clear();
    mField->ActivateMeteors();
    // Two meteors are allowed to land first, and their calls are then cleared, so that whatever is
    // recorded afterwards comes from ending the shower.
    while (mField->mMeteors.size() > 3)
        mField->UpdateMeteors(1);
    mManager->mCalls.clear();
    mField->mCalls.clear();
    std::vector<std::string> expected;
    // These rings sit at the meteor's own position, without the 20 added for an impact, and use 1
    // and 10 where an impact uses 4 and 15. The list must be read before DeactivateMeteors empties
    // it.
    for (Talvo::TObject* meteor : mField->mMeteors)
        expected.push_back("EmitRingOfFire " + std::to_string(static_cast<int>(meteor->mPosX)) + "," +
                           std::to_string(static_cast<int>(meteor->mPosY)) + ",1,0.2,10");
    mField->DeactivateMeteors(true);
    EXPECT_EQ(mField->CallsOf("EmitRingOfFire"), expected);
    EXPECT_TRUE(mManager->mCalls.empty());
    EXPECT_TRUE(mField->CallsOf("EnableEarthquake").empty());
    EXPECT_FALSE(mField->mMeteorsActive);
    EXPECT_TRUE(mField->mMeteors.empty());
}

TEST_F(FieldFixture, MeteorsAreDrawnOnlyWhileTheShowerRuns)
{
    mImages.Set(184, 40, 40);
    mField->ActivateMeteors();
    // Meteors start between y -89 and -60, so a 40-pixel image would still be above the picture.
    for (Talvo::TObject* meteor : mField->mMeteors)
        meteor->mPosY = 100;  // in sight
    mField->DrawMeteors(&mGraphics);
    EXPECT_EQ(mCanvas.CallsOf(184).size(), 5u);
    // The five meteors are still in the list, yet the count of draws stays at 5, so it is the flag
    // that stops the drawing.
    mField->mMeteorsActive = false;
    mField->DrawMeteors(&mGraphics);
    EXPECT_EQ(mCanvas.CallsOf(184).size(), 5u);
}

} // namespace
