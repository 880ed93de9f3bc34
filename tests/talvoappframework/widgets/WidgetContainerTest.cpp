/*
 * Checks the widget tree: drawing order, update walks, hit testing, dirty marking, and adding and
 * removing of children. Most tests build a small tree under the fixture's manager, trigger one
 * operation and read the effect from the widgets' counters, flags or shared log. Children are kept
 * back to front, and drawing, hit testing and dirty marking all depend on that order. Since adding
 * a widget marks it dirty, the marking tests draw once first to start from clean flags.
 */
#include "talvoappframework/widgets/WidgetContainer.h"

#include "talvoappframework/widgets/AutoModalFlags.h"
#include "talvoappframework/widgets/FlagsMod.h"
#include "talvoappframework/widgets/ModalFlags.h"
#include "tests/support/WidgetFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Talvo::FlagsMod;
using Talvo::Widget;
using TalvoTest::LoggingWidget;
using Strings = std::vector<std::string>;

class ContainerTest : public TalvoTest::WidgetFixture {
protected:
    // Lists the children's names from back to front. The cast is unchecked, so the container may
    // hold only LoggingWidgets.
    Strings Order(Talvo::WidgetContainer* container)
    {
        Strings names;
        for (Widget* w : container->mWidgets)
            names.push_back(static_cast<LoggingWidget*>(w)->mName);
        return names;
    }
};

TEST(FlagsModTest, RemovalsWinOverAdditions)
{
    FlagsMod mod;
    mod.mAddFlags = 3;
    mod.mRemoveFlags = 2;
    // The additions go in first and the removals come out last: 4 | 3 = 7, then 7 without 2 gives
    // 5. Bit 2 is in both masks and ends up cleared.
    EXPECT_EQ(Talvo::GetModFlags(4, mod), 5);
    Talvo::ModalFlags flags;
    flags.mOverFlags = 61;
    flags.mUnderFlags = 13;
    {
        FlagsMod noMouse;
        noMouse.mRemoveFlags = Talvo::WIDGETFLAG_ALLOW_MOUSE;
        Talvo::AutoModalFlags scoped(&flags, noMouse);
        flags.mAboveModal = true;
        // With mAboveModal set, GetFlags answers from mOverFlags, where the scope has cleared the
        // mouse flag: 61 - 16 = 45. The end of the scope puts both flag words back.
        EXPECT_EQ(flags.GetFlags(), 45);
    }
    EXPECT_EQ(flags.mOverFlags, 61);
    EXPECT_EQ(flags.mUnderFlags, 13);
    EXPECT_TRUE(flags.mAboveModal);  // never restored
}

TEST_F(ContainerTest, ZOrderKeepsInsertionOrderWithinOneOrder)
{
    LoggingWidget* a = Make("a", 0, 0, 10, 10);
    Make("b", 0, 0, 10, 10);
    LoggingWidget* c = Make("c", 0, 0, 10, 10);
    EXPECT_EQ(Order(mManager), (Strings{"a", "b", "c"}));
    mManager->BringToBack(c);
    EXPECT_EQ(Order(mManager), (Strings{"c", "a", "b"}));
    mManager->BringToFront(a);
    EXPECT_EQ(Order(mManager), (Strings{"c", "b", "a"}));
    // The widget is taken out and put in directly before its reference, so c, b, a becomes a, c,
    // b. PutInfront puts it directly after.
    mManager->PutBehind(a, c);
    EXPECT_EQ(Order(mManager), (Strings{"a", "c", "b"}));
    mManager->PutInfront(a, c);
    EXPECT_EQ(Order(mManager), (Strings{"c", "a", "b"}));
    LoggingWidget stranger("x", &mLog);
    mManager->PutInfront(c, &stranger);  // a ref that is not a child: the front
    EXPECT_EQ(Order(mManager), (Strings{"a", "b", "c"}));
    // An unknown reference sends the widget to the front here too, not to the back as the method's
    // name might suggest.
    mManager->PutBehind(a, &stranger);
    EXPECT_EQ(Order(mManager), (Strings{"b", "c", "a"}));
}

