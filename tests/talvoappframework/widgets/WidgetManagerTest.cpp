/*
 * Checks how the widget manager routes input, handles modal boxes and focus, maps coordinates and
 * draws frames. A mouse press makes the widget under it the capture, which receives drags, further
 * presses and releases in its own coordinates until the last button is up. Key and wheel events go
 * to the focus widget. Modal boxes form a stack that remembers the earlier focus and flags, and
 * must be removed newest first. Drawing repaints dirty visible top-level widgets with the screen
 * surface locked around the passes.
 */
#include "talvoappframework/widgets/WidgetManager.h"

#include "talvoappframework/core/Color.h"
#include "talvoappframework/display/DDInterface.h"
#include "talvoappframework/graphics/DDImage.h"
#include "talvoappframework/widgets/KeyCodes.h"
#include "tests/support/WidgetFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Talvo::Color;
using Talvo::FlagsMod;
using Talvo::KeyCode;
using Talvo::TRect;
using Talvo::WidgetManager;
using TalvoTest::LoggingWidget;
using Strings = std::vector<std::string>;

using ManagerMouseTest = TalvoTest::WidgetFixture;

TEST_F(ManagerMouseTest, PressCapturesAndReleaseComesInWidgetCoordinates)
{
    LoggingWidget* w = Make("w", 100, 100, 50, 50);
    LoggingWidget* other = Make("other", 290, 290, 20, 20);
    mManager->MouseMove(110, 105);
    mManager->MouseDown(110, 105, 1);
    // Window coordinates become the widget's own: 110 - 100 = 10 and 105 - 100 = 5.
    EXPECT_EQ(w->Calls("MouseDown"), Strings{"10,5,1"});
    EXPECT_TRUE(w->mIsDown);
    EXPECT_EQ(mManager->mLastDownWidget, w);

    mManager->MouseMove(300, 300);
    mManager->MouseUp(300, 300, 1);
    // The capture keeps receiving the mouse far outside its bounds, 300 - 100 = 200 both ways.
    // Only the release ends it, and then the widget really under the mouse, other, becomes the one
    // the mouse is over.
    EXPECT_EQ(w->Calls("MouseDrag"), Strings{"200,200"});
    EXPECT_EQ(w->Calls("MouseUp"), Strings{"200,200,1"});
    EXPECT_FALSE(w->mIsDown);
    EXPECT_EQ(mManager->mLastDownWidget, nullptr);
    EXPECT_EQ(mManager->mOverWidget, other);
    EXPECT_TRUE(other->mIsOver);
}

TEST_F(ManagerMouseTest, NestedWidgetGetsPressDragAndReleaseWhereTheyHappened)
{
    LoggingWidget* screen = Make("screen", 0, 0, 800, 600);
    LoggingWidget* box = Make("box", 250, 150, 300, 300, screen);
    LoggingWidget* button = Make("button", 20, 100, 50, 50, box);
    mManager->MouseMove(280, 260);
    mManager->MouseDown(280, 260, 1);
    mManager->MouseMove(280, 260);  // the host moves before it releases: a drag
    mManager->MouseUp(280, 260, 1);
    // The offsets of each level add up: the button stands at 250 + 20 = 270 and 150 + 100 = 250,
    // so 280, 260 is 10, 10 inside it. Press, drag and release must all use this same sum.
    EXPECT_EQ(button->Calls("MouseDown"), Strings{"10,10,1"});
    EXPECT_EQ(button->Calls("MouseDrag"), Strings{"10,10"});
    EXPECT_EQ(button->Calls("MouseUp"), Strings{"10,10,1"});
}

TEST_F(ManagerMouseTest, PressWhileCapturedGoesToCaptureInItsOwnCoordinates)
{
    LoggingWidget* a = Make("a", 10, 10, 100, 100);
    LoggingWidget* b = Make("b", 200, 200, 100, 100);
    mManager->MouseDown(20, 20, 1);
    mManager->MouseDown(250, 260, -1);
    // The second press lies on b but goes to a, the capture, as 250 - 10 = 240 and 260 - 10 = 250.
    EXPECT_EQ(a->Calls("MouseDown"), (Strings{"10,10,1", "240,250,-1"}));
    EXPECT_TRUE(b->Calls("MouseDown").empty());
    // The buttons held are kept as bits, 1 for left and 2 for right, so both together give 3.
    EXPECT_EQ(mManager->mDownButtons, 3);

    mManager->MouseUp(250, 260, 1);
    EXPECT_EQ(mManager->mLastDownWidget, a);  // the right button is still down
    // The widget stops counting as down with the left release, although it remains the capture
    // until mDownButtons is empty.
    EXPECT_FALSE(a->mIsDown);
}

