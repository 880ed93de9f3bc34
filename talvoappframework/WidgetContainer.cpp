/*
 * Keeps a tree of widgets in which a child's parent and manager pointers follow its membership,
 * and dirty marks climb to the root.
 */
#include "talvoappframework/WidgetContainer.h"

#include "talvoappframework/Widget.h"

#include <algorithm>

namespace Talvo {

void WidgetContainer::AddWidget(Widget* widget)
{
    if (widget == nullptr || HasWidget(widget))
        return;
    mWidgets.push_back(widget);
    widget->mParent = this;
    SetManager(widget, mWidgetManager);
    widget->MarkAllDirty();
}

void WidgetContainer::RemoveWidget(Widget* widget)
{
    if (!HasWidget(widget))
        return;
    mWidgets.remove(widget);
    widget->mParent = nullptr;
    SetManager(widget, nullptr);
    // The removed widget has no parent by now, so the container itself must be marked.
    MarkDirty();
}

bool WidgetContainer::HasWidget(const Widget* widget) const
{
    return std::find(mWidgets.begin(), mWidgets.end(), widget) != mWidgets.end();
}

void WidgetContainer::MarkDirty()
{
    mDirty = true;
    // Climbs even when this container was dirty already: a parent's flag can be cleared on its
    // own, and stopping early would lose the mark.
    if (mParent != nullptr)
        mParent->MarkDirty();
}

void WidgetContainer::MarkAllDirty()
{
    MarkDirty();
    for (Widget* child : mWidgets)
        child->MarkAllDirty();
}

void WidgetContainer::SetManager(WidgetContainer* container, WidgetManager* manager)
{
    container->mWidgetManager = manager;
    for (Widget* child : container->mWidgets)
        SetManager(child, manager);
}

} // namespace Talvo
