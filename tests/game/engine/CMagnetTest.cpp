/*
 * Tests how the launcher aims. CManager::UpdateMagnet searches the chains for the lowest suitable
 * stone in the beam's column, marks it, moves the beam's end towards it and tells CMagnet which
 * powerup look to wear; CMagnet animates that look, and DrawMagnet paints the beam. The fixture
 * places stones by hand, so no level path is loaded. Marking the stones in a powerup's reach uses
 * the look and beam end left by the previous update, so those tests update twice.
 */
#include "game/engine/CMagnet.h"

#include "game/engine/CBall.h"
#include "game/engine/CLevel.h"
#include "game/engine/CMachine.h"
#include "game/engine/CManager.h"
#include "game/engine/SCurve.h"
#include "game/res/Res.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Talvo::CBall;
using Talvo::CMagnet;
using Talvo::CManager;
using Talvo::CWave;
using TalvoTest::GameFixture;

// These numbers serve as a stone's colour and as its image id. The beam's pictures lie at fixed
// distances from them: for red, 59 + 26 = 85 is the band and 59 + 7 = 66 the arrows.
constexpr int kBlue = 58;
constexpr int kRed = 59;
constexpr int kCrush = 55;

/// The launcher at x 343.5, so that the beam's column is x 400, and stones
/// placed by hand in the controller's chains (no path is needed: the aim
/// reads positions only).
class CMagnetTest : public GameFixture {
protected:
    CMagnetTest()
    {
        // The order is fixed: the manager needs its board before LoadMachine, and the machine has
        // to exist before its position can be set. The beam's column lies 56.5 to the right of the
        // machine, 343.5 + 56.5 = 400.
        mImages.SetAll(16, 16);
        mManager.mBoard = &mBoard;
        mManager.LoadMachine();
        mManager.mMachine->mPosX = 343.5f;
        mManager.mMagnet = new CMagnet();
    }

    // The default kind lets a test that cares about position alone write just {x, y}.
    struct At {
        float x, y;
        int   kind = kBlue;
    };

    /// One chain of the given stones and a pusher at x 400, y 10.
    CWave& Chain(const std::vector<At>& stones, bool active = true)
    {
        CWave wave(nullptr, nullptr, nullptr, 1000, &mManager);
        for (const At& at : stones) {
            CBall ball(at.x, at.y);
            ball.mBallColor = static_cast<int16_t>(at.kind);
            ball.mImageID = at.kind;
            ball.mPathLength = 1000;
            // Halfway along a path of 1000, so the stone counts as being on it. A test that wants
            // it off the path raises this to the path length.
            ball.mPosInCurve = 500;
            ball.mCrushHits = at.kind == kCrush ? 2 : 0;
            wave.mBallsList.push_back(ball);
        }
        // The pusher stands in the column at y 590, lower than the stones the tests place. If the
        // search did not skip it, it would win the focus each time.
        CBall pusher(400, 590);
        pusher.SetBallColor(-1);
        pusher.mPathLength = 1000;
        wave.mBallsList.push_back(pusher);
        wave.mActive = active;
        mManager.mWaves.push_back(wave);
        // The chain was copied into the manager's list, so the reference is to that element and
        // not to the local one, which is about to go.
        return mManager.mWaves.back();
    }

    CMagnet& Aim() { return *mManager.mMagnet; }
    // Counts from the front of the first chain only. The index after the last stone is the pusher.
    CBall&   Stone(int i) { return *std::next(mManager.mWaves.front().mBallsList.begin(), i); }

    CManager mManager;
};