TEST_F(ManagerMouseTest, DragFromEmptySpaceLeavesEveryWidgetNotOver)
{
    LoggingWidget* w = Make("w", 100, 100, 50, 50);
    mManager->MouseMove(120, 120);
    EXPECT_TRUE(w->mIsOver);
    // Nothing lies at this point, so there is a held button without a capture. Until its release,
    // widgets the mouse passes over are not entered.
    mManager->MouseDown(10, 10, 1);
    mManager->MouseMove(120, 120);
    EXPECT_FALSE(w->mIsOver);
    EXPECT_EQ(mManager->mOverWidget, nullptr);
    EXPECT_EQ(w->Calls("MouseEnter").size(), 1u);

    mManager->MouseUp(120, 120, 1);
    EXPECT_EQ(mManager->mOverWidget, w);
    // The release makes w the widget under the mouse again but is not delivered to it, because w
    // never received the press.
    EXPECT_TRUE(w->Calls("MouseUp").empty());
}

TEST_F(ManagerMouseTest, EnterAndLeaveFollowTheMouseAndItsFingerCursor)
{
    LoggingWidget* w = Make("w", 100, 100, 50, 50);
    w->mFingerCursor = true;
    TakeLog();
    mManager->MouseMove(110, 110);
    // Entering a widget with a finger cursor selects cursor 1; leaving the window goes back to 0
    // and sends the widget its leave.
    EXPECT_EQ(mApp.mCursorNum, 1);
    mManager->MouseMove(111, 110);
    mManager->MouseMove(111, 110);  // unchanged: no move
    mManager->MouseExit(0, 0);
    EXPECT_EQ(TakeLog(), (Strings{"w MouseEnter", "w MouseMove 10,10", "w MouseMove 11,10", "w MouseLeave"}));
    EXPECT_EQ(mApp.mCursorNum, 0);
    EXPECT_FALSE(mManager->mMouseInWindow);
}

TEST_F(ManagerMouseTest, PressGivesFocusFirstToWidgetThatWantsIt)
{
    LoggingWidget* w = Make("w", 0, 0, 100, 100);
    LoggingWidget* plain = Make("plain", 200, 0, 100, 100);
    w->mWantsFocus = true;
    mManager->MouseDown(50, 50, 1);
    mManager->MouseUp(50, 50, 1);
    const Strings log = TakeLog();
    // Gives the position of the first matching line, or the log's size when there is none. A
    // missing GotFocus therefore fails the comparison instead of passing it.
    const auto at = [&](const std::string& line) { return std::find(log.begin(), log.end(), line) - log.begin(); };
    EXPECT_LT(at("w GotFocus"), at("w MouseDown 50,50,1"));
    // This widget does not want the focus, so the press leaves it where it was rather than
    // clearing it.
    mManager->MouseDown(250, 50, 1);
    EXPECT_EQ(mManager->mFocusWidget, w);
    EXPECT_FALSE(plain->mHasFocus);
}

TEST_F(ManagerMouseTest, DisabledWidgetInFrontAbsorbsTheMouse)
{
    LoggingWidget* back = Make("back", 0, 0, 100, 100);
    LoggingWidget* front = Make("front", 50, 50, 100, 100);
    front->SetDisabled(true);
    // The point is inside both widgets. The disabled one ends the search with null and does not
    // let the press fall through to back; GetAnyWidgetAt ignores the disabling and still finds it.
    EXPECT_EQ(mManager->GetWidgetAt(60, 60, nullptr, nullptr), nullptr);
    EXPECT_EQ(mManager->GetAnyWidgetAt(60, 60, nullptr, nullptr), front);
    EXPECT_EQ(mManager->GetWidgetAt(20, 20, nullptr, nullptr), back);
}

TEST_F(ManagerMouseTest, DisablingTheCaptureReleasesEveryButtonLeftRightMiddle)
{
    LoggingWidget* w = Make("w", 100, 100, 50, 50);
    mManager->MouseDown(110, 110, 3);
    mManager->MouseDown(110, 110, -1);
    mManager->MouseDown(110, 110, 1);
    w->SetDisabled(true);
    // The releases come in a fixed order, left 1, right -1, middle 3, whatever the order of the
    // presses. They use the last mouse position, 110 - 100 = 10 both ways.
    EXPECT_EQ(w->Calls("MouseUp"), (Strings{"10,10,1", "10,10,-1", "10,10,3"}));
    EXPECT_EQ(mManager->mDownButtons, 0);
    EXPECT_EQ(mManager->mLastDownWidget, nullptr);
    EXPECT_FALSE(w->mIsDown);
}

