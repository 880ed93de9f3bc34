// The play field over a fixture level, driven tick by tick with scripted
// mouse input, from joining the screen to a won and a lost level.
#include "tests/game/field/BoardFixture.h"

#include "game/campaign/CStatWidget.h"
#include "game/campaign/CStatWidgetLoose.h"
#include "game/engine/CBall.h"
#include "game/engine/CMagnet.h"
#include "game/engine/CPteranodon.h"
#include "game/screens/GameOptionWidget.h"

#include "talvoappframework/platform/EventShell.h"
#include "talvoappframework/platform/HostWindow.h"
#include "talvoappframework/platform/WindowShell.h"

#include <algorithm>

namespace {

// Plays a fixture level from joining the screen through the intro, the shots and the end of the
// level to its result screen. Tests call Tick for a whole frame, or Update and UpdateF apart when
// it matters which of them does the work; the bonus run also needs Draw. State is often set
// directly on the level manager to reach a situation quickly, after which the board's own steps
// must carry on from it. Relative mouse motion comes through a host window, whose messages this
// handler answers with 0.
int32_t IgnoreMessages(Talvo::HWND /*window*/, uint32_t /*message*/, uint32_t /*wParam*/, int32_t /*lParam*/)
{
    return 0;
}

using Talvo::CBall;
using Talvo::CManager;
using TalvoTest::BoardFixture;
using TalvoTest::LoggedBoard;

// The mouse window is a member, so it lasts as long as the test that registers it. A test that
// wants relative motion must call ConnectHostMouse before it pushes any.
class BoardPlayTest : public BoardFixture {
protected:
    /// The host's mouse, reporting relative motion through a focused window.
    void ConnectHostMouse()
    {
        // Registered before the focus event, so that the event finds a window with its id.
        Talvo::EventShell::Get().AddWindow(&mMouseWindow);
        mHost.mEvents.PushWindowEvent(kMouseWindowId, SDL_WINDOWEVENT_FOCUS_GAINED);
    }
    void PushRelativeMotion(int dx)
    {
        // The absolute position stays at 400,300 and just dx changes, as with a captured cursor.
        // The board picks the motion up in its next frame.
        mHost.mEvents.PushMotion(kMouseWindowId, 400, 300, dx, 0);
        Talvo::PumpHostEvents();
    }

    // Lists the stones of all chains in wave order; comparing two such lists shows whether
    // anything rolled.
    std::vector<double> Positions(CManager* m) const
    {
        std::vector<double> positions;
        for (const Talvo::CWave& wave : m->mWaves)
            for (const CBall& stone : wave.mBallsList)
                positions.push_back(stone.GetPosInCurve());
        return positions;
    }

    /// Holds the left button until a stone is on the launcher.
    void Take(LoggedBoard* board)
    {
        board->MouseDown(200, 300, 1);
        // Ticks run until the launcher has its stone, with 500 as a limit against hanging. The
        // stone may still be sliding down when this returns, and some tests rely on that.
        for (int i = 0; i < 500 && board->GetLevelManager()->mBallOnMachine == nullptr; ++i)
            Tick(board);
        // Released before the check, so the button is not left held even if no stone came.
        board->MouseUp(200, 300, 1);
        ASSERT_NE(board->GetLevelManager()->mBallOnMachine, nullptr);
    }

    /// Ends the level as won on the next tick: the target is met and the
    /// only chain is spent.
    static void Win(CManager* m)
    {
        // Both halves are needed: the target met and no stone left. Clearing the front chain is
        // enough on one path; the test with two paths clears its chains itself.
        m->mDestroyed = m->mTargetBalls;
        m->mWaves.front().mBallsList.clear();
    }

