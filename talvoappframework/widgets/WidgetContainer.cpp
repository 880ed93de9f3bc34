/*
 * Maintains a tree of widgets, with one child list per container sorted by z-order, and walks it
 * to update, draw and hit test. Whatever takes a widget out of a list first moves a running update
 * walk past it, so callbacks may change the tree in the middle of a frame. Dirty marks climb
 * through mParent to the root, where overlap between top-level widgets is worked out. Updating and
 * drawing go back to front, hit testing front to back.
 */
#include "talvoappframework/widgets/WidgetContainer.h"

#include "talvoappframework/widgets/AutoModalFlags.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/widgets/ModalFlags.h"
#include "talvoappframework/core/TalvoAssert.h"
#include "talvoappframework/widgets/Widget.h"
#include "talvoappframework/widgets/WidgetManager.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace Talvo {

// Starts at end(), which stays valid through every insert and erase and can be compared with other
// iterators of mWidgets.
WidgetContainer::WidgetContainer() : mUpdateIterator(mWidgets.end()) {}

WidgetContainer::~WidgetContainer()
{
    // A container still linked would leave dangling pointers in the tree.
    TALVO_ASSERT(mParent == nullptr);
    TALVO_ASSERT(mWidgets.empty());
}

TRect<int> WidgetContainer::GetRect()
{
    return TRect<int>(mX, mY, mWidth, mHeight);
}

bool WidgetContainer::Intersects(WidgetContainer* other)
{
    return GetRect().Intersects(other->GetRect());
}

// Keeps the list sorted and honours where only among widgets of the same order. With orders 0, 0,
// 5 a new 0 asked for at the end steps back over 5 and lands third; asked for at the beginning it
// lands first.
void WidgetContainer::InsertWidgetHelper(std::list<Widget*>::iterator where, Widget* widget)
{
    const int order = widget->mZOrder;
    auto it = where;
    while (it != mWidgets.end() && (*it)->mZOrder < order)
        ++it;
    if (it != mWidgets.end() && (it == mWidgets.begin() || (*it)->mZOrder == order)) {
        mWidgets.insert(it, widget);
        return;
    }
    // Too far front (or off the end): step back over the higher orders.
    while (it != mWidgets.begin()) {
        const auto previous = std::prev(it);
        if ((*previous)->mZOrder <= order)
            break;
        it = previous;
    }
    mWidgets.insert(it, widget);
}

void WidgetContainer::AddWidget(Widget* widget)
{
    if (widget == nullptr || HasWidget(widget))
        return;
    // A widget has one parent: two would both walk and free it.
    if (widget->mParent != nullptr)
        widget->mParent->RemoveWidget(widget);
    InsertWidgetHelper(mWidgets.end(), widget);
    // Both links are set before AddedToManager, so its overrides can use them and MarkDirtyFull
    // can climb through mParent.
    widget->mWidgetManager = mWidgetManager;
    widget->mParent = this;
    if (mWidgetManager != nullptr) {
        widget->AddedToManager(mWidgetManager);
        widget->MarkDirtyFull();
        // The new widget may lie under a resting mouse, so the target is looked up again without
        // waiting for a move.
        mWidgetManager->RehupMouse();
    }
    MarkDirty();
}

void WidgetContainer::StepUpdateIteratorPast(std::list<Widget*>::iterator at)
{
    // Erasing the element the walk stands on would invalidate mUpdateIterator, so it moves on
    // first and the flag tells the walk not to advance again. With A, B, C and the walk on A,
    // removing A and then B leaves it on C.
    if (at == mUpdateIterator) {
        ++mUpdateIterator;
        mUpdateIteratorModified = true;
    }
}

void WidgetContainer::RemoveWidget(Widget* widget)
{
    if (!HasWidget(widget))
        return;
    widget->WidgetRemovedHelper();
    widget->mParent = nullptr;
    // Found again: the removal callbacks may have reordered the list.
    const auto it = std::find(mWidgets.begin(), mWidgets.end(), widget);
    // A removal callback may already have taken the widget out, which leaves nothing to erase.
    if (it == mWidgets.end())
        return;
    StepUpdateIteratorPast(it);
    mWidgets.erase(it);
}

bool WidgetContainer::HasWidget(Widget* widget)
{
    return std::find(mWidgets.begin(), mWidgets.end(), widget) != mWidgets.end();
}

void WidgetContainer::DisableWidget(Widget* /*widget*/) {}

