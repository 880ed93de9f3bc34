#pragma once
#include "talvoappframework/KeyCodes.h"
#include "talvoappframework/WidgetContainer.h"

namespace Talvo {

/// A rectangle of the screen that updates, draws and takes input. This body
/// carries the events the application routes; drawing comes with the
/// drawing context. Mouse positions are relative to the widget.
class Widget : public WidgetContainer {
public:
    Widget() = default;
    ~Widget() override = default;

    virtual void Resize(int x, int y, int width, int height);
    bool Contains(int x, int y) const;

    /// One fixed tick and one smooth step; both do nothing here.
    virtual void Update() {}
    virtual void UpdateF(float /*frac*/) {}

    virtual void KeyChar(char /*c*/) {}
    virtual void KeyDown(KeyCode /*key*/) {}
    virtual void KeyUp(KeyCode /*key*/) {}
    virtual void MouseEnter() {}
    virtual void MouseLeave() {}
    virtual void MouseMove(int /*x*/, int /*y*/) {}
    virtual void MouseDrag(int x, int y) { MouseMove(x, y); }
    /// clickCount: 1 left, 2 left double, -1 right, -2 right double, 3 middle.
    virtual void MouseDown(int /*x*/, int /*y*/, int /*clickCount*/) {}
    virtual void MouseUp(int /*x*/, int /*y*/, int /*clickCount*/) {}
    virtual void MouseWheel(int /*delta*/) {}
    virtual void GotFocus() { mHasFocus = true; }
    virtual void LostFocus() { mHasFocus = false; }

    /// Asks the application for the pointing-hand cursor (on) or the arrow.
    void ShowFinger(bool on);

    bool mVisible = true;
    bool mMouseVisible = true;  // takes the mouse
    bool mHasFocus = false;
};

} // namespace Talvo
