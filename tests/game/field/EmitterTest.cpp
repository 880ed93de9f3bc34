/*
 * Checks the particle emitters of the play field by calling them on a real Board and reading what
 * they leave in its lists: mParticles for ordinary effects, mPathParticles for the path emitters,
 * and mBarSystems and mSmokeSystems for copies of loaded particle systems. Mostly the particles
 * are read right after emission, so positions and velocities are starting values. Expected numbers
 * depend on shared state the tests set first: the stub image sizes, the rand() seed, the pause
 * flag, and the resource folder the templates load from. Tests that emit more than once on the
 * same board either clear it with DeleteParticles or count on from the earlier particles.
 */
#include "game/field/Board.h"

#include "game/engine/CBall.h"
#include "game/engine/CLevel.h"
#include "game/engine/CManager.h"
#include "game/field/CSkullOfDoom.h"
#include "game/field/CUpperGuiBar.h"
#include "game/field/Emiter1.h"
#include "game/field/Particle.h"
#include "game/particles/psParticleSystem.h"
#include "PakLib/ResourceFolder.h"
#include "tests/support/GameFixture.h"
#include "tests/support/PsiFiles.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using Talvo::Particle;

/// A real play field's effects on stub images, rand() seeded by the fixture.
class EmitterTest : public TalvoTest::GameFixture {
protected:
    // The last argument of the longer Set calls is the cel count. Expectations further down rest
    // on it: a star's cel must be below 3, and a lightning bolt lives 4 + 3 updates.
    EmitterTest()
    {
        mImages.SetAll(32, 32);
        mImages.Set(134, 96, 32, 3);   // IMAGE_PARTICLE_STARDUST
        mImages.Set(173, 40, 100, 4);  // IMAGE_POWERUP_LIGHTNING
    }

    /// Particles made, by image id.
    std::map<int, int> CountByImage() const
    {
        std::map<int, int> counts;
        for (const Particle* p : mField.mParticles)
            counts[p->mImageId] += 1;
        return counts;
    }
    // Both ends of the id range count, so 115 to 119 covers five images.
    int CountImages(int from, int to) const
    {
        int n = 0;
        for (const Particle* p : mField.mParticles)
            n += p->mImageId >= from && p->mImageId <= to ? 1 : 0;
        return n;
    }

    Talvo::Board mField;
};

// The order in the list matters here: the dust and the two flash parts take indices 0 to 2, the
// four large rocks 3 to 6, and the smaller rocks the rest. Colour -1 gives the sandy tint checked
// on every rock.
TEST_F(EmitterTest, APlainStoneExplosionMakesDustFlashesAndThreeSizesOfRock)
{
    mField.EmitBallExlosion(300, 200, -1);
    const std::map<int, int> counts = CountByImage();
    EXPECT_EQ(counts.at(137), 1);  // one dust puff
    EXPECT_EQ(counts.at(132), 1);  // flash core
    EXPECT_EQ(counts.at(131), 1);  // flash
    const int rocks = CountImages(115, 119);
    const int total = static_cast<int>(mField.mParticles.size());
    // Nothing but the three opening particles may fall outside the rock images, which is why the
    // loop below can start at 3 and expect a Rock each time.
    EXPECT_EQ(total, 3 + rocks);
    // 4 rocks, then 10..14 small, then 30..34 very small.
    EXPECT_GE(rocks, 4 + 10 + 30);
    // With both random counts at their limits the rocks run from 44 to 52, so the whole explosion
    // holds 47 to 55 particles.
    EXPECT_LE(rocks, 4 + 14 + 34);
    for (size_t i = 3; i < mField.mParticles.size(); ++i) {
        EXPECT_NE(dynamic_cast<Talvo::Rock*>(mField.mParticles[i]), nullptr);
        EXPECT_EQ(mField.mParticles[i]->mTint, Talvo::Color(241, 184, 120));
    }
    for (size_t i = 3; i < 7; ++i) {
        EXPECT_EQ(mField.mParticles[i]->mImageId, 115);
        EXPECT_EQ(mField.mParticles[i]->mLife, 50);
    }
}

