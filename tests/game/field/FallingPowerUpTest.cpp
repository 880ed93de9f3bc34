/*
 * Exercises falling powerups and gems on a real play field, from the drop through the catch or
 * miss to the effect on score, launcher and sounds, plus their saved form. Most catch tests emit
 * an object, park it on the launcher, run one UpdatePowerUps tick and then read what the board,
 * the manager and the sound recorder hold. Parameter tables carry the rules that vary by kind, and
 * single tests cover state that builds up over several catches. Order matters because a powerup is
 * refused while another object falls or a powerup shot sits on the launcher, so loops clear both
 * before emitting again.
 */
#include "game/engine/CBall.h"
#include "game/engine/CPowerup.h"
#include "game/engine/CPteranodon.h"
#include "game/field/Board.h"

#include "tests/game/field/FieldFixture.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using TalvoTest::FieldFixture;
using namespace TalvoTest;

// Helpers shared by the tests below. They rely on the base fixture's launcher at (100, 500) and
// act on the same board and manager that the tests then inspect.
class FallingFixture : public FieldFixture {
protected:
    /// A level whose table always drops `kind` when asked.
    void TableOf(int kind)
    {
        Level().mPowerups.clear();
        Level().mPowerups.emplace_back(kind, 1.0f, 1000000);
        // A base chance of 1 takes the luck out of the random overload, so a missing drop can only
        // come from one of the blocking rules.
        Level().mPowerupProb = 1.0f;
    }

    /// Drops `kind` and parks it still on the launcher's catch line.
    Talvo::CPowerup* OnLauncher(int kind, float x = 140)
    {
        // The drop must be accepted here: on a refusal, back() would return an older object, or be
        // undefined on an empty list. The board therefore has to be unpaused, with nothing falling
        // and no powerup shot held.
        mField->EmitPowerUp(300, 300, kind);
        Talvo::CPowerup* object = mField->mPowerUps.back();
        object->SetPosXY(x, Launcher().mPosY);
        // Clearing the launch velocity and gravity keeps the object where it was put, so the
        // position a test sets is the one the next tick judges.
        object->mVelX = object->mVelY = object->mGravity = 0;
        return object;
    }

    // Runs a whole catch in one tick and checks that the object has left the list. ASSERT_TRUE
    // returns from this helper only, so a calling test carries on after a failure here.
    void Catch(int kind)
    {
        OnLauncher(kind);
        mField->UpdatePowerUps(1);
        ASSERT_TRUE(mField->mPowerUps.empty());
    }

    // Puts a plain stone of the given colour on the launcher. The pointer is overwritten without
    // deleting an earlier ball, so the launcher must be empty when this is called.
    void Hold(int colour)
    {
        mManager->mBallOnMachine = new Talvo::CBall();
        mManager->mBallOnMachine->SetBallColor(colour);
        // Written directly as well, so that mBallColor equals the argument exactly, including -1,
        // whatever SetBallColor does with it.
        mManager->mBallOnMachine->mBallColor = static_cast<int16_t>(colour);
    }
};

// --- Drop rules -------------------------------------------------------------

struct DropCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture and must reach
    // everything through these three arguments.
    void (*arrange)(FallingFixture&, Talvo::Board&, ScriptedManager&);
    int  kind;
    int  mode;
    bool drops;
};

const DropCase kDrops[] = {
    {"AnOpenFieldDrops", [](FallingFixture&, Talvo::Board&, ScriptedManager&) {}, 164, 0, true},
    {"NothingWhilePaused", [](FallingFixture&, Talvo::Board& b, ScriptedManager&) { b.mPaused = true; }, 164, 0,
     false},
    {"NothingWhileAnObjectFalls",
     [](FallingFixture&, Talvo::Board& b, ScriptedManager&) { b.mPowerUps.push_back(new Talvo::CDiamond()); }, 164,
     0, false},
    {"NothingWhileAPowerupShotIsHeld",
     [](FallingFixture&, Talvo::Board&, ScriptedManager& m) {
         m.mBallOnMachine = new Talvo::CBall();
         m.mBallOnMachine->mPowerUp = true;
     },
     164, 0, false},
    {"APlainHeldStoneDoesNotBlock",
     [](FallingFixture&, Talvo::Board&, ScriptedManager& m) { m.mBallOnMachine = new Talvo::CBall(); }, 164, 0,
     true},
    {"NothingWhileAPteranodonFlies",
     [](FallingFixture&, Talvo::Board&, ScriptedManager& m) {
         m.mPteranodon = new Talvo::CPteranodon(nullptr, nullptr, 0, 0, 0);  // only tested for null
     },
     164, 0, false},
    {"NothingDuringTheMeteorShower", [](FallingFixture&, Talvo::Board& b, ScriptedManager&) { b.mMeteorsActive = true; },
     164, 0, false},
    {"StopIsNeverDroppedInStrategy", [](FallingFixture&, Talvo::Board&, ScriptedManager&) {}, 165, 1, false},
    {"StopDropsInClassic", [](FallingFixture&, Talvo::Board&, ScriptedManager&) {}, 165, 0, true},
    {"StopDropsInSurvival", [](FallingFixture&, Talvo::Board&, ScriptedManager&) {}, 165, 2, true},
    {"OtherKindsDropInStrategy", [](FallingFixture&, Talvo::Board&, ScriptedManager&) {}, 168, 1, true},
};