TEST_F(CMagnetTest, TheColumnIsSixteenPixelsEachSideAndThirtyTwoWhileHolding)
{
    struct Case {
        float x;
        bool  holding;
        bool  focus;
    };
    // The edges are open: at 15 away a stone is in, at 16 it is out. With a stone held the limit
    // is 32, so 31 is in and 32 out.
    for (const Case c : {Case{415, false, true}, Case{416, false, false}, Case{384.5f, false, true},
                         Case{384, false, false}, Case{431, true, true}, Case{432, true, false}}) {
        mManager.mWaves.clear();
        // The old stone is deleted before the pointer is replaced. On the first turn it is null,
        // which delete accepts.
        delete mManager.mBallOnMachine;
        mManager.mBallOnMachine = c.holding ? new CBall() : nullptr;
        Chain({{c.x, 300}});
        mManager.UpdateMagnet();
        EXPECT_EQ(Aim().mNrFocusBall != -1, c.focus) << c.x << " holding " << c.holding;
        EXPECT_EQ(Aim().mFocusKind, c.focus ? kBlue : -1) << c.x;
        // The mark goes with taking a stone. While one is held the focus is found as before, but
        // the stone in it stays unmarked.
        EXPECT_EQ(Stone(0).mFocused, c.focus && !c.holding) << c.x;
    }
}

TEST_F(CMagnetTest, OnlyAStoneMoreThanAPixelLowerTakesTheFocus)
{
    // The red stone is only half a pixel lower and comes later in the scan, so the first stone
    // keeps the focus. At 301.5 below it is 1.5 lower and takes over.
    Chain({{400, 300, kBlue}, {400, 300.5f, kRed}, {400, 200, kRed}});
    mManager.UpdateMagnet();
    EXPECT_EQ(Aim().mFocusKind, kBlue);
    EXPECT_TRUE(Stone(0).mFocused);
    EXPECT_FALSE(Stone(1).mFocused);

    mManager.mWaves.clear();
    Chain({{400, 300, kBlue}, {400, 301.5f, kRed}});
    mManager.UpdateMagnet();
    EXPECT_EQ(Aim().mFocusKind, kRed);
    EXPECT_EQ(Aim().mNrFocusBall, 3);  // the stones scanned, pusher included
}

TEST_F(CMagnetTest, ACrushStoneGivesAWhiteBeamAndIsNotMarked)
{
    Chain({{400, 200, kBlue}, {400, 300, kCrush}});
    mManager.UpdateMagnet();
    EXPECT_EQ(Aim().mFocusKind, -1);
    EXPECT_FALSE(Stone(1).mFocused);
    EXPECT_FALSE(Stone(0).mFocused);
    // A focus kind of -1 also means that nothing is in focus. This counter tells the two apart, as
    // it is -1 only without a focus.
    EXPECT_NE(Aim().mNrFocusBall, -1);
}

TEST_F(CMagnetTest, ThePusherAStoneOffThePathAndACoveredStoneAreNoFocus)
{
    Chain({{400, 300, kBlue}, {400, 400, kRed}, {400, 450, kRed}});
    Stone(1).mPosInCurve = 1000;  // past the skull
    mManager.mLevel->mCollBoxes.emplace_back();
    // The box spans x 390 to 410 and y 445 to 455 and so covers the stone at (400, 450). With the
    // other red stone past the end, the highest one is left as the focus.
    mManager.mLevel->mCollBoxes.back().SetCollBox(390, 445, 20, 10);
    mManager.UpdateMagnet();
    EXPECT_EQ(Aim().mFocusKind, kBlue);
    EXPECT_FLOAT_EQ(mManager.mFocusY, -100);  // written only while the launcher holds

    // A stone on the upper layer lies above the boxes, so the same box no longer hides it.
    Stone(2).mUpperLayer = true;
    // The launcher's own flag decides whether mFocusY is written. A stone in mBallOnMachine is not
    // needed for that.
    mManager.mMachine->mHolding = true;
    mManager.UpdateMagnet();
    EXPECT_EQ(Aim().mFocusKind, kRed);
    EXPECT_FLOAT_EQ(mManager.mFocusY, 450);
}

TEST_F(CMagnetTest, TheLauncherMayTakeOnlyFromAnActiveChain)
{
    Chain({{400, 300}}, false);
    mManager.UpdateMagnet();
    EXPECT_FALSE(mManager.mMachine->GetStatus());
    mManager.mWaves.front().mActive = true;
    mManager.UpdateMagnet();
    EXPECT_TRUE(mManager.mMachine->GetStatus());
    // Without a focus: enabled unless the first chain backs to its start.
    mManager.mWaves.front().mBallsList.front().mPosX = 100;
    // The chain is still active, but its stone has moved out of the column. Without a focus the
    // first chain's state decides, and backing to the start disables the launcher.
    mManager.mWaves.front().mWaveState = CWave::kToStart;
    mManager.UpdateMagnet();
    EXPECT_FALSE(mManager.mMachine->GetStatus());
    EXPECT_EQ(Aim().mNrFocusBall, -1);
}