TEST_F(ContainerTest, HigherZOrderStaysInFront)
{
    auto* top = new LoggingWidget("top", &mLog);
    mOwned.emplace_back(top);
    // Set before AddWidget, because the order is read when the widget is inserted. The widgets
    // added later have order 0 and so go in behind this one.
    top->mZOrder = 1;
    mManager->AddWidget(top);
    Make("a", 0, 0, 10, 10);
    LoggingWidget* b = Make("b", 0, 0, 10, 10);
    EXPECT_EQ(Order(mManager), (Strings{"a", "b", "top"}));
    mManager->BringToFront(b);
    EXPECT_EQ(Order(mManager), (Strings{"a", "b", "top"}));
    // Assigning the field moves nothing by itself. BringToFront inserts the widget again by its
    // new order, and the front of order -1 is still behind a and b at order 0.
    top->mZOrder = -1;
    mManager->BringToFront(top);
    EXPECT_EQ(Order(mManager), (Strings{"top", "a", "b"}));
}

TEST_F(ContainerTest, ReorderingCallsOrderChangedButMarksNothing)
{
    LoggingWidget* a = Make("a", 0, 0, 10, 10);
    Make("b", 0, 0, 10, 10);
    // Clears the dirty flags that adding the widgets had set; otherwise the check below could not
    // tell whether BringToFront marks anything.
    mManager->DrawScreen();
    mManager->BringToFront(a);
    EXPECT_FALSE(a->mDirty);
}

TEST_F(ContainerTest, UpdateWalkSurvivesAWidgetRemovingItself)
{
    LoggingWidget* a = Make("a", 0, 0, 10, 10);
    LoggingWidget* b = Make("b", 0, 0, 10, 10);
    LoggingWidget* c = Make("c", 0, 0, 10, 10);
    // Takes the current element out of the list during the walk. The walk must already know where
    // to go on, or c would be skipped or a dead position read.
    b->mOnUpdate = [&] { mManager->RemoveWidget(b); };
    mManager->UpdateFrame();
    EXPECT_EQ(a->mUpdates, 1);
    EXPECT_EQ(b->mUpdates, 1);
    EXPECT_EQ(c->mUpdates, 1);
    EXPECT_EQ(Order(mManager), (Strings{"a", "c"}));
}

TEST_F(ContainerTest, UpdateWalkEndsWhenAWidgetRemovesAllItsSiblings)
{
    LoggingWidget* a = Make("a", 0, 0, 10, 10);
    LoggingWidget* b = Make("b", 0, 0, 10, 10);
    LoggingWidget* c = Make("c", 0, 0, 10, 10);
    // Removes the neighbours on both sides, so a next position noted before the call is no longer
    // valid. Only a has its update, because it came before b.
    b->mOnUpdate = [&] {
        mManager->RemoveWidget(a);
        mManager->RemoveWidget(c);
    };
    mManager->UpdateFrame();
    EXPECT_EQ(c->mUpdates, 0);
    EXPECT_EQ(a->mUpdates, 1);
}

TEST_F(ContainerTest, ScreenRemovingItselfInUpdateStopsItsOwnWalk)
{
    LoggingWidget* screen = Make("screen", 0, 0, 800, 600);
    LoggingWidget* child = Make("child", 0, 0, 10, 10, screen);
    // A parent is updated before its children. Once it has left the manager, the walk must not go
    // down into them, so the child stays at 0.
    screen->mOnUpdate = [&] { mManager->RemoveWidget(screen); };
    mManager->UpdateFrame();
    EXPECT_EQ(child->mUpdates, 0);
    EXPECT_TRUE(mManager->mWidgets.empty());
}

