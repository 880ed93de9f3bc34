#pragma once
#include <list>

namespace Talvo {

class Widget;
class WidgetManager;

/// Holds child widgets in drawing order (last is on top). The widget
/// manager and every widget are containers. Children are borrowed: the
/// owner that made a widget deletes it.
class WidgetContainer {
public:
    WidgetContainer() = default;
    virtual ~WidgetContainer() = default;
    WidgetContainer(const WidgetContainer&) = delete;
    WidgetContainer& operator=(const WidgetContainer&) = delete;

    /// Appends the widget on top; a widget already held moves nowhere.
    virtual void AddWidget(Widget* widget);
    virtual void RemoveWidget(Widget* widget);
    bool HasWidget(const Widget* widget) const;

    virtual void MarkDirty();
    /// Marks this container and everything below it for redrawing.
    virtual void MarkAllDirty();

    std::list<Widget*> mWidgets;            // borrowed
    WidgetManager*     mWidgetManager = nullptr;
    WidgetContainer*   mParent = nullptr;
    int                mX = 0;
    int                mY = 0;
    int                mWidth = 0;
    int                mHeight = 0;
    bool               mDirty = false;
    int                mUpdateCnt = 0;

protected:
    /// Hands the manager down to a child and its subtree (null when removed).
    static void SetManager(WidgetContainer* container, WidgetManager* manager);
};

} // namespace Talvo
