#pragma once

namespace Talvo {

class Widget;

// What the transitions do to the screens they swap. Main thread only.

/// Adds a screen below the overlays and gives it the focus; null or a
/// screen already shown: nothing is added.
void ShowScreen(Widget* screen);
/// Removes a screen from the widget manager and deletes it: at once, or
/// through the framework's deferred deletion. Null: nothing.
void TakeScreenAway(Widget* screen, bool deleteNow);

} // namespace Talvo
