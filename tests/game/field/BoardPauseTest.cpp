// Pausing the play field: the focus, the quit confirmation, the keys, the
// in-game menu's answers, saving on quit and the system cursor.
#include "tests/game/field/BoardFixture.h"

#include "game/field/MiniBoard.h"
#include "game/screens/GameOptionWidget.h"
#include "game/screens/Zwieracz.h"
#include "tests/support/TempHome.h"

#include <algorithm>
#include <filesystem>

namespace {

using Talvo::Board;
using Talvo::CManager;
using TalvoTest::BoardFixture;
using TalvoTest::LoggedBoard;

// Checks who may pause a board, who may resume it, and what happens to the cursor and the saved
// game on the way. Most tests take a board from Playing, pause it through the focus, a key, the
// quit box or Pause itself, and then try to resume it with a mouse release or the menu's answer.
// The static Board functions act on the registry of live boards, so several tests keep two or more
// boards at once. A test that lets a board go must first take it out of the fixture's mBoards.
class BoardPauseTest : public BoardFixture {
protected:
    /// A board in play: past the intro and the path preview.
    LoggedBoard* Playing()
    {
        LoggedBoard* board = Join();
        PlayIntro(board);
        // Drops the cursor calls made while joining, so a test sees just those it causes itself.
        mCursor.mCalls.clear();
        return board;
    }

    // Flattens the chains into one list in wave order; two snapshots are equal only if no stone
    // moved, came or went.
    static std::vector<double> Positions(CManager* m)
    {
        std::vector<double> positions;
        for (const Talvo::CWave& wave : m->mWaves)
            for (const Talvo::CBall& stone : wave.mBallsList)
                positions.push_back(stone.GetPosInCurve());
        return positions;
    }

