/*
 * Routes window input, focus and update ticks to the top-level widgets. While a button is held,
 * mouse events go to the widget that took the press, otherwise to the topmost one under the
 * pointer; keys go to the focus widget. Focus, pressed, hovered and default-tab widgets are kept
 * as raw pointers, so a widget must go through RemoveWidget before it is deleted. A base modal
 * widget shuts those below it off from the mouse.
 */
#include "talvoappframework/WidgetManager.h"

#include "talvoappframework/Widget.h"

#include <algorithm>
#include <iterator>

namespace Talvo {

WidgetManager::WidgetManager(TalvoAppBase* app) : mApp(app)
{
    // The root is its own manager, so AddWidget hands this pointer down to the children.
    mWidgetManager = this;
}

WidgetManager::~WidgetManager() = default;

void WidgetManager::Resize(const TRect<int>& screen, const TRect<int>& window)
{
    mMouseDestRect = screen;
    mMouseSourceRect = window;
    // The offset counts as a margin on both sides: mX 80 and mWidth 640 give 800.
    mWidth = screen.mWidth + 2 * screen.mX;
    mHeight = screen.mHeight + 2 * screen.mY;
    MarkAllDirty();
}

void WidgetManager::RemapMouse(int& x, int& y) const
{
    const TRect<int>& d = mMouseDestRect;
    const TRect<int>& s = mMouseSourceRect;
    // An empty source would divide by zero: positions then pass unchanged.
    if (s.mWidth == 0 || s.mHeight == 0)
        return;
    // Multiplying first keeps precision: from source 0 wide 1280 to destination 80 wide 640, x 321
    // gives 321 * 640 / 1280 + 80 = 240.
    x = (x - s.mX) * d.mWidth / s.mWidth + d.mX;
    y = (y - s.mY) * d.mHeight / s.mHeight + d.mY;
}

bool WidgetManager::UpdateFrame()
{
    ++mUpdateCnt;
    const bool wasDirty = mDirty;
    // Cleared so the result tells whether this tick dirtied anything; the earlier mark is put back
    // below for DrawScreen.
    mDirty = false;
    // A copy: an update may remove widgets from the tree.
    const std::list<Widget*> widgets = mWidgets;
    for (Widget* widget : widgets) {
        // An earlier update may have removed or even deleted this widget; the test compares
        // pointers without touching it.
        if (HasWidget(widget))
            widget->Update();
    }
    const bool dirtied = mDirty;
    mDirty = mDirty || wasDirty;
    return dirtied;
}

bool WidgetManager::UpdateFrameF(float frac)
{
    const std::list<Widget*> widgets = mWidgets;
    for (Widget* widget : widgets) {
        if (HasWidget(widget))
            widget->UpdateF(frac);
    }
    // Unlike UpdateFrame, this is also true for a mark left from before the call.
    return mDirty;
}

bool WidgetManager::DrawScreen()
{
    const bool drew = mDirty;
    mDirty = false;
    for (Widget* widget : mWidgets)
        widget->mDirty = false;
    return drew;
}

bool WidgetManager::MouseMove(int x, int y)
{
    mLastMouseX = x;
    mLastMouseY = y;
    mMouseInWindow = true;
    // A held button keeps the drag on the pressed widget even outside its bounds, and the hovered
    // widget stays unchanged meanwhile.
    if (mDownButtons != 0 && mLastDownWidget != nullptr) {
        mLastDownWidget->MouseDrag(x - mLastDownWidget->mX, y - mLastDownWidget->mY);
        return true;
    }
    Widget* over = GetWidgetAt(x, y);
    if (over != mOverWidget) {
        if (mOverWidget != nullptr)
            mOverWidget->MouseLeave();
        mOverWidget = over;
        if (over != nullptr)
            over->MouseEnter();
    }
    if (over != nullptr)
        over->MouseMove(x - over->mX, y - over->mY);
    return over != nullptr;
}

bool WidgetManager::MouseDown(int x, int y, int clickCount)
{
    mLastMouseX = x;
    mLastMouseY = y;
    // A second button pressed during a hold goes to the same widget, wherever the pointer is.
    Widget* target = mDownButtons != 0 && mLastDownWidget != nullptr ? mLastDownWidget : GetWidgetAt(x, y);
    mDownButtons |= ButtonBit(clickCount);
    // Stored even when null: after a press on nothing, moves still act as hovering although the
    // button's bit is set.
    mLastDownWidget = target;
    if (target == nullptr)
        return false;
    SetFocus(target);
    target->MouseDown(x - target->mX, y - target->mY, clickCount);
    return true;
}

bool WidgetManager::MouseUp(int x, int y, int clickCount)
{
    mLastMouseX = x;
    mLastMouseY = y;
    const int bit = ButtonBit(clickCount);
    // A release whose press was not seen is dropped. The pointer stays set afterwards; it is the
    // cleared bits that end the capture.
    Widget* target = mLastDownWidget != nullptr && (mDownButtons & bit) != 0 ? mLastDownWidget : nullptr;
    mDownButtons &= ~bit;
    if (target == nullptr)
        return false;
    target->MouseUp(x - target->mX, y - target->mY, clickCount);
    return true;
}

void WidgetManager::MouseWheel(int amount)
{
    if (mFocusWidget != nullptr)
        mFocusWidget->MouseWheel(amount);
}

bool WidgetManager::MouseExit(int /*x*/, int /*y*/)
{
    mMouseInWindow = false;
    if (mOverWidget == nullptr)
        return false;
    Widget* over = mOverWidget;
    mOverWidget = nullptr;
    over->MouseLeave();
    return true;
}

bool WidgetManager::KeyDown(KeyCode key)
{
    // Codes outside 0 to 254 are not tracked but still reach the focus widget.
    if (key >= 0 && key < 255)
        mKeyDown[key] = true;
    if (mFocusWidget != nullptr)
        mFocusWidget->KeyDown(key);
    return true;
}

bool WidgetManager::KeyUp(KeyCode key)
{
    if (key >= 0 && key < 255)
        mKeyDown[key] = false;
    if (key == KEYCODE_TAB && mKeyDown[KEYCODE_CONTROL])
        return true;
    if (mFocusWidget != nullptr)
        mFocusWidget->KeyUp(key);
    return true;
}

bool WidgetManager::KeyChar(char ch)
{
    if (ch == '\t' && mKeyDown[KEYCODE_CONTROL]) {
        if (mDefaultTab != nullptr)
            mDefaultTab->KeyChar(ch);
        return true;
    }
    if (mFocusWidget != nullptr)
        mFocusWidget->KeyChar(ch);
    return true;
}

void WidgetManager::GotFocus()
{
    if (mWindowHasFocus)
        return;
    mWindowHasFocus = true;
    if (mFocusWidget != nullptr)
        mFocusWidget->GotFocus();
}

void WidgetManager::LostFocus()
{
    if (!mWindowHasFocus)
        return;
    // Keys released while another window had the focus never report their
    // key-up: release them now so none stays held.
    for (int key = 0; key < 255; ++key) {
        // Done before the focus widget's LostFocus, so it gets its key-ups first.
        if (mKeyDown[key])
            KeyUp(static_cast<KeyCode>(key));
    }
    mWindowHasFocus = false;
    if (mFocusWidget != nullptr)
        mFocusWidget->LostFocus();
}

void WidgetManager::DoMouseUps()
{
    if (mLastDownWidget == nullptr || mDownButtons == 0)
        return;
    // Pairs of button bit and click count, matching ButtonBit.
    static constexpr int kUps[3][2] = {{1, 1}, {2, -1}, {4, 3}};
    // A handler may remove the widget, which clears mLastDownWidget and mDownButtons; the
    // remaining ups are then skipped.
    Widget* target = mLastDownWidget;
    for (const auto& [bit, clickCount] : kUps) {
        if ((mDownButtons & bit) != 0)
            target->MouseUp(mLastMouseX - target->mX, mLastMouseY - target->mY, clickCount);
    }
    mDownButtons = 0;
}

void WidgetManager::SetFocus(Widget* widget)
{
    if (widget == mFocusWidget)
        return;
    if (mFocusWidget != nullptr)
        mFocusWidget->LostFocus();
    mFocusWidget = widget;
    // Without window focus the widget is only remembered, and GotFocus tells it later.
    if (widget != nullptr && mWindowHasFocus)
        widget->GotFocus();
}

void WidgetManager::AddBaseModal(Widget* widget)
{
    // Saves the previous modal, null for the first, so that removal can restore it.
    mBaseModalStack.push_back(mBaseModalWidget);
    mBaseModalWidget = widget;
}

void WidgetManager::RemoveBaseModal(Widget* widget)
{
    // Only the newest can go; an older one stays until those above it do.
    if (widget != mBaseModalWidget || mBaseModalStack.empty())
        return;
    mBaseModalWidget = mBaseModalStack.back();
    mBaseModalStack.pop_back();
}

void WidgetManager::RemoveWidget(Widget* widget)
{
    WidgetContainer::RemoveWidget(widget);
    // The pointers are dropped silently, with no LostFocus or MouseLeave call.
    if (mFocusWidget == widget)
        mFocusWidget = nullptr;
    if (mLastDownWidget == widget) {
        mLastDownWidget = nullptr;
        mDownButtons = 0;
    }
    if (mOverWidget == widget)
        mOverWidget = nullptr;
    if (mDefaultTab == widget)
        mDefaultTab = nullptr;
}

Widget* WidgetManager::GetWidgetAt(int x, int y) const
{
    for (auto it = mWidgets.rbegin(); it != mWidgets.rend(); ++it) {
        Widget* widget = *it;
        // The walk runs from the top down, so once one widget is below the modal, the rest are
        // too.
        if (IsBelowModal(widget))
            return nullptr;
        if (widget->mVisible && widget->mMouseVisible && widget->Contains(x, y))
            return widget;
    }
    return nullptr;
}

bool WidgetManager::IsBelowModal(const Widget* widget) const
{
    if (mBaseModalWidget == nullptr)
        return false;
    const auto modal = std::find(mWidgets.begin(), mWidgets.end(), mBaseModalWidget);
    const auto at = std::find(mWidgets.begin(), mWidgets.end(), widget);
    // With the modal at index 2, widgets 0 and 1 are below it. A modal that is not in the list
    // blocks nothing.
    return modal != mWidgets.end() && std::distance(mWidgets.begin(), at) < std::distance(mWidgets.begin(), modal);
}

int WidgetManager::ButtonBit(int clickCount)
{
    // A double click shares its button's bit: -1 and -2 give 2, 1 and 2 give 1, and 3 gives 4.
    if (clickCount < 0)
        return 2;
    return clickCount == 3 ? 4 : 1;
}

} // namespace Talvo