class DropRuleTest : public FallingFixture, public ::testing::WithParamInterface<DropCase> {};

// Runs the same situation through both overloads of EmitPowerUp, first the one that draws from the
// level's table and then the one that is told the kind.
TEST_P(DropRuleTest, RandomAndGivenDropsFollowTheSameRules)
{
    const DropCase& c = GetParam();
    mManager->mGameMode = c.mode;
    c.arrange(*this, *mField, *mManager);
    // Taken after arrange, because one case adds a falling gem itself. That gem must not pass for
    // a drop, so the checks compare against this size and not against zero.
    const std::size_t before = mField->mPowerUps.size();

    TableOf(c.kind);
    mField->EmitPowerUp(300, 200);
    const bool randomDropped = mField->mPowerUps.size() > before;
    EXPECT_EQ(randomDropped, c.drops);
    EXPECT_EQ(mField->mPowerUpsDropped, c.drops ? 1 : 0);
    EXPECT_EQ(Sounds().Tagged(357).size(), c.drops ? 1u : 0u);
    if (randomDropped) {
        EXPECT_EQ(mField->mPowerUps.back()->mKind, c.kind);
        // Makes room for the second half: the first powerup would otherwise block the given drop,
        // and the total of 2 expected below would stay at 1.
        mField->DeletePowerUps();
    }

    mField->EmitPowerUp(300, 200, c.kind);
    EXPECT_EQ(mField->mPowerUps.size() > before, c.drops);
    EXPECT_EQ(mField->mPowerUpsDropped, c.drops ? 2 : 0);
}

