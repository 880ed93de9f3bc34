/*
 * Checks the particle code from the random generator, vectors and colours up to a whole
 * psParticleSystem. System tests mostly build a record in memory, write it to a temporary .psi
 * file and load it through the constructor, then drive Fire or FireAt, Update and Render and read
 * the public fields. Updates run in fixed steps of 1/30 second, which the expected counts and ages
 * are derived from. To test drawing, particles are placed by hand in an emitter with zero
 * emission.
 */
#include "game/particles/psParticleSystem.h"

#include "game/particles/psColor.h"
#include "game/particles/psRandom.h"
#include "game/particles/psVector.h"
#include "game/res/Res.h"
#include "tests/support/GameFixture.h"
#include "tests/support/PsiFiles.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

using PSys::psParticleSystem;
using TalvoTest::PsiRecord;
using TalvoTest::PsiTags;

// The state just before 0 in the generator's sequence.
constexpr int kSeedBeforeZero = -1586432447;

// A draw advances the state first and then scales a 16-bit number over 65535 into the range, so
// the numerators here pin the sequence itself: 54006 in 10 to 20 gives about 18.24.
TEST(psRandomTest, TheGeneratorFollowsItsSequence)
{
    PSys::Random_Seed(kSeedBeforeZero);
    EXPECT_FLOAT_EQ(PSys::Random_Float(0, 1), 0);
    EXPECT_EQ(PSys::Random_State(), 0u);
    EXPECT_FLOAT_EQ(PSys::Random_Float(0, 1), 38.0f / 65535);  // right after the state 0
    EXPECT_FLOAT_EQ(PSys::Random_Float(0, 1), 7719.0f / 65535);
    EXPECT_FLOAT_EQ(PSys::Random_Float(10, 20), 10 + 54006.0f / 65535 * 10);
    EXPECT_FLOAT_EQ(PSys::Random_Float(-2, 2), -2 + 2437.0f / 65535 * 4);
    PSys::Random_Seed(12345);
    EXPECT_FLOAT_EQ(PSys::Random_Float(0, 1), 40352.0f / 65535);
    EXPECT_FLOAT_EQ(PSys::Random_Float(0, 1), 19164.0f / 65535);
}

TEST(psVectorTest, TheFastInverseRootAndTheVectorOperations)
{
    EXPECT_NEAR(PSys::InvSqrt(4), 0.5f, 0.002f);
    EXPECT_NEAR(PSys::InvSqrt(100), 0.1f, 0.0002f);
    PSys::psVector v(3, 4);
    v.Normalize();
    EXPECT_NEAR(v.x, 0.6f, 0.002f);
    EXPECT_NEAR(v.y, 0.8f, 0.002f);
    // An exact 1/sqrt(0) would be infinity, and 0 times infinity is NaN; the zero vector has to
    // come through unchanged.
    PSys::psVector zero;
    zero.Normalize();
    EXPECT_FLOAT_EQ(zero.x, 0);  // no NaN for an emitter's own position
    EXPECT_FLOAT_EQ(PSys::psVector(0, 1).Angle(), std::atan2(1.0f, 0.0f));
    EXPECT_NEAR(PSys::psVector(1, 0).Angle(PSys::psVector(0, 5)), 1.5708f, 0.01f);
}

// The layout is alpha, red, green, blue from the top byte down. A channel is clamped to 0..1,
// multiplied by 255 and truncated: 0.5 gives 127.5 and so 0x7F, 0.2 gives 51, which is 0x33.
TEST(psColorTest, TheHardwareColourPacksEveryChannelAndCutsItsRange)
{
    EXPECT_EQ(PSys::psColor(1, 0.5f, 0, 1).GetHWColor(), 0xFFFF7F00u);
    EXPECT_EQ(PSys::psColor(-1, 0, 0.2f, 0).GetHWColor(), 0x00000033u);
    EXPECT_EQ(PSys::psColor(1.5f, 0, 0, 0.5f).GetHWColor(), 0x7FFF0000u);  // no carry into alpha
}

