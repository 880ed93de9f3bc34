/*
 * Tests particles on two levels: what a particle does itself when it is updated or drawn, and what
 * the board that owns the lists does with it. The board's pass moves each particle and, once its
 * step timer has passed its interval, ages it, turns its cel, emits trails and deletes it when it
 * is spent or outside the field. Most tests add a still particle through Add and count board
 * ticks; some use a real Board so that trails and deletions really happen. The table of kinds
 * checks alpha, draw mode and scale of one draw per case.
 */
#include "game/field/Particle.h"

#include "game/field/Board.h"
#include "game/particles/psParticleSystem.h"
#include "game/res/Res.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Talvo::Particle;

class ParticleTest : public TalvoTest::GameFixture {
protected:
    ParticleTest()
    {
        // The general size comes first and the sheets with several cels override it, because cel
        // wrapping and texture coordinates depend on the column count.
        mImages.SetAll(32, 32);
        mImages.Set(136, 64, 32, 2);   // IMAGE_PARTICLE_GLARE: two cels
        mImages.Set(134, 96, 32, 3);   // IMAGE_PARTICLE_STARDUST
        mImages.Set(173, 40, 100, 4);  // IMAGE_POWERUP_LIGHTNING: cels 10 wide
        mImages.Set(51, 480, 32, 15);  // IMAGE_SPYCHACZ
    }
    // Tests put raw pointers into the board's lists and delete none of them, so what is left at
    // the end is handed to the board here.
    ~ParticleTest() override { mBoard.DeleteParticles(); }

    /// A still particle of image `id` that steps every tick.
    Particle* Add(float x, float y, int id, int life, float interval = 0.5f)
    {
        auto* p = new Particle(x, y, 0, 0, interval, id, 1, 0);
        p->mLife = life;
        mBoard.mParticles.push_back(p);
        return p;
    }
};

TEST_F(ParticleTest, ConstructorGivesItsDefaultsAndTheSmokeLife)
{
    // Eight different arguments are passed, but life stays 0: the base class gives a life only for
    // some images, such as 137 below with 60.
    const Particle plain(1, 2, 3, 4, 5, 120, 0.5f, 0.25f);
    EXPECT_EQ(plain.mLife, 0);
    EXPECT_EQ(plain.mAge, 0);
    EXPECT_EQ(plain.mImage, Talvo::GetImageById(120));
    EXPECT_FALSE(plain.mAdditive);
    EXPECT_EQ(plain.mTint, Talvo::Color(0, 0, 0, 255));
    EXPECT_EQ(Particle(0, 0, 0, 0, 1, 137, 1, 0).mLife, 60);
    EXPECT_EQ(Talvo::StrikeFlash(0, 0, 0, 0, 1, 181, 1, 0).mLife, 5);
    EXPECT_EQ(Talvo::Flash(0, 0, 0, 0, 1, 131, 1, 0).mLife, 10);
    const Talvo::Rock rock(0, 0, 0, 0, 1, 115, 1, 0);
    EXPECT_EQ(rock.mLife, 50);
    // The spin is picked from three values, so the test accepts each of them; exact float
    // comparison works because the same literals are assigned.
    EXPECT_TRUE(rock.mSpin == 0.2f || rock.mSpin == 0.3f || rock.mSpin == 0.4f) << rock.mSpin;
    const Talvo::PusherP pusher(0, 0, 0, 0, 1, 51, 2, 0);
    EXPECT_EQ(pusher.mAge, 12);
    EXPECT_FLOAT_EQ(pusher.mSpin, 0.2f);
    EXPECT_GE(pusher.mTurnMode, 0);
    EXPECT_LE(pusher.mTurnMode, 2);
}