// The seed is set again before each explosion so both take the same run of random numbers, and the
// list is emptied between them so the second size counts one explosion only.
TEST_F(EmitterTest, UnderTheFixedSeedTheExplosionCountsRepeat)
{
    srand(TalvoTest::kGameTestSeed);
    mField.EmitBallExlosion(300, 200, 59);
    const size_t first = mField.mParticles.size();
    mField.DeleteParticles();
    srand(TalvoTest::kGameTestSeed);
    mField.EmitBallExlosion(300, 200, 59);
    EXPECT_EQ(mField.mParticles.size(), first);
    EXPECT_EQ(mField.mParticles.back()->mTint, Talvo::Color(255, 96, 88));
}

TEST_F(EmitterTest, FireAndStrikeExplosionsMakeTheirOwnRocksAndSparks)
{
    mField.EmitBallExlosion(300, 200, -2);
    EXPECT_EQ(CountImages(126, 130), 4 + 3);  // fire rocks
    EXPECT_EQ(CountByImage()[140], 3);        // fireball sparks
    for (const Particle* p : mField.mParticles)
        if (p->mImageId == 140) {
            EXPECT_EQ(p->mLife, 40);
            // Sparks start at a random age from 0 to 9 out of a life of 40, so they don't all end
            // together.
            EXPECT_GE(p->mAge, 0);
            EXPECT_LT(p->mAge, 10);
        }
    mField.DeleteParticles();
    mField.EmitBallExlosion(300, 200, -7);  // below -2 counts as strike
    // Ten strike rocks plus three other particles make the 13 counted on the next line.
    EXPECT_EQ(CountImages(121, 125), 4 + 3 + 3);
    EXPECT_EQ(mField.mParticles.size(), 3u + 10u);
}

// A requested count of 0 still yields one puff. With rocks switched on and a count of 2, the list
// reads puff, four rocks, puff: the rocks come once, after the first puff, not after each.
TEST_F(EmitterTest, DustMakesAtLeastOnePuffAndItsRocksFollowTheFirst)
{
    mField.EmitDust(100, 100, 1, 1, false, 0);
    EXPECT_EQ(mField.mParticles.size(), 1u);
    mField.DeleteParticles();
    mField.EmitDust(100, 100, 1, 1, true, 2);
    ASSERT_EQ(mField.mParticles.size(), 6u);
    EXPECT_EQ(mField.mParticles[0]->mImageId, 137);
    for (size_t i = 1; i < 5; ++i)
        EXPECT_EQ(mField.mParticles[i]->mImageId, 115);
    EXPECT_EQ(mField.mParticles[5]->mImageId, 137);
    const Particle* puff = mField.mParticles[0];
    EXPECT_NEAR(std::hypot(puff->mVelX, puff->mVelY), 0.2, 1e-4);
    // A puff starts 16 velocity steps out from the given point. At a speed of 0.2 that is 3.2
    // pixels, in the direction it will go on moving.
    EXPECT_NEAR(puff->mPosX, 100 + 16 * puff->mVelX, 1e-4);
    EXPECT_EQ(puff->mLife, 60);
    EXPECT_FLOAT_EQ(puff->mAngle, 90);
}

// One emitter call with its expected yields. The call runs twice on the same board, first running
// and then paused, so it must not depend on being the first.
struct CountCase {
    const char* name;
    std::function<void(Talvo::Board&)> emit;
    size_t count;
    size_t countPaused;  // what still comes while the board is paused
};