// The generator turns the row's name into the test name. GoogleTest needs these to be unique and
// free of spaces and punctuation, which also holds for any row added later.
INSTANTIATE_TEST_SUITE_P(Board, DropRuleTest, ::testing::ValuesIn(kDrops),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(FallingFixture, KindMinusOneDropsNothing)
{
    mField->EmitPowerUp(300, 200, -1);
    EXPECT_TRUE(mField->mPowerUps.empty());
    EXPECT_EQ(mField->mPowerUpsDropped, 0);
}

// TableOf is not called here, so the random overload finds no entry to choose from. It has to
// return without a drop and without touching the counter.
TEST_F(FallingFixture, AnEmptyTableDropsNothing)
{
    mField->EmitPowerUp(300, 200);
    EXPECT_TRUE(mField->mPowerUps.empty());
    EXPECT_EQ(mField->mPowerUpsDropped, 0);
}

// With a base chance of -0.2 only the combo and chain chance is left: capped
// at 0.2 it never beats a draw in 0..1; uncapped (0.27) it would in about 7 %.
TEST_F(FallingFixture, TheComboAndChainChanceIsCappedAtOneFifth)
{
    TableOf(164);
    Level().mPowerupProb = -0.2f;
    mManager->mCombo = 12;
    // Combo 12 and chain 15 give the uncapped 0.27 at 0.01 per point. The cap cuts this to 0.2,
    // which the base of -0.2 cancels exactly.
    mManager->mChain = 15;
    for (int i = 0; i < 500; ++i)
        mField->EmitPowerUp(300, 200);
    EXPECT_EQ(mField->mPowerUpsDropped, 0);

    Level().mPowerupProb = -0.1f;  // leaves 0.1 of the capped chance
    int dropped = 0;
    for (int i = 0; i < 500; ++i) {
        mField->EmitPowerUp(300, 200);
        dropped += static_cast<int>(mField->mPowerUps.size());
        // Emptied every round, since a powerup left falling would refuse the later drops and would
        // also be added to the sum again.
        mField->DeletePowerUps();
    }
    // A chance of 0.1 over 500 tries gives about 50 drops. The limits are wide enough to absorb
    // the spread of a random count while still ruling out zero.
    EXPECT_GT(dropped, 20);
    EXPECT_LT(dropped, 90);
}

// Samples 200 launches, as the angle is random. Screen y grows downwards, so mVelY is negated
// before the angle is taken.
TEST_F(FallingFixture, APowerupLeavesUpwardsAtTwoAndAHalfPixelsATick)
{
    for (int i = 0; i < 200; ++i) {
        mField->EmitPowerUp(400, 300, 168);
        const Talvo::CPowerup* p = mField->mPowerUps.back();
        ASSERT_NEAR(std::hypot(p->mVelX, p->mVelY), 2.5, 1e-4);
        // The factor 3.1415 has to match the rounded pi of the launch code closely enough for the
        // whole-degree check below; the tolerances cover what remains.
        const double degrees = std::atan2(-p->mVelY, p->mVelX) * 180 / 3.1415;
        ASSERT_GE(degrees, 45 - 1e-3);
        ASSERT_LE(degrees, 134 + 1e-3);
        // Adding 1e-3 first keeps an angle just under a whole degree from failing: 89.9995 becomes
        // 90.0005 and leaves 0.0005, where the bare remainder would be 0.9995.
        ASSERT_NEAR(std::fmod(degrees + 1e-3, 1.0), 0, 2e-3);  // whole degrees
        // The object starts 16 ticks of travel away from the emit point. Launched straight up from
        // y 300, it begins at 300 - 16 * 2.5 = 260.
        ASSERT_FLOAT_EQ(p->mPosX, 400 + 16 * p->mVelX);
        ASSERT_FLOAT_EQ(p->mPosY, 300 + 16 * p->mVelY);
        mField->DeletePowerUps();
    }
}

// The one-at-a-time rule binds powerups only: EmitBonuses adds a gem beside the falling powerup.
// Both accepted objects play the drop sound, hence two instances, but only the powerup raises the
// drop counter.
TEST_F(FallingFixture, AGemJoinsAFallingPowerupWithoutCountingAsADrop)
{
    mField->EmitPowerUp(400, 300, 164);
    mField->EmitPowerUp(400, 300, 168);  // refused: one at a time
    mField->EmitBonuses(400, 300);
    ASSERT_EQ(mField->mPowerUps.size(), 2u);
    const Talvo::CPowerup* gem = mField->mPowerUps.back();
    EXPECT_NE(dynamic_cast<const Talvo::CDiamond*>(gem), nullptr);
    EXPECT_GE(gem->mKind, 222);
    EXPECT_LE(gem->mKind, 225);
    EXPECT_EQ(gem->GetAnimspeed(), 3);
    EXPECT_EQ(mField->mPowerUpsDropped, 1);
    EXPECT_EQ(Sounds().Tagged(357).size(), 2u);
}

TEST_F(FallingFixture, GemsLeaveFasterSidewaysAndStayOffTheRightEdge)
{
    mImages.Set(222, 58, 58);
    bool sawShift = false;
    for (int i = 0; i < 200; ++i) {
        mField->EmitBonuses(790, 300);
        const Talvo::CPowerup* g = mField->mPowerUps.back();
        // Gem speed follows an ellipse, 5 sideways and 3.5 upwards. Dividing each part by its own
        // factor recovers the launch angle, and the next two checks confirm that the velocity lies
        // on that ellipse.
        const double theta = std::atan2(-g->mVelY / 3.5, g->mVelX / 5);
        ASSERT_NEAR(g->mVelX, 5 * std::cos(theta), 1e-4);
        ASSERT_NEAR(g->mVelY, -3.5 * std::sin(theta), 1e-4);
        // The start is tested against the field width less the gem's width, 800 - 58 = 742. From x
        // 790 this is exceeded once mVelX is above -3, and the start then moves left by 58 before
        // the 16 ticks are added.
        const bool shifted = 790 + 16 * g->mVelX > 800 - 58;
        sawShift = sawShift || shifted;
        ASSERT_FLOAT_EQ(g->mPosX, (shifted ? 790 - 58 : 790) + 16 * g->mVelX);
        mField->DeletePowerUps();
    }
    // Proves that the shifted branch was really reached; without it the loop could pass on
    // unshifted starts alone.
    EXPECT_TRUE(sawShift);
    mField->mPaused = true;
    mField->EmitBonuses(400, 300);
    EXPECT_TRUE(mField->mPowerUps.empty());
}

// --- Classes by kind, and the saved records -----------------------------------

struct ClassCase { int kind; const std::type_info* type; };
const ClassCase kClasses[] = {
    {164, &typeid(Talvo::CPowerFireBall)}, {165, &typeid(Talvo::CPowerStop)},
    {166, &typeid(Talvo::CPowerMultiColor)}, {167, &typeid(Talvo::CPowerCrushBall)},
    {168, &typeid(Talvo::CPowerSpear)},    {170, &typeid(Talvo::CPowerCloud)},
    {171, &typeid(Talvo::CPowerStrike)},   {172, &typeid(Talvo::CPowerup)},
    {176, &typeid(Talvo::CPowerPtero)},    {222, &typeid(Talvo::CDiamond)},
    {225, &typeid(Talvo::CDiamond)},       {300, &typeid(Talvo::CPowerup)},
};

class FallingClassTest : public FallingFixture, public ::testing::WithParamInterface<ClassCase> {};

// Checks that the kind alone decides the class, both on a drop and on loading, by sending one
// object through a file into a second board.
TEST_P(FallingClassTest, EachKindIsBuiltAndReloadedAsItsClass)
{
    const ClassCase& c = GetParam();
    mField->EmitPowerUp(300, 200, c.kind);
    ASSERT_EQ(mField->mPowerUps.size(), 1u);
    Talvo::CPowerup* dropped = mField->mPowerUps.front();
    EXPECT_EQ(typeid(*dropped), *c.type);
    EXPECT_EQ(dropped->mKind, c.kind);
    // Fixed values replace the random launch velocity, and both are exact in binary, so the
    // reloaded numbers can be compared with known ones.
    dropped->mVelX = 1.25f;
    dropped->mVelY = -2.5f;

    const std::string path = MakeTempDir("falling-class") + "/falling.dat";
    {
        std::ofstream out(path, std::ios::binary);
        // The file is a 4-byte count followed by one fixed-size record per object, and both
        // directions return the bytes handled.
        EXPECT_EQ(mField->SavePowerUps(&out), 4 + Talvo::CPowerup::kRecordSize);
    }
    FieldBoard other;
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(other.LoadPowerUps(&in), 4 + Talvo::CPowerup::kRecordSize);
    ASSERT_EQ(other.mPowerUps.size(), 1u);
    const Talvo::CPowerup* loaded = other.mPowerUps.front();
    EXPECT_EQ(typeid(*loaded), *c.type);
    EXPECT_EQ(loaded->mKind, c.kind);
    EXPECT_FLOAT_EQ(loaded->mPosX, dropped->mPosX);
    EXPECT_FLOAT_EQ(loaded->mPosY, dropped->mPosY);
    EXPECT_FLOAT_EQ(loaded->mVelX, 1.25f);
    EXPECT_FLOAT_EQ(loaded->mVelY, -2.5f);
    // Restoring an object is not a drop, so the new board's counter stays at zero.
    EXPECT_EQ(other.mPowerUpsDropped, 0);
}

INSTANTIATE_TEST_SUITE_P(Board, FallingClassTest, ::testing::ValuesIn(kClasses),
                         [](const auto& i) { return "Kind" + std::to_string(i.param.kind); });

TEST_F(FallingFixture, AShortOrNegativeListLoadsWhatIsWholeAndReportsTheBytes)
{
    const std::string path = MakeTempDir("falling-short") + "/short.dat";
    mField->EmitPowerUp(300, 200, 170);
    {
        std::ofstream out(path, std::ios::binary);
        mField->SavePowerUps(&out);
    }
    // The count says 3 but one record follows.
    {
        // Opening for both reading and writing keeps the file's contents, so only the count is
        // replaced. An output-only stream would truncate the file and lose the record.
        std::fstream patch(path, std::ios::binary | std::ios::in | std::ios::out);
        // The count is stored with the low byte first, so these bytes read as 3.
        const char three[4] = {3, 0, 0, 0};
        patch.write(three, 4);
    }
    {
        FieldBoard other;
        std::ifstream in(path, std::ios::binary);
        EXPECT_EQ(other.LoadPowerUps(&in), 4 + Talvo::CPowerup::kRecordSize);
        EXPECT_EQ(other.mPowerUps.size(), 1u);
    }
    // A record cut short is not appended.
    ASSERT_TRUE(WriteFile(path, ReadFile(path).substr(0, 4 + 50)));
    {
        FieldBoard other;
        std::ifstream in(path, std::ios::binary);
        EXPECT_EQ(other.LoadPowerUps(&in), 4 + 50);
        EXPECT_TRUE(other.mPowerUps.empty());
    }
    // Four 0xff bytes are -1 as a signed 32-bit count. It must be treated as no records, not as a
    // huge number.
    ASSERT_TRUE(WriteFile(path, std::string(4, '\xff')));
    FieldBoard other;
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(other.LoadPowerUps(&in), 4);
    EXPECT_TRUE(other.mPowerUps.empty());
}

// --- Catch geometry ------------------------------------------------------------

// The launcher stands at (100, 500): a powerup's centre is 19 in, its radius 32;
// a gem's centre 29 in, its radius 20.
struct CatchCase { const char* name; bool gem; float x, y; bool caught; };
const CatchCase kCatches[] = {
    {"PowerupAtTheTopLine", false, 140, 469, true},
    {"PowerupJustAboveTheTopLine", false, 140, 468.9f, false},
    {"PowerupAtTheLeftReach", false, 54, 480, true},
    {"PowerupJustLeftOfIt", false, 53.9f, 480, false},
    {"PowerupAtTheRightReach", false, 228, 480, true},
    {"PowerupJustRightOfIt", false, 228.1f, 480, false},
    {"PowerupFarBelowTheTopStillCounts", false, 140, 590, true},
    {"GemAtTheTopLine", true, 140, 471, true},
    {"GemJustAboveTheTopLine", true, 140, 470.9f, false},
    {"GemAtTheLeftReach", true, 56, 480, true},
    {"GemJustLeftOfIt", true, 55.9f, 480, false},
    {"GemAtTheRightReach", true, 206, 480, true},
    {"GemJustRightOfIt", true, 206.1f, 480, false},
};

class CatchGeometryTest : public FallingFixture, public ::testing::WithParamInterface<CatchCase> {};

TEST_P(CatchGeometryTest, IsCaughtWhenItsCircleReachesTheLauncherBand)
{
    const CatchCase& c = GetParam();
    // The cast gives both branches a common type; pointers to two sibling classes cannot be mixed
    // in one conditional expression.
    Talvo::CPowerup* object = c.gem ? static_cast<Talvo::CPowerup*>(new Talvo::CDiamond(c.x, c.y, 0, 0, 222))
                                    : new Talvo::CPowerFireBall(c.x, c.y, 0, 0, 164);
    EXPECT_EQ(mField->Collides(object, &Launcher()), c.caught);
    // A missing launcher catches nothing, which the sparkle test depends on when it removes the
    // launcher.
    EXPECT_FALSE(mField->Collides(object, nullptr));
    delete object;
}

INSTANTIATE_TEST_SUITE_P(Board, CatchGeometryTest, ::testing::ValuesIn(kCatches),
                         [](const auto& i) { return std::string(i.param.name); });

// The field is 600 high, so 609.9 is kept and 610 is removed. A miss leaves no caption and does
// not count as caught.
TEST_F(FallingFixture, AnObjectIsMissedAtTenPixelsBelowTheField)
{
    Launcher().mPosX = 600;  // far from the objects' column
    OnLauncher(164, 100)->mPosY = 609.9f;
    mField->UpdatePowerUps(1);
    ASSERT_EQ(mField->mPowerUps.size(), 1u);
    mField->mPowerUps.front()->mPosY = 610;
    mField->UpdatePowerUps(1);
    EXPECT_TRUE(mField->mPowerUps.empty());
    EXPECT_TRUE(mField->mCaptions.empty());
    EXPECT_EQ(mField->mPowerUpsCaught, 0);
}

// With dt 1 a powerup (frame period 4) sparkles on its fifth tick, a gem
// (period 3) on its sixth.
TEST_F(FallingFixture, FallingObjectsSparkleWithTheirOwnStarDust)
{
    OnLauncher(164, 300)->mPosY = 100;
    // The gem has to come second: a powerup is refused while a gem falls, but a gem is accepted
    // beside a powerup.
    mField->EmitBonuses(300, 100);
    Talvo::CPowerup* gem = mField->mPowerUps.back();
    gem->SetPosXY(500, 100);
    gem->mVelX = gem->mVelY = gem->mGravity = 0;
    delete mManager->mMachine;
    mManager->mMachine = nullptr;  // no pull: the objects stand still
    // Six ticks are just enough for each object to sparkle once, the powerup first. The dust
    // appears 16 pixels right of and below the object's position, so (300, 100) gives 316,116, and
    // a gem's call also carries its kind.
    for (int i = 0; i < 6; ++i)
        mField->UpdatePowerUps(1);
    EXPECT_EQ(mField->CallsOf("EmitStarDust"),
              (std::vector<std::string>{"EmitStarDust 316,116,4,0,1,1",
                                        "EmitStarDust 516,116,4,0,1,1," + std::to_string(gem->mKind)}));
}

// --- What a catch does ------------------------------------------------------------

struct EffectCase {
    int         kind;
    const char* caption;
    int         sound;
    bool        counted;
    const char* call;  // a call the catch makes, or ""
};

const EffectCase kEffects[] = {
    {164, "Fireball", kBulletSound, true, ""},
    {165, "Stop", kStopSound, true, ""},
    {166, "MultiColor", kGemSound, true, ""},
    {167, "Meteor Shower", kArmagedonSound, true, "ActivateMeteors"},
    {168, "Spear", kSpearSound, true, ""},
    {170, "Color Cloud", kPaintSound, true, ""},
    {171, "Lightning", kBombSound, true, ""},
    {172, "Progress boost", kProgressSound, true, "FlyProgressBoost"},
    {176, "Pteranodon", kGemSound, true, "AddPteranodon 10"},
    {222, "750", kGemSound, false, ""},
    {223, "1000", kGemSound, false, ""},
    {224, "1250", kGemSound, false, ""},
    {225, "1500", kGemSound, false, ""},
};

class CatchEffectTest : public FallingFixture, public ::testing::WithParamInterface<EffectCase> {};

// Checks every visible result of one catch, including the ones that must stay untouched for this
// kind, such as the stop timer for anything but 165.
TEST_P(CatchEffectTest, ShowsItsCaptionPlaysItsSoundAndCounts)
{
    const EffectCase& c = GetParam();
    Catch(c.kind);
    ASSERT_EQ(mField->mCaptions.size(), 1u);
    const Talvo::ScoreCaption& caption = mField->mCaptions.front();
    EXPECT_EQ(caption.mText, c.caption);
    EXPECT_EQ(caption.mKind, 1);
    EXPECT_EQ(caption.mLife, 100);
    EXPECT_EQ(caption.mColor.mRed, 241);
    EXPECT_EQ(caption.mColor.mGreen, 184);
    EXPECT_EQ(caption.mColor.mBlue, 120);
    const auto sounds = Sounds().InstancesOf(static_cast<unsigned int>(c.sound));
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0]->mTag, c.sound);
    EXPECT_EQ(sounds[0]->mPlays, 1);
    EXPECT_TRUE(sounds[0]->mAutoRelease);
    EXPECT_EQ(sounds[0]->mPitch, 0);
    // The burst is centred 20 pixels in from the caption's corner. Converting to int cuts the
    // fraction off, as the recording board's text does.
    const std::string burst = "EmitBonusCatchEffect " + std::to_string(static_cast<int>(caption.mX + 20)) + "," +
                              std::to_string(static_cast<int>(caption.mY + 20)) + ",3,0,1,0";
    EXPECT_EQ(mField->CallsOf("EmitBonusCatchEffect"), std::vector<std::string>{burst});
    EXPECT_EQ(mField->mPowerUpsCaught, c.counted ? 1 : 0);
    const bool gem = c.kind >= 222;
    // Gem values rise by 250 per kind: 224 gives 750 + 250 * 2 = 1250 and adds one to mGems[2].
    // Powerups leave the score at zero.
    EXPECT_EQ(mManager->mStats.mScore, gem ? 750 + 250 * (c.kind - 222) : 0);
    for (int colour = 0; colour < 4; ++colour)
        EXPECT_EQ(mManager->mStats.mGems[colour], gem && colour == c.kind - 222 ? 1 : 0);
    EXPECT_EQ(mManager->mStopTimer, c.kind == 165 ? 360 : 0);
    const std::string call = c.call;
    if (call == "AddPteranodon 10") {
        // This call goes to the manager and not to the board, so it is looked up in another list,
        // which must hold nothing else.
        EXPECT_EQ(mManager->mCalls, std::vector<std::string>{call});
    } else if (!call.empty()) {
        EXPECT_EQ(mField->CallsOf(call).size(), 1u);
    }
    EXPECT_EQ(mField->mMeteorsActive, c.kind == 167);
    EXPECT_EQ(mField->mMeteors.size(), c.kind == 167 ? 5u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Board, CatchEffectTest, ::testing::ValuesIn(kEffects),
                         [](const auto& i) { return "Kind" + std::to_string(i.param.kind); });

