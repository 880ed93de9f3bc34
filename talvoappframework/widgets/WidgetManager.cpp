/*
 * Turns frames, mouse events and keys into calls on the widgets of one tree, whose root is the
 * manager itself. Mouse events find their target by hit testing, but while buttons are held
 * mLastDownWidget captures them until the last one is released. Keys and the wheel go to
 * mFocusWidget. DisableWidget clears the hover, capture, focus and base modal pointers to a widget
 * that leaves the tree. Base modals form a stack of saved states that RemoveBaseModal unwinds from
 * the top.
 */
#include "talvoappframework/widgets/WidgetManager.h"

#include "talvoappframework/graphics/DDImage.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/widgets/ModalFlags.h"
#include "talvoappframework/app/TalvoAppBase.h"
#include "talvoappframework/core/TalvoAssert.h"
#include "talvoappframework/widgets/Widget.h"

namespace Talvo {

WidgetManager::WidgetManager(TalvoAppBase* app)
    : mApp(app),
      mWidgetFlags(WIDGETFLAG_UPDATE | WIDGETFLAG_DRAW | WIDGETFLAG_CLIP | WIDGETFLAG_ALLOW_MOUSE |
                   WIDGETFLAG_ALLOW_FOCUS)
{
    // The manager is the root of its own tree: AddWidget hands this pointer on to each child, and
    // hit testing gives up without it.
    mWidgetManager = this;
    // By default widgets below a modal lose mouse and focus but keep their update and draw flags.
    mDefaultBelowModalFlagsMod.mRemoveFlags = WIDGETFLAG_ALLOW_MOUSE | WIDGETFLAG_ALLOW_FOCUS;
}

WidgetManager::~WidgetManager()
{
    FreeResources();
}

void WidgetManager::FreeResources() {}

void WidgetManager::Resize(const TRect<int>& dest, const TRect<int>& source)
{
    // Takes dest as centred, with equal borders on both sides: dest (80, 0, 640, 480) gives a
    // manager of 800 by 480.
    mWidth = dest.mWidth + 2 * dest.mX;
    mHeight = dest.mHeight + 2 * dest.mY;
    mMouseDestRect = dest;
    mMouseSourceRect = source;
}

void WidgetManager::RemapMouse(int& x, int& y) const
{
    const TRect<int>& d = mMouseDestRect;
    const TRect<int>& s = mMouseSourceRect;
    // Before Resize the source is empty: positions pass unchanged rather than
    // dividing by zero.
    if (s.mWidth == 0 || s.mHeight == 0)
        return;
    // Multiplies before dividing so that the integer division loses less. With source (0, 0, 1600,
    // 960) and dest (80, 0, 640, 480), the point (800, 480) becomes (400, 240).
    x = (x - s.mX) * d.mWidth / s.mWidth + d.mX;
    y = (y - s.mY) * d.mHeight / s.mHeight + d.mY;
}

void WidgetManager::InitModalFlags(ModalFlags* flags)
{
    // Without a base modal widget everything counts as above; otherwise a walk starts below and
    // switches when it meets that widget.
    flags->mAboveModal = mBaseModalWidget == nullptr;
    flags->mOverFlags = GetWidgetFlags();
    flags->mUnderFlags = GetModFlags(flags->mOverFlags, mBelowModalFlagsMod);
}

int WidgetManager::GetWidgetFlags()
{
    return mWidgetFlags;
}

bool WidgetManager::UpdateFrame()
{
    ModalFlags flags;
    InitModalFlags(&flags);
    ++mUpdateCnt;
    mLastManagerUpdateCnt = mUpdateCnt;  // the manager's own Update is skipped
    UpdateAll(&flags);
    return mDirty;
}

bool WidgetManager::UpdateFrameF(float frac)
{
    ModalFlags flags;
    InitModalFlags(&flags);
    UpdateFAll(&flags, frac);
    return mDirty;
}

bool WidgetManager::DrawScreen()
{
    ModalFlags flags;
    InitModalFlags(&flags);
    int dirtyCount = 0;
    for (Widget* widget : mWidgets) {
        if (widget->mDirty)
            ++dirtyCount;
    }
    if (mScreenImage == nullptr)
        return false;

    Graphics screen(mScreenImage);
    // One lock over the whole pass, so that the blits inside need none of
    // their own; it is taken on every call, also when nothing is dirty.
    auto* surfaceImage = dynamic_cast<DDImage*>(mScreenImage);
    const bool locked = surfaceImage != nullptr && surfaceImage->LockSurface();
    bool drew = false;
    if (dirtyCount > 0) {
        Graphics game(screen);
        // Moves widget coordinates, which include the border around mMouseDestRect, onto the
        // screen image: with mMouseDestRect.mX at 80, a widget at x 80 is drawn at 0.
        game.Translate(-mMouseDestRect.mX, -mMouseDestRect.mY);
        const bool accelerated = mApp != nullptr && mApp->Is3DAccelerated();
        for (Widget* widget : mWidgets) {
            // Checked before the skip below, so a clean or hidden modal widget still switches the
            // flags for the widgets in front of it.
            if (widget == mBaseModalWidget)
                flags.mAboveModal = true;
            if (!widget->mDirty || !widget->mVisible)
                continue;
            Graphics g(game);
            if (accelerated)
                g.SetLinearBlend(true);
            else
                g.SetFastStretch(true);
            g.Translate(widget->mX, widget->mY);
            widget->DrawAll(&flags, &g);
            widget->mDirty = false;
            drew = true;
        }
    }
    if (locked)
        surfaceImage->UnlockSurface();
    return drew;
}

Widget* WidgetManager::GetAnyWidgetAt(int x, int y, int* widgetX, int* widgetY)
{
    bool found = false;
    return GetWidgetAtHelper(x, y, GetWidgetFlags(), &found, widgetX, widgetY);
}

Widget* WidgetManager::GetWidgetAt(int x, int y, int* widgetX, int* widgetY)
{
    Widget* widget = GetAnyWidgetAt(x, y, widgetX, widgetY);
    // A disabled widget yields null rather than the widget behind it, so it still blocks the
    // mouse.
    return widget != nullptr && widget->mDisabled ? nullptr : widget;
}

void WidgetManager::MouseEnter(Widget* widget)
{
    widget->mIsOver = true;
    widget->MouseEnter();
    if (widget->mFingerCursor)
        widget->ShowFinger(true);
}

void WidgetManager::MouseLeave(Widget* widget)
{
    widget->mIsOver = false;
    widget->MouseLeave();
    if (widget->mFingerCursor)
        widget->ShowFinger(false);
}

void WidgetManager::ClearOverWidget()
{
    Widget* over = mOverWidget;
    // Cleared before the callback, so code run from MouseLeave finds no over widget and cannot
    // cause a second leave.
    mOverWidget = nullptr;
    if (over != nullptr)
        MouseLeave(over);
}

void WidgetManager::MousePosition(int x, int y)
{
    const int lastX = mLastMouseX;
    const int lastY = mLastMouseY;
    // Stored before any callback runs, because a callback that adds a widget leads to RehupMouse,
    // which reads them.
    mLastMouseX = x;
    mLastMouseY = y;
    int widgetX = 0;
    int widgetY = 0;
    Widget* hit = GetWidgetAt(x, y, &widgetX, &widgetY);
    if (hit != mOverWidget) {
        ClearOverWidget();
        mOverWidget = hit;
        if (hit != nullptr) {
            MouseEnter(hit);
            hit->MouseMove(widgetX, widgetY);
        }
    } else if (hit != nullptr && (x != lastX || y != lastY)) {
        // The same position again, as from RehupMouse, sends no move.
        hit->MouseMove(widgetX, widgetY);
    }
}

void WidgetManager::RehupMouse()
{
    // While a widget holds the mouse no other is entered here; the over widget is only dropped,
    // not replaced.
    if (mLastDownWidget != nullptr) {
        if (mOverWidget != nullptr && GetWidgetAt(mLastMouseX, mLastMouseY, nullptr, nullptr) != mLastDownWidget)
            ClearOverWidget();
    } else if (mMouseInWindow) {
        MousePosition(mLastMouseX, mLastMouseY);
    }
}

bool WidgetManager::MouseMove(int x, int y)
{
    if (mDownButtons != 0) {
        MouseDrag(x, y);
    } else {
        mMouseInWindow = true;
        MousePosition(x, y);
    }
    return true;
}

void WidgetManager::MouseDrag(int x, int y)
{
    mMouseInWindow = true;
    mLastMouseX = x;
    mLastMouseY = y;
    if (mOverWidget != nullptr && mOverWidget != mLastDownWidget)
        ClearOverWidget();
    // A press that hit no widget leaves the capture null, and the drag then reaches nobody.
    Widget* capture = mLastDownWidget;
    if (capture == nullptr)
        return;
    const TPoint<int> pos = capture->GetAbsPos();
    capture->MouseDrag(x - pos.mX, y - pos.mY);
    capture = mLastDownWidget;  // the drag may have released it
    // The captured widget gets enter and leave as the mouse crosses its edge, though drags reach
    // it everywhere.
    if (capture != nullptr && GetWidgetAt(x, y, nullptr, nullptr) == capture) {
        if (mOverWidget == nullptr) {
            mOverWidget = capture;
            MouseEnter(capture);
        }
    } else {
        ClearOverWidget();
    }
}

bool WidgetManager::MouseDown(int x, int y, int clickCount)
{
    // Brings the over state up to date first, so enter and move come before the press.
    MousePosition(x, y);
    int widgetX = 0;
    int widgetY = 0;
    Widget* widget = GetWidgetAt(x, y, &widgetX, &widgetY);
    if (mLastDownWidget != nullptr) {
        // Another button is held on it: it keeps the mouse, in its own coordinates.
        widget = mLastDownWidget;
        const TPoint<int> pos = widget->GetAbsPos();
        widgetX = x - pos.mX;
        widgetY = y - pos.mY;
    }
    mDownButtons |= ButtonBit(clickCount);
    // Set before the callbacks, so DisableWidget can end the capture if one of them removes the
    // widget.
    mLastDownWidget = widget;
    if (widget != nullptr) {
        if (widget->WantsFocus())
            SetFocus(widget);
        widget->mIsDown = true;
        widget->MouseDown(widgetX, widgetY, clickCount);
    }
    return true;
}

bool WidgetManager::MouseUp(int x, int y, int clickCount)
{
    const int bit = ButtonBit(clickCount);
    Widget* widget = mLastDownWidget;
    if (widget != nullptr && (mDownButtons & bit) != 0) {
        mDownButtons &= ~bit;
        // The capture lasts until the last button is up: releasing left (1) from left and right
        // (3) leaves 2 and keeps the widget.
        if (mDownButtons == 0)
            mLastDownWidget = nullptr;
        widget->mIsDown = false;
        // Relative to the absolute position, as drags are, so a nested
        // widget gets the release where it happened.
        const TPoint<int> pos = widget->GetAbsPos();
        widget->MouseUp(x - pos.mX, y - pos.mY, clickCount);
    } else {
        mDownButtons &= ~bit;
    }
    MousePosition(x, y);
    return true;
}

void WidgetManager::DoMouseUps(Widget* widget, int buttons)
{
    // Each row pairs a bit from ButtonBit with a clickCount that maps back to it, so buttons 5
    // sends the releases 1 and 3.
    static constexpr int kUps[3][2] = {{1, 1}, {2, -1}, {4, 3}};
    for (const auto& [bit, clickCount] : kUps) {
        if ((buttons & bit) == 0)
            continue;
        widget->mIsDown = false;
        const TPoint<int> pos = widget->GetAbsPos();
        widget->MouseUp(mLastMouseX - pos.mX, mLastMouseY - pos.mY, clickCount);
    }
}

void WidgetManager::DoMouseUps()
{
    if (mLastDownWidget == nullptr || mDownButtons == 0)
        return;
    Widget* widget = mLastDownWidget;
    const int buttons = mDownButtons;
    DoMouseUps(widget, buttons);
    mDownButtons = 0;
    mLastDownWidget = nullptr;
}

void WidgetManager::MouseWheel(int delta)
{
    if (mFocusWidget != nullptr)
        mFocusWidget->MouseWheel(delta);
}

bool WidgetManager::MouseExit(int /*x*/, int /*y*/)
{
    // Keeps RehupMouse from entering widgets at the last position once the mouse has left.
    mMouseInWindow = false;
    if (mOverWidget != nullptr) {
        MouseLeave(mOverWidget);
        mOverWidget = nullptr;
    }
    return true;
}

bool WidgetManager::KeyDown(KeyCode key)
{
    // Codes outside 0 to 254 are not recorded as held, though the focus widget still receives
    // them.
    if (key >= 0 && key < 255)
        mKeysDown[key] = true;
    if (mFocusWidget != nullptr)
        mFocusWidget->KeyDown(key);
    return true;
}

bool WidgetManager::KeyUp(KeyCode key)
{
    if (key >= 0 && key < 255)
        mKeysDown[key] = false;
    if (key == KEYCODE_TAB && mKeysDown[KEYCODE_CONTROL])
        return true;
    if (mFocusWidget != nullptr)
        mFocusWidget->KeyUp(key);
    return true;
}

bool WidgetManager::KeyChar(char ch)
{
    if (ch == '\t' && mKeysDown[KEYCODE_CONTROL])
        return true;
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
    // Keys released while another window has the focus never report their
    // key-up: release them now so none stays held.
    for (int key = 0; key < 255; ++key) {
        if (mKeysDown[key])
            KeyUp(static_cast<KeyCode>(key));
    }
    mWindowHasFocus = false;
    // Comes after the key-ups, so the widget sees its keys released before it loses the focus.
    if (mFocusWidget != nullptr)
        mFocusWidget->LostFocus();
}

void WidgetManager::SetFocus(Widget* widget)
{
    if (widget == mFocusWidget)
        return;
    if (mFocusWidget != nullptr)
        mFocusWidget->LostFocus();
    // A widget of another manager, or of none, cannot take the focus; the focus is then dropped,
    // as for null.
    if (widget != nullptr && widget->mWidgetManager == this) {
        mFocusWidget = widget;
        if (mWindowHasFocus)
            widget->GotFocus();
    } else {
        mFocusWidget = nullptr;
    }
}

// Makes the manager forget the widget as hover, capture, focus and base modal target. It leaves
// mDisabled alone.
void WidgetManager::DisableWidget(Widget* widget)
{
    if (widget == mOverWidget)
        ClearOverWidget();
    if (widget == mLastDownWidget) {
        // Cleared first, so nothing run by the mouse-ups finds a capture on a widget that is
        // leaving.
        mLastDownWidget = nullptr;
        DoMouseUps(widget, mDownButtons);
        mDownButtons = 0;
    }
    if (widget == mFocusWidget) {
        mFocusWidget = nullptr;
        widget->LostFocus();
    }
    if (widget == mBaseModalWidget)
        mBaseModalWidget = nullptr;
}

void WidgetManager::SetBaseModal(Widget* widget, const FlagsMod& belowFlagsMod)
{
    mBaseModalWidget = widget;
    mBelowModalFlagsMod = belowFlagsMod;
    // A null base modal widget counts every widget as below it.
    const auto below = [this, widget](Widget* w) { return widget == nullptr || IsBelow(w, widget); };
    // Only what belowFlagsMod forbids is taken away: a mod that removes just the mouse flag leaves
    // the focus where it is.
    if (mOverWidget != nullptr && (belowFlagsMod.mRemoveFlags & WIDGETFLAG_ALLOW_MOUSE) != 0 && below(mOverWidget))
        ClearOverWidget();
    if (mLastDownWidget != nullptr && (belowFlagsMod.mRemoveFlags & WIDGETFLAG_ALLOW_MOUSE) != 0 &&
        below(mLastDownWidget)) {
        Widget* capture = mLastDownWidget;
        const int buttons = mDownButtons;
        mLastDownWidget = nullptr;
        mDownButtons = 0;
        DoMouseUps(capture, buttons);
    }
    if (mFocusWidget != nullptr && (belowFlagsMod.mRemoveFlags & WIDGETFLAG_ALLOW_FOCUS) != 0 &&
        below(mFocusWidget)) {
        Widget* focus = mFocusWidget;
        mFocusWidget = nullptr;
        focus->LostFocus();
    }
}

void WidgetManager::AddBaseModal(Widget* widget, const FlagsMod& belowFlagsMod)
{
    PreModalInfo info;
    info.mBaseModalWidget = widget;
    // Saved before SetBaseModal overwrites the modal and its flags and possibly drops the focus.
    info.mPrevBaseModalWidget = mBaseModalWidget;
    info.mPrevFocusWidget = mFocusWidget;
    info.mPrevBelowModalFlagsMod = mBelowModalFlagsMod;
    mPreModalInfoList.push_back(info);
    SetBaseModal(widget, belowFlagsMod);
}

void WidgetManager::AddBaseModal(Widget* widget)
{
    AddBaseModal(widget, mDefaultBelowModalFlagsMod);
}

void WidgetManager::RemoveBaseModal(Widget* widget)
{
    TALVO_ASSERT(mPreModalInfoList.size() > 0);
    // Only the topmost record can be removed; a widget further down the stack is ignored.
    if (mPreModalInfoList.back().mBaseModalWidget != widget)
        return;
    // Unwinds records whose own widget was already forgotten, down to one
    // that restores a real base modal widget or to the bottom.
    while (!mPreModalInfoList.empty()) {
        const PreModalInfo info = mPreModalInfoList.back();
        // If A was forgotten before B was added, both records hold a null previous widget:
        // removing B takes two passes and empties the list. With A still in place, B's record
        // restores A and stops after one pass.
        const bool last = info.mPrevBaseModalWidget != nullptr || mPreModalInfoList.size() == 1;
        SetBaseModal(info.mPrevBaseModalWidget, info.mPrevBelowModalFlagsMod);
        // A focus that survived the modal, or was set since, is kept; only an empty one is
        // restored.
        if (mFocusWidget == nullptr) {
            mFocusWidget = info.mPrevFocusWidget;
            if (mFocusWidget != nullptr)
                mFocusWidget->GotFocus();
        }
        mPreModalInfoList.pop_back();
        if (last)
            break;
    }
}

int WidgetManager::ButtonBit(int clickCount)
{
    // Negative counts are right, 3 is middle and the rest left: -2 gives 2, 3 gives 4, 2 gives 1.
    if (clickCount < 0)
        return 2;
    return clickCount == 3 ? 4 : 1;
}

} // namespace Talvo
