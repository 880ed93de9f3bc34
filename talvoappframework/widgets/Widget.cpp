/*
 * Supplies the default behaviour widgets build on: colours, visibility, geometry, focus, click
 * decoding and text helpers, with many input handlers left empty for subclasses. Changes of look
 * or place request a redraw, and changes of visibility or geometry also have the manager recheck
 * the mouse. The manager pointer is null outside a widget tree, so code here tests it before use.
 * Position is in the parent's coordinates, while the drawing helpers work from the widget's own
 * origin. On removal, WidgetRemovedHelper detaches the whole subtree, children first.
 */
#include "talvoappframework/widgets/Widget.h"

#include "talvoappframework/fonts/Font.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"
#include "talvoappframework/app/TalvoAppBase.h"
#include "talvoappframework/widgets/WidgetManager.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace Talvo {

namespace {

struct DecodedClick {
    int button;
    int clicks;
};

// The sign and the value 3 carry the button: 3 becomes one click of button 2, -2 becomes two
// clicks of button 1, and 2 stays two clicks of button 0. A count of 3 therefore cannot express a
// triple click.
DecodedClick DecodeClickCount(int clickCount)
{
    if (clickCount == 3)
        return {2, 1};
    if (clickCount < 0)
        return {1, -clickCount};
    return {0, clickCount};
}

} // namespace

// One setting shared by all widgets; the text helpers lend it to the Graphics for the length of a
// call.
bool Widget::mWriteColoredString = true;

Widget::Widget() = default;

Widget::~Widget() = default;

void Widget::Update()
{
    WidgetContainer::Update();
}

void Widget::UpdateF(float /*frac*/) {}

void Widget::Draw(Graphics* /*g*/) {}

void Widget::OrderInManagerChanged() {}

void Widget::SetVisible(bool visible)
{
    if (mVisible == visible)
        return;
    mVisible = visible;
    if (visible)
        MarkDirty();
    else
        MarkDirtyFull();  // what lay behind shows again
    // The pointer may now be over a different widget although it has not moved.
    if (mWidgetManager != nullptr)
        mWidgetManager->RehupMouse();
}

void Widget::SetColors(const int colors[][3], int count)
{
    // Emptied first, so a table shorter than the previous one leaves no old colours at the end.
    mColors.clear();
    for (int i = 0; i < count; ++i)
        SetColor(i, Color(colors[i][0], colors[i][1], colors[i][2]));
    MarkDirty();
}

void Widget::SetColors(const int colors[][4], int count)
{
    mColors.clear();
    for (int i = 0; i < count; ++i)
        SetColor(i, Color(colors[i][0], colors[i][1], colors[i][2], colors[i][3]));
    MarkDirty();
}

void Widget::SetColor(int index, const Color& color)
{
    if (index < 0)
        return;
    // Grows on demand: setting index 5 in an empty table makes six entries, with 0 to 4 holding
    // the default Color.
    if (mColors.size() < static_cast<size_t>(index) + 1)
        mColors.resize(static_cast<size_t>(index) + 1, Color());
    mColors[static_cast<size_t>(index)] = color;
    MarkDirty();
}

// The reference may point into mColors, so copy the colour if it must outlast a later SetColor or
// SetColors call, which can move or drop the entries.
const Color& Widget::GetColor(int index)
{
    static const Color kBlack;
    if (index < 0 || static_cast<size_t>(index) >= mColors.size())
        return kBlack;
    return mColors[static_cast<size_t>(index)];
}

Color Widget::GetColor(int index, const Color& defaultColor)
{
    if (index < 0 || static_cast<size_t>(index) >= mColors.size())
        return defaultColor;
    return mColors[static_cast<size_t>(index)];
}

void Widget::SetDisabled(bool disabled)
{
    if (mDisabled == disabled)
        return;
    mDisabled = disabled;
    if (disabled && mWidgetManager != nullptr)
        mWidgetManager->DisableWidget(this);
    MarkDirty();
    // Replays the last known mouse position, so a widget enabled under a resting pointer need not
    // wait for the next movement. This comes after mDisabled is cleared, so the manager meets it
    // as enabled.
    if (!disabled && mWidgetManager != nullptr) {
        WidgetManager* manager = mWidgetManager;
        // Compared as given, like a point in the parent's coordinates.
        if (Contains(manager->mLastMouseX, manager->mLastMouseY))
            manager->MousePosition(manager->mLastMouseX, manager->mLastMouseY);
    }
}

void Widget::ShowFinger(bool on)
{
    if (mWidgetManager == nullptr || mWidgetManager->mApp == nullptr)
        return;
    mWidgetManager->mApp->SetCursor(on ? 1 : 0);
}