class psParticleSystemTest : public TalvoTest::GameFixture {
protected:
    psParticleSystemTest() : mFolder(TalvoTest::MakeTempDir("psi")) { mImages.Set(137, 32, 16); }

    // Each call overwrites the same file, so a test can load several systems in turn. The 30 is
    // the update rate in steps a second and becomes updateSpeed = 1/30.
    std::unique_ptr<psParticleSystem> Load(const std::string& bytes, bool extension = true)
    {
        const std::string path = mFolder + "/test.psi";
        TalvoTest::WriteFile(path, bytes);
        return std::make_unique<psParticleSystem>(path.c_str(), Talvo::IMAGE_PARTICLE_NEW_SMOKE, 30, extension);
    }

    /// A system that emits `emission` a second for `lifetime` seconds, its
    /// particles living `life` seconds, seeded.
    std::unique_ptr<psParticleSystem> Emitter(int emission, float lifetime, float life)
    {
        PsiRecord record;
        record.emission = emission;
        record.lifetime = lifetime;
        record.lifeMin = record.lifeMax = life;
        auto system = Load(record.Bytes());
        // Seeding comes after loading, so the draws made while running start from the same state
        // in each test.
        PSys::Random_Seed(777);
        return system;
    }

    std::string mFolder;
};

// A tag that follows a skipped one also proves that the skip consumed the right number of bytes: a
// miscounted name or unknown tag would garble the points and path behind it.
TEST_F(psParticleSystemTest, ARecordWithEveryTagLoadsStoppedAndEmpty)
{
    PsiRecord record;
    record.emission = 600;
    record.lifetime = 2.5f;
    record.direction = 0.25f;
    record.relative = true;
    record.speedMax = 3;
    record.colorEnd[3] = 0.125f;
    record.alphaVar = 0.75f;
    PsiTags tags;
    tags.Additive(true)
        .Location(12.5f, -4)
        .Name(std::string(5000, 'n'))  // skipped whole
        .Points(3, 3, {{0, 0}, {10, 0}, {0, 10}})
        .Raw("\x09")  // an unknown tag, skipped alone
        .Points(4, 2, {{1, 2}, {3, 4}})
        .Path(1.5f, 7);
    const auto system = Load(record.Bytes() + tags.Bytes());
    EXPECT_EQ(system->info.image, Talvo::IMAGE_PARTICLE_NEW_SMOKE);
    EXPECT_EQ(system->info.emission, 600);
    EXPECT_FLOAT_EQ(system->info.lifetime, 2.5f);
    EXPECT_FLOAT_EQ(system->info.direction, 0.25f);
    EXPECT_TRUE(system->info.relative);
    EXPECT_FLOAT_EQ(system->info.speedMax, 3);
    EXPECT_FLOAT_EQ(system->info.colorEnd.a, 0.125f);
    EXPECT_FLOAT_EQ(system->info.alphaVar, 0.75f);
    EXPECT_TRUE(system->additive);
    EXPECT_FLOAT_EQ(system->location.x, 12.5f);
    EXPECT_FLOAT_EQ(system->prevLocation.y, -4);
    EXPECT_TRUE(system->name.empty());
    ASSERT_EQ(system->clipPolygon.size(), 3u);
    EXPECT_EQ(system->clipPolygon[1].mX, 10);
    EXPECT_EQ(system->clipPolygon[2].mY, 10);
    ASSERT_EQ(system->pathPoints.size(), 2u);
    EXPECT_EQ(system->pathPoints[1].mX, 3);
    EXPECT_EQ(system->pathPoints[1].mY, 4);
    EXPECT_FLOAT_EQ(system->pathTime, 1.5f);
    EXPECT_EQ(system->pathMode, 7);
    // Age -2 means stopped; -1, used further down, means running without end.
    EXPECT_FLOAT_EQ(system->GetAge(), -2);
    EXPECT_EQ(system->GetParticlesAlive(), 0);
    EXPECT_FLOAT_EQ(system->updateSpeed, 1.0f / 30);

    const auto plain = Load(record.Bytes() + tags.Bytes(), false);  // tags not asked for
    EXPECT_FALSE(plain->additive);
    EXPECT_TRUE(plain->clipPolygon.empty());
}