    // Focus and motion events carry this id, and it must equal the window's own for them to reach
    // it.
    static constexpr uint32_t kMouseWindowId = 3;
    Talvo::HostWindow         mMouseWindow{kMouseWindowId, IgnoreMessages};
};

TEST_F(BoardPlayTest, JoiningLoadsTheLevelAndArmsTheIntroWithTheCursorCaptured)
{
    LoggedBoard* board = Join();
    CManager* m = board->GetLevelManager();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->mBoard, board);
    EXPECT_NE(m->mMagnet, nullptr);
    EXPECT_EQ(mResources->mLoaded, std::vector<std::string>{"Level1"});
    EXPECT_EQ(m->mLevel->mBallsRequired, 99);
    EXPECT_TRUE(m->mIntroRunning);
    EXPECT_EQ(m->mIntroFade, 255);
    // The slide counts 250 down by 2 a tick, which gives the 125 ticks measured in the intro test.
    EXPECT_EQ(m->mIntroCountdown, 250);
    // The launcher starts outside the field's left edge, from where it slides in.
    EXPECT_DOUBLE_EQ(m->mIntroMachineX, -80);
    EXPECT_NE(board->mUpperGuiBar, nullptr);
    EXPECT_EQ(mCursor.mCalls, (std::vector<std::string>{"Warp 400,300", "Detach", "Hide"}));
}

TEST_F(BoardPlayTest, ARetryAfterALossEasesTheLevel)
{
    LoggedBoard* replay = Join(true);
    // A retry asks for five stones fewer, 94 instead of 99, and raises the powerup chance from 0.2
    // to 0.22.
    EXPECT_EQ(replay->GetLevelManager()->mLevel->mBallsRequired, 94);
    EXPECT_NEAR(replay->GetLevelManager()->mLevel->mPowerupProb, 0.22, 1e-6);
    Tick(replay);  // the intro's first frame builds the level on these values
    EXPECT_EQ(replay->GetLevelManager()->GetTargetBalls(), 94);

    // A fresh board after the retry has the full values again, so the easing must not leak into
    // later levels.
    LoggedBoard* fresh = Join();
    EXPECT_EQ(fresh->GetLevelManager()->mLevel->mBallsRequired, 99);
    EXPECT_NEAR(fresh->GetLevelManager()->mLevel->mPowerupProb, 0.2, 1e-6);
}

TEST_F(BoardPlayTest, TheIntroFadesSlidesTheLauncherInFor125TicksThenPreviewsThePath)
{
    LoggedBoard* board = Join();
    CManager* m = board->GetLevelManager();
    int frames = 0;
    // The fade loses 1 a frame, from 255 to 0; the limit of 1000 only guards against a fade that
    // never ends.
    while (m->mIntroFade > 0 && frames < 1000) {
        Tick(board);
        ++frames;
    }
    EXPECT_EQ(frames, 255);
    EXPECT_EQ(m->mIntroCountdown, 250) << "the slide waits for the fade";
    ASSERT_EQ(m->mWaves.size(), 1u) << "the first frame builds the chains";

    int ticks = 0;
    while (m->mIntroCountdown > 0 && ticks < 1000) {
        // Update alone moves the slide. The end step belongs to UpdateF, so it cannot run
        // unnoticed inside this loop.
        board->Update();
        ++ticks;
        EXPECT_FALSE(board->mShowPathDone);
    }
    EXPECT_EQ(ticks, 125);
    // The launcher's x is its left edge, 56.5 pixels left of the pointer it is centred on.
    EXPECT_DOUBLE_EQ(m->mIntroMachineX, board->mMouseX - 56.5) << "the last step closes the gap";
    EXPECT_TRUE(m->mIntroRunning);
    board->UpdateF(1);
    EXPECT_FALSE(m->mIntroRunning) << "the intro's end step";
    // With the pointer in the middle, the launcher rests at 400 - 56.5 = 343.5.
    EXPECT_FLOAT_EQ(m->mMachine->GetPosX(), 400 - 56.5f);
    EXPECT_FLOAT_EQ(m->mMachine->GetPosY(), 522);

    // The path preview: the chains stand still until both trails arrive.
    const std::vector<double> before = Positions(m);
    int preview = 0;
    while (!board->mShowPathDone && preview < 100) {
        Tick(board);
        ++preview;
    }
    EXPECT_EQ(preview, 22);  // 1111 points at 50 a frame
    EXPECT_EQ(Positions(m), before);
    // The sound belongs to the preview as a whole and must not start again with each of its
    // frames.
    EXPECT_EQ(Sounds().Tagged(359).size(), 1u);
    Tick(board, 5);
    EXPECT_NE(Positions(m), before) << "the chains roll once the preview is over";
}