// A non-zero last number marks an emitter that the pause doesn't fully silence. The gem's star
// dust is the mixed case: two particles normally, one while paused. A new emitter needs a row here
// with both counts.
const CountCase kCounts[] = {
    {"Dust2", [](Talvo::Board& b) { b.EmitDust2(1, 1, 2, 1.5f); }, 1, 0},
    {"HidingCloud", [](Talvo::Board& b) { b.EmitHidingCloud(1, 1, 3, 0, 2); }, 18, 0},
    {"ColoredCloud", [](Talvo::Board& b) { b.EmitColoredCloud(1, 1, 4, 0, 2, 60); }, 80, 0},
    {"Glare", [](Talvo::Board& b) { b.EmitGlare(-200, -200, 10); }, 2, 2},
    {"Lightning", [](Talvo::Board& b) { b.EmitLightning(1, 1, 5); }, 1, 0},
    {"SpearParticles", [](Talvo::Board& b) { b.EmitSpearParticles(1, 1, 3, 10); }, 20, 0},
    {"StarCore", [](Talvo::Board& b) { b.EmitStarCore(1, 1, 3, 1, true); }, 1, 0},
    {"StarDust", [](Talvo::Board& b) { b.EmitStarDust(1, 1, 4, 0, 1.5f, false); }, 2, 0},
    {"StarDustOfAGem", [](Talvo::Board& b) { b.EmitStarDust(1, 1, 4, 0, 1, true, 223); }, 2, 1},
    {"RingOfFire", [](Talvo::Board& b) { b.EmitRingOfFire(1, 1, 2, 1, 30); }, 1, 0},
    {"FireParticles", [](Talvo::Board& b) { b.EmitFireParticles(1, 1, 3, 1); }, 2, 2},
    {"CloudParticles", [](Talvo::Board& b) { b.EmitCloudParticles(1, 1, 182, 4, 4); }, 4, 4},
    {"Flash1", [](Talvo::Board& b) { b.EmitFlash1(1, 1, 3, 0); }, 2, 0},
    {"MeteorDust", [](Talvo::Board& b) { b.EmitMeteorDust(1, 1, 3, 4); }, 4, 0},
    {"Rocks", [](Talvo::Board& b) { b.EmitRocks(1, 1, 1, 58); }, 4, 0},
    {"StrikeParticles", [](Talvo::Board& b) { b.EmitStrikeParticles(1, 1, true); }, 3, 3},
    {"SmallStrikeParticles", [](Talvo::Board& b) { b.EmitStrikeParticles(1, 1, false); }, 2, 2},
};

// Deriving from EmitterTest gives every row its own fixture and board, so a paused board from one
// row never reaches the next.
class EmitterCountTest : public EmitterTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(EmitterCountTest, EmitsItsCountAndOnlyThePauseExceptionsEmitWhilePaused)
{
    GetParam().emit(mField);
    EXPECT_EQ(mField.mParticles.size(), GetParam().count);
    // Without this the paused count would include the particles of the first call.
    mField.DeleteParticles();
    mField.mPaused = true;
    GetParam().emit(mField);
    EXPECT_EQ(mField.mParticles.size(), GetParam().countPaused);
}

// The row's name becomes part of the test name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Emitters, EmitterCountTest, ::testing::ValuesIn(kCounts),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(EmitterTest, EveryPausedExplosionPartAddsNothing)
{
    mField.mPaused = true;
    mField.EmitBallExlosion(100, 100, 59);
    // The path is null on purpose to this check: a paused board has to return before it reads any
    // path point.
    mField.EmitPusher(1, 1, 3, nullptr, 0, 0);
    EXPECT_TRUE(mField.mParticles.empty());
}

// Each glare is a pair, a smaller plain one and a larger additive one over it. An age of -1 is
// what marks them as not ageing towards their life of 100.
TEST_F(EmitterTest, GlaresAreImmortalAndTheSecondIsAdditive)
{
    mField.EmitGlare(5, 6, 10);
    ASSERT_EQ(mField.mParticles.size(), 2u);
    EXPECT_FLOAT_EQ(mField.mParticles[0]->mScale, 0.4f);
    EXPECT_FALSE(mField.mParticles[0]->mAdditive);
    EXPECT_FLOAT_EQ(mField.mParticles[1]->mScale, 0.7f);
    EXPECT_TRUE(mField.mParticles[1]->mAdditive);
    for (const Particle* p : mField.mParticles) {
        EXPECT_EQ(p->mAge, -1);
        EXPECT_EQ(p->mLife, 100);
    }
}

TEST_F(EmitterTest, TheLightningLivesItsCelCountPlusThree)
{
    mField.EmitLightning(10, 20, 5);
    ASSERT_EQ(mField.mParticles.size(), 1u);
    EXPECT_EQ(mField.mParticles[0]->mLife, 4 + 3);
}