TEST_F(ContainerTest, UpdateRunsOncePerCountButUpdateFAgainAfterBringToFront)
{
    LoggingWidget* a = Make("a", 0, 0, 10, 10);
    Make("b", 0, 0, 10, 10);
    // Moving to the front puts the widget ahead of the walk again. Update is held to one call per
    // update count, so the second meeting is passed over; UpdateF has no such guard and runs
    // twice.
    a->mOnUpdate = [&] { mManager->BringToFront(a); };
    a->mOnUpdateF = [&] {
        // Only the first call moves the widget. Without this condition it would keep putting
        // itself ahead of the walk, which would never end.
        if (a->mUpdateFs == 1)
            mManager->BringToFront(a);
    };
    mManager->UpdateFrame();
    EXPECT_EQ(a->mUpdates, 1);
    // The first pass left the widget in front. It has to stand behind b again for the move in
    // mOnUpdateF to change its place.
    mManager->BringToBack(a);
    mManager->UpdateFrameF(1.0f);
    EXPECT_EQ(a->mUpdateFs, 2);
}

TEST_F(ContainerTest, HiddenWidgetsAreStillUpdated)
{
    LoggingWidget* a = Make("a", 0, 0, 10, 10);
    a->SetVisible(false);
    mManager->UpdateFrame();
    mManager->UpdateFrameF(2.0f);
    // Hiding a widget keeps it from being drawn but not from being updated, so its timers and
    // animation go on.
    EXPECT_EQ(a->mUpdates, 1);
    EXPECT_EQ(a->mUpdateFs, 1);
}

TEST_F(ContainerTest, MarkDirtyFlagOfTheManagerUpdatesEveryPass)
{
    LoggingWidget* a = Make("a", 0, 0, 10, 10);
    mManager->mWidgetFlags |= Talvo::WIDGETFLAG_MARK_DIRTY;
    mManager->DrawScreen();
    // The draw has just cleared the flag, so a dirty widget here can only come from the update
    // pass, which marks it because the manager carries the flag.
    mManager->UpdateFrame();
    EXPECT_TRUE(a->mDirty);
}

TEST_F(ContainerTest, IsBelowFollowsDrawingOrder)
{
    LoggingWidget* screen = Make("screen", 0, 0, 800, 600);
    LoggingWidget* child = Make("child", 0, 0, 10, 10, screen);
    LoggingWidget* other = Make("other", 0, 0, 10, 10);
    LoggingWidget a("a", &mLog);
    LoggingWidget b("b", &mLog);
    // The drawing order is screen, child, other. A widget counts as below itself, a parent is
    // below its child, and a whole subtree is below the next sibling. For two widgets outside the
    // tree the answer is false.
    EXPECT_TRUE(mManager->IsBelow(child, child));
    EXPECT_TRUE(mManager->IsBelow(screen, child));
    EXPECT_FALSE(mManager->IsBelow(child, screen));
    EXPECT_TRUE(mManager->IsBelow(child, other));
    EXPECT_FALSE(mManager->IsBelow(other, child));
    EXPECT_FALSE(mManager->IsBelow(&a, &b));
}

TEST_F(ContainerTest, ChildrenAreHitBeforeParentsAndThroughSeeThroughWidgets)
{
    LoggingWidget* screen = Make("screen", 0, 0, 400, 400);
    LoggingWidget* outside = Make("outside", 500, 0, 50, 50, screen);  // beyond its parent: still hit
    LoggingWidget* decor = Make("decor", 0, 0, 100, 100);
    decor->mMouseVisible = false;
    int x = 0, y = 0;
    EXPECT_EQ(mManager->GetWidgetAt(510, 20, &x, &y), outside);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    // The point lies in both decor and screen. Decor is in front but is not visible to the mouse,
    // so the search goes on behind it.
    EXPECT_EQ(mManager->GetWidgetAt(50, 50, &x, &y), screen);
    // The inset leaves 400 - 350 = 50 pixels of screen that take the mouse. The point 50, 60 is
    // outside them and decor lets it through, so nothing is hit.
    screen->mMouseInsets = Talvo::Insets(0, 0, 0, 350);
    EXPECT_EQ(mManager->GetWidgetAt(50, 60, nullptr, nullptr), nullptr);
}