// The expected call reads 150,500: the flight begins at the caught object's own x, not at the
// launcher's 100.
TEST_F(FallingFixture, AProgressBoostFliesFromWhereItWasCaught)
{
    OnLauncher(172, 150);
    mField->UpdatePowerUps(1);
    EXPECT_EQ(mField->CallsOf("FlyProgressBoost"),
              std::vector<std::string>{"FlyProgressBoost " + std::to_string(150) + "," +
                                       std::to_string(static_cast<int>(Launcher().mPosY))});
}

TEST_F(FallingFixture, AnUnknownKindIsRemovedSilently)
{
    OnLauncher(300);
    // Counted after the drop, so that only a sound made by the catch itself could change the
    // number.
    const std::size_t sounds = Sounds().mInstances.size();
    mField->UpdatePowerUps(1);
    EXPECT_TRUE(mField->mPowerUps.empty());
    EXPECT_TRUE(mField->mCaptions.empty());
    EXPECT_TRUE(mField->CallsOf("EmitBonusCatchEffect").empty());
    EXPECT_EQ(Sounds().mInstances.size(), sounds);
}

struct ShotCase {
    int   kind;
    int   image;
    int   colour;
    float rotateSpeed;
    float scale;
    float offsetX, offsetY;
    float animSpeed;
};