// The points are spaced unevenly so the velocity reveals which two were used. Start index 5 looks
// ahead: x is 6 * (49 - 25) = 144. Index 6 looks back to 4: 6 * (36 - 16) = 120, where looking
// ahead would give 6 * (64 - 36) = 168. Either way the pusher points towards higher indices.
TEST_F(EmitterTest, ThePusherTakesItsDirectionForwardNearTheStartAndBackwardLater)
{
    std::vector<Talvo::TPoint<double>> points;
    for (int i = 0; i < 10; ++i)
        points.emplace_back(i * i, -i);
    mField.EmitPusher(1, 2, 3, points.data(), 5, 0.5f);  // indices 5 and 7
    mField.EmitPusher(1, 2, 3, points.data(), 6, 0.5f);  // indices 4 and 6
    ASSERT_EQ(mField.mParticles.size(), 2u);
    EXPECT_FLOAT_EQ(mField.mParticles[0]->mVelX, 6 * (49 - 25));
    EXPECT_FLOAT_EQ(mField.mParticles[0]->mVelY, 6 * -2);
    EXPECT_FLOAT_EQ(mField.mParticles[1]->mVelX, 6 * (36 - 16));
    const Particle* p = mField.mParticles[0];
    EXPECT_EQ(p->mCel, 21);
    EXPECT_EQ(p->mLife, 400);
    EXPECT_FLOAT_EQ(p->mScale, 2);
    EXPECT_FLOAT_EQ(p->mAngle, 0.5f);
}

TEST_F(EmitterTest, TheFlashScalesFromItsArgumentOrFromOneDraw)
{
    mField.EmitFlash1(1, 1, 3, 0.9f);
    mField.EmitFlash1(1, 1, 3, 0);
    ASSERT_EQ(mField.mParticles.size(), 4u);
    EXPECT_FLOAT_EQ(mField.mParticles[0]->mScale, 0.9f);
    EXPECT_FLOAT_EQ(mField.mParticles[1]->mScale, 0.9f);
    // A scale argument of 0 asks for a random size. One draw k of 0, 0.1, 0.2 or 0.3 is taken from
    // both parts, so k = 0.2 gives 0.25 and 0.55. Working k back from the first part and testing
    // it on the second shows that the draw is shared.
    const float k = 0.45f - mField.mParticles[2]->mScale;
    EXPECT_NEAR(0.75f - mField.mParticles[3]->mScale, k, 1e-6);
    EXPECT_TRUE(k == 0 || std::fabs(k - 0.1f) < 1e-6 || std::fabs(k - 0.2f) < 1e-6 || std::fabs(k - 0.3f) < 1e-6);
    EXPECT_EQ(mField.mParticles[2]->mImageId, 132);
    EXPECT_TRUE(mField.mParticles[3]->mAdditive);
}

// The core is added before its star, so index 0 is the tinted StardustCore with the long life and
// index 1 the short-lived star. Gem id 225 gives red.
TEST_F(EmitterTest, TheStarDustOfAGemTintsItsCore)
{
    mField.EmitStarDust(50, 60, 4, 0, 1, false, 225);
    ASSERT_EQ(mField.mParticles.size(), 2u);
    const auto* core = dynamic_cast<Talvo::StardustCore*>(mField.mParticles[0]);
    ASSERT_NE(core, nullptr);
    EXPECT_TRUE(core->mUseTint);
    EXPECT_EQ(core->mTint, Talvo::Color(255, 0, 0));
    EXPECT_EQ(core->mLife, 40);
    const Particle* star = mField.mParticles[1];
    EXPECT_EQ(star->mLife, 10);
    EXPECT_LT(star->mCel, 3);
    EXPECT_FLOAT_EQ(star->mPosX, 50);
}

TEST_F(EmitterTest, CloudParticlesTakeTheHeldStonesColour)
{
    // The colour is read from the stone on the machine, reached through the level manager, so the
    // whole chain has to exist before the call.
    mField.mLevelManager = new Talvo::CManager;
    mField.mLevelManager->mBallOnMachine = new Talvo::CBall;
    mField.mLevelManager->mBallOnMachine->SetBallColor(61);
    mField.EmitCloudParticles(100, 100, 182, 2, 3);
    ASSERT_EQ(mField.mParticles.size(), 3u);
    for (const Particle* p : mField.mParticles) {
        EXPECT_EQ(p->mTint, Talvo::Color(255, 236, 0));
        EXPECT_EQ(p->mImageId, 182);
    }
}