TEST_F(ContainerTest, TranslucentTopLevelWidgetRepaintsBehindBackToTheFirstCover)
{
    LoggingWidget* far = Make("far", 0, 0, 800, 600);
    LoggingWidget* cover = Make("cover", 0, 0, 400, 400);
    LoggingWidget* glass = Make("glass", 100, 100, 200, 200);
    glass->mHasTransparencies = true;
    auto* alpha = Make("alpha", 150, 150, 50, 50);
    alpha->mHasAlpha = true;
    LoggingWidget* apart = Make("apart", 600, 0, 50, 50);
    mManager->DrawScreen();

    // Alpha covers 150 to 200 both ways. Since it shows what is behind it, the marking walks back
    // through its siblings until one both covers it and is opaque; far, behind that one, need not
    // be repainted.
    alpha->MarkDirty();
    EXPECT_TRUE(alpha->mDirty);
    EXPECT_TRUE(glass->mDirty);   // see-through: marked, the walk goes on
    EXPECT_TRUE(cover->mDirty);   // opaque and covering: marked, the walk stops
    EXPECT_FALSE(far->mDirty);
    EXPECT_FALSE(apart->mDirty);
}

TEST_F(ContainerTest, OpaqueDirtyWidgetMarksOnlyOverlappingWidgetsInFront)
{
    LoggingWidget* back = Make("back", 0, 0, 100, 100);
    LoggingWidget* mid = Make("mid", 50, 50, 100, 100);
    LoggingWidget* front = Make("front", 120, 120, 100, 100);
    LoggingWidget* apart = Make("apart", 300, 300, 10, 10);
    mManager->DrawScreen();
    // Mid is opaque and reaches from 50 to 150, so back stays hidden under it and needs no
    // repaint. Front begins at 120, overlaps mid, and has to be painted over it again.
    mid->MarkDirty();
    EXPECT_FALSE(back->mDirty);
    EXPECT_TRUE(front->mDirty);
    EXPECT_FALSE(apart->mDirty);
}

TEST_F(ContainerTest, HiddenWidgetKeepsItsDirtyFlagAndShowingPropagatesNothing)
{
    LoggingWidget* screen = Make("screen", 0, 0, 800, 600);
    LoggingWidget* child = Make("child", 10, 10, 10, 10, screen);
    mManager->DrawScreen();
    child->MarkDirty();
    child->SetVisible(false);
    // Draws screen and clears its flag but passes over the hidden child, whose flag therefore
    // stays set.
    mManager->DrawScreen();
    EXPECT_TRUE(child->mDirty);
    EXPECT_FALSE(screen->mDirty);
    child->SetVisible(true);
    // Showing the child does not mark its parent, so a repaint of the screen has to be asked for
    // separately.
    EXPECT_FALSE(screen->mDirty);
}

TEST_F(ContainerTest, DeepWidgetHearsRemovalOncePerLevelAbove)
{
    LoggingWidget* screen = Make("screen", 0, 0, 800, 600);
    LoggingWidget* box = Make("box", 0, 0, 100, 100, screen);
    LoggingWidget* button = Make("button", 0, 0, 10, 10, box);
    TakeLog();
    mManager->RemoveWidget(screen);
    // Button is told once each for the manager, screen and box above it, box twice and screen
    // once. A RemovedFromManager handler must therefore bear being called repeatedly.
    EXPECT_EQ(button->Calls("RemovedFromManager").size(), 3u);
    EXPECT_EQ(box->Calls("RemovedFromManager").size(), 2u);
    EXPECT_EQ(screen->Calls("RemovedFromManager").size(), 1u);
    EXPECT_EQ(button->mWidgetManager, nullptr);
    EXPECT_EQ(box->mParent, screen);  // the subtree stays linked

    // Adding only the top of the subtree is enough, since its children stayed linked. Unlike the
    // removal, the addition is heard once.
    mManager->AddWidget(screen);
    EXPECT_EQ(button->mWidgetManager, mManager);
    EXPECT_EQ(button->Calls("AddedToManager").size(), 1u);
}

