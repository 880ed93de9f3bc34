/*
 * Exercises the test kit itself: the sound manager, board and stub images that GameFixture puts in
 * place of the real ones, and the random seed it sets. The tests act through the game's own
 * globals and base types, then read the outcome from the kit's records. The one test without the
 * fixture builds kit parts in an inner scope, to see what remains after they are destroyed.
 */
#include "game/app/GameApp.h"
#include "game/field/Board.h"
#include "game/res/Res.h"
#include "talvoappframework/sound/SoundManager.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using TalvoTest::GameFixture;

class GameTestKitTest : public GameFixture {};

TEST_F(GameTestKitTest, TheApplicationIsReachableAndHandsOutRecordedSilentInstances)
{
    ASSERT_EQ(Talvo::gGameApp, &mApp);
    ASSERT_EQ(Talvo::gGameApp->mSoundManager, mApp.Sounds());
    // The cast gives null for any other instance type, and the lines below dereference the result,
    // so the check after it must be an ASSERT.
    auto* instance = dynamic_cast<Talvo::DSoundInstance*>(Talvo::gGameApp->mSoundManager->GetSoundInstance(12));
    ASSERT_NE(instance, nullptr) << "the game tags instances through the manager's own instance type";
    instance->SetID(360);
    instance->SetPan(0);
    instance->Play(false, true);
    ASSERT_EQ(Sounds().InstancesOf(12).size(), 1u);
    EXPECT_EQ(Sounds().Tagged(360).size(), 1u);
    // The board's shake sound was handed out before, at its construction.
    EXPECT_TRUE(Sounds().InstancesOf(12)[0]->mPlaying);
    EXPECT_TRUE(Sounds().InstancesOf(12)[0]->mAutoRelease);
    Sounds().mStopped.clear();
    // StopSound takes the tag given by SetID, 360, not the sound number 12.
    Sounds().StopSound(360);
    EXPECT_FALSE(instance->IsPlaying());
    EXPECT_EQ(Sounds().mStopped, (std::vector<int>{360}));
    Sounds().mRefuse = true;
    EXPECT_EQ(mApp.mSoundManager->GetSoundInstance(12), nullptr);
}

TEST_F(GameTestKitTest, TheBoardRecordsEffectsAndCountsForThePauseQuestion)
{
    // Calls go through the base pointer, so they reach mCalls only while the recording board
    // overrides these methods.
    Talvo::Board* board = &mBoard;
    board->EmitBallExlosion(10, 20, 59);
    board->EnableEarthquake(0.1f, true);
    board->EmitPowerUp(3, 4, 167);
    board->AddComboInfo(6);
    EXPECT_EQ(mBoard.mCalls, (std::vector<std::string>{"EmitBallExlosion 10,20,59", "EnableEarthquake 0.1,1",
                                                       "EmitPowerUp 3,4,167", "AddComboInfo 6"}));
    EXPECT_EQ(mBoard.CallsOf("EmitPowerUp").size(), 1u);
    EXPECT_TRUE(mBoard.CallsOf("Emit").empty()) << "names match whole";
    EXPECT_FALSE(Talvo::Board::IsAnyBoardPaused());
    mBoard.mFocusLost = true;
    EXPECT_TRUE(Talvo::Board::IsAnyBoardPaused());
    EXPECT_TRUE(Talvo::Board::m_bstatAnyBoardPaused);
    mBoard.mFocusLost = false;
    // The paused flag is static and outlives this fixture, so the question is asked again once
    // focus is back.
    Talvo::Board::IsAnyBoardPaused();
}

TEST_F(GameTestKitTest, StubImagesHaveTheirSizeAndCelsInTheHandles)
{
    Talvo::Image* stub = mImages.Set(59, 320, 32, 10);
    EXPECT_EQ(Talvo::IMAGE_BALL_RED, stub);
    EXPECT_EQ(Talvo::GetImageById(59)->GetCelWidth(), 32);
    EXPECT_EQ(TalvoTest::ScopedStubImages::IdOf(stub), 59);
    EXPECT_THROW(mImages.Set(337, 1, 1), std::invalid_argument) << "a sound id holds no image";
}

TEST(GameTestKitScopeTest, HandlesAndTheBoardListAreRestoredWhenTheKitGoes)
{
    {
        // No fixture here: its own board and images would already fill the list and the handles.
        TalvoTest::ScopedStubImages images;
        images.SetAll(4, 4);
        EXPECT_NE(Talvo::IMAGE_BLIK, nullptr);
        TalvoTest::RecordingBoard board;
        EXPECT_EQ(Talvo::Board::m_sBoards.size(), 1u);
    }
    EXPECT_EQ(Talvo::IMAGE_BLIK, nullptr);
    EXPECT_TRUE(Talvo::Board::m_sBoards.empty());
}

TEST_F(GameTestKitTest, RandStartsFromTheKitsSeed)
{
    // This draw must come first and match a fresh seeding, so a rand() call added to the fixture's
    // set-up after seeding would break the test.
    const int first = rand();
    srand(TalvoTest::kGameTestSeed);
    EXPECT_EQ(rand(), first);
}

} // namespace