TEST_F(ManagerMouseTest, ReleaseHeldButtonsWhenTheWindowLosesTheFocus)
{
    LoggingWidget* screen = Make("screen", 0, 0, 800, 600);
    LoggingWidget* button = Make("button", 100, 100, 50, 50, screen);
    mManager->MouseDown(120, 130, -1);
    mManager->LostFocus();
    // The window's loss of focus is followed by this separate call, which releases the right
    // button at its last position: 120 - 100 = 20 and 130 - 100 = 30. It also empties the button
    // state, so a second call sends nothing.
    mManager->DoMouseUps();
    EXPECT_EQ(button->Calls("MouseUp"), Strings{"20,30,-1"});
    EXPECT_EQ(mManager->mLastDownWidget, nullptr);
    mManager->DoMouseUps();
    EXPECT_EQ(button->Calls("MouseUp").size(), 1u);
}

TEST_F(ManagerMouseTest, WheelGoesToTheFocusWidget)
{
    LoggingWidget* w = Make("w", 0, 0, 10, 10);
    // No widget has the focus yet, so this turn of the wheel is dropped and not kept for later.
    mManager->MouseWheel(-2);
    mManager->SetFocus(w);
    mManager->MouseWheel(3);
    EXPECT_EQ(w->Calls("MouseWheel"), Strings{"3"});
}

using ManagerKeyTest = TalvoTest::WidgetFixture;

TEST_F(ManagerKeyTest, ControlTabReachesKeyDownButNotCharOrKeyUp)
{
    LoggingWidget* w = Make("w", 0, 0, 100, 100);
    mManager->SetFocus(w);
    TakeLog();
    mManager->KeyDown(Talvo::KEYCODE_CONTROL);
    mManager->KeyDown(Talvo::KEYCODE_TAB);
    mManager->KeyChar('\t');
    mManager->KeyUp(Talvo::KEYCODE_TAB);
    mManager->KeyUp(Talvo::KEYCODE_CONTROL);
    mManager->KeyChar('\t');
    // While control is held, the tab's key down is delivered but its character and key up are
    // withheld. Once control is up, the last KeyChar goes through as character 9.
    EXPECT_EQ(TakeLog(), (Strings{"w KeyDown 17", "w KeyDown 9", "w KeyUp 17", "w KeyChar 9"}));
}

TEST_F(ManagerKeyTest, WindowFocusLossReleasesHeldKeysInAscendingOrder)
{
    LoggingWidget* w = Make("w", 0, 0, 100, 100);
    mManager->SetFocus(w);
    mManager->KeyDown(static_cast<KeyCode>(65));
    mManager->KeyDown(Talvo::KEYCODE_SHIFT);
    mManager->KeyDown(Talvo::KEYCODE_TAB);
    TakeLog();
    mManager->LostFocus();
    mManager->LostFocus();
    // The keys went down as 65, 16, 9 but are released by rising code, and before the widget hears
    // that it lost the focus. The second LostFocus adds nothing, as no key is held and the focus
    // is already gone.
    EXPECT_EQ(TakeLog(), (Strings{"w KeyUp 9", "w KeyUp 16", "w KeyUp 65", "w LostFocus"}));
    // The manager still remembers the widget, which is how GotFocus can give the focus back to it.
    EXPECT_EQ(mManager->mFocusWidget, w);
    mManager->GotFocus();
    EXPECT_EQ(TakeLog(), Strings{"w GotFocus"});
}

TEST_F(ManagerKeyTest, KeyCodesOutsideTheTableAreDeliveredNotRecorded)
{
    LoggingWidget* w = Make("w", 0, 0, 100, 100);
    mManager->SetFocus(w);
    // Held keys are recorded in a table indexed by code. Codes such as 300 and -1 have no slot
    // there, so the recording must be skipped, yet the widget still hears them.
    EXPECT_TRUE(mManager->KeyDown(static_cast<KeyCode>(300)));
    EXPECT_TRUE(mManager->KeyUp(static_cast<KeyCode>(-1)));
    EXPECT_EQ(w->Calls("KeyDown"), Strings{"300"});
    EXPECT_EQ(w->Calls("KeyUp"), Strings{"-1"});
}