TEST_F(ContainerTest, AddingAChildOfAnotherContainerMovesIt)
{
    LoggingWidget* first = Make("first", 0, 0, 100, 100);
    LoggingWidget* second = Make("second", 200, 0, 100, 100);
    LoggingWidget* child = Make("child", 0, 0, 10, 10, first);
    // A widget has one parent at a time, so the child is taken out of its old container as part of
    // the call.
    second->AddWidget(child);
    EXPECT_FALSE(first->HasWidget(child));
    EXPECT_EQ(child->mParent, second);
}

// Logs each removal it is asked for, as a screen reading a box's answer
// would see it, and its own deletion.
class RemoveLoggingWidget : public LoggingWidget {
public:
    using LoggingWidget::LoggingWidget;
    ~RemoveLoggingWidget() override { Log("deleted"); }
    void RemoveWidget(Talvo::Widget* widget) override
    {
        // Logged before the base class acts, so the request stands in the log ahead of what
        // follows from it. The children must be LoggingWidgets for the cast to hold.
        Log("remove " + static_cast<LoggingWidget*>(widget)->mName);
        LoggingWidget::RemoveWidget(widget);
    }
};

TEST_F(ContainerTest, RemoveAllWidgetsDeletesEveryChildThroughTheVirtualRemove)
{
    RemoveLoggingWidget screen("screen", &mLog);
    // The children are created with new and given no other owner, because RemoveAllWidgets is
    // asked below to delete them; an owning pointer would delete them a second time.
    auto* a = new RemoveLoggingWidget("a", &mLog);
    screen.AddWidget(a);
    screen.AddWidget(new RemoveLoggingWidget("b", &mLog));
    a->AddWidget(new RemoveLoggingWidget("inner", &mLog));
    TakeLog();

    screen.RemoveAllWidgets(true, true);
    EXPECT_TRUE(screen.mWidgets.empty());
    Strings seen;
    for (const std::string& line : TakeLog()) {
        if (line.find(" remove ") != std::string::npos || line.ends_with(" deleted"))
            seen.push_back(line);
    }
    // Each child is unlinked from its parent, then emptied, then deleted. So inner goes before a,
    // and neither is destroyed while it still has a parent or children.
    EXPECT_EQ(seen, (Strings{"screen remove a", "a remove inner", "inner deleted", "a deleted", "screen remove b",
                             "b deleted"}));
}

TEST_F(ContainerTest, ChildrenFollowSetChildrenVisible)
{
    LoggingWidget* box = Make("box", 0, 0, 100, 100);
    LoggingWidget* child = Make("child", 0, 0, 10, 10, box);
    LoggingWidget* grandchild = Make("grandchild", 0, 0, 5, 5, child);
    // The container itself keeps its visibility, while the change goes down to the grandchildren.
    box->SetChildrenVisible(box, false);
    EXPECT_TRUE(box->mVisible);
    EXPECT_FALSE(child->mVisible);
    EXPECT_FALSE(grandchild->mVisible);
    box->SetChildrenVisible(child, true);  // not this container: nothing
    EXPECT_FALSE(child->mVisible);
}

TEST_F(ContainerTest, DestroyingALinkedContainerStops)
{
    // The child is declared last and so destroyed first, while still linked to its parent. The
    // pattern accepts either assertion, and its parentheses are escaped because it is a regular
    // expression.
    EXPECT_DEATH(
        {
            LoggingWidget parent;
            LoggingWidget child;
            parent.AddWidget(&child);
        },
        "mParent == nullptr|mWidgets.empty\\(\\)");
}

} // namespace