TEST_F(EmitterTest, TheBreathComesAtFortyASecondTintedByTheLand)
{
    mField.mLevelManager = new Talvo::CManager;  // with a level of its own
    mField.mLevelManager->mLevel->SetActualLevel(16);  // land 1
    Talvo::CSkullOfDoom skull;
    skull.SetPosXY(100, 200);
    mField.EmitWziew(&skull, 11);  // 0.11 s: 4.4 particles
    ASSERT_EQ(mField.mParticles.size(), 4u);
    // Four particles use up 0.10 of the 0.11 seconds. The accumulator holds the remaining time in
    // seconds, not a fraction of a particle.
    EXPECT_NEAR(skull.mBreathAccum, 0.01, 1e-6);
    for (const Particle* p : mField.mParticles) {
        EXPECT_EQ(p->mTint, Talvo::Color(182, 145, 38));
        // Relative to the skull at (100, 200), particles start 150 to 240 to the right and 20 to
        // 110 down, and head for a target 70 right and 75 down.
        EXPECT_GE(p->mPosX, 250);
        EXPECT_LE(p->mPosX, 340);
        EXPECT_GE(p->mPosY, 220);
        EXPECT_LE(p->mPosY, 310);
    }
    const auto* breath = dynamic_cast<const Talvo::WziewParticle*>(mField.mParticles[0]);
    ASSERT_NE(breath, nullptr);
    EXPECT_DOUBLE_EQ(breath->mTarget.mX, 170);
    EXPECT_DOUBLE_EQ(breath->mTarget.mY, 275);
    mField.EmitWziew(&skull, 1);  // 0.8 of a particle, kept for later
    EXPECT_EQ(mField.mParticles.size(), 4u);
    skull.mMirrored = true;
    mField.mLevelManager->mLevel->SetActualLevel(30);  // land 2: white
    // The kept 0.02 seconds plus 0.02 more make 0.04, or 1.6 particles, so exactly one is added.
    // Mirrored, it starts on the left of the skull's position.
    mField.EmitWziew(&skull, 2);
    ASSERT_EQ(mField.mParticles.size(), 5u);
    EXPECT_EQ(mField.mParticles[4]->mTint, Talvo::Color::White);
    EXPECT_LE(mField.mParticles[4]->mPosX, 100);
}

// --- The path emitter -----------------------------------------------------

TEST_F(EmitterTest, ThePathEmitterStartsOnAZeroLengthSegmentAndDropsTheRemainder)
{
    // The emitter writes into a list it is handed, and the test owns the particles in it, hence
    // the deletes at the end.
    std::vector<Particle*> list;
    Talvo::Emiter1 emitter(220, 1.8f, 1, 3, &list);
    // The first SetPos also sets the previous position, so the first segment has no length and
    // nothing is drawn in from the origin. The later SetPos(310, 400) keeps 300 as the previous x,
    // giving a real segment.
    emitter.SetPos(300, 400);
    EXPECT_DOUBLE_EQ(emitter.mPrevPos.mX, 300);
    emitter.SetAngle(0);
    emitter.mUpperLayer = true;
    emitter.UpdateF(1);  // 0.01 s at 220 per second: 2.2
    // Of the 2.2 due, two cores are made and the 0.2 is discarded, unlike the breath, which
    // carries its remainder over.
    EXPECT_FLOAT_EQ(emitter.mAccum, 0);
    int cores = 0;
    for (const Particle* p : list) {
        EXPECT_TRUE(p->mUpperLayer);
        EXPECT_NEAR(p->mPosY, 400, 1e-3);  // scattered only along the direction
        EXPECT_LE(std::fabs(p->mPosX - 300), 3.0f);
        if (p->mImageId == 135) {
            ++cores;
            EXPECT_GE(p->mLife, 5);
            EXPECT_LE(p->mLife, 14);
            EXPECT_GE(p->mScale, 0.8f);
            EXPECT_LE(p->mScale, 2.8f);
        } else {
            EXPECT_EQ(p->mImageId, 134);
            EXPECT_GE(p->mLife, 8);
            EXPECT_LE(p->mLife, 17);
        }
    }
    EXPECT_EQ(cores, 2);
    emitter.SetPos(310, 400);
    EXPECT_DOUBLE_EQ(emitter.mPrevPos.mX, 300);
    for (Particle* p : list)
        delete p;
}