const ShotCase kShots[] = {
    {164, 164, 164, 0, 1.5f, -12, -23, 4},
    {166, 53, 53, 0, 1.0f, 0, 0, 5},
    {168, 169, 169, 7, 1.0f, -5, -6, 5},
    {170, 175, 60, 7, 2.0f, -16, -12, 5},  // takes the held stone's colour
    {171, 180, 180, 7, 0.5f, 0, 6, 1},
};

class LauncherShotTest : public FallingFixture, public ::testing::WithParamInterface<ShotCase> {};

// A caught shot takes the launcher's place, and the stone that was there goes to the back of the
// queue as the same object, neither deleted nor copied.
TEST_P(LauncherShotTest, SitsSeatedOnTheLauncherAndSendsTheHeldStoneToTheQueue)
{
    const ShotCase& c = GetParam();
    mImages.Set(c.image, 32, 32);
    Hold(60);
    Talvo::CBall* held = mManager->mBallOnMachine;
    mManager->mMachineQueue.push_back(new Talvo::CBall());
    // The spear state starts from unusual values so that a change is visible. Kind 168 adds 5
    // shots to the 2 present and resets the throws, the time and the timer flag; kind 171 sets the
    // shots to 1; the others leave 2.
    mManager->mSpearTimerOn = true;
    mManager->mSpearShots = 2;
    mManager->mSpearThrows = 5;
    mManager->mSpearTime = 1;
    Catch(c.kind);

    ASSERT_EQ(mManager->mMachineQueue.size(), 2u);
    EXPECT_EQ(mManager->mMachineQueue.back(), held);
    const Talvo::CBall* shot = mManager->mBallOnMachine;
    ASSERT_NE(shot, held);
    EXPECT_TRUE(shot->mPowerUp);
    EXPECT_EQ(shot->GetImageID(), c.image);
    EXPECT_EQ(shot->mImage, Talvo::GetImageById(c.image));
    EXPECT_EQ(shot->mBallColor, c.colour);
    EXPECT_FLOAT_EQ(shot->mRotateSpeed, c.rotateSpeed);
    EXPECT_FLOAT_EQ(shot->mScale, c.scale);
    EXPECT_FLOAT_EQ(shot->mDrawOffsetX, c.offsetX);
    EXPECT_FLOAT_EQ(shot->mDrawOffsetY, c.offsetY);
    EXPECT_FLOAT_EQ(shot->mAnimSpeed, c.animSpeed);
    EXPECT_FLOAT_EQ(shot->mPosX, 133.5f);
    EXPECT_FLOAT_EQ(shot->mPosY, 490);
    EXPECT_TRUE(Launcher().mHolding);
    EXPECT_FALSE(Launcher().mBallArriving);
    EXPECT_TRUE(Launcher().mBallSeated);
    if (c.kind == 168) {
        EXPECT_EQ(mManager->mSpearShots, 7);
        EXPECT_EQ(mManager->mSpearThrows, 0);
        EXPECT_FLOAT_EQ(mManager->mSpearTime, 4.2f);
        EXPECT_FALSE(mManager->mSpearTimerOn);
    } else if (c.kind == 171) {
        EXPECT_EQ(shot->mFrameCount, 10);
        EXPECT_EQ(mManager->mSpearShots, 1);
    } else {
        EXPECT_EQ(mManager->mSpearShots, 2);
    }

    // The shot blocks further random drops until it is used.
    TableOf(164);
    mField->EmitPowerUp(300, 200);
    EXPECT_TRUE(mField->mPowerUps.empty());
}