TEST_F(BoardPlayTest, AQuickClickWhileTheTakenStoneSlidesIsLostAndAHeldOneShoots)
{
    LoggedBoard* board = Join();
    CManager* m = board->GetLevelManager();
    PlayIntro(board);
    board->mMouseX = 200;
    Take(board);
    EXPECT_EQ(Sounds().Tagged(343).size(), 1u);
    CBall* held = m->mBallOnMachine;
    EXPECT_EQ(held->mIndex, -1);
    // The first half of the test depends on the stone still being on its way down after Take.
    ASSERT_TRUE(m->mMachine->mBallArriving);

    board->MouseDown(200, 300, 1);
    Tick(board);
    EXPECT_TRUE(board->mLeftClick) << "the click waits while the stone slides down";
    board->MouseUp(200, 300, 1);
    for (int i = 0; i < 200 && m->mMachine->mBallArriving; ++i)
        Tick(board);
    ASSERT_FALSE(m->mMachine->mBallArriving);
    // A few ticks more give a click that was wrongly kept the chance to fire.
    Tick(board, 3);
    EXPECT_EQ(m->mBallOnMachine, held);
    // A stone that cannot move has not been shot; the missing sound 341 below says the same.
    EXPECT_FALSE(held->GetCanMove()) << "the released click was lost";
    EXPECT_TRUE(Sounds().Tagged(341).empty());

    board->MouseDown(200, 300, 1);
    // One Update is enough, as the shot falls in the tick that sees the press.
    board->Update();
    EXPECT_TRUE(held->GetCanMove()) << "a press on a seated stone shoots it";
    EXPECT_FALSE(board->mLeftClick);
    EXPECT_FALSE(m->mMachine->mBallSeated);
    EXPECT_EQ(Sounds().Tagged(341).size(), 1u);
}

TEST_F(BoardPlayTest, TheLauncherFollowsTheRelativeMotionOfTheHostMouse)
{
    ConnectHostMouse();
    LoggedBoard* board = Join();
    CManager* m = board->GetLevelManager();
    PlayIntro(board);
    // UpdateF counts the motion into the target and Update then moves the launcher there, so both
    // are needed in this order.
    auto move = [&](int dx) {
        PushRelativeMotion(dx);
        board->UpdateF(1);
        board->Update();
    };
    const int start = board->mMouseX;
    move(100);
    EXPECT_EQ(board->mMouseX, start + 100);
    EXPECT_FLOAT_EQ(m->mMachine->GetPosX(), static_cast<float>(start + 100) - 56.5f);

    // The motion is counted while paused too; the launcher waits.
    board->Pause(true, false, true);
    // The target is limited at each step and not just summed up: -2000 stops at 0, and the +2000
    // that follows stops at 800. A plain sum would end where it began.
    move(-2000);
    EXPECT_EQ(board->mMouseX, 0);
    EXPECT_FLOAT_EQ(m->mMachine->GetPosX(), static_cast<float>(start + 100) - 56.5f);
    move(2000);
    EXPECT_EQ(board->mMouseX, 800);
    board->Pause(false, false, true);
    board->Update();
    // The pointer may reach 800, but the launcher stops at 784, so its x is 784 - 56.5 = 727.5.
    EXPECT_FLOAT_EQ(m->mMachine->GetPosX(), 784 - 56.5f) << "kept 16 pixels inside the field";
}

