// The Survival set-up screen's level preview: its place, its level at the
// preview scale, its frame and the lock of a level not yet reached.
#include "tests/game/field/BoardFixture.h"

#include "game/field/CSkullOfDoom.h"
#include "game/field/MiniBoard.h"

#include <algorithm>

namespace {

using Talvo::MiniBoard;
using TalvoTest::BoardFixture;

constexpr int kBackground = 381;  // IMAGE_HOUSE_0, for the fixture level's background
constexpr int kFrame11 = 16;
constexpr int kFrame12 = 17;
constexpr int kFrame21 = 19;
constexpr int kLock = 297;

class MiniBoardTest : public BoardFixture {
protected:
    MiniBoardTest()
    {
        // Two skull lines are written so that the level has both mSkull1 and mSkull2 for the
        // drawing test to open.
        WriteLevel("Level1Set.txt", "Background=IMAGE_HOUSE_0\n"
                                    "Skull_doom=IMAGE_HOUSE_0,300,200\n"
                                    "Skull_doom=IMAGE_HOUSE_0,500,200\n");
    }

    // No test calls a load itself, so the constructor and the joining of the widget manager must
    // have loaded the level by the time this returns.
    MiniBoard* Preview(int level)
    {
        auto* preview = new MiniBoard(&mApp, level, {415, 212});
        mBoards.push_back(preview);
        mApp.mWidgetManager->AddWidget(preview);
        return preview;
    }

    std::size_t Count(int id) const { return mCanvas.CallsOf(id).size(); }
};

TEST_F(MiniBoardTest, APreviewCoversItsScaledRectangleAndLoadsOnlyTheScenery)
{
    MiniBoard* preview = Preview(0);
    EXPECT_EQ(preview->mX, 415);
    EXPECT_EQ(preview->mY, 212);
    // 332 is 800 × 0.415, the field's width at the preview scale checked below.
    EXPECT_EQ(preview->mWidth, 332);
    EXPECT_EQ(preview->mHeight, 219);
    EXPECT_NE(std::find(Talvo::Board::m_sBoards.begin(), Talvo::Board::m_sBoards.end(), preview),
              Talvo::Board::m_sBoards.end());

    Talvo::CManager* m = preview->GetLevelManager();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->mBoard, preview);
    EXPECT_EQ(mResources->mLoaded, std::vector<std::string>{"Level1"});
    EXPECT_TRUE(m->mWaves.empty()) << "no chains are made";
    EXPECT_FLOAT_EQ(m->mLevel->mPreviewScale, 0.415f);
    EXPECT_EQ(preview->mUpperGuiBar, nullptr);
    EXPECT_FALSE(m->mIntroRunning) << "no intro";
    EXPECT_TRUE(mCursor.mCalls.empty());

    // Passive: a click is dropped and the level does not run.
    preview->MouseDown(10, 10, 1);
    // Both update paths are run after the click, since a click kept for later would otherwise show
    // only on the next tick.
    preview->Update();
    preview->UpdateF(1);
    EXPECT_FALSE(preview->mLeftClick);
}

TEST_F(MiniBoardTest, AReachedLevelShowsItsBackgroundClosedSkullsAndTheFrame)
{
    // Level index 0 counts as reached once one level is available; with 0 available, the lock test
    // below finds it closed.
    mApp.m_UserProfile.m_LevelsAvailable = 1;
    MiniBoard* preview = Preview(0);
    Talvo::CLevel* level = preview->GetLevelManager()->mLevel;
    ASSERT_NE(level->mSkull2, nullptr);
    // Both skulls are opened by hand, so finding them shut afterwards proves that Draw closes
    // them.
    level->mSkull1->mOpen = true;
    level->mSkull2->mOpen = true;
    preview->Draw(&mGraphics);
    EXPECT_GT(Count(kBackground), 0u);
    EXPECT_FALSE(level->mSkull1->mOpen);
    EXPECT_FALSE(level->mSkull2->mOpen);
    EXPECT_EQ(Count(kLock), 0u);

    // The frame lies 10 pixels outside the preview: 15 tiles across, 10 down.
    const std::vector<TalvoTest::DrawCall> corner = mCanvas.CallsOf(kFrame11);
    ASSERT_EQ(corner.size(), 1u);
    EXPECT_FLOAT_EQ(corner[0].mX, -10);
    EXPECT_FLOAT_EQ(corner[0].mY, -10);
    // Each tile image serves two opposite edges: 2 × 15 across and 2 × 10 down.
    EXPECT_EQ(Count(kFrame12), 30u);
    EXPECT_EQ(Count(kFrame21), 20u);

    // The bottom edge sits a pixel below the corners' row, the right edge 5
    // pixels right of the corner's column.
    const int w = Talvo::GetImageById(kFrame11)->mWidth;
    const int h = Talvo::GetImageById(kFrame11)->mHeight;
    const int v = Talvo::GetImageById(kFrame12)->mWidth;
    const int k = Talvo::GetImageById(kFrame21)->mHeight;
    std::vector<float> rows, columns;
    for (const TalvoTest::DrawCall& tile : mCanvas.CallsOf(kFrame12))
        rows.push_back(tile.mY);
    for (const TalvoTest::DrawCall& tile : mCanvas.CallsOf(kFrame21))
        columns.push_back(tile.mX);
    // Counting equal coordinates separates the edges that share an image: 15 tiles at y = -10 are
    // the top, and the 15 at -10 + h + 10k + 1 are the bottom. The right edge is found the same
    // way by its x.
    EXPECT_EQ(std::count(rows.begin(), rows.end(), -10.0f), 15);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), static_cast<float>(-10 + h + 10 * k + 1)), 15);
    EXPECT_EQ(std::count(columns.begin(), columns.end(), static_cast<float>(-10 + w + 15 * v + 5)), 10);
}

TEST_F(MiniBoardTest, ALevelNotYetReachedShowsOnlyTheLockAndTheFrame)
{
    // The frame is still expected here, so only the level picture gives way to the lock.
    mApp.m_UserProfile.m_LevelsAvailable = 0;
    MiniBoard* preview = Preview(0);
    preview->Draw(&mGraphics);
    EXPECT_EQ(Count(kBackground), 0u);
    EXPECT_EQ(Count(kLock), 2u) << "the lock and its mirror";
    EXPECT_EQ(Count(kFrame11), 1u);
}

} // namespace