TEST_F(CMagnetTest, TheBeamEndEasesThirtyPixelsATickThenAlongTheCurve)
{
    Chain({{400, 400}});
    Aim().mAimY = 200;
    std::vector<float> steps;
    float last = Aim().mAimY;
    // The end lands exactly on the stone's y, which stops the loop. The limit of 40 ticks keeps a
    // beam that never arrives from hanging the test.
    for (int tick = 0; tick < 40 && Aim().mAimY != 400; ++tick) {
        mManager.UpdateMagnet();
        steps.push_back(Aim().mAimY - last);
        last = Aim().mAimY;
    }
    ASSERT_GE(steps.size(), 4u);
    EXPECT_FLOAT_EQ(steps[0], 30);  // 200 away
    EXPECT_FLOAT_EQ(steps[1], 30);  // 170 away
    EXPECT_FLOAT_EQ(steps[2], 30);  // 140 away
    // From 128 pixels on the beam moves at the full 30 a tick. Nearer than that the step follows
    // the curve: 200 - 3 * 30 = 110 is left here.
    EXPECT_NEAR(steps[3], 30 * Smooth::SCurve(110.0f / 128), 1e-4);
    // The curve flattens towards zero, so a least step of 0.3 is needed for the beam to arrive at
    // all.
    for (float step : steps)
        EXPECT_GE(std::fabs(step), 0.3f - 1e-3f);
    EXPECT_DOUBLE_EQ(Aim().mBeamStart.mX, 400);
    EXPECT_DOUBLE_EQ(Aim().mBeamStart.mY, 595);  // the launcher at y 585
    EXPECT_DOUBLE_EQ(Aim().mBeamEnd.mY, Aim().mAimY);
}

TEST_F(CMagnetTest, TheShownColourCrossFadesToTheFocusColour)
{
    Chain({{400, 300, kRed}});
    mManager.UpdateMagnet();  // shown white, focus red: fading out
    EXPECT_EQ(Aim().mAlpha, 235);
    // The alpha falls by 20 an update, from 255 to 15 after twelve. The thirteenth would pass
    // zero, so it switches the shown colour and the alpha reads 10, from where it climbs by 20
    // again.
    for (int tick = 0; tick < 12; ++tick)
        mManager.UpdateMagnet();
    EXPECT_EQ(Aim().mShownKind, kRed);
    EXPECT_EQ(Aim().mAlpha, 10);
    mManager.UpdateMagnet();
    EXPECT_EQ(Aim().mAlpha, 30);
}

TEST_F(CMagnetTest, AHeldFireballsRingGrowsWithAFocusAndShrinksWithout)
{
    Chain({{400, 300}});
    mManager.mBallOnMachine = new CBall();
    mManager.mBallOnMachine->mImageID = 164;
    mManager.mBallOnMachine->mPowerUp = true;
    mManager.UpdateMagnet();
    EXPECT_EQ(Aim().mPowerMode, CMagnet::kFireball);
    EXPECT_FLOAT_EQ(Aim().mFireballRadius, 20);
    Aim().UpdateF(1);
    EXPECT_FLOAT_EQ(Aim().mFireballRadius, 22);
    // The ring grows by 2 a tick and needs 53 more from 22 to 128. Sixty ticks show that it stops
    // there.
    for (int tick = 0; tick < 60; ++tick)
        Aim().UpdateF(1);
    EXPECT_FLOAT_EQ(Aim().mFireballRadius, 128);
    // Asking for the same look again keeps its state.
    mManager.UpdateMagnet();
    EXPECT_FLOAT_EQ(Aim().mFireballRadius, 128);

    // With the chains gone there is no focus, though the fireball is still held, so the ring
    // shrinks back to the size it started with.
    mManager.mWaves.clear();
    mManager.UpdateMagnet();
    for (int tick = 0; tick < 60; ++tick)
        Aim().UpdateF(1);
    EXPECT_FLOAT_EQ(Aim().mFireballRadius, 20);
}