TEST_F(EmitterTest, TheBoardsPathEmittersFeedItsPathList)
{
    ASSERT_NE(mField.mPathEmitter1, nullptr);
    EXPECT_EQ(mField.mPathEmitter1->mParticles, &mField.mPathParticles);
    EXPECT_FLOAT_EQ(mField.mPathEmitter2->mRate, 220);
    mField.mPathEmitter1->SetPos(10, 10);
    mField.mPathEmitter1->UpdateF(10);
    // Ten hundredths of a second at 220 per second give 22 cores, and the stars beside them can
    // only raise the number. The ordinary particle list must stay untouched.
    EXPECT_GE(mField.mPathParticles.size(), 22u);
    EXPECT_TRUE(mField.mParticles.empty());
}

// --- Particle-system copies -----------------------------------------------

class EmitterTemplateTest : public EmitterTest {
protected:
    // The folder has to be set before the templates are loaded, since loading looks there for the
    // two files. Both use the same record, whose direction of 1 is what the mirrored smoke turns
    // into -1.
    EmitterTemplateTest()
    {
        const std::string folder = TalvoTest::MakeTempDir("psi-templates");
        std::filesystem::create_directories(folder + "/Particles");
        TalvoTest::PsiRecord record;
        record.emission = 60;
        record.lifetime = 0.5f;
        record.direction = 1;
        TalvoTest::WriteFile(folder + "/Particles/SkullSmoke.psi", record.Bytes());
        TalvoTest::WriteFile(folder + "/Particles/FullBar.psi", record.Bytes());
        Talvo::SetResourceFolder(folder);
        mField.LoadParticleTemplates();
    }
    // The resource folder is shared by the whole process. Left set, it would let later tests find
    // templates that they expect to be absent.
    ~EmitterTemplateTest() override { Talvo::SetResourceFolder(""); }
};

TEST_F(EmitterTemplateTest, TheFullBarStartsTwelveCopiesAlongTheBar)
{
    ASSERT_NE(mField.mFullBarTemplate, nullptr);
    mField.EmitFullBar();
    ASSERT_EQ(mField.mBarSystems.size(), 12u);
    EXPECT_FLOAT_EQ(mField.mBarSystems.front()->location.x, 305);
    // Twelve copies leave eleven gaps: 305 + 11 * 17 = 492.
    EXPECT_FLOAT_EQ(mField.mBarSystems.back()->location.x, 492);
    EXPECT_FLOAT_EQ(mField.mBarSystems.back()->location.y, 14);
    EXPECT_FLOAT_EQ(mField.mBarSystems.back()->GetAge(), 0);
    EXPECT_FLOAT_EQ(mField.mFullBarTemplate->GetAge(), -2);  // the template stays stopped
}

TEST_F(EmitterTemplateTest, SkullSmokeMirrorsItsDirectionAndRunsUntilStoppedAndEmpty)
{
    mField.EmitSkullSmoke(100, 120, true);
    mField.EmitSkullSmoke(100, 120, false);
    ASSERT_EQ(mField.mSmokeSystems.size(), 2u);
    EXPECT_FLOAT_EQ(mField.mSmokeSystems[0]->info.direction, -1);
    EXPECT_FLOAT_EQ(mField.mSmokeSystems[1]->info.direction, 1);
    mField.mPaused = true;
    mField.EmitSkullSmoke(100, 120, false);
    EXPECT_EQ(mField.mSmokeSystems.size(), 2u);
    mField.mPaused = false;
    // Each step is a hundredth of a second, so the smoke should be gone after about 150. The limit
    // of 400 makes a system that never empties fail the check below instead of looping forever.
    for (int i = 0; i < 400 && !mField.mSmokeSystems.empty(); ++i)
        mField.UpdateParticles(1);
    EXPECT_TRUE(mField.mSmokeSystems.empty());  // 0.5 s of smoke, then its particles' 1 s
}

// Missing files leave the template pointers null, and both emitters must accept that quietly.
TEST_F(EmitterTest, WithoutTemplatesTheBarAndTheSmokeDoNothing)
{
    mField.LoadParticleTemplates();  // no resource folder: nothing loads
    EXPECT_EQ(mField.mFullBarTemplate, nullptr);
    mField.EmitFullBar();
    mField.EmitSkullSmoke(1, 1, false);
    EXPECT_TRUE(mField.mBarSystems.empty());
    EXPECT_TRUE(mField.mSmokeSystems.empty());
}

} // namespace