TEST_F(BoardPlayTest, ATapBetweenTwoTicksShootsButNotWhileTheStoneSlidesOrWhenItResumes)
{
    LoggedBoard* board = Join();
    CManager* m = board->GetLevelManager();
    PlayIntro(board);
    board->mMouseX = 200;
    Take(board);
    CBall* held = m->mBallOnMachine;
    // Press and release both come before any tick, so the board has to remember the press after
    // the button is up.
    auto tap = [&] {
        board->MouseDown(200, 300, 1);
        board->MouseUp(200, 300, 1);
    };

    // The first tap must fall into the slide, otherwise it would shoot.
    ASSERT_TRUE(m->mMachine->mBallArriving);
    tap();
    Tick(board);
    for (int i = 0; i < 200 && m->mMachine->mBallArriving; ++i)
        Tick(board);
    ASSERT_FALSE(m->mMachine->mBallArriving);
    Tick(board, 3);
    EXPECT_FALSE(held->GetCanMove()) << "a tap while the stone slides is lost, as a click is";

    board->Pause(true, false, true);
    // The release resumes the board, and the press that came with it must not wait for the next
    // tick as a shot.
    tap();
    EXPECT_FALSE(board->mPaused);
    Tick(board, 3);
    EXPECT_FALSE(held->GetCanMove()) << "the tap that resumes the level only resumes it";

    tap();
    EXPECT_TRUE(board->mLeftClick) << "kept for the next tick";
    board->Update();
    EXPECT_TRUE(held->GetCanMove()) << "the tap shoots";
    EXPECT_EQ(Sounds().Tagged(341).size(), 1u);
    // A kept tap lasts for one tick; if it stayed, the next stone would be shot without a click.
    board->Update();
    EXPECT_FALSE(board->mLeftClick) << "and is over after that tick";
}

TEST_F(BoardPlayTest, TheMiddleButtonLeavesTheLeftAndRightButtonsAlone)
{
    LoggedBoard* board = Join();
    board->MouseDown(200, 300, 1);
    board->MouseDown(200, 300, -1);
    // A tick between press and release makes this an ordinary click and not a tap, so the release
    // further down drops it at once.
    board->Update();  // the intro runs: the press stays pending
    board->MouseDown(200, 300, 3);
    board->MouseUp(200, 300, 3);
    EXPECT_TRUE(board->mLeftClick);
    EXPECT_TRUE(board->mRightHeld);
    board->MouseUp(200, 300, 1);
    board->MouseUp(200, 300, -1);
    // Pressed again with nothing held, the middle button must not set either flag.
    board->MouseDown(200, 300, 3);
    EXPECT_FALSE(board->mLeftClick);
    EXPECT_FALSE(board->mRightHeld);
}

TEST_F(BoardPlayTest, TheLauncherFollowsThePointersPositionWhateverDeviceMovesIt)
{
    ConnectHostMouse();
    LoggedBoard* board = Join();
    CManager* m = board->GetLevelManager();
    PlayIntro(board);

    // A position reaches the board as the widget manager reports it (moves,
    // or drags with a button held); relative motion comes from the host.
    struct Step {
        const char* what;
        int         x;      // a position over the board, or kNone
        bool        drag;
        int         dx;     // the host's relative motion
        int         target; // the launcher's target after the frame
    };
    // Far outside any position used below, including the -40 beyond the left edge.
    constexpr int kNone = -1000;
    // Each step starts from the target the last one left: 250 + 30 = 280. In the third, the
    // position 500 already contains the motion of 250, so the target is 500 and not 750.
    const Step steps[] = {
        {"an absolute pointer with no relative motion", 250, false, 0, 250},
        {"relative motion with the position unchanged", kNone, false, 30, 280},
        {"a position and its own motion count once", 500, false, 250, 500},
        {"a drag beyond the right edge", 850, true, 0, 800},
        {"a drag beyond the left edge", -40, true, 0, 0},
        {"relative motion again", kNone, false, 120, 120},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Pushed before the position is reported, so one frame sees both and has to count them
        // once.
        PushRelativeMotion(step.dx);
        if (step.x != kNone && step.drag)
            board->MouseDrag(step.x, 300);
        else if (step.x != kNone)
            mApp.mWidgetManager->MouseMove(step.x, 300);
        Tick(board);
        EXPECT_EQ(board->mMouseX, step.target);
        board->Update();
        // The launcher's limits are tighter than the target's: a target of 800 gives 784 - 56.5 =
        // 727.5, and a target of 0 gives 16 - 56.5 = -40.5.
        EXPECT_FLOAT_EQ(m->mMachine->GetPosX(), static_cast<float>(std::clamp(step.target, 16, 784)) - 56.5f);
    }
}