TEST_F(psParticleSystemTest, ATruncatedRecordKeepsTheUnreadFieldsAtZero)
{
    PsiRecord record;
    record.emission = 5;
    record.tangentialMin = 2;
    record.tangentialMax = 3;
    // The cut falls two bytes into tangentialMax. A field counts only when all its bytes are
    // present, so this one stays 0 like those after it, while the image is still assigned.
    const auto system = Load(record.Bytes().substr(0, 62));
    EXPECT_EQ(system->info.emission, 5);
    EXPECT_FLOAT_EQ(system->info.tangentialMin, 2);
    EXPECT_FLOAT_EQ(system->info.tangentialMax, 0);  // only half of it was there
    EXPECT_FLOAT_EQ(system->info.sizeStart, 0);
    EXPECT_EQ(system->info.image, Talvo::IMAGE_PARTICLE_NEW_SMOKE);
}

// The count written in a point tag is independent of the points that follow, so a case can lie
// about it. An additive tag at the end serves as a probe: it is read only if parsing went on and
// was still aligned.
struct TagCase {
    const char* name;
    std::string tags;
    size_t clipPoints;
    bool additive;  // a later additive tag was read
};

// A count beyond the data keeps the whole points present and stops there, so the additive tag
// behind it is not read; a negative count stops at once; 0 is valid and parsing goes on.
const TagCase kTagCases[] = {
    {"LocationWithTooFewBytesIsIgnored", PsiTags().Raw("\x01\x00\x00\x80").Bytes(), 0, false},
    {"PointsCutShortKeepTheWholeOnes",
     PsiTags().Points(3, 3, {{1, 1}, {2, 2}}).Raw("\x05\x00").Bytes(), 2, false},
    {"AHugePointCountEndsTheList",
     PsiTags().Points(3, 0x7FFFFFFF, {{1, 1}}).Additive(true).Bytes(), 1, false},
    {"ANegativePointCountEndsTheList", PsiTags().Points(3, -1, {}).Additive(true).Bytes(), 0, false},
    {"ANegativeNameLengthEndsTheList", PsiTags().Raw("\x02").Int(-5).Additive(true).Bytes(), 0, false},
    {"ATooLongNameEndsTheList", PsiTags().Raw("\x02").Int(1000).Additive(true).Bytes(), 0, false},
    {"UnknownTagsAreSkippedOneByteEach", PsiTags().Raw("\x09\xff\x06").Additive(true).Bytes(), 0, true},
    {"AnAdditiveTagWithoutItsByteEnds", PsiTags().Raw(std::string(1, '\0')).Bytes(), 0, false},
    {"AZeroCountReadsNothing", PsiTags().Points(3, 0, {}).Additive(true).Bytes(), 0, true},
};

class psTagTest : public psParticleSystemTest, public ::testing::WithParamInterface<TagCase> {};

TEST_P(psTagTest, TruncatedAndHostileTagsEndSafely)
{
    const auto system = Load(PsiRecord().Bytes() + GetParam().tags);
    EXPECT_EQ(system->clipPolygon.size(), GetParam().clipPoints);
    EXPECT_EQ(system->additive, GetParam().additive);
    EXPECT_FLOAT_EQ(system->location.x, 0);
}