void WidgetContainer::RemoveAllWidgets(bool doDelete, bool recursive)
{
    while (!mWidgets.empty()) {
        Widget* child = mWidgets.front();
        RemoveWidget(child);
        // The child is emptied before it is deleted, as ~WidgetContainer asserts that no children
        // are left.
        if (recursive)
            child->RemoveAllWidgets(doDelete, recursive);
        if (doDelete)
            delete child;
    }
}

void WidgetContainer::SetFocus(Widget* /*widget*/) {}

// Searches depth first, a parent before its children, which is the drawing order; whichever of a
// and b turns up first decides. found separates a real false from a subtree that holds neither. If
// a and b are the same widget the answer is true.
bool WidgetContainer::IsBelowHelper(Widget* a, Widget* b, bool* found)
{
    for (Widget* child : mWidgets) {
        if (child == a) {
            *found = true;
            return true;
        }
        if (child == b) {
            *found = true;
            return false;
        }
        const bool below = child->IsBelowHelper(a, b, found);
        if (*found)
            return below;
    }
    return false;
}

bool WidgetContainer::IsBelow(Widget* a, Widget* b)
{
    bool found = false;
    return IsBelowHelper(a, b, &found);
}

void WidgetContainer::MarkAllDirty()
{
    MarkDirty();
    for (Widget* child : mWidgets) {
        // Set before the recursion so that the child's own MarkDirty finds it dirty and stops,
        // without an overlap search for each widget.
        child->mDirty = true;
        child->MarkAllDirty();
    }
}

void WidgetContainer::BringToFront(Widget* widget)
{
    const auto it = std::find(mWidgets.begin(), mWidgets.end(), widget);
    if (it == mWidgets.end())
        return;
    StepUpdateIteratorPast(it);
    mWidgets.erase(it);
    // Higher z-orders stay in front. With A and B of equal order and an update walk on A, A lands
    // after B and is visited a second time.
    InsertWidgetHelper(mWidgets.end(), widget);
    widget->OrderInManagerChanged();
}

void WidgetContainer::BringToBack(Widget* widget)
{
    const auto it = std::find(mWidgets.begin(), mWidgets.end(), widget);
    if (it == mWidgets.end())
        return;
    StepUpdateIteratorPast(it);
    mWidgets.erase(it);
    InsertWidgetHelper(mWidgets.begin(), widget);
    widget->OrderInManagerChanged();
}

void WidgetContainer::PutBehind(Widget* widget, Widget* ref)
{
    Reinsert(widget, ref, true);
}

void WidgetContainer::PutInfront(Widget* widget, Widget* ref)
{
    Reinsert(widget, ref, false);
}

void WidgetContainer::Reinsert(Widget* widget, Widget* ref, bool behindRef)
{
    const auto it = std::find(mWidgets.begin(), mWidgets.end(), widget);
    if (it == mWidgets.end())
        return;
    StepUpdateIteratorPast(it);
    mWidgets.erase(it);
    // Searched after the erase, so it cannot point at the erased element. A ref that is not a
    // child, or is the widget itself, gives end(): the widget goes in front of its equals.
    auto where = std::find(mWidgets.begin(), mWidgets.end(), ref);
    if (where != mWidgets.end() && !behindRef)
        ++where;
    InsertWidgetHelper(where, widget);
    widget->OrderInManagerChanged();
}

// Adds up the offsets of all ancestors: (10, 20) in a parent at (100, 50) under a root at (0, 0)
// gives (110, 70).
TPoint<int> WidgetContainer::GetAbsPos()
{
    TPoint<int> pos(mX, mY);
    for (WidgetContainer* up = mParent; up != nullptr; up = up->mParent)
        pos = pos + TPoint<int>(up->mX, up->mY);
    return pos;
}

void WidgetContainer::MarkDirty()
{
    if (mParent != nullptr)
        mParent->MarkDirty(this);
    else
        mDirty = true;
}

void WidgetContainer::MarkDirtyFull()
{
    if (mParent != nullptr)
        mParent->MarkDirtyFull(this);
    else
        mDirty = true;
}

void WidgetContainer::MarkDirty(WidgetContainer* child)
{
    // Stops repeated marks and also ends the recursion between overlapping siblings, since each
    // one is flagged before its neighbours are visited.
    if (child->mDirty)
        return;
    MarkDirty();
    child->mDirty = true;
    // Overlap is resolved among the top-level widgets only.
    if (mParent != nullptr)
        return;
    if (child->mHasAlpha) {
        MarkDirtyFull(child);
        return;
    }
    bool passed = false;
    // Siblings after the child are in front of it, and its redraw would paint over them where they
    // overlap.
    for (Widget* sibling : mWidgets) {
        if (sibling == child)
            passed = true;
        else if (passed && sibling->mVisible && sibling->Intersects(child))
            MarkDirty(sibling);
    }
}