TEST_F(BoardPlayTest, ALightningShotStrikesAtOnceAndSeatsTheNextQueuedStone)
{
    LoggedBoard* board = Join();
    CManager* m = board->GetLevelManager();
    PlayIntro(board);
    auto* lightning = new CBall(300, 500);
    lightning->mPowerUp = true;
    lightning->mImageID = 180;
    lightning->DisableMove();
    // The manager's stone is held by a raw pointer, so the old one is deleted before its place is
    // taken.
    delete m->mBallOnMachine;
    m->mBallOnMachine = lightning;
    // The stone counts as arrived; while it is sliding, a press would only wait.
    m->mMachine->mBallArriving = false;
    m->mMachine->mHolding = true;
    auto* next = new CBall(0, 0);
    // Made movable on purpose, so that the check below proves that seating it on the launcher
    // stops it.
    next->EnableMove();
    m->mMachineQueue.push_back(next);

    board->MouseDown(200, 300, 1);
    board->Update();
    EXPECT_EQ(board->CallsOf("EmitLightning"), std::vector<std::string>{"EmitLightning 290,530,5"});
    EXPECT_EQ(Sounds().Tagged(366).size(), 1u);
    // From here on the lightning stone is not touched again; the queued one has taken its place.
    ASSERT_EQ(m->mBallOnMachine, next);
    EXPECT_TRUE(m->mMachineQueue.empty());
    EXPECT_FALSE(next->GetCanMove());
    EXPECT_FLOAT_EQ(next->GetPosX(), m->mMachine->GetPosX() + 33.5f);
    EXPECT_FLOAT_EQ(next->GetPosY(), m->mMachine->GetPosY() - 10);
    EXPECT_TRUE(m->mMachine->mHolding);
    EXPECT_TRUE(m->mMachine->mBallSeated);
    // The next stone is seated in the same tick, without the slide that a newly taken stone goes
    // through.
    EXPECT_FALSE(m->mMachine->mBallArriving);
}

TEST_F(BoardPlayTest, HoldingTheRightButtonOrSpaceKeepsStrategyChainsRunning)
{
    mApp.m_UserProfile.SetGameMode(1);
    // With the help already seen, no box opens at the end of the intro to pause the board.
    mApp.m_UserProfile.m_ShowStrategyHelp = 0;
    LoggedBoard* board = Join();
    CManager* m = board->GetLevelManager();
    PlayIntro(board);
    // Emptied first, so that a value above 0 can only come from the held button.
    m->mStopTimer = 0;
    board->MouseDown(10, 10, -1);
    board->Update();
    EXPECT_GT(m->mStopTimer, 0);
    board->MouseUp(10, 10, -1);
    EXPECT_FALSE(board->mRightHeld);

    board->KeyDown(Talvo::KEYCODE_SPACE);
    EXPECT_TRUE(board->mSpaceHeld);
    EXPECT_FALSE(board->mPaused) << "space never pauses in Strategy";
    board->KeyUp(Talvo::KEYCODE_SPACE);
    EXPECT_FALSE(board->mSpaceHeld);
}

TEST_F(BoardPlayTest, TheRightButtonSpeedsClassicChainsUpOnlyWhileHeld)
{
    LoggedBoard* board = Join();
    CManager* m = board->GetLevelManager();
    PlayIntro(board);
    const float base = board->mBaseLevelSpeed;
    board->MouseDown(10, 10, -1);
    // The speed is set in UpdateF, so no logic tick is needed to see it.
    board->UpdateF(1);
    EXPECT_FLOAT_EQ(m->mLevel->GetLevelSpeed(), base + 5);
    board->MouseUp(10, 10, -1);
    board->UpdateF(1);
    // Back to exactly the base value: the 5 is added to the base speed and does not pile up while
    // the button is held.
    EXPECT_FLOAT_EQ(m->mLevel->GetLevelSpeed(), base);
}