INSTANTIATE_TEST_SUITE_P(Tags, psTagTest, ::testing::ValuesIn(kTagCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(psParticleSystemTest, TheLastPathTagMayLackItsMode)
{
    // Five bytes are the tag and its four-byte time, leaving the mode out.
    const auto system = Load(PsiRecord().Bytes() + PsiTags().Path(2.5f, 9).Bytes().substr(0, 5));
    EXPECT_FLOAT_EQ(system->pathTime, 2.5f);
    EXPECT_EQ(system->pathMode, 0);
}

TEST_F(psParticleSystemTest, AMissingFileGivesAnEmitterThatNeverEmitsNorDraws)
{
    psParticleSystem system((mFolder + "/none.psi").c_str(), Talvo::IMAGE_PARTICLE_NEW_SMOKE, 30, true);
    EXPECT_EQ(system.info.image, nullptr);
    // Firing, updating and rendering must all cope with the null image that a missing file leaves
    // behind.
    system.FireAt(10, 10);
    for (int i = 0; i < 10; ++i)
        system.Update(0.05f);
    EXPECT_EQ(system.GetParticlesAlive(), 0);
    system.Render(&mGraphics);
    EXPECT_TRUE(mCanvas.mCalls.empty());
}

TEST_F(psParticleSystemTest, AnEndlessEmitterReportsAgeMinusOneAndNeverStops)
{
    auto system = Emitter(30, -1, 0.5f);
    system->Fire();
    EXPECT_FLOAT_EQ(system->GetAge(), -1);
    // At one step per update, 200 steps are more than six seconds, far beyond a particle's 0.5, so
    // those alive at the end were born along the way.
    for (int i = 0; i < 200; ++i)
        system->Update(0.04f);
    EXPECT_FLOAT_EQ(system->GetAge(), -1);
    EXPECT_GT(system->GetParticlesAlive(), 0);
}

TEST_F(psParticleSystemTest, OneStepOfSixHundredASecondBearsTwentyAndAFullEmitterNone)
{
    auto system = Emitter(600, 10, 5);
    system->FireAt(100, 100);
    system->Update(1.0f / 30);
    EXPECT_EQ(system->GetParticlesAlive(), 20);
    // Forcing the count to 500, the full capacity, brings slots into use that were never born; a
    // long terminal age keeps the update from expiring them and freeing room.
    for (PSys::psParticle& p : system->particles)
        p.terminalAge = 100;
    system->particlesAlive = 500;
    system->Update(1.0f / 30);
    EXPECT_EQ(system->GetParticlesAlive(), 500);
    system->particlesAlive = 0;
    system->Update(1.0f / 30);
    EXPECT_EQ(system->GetParticlesAlive(), 20);  // the lost 20 were not carried over
}

TEST_F(psParticleSystemTest, AnUpdateRunsAtMostOneFixedStepAndDropsTheRest)
{
    auto system = Emitter(0, 10, 1);
    system->Fire();
    // 0.1 holds three steps, but only one runs and the whole steps left over are discarded, so a
    // long pause cannot cause a burst of catch-up work.
    system->Update(0.1f);
    EXPECT_FLOAT_EQ(system->GetAge(), 1.0f / 30);
    EXPECT_LT(system->updateResidue, system->updateSpeed);
    const float age = system->GetAge();
    system->Update(1.0e9f);  // a huge time still costs one step
    EXPECT_FLOAT_EQ(system->GetAge(), age + 1.0f / 30);
    EXPECT_LT(system->updateResidue, system->updateSpeed);
}

TEST_F(psParticleSystemTest, AfterItsLifetimeItStopsAndItsParticlesLiveOut)
{
    auto system = Emitter(300, 0.1f, 0.2f);
    system->FireAt(50, 50);
    for (int i = 0; i < 3; ++i)
        system->Update(1.0f / 30);
    EXPECT_FLOAT_EQ(system->GetAge(), -2);
    const int alive = system->GetParticlesAlive();
    EXPECT_EQ(alive, 20);  // 10 in each of two steps; the third reached the lifetime
    // After six steps in all, the oldest particles have lived five since their birth, 5/30 =
    // 0.167, still under 0.2; the ten further steps below are ample to end them.
    for (int i = 0; i < 3; ++i)
        system->Update(1.0f / 30);
    EXPECT_EQ(system->GetParticlesAlive(), alive);
    for (int i = 0; i < 10; ++i)
        system->Update(1.0f / 30);
    EXPECT_EQ(system->GetParticlesAlive(), 0);
}

TEST_F(psParticleSystemTest, ANewParticleTakesItsValuesFromTheRecord)
{
    PsiRecord record;
    record.emission = 30;
    record.lifetime = 10;
    // With lowest and highest equal, the random draws can give only one value, which makes exact
    // checks possible.
    record.lifeMin = record.lifeMax = 2;
    record.speedMin = record.speedMax = 3;
    record.gravityMin = record.gravityMax = 6;
    record.sizeStart = 1;
    record.sizeEnd = 3;
    record.colorStart[0] = 0.5f;
    record.colorEnd[0] = 1;
    auto system = Load(record.Bytes());
    PSys::Random_Seed(99);
    system->FireAt(200, 300);
    system->Update(1.0f / 30);
    ASSERT_EQ(system->GetParticlesAlive(), 1);
    const PSys::psParticle& p = system->particles[0];
    EXPECT_FLOAT_EQ(p.terminalAge, 2);
    EXPECT_NEAR(p.velocity.x, 0, 1e-5);  // direction 0 points up
    EXPECT_FLOAT_EQ(p.velocity.y, -3);
    EXPECT_NEAR(p.location.x, 200, 2);
    EXPECT_NEAR(p.location.y, 300, 2);
    EXPECT_FLOAT_EQ(p.gravity, 6);
    EXPECT_FLOAT_EQ(p.size, 1);  // no variation
    // Deltas are change per second of life: (3 - 1) / 2 = 1 for size and (1 - 0.5) / 2 = 0.25 for
    // red.
    EXPECT_FLOAT_EQ(p.sizeDelta, 1);
    EXPECT_FLOAT_EQ(p.colorDelta.r, 0.25f);

    // A copy, since p refers to the slot that the next update changes. That update scales gravity
    // by the step, -3 + 6/30 = -2.8, and then adds the new velocity whole: speed is distance per
    // step, while gravity is change per second.
    const PSys::psVector before = p.location;
    system->Update(1.0f / 30);
    EXPECT_FLOAT_EQ(system->particles[0].velocity.y, -3 + 6.0f / 30);
    EXPECT_FLOAT_EQ(system->particles[0].location.y, before.y + system->particles[0].velocity.y);  // one step's worth
}

TEST_F(psParticleSystemTest, MoveToAndStopFollowTheEmittersState)
{
    auto system = Emitter(300, 10, 5);
    system->MoveTo(10, 20, false);  // stopped: no trail
    EXPECT_FLOAT_EQ(system->prevLocation.x, 10);
    system->Fire();
    system->Update(1.0f / 30);
    system->MoveTo(30, 20, false);  // running: from the old position
    EXPECT_FLOAT_EQ(system->prevLocation.x, 10);
    const float x = system->particles[0].location.x;
    // Moving the particles along shifts the previous location by the same 10, from 10 to 20, so no
    // trail is stretched across the jump.
    system->MoveTo(40, 20, true);
    EXPECT_FLOAT_EQ(system->particles[0].location.x, x + 10);
    EXPECT_FLOAT_EQ(system->prevLocation.x, 20);
    system->Stop(false);
    EXPECT_GT(system->GetParticlesAlive(), 0);
    system->Stop(true);
    EXPECT_EQ(system->GetParticlesAlive(), 0);
}

TEST_F(psParticleSystemTest, ACopyOwnsItsPointsAndItsParticles)
{
    const auto original = Load(PsiRecord().Bytes() + PsiTags().Points(3, 1, {{5, 5}}).Bytes());
    psParticleSystem copy(*original);
    copy.clipPolygon.emplace_back(1, 1);
    copy.info.direction = 2;
    EXPECT_EQ(original->clipPolygon.size(), 1u);
    EXPECT_FLOAT_EQ(original->info.direction, 0);
    EXPECT_EQ(copy.info.image, original->info.image);
}

TEST_F(psParticleSystemTest, AClipPolygonOfThreePointsDrawsOnlyTheParticlesInside)
{
    auto system = Emitter(0, -1, 5);
    system->particlesAlive = 3;
    // The third point added below makes the triangle (0,0), (50,0), (0,50): (10,10) lies within
    // its slope, as 10 + 10 < 50, while the other two are beyond it or left of it.
    system->particles[0].location = PSys::psVector(10, 10);  // inside
    system->particles[1].location = PSys::psVector(90, 90);  // outside
    system->particles[2].location = PSys::psVector(-5, 10);  // outside
    for (int i = 0; i < 3; ++i) {
        system->particles[i].size = 1;
        system->particles[i].color = PSys::psColor(1, 0, 0, 0.5f);
    }
    system->clipPolygon = {{0, 0}, {50, 0}};
    system->Render(&mGraphics);
    EXPECT_EQ(mCanvas.mCalls.size(), 3u);  // two points clip nothing
    EXPECT_EQ(mCanvas.mCalls[0].mColor, Talvo::Color(255, 0, 0, 127));
    mCanvas.mCalls.clear();
    system->clipPolygon.emplace_back(0, 50);
    system->Render(&mGraphics);
    EXPECT_EQ(mCanvas.mCalls.size(), 1u);
    EXPECT_EQ(system->clipPolygon.size(), 3u);  // the closing point was only borrowed
}

TEST_F(psParticleSystemTest, RenderSetsItsModeAndRestoresTheContext)
{
    auto system = Emitter(0, -1, 5);
    system->additive = true;
    system->particlesAlive = 1;
    system->particles[0].location = PSys::psVector(100, 100);
    // Size is a scale: the 32 by 16 image at 2 becomes 64 by 32, and centring it on (100, 100)
    // puts its corner at 100 - 32 = 68 and 100 - 16 = 84.
    system->particles[0].size = 2;
    system->particles[0].color = PSys::psColor(1, 1, 1, 1);
    // An unusual colour, so that resetting to a default would not pass for restoring it.
    mGraphics.SetColor(Talvo::Color(1, 2, 3, 4));
    system->Render(&mGraphics);
    ASSERT_EQ(mCanvas.mCalls.size(), 1u);
    EXPECT_EQ(mCanvas.mCalls[0].mDrawMode, 1);
    // Without 3-D an additive emitter stretches the image, unturned, centred.
    EXPECT_EQ(mCanvas.mCalls[0].mDest, Talvo::TRect<int>(68, 84, 64, 32));
    EXPECT_EQ(mGraphics.GetDrawMode(), 0);
    EXPECT_EQ(mGraphics.GetColor(), Talvo::Color(1, 2, 3, 4));
    EXPECT_FALSE(mGraphics.GetColorizeImages());
}

TEST_F(psParticleSystemTest, ParticlesOfADamagedFileOutsideAnyDrawableRangeAreSkipped)
{
    auto system = Emitter(0, -1, 5);
    system->particlesAlive = 2;
    // Converting a float this large to int is undefined in C++, so the particle must be rejected
    // before any conversion.
    system->particles[0].location = PSys::psVector(1e30f, 5);
    system->particles[1].location = PSys::psVector(5, 5);
    // Ordered comparisons with NaN are false, so a check that only looks for values outside the
    // range would let this one through.
    system->particles[1].size = NAN;
    system->Render(&mGraphics);
    EXPECT_TRUE(mCanvas.mCalls.empty());
}

} // namespace
