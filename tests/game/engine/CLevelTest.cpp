/*
 * Exercises the parts of CLevel that need no path file: defaults, sprite layers, preview scaling,
 * the two resets, the chain quotas and the choice of powerups. The tests write the level's fields
 * directly, call one operation and then read the fields or the canvas's recorded calls. Sprites
 * put into a layer belong to the level from then on, so they are made with new and not deleted
 * here. Powerup choice is random, so where several outcomes are possible the tests repeat it and
 * check the share.
 */
#include "game/engine/CLevel.h"

#include "game/field/CSkullOfDoom.h"
#include "game/res/Res.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using TalvoTest::GameFixture;

/// A sprite that says when it is deleted.
class CountedSprite : public Talvo::TObject {
public:
    // The counter belongs to the test and must outlive the sprite, because the destructor writes
    // through this pointer.
    explicit CountedSprite(int* deleted) : mDeleted(deleted) {}
    ~CountedSprite() override { ++*mDeleted; }

private:
    int* mDeleted;
};

class CLevelTest : public GameFixture {
protected:
    CLevelTest() { mImages.SetAll(10, 10); }

    // The sprite is handed to the caller, who has to put it into a layer or delete it. It stands
    // at y 10, and tests that scale look at x alone.
    Talvo::TObject* Sprite(int imageId, float x)
    {
        auto* sprite = new Talvo::TObject();
        sprite->mImageID = imageId;
        sprite->mImage = Talvo::GetImageById(imageId);
        sprite->SetPosXY(x, 10);
        return sprite;
    }

    Talvo::CLevel mLevel;
};

TEST_F(CLevelTest, ANewLevelHasItsDefaults)
{
    EXPECT_EQ(mLevel.mPath1Points, nullptr);
    EXPECT_EQ(mLevel.mPath1Length, 0);
    EXPECT_FLOAT_EQ(mLevel.GetLevelSpeed(), 4.0f);
    EXPECT_FLOAT_EQ(mLevel.mPreviewScale, 1.0f);
    EXPECT_FLOAT_EQ(mLevel.mPowerupProb, 0.15f);
    // The same 288 points that the path tests find added behind the drawn part.
    EXPECT_EQ(mLevel.mPathExtension, 288);
    EXPECT_EQ(mLevel.mLastPowerup, -1);
    EXPECT_EQ(mLevel.mSkull1, nullptr);
    EXPECT_EQ(mLevel.mBallTemplates[15].mIndex, -1);
}

TEST_F(CLevelTest, LayersDrawTheirSpritesInInsertionOrderAndAnEmptyLayerNothing)
{
    // The ids are deliberately not in numeric order, so a sorted layer would fail the check.
    mLevel.mLayers[3].push_back(Sprite(110, 10));
    mLevel.mLayers[3].push_back(Sprite(64, 30));
    mLevel.mLayers[4].push_back(Sprite(227, 50));
    mLevel.DrawLayer(&mGraphics, 2);
    EXPECT_TRUE(mCanvas.mCalls.empty());
    mLevel.DrawLayer(&mGraphics, 3);
    EXPECT_EQ(mCanvas.Ids(), (std::vector<int>{110, 64}));
    mLevel.DrawLayerMiniLevel(&mGraphics, 4);
    // The canvas keeps its record between draws, so the first two ids are still there and only 227
    // is new.
    EXPECT_EQ(mCanvas.Ids(), (std::vector<int>{110, 64, 227}));
    // Valid layers are 0 to 16. Both neighbours of that range must be ignored, not used as an
    // index.
    mLevel.DrawLayer(&mGraphics, 17);  // no such layer
    mLevel.DrawLayer(&mGraphics, -1);
    EXPECT_EQ(mCanvas.mCalls.size(), 3u);
}