TEST_F(BoardPlayTest, ALostLevelOpensTheLevelLostBoxAndFreesTheCursor)
{
    LoggedBoard* board = Join();
    CManager* m = board->GetLevelManager();
    PlayIntro(board);
    // The path has 1111 points, so a push of 1000 puts the stones near its end and the level is
    // lost soon after.
    for (Talvo::CWave& wave : m->mWaves)
        for (CBall& stone : wave.mBallsList)
            stone.mPosInCurve += 1000;
    for (int i = 0; i < 2000 && !board->mLevelEnd; ++i)
        Tick(board);
    ASSERT_TRUE(board->mLevelEnd);
    EXPECT_FALSE(board->mLevelWon);
    ASSERT_EQ(board->mWidgets.size(), 1u);
    auto* box = dynamic_cast<Talvo::CStatWidgetLoose*>(board->mWidgets.front());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(mApp.mWidgetManager->mFocusWidget, box);
    // Only the last two calls count, as joining the board has already left others in the list.
    EXPECT_EQ(std::vector<std::string>(mCursor.mCalls.end() - 2, mCursor.mCalls.end()),
              (std::vector<std::string>{"Attach", "Show"}));
    // One more tick checks that the board does not take the focus back from the box.
    Tick(board);
    EXPECT_EQ(mApp.mWidgetManager->mFocusWidget, box) << "the board leaves the focus with its result screen";

    // Escape and space are ignored after a loss.
    board->KeyDown(Talvo::KEYCODE_ESCAPE);
    board->KeyDown(Talvo::KEYCODE_SPACE);
    EXPECT_EQ(board->mOptionsBox, nullptr);
    EXPECT_FALSE(board->mPaused);

    // A release never resumes a board whose level was lost.
    board->Pause(true, false, true);
    board->MouseUp(100, 100, 1);
    EXPECT_TRUE(board->mPaused);
}

TEST_F(BoardPlayTest, AStoneLeftOnTheLauncherBurstsWithTheQueue150TicksAfterTheEnd)
{
    LoggedBoard* board = Join();
    CManager* m = board->GetLevelManager();
    PlayIntro(board);
    board->mMouseX = 200;
    Take(board);
    m->mMachineQueue.push_back(new CBall(0, 0));
    // Set just before the win, so that the whole count runs after the end of the level.
    m->mBallOnMachine->mFuse = 150;
    Win(m);
    board->Update();
    ASSERT_TRUE(board->mLevelEnd);
    ASSERT_TRUE(board->mLevelWon);
    // The tick that ends the level does not yet count the fuse down, so the loop below measures
    // the full 150.
    ASSERT_EQ(m->mBallOnMachine->mFuse, 150);
    int ticks = 0;
    while (m->mBallOnMachine != nullptr && ticks < 500) {
        board->Update();
        ++ticks;
    }
    EXPECT_EQ(ticks, 150);
    // One burst stands for the launcher's stone and the queue together, and so does the single
    // sound below.
    EXPECT_EQ(board->CallsOf("EmitBallExlosion").size(), 1u);
    EXPECT_TRUE(m->mMachineQueue.empty());
    EXPECT_TRUE(m->mMachine->mBallArriving);
    EXPECT_FALSE(m->mMachine->mHolding);
    EXPECT_EQ(Sounds().Tagged(356).size(), 1u);
}