namespace {

TEST_F(EmitterTest, TheCatchBurstSendsTwoStarsEachWayInEighteenDirectionsAndNoneWhilePaused)
{
    mField.EmitBonusCatchEffect(100, 120, 3, 0.5f, 1.0f, false);
    ASSERT_EQ(mField.mParticles.size(), 36u);
    for (size_t i = 0; i < 36; ++i) {
        const Particle* star = mField.mParticles[i];
        // Integer division pairs the stars: 0 and 1 share a direction, 2 and 3 the next, 20
        // degrees on. The short 3.1415 has to match the emitter's value. With a fuller pi the last
        // directions would differ by about 0.0003, far beyond the tolerance of 0.00001.
        const double angle = static_cast<double>(i / 2) * 3.1415 / 9;
        EXPECT_EQ(star->mImageId, 134);
        EXPECT_EQ(star->mLife, 10);
        EXPECT_FLOAT_EQ(star->mGravity, 0.5f);
        EXPECT_NEAR(star->mVelX, 2 * std::cos(angle), 1e-5) << i;
        EXPECT_NEAR(star->mVelY, 2 * std::sin(angle), 1e-5) << i;
    }
    mField.DeleteParticles();
    mField.mPaused = true;
    mField.EmitBonusCatchEffect(100, 120, 3, 0, 1.0f, true);
    EXPECT_TRUE(mField.mParticles.empty());
}

TEST_F(EmitterTest, EachSkullMovesItsOwnFourGlaresAndNothingWithoutThem)
{
    // A leading dust puff shows that glares are counted from the first glare, not from the start
    // of the list.
    mField.EmitDust(10, 10, 1, 1.0f, false, 1);  // something before the glares
    const size_t before = mField.mParticles.size();
    for (int i = 0; i < 4; ++i)
        mField.EmitGlare(-200, -200, 10);  // two a call, four a path
    mField.PlaceSkullGlares(1, 300, 40);
    for (size_t i = 0; i < 8; ++i) {
        const Particle* glare = mField.mParticles[before + i];
        // Path 1 owns glares 4 to 7, but only the last two of the four take the position, so 6 and
        // 7 move while 4 and 5 stay at -200.
        const bool placed = i >= 6;
        EXPECT_FLOAT_EQ(glare->mPosX, placed ? 300.0f : -200.0f) << i;
        EXPECT_FLOAT_EQ(glare->mPosY, placed ? 40.0f : -200.0f) << i;
    }

    // One path's glares only: the second skull has none to move.
    mField.DeleteParticles();
    mField.EmitGlare(-200, -200, 10);
    mField.EmitGlare(-200, -200, 10);
    mField.PlaceSkullGlares(1, 300, 40);
    for (const Particle* glare : mField.mParticles)
        EXPECT_FLOAT_EQ(glare->mPosX, -200.0f);
    // For path 0 the same rule moves the third glare and leaves the second, as the two checks
    // below show.
    mField.PlaceSkullGlares(0, 50, 60);
    EXPECT_FLOAT_EQ(mField.mParticles[2]->mPosX, 50.0f);
    EXPECT_FLOAT_EQ(mField.mParticles[1]->mPosX, -200.0f);
}

TEST_F(EmitterTest, ACaughtProgressBoostFliesToTheEndOfTheBarsFill)
{
    // The stub's width of 200 sets the scale of the flight's end. The fill starts at x 300, so a
    // progress of 0.25 ends at 300 + 0.25 * 200 = 350.
    mImages.Set(43, 200, 16);  // IMAGE_GUI_PROGRESS_BAR
    mField.FlyProgressBoost(120, 400);
    ASSERT_EQ(mField.mFlyingAddBonuses.size(), 1u);
    const auto at = [](const Talvo::TPoint<double>& p) { return std::vector<double>{p.mX, p.mY}; };
    EXPECT_EQ(at(mField.mFlyingAddBonuses[0].mStart), (std::vector<double>{120, 400}));
    EXPECT_EQ(at(mField.mFlyingAddBonuses[0].mEnd), (std::vector<double>{300, 15})) << "no bar: the fill's start";

    mField.mUpperGuiBar = new Talvo::CUpperGuiBar(&mField);
    mField.mUpperGuiBar->mProgress = 0.25f;
    mField.FlyProgressBoost(120, 400);
    EXPECT_EQ(at(mField.mFlyingAddBonuses[1].mEnd), (std::vector<double>{350, 15}));
}

} // namespace