INSTANTIATE_TEST_SUITE_P(Board, LauncherShotTest, ::testing::ValuesIn(kShots),
                         [](const auto& i) { return "Kind" + std::to_string(i.param.kind); });

// Even rounds leave the launcher empty and odd ones hold colour -1. Both must fall back to the
// templates 61 to 63.
TEST_F(FallingFixture, AColourCloudWithoutAHeldColourTakesARandomTemplate)
{
    for (int i = 0; i < 3; ++i)
        Level().mBallTemplates[i].SetImageID(61 + i);
    Level().mActiveBalls = 3;
    std::vector<int> seen;
    for (int i = 0; i < 30; ++i) {
        if (i % 2 == 1)
            Hold(-1);  // the pusher's colour does not count
        Catch(170);
        seen.push_back(mManager->mBallOnMachine->mBallColor);
        delete mManager->mBallOnMachine;
        // The shot has to go before the next round, because a held powerup shot refuses the drop
        // that Catch makes.
        mManager->mBallOnMachine = nullptr;
    }
    for (int colour : seen) {
        EXPECT_GE(colour, 61);
        EXPECT_LE(colour, 63);
    }
    // Guards against a choice that sticks to the first template; the range check alone would
    // accept that.
    EXPECT_NE(std::count(seen.begin(), seen.end(), 61), 30);
}