TEST_F(BoardPlayTest, AWonLevelRunsTheBonusRunToTheLevelCompleteScreen)
{
    LoggedBoard* board = Join();
    CManager* m = board->GetLevelManager();
    PlayIntro(board);
    const int length = m->mLevel->GetPath1Length(false);
    Win(m);
    // The flight runs backwards along the path, from 10 points before its end to point 600.
    board->mBonusPosInPath1 = 600;
    board->mBonusRunPos1 = length - 10;
    board->Update();
    ASSERT_TRUE(board->mLevelEnd);
    ASSERT_TRUE(board->mLevelWon);

    // Taken after the win and before the first gem, so the difference at the end is the gems'
    // worth alone.
    const int score = m->mStats.mScore;
    Talvo::Widget* screen = nullptr;
    int frames = 0;
    std::size_t captions = 0;
    for (; frames < 3000 && screen == nullptr; ++frames) {
        // The run advances in Draw, so a loop with ticks alone would never reach the screen.
        board->Draw(&mGraphics);
        if (board->mCaptions.size() > captions) {
            // Each gem's "+50" starts 82 pixels below the path (y 100) at its drop.
            EXPECT_EQ(board->mCaptions.back().mText, "+50");
            EXPECT_FLOAT_EQ(board->mCaptions.back().mY, 100 + 82);
        }
        // Stored each frame because captions also expire; only a growth since the last frame means
        // a new gem.
        captions = board->mCaptions.size();
        Tick(board);
        if (!board->mWidgets.empty())
            screen = board->mWidgets.front();
    }
    ASSERT_NE(screen, nullptr);
    EXPECT_NE(dynamic_cast<Talvo::CStatWidget*>(screen), nullptr);
    EXPECT_FALSE(board->mLevelWon);
    EXPECT_EQ(board->CallsOf("AddComboInfo").front(), "AddComboInfo 8");
    EXPECT_EQ(Sounds().Tagged(368).size(), 1u) << "the pteranodon shouts once";
    // One gem every 50 ticks of the flight from the skull back to point 600.
    const int gems = board->mBonusRunGemsDropped;
    // Whole-number division gives a cautious lower bound: for a length of 1111, 511 / 10 = 51 and
    // 51 / 51 = 1, so at least one gem.
    EXPECT_GE(gems, (length - 600) / 10 / 51);
    EXPECT_EQ(board->CallsOf("EmitBonuses").size(), static_cast<std::size_t>(gems));
    EXPECT_EQ(m->mStats.mScore, score + 50 * gems);
    // The start position is put back once the run is over.
    EXPECT_EQ(board->mBonusRunPos1, length - 10);
    EXPECT_EQ(m->mPteranodon, nullptr);
    // The pteranodon's trail: still star dust on the path (y 100) ahead of it.
    int trail = 0;
    // The logged text is compared from its first comma on, since the x before it changes along the
    // path.
    for (const std::string& call : board->CallsOf("EmitStarDust")) {
        if (call.find(",1.5,") == std::string::npos)
            continue;  // a caught gem's sparkle
        EXPECT_EQ(call.substr(call.find(',')), ",100,4,0,1.5,0") << call;
        ++trail;
    }
    EXPECT_GT(trail, 0);
}

TEST_F(BoardPlayTest, OnTwoPathsTheBonusRunFliesPathOneThenPathTwoThenOpensTheScreen)
{
    // The second path is a copy of the first and has to exist, along with its level setting,
    // before the board joins and loads the level.
    std::filesystem::copy_file(mFolder / "Paths" / "line.dat", mFolder / "Paths" / "linea.dat");
    WriteLevel("Level1Set.txt", "SecondPath=1\n");
    LoggedBoard* board = Join();
    CManager* m = board->GetLevelManager();
    PlayIntro(board);
    ASSERT_EQ(m->mWaves.size(), 2u);
    m->mDestroyed = m->mTargetBalls;
    // Win would clear the front chain only, and the other path's stones would keep the level
    // going.
    for (Talvo::CWave& wave : m->mWaves)
        wave.mBallsList.clear();
    const int length = m->mLevel->GetPath1Length(false);
    board->mBonusPosInPath1 = 900;
    board->mBonusPosInPath2 = 900;
    board->mBonusRunPos1 = length - 10;
    board->mBonusRunPos2 = m->mLevel->GetPath2Length(false) - 10;
    board->Update();
    ASSERT_TRUE(board->mLevelWon);

    // The path of each pteranodon, as it appears. A new one may take the
    // address of the one just deleted, so a change of path counts as well.
    std::vector<int> paths;
    bool flying = false;
    for (int i = 0; i < 3000 && board->mWidgets.empty(); ++i) {
        board->Draw(&mGraphics);
        const Talvo::CPteranodon* ptero = m->mPteranodon;
        if (ptero != nullptr && (!flying || paths.back() != ptero->mOnPath2)) {
            paths.push_back(ptero->mOnPath2);
            EXPECT_TRUE(board->mWidgets.empty()) << "no screen while a run is going on";
        }
        flying = ptero != nullptr;
        Tick(board);
    }
    // Path one comes first and path two second, with no third flight.
    EXPECT_EQ(paths, (std::vector<int>{0, 1}));
    ASSERT_EQ(board->mWidgets.size(), 1u);
    EXPECT_FALSE(board->mBonusPath2);
    // Both the path flag and the second start position are back at their initial values after the
    // run.
    EXPECT_EQ(board->mBonusRunPos2, m->mLevel->GetPath2Length(false) - 10);
    // One shout for each flight, so two here.
    EXPECT_EQ(Sounds().Tagged(368).size(), 2u);
}