TEST_F(CLevelTest, ClearingALayerDeletesItsSpritesAndTheLevelDeletesTheRest)
{
    int deleted = 0;
    {
        // The inner scope ends the level's life before the last check, so its destructor has run
        // when the counter is read.
        Talvo::CLevel level;
        level.mLayers[0].push_back(new CountedSprite(&deleted));
        // Layer 16 is the last one, so a destructor that stopped one layer early would leave the
        // count at 1.
        level.mLayers[16].push_back(new CountedSprite(&deleted));
        level.ClearLayer(0);
        EXPECT_EQ(deleted, 1);
        EXPECT_TRUE(level.mLayers[0].empty());
    }
    EXPECT_EQ(deleted, 2);
}

TEST_F(CLevelTest, ThePreviewScalesLayersUpTo15AndBothSkulls)
{
    // Each layer gets a sprite at x 100, so one factor of 0.5 shows which were scaled: 50 in
    // layers 0 to 15, still 100 in layer 16.
    for (int layer = 0; layer < Talvo::CLevel::kLayerCount; ++layer)
        mLevel.mLayers[layer].push_back(Sprite(110, 100));
    mLevel.mSkull1 = new Talvo::CSkullOfDoom();
    mLevel.mSkull2 = new Talvo::CSkullOfDoom();
    mLevel.ResizeLevel(0.5f);
    EXPECT_FLOAT_EQ(mLevel.mPreviewScale, 0.5f);
    for (int layer = 0; layer < 16; ++layer)
        EXPECT_FLOAT_EQ(mLevel.mLayers[layer].front()->GetPosX(), 50) << layer;
    EXPECT_FLOAT_EQ(mLevel.mLayers[16].front()->GetPosX(), 100) << "layer 16 is never scaled";
    EXPECT_FLOAT_EQ(mLevel.mSkull1->mScale, 0.5f);
    EXPECT_FLOAT_EQ(mLevel.mSkull2->GetPosY(), 250);
}

TEST_F(CLevelTest, APreviewWithoutSkullsScalesOnlyTheLayers)
{
    mLevel.mLayers[1].push_back(Sprite(110, 100));
    // Both skull pointers are null here, so scaling has to test them first. The factor 2 also
    // shows that enlarging works.
    mLevel.ResizeLevel(2);
    EXPECT_FLOAT_EQ(mLevel.mLayers[1].front()->GetPosX(), 200);
}

TEST_F(CLevelTest, TheResetsSetTheirOwnFieldsOnly)
{
    // Each field gets a value that differs from its default, so that kept and reset can be told
    // apart.
    mLevel.m_tChains[2] = 4;
    mLevel.mLayerPoints.push_back({1, 2, 0});
    mLevel.mLevelSpeed = 7;
    mLevel.mSecondPath = true;
    mLevel.mPath2Length = 99;
    mLevel.mPowerups.emplace_back(165, 1.0f, 2);
    mLevel.mCollBoxes.emplace_back();
    mLevel.mFlipSkull1 = true;
    mLevel.mPath1Length = 50;
    // The narrower reset empties powerups, collision boxes, the flip flag and the first path's
    // length. It keeps the quotas, layer points, speed and second path, so a caller who wants
    // those gone needs ResetParameters as well.
    mLevel.ResetParametersForLvl();
    EXPECT_EQ(mLevel.m_tChains[2], 4);
    EXPECT_EQ(mLevel.mLayerPoints.size(), 1u);
    EXPECT_FLOAT_EQ(mLevel.mLevelSpeed, 7);
    EXPECT_TRUE(mLevel.mSecondPath);
    EXPECT_EQ(mLevel.mPath2Length, 99);
    EXPECT_TRUE(mLevel.mPowerups.empty());
    EXPECT_TRUE(mLevel.mCollBoxes.empty());
    EXPECT_FALSE(mLevel.mFlipSkull1);
    EXPECT_EQ(mLevel.mPath1Length, 0);
    EXPECT_EQ(mLevel.mNumMonolits, 20);
    EXPECT_EQ(mLevel.mMonoShowTime, 400);

    // Runs after the other reset on the same level, so the quota and the layer point it clears are
    // the ones that had just survived.
    mLevel.ResetParameters();
    EXPECT_EQ(mLevel.m_tChains[2], 0);
    EXPECT_TRUE(mLevel.mLayerPoints.empty());
    EXPECT_FLOAT_EQ(mLevel.mMonoSpeed, 0.1f);
}