TEST_F(ParticleTest, BaseUpdateMovesAppliesGravityOnlyInAStepFrameAndFoldsTheSpin)
{
    // The angle starts at 359.5 so that one spin of 0.75 passes 360, and the interval of 1.5 puts
    // the first step on the second tick.
    Particle p(10, 20, 1, -2, 1.5f, 115, 1, 359.5f);
    p.mGravity = 0.5f;
    p.mSpin = 0.75f;
    p.UpdateParticle(1);  // timer 1: no step due, no gravity
    EXPECT_FLOAT_EQ(p.mPosX, 11);
    EXPECT_FLOAT_EQ(p.mPosY, 18);
    EXPECT_FLOAT_EQ(p.mVelY, -2);
    EXPECT_FLOAT_EQ(p.mAngle, 0);  // 360.25 folds to its integer part mod 360
    p.UpdateParticle(1);  // timer 2 > 1.5: gravity
    EXPECT_FLOAT_EQ(p.mVelY, -1.5f);
    EXPECT_FLOAT_EQ(p.mAngle, 0.75f);

    Particle negative(0, 0, 0, 0, 1, 115, 1, 0);
    // A negative spin must leave the angle as it is and not turn the particle backwards.
    negative.mSpin = -1;  // spin applies only when positive
    negative.UpdateParticle(1);
    EXPECT_FLOAT_EQ(negative.mAngle, 0);
}