TEST_F(BoardPlayTest, TheGemCatcherBannerNeedsMoreThanFourGemsAnd70PercentCaught)
{
    struct Case {
        int  dropped;
        int  caught;
        bool banner;
    };
    // 7 of 10 is exactly 70 %.
    for (const Case c : {Case{6, 5, true}, Case{4, 4, false}, Case{10, 7, true}, Case{10, 6, false}}) {
        LoggedBoard* board = Join();
        CManager* m = board->GetLevelManager();
        // The intro is switched off by hand, so that Draw goes straight to the end of the level.
        m->mIntroRunning = false;
        m->mIntroCountdown = 0;
        m->mMissionStatus = true;
        board->mLevelEnd = true;
        board->mBonusPosInPath1 = -1;  // nothing to fly: straight to the end
        board->mBonusRunGemsDropped = c.dropped;
        board->mBonusRunGemsCaught = c.caught;
        // The first Draw either queues the banner or opens the screen; with a banner, the screen
        // waits for the second.
        board->Draw(&mGraphics);
        const bool queued = !board->CallsOf("AddComboInfo 7").empty();
        EXPECT_EQ(queued, c.banner) << c.dropped << "/" << c.caught;
        EXPECT_EQ(board->mWidgets.empty(), c.banner) << "the banner comes first";
        board->Draw(&mGraphics);
        EXPECT_EQ(board->mWidgets.size(), 1u);
        EXPECT_EQ(board->CallsOf("AddComboInfo 7").size(), c.banner ? 1u : 0u) << "once";
        // The result screen moves the campaign on, and the next round must join the first level
        // again.
        mApp.m_UserProfile.m_ClassicLevel = 0;
    }
}

TEST_F(BoardPlayTest, WinningHidesAPowerupPteranodonSoTheBonusRunFliesItsOwn)
{
    LoggedBoard* board = Join();
    CManager* m = board->GetLevelManager();
    PlayIntro(board);
    // This one comes from a powerup and still flies when the level is won; if it stayed, it would
    // occupy the place the bonus run needs.
    m->AddPteranodon(5);
    ASSERT_NE(m->mPteranodon, nullptr);
    Win(m);
    board->Update();
    ASSERT_TRUE(board->mLevelWon);
    EXPECT_EQ(m->mPteranodon, nullptr);
    EXPECT_EQ(board->CallsOf("EmitHidingCloud").size(), 1u);
}

TEST_F(BoardPlayTest, ABonusRunWithNothingToFlyGoesStraightToTheLevelCompleteScreen)
{
    // The last removal unknown (-1) or within the path's last 10 points.
    for (int offset : {-1, 5}) {
        mApp.m_UserProfile.m_ClassicLevel = 0;  // the screen of the last round moved it on
        LoggedBoard* board = Join();
        CManager* m = board->GetLevelManager();
        PlayIntro(board);
        const int length = m->mLevel->GetPath1Length(false);
        Win(m);
        // An offset of 5 puts the last removal at length - 5, already behind the start at length -
        // 10, so there is no distance to fly.
        board->mBonusPosInPath1 = offset < 0 ? -1 : length - offset;
        board->mBonusRunPos1 = length - 10;
        board->Update();
        ASSERT_TRUE(board->mLevelWon);
        // Only the banners still running hold the screen back.
        for (int i = 0; i < 1000 && board->mWidgets.empty(); ++i) {
            board->Draw(&mGraphics);
            Tick(board);
        }
        ASSERT_EQ(board->mWidgets.size(), 1u) << "offset " << offset;
        EXPECT_NE(dynamic_cast<Talvo::CStatWidget*>(board->mWidgets.front()), nullptr);
        // No flight also means no gems and no shout, which the next two checks confirm.
        EXPECT_EQ(m->mPteranodon, nullptr);
        EXPECT_TRUE(board->CallsOf("EmitBonuses").empty());
        EXPECT_TRUE(Sounds().Tagged(368).empty()) << "no pteranodon flew";
    }
}

} // namespace
