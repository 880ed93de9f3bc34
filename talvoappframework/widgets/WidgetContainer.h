#pragma once
#include "talvoappframework/widgets/FlagsMod.h"  // mWidgetFlagsMod is held by value
#include "talvoappframework/core/TPoint.h"
#include "talvoappframework/core/TRect.h"

#include <list>

namespace Talvo {

class Graphics;
class ModalFlags;
class Widget;
class WidgetManager;

/// A node of the widget tree: children back (first) to front (last), kept
/// sorted by ascending mZOrder. Every walk of the tree lives here. Children
/// are borrowed: whoever made a widget deletes it after removing it. A
/// container must have left its parent and lost its children before it is
/// destroyed.
class WidgetContainer {
public:
    WidgetContainer();
    virtual ~WidgetContainer();
    WidgetContainer(const WidgetContainer&) = delete;
    WidgetContainer& operator=(const WidgetContainer&) = delete;

    virtual TRect<int> GetRect();
    virtual bool       Intersects(WidgetContainer* other);

    /// Frontmost of its z-order; a widget already held stays where it is.
    virtual void AddWidget(Widget* widget);
    /// Detaches the widget's subtree from the manager; not a child: nothing.
    virtual void RemoveWidget(Widget* widget);
    virtual bool HasWidget(Widget* widget);
    virtual void DisableWidget(Widget* widget);
    /// Removes the children back to front through the virtual RemoveWidget.
    virtual void RemoveAllWidgets(bool doDelete = false, bool recursive = false);
    virtual void SetFocus(Widget* widget);
    /// True when a is met before b in drawing order under this container.
    virtual bool IsBelow(Widget* a, Widget* b);
    virtual void MarkAllDirty();
    virtual void BringToFront(Widget* widget);
    virtual void BringToBack(Widget* widget);
    virtual void PutBehind(Widget* widget, Widget* ref);
    virtual void PutInfront(Widget* widget, Widget* ref);
    virtual TPoint<int> GetAbsPos();

    virtual void MarkDirty();
    /// Like MarkDirty, and the area also uncovered what lies behind it.
    virtual void MarkDirtyFull();
    virtual void MarkDirtyFull(WidgetContainer* child);
    virtual void MarkDirty(WidgetContainer* child);

    /// May come several times for one removal; overrides must tolerate it.
    virtual void AddedToManager(WidgetManager* manager);
    virtual void RemovedFromManager(WidgetManager* manager);

    virtual void Update();
    virtual void UpdateAll(ModalFlags* flags);
    /// frac: logic ticks of 10 ms in this frame.
    virtual void UpdateF(float frac);
    virtual void UpdateFAll(ModalFlags* flags, float frac);
    virtual void Draw(Graphics* g);
    /// g is already translated to this container's origin.
    virtual void DrawAll(ModalFlags* flags, Graphics* g);
    virtual void SysColorChangedAll();
    virtual void SysColorChanged();
    /// Shows or hides every descendant of parent (this container only).
    virtual void SetChildrenVisible(Widget* parent, bool visible);
    /// DrawAll restricted to the descendants whose parent chain leads to parent.
    virtual void DrawAllchildren(ModalFlags* flags, Graphics* g, Widget* parent);

    void    InsertWidgetHelper(std::list<Widget*>::iterator where, Widget* widget);
    bool    IsBelowHelper(Widget* a, Widget* b, bool* found);
    /// (x, y) in this container's coordinates; widgetX/widgetY may be null.
    Widget* GetWidgetAtHelper(int x, int y, int flags, bool* found, int* widgetX, int* widgetY);

    std::list<Widget*>           mWidgets;  // borrowed
    WidgetManager*               mWidgetManager = nullptr;
    WidgetContainer*             mParent = nullptr;
    bool                         mUpdateIteratorModified = false;
    std::list<Widget*>::iterator mUpdateIterator;  // end() outside an update walk
    int                          mLastManagerUpdateCnt = 0;
    int                          mUpdateCnt = 0;
    bool                         mDirty = false;
    int                          mX = 0;
    int                          mY = 0;
    int                          mWidth = 0;
    int                          mHeight = 0;
    bool                         mHasAlpha = false;
    bool                         mClip = true;
    FlagsMod                     mWidgetFlagsMod;
    int                          mZOrder = 0;

private:
    /// Moves a running update walk off the widget about to leave the list.
    void StepUpdateIteratorPast(std::list<Widget*>::iterator at);
    void Reinsert(Widget* widget, Widget* ref, bool behindRef);
    void DrawChildren(ModalFlags* flags, Graphics* g, Widget* parent, bool restricted);
};

} // namespace Talvo