TEST_F(FallingFixture, AfterTheLevelIsWonAPowerupOnlyShowsABlankCaption)
{
    mManager->mHasWaves = false;
    mManager->mProgress = 1.0;
    // Won means no chains left and a full progress bar. The stop powerup is then removed with the
    // gem sound in place of its own, and neither starts the timer nor counts as caught.
    Catch(165);
    ASSERT_EQ(mField->mCaptions.size(), 1u);
    EXPECT_EQ(mField->mCaptions.front().mText, " ");
    EXPECT_EQ(Sounds().InstancesOf(kGemSound).size(), 1u);
    EXPECT_TRUE(Sounds().InstancesOf(kStopSound).empty());
    EXPECT_EQ(mManager->mStopTimer, 0);
    EXPECT_EQ(mField->mPowerUpsCaught, 0);

    // Gems are exempt from this rule and still pay their score after the win.
    Catch(224);
    EXPECT_EQ(mManager->mStats.mScore, 1250);
    EXPECT_EQ(mManager->mStats.mGems[2], 1);
    EXPECT_EQ(mField->mCaptions.back().mText, "1250");

    // With chains left or the bar not full, the catch acts.
    mManager->mProgress = 0.99;
    Catch(165);
    EXPECT_EQ(mManager->mStopTimer, 360);
}