TEST_F(ManagerKeyTest, SetFocusOutsideTheTreeClearsTheFocus)
{
    LoggingWidget* w = Make("w", 0, 0, 100, 100);
    LoggingWidget loose("loose", &mLog);
    mManager->SetFocus(w);
    // A widget outside the tree cannot take the focus. The old holder loses it all the same, so
    // the manager ends with no focus widget.
    mManager->SetFocus(&loose);
    EXPECT_EQ(mManager->mFocusWidget, nullptr);
    EXPECT_EQ(w->Calls("LostFocus").size(), 1u);
    EXPECT_TRUE(loose.Calls("GotFocus").empty());
}

using ManagerModalTest = TalvoTest::WidgetFixture;

TEST_F(ManagerModalTest, BaseModalTakesTheFocusAndGivesItBackWhenNoneIsLeft)
{
    LoggingWidget* screen = Make("screen", 0, 0, 800, 600);
    mManager->SetFocus(screen);
    LoggingWidget* box = Make("box", 200, 200, 100, 100);
    mManager->AddBaseModal(box);
    // Screen lies below the box and may no longer keep the focus. The box does not receive it by
    // itself; the caller sets it afterwards.
    EXPECT_EQ(mManager->mFocusWidget, nullptr);
    EXPECT_FALSE(screen->mHasFocus);
    EXPECT_EQ(mManager->GetWidgetAt(10, 10, nullptr, nullptr), nullptr);  // below: no mouse
    EXPECT_EQ(mManager->GetWidgetAt(210, 210, nullptr, nullptr), box);

    mManager->SetFocus(box);
    mManager->RemoveWidget(box);  // takes the focus with it
    mManager->RemoveBaseModal(box);
    // The removal had left no focus widget, so taking the last box off the stack hands the focus
    // back to the screen that held it before.
    EXPECT_EQ(mManager->mFocusWidget, screen);
    EXPECT_TRUE(screen->mHasFocus);
    EXPECT_EQ(mManager->mBaseModalWidget, nullptr);
    EXPECT_TRUE(mManager->mPreModalInfoList.empty());
}

TEST_F(ManagerModalTest, FocusStaysOnTheBoxThatStillHasItAtRemoval)
{
    LoggingWidget* screen = Make("screen", 0, 0, 800, 600);
    mManager->SetFocus(screen);
    LoggingWidget* box = Make("box", 200, 200, 100, 100);
    mManager->AddBaseModal(box);
    mManager->SetFocus(box);
    // Here the box is still in the tree and still has the focus, so nothing is given back. To
    // return the focus, the box has to be removed from the manager first.
    mManager->RemoveBaseModal(box);
    EXPECT_EQ(mManager->mFocusWidget, box);
    EXPECT_FALSE(screen->mHasFocus);
}

TEST_F(ManagerModalTest, NestedBoxesUnwindNewestFirst)
{
    LoggingWidget* a = Make("a", 0, 0, 100, 100);
    LoggingWidget* b = Make("b", 200, 0, 100, 100);
    FlagsMod modA;
    modA.mRemoveFlags = Talvo::WIDGETFLAG_ALLOW_MOUSE;
    mManager->AddBaseModal(a, modA);
    mManager->AddBaseModal(b);
    mManager->RemoveBaseModal(a);  // not the newest: nothing
    EXPECT_EQ(mManager->mBaseModalWidget, b);
    mManager->RemoveBaseModal(b);
    EXPECT_EQ(mManager->mBaseModalWidget, a);
    // Each stack entry keeps the modal widget and flag changes that were in force before it.
    // Removing b brings back a together with modA; removing a brings back no modal and no removed
    // flags.
    EXPECT_EQ(mManager->mBelowModalFlagsMod.mRemoveFlags, Talvo::WIDGETFLAG_ALLOW_MOUSE);
    mManager->RemoveBaseModal(a);
    EXPECT_EQ(mManager->mBaseModalWidget, nullptr);
    EXPECT_EQ(mManager->mBelowModalFlagsMod.mRemoveFlags, 0);
}