using Quotas = std::array<int, 6>;
// Operation 1 is RemMin and 2 is RemMax; any other number runs MovMax.
struct QuotaCase { const char* name; Quotas before; int op; Quotas after; };
// A higher index stands for a longer run. RemMin takes one from the first entry above zero and
// RemMax from the last. MovMax moves one from the last such entry to the index below: {3, 0, 1, 0,
// 2, 0} becomes {3, 0, 1, 1, 1, 0}. Index 0 has nothing below it, so single stones stay.
const QuotaCase kQuotas[] = {
    {"RemMinTakesAShortestRun", {0, 2, 1, 0, 0, 0}, 1, {0, 1, 1, 0, 0, 0}},
    {"RemMaxTakesALongestRun", {3, 0, 1, 0, 2, 0}, 2, {3, 0, 1, 0, 1, 0}},
    {"MovMaxShortensALongestRun", {3, 0, 1, 0, 2, 0}, 3, {3, 0, 1, 1, 1, 0}},
    {"MovMaxLeavesSingleStones", {5, 0, 0, 0, 0, 0}, 3, {5, 0, 0, 0, 0, 0}},
    {"RemMinOnNothingDoesNothing", {0, 0, 0, 0, 0, 0}, 1, {0, 0, 0, 0, 0, 0}},
    {"RemMaxOnNothingDoesNothing", {0, 0, 0, 0, 0, 0}, 2, {0, 0, 0, 0, 0, 0}},
};
class CLevelQuotaTest : public ::testing::TestWithParam<QuotaCase> {};
TEST_P(CLevelQuotaTest, BalanceOperationsChangeOneRun)
{
    Talvo::CLevel level;
    std::copy(GetParam().before.begin(), GetParam().before.end(), level.m_tChains);
    switch (GetParam().op) {
    case 1: level.RemMin(); break;
    case 2: level.RemMax(); break;
    default: level.MovMax(); break;
    }
    Quotas after{};
    std::copy(level.m_tChains, level.m_tChains + 6, after.begin());
    EXPECT_EQ(after, GetParam().after);
}
INSTANTIATE_TEST_SUITE_P(CLevel, CLevelQuotaTest, ::testing::ValuesIn(kQuotas),
                         [](const auto& i) { return std::string(i.param.name); });

class CLevelPowerupTest : public CLevelTest {
protected:
    CLevelPowerupTest() { mLevel.mPowerupProb = 1; }  // the chance test always passes
};

TEST_F(CLevelPowerupTest, AnEmptyTableOrAFailedChanceGivesNone)
{
    EXPECT_EQ(mLevel.GetPowerup(0, 0, 0), -1);
    mLevel.mPowerups.emplace_back(165, 1.0f, 5);
    mLevel.mPowerupProb = 0;
    EXPECT_EQ(mLevel.GetPowerup(0, 0, 0), -1) << "0 is never above rand() / 2^31";
    // The third argument is added to the level's own chance: 0 + 1 passes where 0 alone failed.
    EXPECT_EQ(mLevel.GetPowerup(0, 0, 1), 0) << "the caller's extra chance counts";
}

TEST_F(CLevelPowerupTest, InClassicAnEntryOfStockOneIsGivenOnce)
{
    mLevel.mPowerups.emplace_back(165, 1.0f, 1);
    EXPECT_EQ(mLevel.GetPowerup(0, 0, 0), 0);
    EXPECT_EQ(mLevel.mLastPowerup, 165);
    // The spent entry is still in the table, so the index just returned stays valid. It is removed
    // during the next call.
    EXPECT_EQ(mLevel.mPowerups[0].mStock, 0);
    EXPECT_EQ(mLevel.GetPowerup(0, 0, 0), -1);
    EXPECT_TRUE(mLevel.mPowerups.empty()) << "spent entries leave the table";
}

