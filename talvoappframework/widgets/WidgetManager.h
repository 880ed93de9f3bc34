#pragma once
#include "talvoappframework/widgets/FlagsMod.h"      // modifiers are held by value
#include "talvoappframework/widgets/KeyCodes.h"
#include "talvoappframework/widgets/PreModalInfo.h"  // mPreModalInfoList holds them
#include "talvoappframework/core/TRect.h"
#include "talvoappframework/widgets/WidgetContainer.h"

#include <list>

namespace Talvo {

class Image;
class ModalFlags;
class TalvoAppBase;
class Widget;

/// The root of the widget tree: turns the application's per-frame calls
/// into update and drawing walks and its per-message calls into widget
/// events. Mouse positions are game coordinates (RemapMouse first); the
/// manager sits at (0, 0).
class WidgetManager : public WidgetContainer {
public:
    explicit WidgetManager(TalvoAppBase* app);
    ~WidgetManager() override;

    void FreeResources();

    /// dest: the drawing area in game coordinates; source: the same area in
    /// window pixels. Marks nothing dirty.
    void Resize(const TRect<int>& dest, const TRect<int>& source);
    /// Window pixels to game coordinates, in place.
    void RemapMouse(int& x, int& y) const;

    /// One fixed tick; true once anything was ever marked dirty.
    bool UpdateFrame();
    bool UpdateFrameF(float frac);
    /// Draws the dirty visible top-level widgets; true when it drew any.
    bool DrawScreen();

    bool MouseMove(int x, int y);
    /// clickCount: 1 left, 2 left double, -1 right, -2 right double, 3 middle.
    bool MouseDown(int x, int y, int clickCount);
    bool MouseUp(int x, int y, int clickCount);
    /// delta in notches.
    void MouseWheel(int delta);
    bool MouseExit(int x, int y);
    bool KeyDown(KeyCode key);
    bool KeyUp(KeyCode key);
    bool KeyChar(char ch);
    /// The window gained or lost the input focus.
    void GotFocus();
    void LostFocus();
    /// Releases every button still held on the capture widget.
    void DoMouseUps();
    void DoMouseUps(Widget* widget, int buttons);

    void DisableWidget(Widget* widget) override;
    void SetFocus(Widget* widget) override;
    /// With the default modifier: the widgets below lose the mouse and the focus.
    void AddBaseModal(Widget* widget);
    void AddBaseModal(Widget* widget, const FlagsMod& belowFlagsMod);
    /// Only the newest base modal widget can be removed; others: nothing.
    void RemoveBaseModal(Widget* widget);
    void SetBaseModal(Widget* widget, const FlagsMod& belowFlagsMod);

    /// Finds the widget under the mouse again after the tree changed.
    void RehupMouse();
    /// A move without buttons.
    void MousePosition(int x, int y);
    void InitModalFlags(ModalFlags* flags);
    int  GetWidgetFlags();
    /// widgetX/widgetY (either may be null) get the point relative to the widget.
    Widget* GetAnyWidgetAt(int x, int y, int* widgetX, int* widgetY);
    /// As GetAnyWidgetAt, but a disabled widget absorbs the point: null.
    Widget* GetWidgetAt(int x, int y, int* widgetX, int* widgetY);

    void MouseEnter(Widget* widget);
    void MouseLeave(Widget* widget);

    TalvoAppBase*           mApp;                      // borrowed: the owner
    Image*                  mScreenImage = nullptr;    // borrowed from the display
    bool                    mWindowHasFocus = true;
    Widget*                 mFocusWidget = nullptr;
    Widget*                 mLastDownWidget = nullptr; // the capture while buttons are down
    Widget*                 mOverWidget = nullptr;
    Widget*                 mBaseModalWidget = nullptr;
    FlagsMod                mBelowModalFlagsMod;
    FlagsMod                mDefaultBelowModalFlagsMod;
    std::list<PreModalInfo> mPreModalInfoList;         // newest last
    TRect<int>              mMouseDestRect;
    TRect<int>              mMouseSourceRect;
    bool                    mMouseInWindow = false;
    int                     mLastMouseX = 0;
    int                     mLastMouseY = 0;
    int                     mDownButtons = 0;          // 1 left, 2 right, 4 middle
    bool                    mKeysDown[255] = {};
    int                     mWidgetFlags;

private:
    void MouseDrag(int x, int y);
    /// Clears the over widget first, then lets it leave.
    void ClearOverWidget();
    static int ButtonBit(int clickCount);
};

} // namespace Talvo