TEST_F(CMagnetTest, StonesInTheFireballsReachAreMarked)
{
    Chain({{400, 300}, {400, 200}, {300, 100}});
    mManager.mBallOnMachine = new CBall();
    mManager.mBallOnMachine->mImageID = 164;
    mManager.mBallOnMachine->mPowerUp = true;
    mManager.UpdateMagnet();  // the mode was none before this update
    EXPECT_FALSE(Stone(0).mInReach);
    // The ring's centre lies 16 below the beam's end, so an end at y 284 puts it on the first
    // stone at y 300. The value is set by hand because the next update measures from the end it
    // finds.
    Aim().mBeamEnd = Talvo::TPoint<double>(400, 284);
    mManager.UpdateMagnet();
    EXPECT_TRUE(Stone(0).mInReach);    // 0 away
    EXPECT_TRUE(Stone(1).mInReach);    // 100 away
    EXPECT_FALSE(Stone(2).mInReach);   // 215 away
}

// Each held powerup marks the stones in its reach: one exactly at the edge
// is in, one a pixel beyond is not.
TEST_F(CMagnetTest, AHeldPowerupsReachEndsExactlyAtItsEdge)
{
    struct Case {
        const char* name;
        int         kind;
        float       x, y;
        bool        inReach;
    };
    // The lightning band runs from 16 left of the held stone (at x 300) to
    // 60 right of it; the rings are centred 16 below the beam end (400, 284).
    const Case cases[] = {
        {"LightningRightEdge", 180, 360, 300, true},   {"LightningBeyondRight", 180, 361, 300, false},
        {"LightningLeftEdge", 180, 284, 300, false},   {"LightningInsideLeft", 180, 285, 300, true},
        {"FireballEdge", 164, 528, 300, true},         {"FireballBeyond", 164, 400, 429, false},
        {"CloudEdge", 175, 400, 412, true},            {"CloudBeyond", 175, 287, 300, false},
    };
    // The rings include their edge: the fireball reaches 128 and the cloud 112, so 528 - 400 and
    // 412 - 300 are in, and one pixel more is out. The lightning band includes its right edge, 300
    // + 60, but not its left one, 300 - 16. UpdateF is not called here, so the fireball's reach
    // does not wait for its drawn ring to grow.
    for (const Case& c : cases) {
        mManager.mWaves.clear();
        delete mManager.mBallOnMachine;
        mManager.mBallOnMachine = new CBall(300, 500);
        mManager.mBallOnMachine->mImageID = c.kind;
        mManager.mBallOnMachine->mPowerUp = true;
        Chain({{c.x, c.y}});
        mManager.UpdateMagnet();  // takes up the look; the reach follows the look it had
        Aim().mBeamEnd = Talvo::TPoint<double>(400, 284);
        mManager.UpdateMagnet();
        EXPECT_EQ(Stone(0).mInReach, c.inReach) << c.name;
    }
}

TEST_F(CMagnetTest, AHeldSpearsColumnIsSeventeenPixelsEachSide)
{
    // Sixteen and a half pixels away is in, exactly 17 is out. A held spear thus has a narrower
    // column than the 32 of an ordinary held stone.
    for (const auto& [x, focus] : {std::pair{416.5f, true}, std::pair{417.0f, false}, std::pair{383.5f, true},
                                   std::pair{383.0f, false}}) {
        mManager.mWaves.clear();
        delete mManager.mBallOnMachine;
        mManager.mBallOnMachine = new CBall(300, 500);
        mManager.mBallOnMachine->mImageID = 169;
        mManager.mBallOnMachine->mPowerUp = true;
        Chain({{x, 300}});
        mManager.UpdateMagnet();
        // The first update only puts on the spear's look, and the column's width follows from the
        // second.
        mManager.UpdateMagnet();
        EXPECT_EQ(Aim().mNrFocusBall != -1, focus) << x;
    }
}