    /// Closes the in-game menu with the given answer, as its buttons do.
    static void Answer(Board* board, bool continueGame, bool restart)
    {
        // A failed assertion here leaves this helper only; the calling test carries on after it.
        ASSERT_NE(board->mOptionsBox, nullptr);
        board->mOptionsBox->Close(continueGame, restart);
    }
};

TEST_F(BoardPauseTest, LosingTheFocusPausesUntilAReleaseOnTheBoard)
{
    // Two boards show that losing the focus pauses both, while a release later resumes just the
    // one it lands on.
    LoggedBoard* a = Playing();
    LoggedBoard* b = Playing();
    Board::PauseAllBoards(true);
    for (LoggedBoard* board : {a, b}) {
        EXPECT_TRUE(board->mPaused);
        EXPECT_TRUE(board->mFocusLost);
        EXPECT_TRUE(board->mShowPauseText);
    }
    EXPECT_TRUE(Board::IsAnyBoardPaused());
    EXPECT_TRUE(Board::m_bstatAnyBoardPaused);
    // A paused board gives the pointer back to the player, so the cursor must be attached and
    // visible again.
    EXPECT_FALSE(mCursor.mDetached);
    EXPECT_TRUE(mCursor.mVisible);

    a->MouseUp(100, 100, 1);
    EXPECT_TRUE(a->mPaused) << "no resume while the application has no focus";

    Board::PauseAllBoards(false);
    EXPECT_FALSE(a->mFocusLost);
    EXPECT_TRUE(a->mPaused) << "regaining the focus leaves the board paused";
    const std::vector<double> before = Positions(a->GetLevelManager());
    Tick(a, 10);
    EXPECT_EQ(Positions(a->GetLevelManager()), before) << "a paused board stands still";

    mCursor.mCalls.clear();
    // Button -1 is the right one; it resumes a board just as the left one does in the other tests.
    a->MouseUp(100, 100, -1);
    EXPECT_FALSE(a->mPaused);
    EXPECT_TRUE(b->mPaused) << "each board waits for its own release";
    // Resuming captures the cursor again: first to the middle of the field, then detached, then
    // hidden.
    EXPECT_EQ(mCursor.mCalls, (std::vector<std::string>{"Warp 400,300", "Detach", "Hide"}));
}

TEST_F(BoardPauseTest, AReleaseDoesNotResumeWhileABoxIsOpen)
{
    LoggedBoard* board = Playing();
    board->KeyDown(Talvo::KEYCODE_ESCAPE);
    ASSERT_NE(board->mOptionsBox, nullptr);
    // The same release would resume a plain pause; the open menu is what holds it back.
    board->MouseUp(100, 100, 1);
    EXPECT_TRUE(board->mPaused);
    Answer(board, true, false);
    EXPECT_FALSE(board->mPaused) << "the menu's Continue resumes";
    EXPECT_EQ(board->mOptionsBox, nullptr);
    EXPECT_EQ(mApp.mWidgetManager->mFocusWidget, board);
}

TEST_F(BoardPauseTest, AReleaseResumesTheBonusRunOfAWonLevel)
{
    LoggedBoard* board = Playing();
    // End and won together are the state of the bonus run, which still has something to play.
    board->mLevelEnd = true;
    board->mLevelWon = true;
    board->Pause(true, false, true);
    board->MouseUp(100, 100, 1);
    EXPECT_FALSE(board->mPaused) << "the run goes on; only an ended run or a lost level stays";
    // Only the won flag changes, so it alone decides that the second release leaves the board
    // paused.
    board->mLevelWon = false;
    board->Pause(true, false, true);
    board->MouseUp(100, 100, 1);
    EXPECT_TRUE(board->mPaused);
}

TEST_F(BoardPauseTest, SaveAndExitCreditsTheBoostsStillInFlight)
{
    struct Case {
        double progress;
        int    destroyed;
        int    expected;
    };
    // A target of 99: a boost adds trunc(0.2 × 99) = 19 below 0.8, else completes it.
    for (const Case c : {Case{0.5, 50, 69}, Case{0.8, 80, 99}}) {
        LoggedBoard* board = Playing();
        CManager* m = board->GetLevelManager();
        m->mProgress = c.progress;
        m->mDestroyed = c.destroyed;
        // A boost still on its way when the menu opens would be missing from the save unless
        // leaving credits it.
        board->mFlyingAddBonuses.emplace_back(Talvo::TPoint<double>(100, 100), Talvo::TPoint<double>(400, 20));
        board->KeyDown(Talvo::KEYCODE_ESCAPE);
        // The shutter takes the board away for the main menu.
        mBoards.erase(std::find(mBoards.begin(), mBoards.end(), board));
        Answer(board, false, false);
        // Read before the shutter is updated, while the board is still in place.
        EXPECT_EQ(m->mDestroyed, c.expected) << c.progress;
        // Enough updates for the shutter to close and swap the screens; afterwards the old pointer
        // serves only to ask whether the board is still shown.
        for (int i = 0; i < 200; ++i)
            mApp.m_Zwieracz->Update();
        EXPECT_FALSE(mApp.mWidgetManager->HasWidget(board));
        // The next case starts afresh rather than resuming this save.
        mApp.m_UserProfile.RemoveSaveFiles(0, mApp.m_DataPath);
    }
}

TEST_F(BoardPauseTest, CancellingTheQuitBoxPutsBackEachBoardsPause)
{
    // One board is paused beforehand and one runs, because the quit box must remember a state for
    // each rather than resume them together.
    LoggedBoard* spaced = Playing();
    LoggedBoard* running = Playing();
    spaced->KeyDown(Talvo::KEYCODE_SPACE);
    ASSERT_TRUE(spaced->mPaused);
    ASSERT_TRUE(spaced->mShowPauseText);

    Board::PauseAllBoardsExit(true);
    EXPECT_TRUE(spaced->mPaused);
    EXPECT_TRUE(running->mPaused);
    Board::PauseAllBoardsExit(false);
    EXPECT_TRUE(spaced->mPaused) << "paused by space before the box: stays paused";
    EXPECT_FALSE(running->mPaused);

    spaced->KeyDown(Talvo::KEYCODE_SPACE);
    EXPECT_FALSE(spaced->mPaused) << "space toggles the pause outside Strategy";
}

TEST_F(BoardPauseTest, LeavingTheQuitBoxOverAResultScreenLeavesTheCursorFree)
{
    LoggedBoard* board = Playing();
    // An ended and lost level that is not paused is what lies behind a result screen.
    board->mLevelEnd = true;
    board->mLevelWon = false;
    board->Pause(false, false, true);
    // Closing the quit box over a running level would capture the cursor again; a result screen
    // needs it free for its buttons.
    Board::PauseAllBoardsExit(true);
    Board::PauseAllBoardsExit(false);
    EXPECT_FALSE(board->mPaused);
    EXPECT_FALSE(mCursor.mDetached);
    EXPECT_TRUE(mCursor.mVisible);
}

TEST_F(BoardPauseTest, EscapeOpensTheInGameMenuPausedWithoutOverlay)
{
    // This board has joined but its intro has not been played, so its launcher is not in place
    // yet.
    LoggedBoard* sliding = Join();
    sliding->KeyDown(Talvo::KEYCODE_ESCAPE);
    EXPECT_EQ(sliding->mOptionsBox, nullptr) << "ignored during the launcher's entry slide";

    LoggedBoard* board = Playing();
    board->KeyDown(Talvo::KEYCODE_ESCAPE);
    Talvo::GameOptionWidget* box = board->mOptionsBox;
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(board->HasWidget(box));
    EXPECT_EQ(mApp.mWidgetManager->mFocusWidget, box);
    EXPECT_TRUE(board->mPaused);
    EXPECT_FALSE(board->mShowPauseText);
    board->KeyDown(Talvo::KEYCODE_ESCAPE);
    // The same pointer proves that the second Escape neither replaced the menu nor closed it.
    EXPECT_EQ(board->mOptionsBox, box) << "one menu at a time";
    board->KeyDown(Talvo::KEYCODE_SPACE);
    EXPECT_TRUE(board->mPaused) << "space does nothing over the menu";
}

TEST_F(BoardPauseTest, ADifficultyChangeDeletesTheSavedGameAndRestartsTheLevel)
{
    LoggedBoard* board = Playing();
    const std::string folder = mApp.m_DataPath + "/Profiles/" + mApp.m_UserProfile.GetProfileUserName();
    std::filesystem::create_directories(folder);
    // A real file is written, so that its deletion can be seen on disk; its contents are never
    // loaded here.
    ASSERT_TRUE(TalvoTest::WriteFile(folder + "/Classic.dat", "saved"));
    mApp.m_UserProfile.SavedInGame(0, true);
    board->KeyDown(Talvo::KEYCODE_ESCAPE);
    Answer(board, false, true);
    // The file is gone as soon as the menu closes, before the shutter has moved.
    EXPECT_FALSE(std::filesystem::exists(folder + "/Classic.dat"));

    // The shutter replaces this board with a fresh one.
    mBoards.erase(std::find(mBoards.begin(), mBoards.end(), board));
    for (int i = 0; i < 200; ++i)
        mApp.m_Zwieracz->Update();
    // The new board is not handed to the test, so it is looked up in the registry. Being
    // registered is not enough: it must also be on the screen, and exactly one may be.
    std::vector<Board*> shown;
    for (Board* live : Board::m_sBoards)
        if (mApp.mWidgetManager->HasWidget(live))
            shown.push_back(live);
    ASSERT_EQ(shown.size(), 1u);
    // The fixture takes over the new board in place of the one erased above.
    mBoards.push_back(shown.front());
    EXPECT_NE(shown.front()->GetLevelManager(), nullptr);
    EXPECT_TRUE(shown.front()->GetLevelManager()->mIntroRunning);
}

TEST_F(BoardPauseTest, QuittingSavesOnlyRunningLevelsPastTheEntrySlideAndNotLost)
{
    struct Case {
        const char* name;
        bool        joined;
        int         countdown;
        bool        levelEnd;
        bool        levelWon;
        int         saves;
    };
    // A save needs a joined board, a countdown of 0 and a level that is either still running or
    // won. Each row with 0 saves breaks one of these conditions.
    const Case cases[] = {
        {"never shown", false, 0, false, true, 0},
        {"entry slide", true, 2, false, true, 0},
        {"playing", true, 0, false, true, 1},
        {"lost", true, 0, true, false, 0},
        {"won, bonus run", true, 0, true, true, 1},
    };
    std::vector<LoggedBoard*> boards;
    for (const Case& c : cases) {
        // A board from Make has not joined a screen, so the loop leaves its level manager alone.
        LoggedBoard* board = c.joined ? Join() : Make();
        if (c.joined)
            board->GetLevelManager()->mIntroCountdown = c.countdown;
        board->mLevelEnd = c.levelEnd;
        board->mLevelWon = c.levelWon;
        boards.push_back(board);
    }
    // A preview is in the registry too and is passed over.
    auto* preview = new Talvo::MiniBoard(&mApp, 0, {415, 212});
    mBoards.push_back(preview);
    mApp.mWidgetManager->AddWidget(preview);

    Board::ExitSaveAll();
    // The counter belongs to each board, so a 1 also proves that the board was not saved twice.
    for (std::size_t i = 0; i < boards.size(); ++i)
        EXPECT_EQ(boards[i]->mSaves, cases[i].saves) << cases[i].name;
}

TEST_F(BoardPauseTest, APreviewNeverTouchesTheSystemCursor)
{
    auto* preview = new Talvo::MiniBoard(&mApp, 0, {415, 212});
    mBoards.push_back(preview);
    mApp.mWidgetManager->AddWidget(preview);
    // Pausing, resuming and releasing a button are the steps that move the cursor on a full board.
    preview->Pause(true, true, true);
    preview->Pause(false, false, true);
    preview->MouseUp(10, 10, 1);
    EXPECT_TRUE(mCursor.mCalls.empty());
}

TEST_F(BoardPauseTest, EachBoardReleasesOnlyItsOwnShakeSoundFoundByItsTag)
{
    Board* first = Make();
    // Looked up right after the board is made, when the newest sound with the tag is its own.
    TalvoTest::RecordingSoundInstance* firstShake = Sounds().Tagged(363).back();
    Board* second = Make();
    TalvoTest::RecordingSoundInstance* secondShake = Sounds().Tagged(363).back();
    ASSERT_NE(firstShake, secondShake);
    EXPECT_TRUE(firstShake->mReleased) << "the newer board stops the tag";
    // The board finds its sound by the tag and does not keep a pointer to one already released,
    // hence null here.
    EXPECT_EQ(first->ShakeSound(), nullptr);

    // Erased before the delete, so the fixture's list never holds a dangling pointer.
    mBoards.erase(std::find(mBoards.begin(), mBoards.end(), first));
    delete first;
    EXPECT_FALSE(secondShake->mReleased) << "the older board leaves the newer one's sound alone";
    EXPECT_EQ(second->ShakeSound(), secondShake);
    mBoards.erase(std::find(mBoards.begin(), mBoards.end(), second));
    delete second;
    // With no newer board around, the sound's owner does release it.
    EXPECT_TRUE(secondShake->mReleased);
}

} // namespace