TEST_F(ManagerModalTest, RemovedScreenGetsNoFocusBackFromItsBox)
{
    LoggingWidget* screen = Make("screen", 0, 0, 800, 600);
    LoggingWidget* box = Make("box", 100, 100, 200, 200, screen);
    mManager->SetFocus(screen);
    mManager->AddBaseModal(box);
    mManager->SetFocus(box);
    // Takes the box along, as it is a child of screen, and drops screen from the remembered focus.
    // Otherwise the next call would give the focus to a widget that is no longer in the manager.
    mManager->RemoveWidget(screen);
    EXPECT_EQ(mManager->mFocusWidget, nullptr);
    TakeLog();
    mManager->RemoveBaseModal(box);
    EXPECT_EQ(mManager->mFocusWidget, nullptr);
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(ManagerModalTest, ModalBoxInsideAScreenBlocksOnlyWhatLiesBehindIt)
{
    LoggingWidget* screen = Make("screen", 0, 0, 600, 600);
    LoggingWidget* panel = Make("panel", 0, 0, 100, 100, screen);
    LoggingWidget* box = Make("box", 200, 200, 100, 100, screen);
    LoggingWidget* bar = Make("bar", 700, 0, 100, 100);
    mManager->AddBaseModal(box);
    // Panel was added before the box and lies behind it, so it gets no mouse. Screen contains the
    // box and stays reachable, and bar is drawn after it.
    EXPECT_EQ(mManager->GetWidgetAt(50, 50, nullptr, nullptr), screen);  // not panel
    EXPECT_EQ(mManager->GetWidgetAt(750, 50, nullptr, nullptr), bar);
    EXPECT_EQ(mManager->GetWidgetAt(250, 250, nullptr, nullptr), box);
    (void)panel;
}

TEST_F(ManagerModalTest, RemoveBaseModalWithEmptyStackStops)
{
    LoggingWidget* w = Make("w", 0, 0, 10, 10);
    // Removing a box without having added one breaks the pairing of the two calls, and the
    // assertion ends the process. The parentheses are escaped for the regular expression.
    EXPECT_DEATH(mManager->RemoveBaseModal(w), "mPreModalInfoList.size\\(\\) > 0");
}

using ManagerFrameTest = TalvoTest::WidgetFixture;

TEST_F(ManagerFrameTest, RemapMouseMapsWindowPixelsToGameCoordinates)
{
    // The first rectangle is the visible area in game coordinates, the second the same area in
    // window pixels. The margin of 133 on both sides leaves a game width of 1066 - 266 = 800, and
    // at equal scale a pixel maps to its x - 133: 133 to 0, 933 to 800.
    mManager->Resize(TRect<int>(-133, 0, 1066, 600), TRect<int>(0, 0, 1066, 600));
    EXPECT_EQ(mManager->mWidth, 800);
    EXPECT_EQ(mManager->mHeight, 600);
    int x = 133, y = 10;
    mManager->RemapMouse(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 10);
    x = 933;
    mManager->RemapMouse(x, y);
    EXPECT_EQ(x, 800);

    // Now the window has twice the game's size, so pixels are halved: 201 gives 100 and -3 gives
    // -1.
    mManager->Resize(TRect<int>(0, 0, 800, 600), TRect<int>(0, 0, 1600, 1200));
    x = 201;
    y = -3;
    mManager->RemapMouse(x, y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, -1);  // truncated toward zero
}

TEST_F(ManagerFrameTest, UpdateFrameReportsDirtyFromTheFirstMarkingOn)
{
    // A manager of its own, because nothing may have been marked yet for the first UpdateFrame to
    // report false. No draw follows, so the later calls keep reporting true.
    WidgetManager manager(&mApp);
    EXPECT_FALSE(manager.UpdateFrame());
    LoggingWidget w("w", &mLog);
    manager.AddWidget(&w);
    EXPECT_TRUE(manager.UpdateFrame());
    EXPECT_TRUE(manager.UpdateFrameF(1.0f));
    EXPECT_TRUE(manager.UpdateFrame());
    EXPECT_EQ(w.mUpdates, 2);
    // Both are locals and w is destroyed first, so it has to be unlinked before the scope ends.
    manager.RemoveWidget(&w);
}

TEST_F(ManagerFrameTest, DrawScreenDrawsExactlyTheDirtyVisibleTopLevelWidgets)
{
    LoggingWidget* a = Make("a", 0, 0, 100, 100);
    LoggingWidget* child = Make("child", 10, 10, 20, 20, a);
    LoggingWidget* b = Make("b", 200, 0, 100, 100);
    LoggingWidget* hidden = Make("hidden", 400, 0, 100, 100);
    a->mFill = Color(255, 0, 0);
    child->mFill = Color(255, 255, 255);
    b->mFill = Color(0, 255, 0);
    hidden->mFill = Color(0, 0, 255);
    hidden->SetVisible(false);

    EXPECT_TRUE(mManager->DrawScreen());
    EXPECT_EQ(mApp.ScreenPixel(50, 50), 0xFFFF0000u);
    EXPECT_EQ(mApp.ScreenPixel(15, 15), 0xFFFFFFFFu);
    EXPECT_EQ(mApp.ScreenPixel(250, 50), 0xFF00FF00u);
    EXPECT_EQ(mApp.ScreenPixel(450, 50), 0u);
    // The hidden widget is neither drawn nor cleaned, so its flag waits until it is shown. The
    // drawn ones are clean afterwards, nested child included.
    EXPECT_TRUE(hidden->mDirty);
    EXPECT_FALSE(a->mDirty || b->mDirty || child->mDirty);

    b->MarkDirty();
    EXPECT_TRUE(mManager->DrawScreen());
    EXPECT_EQ(a->mDraws, 1);
    // Only b was marked, so it alone is drawn a second time, and a keeps its count of 1.
    EXPECT_EQ(b->mDraws, 2);
    EXPECT_EQ(hidden->mDraws, 0);

    EXPECT_FALSE(mManager->DrawScreen());  // only the hidden one is dirty
    EXPECT_EQ(b->mDraws, 2);

    child->MarkDirty();  // a nested change redraws its top-level widget
    EXPECT_TRUE(mManager->DrawScreen());
    EXPECT_EQ(a->mDraws, 2);
    // A top-level widget is redrawn with its whole subtree, so both counts go up together.
    EXPECT_EQ(child->mDraws, 2);
}

// A screen surface that logs its locks beside the widgets' drawing.
class LockLoggingScreen : public Talvo::DDImage {
public:
    // Writes into the same log as the widgets, so locks and draws appear in one sequence. The
    // overrides only log and answer; they do not call the base class.
    LockLoggingScreen(Talvo::DDInterface* display, Strings* log) : Talvo::DDImage(display), mLog(log) {}
    bool LockSurface() override
    {
        mLog->push_back("Lock");
        return mLockSucceeds;
    }
    bool UnlockSurface() override
    {
        mLog->push_back("Unlock");
        return true;
    }
    bool     mLockSucceeds = true;
    Strings* mLog;
};

TEST_F(ManagerFrameTest, DrawScreenHoldsTheScreenSurfaceLockedOverEveryPass)
{
    Talvo::DDInterface display(&mApp);
    LockLoggingScreen screen(&display, &mLog);
    // Replaces the fixture's screen with a local object. The last line of the test has to put the
    // old one back, since this one is gone before the fixture is torn down.
    mManager->mScreenImage = &screen;
    LoggingWidget* a = Make("a", 0, 0, 10, 10);
    LoggingWidget* b = Make("b", 20, 0, 10, 10);
    a->mLogUpdates = true;
    b->mLogUpdates = true;
    TakeLog();

    EXPECT_TRUE(mManager->DrawScreen());
    EXPECT_EQ(TakeLog(), (Strings{"Lock", "a Draw", "b Draw", "Unlock"}));
    EXPECT_FALSE(mManager->DrawScreen());  // nothing dirty: still locked and released
    EXPECT_EQ(TakeLog(), (Strings{"Lock", "Unlock"}));

    screen.mLockSucceeds = false;  // a lock that failed is not released
    a->MarkDirty();
    // A failed lock does not stop the drawing and the call still reports true; only the matching
    // unlock is left out.
    EXPECT_TRUE(mManager->DrawScreen());
    EXPECT_EQ(TakeLog(), (Strings{"Lock", "a Draw"}));
    mManager->mScreenImage = mApp.mScreen.get();
}

TEST_F(ManagerFrameTest, DrawScreenMapsGameCoordinatesOntoTheWiderScreen)
{
    LoggingWidget* a = Make("a", 0, 0, 10, 10);
    a->mFill = Color(255, 0, 0);
    mManager->Resize(TRect<int>(-100, 0, 1000, 600), TRect<int>(0, 0, 1000, 600));
    EXPECT_TRUE(mManager->DrawScreen());
    // The visible area starts at game x -100 and the scale is 1, so the widget at game 0 appears
    // from pixel 100 on. Pixel 5 is game x -95, outside the widget, and stays untouched.
    EXPECT_EQ(mApp.ScreenPixel(100, 5), 0xFFFF0000u);
    EXPECT_EQ(mApp.ScreenPixel(5, 5), 0u);
}

} // namespace