TEST_F(CMagnetTest, PowerLooksByTheHeldStone)
{
    struct Case {
        int kind, mode;
    };
    // The look depends on the held image's id alone. An ordinary stone such as the red one gives
    // none.
    for (const Case c : {Case{169, CMagnet::kSpear}, Case{164, CMagnet::kFireball}, Case{180, CMagnet::kLightning},
                         Case{175, CMagnet::kColourCloud}, Case{kRed, CMagnet::kNoPower}}) {
        CMagnet aim;
        aim.SetPower(c.kind);
        EXPECT_EQ(aim.mPowerMode, c.mode) << c.kind;
    }
    CMagnet aim;
    aim.SetPower(180);
    EXPECT_FLOAT_EQ(aim.mLightningTimer, 3.5f);
    const int variant = aim.mLightningVariant;
    // Four ticks use up the 3.5 that were left, so a new bolt is chosen. It must differ from the
    // one before, or the change would not be seen.
    aim.UpdateF(4);
    EXPECT_NE(aim.mLightningVariant, variant);
    EXPECT_FLOAT_EQ(aim.mLightningTimer, 5.5f);

    aim.SetPower(169);
    aim.mSpearQuarters = 1;
    for (int tick = 0; tick < 40; ++tick)
        aim.UpdateF(1);
    // One quarter turn is asked for, and the angle has to come to rest on it instead of turning
    // on.
    EXPECT_FLOAT_EQ(aim.mSpearAngle, 1.570795f);
}

TEST_F(CMagnetTest, TheArrowsStepEveryEighthTickAndTheRainbowEveryTwelfthCel)
{
    CMagnet aim;
    for (int i = 0; i < 7; ++i)
        aim.Update();
    EXPECT_EQ(aim.mAnimFrame, 0);
    aim.Update();
    EXPECT_EQ(aim.mAnimFrame, 1);
    // Eight updates are done already, and 88 more complete 12 cels of 8 ticks. The cel returns to
    // 0 and the rainbow moves on by one.
    for (int i = 0; i < 8 * 11; ++i)
        aim.Update();
    EXPECT_EQ(aim.mAnimFrame, 0);
    EXPECT_EQ(aim.mRainbowPhase, 1);
    aim.mRainbowPhase = 5;
    // The counters are at the start of a cycle, so exactly 96 updates give one more step. The
    // phase wraps from 5 to 0.
    for (int i = 0; i < 8 * 12; ++i)
        aim.Update();
    EXPECT_EQ(aim.mRainbowPhase, 0);
}

// ---- Drawing ----

TEST_F(CMagnetTest, TheDownwardBeamFadesFromWhiteToTheFocusColourWithArrowsTurnedDown)
{
    Chain({{400, 300, kRed}});
    mManager.UpdateMagnet();
    // Only the calls of the draw under test should be on record, since the checks go by position
    // in the list.
    mCanvas.mCalls.clear();
    mManager.DrawMagnet(&mGraphics, false);
    // Bands: the faint white, the shown white at half alpha, then red.
    const std::vector<int> ids = mCanvas.Ids();
    ASSERT_GE(ids.size(), 3u);
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + 3), (std::vector<int>{90, 90, 85}));
    EXPECT_EQ(mCanvas.mCalls[0].mColor.mAlpha, 64);
    EXPECT_EQ(mCanvas.mCalls[1].mColor.mAlpha, 235 / 2);
    // The two colours share the alpha: white is shown at 235, drawn at half of it, and red gets
    // the remaining 255 - 235 = 20.
    EXPECT_EQ(mCanvas.mCalls[2].mColor.mAlpha, 20);
    const auto red = mCanvas.CallsOf(66);
    const auto glow = mCanvas.CallsOf(72);
    ASSERT_FALSE(red.empty());
    // Each coloured arrow tile has a glow tile, 59 + 13 = 72, drawn over it in mode 1.
    EXPECT_EQ(red.size(), glow.size());
    EXPECT_EQ(glow[0].mDrawMode, 1);
    // Two triangles of three corners, each corner with x, y, u and v. Index 3 is therefore the
    // first corner's v.
    ASSERT_EQ(red[0].mVertices.size(), 24u);
    EXPECT_FLOAT_EQ(red[0].mVertices[3], 1.0f);  // the tile's top shows the texture's bottom
    EXPECT_FALSE(mCanvas.CallsOf(71).empty());   // the white pass glows only
    EXPECT_FALSE(mGraphics.GetColorizeImages());
    EXPECT_EQ(mGraphics.GetDrawMode(), 0);

    // A crush stone in focus draws white only.
    mManager.mWaves.clear();
    Chain({{400, 300, kCrush}});
    // Focus and shown colour are now both white, so there is nothing to fade to and no coloured
    // picture may appear.
    Aim().mShownKind = -1;
    mManager.UpdateMagnet();
    mCanvas.mCalls.clear();
    mManager.DrawMagnet(&mGraphics, false);
    EXPECT_TRUE(mCanvas.CallsOf(66).empty());
    EXPECT_TRUE(mCanvas.CallsOf(55 + 26).empty());
}