TEST_F(ParticleTest, SetColorTintsByStoneColourAndOnlyTheLastRowTouchesAlpha)
{
    struct Case {
        int id;
        Talvo::Color expected;
    };
    const Case cases[] = {
        {58, {102, 176, 255, 7}}, {59, {255, 96, 88, 7}},  {60, {92, 255, 74, 7}},    {61, {255, 236, 0, 7}},
        {62, {201, 201, 201, 7}}, {63, {190, 135, 191, 7}}, {-1, {241, 184, 120, 7}}, {0, {0, 150, 255, 7}},
        {64, {255, 255, 255, 255}}, {-3, {255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        Particle p(0, 0, 0, 0, 1, 115, 1, 0);
        // An alpha of 7 serves as a marker: rows that set only red, green and blue keep it, while
        // ids without a colour of their own (64 and -3) give full white with alpha 255.
        p.mTint.mAlpha = 7;
        p.SetColor(c.id);
        EXPECT_EQ(p.mTint, c.expected) << c.id;
    }
}

// --- The owner rule -------------------------------------------------------

TEST_F(ParticleTest, AParticleWhoseStepNeverFallsDueNeverAgesAndAnImmortalOneStays)
{
    // Fifty ticks bring the timer to 50, far below 1000, so even a life of 1 is not used up.
    Particle* never = Add(100, 100, 115, 1, 1000);
    Particle* immortal = Add(100, 100, 115, 1);
    // An age of -1 marks a particle as immortal, and the pass must leave that value alone or it
    // would start to age.
    immortal->mAge = -1;
    immortal->mPosX = 900;  // immortals skip the bounds test too
    for (int i = 0; i < 50; ++i)
        mBoard.UpdateParticles(1);
    ASSERT_EQ(mBoard.mParticles.size(), 2u);
    EXPECT_EQ(never->mAge, 0);
    EXPECT_EQ(immortal->mAge, -1);
}

TEST_F(ParticleTest, LeavingTheFieldDeletesAtTheNextStepAndTheEdgesAreInside)
{
    // It moves to 801 on the first tick with the timer at 1, and to 801.5 on the second with the
    // timer at 2, past 1.5. The bounds are tested only in a step, so it outlives its first tick
    // outside.
    Particle* leaving = Add(800.5f, 100, 115, 100, 1.5f);
    leaving->mVelX = 0.5f;
    Add(800, 600, 115, 100, 0.5f);  // exactly on the edges: inside
    Add(0, 0, 115, 100, 0.5f);
    mBoard.UpdateParticles(1);  // leaving is at 801, but no step yet
    EXPECT_EQ(mBoard.mParticles.size(), 3u);
    mBoard.UpdateParticles(1);  // its step: deleted
    ASSERT_EQ(mBoard.mParticles.size(), 2u);
    // The particle at y = 600 has moved up to index 0, which shows that the order is kept.
    EXPECT_FLOAT_EQ(mBoard.mParticles[0]->mPosY, 600);
}

TEST_F(ParticleTest, ConsecutiveDeathsAreAllDeletedAndTheSurvivorsKeepTheirOrder)
{
    // A mass death among survivors: every even index dies at its first step.
    std::vector<Particle*> survivors;
    // The modulo keeps y between 0 and 499, inside the field, so the life is the only reason to
    // die. A life of 1 ends at the first step, as the age reaches 1.
    for (int i = 0; i < 1000; ++i) {
        Particle* p = Add(10, static_cast<float>(i % 500), 115, i % 2 == 0 ? 1 : 100);
        if (i % 2 == 1)
            survivors.push_back(p);
    }
    Add(10, 10, 115, 1);
    Add(10, 10, 115, 1);  // two dying in a row at the end
    mBoard.UpdateParticles(1);
    // Comparing the pointers checks both that no neighbour of a deleted particle is skipped and
    // that the order holds.
    EXPECT_EQ(mBoard.mParticles, survivors);
    for (Particle* p : survivors)
        EXPECT_EQ(p->mAge, 1);
}

TEST_F(ParticleTest, AStepAdvancesTheCelAndWrapsAtTheColumnCount)
{
    Particle* p = Add(10, 10, 134, 100);  // three cels
    std::vector<int> cels;
    for (int i = 0; i < 4; ++i) {
        mBoard.UpdateParticles(1);
        cels.push_back(p->mCel);
    }
    EXPECT_EQ(cels, (std::vector<int>{1, 2, 0, 1}));
    // The step clears the timer, so the next one needs a full interval again.
    EXPECT_EQ(p->mStepTimer, 0);
}

TEST_F(ParticleTest, FireRocksTrailSmokeEveryFifthAgeAndStrikeRocksTrailFlashes)
{
    // The three particles have no velocity, so each trail must name the starting position. Fifteen
    // steps pass ages 5, 10 and 15, hence three calls; the coordinates of the strike rock must
    // keep their fractions.
    Add(100, 200, 127, 100, 0.5f);  // IMAGE_PARTICLE_FIRE2
    Add(100, 200, 126, 100, 0.5f);  // IMAGE_PARTICLE_FIRE1: no trail
    Add(50.75f, 60.5f, 121, 100, 0.5f);  // IMAGE_PARTICLE_STRIKE_ROCK1
    for (int i = 0; i < 15; ++i)
        mBoard.UpdateParticles(1);
    EXPECT_EQ(mBoard.CallsOf("EmitDust2"), (std::vector<std::string>(3, "EmitDust2 100,200,2,1.5")));
    EXPECT_EQ(mBoard.CallsOf("EmitStrikeParticles"),
              (std::vector<std::string>(3, "EmitStrikeParticles 50.75,60.5,0")));
}

TEST_F(ParticleTest, ParticlesAppendedDuringAPassAreUpdatedInThatPass)
{
    Talvo::Board field;  // the real trail: strike flashes join the list
    auto* rock = new Particle(100, 100, 0, 0, 0.5f, 121, 1, 0);
    rock->mLife = 100;
    // Starting at 4 puts the rock one step before a trail, so a single pass both adds the flashes
    // and has to visit them.
    rock->mAge = 4;  // its next step makes age 5
    field.mParticles.push_back(rock);
    field.UpdateParticles(1);
    ASSERT_EQ(field.mParticles.size(), 3u);
    EXPECT_EQ(field.mParticles[0], rock);
    // The list is a std::vector and an append can reallocate it, so the pass must not hold an
    // iterator across one. A timer of 1 on both flashes proves that they were reached in the same
    // pass.
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(field.mParticles[i]->mImageId, 181);
        EXPECT_FLOAT_EQ(field.mParticles[i]->mStepTimer, 1);  // updated once, interval 2: no step yet
    }
}

TEST_F(ParticleTest, PathParticlesFollowTheRuleWithoutTrails)
{
    auto* p = new Particle(100, 200, 0, 0, 0.5f, 127, 1, 0);
    // Image 127 would trail dust at age 5 in the main list. Five ticks reach that age and the
    // sixth uses up the life.
    p->mLife = 6;
    mBoard.mPathParticles.push_back(p);
    for (int i = 0; i < 5; ++i)
        mBoard.UpdateParticles(1);
    EXPECT_EQ(mBoard.mPathParticles.size(), 1u);
    EXPECT_TRUE(mBoard.CallsOf("EmitDust2").empty());
    mBoard.UpdateParticles(1);
    EXPECT_TRUE(mBoard.mPathParticles.empty());
}

TEST_F(ParticleTest, RemoveParticleDropsOnlyThatImageAndKeepsTheOrder)
{
    Particle* a = Add(1, 1, 115, 10);
    Add(1, 1, 136, 10);
    Particle* b = Add(1, 1, 137, 10);
    Add(1, 1, 136, 10);
    mBoard.RemoveParticle(136);
    EXPECT_EQ(mBoard.mParticles, (std::vector<Particle*>{a, b}));
    // A second call finds no such image and must change nothing.
    mBoard.RemoveParticle(136);
    EXPECT_EQ(mBoard.mParticles.size(), 2u);
}

TEST_F(ParticleTest, StoppedAndEmptyEmittersAreDeletedAndRunningOnesUpdatedOnce)
{
    auto* stopped = new PSys::psParticleSystem(nullptr, nullptr, 30, true);
    auto* running = new PSys::psParticleSystem(nullptr, nullptr, 0, true);
    // A lifetime of -1 lets the emitter run without end; its age then stays at -1 through the
    // update by 2 below.
    running->info.lifetime = -1;
    running->Fire();
    // The new emitters belong to the board's lists from here on, and the stopped one is gone after
    // the pass.
    mBoard.mSmokeSystems = {stopped, running};
    mBoard.mBarSystems = {new PSys::psParticleSystem(nullptr, nullptr, 30, true)};
    mBoard.UpdateParticles(2);
    EXPECT_EQ(mBoard.mSmokeSystems, (std::vector<PSys::psParticleSystem*>{running}));
    EXPECT_TRUE(mBoard.mBarSystems.empty());
    EXPECT_FLOAT_EQ(running->GetAge(), -1);
}

TEST_F(ParticleTest, DrawParticlesSetsEachModeAndPathDrawsPickTheirLayer)
{
    Particle* plain = Add(100, 100, 115, 10);
    Particle* bright = Add(100, 100, 116, 10);
    bright->mAdditive = true;
    auto* upper = new Particle(100, 100, 0, 0, 1, 117, 1, 0);
    upper->mLife = 10;
    upper->mUpperLayer = true;
    auto* lower = new Particle(100, 100, 0, 0, 1, 118, 1, 0);
    lower->mLife = 10;
    // Both path particles are in one list; asking for the upper layer must draw 117 and leave out
    // 118.
    mBoard.mPathParticles = {upper, lower};
    mBoard.DrawParticles(&mGraphics);
    mBoard.DrawPathParticles(&mGraphics, true);
    ASSERT_EQ(mCanvas.mCalls.size(), 3u);
    EXPECT_EQ(mCanvas.Ids(), (std::vector<int>{115, 116, 117}));
    EXPECT_EQ(mCanvas.mCalls[0].mDrawMode, 0);
    EXPECT_EQ(mCanvas.mCalls[1].mDrawMode, 1);
    // The additive particle is drawn in mode 1, so the mode must be set back or later drawing
    // would be additive too.
    EXPECT_EQ(mGraphics.GetDrawMode(), 0);
    (void)plain;
}

// --- What each kind draws -------------------------------------------------

struct KindCase {
    // The name becomes the test's name and selects the special colour checks at the end of the
    // test, so renaming CloudColor or SpearDust changes what is checked.
    const char* name;
    // A factory and not a particle, since the table is static and each test needs a fresh object
    // it may change.
    std::function<Particle*()> make;
    int age;
    int life;
    std::vector<int> alphas;  // one per draw
    int mode;                 // the draw mode of the draws; the owner's is 0
    float scaleAfter;         // < 0: unchanged
};

// The caller owns the particle that the returned function creates.
template <typename Kind>
std::function<Particle*()> Make(int id, float scale = 1)
{
    return [id, scale] { return new Kind(100, 100, 0, 0, 1, id, scale, 0); };
}

// Most alphas fall from a starting value with age / life: StrikeFlash at 2 of 5 gives 255 - 102 =
// 153. RingFire divides first, so 255 / 30 is cut to 8 and 255 - 7 × 8 = 199. Smoke climbs by 51
// and 0.3 of scale per age up to age 5, then fades over the 55 left: at 30, 255 - 115 = 140. The
// rock rows lie on both sides of the age where its second draw stops.
const KindCase kKinds[] = {
    {"Particle", Make<Particle>(137), 30, 60, {128}, 0, -1},
    {"StrikeFlash", Make<Talvo::StrikeFlash>(181), 2, 5, {153}, 0, -1},
    {"RingFireTakesTheIntegerPartFirst", Make<Talvo::RingFire>(141), 7, 30, {199}, 0, 1.4f},
    {"FireBallSparkFlickers", Make<Talvo::FireBallSpark>(140), 14, 40, {76}, 1, -1},
    {"SmokeRises", Make<Talvo::Smoke>(138), 3, 60, {153}, 0, 0.9f},
    {"SmokePeaks", Make<Talvo::Smoke>(138), 5, 60, {255}, 0, 1.5f},
    {"SmokeFades", Make<Talvo::Smoke>(138), 30, 60, {140}, 0, 1.5f - 0.5f / 55 * 25},
    {"MeteorSmoke", Make<Talvo::MeteorSmoke>(137), 15, 60, {192}, 0, 1.25f},
    {"StardustCore", Make<Talvo::StardustCore>(135), 10, 40, {93}, 1, -1},
    {"SpearDust", Make<Talvo::SpearDust>(142), 6, 30, {204}, 1, -1},
    {"Flash", Make<Talvo::Flash>(131), 3, 10, {122}, 0, -1},
    {"Stardust", Make<Talvo::Stardust>(134), 8, 40, {160}, 1, -1},
    {"RockDrawsTwiceWhileYoung", Make<Talvo::Rock>(115), 10, 50, {204, 70}, 0, -1},
    {"RockDrawsOnceLater", Make<Talvo::Rock>(115), 17, 50, {168}, 0, -1},
    {"CloudColor", Make<Talvo::CloudColor>(138, 2), 12, 60, {204}, 0, 1.4f},
};

class ParticleKindTest : public ParticleTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(ParticleKindTest, DrawsWithItsAlphaModeAndScale)
{
    const KindCase& c = GetParam();
    // This particle never joins a board's list, so the test itself must free it.
    std::unique_ptr<Particle> p(c.make());
    p->mAge = c.age;
    p->mLife = c.life;
    p->SetColor(59);
    const float scaleBefore = p->mScale;
    mGraphics.SetDrawMode(0);
    // An unlikely colour is set beforehand, so the checks at the end can tell a kind that restores
    // the caller's colour from one that leaves its own.
    mGraphics.SetColor(Talvo::Color(1, 2, 3, 4));
    p->DrawParticle(&mGraphics);
    ASSERT_EQ(mCanvas.mCalls.size(), c.alphas.size());
    for (size_t i = 0; i < c.alphas.size(); ++i) {
        EXPECT_EQ(mCanvas.mCalls[i].mColor.mAlpha, c.alphas[i]) << i;
        EXPECT_EQ(mCanvas.mCalls[i].mDrawMode, c.mode);
    }
    // Drawing itself may change the scale, which is why the value is compared after the draw.
    EXPECT_FLOAT_EQ(p->mScale, c.scaleAfter < 0 ? scaleBefore : c.scaleAfter);
    EXPECT_FALSE(mGraphics.GetColorizeImages());
    if (std::string(c.name) == "CloudColor")
        EXPECT_EQ(mGraphics.GetColor(), Talvo::Color(1, 2, 3, 4));  // restored whole
    else if (std::string(c.name) == "SpearDust")
        EXPECT_EQ(mGraphics.GetColor().mAlpha, c.alphas.back());
    else
        EXPECT_EQ(mGraphics.GetColor().mAlpha, 255);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ParticleKindTest, ::testing::ValuesIn(kKinds),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(ParticleTest, SmokeRampsOverItsFirstFiveAgesAndFadesToZero)
{
    std::vector<int> alphas;
    // Ages 0 to 5 give 51 more each. At 59 the fade has run 54 of 55 ages: 255 - 250 = 5, the last
    // value before the life of 60 ends.
    for (int age : {0, 1, 2, 3, 4, 5, 59}) {
        // A new smoke for every age, because a draw also writes the scale.
        Talvo::Smoke smoke(100, 100, 0, 0, 1, 138, 1, 0);
        smoke.mLife = 60;
        smoke.mAge = age;
        smoke.DrawParticle(&mGraphics);
        alphas.push_back(mCanvas.mCalls.back().mColor.mAlpha);
    }
    EXPECT_EQ(alphas, (std::vector<int>{0, 51, 102, 153, 204, 255, 5}));
}

TEST_F(ParticleTest, TintedKindsDrawInTheirTint)
{
    Talvo::Rock rock(100, 100, 0, 0, 1, 115, 1, 0);
    rock.mLife = 50;
    rock.SetColor(60);
    rock.DrawParticle(&mGraphics);
    EXPECT_EQ(mCanvas.mCalls[0].mColor, Talvo::Color(92, 255, 74, 255));
    Talvo::StardustCore core(100, 100, 0, 0, 1, 135, 1, 0);
    core.mLife = 40;
    core.mTint = Talvo::Color(0, 0, 255);
    core.DrawParticle(&mGraphics);
    // Index 2, because the young rock above drew twice and took calls 0 and 1. The alpha of 125
    // comes from the kind, not from the tint.
    EXPECT_EQ(mCanvas.mCalls[2].mColor, Talvo::Color(255, 255, 255, 125));  // without mUseTint: white
    core.mUseTint = true;
    core.DrawParticle(&mGraphics);
    EXPECT_EQ(mCanvas.mCalls[3].mColor, Talvo::Color(0, 0, 255, 125));
}

TEST_F(ParticleTest, TheQuadSpansTwiceItsHalfSideAndMapsTheWholeImage)
{
    Talvo::Flash flash(100, 50, 0, 0, 1, 131, 0.5f, 0);  // h = 0.5 × 32 = 16
    flash.mLife = 10;
    flash.DrawParticle(&mGraphics);
    ASSERT_EQ(mCanvas.mCalls.size(), 1u);
    // Six corners of two triangles, as x, y, u, v each. With h = 16 the corners run from 84 to 116
    // and from 34 to 66, except P3, which lies one pixel short in both directions.
    const std::vector<float> expected = {
        84, 34, 0, 0, 84, 66, 0, 1, 115, 65, 1, 1,  // P1 P2 P3
        115, 65, 1, 1, 116, 34, 1, 0, 84, 34, 0, 0,  // P3 P4 P1
    };
    ASSERT_EQ(mCanvas.mCalls[0].mVertices.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(mCanvas.mCalls[0].mVertices[i], expected[i], 1e-4) << i;
}

TEST_F(ParticleTest, GlareAndStardustDrawTheirCelAndResetAnOutOfRangeOne)
{
    Talvo::Glare glare(100, 100, 0, 0, 1, 136, 1, 0);
    glare.mCel = 1;
    glare.mAdditive = true;
    glare.DrawParticle(&mGraphics);
    EXPECT_FLOAT_EQ(mCanvas.mCalls[0].mVertices[2], 0.5f);  // u0 of cel 1 of 2
    EXPECT_EQ(mCanvas.mCalls[0].mDrawMode, 1);
    EXPECT_EQ(mCanvas.mCalls[0].mColor, Talvo::Color::White);  // not colourised
    // Cels 0 and 1 exist, so 2 is the first value out of range.
    glare.mCel = 2;
    glare.DrawParticle(&mGraphics);
    EXPECT_EQ(glare.mCel, 0);
}

TEST_F(ParticleTest, LightningStretchesItsCelFromTheTopDownToItsPosition)
{
    // It is given a velocity of 5 on both axes to show that its own update ignores it and only
    // advances the step timer.
    Talvo::Lightning bolt(200, 300, 5, 5, 1000, 173, 1, 0);
    bolt.mCel = 1;
    bolt.UpdateParticle(3);
    EXPECT_FLOAT_EQ(bolt.mPosX, 200);  // no motion
    EXPECT_FLOAT_EQ(bolt.mStepTimer, 3);
    bolt.DrawParticle(&mGraphics);
    ASSERT_EQ(mCanvas.mCalls.size(), 1u);
    // Cel 1 of 4 spans u from 0.25 to 0.5. The bottom lies at the bolt's y of 300 and the top at
    // 10, so a lower bolt is stretched and not moved.
    const std::vector<float> expected = {
        184, 10, 0.25f, 0, 226, 10, 0.5f, 0, 226, 300, 0.5f, 1,
        226, 300, 0.5f, 1, 184, 300, 0.25f, 1, 184, 10, 0.25f, 0,
    };
    EXPECT_EQ(mCanvas.mCalls[0].mVertices, expected);
    EXPECT_EQ(mCanvas.mCalls[0].mColor, Talvo::Color::White);
}

TEST_F(ParticleTest, ThePusherDrawsItsShadowThenACelForcedIntoTwelveToFourteen)
{
    Talvo::PusherP pusher(100, 100, 0, 0, 3, 51, 2, 0);
    // Cel 21 is beyond the 15 columns; the draw must bring it to 12, the start of the pusher's
    // range.
    pusher.mCel = 21;
    mGraphics.SetColorizeImages(true);
    pusher.DrawParticle(&mGraphics);
    EXPECT_EQ(pusher.mCel, 12);
    EXPECT_EQ(mCanvas.Ids(), (std::vector<int>{52, 51}));  // IMAGE_SPYCHACZ_SHADOW, IMAGE_SPYCHACZ
    // The turned mapping: the first corner is P3 at (u0, 0).
    EXPECT_FLOAT_EQ(mCanvas.mCalls[1].mVertices[2], 12.0f / 15);
    // The shadow comes first so that the pusher covers it. Its first corner is also the short one,
    // 100 + 32 - 1, shifted 20 to the right.
    EXPECT_FLOAT_EQ(mCanvas.mCalls[0].mVertices[0], 100 + 32 - 1 + 20);
    EXPECT_TRUE(mGraphics.GetColorizeImages());  // left as it was
}

TEST_F(ParticleTest, ThePusherWandersThenLoopsOnceInItsTurnMode)
{
    Talvo::PusherP pusher(100, 100, 1, 0, 3, 51, 2, 0);
    // The constructor may choose any of three modes, so the test fixes one that loops.
    pusher.mTurnMode = 1;
    pusher.UpdateParticle(1);
    EXPECT_FLOAT_EQ(pusher.mPosX, 101);  // the emitter's velocity until the first turn
    for (int i = 0; i < 3; ++i) {
        pusher.UpdateParticle(10.5f);  // each wander step counts one
        EXPECT_FLOAT_EQ(pusher.mWanderTimer, 0);
    }
    EXPECT_EQ(pusher.mWanderCount, 3);
    const float angle = pusher.mAngle;
    pusher.UpdateParticle(6);  // looping: turns by spin × dt
    EXPECT_FLOAT_EQ(pusher.mAngle, angle + 0.2f * 6);
    EXPECT_FLOAT_EQ(pusher.mVelX, 3 * std::sin(pusher.mAngle));
    // Each update turns 0.2 × 6 = 1.2 radians, so a full turn takes about six updates, one of them
    // done above. The limit of ten keeps a loop that does not end from hanging the test.
    for (int i = 0; i < 10 && pusher.mTurnMode != 0; ++i)
        pusher.UpdateParticle(6);
    EXPECT_EQ(pusher.mTurnMode, 0);  // a full turn ends the loop
    EXPECT_EQ(pusher.mWanderCount, 0);
}

TEST_F(ParticleTest, TheBreathFadesInFliesToItsTargetAndIsDeletedWhenSpent)
{
    Talvo::Board field;
    auto* breath = new Talvo::WziewParticle(100, 100, Talvo::TPoint<double>(100, 200));
    breath->mTint = Talvo::Color(190, 180, 130);
    field.mParticles.push_back(breath);
    // The velocity is only the direction to the target, of length 1; the distance covered comes
    // from mSpeed.
    EXPECT_FLOAT_EQ(breath->mVelX, 0);
    EXPECT_FLOAT_EQ(breath->mVelY, 1);
    EXPECT_EQ(breath->mLife, 10);
    field.DrawParticles(&mGraphics);
    const Talvo::Color drawn = mCanvas.mCalls[0].mColor;
    EXPECT_EQ(Talvo::Color(drawn.mRed, drawn.mGreen, drawn.mBlue), Talvo::Color(190, 180, 130));
    EXPECT_NEAR(drawn.mAlpha, 30, 1);  // r = 1: a quarter of 120
    // The speed is read before the update because the move uses the old value and the speed grows
    // afterwards.
    const float speed = breath->mSpeed;
    field.UpdateParticles(10);  // t = 0.1
    EXPECT_NEAR(breath->mPosY, 100 + speed * 0.1f, 1e-4);
    EXPECT_GT(breath->mSpeed, speed);
    // The pointer must not be used from here on, since the board deletes the breath when it is
    // spent.
    for (int i = 0; i < 20 && !field.mParticles.empty(); ++i)
        field.UpdateParticles(10);
    EXPECT_TRUE(field.mParticles.empty());
}

} // namespace