TEST_F(CLevelPowerupTest, SurvivalNeverLowersAStock)
{
    mLevel.mPowerups.emplace_back(165, 1.0f, 1);
    // With a stock of 1, twenty gifts are possible only if mode 2 does not count them.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(mLevel.GetPowerup(2, 0, 0), 0);
    EXPECT_EQ(mLevel.mPowerups[0].mStock, 1);
}

struct ProgressCase { const char* name; int mode; float progress; bool offered; };
const ProgressCase kProgress[] = {
    {"BelowNinetyPercent", 0, 0.89f, true},
    {"AtNinetyPercentNever", 0, 0.9f, false},
    {"StrategyLikewise", 1, 0.95f, false},
    {"SurvivalAlways", 2, 0.95f, true},
};
class CLevelProgressTest : public CLevelPowerupTest, public ::testing::WithParamInterface<ProgressCase> {};
TEST_P(CLevelProgressTest, TheProgressBoostIsOfferedOnlyBeforeNinetyPercent)
{
    // The boost is the only entry, so when it is barred there is nothing else to give and the
    // result is -1. The stock of 1000 cannot run out in 50 calls.
    mLevel.mPowerups.emplace_back(172, 1.0f, 1000);
    int offers = 0;
    for (int i = 0; i < 50; ++i)
        offers += mLevel.GetPowerup(GetParam().mode, GetParam().progress, 0) == 0 ? 1 : 0;
    EXPECT_EQ(offers > 0, GetParam().offered);
    if (!GetParam().offered) {
        EXPECT_EQ(offers, 0);
    }
}
INSTANTIATE_TEST_SUITE_P(CLevel, CLevelProgressTest, ::testing::ValuesIn(kProgress),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(CLevelPowerupTest, TheLastPowerupIsAvoidedByTheFirstTwoTries)
{
    mLevel.mPowerups.emplace_back(165, 1.0f, 100000);
    mLevel.mPowerups.emplace_back(170, 1.0f, 100000);
    int repeats = 0;
    const int runs = 800;
    for (int i = 0; i < runs; ++i) {
        // Set again before each call, because GetPowerup overwrites it and the trials would
        // otherwise depend on each other.
        mLevel.mLastPowerup = 165;
        repeats += mLevel.GetPowerup(0, 0, 0) == 0 ? 1 : 0;
    }
    // A repeat needs two failed tries and then the same pick: 1 in 8.
    EXPECT_GT(repeats, runs / 16);
    // With two equal weights a repeat has the chance 1/2 * 1/2 * 1/2, about 100 of 800. The bounds
    // of 50 and 160 leave room for luck, yet exclude both no avoidance (400) and full avoidance
    // (0).
    EXPECT_LT(repeats, runs / 5);
}

TEST_F(CLevelPowerupTest, PicksFollowTheWeights)
{
    mLevel.mPowerups.emplace_back(165, 3.0f, 100000);
    mLevel.mPowerups.emplace_back(170, 1.0f, 100000);
    int first = 0;
    const int runs = 800;
    for (int i = 0; i < runs; ++i) {
        // No last powerup, so the avoidance of repeats cannot bend the shares.
        mLevel.mLastPowerup = -1;
        first += mLevel.GetPowerup(2, 0, 0) == 0 ? 1 : 0;
    }
    // Weights 3 and 1 give 3 / 4. The tolerance is roughly four standard deviations at 800 runs,
    // so a failure by chance is rare.
    EXPECT_NEAR(static_cast<double>(first) / runs, 0.75, 0.06);
}

} // namespace
