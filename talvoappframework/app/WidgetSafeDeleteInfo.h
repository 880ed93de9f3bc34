#pragma once

namespace Talvo {

class Widget;

/// A widget awaiting deferred deletion and the main-loop step depth it was
/// queued at; the deletion list owns the widget until it deletes it.
struct WidgetSafeDeleteInfo {
    int     mUpdateAppDepth = 0;
    Widget* mWidget = nullptr;
};

} // namespace Talvo