TEST_F(CMagnetTest, TheUpwardBeamShowsTheHeldColourOrThePowerupLook)
{
    mManager.mBallOnMachine = new CBall();
    mManager.mBallOnMachine->mImageID = kRed;
    mManager.mBallOnMachine->mBallColor = kRed;
    mManager.UpdateMagnet();
    mCanvas.mCalls.clear();
    mManager.DrawMagnet(&mGraphics, true);
    EXPECT_EQ(mCanvas.Ids()[0], 83);
    EXPECT_EQ(mCanvas.Ids()[1], 78);  // the red aim
    ASSERT_FALSE(mCanvas.CallsOf(66).empty());
    // A first v of 0 puts the picture's top at the tile's top, the opposite of the downward beam.
    EXPECT_FLOAT_EQ(mCanvas.CallsOf(66)[0].mVertices[3], 0.0f);  // upright

    mManager.mBallOnMachine->mImageID = 164;
    mManager.mBallOnMachine->mPowerUp = true;
    mManager.UpdateMagnet();
    mCanvas.mCalls.clear();
    mManager.DrawMagnet(&mGraphics, true);
    // With a powerup held the colour's aim and arrows must both be gone, even though mBallColor is
    // still red.
    EXPECT_TRUE(mCanvas.CallsOf(78).empty());
    EXPECT_TRUE(mCanvas.CallsOf(66).empty());
    // Only the rotated draws of this picture are counted, as they are the ones that form the ring.
    std::size_t rotated = 0;
    for (const auto& call : mCanvas.CallsOf(186))
        rotated += call.mOp == "BltRotated";
    EXPECT_EQ(rotated, 10u);  // the ring of fireballs

    // Nothing held: no upward beam.
    delete mManager.mBallOnMachine;
    // DrawMagnet looks at this pointer, so it has to be null once the stone is deleted.
    mManager.mBallOnMachine = nullptr;
    mCanvas.mCalls.clear();
    mManager.DrawMagnet(&mGraphics, true);
    EXPECT_TRUE(mCanvas.mCalls.empty());
}

TEST_F(CMagnetTest, TheLevelPictureIsFramedByItsMirroredEdges)
{
    mManager.mLevel->mBackground = Talvo::GetImageById(484);
    mCanvas.mCalls.clear();
    mManager.DrawLevel(&mGraphics);
    const auto calls = mCanvas.CallsOf(484);
    // The picture itself comes first, at y 33, followed by eight pieces that surround it.
    ASSERT_EQ(calls.size(), 9u);
    EXPECT_FLOAT_EQ(calls[0].mY, 33);
    // The band above: mirrored up and down, ending where the picture starts.
    ASSERT_EQ(calls[1].mOp, "Triangles");
    // Indices 1 and 9 are the y of the first and third corner, so the band fills y -20 to 33.
    // Indices 3 and 11 are their v: the larger one on top means the picture is upside down there
    // and meets its own edge without a seam.
    EXPECT_FLOAT_EQ(calls[1].mVertices[1], -20);
    EXPECT_FLOAT_EQ(calls[1].mVertices[9], 33);
    EXPECT_GT(calls[1].mVertices[3], calls[1].mVertices[11]);
    EXPECT_EQ(mCanvas.CallsOf(303).size(), 40u);
    EXPECT_EQ(mCanvas.CallsOf(304).size(), 40u);
}

} // namespace