TEST_F(FallingFixture, DuringTheBonusRunEachGemPlaysHalfAStepHigherUpToTwelve)
{
    mField->mLevelEnd = true;
    const int n = 30;
    for (int i = 0; i < n; ++i)
        Catch(222 + i % 4);
    const auto sounds = Sounds().InstancesOf(kGemSound);
    ASSERT_EQ(sounds.size(), static_cast<std::size_t>(n));
    // Pitch is half a step per earlier gem, limited to 12. The 24th gem has 23 before it and gets
    // 11.5, the 25th reaches 12, and later ones stay there.
    const struct { int nth; double pitch; } kPitches[] = {
        {1, 0}, {2, 0.5}, {3, 1.0}, {10, 4.5}, {24, 11.5}, {25, 12}, {26, 12}, {30, 12},
    };
    for (const auto& p : kPitches)
        EXPECT_DOUBLE_EQ(sounds[static_cast<std::size_t>(p.nth - 1)]->mPitch, p.pitch) << "gem " << p.nth;
    EXPECT_EQ(mField->mBonusRunGemsCaught, n);
    EXPECT_EQ(mField->mPowerUpsCaught, 0);
    EXPECT_EQ(mManager->mStats.mGems[0] + mManager->mStats.mGems[1] + mManager->mStats.mGems[2] +
                  mManager->mStats.mGems[3],
              n);

    // Other sounds of the bonus run are not pitched.
    Catch(164);
    EXPECT_EQ(Sounds().InstancesOf(kBulletSound).front()->mPitch, 0);
}

TEST_F(FallingFixture, OutsideTheBonusRunGemsKeepTheirPitchAndCountOnlyInTheStatistics)
{
    for (int i = 0; i < 3; ++i)
        Catch(223);
    for (const auto* sound : Sounds().InstancesOf(kGemSound))
        EXPECT_EQ(sound->mPitch, 0);
    EXPECT_EQ(mField->mBonusRunGemsCaught, 0);
    EXPECT_EQ(mField->mGemCatchPitch, 0);
    EXPECT_EQ(mManager->mStats.mGems[1], 3);
    EXPECT_EQ(mManager->mStats.mScore, 3000);
}

// The sound system refuses to hand out an instance, and the catch must still show its caption and
// add its score.
TEST_F(FallingFixture, AMissingSoundOnlySkipsTheSound)
{
    Sounds().mRefuse = true;
    Catch(222);
    EXPECT_EQ(mField->mCaptions.size(), 1u);
    EXPECT_EQ(mManager->mStats.mScore, 750);
}

TEST_F(FallingFixture, TheDestructorDeletesWhatStillFalls)
{
    mField->EmitPowerUp(300, 200, 164);
    mField->EmitBonuses(300, 200);
    // The board also owns the manager and with it the level and launcher, so mManager, Level() and
    // Launcher() must not be used after this line.
    mField.reset();  // the sanitizer reports a leak otherwise
    SUCCEED();
}

} // namespace