void WidgetContainer::MarkDirtyFull(WidgetContainer* child)
{
    MarkDirtyFull();
    child->mDirty = true;
    if (mParent != nullptr)
        return;
    const auto at = std::find(mWidgets.begin(), mWidgets.end(), child);
    if (at == mWidgets.end())
        return;

    // In an 800 by 600 container a 100 by 50 child at (750, 580) is cut to 50 by 20, so the
    // corners tested below are (750, 580) and (799, 599).
    const TRect<int> area = child->GetRect().Intersection(TRect<int>(0, 0, mWidth, mHeight));
    for (auto it = std::make_reverse_iterator(at); it != mWidgets.rend(); ++it) {
        Widget* behind = *it;
        if (!behind->mVisible)
            continue;
        if (!behind->mHasTransparencies && !behind->mHasAlpha && behind->Contains(area.mX, area.mY) &&
            behind->Contains(area.mX + area.mWidth - 1, area.mY + area.mHeight - 1)) {
            // An opaque widget covering the whole area hides everything further back.
            MarkDirty(behind);
            break;
        }
        if (behind->Intersects(child))
            MarkDirty(behind);
    }
    for (auto it = at; it != mWidgets.end(); ++it) {
        if ((*it)->mVisible && (*it)->Intersects(child))
            MarkDirty(*it);
    }
}

void WidgetContainer::AddedToManager(WidgetManager* manager)
{
    // A copy: a child's AddedToManager may add to this list, and those
    // newcomers are brought in by AddWidget already.
    const std::vector<Widget*> children(mWidgets.begin(), mWidgets.end());
    for (Widget* child : children) {
        // An earlier callback may have removed this child and even deleted it; HasWidget compares
        // only pointers, so a stale one is not followed.
        if (!HasWidget(child))
            continue;
        child->mWidgetManager = manager;
        child->AddedToManager(manager);
        MarkDirty();
    }
}

void WidgetContainer::RemovedFromManager(WidgetManager* manager)
{
    const std::vector<Widget*> children(mWidgets.begin(), mWidgets.end());
    for (Widget* child : children) {
        if (!HasWidget(child))
            continue;
        // Comes first, so that mouse-up and lost-focus callbacks still find the child's manager
        // pointer set.
        manager->DisableWidget(child);
        child->RemovedFromManager(manager);
        child->mWidgetManager = nullptr;
    }
}

void WidgetContainer::Update()
{
    ++mUpdateCnt;
}

void WidgetContainer::UpdateAll(ModalFlags* flags)
{
    AutoModalFlags autoFlags(flags, mWidgetFlagsMod);
    if ((flags->GetFlags() & WIDGETFLAG_MARK_DIRTY) != 0)
        MarkDirty();
    // Kept: an Update that removes this container clears mWidgetManager.
    WidgetManager* manager = mWidgetManager;
    if (manager == nullptr)
        return;
    // Lets Update run once per manager frame, even when a reordering puts this container ahead of
    // the walk again.
    if ((flags->GetFlags() & WIDGETFLAG_UPDATE) != 0 && mLastManagerUpdateCnt != manager->mUpdateCnt) {
        mLastManagerUpdateCnt = manager->mUpdateCnt;
        Update();
    }
    mUpdateIterator = mWidgets.begin();
    while (mUpdateIterator != mWidgets.end()) {
        mUpdateIteratorModified = false;
        Widget* child = *mUpdateIterator;
        if (child == manager->mBaseModalWidget)
            flags->mAboveModal = true;
        child->UpdateAll(flags);
        // When the child was removed or moved, mUpdateIterator already stands on the next widget;
        // another step would skip it.
        if (!mUpdateIteratorModified)
            ++mUpdateIterator;
    }
    mUpdateIteratorModified = false;
}

void WidgetContainer::UpdateF(float /*frac*/) {}

void WidgetContainer::UpdateFAll(ModalFlags* flags, float frac)
{
    AutoModalFlags autoFlags(flags, mWidgetFlagsMod);
    if ((flags->GetFlags() & WIDGETFLAG_UPDATE) != 0)
        UpdateF(frac);
    // Read after UpdateF, unlike in UpdateAll, so a container that UpdateF took out of the manager
    // does not walk its children.
    WidgetManager* manager = mWidgetManager;
    if (manager == nullptr)
        return;
    mUpdateIterator = mWidgets.begin();
    while (mUpdateIterator != mWidgets.end()) {
        mUpdateIteratorModified = false;
        Widget* child = *mUpdateIterator;
        if (child == manager->mBaseModalWidget)
            flags->mAboveModal = true;
        child->UpdateFAll(flags, frac);
        if (!mUpdateIteratorModified)
            ++mUpdateIterator;
    }
    mUpdateIteratorModified = false;
}

