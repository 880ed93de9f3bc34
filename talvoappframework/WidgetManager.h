#pragma once
#include "talvoappframework/KeyCodes.h"
#include "talvoappframework/TRect.h"
#include "talvoappframework/WidgetContainer.h"

#include <vector>

namespace Talvo {

class Image;
class TalvoAppBase;
class Widget;

/// The root of the widget tree: routes the application's per-frame and
/// per-message calls to the widgets. Mouse positions are logical screen
/// coordinates (the application remaps window pixels first).
///
/// This body routes input and updates to the top-level widgets only; the
/// focus, capture and modality rules of the toolkit grow on it later.
class WidgetManager : public WidgetContainer {
public:
    explicit WidgetManager(TalvoAppBase* app);
    ~WidgetManager() override;

    /// `screen` is where the logical screen lies, `window` the same area in
    /// window pixels; RemapMouse maps from the second to the first.
    void Resize(const TRect<int>& screen, const TRect<int>& window);
    void RemapMouse(int& x, int& y) const;

    /// One fixed tick over every widget; true when anything became dirty.
    bool UpdateFrame();
    bool UpdateFrameF(float frac);
    /// True when anything was dirty (and so would have been drawn).
    bool DrawScreen();

    bool MouseMove(int x, int y);
    bool MouseDown(int x, int y, int clickCount);
    bool MouseUp(int x, int y, int clickCount);
    void MouseWheel(int amount);
    bool MouseExit(int x, int y);
    bool KeyDown(KeyCode key);
    bool KeyUp(KeyCode key);
    bool KeyChar(char ch);
    void GotFocus();
    void LostFocus();
    /// Sends the pending mouse-ups to the widget that took the last press.
    void DoMouseUps();

    void SetFocus(Widget* widget);
    void AddBaseModal(Widget* widget);
    void RemoveBaseModal(Widget* widget);

    void RemoveWidget(Widget* widget) override;

    TalvoAppBase* mApp;                         // borrowed: the owner
    Image*        mScreenImage = nullptr;       // borrowed from the display
    bool          mWindowHasFocus = true;
    Widget*       mFocusWidget = nullptr;
    Widget*       mLastDownWidget = nullptr;
    Widget*       mOverWidget = nullptr;
    Widget*       mBaseModalWidget = nullptr;
    Widget*       mDefaultTab = nullptr;        // Ctrl+Tab characters go here
    std::vector<Widget*> mBaseModalStack;       // earlier base modals, newest last
    TRect<int>    mMouseDestRect;
    TRect<int>    mMouseSourceRect;
    bool          mMouseInWindow = false;
    int           mLastMouseX = 0;
    int           mLastMouseY = 0;
    int           mDownButtons = 0;             // 1 left, 2 right, 4 middle
    bool          mKeyDown[255] = {};

private:
    /// Topmost visible widget at a logical point that takes the mouse,
    /// at or above the base modal; null when none.
    Widget* GetWidgetAt(int x, int y) const;
    bool    IsBelowModal(const Widget* widget) const;
    static int ButtonBit(int clickCount);
};

} // namespace Talvo