void Widget::Resize(int x, int y, int width, int height)
{
    if (mX == x && mY == y && mWidth == width && mHeight == height)
        return;
    // Has to precede the assignments: once the fields change, the area the widget used to cover is
    // no longer known here.
    MarkDirtyFull();  // the old area
    mX = x;
    mY = y;
    mWidth = width;
    mHeight = height;
    MarkDirty();
    if (mWidgetManager != nullptr)
        mWidgetManager->RehupMouse();
}

void Widget::Resize(const TRect<int>& rect)
{
    // Ends in the virtual four-argument form, as Move does, so a subclass overriding that one sees
    // these changes too.
    Resize(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
}

void Widget::Move(int x, int y)
{
    Resize(x, y, mWidth, mHeight);
}

bool Widget::WantsFocus()
{
    return mWantsFocus;
}

void Widget::DrawOverlay(Graphics* /*g*/) {}

void Widget::DrawOverlay(Graphics* g, int /*priority*/)
{
    DrawOverlay(g);
}

void Widget::GotFocus()
{
    mHasFocus = true;
}

void Widget::LostFocus()
{
    mHasFocus = false;
}

void Widget::KeyChar(char /*ch*/) {}

void Widget::KeyDown(KeyCode key)
{
    if (key != KEYCODE_TAB || mWidgetManager == nullptr)
        return;
    // Shift held walks backwards. A null link leaves the focus where it is.
    Widget* next = mWidgetManager->mKeysDown[KEYCODE_SHIFT] ? mTabPrev : mTabNext;
    if (next != nullptr)
        mWidgetManager->SetFocus(next);
}

void Widget::KeyUp(KeyCode /*key*/) {}

void Widget::MouseEnter() {}

void Widget::MouseLeave() {}

void Widget::MouseMove(int /*x*/, int /*y*/) {}

// Forwards to the form with a separate button. A subclass overriding this one receives the raw
// signed count, and the four-argument form is not reached unless it calls the base.
void Widget::MouseDown(int x, int y, int clickCount)
{
    const DecodedClick click = DecodeClickCount(clickCount);
    MouseDown(x, y, click.button, click.clicks);
}

void Widget::MouseDown(int /*x*/, int /*y*/, int /*button*/, int /*clicks*/) {}

void Widget::MouseUp(int /*x*/, int /*y*/) {}

void Widget::MouseUp(int x, int y, int clickCount)
{
    // Both forms run on a release, the plain one first, so a subclass may override either.
    MouseUp(x, y);
    const DecodedClick click = DecodeClickCount(clickCount);
    MouseUp(x, y, click.button, click.clicks);
}

void Widget::MouseUp(int /*x*/, int /*y*/, int /*button*/, int /*clicks*/) {}

void Widget::MouseDrag(int /*x*/, int /*y*/) {}

void Widget::MouseWheel(int /*delta*/) {}

bool Widget::IsPointVisible(int /*x*/, int /*y*/)
{
    return true;
}

TRect<int> Widget::WriteCenteredLine(Graphics* g, int y, const std::string& text)
{
    Font* font = g->GetFont();
    const int width = font != nullptr ? font->StringWidth(text) : 0;
    const int x = (mWidth - width) / 2;
    g->DrawString(text, x, y);
    const int ascent = font != nullptr ? font->GetAscent() : 0;
    const int height = font != nullptr ? font->GetHeight() : 0;
    // y is the baseline, so the box starts one ascent higher: y 50 and ascent 12 give top 38.
    return TRect<int>(x, y - ascent, width, height);
}

TRect<int> Widget::WriteCenteredLine(Graphics* g, int y, const std::string& text, const Color& textColor,
                                     const Color& shadowColor, const TPoint<int>& shadowOffset)
{
    Font* font = g->GetFont();
    const int width = font != nullptr ? font->StringWidth(text) : 0;
    const int x = (mWidth - width) / 2;
    g->SetColor(shadowColor);
    g->DrawString(text, x + shadowOffset.mX, y + shadowOffset.mY);
    g->SetColor(textColor);
    g->DrawString(text, x, y);
    const int ascent = font != nullptr ? font->GetAscent() : 0;
    const int height = font != nullptr ? font->GetHeight() : 0;
    // The box covers text and shadow together: an offset of (-2, 3) moves the left edge 2 pixels
    // left and adds 2 to the width and 3 to the height, while the top stays.
    return TRect<int>(x + std::min(shadowOffset.mX, 0), y + std::min(shadowOffset.mY, 0) - ascent,
                      width + std::abs(shadowOffset.mX), height + std::abs(shadowOffset.mY));
}

int Widget::WriteString(Graphics* g, const std::string& text, int x, int y, int width, int justification,
                        bool draw, int offset, int length)
{
    const bool saved = g->mWriteColoredString;
    g->mWriteColoredString = mWriteColoredString;
    const int written = g->WriteString(text, x, y, width, justification, draw, offset, length, -1);
    // The Graphics is the caller's, so its own setting is put back after the call.
    g->mWriteColoredString = saved;
    return written;
}

int Widget::WriteWordWrapped(Graphics* g, const TRect<int>& rect, const std::string& text, int lineSpacing,
                             int justification)
{
    const bool saved = g->mWriteColoredString;
    g->mWriteColoredString = mWriteColoredString;
    const int height = g->WriteWordWrapped(rect, text, lineSpacing, justification, nullptr, -1, nullptr);
    g->mWriteColoredString = saved;
    return height;
}

int Widget::GetWordWrappedHeight(Graphics* g, int width, const std::string& text, int lineSpacing)
{
    return g->GetWordWrappedHeight(width, text, lineSpacing, nullptr);
}

// Zero and negative numbers count as one digit, since the loop does not run. For 100 the power
// passes 10 and 100 and stops at 1000, giving 3.
int Widget::GetNumDigits(int number)
{
    // 64-bit: the power passes the largest int before the loop ends.
    int     count = 1;
    int64_t power = 10;
    while (number >= power) {
        power *= 10;
        ++count;
    }
    return count;
}

void Widget::WriteNumberFromStrip(Graphics* g, int number, int x, int y, Image* strip, int spacing)
{
    if (strip == nullptr || number < 0)
        return;
    // The strip holds ten cells of equal width, for 0 to 9 from left to right.
    const int celWidth = strip->GetWidth() / 10;
    const int celHeight = strip->GetHeight();
    const int digits = GetNumDigits(number);
    int64_t   divisor = 1;
    for (int i = 1; i < digits; ++i)
        divisor *= 10;
    for (int j = 0; j < digits; ++j, divisor /= 10) {
        // Peels digits from the left: 407 starts with divisor 100 and yields 4, then 40 % 10 = 0,
        // then 7.
        const int digit = static_cast<int>(number / divisor % 10);
        const int px = x + j * (spacing + celWidth);
        Graphics* cel = g->Create();
        cel->ClipRect(px, y, celWidth, celHeight);
        // Shifts the whole strip so the wanted cell lands in the clip: digit 4 with cells of 12
        // starts 48 pixels left of px.
        cel->DrawImage(strip, px - digit * celWidth, y);
        delete cel;
    }
}

// Right and bottom edges are excluded, so neighbours sharing an edge do not both match: x 10 with
// width 5 covers 10 to 14.
bool Widget::Contains(int x, int y)
{
    return x >= mX && x < mX + mWidth && y >= mY && y < mY + mHeight;
}

TRect<int> Widget::GetInsetRect()
{
    // Width 100 with left inset 10 and right inset 5 leaves 85, starting 10 further right. Insets
    // larger than the widget give a negative size, as nothing clamps here.
    return TRect<int>(mX + mMouseInsets.mLeft, mY + mMouseInsets.mTop,
                      mWidth - mMouseInsets.mLeft - mMouseInsets.mRight,
                      mHeight - mMouseInsets.mTop - mMouseInsets.mBottom);
}

void Widget::WidgetRemovedHelper()
{
    WidgetManager* manager = mWidgetManager;
    if (manager == nullptr)
        return;
    // Deepest first, so every descendant is forgotten before its parent.
    const std::vector<Widget*> children(mWidgets.begin(), mWidgets.end());
    // Walks a copy, so a removal hook that alters mWidgets cannot upset the loop.
    for (Widget* child : children)
        child->WidgetRemovedHelper();
    manager->DisableWidget(this);
    // Saved modal records can outlast this widget, so pointers due to be restored later are
    // cleared. mBaseModalWidget may stay because it is only compared.
    for (PreModalInfo& info : manager->mPreModalInfoList) {
        if (info.mPrevBaseModalWidget == this)
            info.mPrevBaseModalWidget = nullptr;
        if (info.mPrevFocusWidget == this)
            info.mPrevFocusWidget = nullptr;
    }
    RemovedFromManager(manager);
    MarkDirtyFull(this);
    // Cleared last, so the hook and the redraw request above still find the manager. A repeated
    // call then returns at once.
    mWidgetManager = nullptr;
}

} // namespace Talvo