void WidgetContainer::Draw(Graphics* /*g*/) {}

void WidgetContainer::DrawAll(ModalFlags* flags, Graphics* g)
{
    DrawChildren(flags, g, nullptr, false);
}

void WidgetContainer::DrawAllchildren(ModalFlags* flags, Graphics* g, Widget* parent)
{
    DrawChildren(flags, g, parent, true);
}

void WidgetContainer::DrawChildren(ModalFlags* flags, Graphics* g, Widget* parent, bool restricted)
{
    AutoModalFlags autoFlags(flags, mWidgetFlagsMod);
    if (mClip && (flags->GetFlags() & WIDGETFLAG_CLIP) != 0)
        g->ClipRect(0, 0, mWidth, mHeight);
    const bool draw = (flags->GetFlags() & WIDGETFLAG_DRAW) != 0;
    if (mWidgets.empty()) {
        if (draw)
            Draw(g);
        return;
    }
    if (draw) {
        // The container's own drawing must not change what its children start from.
        g->PushState();
        Draw(g);
        g->PopState();
    }
    Widget* baseModal = mWidgetManager != nullptr ? mWidgetManager->mBaseModalWidget : nullptr;
    // Unlike the update walks, this loop has no iterator that steps past erased elements, so no
    // Draw may remove or reorder this container's children.
    for (Widget* child : mWidgets) {
        if (!child->mVisible || (restricted && child->mParent != parent))
            continue;
        if (child == baseModal)
            flags->mAboveModal = true;
        Graphics childGraphics(*g);
        childGraphics.Translate(child->mX, child->mY);
        // The child becomes the next parent, so the mParent test holds again one level down.
        if (restricted)
            child->DrawAllchildren(flags, &childGraphics, child);
        else
            child->DrawAll(flags, &childGraphics);
        child->mDirty = false;
    }
}

void WidgetContainer::SysColorChangedAll()
{
    SysColorChanged();
    for (Widget* child : mWidgets)
        child->SysColorChangedAll();
}

void WidgetContainer::SysColorChanged() {}

void WidgetContainer::SetChildrenVisible(Widget* parent, bool visible)
{
    for (Widget* child : mWidgets) {
        if (child->mParent != parent)
            continue;
        child->SetVisible(visible);
        child->SetChildrenVisible(child, visible);
    }
}

Widget* WidgetContainer::GetWidgetAtHelper(int x, int y, int flags, bool* found, int* widgetX, int* widgetY)
{
    if (found != nullptr)
        *found = false;
    if (mWidgetManager == nullptr)
        return nullptr;
    ModFlags(flags, mWidgetFlagsMod);
    bool belowModal = false;
    // Front to back, the reverse of drawing, so the first hit is the widget seen on top.
    for (auto it = mWidgets.rbegin(); it != mWidgets.rend(); ++it) {
        Widget* child = *it;
        int childFlags = GetModFlags(flags, child->mWidgetFlagsMod);
        if (belowModal)
            ModFlags(childFlags, mWidgetManager->mBelowModalFlagsMod);
        if ((childFlags & WIDGETFLAG_ALLOW_MOUSE) != 0 && child->mVisible) {
            bool inChild = false;
            // Descendants are drawn over the child, so they are asked first, and without testing
            // the child's rectangle: one that sticks out can still be hit. For (130, 90) and a
            // child at (100, 50) they are asked about (30, 40).
            Widget* hit =
                child->GetWidgetAtHelper(x - child->mX, y - child->mY, childFlags, &inChild, widgetX, widgetY);
            if (inChild) {
                if (found != nullptr)
                    *found = true;
                return hit;
            }
            if (child->mMouseVisible && child->GetInsetRect().Contains(x, y)) {
                const int localX = x - child->mX;
                const int localY = y - child->mY;
                if (child->IsPointVisible(localX, localY)) {
                    // Written only on a hit, so a miss leaves the caller's values alone.
                    if (widgetX != nullptr)
                        *widgetX = localX;
                    if (widgetY != nullptr)
                        *widgetY = localY;
                    if (found != nullptr)
                        *found = true;
                    return child;
                }
            }
        }
        // Set after the modal widget and its descendants were tested, so just the siblings further
        // back get the below-modal flags.
        if (child == mWidgetManager->mBaseModalWidget)
            belowModal = true;
    }
    return nullptr;
}

} // namespace Talvo
