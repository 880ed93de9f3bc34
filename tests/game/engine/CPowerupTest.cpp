/*
 * These tests pin down the falling pickups: how each constructor fills the object, how the update
 * methods move it, how it is drawn and how it is saved and reloaded. The fixture registers stub
 * images before a test body runs, so sizes and cel counts are known numbers. Movement tests set
 * position and velocity, run an update and read the members back, while drawing tests read the
 * calls that the canvas recorded. The record tests write to a file named after the process and
 * read it back, and the reader must take the leading kind before it calls LoadPowerFromFile.
 */
#include "game/engine/CPowerup.h"

#include "game/res/Res.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using TalvoTest::GameFixture;

std::string TempPath(const char* name)
{
    // ctest runs each case in its own process, side by side: one file each.
    return (std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-" + name)).string();
}

class CPowerupTest : public GameFixture {
protected:
    CPowerupTest()
    {
        // The default comes first, then the strips that need several cels; 128 / 4 and 256 / 8
        // both give cels 32 pixels wide, so frame arithmetic is the same for either strip.
        mImages.SetAll(32, 32);
        mImages.Set(164, 128, 32, 4);
        mImages.Set(168, 256, 32, 8);
    }
};

TEST_F(CPowerupTest, AFallingObjectTakesItsKindsImage)
{
    const Talvo::CPowerup powerup(10, 20, 1, -2, 164);
    EXPECT_EQ(powerup.GetImageID(), 164);
    EXPECT_EQ(powerup.mImage, Talvo::GetImageById(164));
    // GetImageID answers with the kind, 164, while the inherited id stays 0. The two must not be
    // merged, as the saved record holds both.
    EXPECT_EQ(powerup.mImageID, 0) << "the object's own id stays 0";
    EXPECT_FLOAT_EQ(powerup.mGravity, 0.05f);
    EXPECT_FLOAT_EQ(powerup.mAnimSpeed, 4);
    EXPECT_FLOAT_EQ(powerup.mRotateSpeed, 0.05f);
    EXPECT_FLOAT_EQ(powerup.mCatchRadius, 32);
    EXPECT_FLOAT_EQ(powerup.mFrameOffsetX, 19);
    EXPECT_FLOAT_EQ(powerup.mVelY, -2);
    // This constructor takes kind, weight and stock instead of a position, so its first argument
    // is 170 as a kind and not as an x coordinate.
    const Talvo::CPowerup entry(170, 2.5f, 3);
    EXPECT_EQ(entry.mStock, 3);
    EXPECT_FLOAT_EQ(entry.mWeight, 2.5f);
    EXPECT_EQ(entry.mKind, 170);
}

// One row per constructor under test. Construction sits in a function so that the object is built
// inside the test body, after the fixture has set up its images. The name becomes part of the
// test's name, so it must be unique and hold only letters, digits and underscores.
struct ClassCase {
    const char* name;
    std::function<std::unique_ptr<Talvo::CPowerup>()> make;
    float period, radius, offset;
};
// Default and positional constructors are both listed because each has to leave the same class
// values behind: a reload starts from a default object, a drop from a positional one.
const ClassCase kClasses[] = {
    {"Powerup", [] { return std::make_unique<Talvo::CPowerup>(); }, 4, 32, 19},
    {"Spear", [] { return std::make_unique<Talvo::CPowerSpear>(); }, 7, 32, 19},
    {"Ptero", [] { return std::make_unique<Talvo::CPowerPtero>(); }, 4, 32, 23},
    {"Gem", [] { return std::make_unique<Talvo::CDiamond>(); }, 4, 20, 29},
    {"PositionalSpear", [] { return std::make_unique<Talvo::CPowerSpear>(1.f, 2.f, 0.f, 0.f, 168); }, 7, 32, 19},
    {"PositionalGem", [] { return std::make_unique<Talvo::CDiamond>(1.f, 2.f, 0.f, 0.f, 223); }, 4, 20, 29},
    {"PositionalPtero", [] { return std::make_unique<Talvo::CPowerPtero>(1.f, 2.f, 0.f, 0.f, 176); }, 4, 32, 23},
};
class CPowerupClassTest : public CPowerupTest, public ::testing::WithParamInterface<ClassCase> {};
// The offset is checked on both axes against one number, since the expected values are equal for x
// and y in every row.
TEST_P(CPowerupClassTest, EachClassHasItsPeriodRadiusAndFrameOffsets)
{
    const auto powerup = GetParam().make();
    EXPECT_FLOAT_EQ(powerup->mAnimSpeed, GetParam().period);
    EXPECT_FLOAT_EQ(powerup->mCatchRadius, GetParam().radius);
    EXPECT_FLOAT_EQ(powerup->mFrameOffsetX, GetParam().offset);
    EXPECT_FLOAT_EQ(powerup->mFrameOffsetY, GetParam().offset);
}
INSTANTIATE_TEST_SUITE_P(CPowerup, CPowerupClassTest, ::testing::ValuesIn(kClasses),
                         [](const auto& i) { return std::string(i.param.name); });

// The right limit depends on the icon's height, not its width: with height 32 it is 768. Both
// limits count as hits, so a move landing exactly on 0 turns round.
struct BounceCase { const char* name; float x; float velX; int height; float expectedVelX; };
const BounceCase kBounces[] = {
    {"RightEdgeLessTheIconHeight", 780, 2, 32, -2},   // 782 ≥ 768
    {"JustInsideTheRightEdge", 765, 2, 32, 2},        // 767 < 768
    {"LeftEdge", 1, -1, 32, 1},                       // 0 ≤ 0
    {"InTheMiddle", 400, -3, 32, -3},
};
class CPowerupBounceTest : public CPowerupTest, public ::testing::WithParamInterface<BounceCase> {};
TEST_P(CPowerupBounceTest, UpdateFBouncesAtTheScreenSides)
{
    const BounceCase& c = GetParam();
    mImages.Set(172, 32, c.height);
    Talvo::CPowerup powerup(c.x, 100, c.velX, 0, 172);
    powerup.UpdateF(1);
    EXPECT_FLOAT_EQ(powerup.mVelX, c.expectedVelX);
    // The position uses the velocity after the flip, so the bounce is decided on the planned
    // position and the object never lands on it. From 780 at speed 2 the plan is 782, the sign
    // flips, and x becomes 778.
    EXPECT_FLOAT_EQ(powerup.mPosX, c.x + c.expectedVelX);
    EXPECT_FLOAT_EQ(powerup.mVelY, 0.05f) << "gravity after the move";
    // The vertical speed was 0 during the move, so y is still 100 even though gravity has already
    // left 0.05 for the next step.
    EXPECT_FLOAT_EQ(powerup.mPosY, 100);
}
INSTANTIATE_TEST_SUITE_P(CPowerup, CPowerupBounceTest, ::testing::ValuesIn(kBounces),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(CPowerupTest, TheIconCelAdvancesOnceTheTimerExceedsThePeriod)
{
    Talvo::CPowerup powerup(100, 100, 0, 0, 164);  // four cels, period 4
    std::vector<int> frames;
    for (int i = 0; i < 15; ++i) {
        powerup.UpdateF(1);
        frames.push_back(powerup.mFrame);
    }
    // The timer must pass 4, not reach it, so four updates show cel 0 and the fifth shows cel 1.
    // It then restarts from 0, which makes each later cel last five updates; carrying the excess
    // over would bring cel 2 one update early.
    EXPECT_EQ(frames, (std::vector<int>{0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3}));
}

// The gain is proportional up to 900 pixels and flat beyond: 450 / 900 of 0.08 is 0.04, and 1000
// pixels still gives 0.08.
struct PullCase { const char* name; float distance; float gain; };
const PullCase kPulls[] = {
    {"FullPullFrom900Pixels", 1000, 0.08f},
    {"HalfPullAt450Pixels", 450, 0.04f},
    {"NoPullAtTheCatchPoint", 0, 0},
};
class CPowerupPullTest : public CPowerupTest, public ::testing::WithParamInterface<PullCase> {};
TEST_P(CPowerupPullTest, ThePullGrowsWithTheDistance)
{
    // Level with the catch point (y 554) and `distance` pixels left of it.
    const float launcherX = 400;
    // The catch point's x for a launcher at 400 is 400 + 56 - 20 = 436, so the 1000 pixel row
    // starts at -564.
    const float x = launcherX + 56 - 20 - GetParam().distance;
    Talvo::CPowerup powerup(x, 554, 0, 0, 172);
    // Without gravity the velocity read back holds the pull alone, which the tight tolerances
    // below depend on.
    powerup.mGravity = 0;
    powerup.UpdateFxD(1, launcherX);
    EXPECT_NEAR(powerup.mVelX, GetParam().gain, 1e-6);
    EXPECT_NEAR(powerup.mVelY, 0, 1e-9);
    // At distance 0 the direction has no length, and normalising it would be 0 / 0; a NaN would
    // then spread into every later position.
    EXPECT_FALSE(std::isnan(powerup.mVelX));
}
INSTANTIATE_TEST_SUITE_P(CPowerup, CPowerupPullTest, ::testing::ValuesIn(kPulls),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(CPowerupTest, ThePullIsAlmostAllSideways)
{
    Talvo::CPowerup powerup(400 + 56 - 20, 554 - 1000, 0, 0, 172);  // straight above
    powerup.mGravity = 0;
    powerup.UpdateFxD(1, 400);
    // The same 1000 pixels that give 0.08 sideways give only 0.0002 downwards, a 400th of it, so
    // the two axes cannot share one factor.
    EXPECT_NEAR(powerup.mVelY, 0.0002f, 1e-7);
}

TEST_F(CPowerupTest, AVelocityAbove250IsScaledDownTo250)
{
    Talvo::CPowerup powerup(400, 554, 300, 400, 172);
    powerup.mGravity = 0;
    powerup.mVelX = 300;
    powerup.UpdateFxD(0, 400 + 300);  // dt 0: no move and no pull, only the limit
    // The speed is the length of the vector: 300 and 400 make 500, so both parts are scaled by 250
    // / 500 and the direction is kept.
    EXPECT_FLOAT_EQ(powerup.mVelX, 150);
    EXPECT_FLOAT_EQ(powerup.mVelY, 200);
}

TEST_F(CPowerupTest, DrawPowerUpDrawsTheTurningFrameThenTheIconAtTheKindsPlace)
{
    Talvo::CPowerSpear spear(100.7f, 200.2f, 0, 0, 168);
    spear.mFrame = 2;
    spear.DrawPowerUp(&mGraphics);
    ASSERT_EQ(mCanvas.Ids(), (std::vector<int>{178, 168}));
    const TalvoTest::DrawCall& icon = mCanvas.mCalls[1];
    // The position loses its fraction before the icon offset is added: 100.7 becomes 100 and then
    // 104, where rounding would have given 105.
    EXPECT_FLOAT_EQ(icon.mX, 104);
    EXPECT_FLOAT_EQ(icon.mY, 204);
    // Frame 2 of a strip with 32 pixel cels starts at 2 * 32 = 64.
    EXPECT_EQ(icon.mSrc, Talvo::TRect<int>(64, 0, 32, 32));

    // Recorded calls pile up, so they are cleared before each further draw to keep the id lists
    // and index 1 meaningful.
    mCanvas.mCalls.clear();
    Talvo::CDiamond gem(50, 60, 0, 0, 224);
    gem.DrawPowerUp(&mGraphics);
    EXPECT_EQ(mCanvas.Ids(), (std::vector<int>{224})) << "no frame for a gem";

    mCanvas.mCalls.clear();
    Talvo::CPowerup progress(50, 60, 0, 0, 172);
    progress.DrawPowerUp(&mGraphics);
    ASSERT_EQ(mCanvas.Ids(), (std::vector<int>{178, 172}));
    // Kind 172 has its own icon offset, 4 across and 5 down, unlike the 4 and 4 of the spear
    // above.
    EXPECT_FLOAT_EQ(mCanvas.mCalls[1].mX, 54);
    EXPECT_FLOAT_EQ(mCanvas.mCalls[1].mY, 65);
}

// The frame turns about a point 2 pixels below its centre: it is moved up
// by 2 before it is turned.
TEST_F(CPowerupTest, TheFrameTurnsAboutAPointTwoPixelsBelowItsCentre)
{
    Talvo::CPowerSpear spear(100, 200, 0, 0, 168);
    spear.mRotate = 0.3f;
    spear.DrawPowerUp(&mGraphics);
    const std::vector<TalvoTest::DrawCall> frame = mCanvas.CallsOf(178);
    ASSERT_EQ(frame.size(), 1u);
    const Talvo::Image* image = Talvo::GetImageById(178);
    const float hw = static_cast<float>(image->mWidth) / 2;
    const float hh = static_cast<float>(image->mHeight) / 2;
    EXPECT_EQ(frame[0].mOp, "BltRotated");
    EXPECT_FLOAT_EQ(frame[0].mRot, 0.3f);
    EXPECT_FLOAT_EQ(frame[0].mRotCenterX, hw);
    // With a 32 by 32 stub the half sizes are 16, so the turning point is (16, 18) and the image
    // lands at x 100 + 19 - 16 + 0.5 = 103.5 and y 200 + 19 - 18 + 0.5 = 201.5.
    EXPECT_FLOAT_EQ(frame[0].mRotCenterY, hh + 2);
    EXPECT_FLOAT_EQ(frame[0].mX, 100 + spear.mFrameOffsetX - hw + 0.5f);
    EXPECT_FLOAT_EQ(frame[0].mY, 200 + spear.mFrameOffsetY - (hh + 2) + 0.5f);
}

TEST_F(CPowerupTest, AKindWithoutAnImageDrawsOnlyItsFrame)
{
    Talvo::CPowerup odd(50, 60, 0, 0, 9999);
    EXPECT_EQ(odd.mImage, nullptr);
    // Both the cel update and the drawing have to cope with a null image; only the icon is left
    // out.
    odd.UpdateF(1);
    odd.DrawPowerUp(&mGraphics);
    EXPECT_EQ(mCanvas.Ids(), (std::vector<int>{178}));
}

class CPowerupRecordTest : public CPowerupTest {
protected:
    std::string mPath = TempPath("cpowerup-record.bin");
};

// The 94 bytes are a 4 byte kind followed by a 90 byte body. In the body the object's own id is at
// offset 6 and the kind comes again at 62.
TEST_F(CPowerupRecordTest, TheRecordIsNinetyFourBytesLedAndRepeatedByTheKind)
{
    Talvo::CPowerSpear spear(123, 45, 1.5f, -0.5f, 168);
    spear.mSparkleCounter = 6;
    spear.mAnimTimer = 2;
    {
        std::ofstream out(mPath, std::ios::binary);
        EXPECT_EQ(spear.SavePowerToFile(&out), 94);
    }
    std::ifstream in(mPath, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    ASSERT_EQ(bytes.size(), 94u);
    int32_t lead = 0;
    int32_t again = 0;
    // Starting from -1 makes the 0 expected below a value that was really read.
    int32_t objectId = -1;
    std::memcpy(&lead, bytes.data(), 4);
    std::memcpy(&objectId, bytes.data() + 4 + 6, 4);
    std::memcpy(&again, bytes.data() + 4 + 58 + 4, 4);
    EXPECT_EQ(lead, 168);
    EXPECT_EQ(again, 168);
    EXPECT_EQ(objectId, 0);
}

TEST_F(CPowerupRecordTest, ASavedSpearReloadsAsASpearWithItsOwnValues)
{
    Talvo::CPowerSpear spear(123, 45, 1.5f, -0.5f, 168);
    spear.mFrame = 3;
    spear.mSparkleCounter = 6;
    spear.mAnimTimer = 2;
    spear.mRotate = 40;
    {
        std::ofstream out(mPath, std::ios::binary);
        spear.SavePowerToFile(&out);
    }
    std::ifstream in(mPath, std::ios::binary);
    int32_t kind = 0;
    // The caller consumes the leading kind to choose the class, so the load that follows reports
    // 90 bytes and not 94.
    in.read(reinterpret_cast<char*>(&kind), 4);
    ASSERT_EQ(kind, 168);
    Talvo::CPowerSpear loaded;
    EXPECT_EQ(loaded.LoadPowerFromFile(&in), 90);
    EXPECT_EQ(loaded.GetImageID(), 168);
    EXPECT_EQ(loaded.mImage, Talvo::GetImageById(168));
    EXPECT_FLOAT_EQ(loaded.mAnimSpeed, 7);
    EXPECT_FLOAT_EQ(loaded.mCatchRadius, 32);
    EXPECT_FLOAT_EQ(loaded.mFrameOffsetX, 19);
    EXPECT_FLOAT_EQ(loaded.mPosX, 123);
    EXPECT_FLOAT_EQ(loaded.mVelX, 1.5f);
    EXPECT_FLOAT_EQ(loaded.mVelY, -0.5f);
    EXPECT_FLOAT_EQ(loaded.mGravity, 0.05f);
    EXPECT_EQ(loaded.mSparkleCounter, 6);
    EXPECT_FLOAT_EQ(loaded.mAnimTimer, 2);
    EXPECT_EQ(loaded.mFrame, 3);
    EXPECT_FLOAT_EQ(loaded.mRotate, 40);
}

TEST_F(CPowerupRecordTest, ASavedGemReloadsWithTheGemsRadiusAndOffsets)
{
    Talvo::CDiamond gem(10, 20, 0, 1, 225);
    {
        std::ofstream out(mPath, std::ios::binary);
        gem.SavePowerToFile(&out);
    }
    std::ifstream in(mPath, std::ios::binary);
    in.seekg(4);
    Talvo::CDiamond loaded;
    EXPECT_EQ(loaded.LoadPowerFromFile(&in), 90);
    EXPECT_EQ(loaded.GetImageID(), 225);
    EXPECT_FLOAT_EQ(loaded.mCatchRadius, 20);
    EXPECT_FLOAT_EQ(loaded.mFrameOffsetX, 29);
}

TEST_F(CPowerupRecordTest, ATruncatedPowerupRecordChangesNothing)
{
    {
        std::ofstream out(mPath, std::ios::binary);
        Talvo::CPowerup(10, 20, 0, 1, 172).SavePowerToFile(&out);
    }
    std::filesystem::resize_file(mPath, 60);
    std::ifstream in(mPath, std::ios::binary);
    in.seekg(4);
    Talvo::CPowerup loaded;
    // Of the 60 bytes left, 4 were skipped, so 56 are read. The count tells the caller the record
    // was short, and the object keeps its default kind and null image.
    EXPECT_EQ(loaded.LoadPowerFromFile(&in), 56);
    EXPECT_EQ(loaded.GetImageID(), 0);
    EXPECT_EQ(loaded.mImage, nullptr);
}

} // namespace
