/*
 * Turns mouse presses and drags on a track into a scroll value and reports it to a listener. New
 * values, ranges and page sizes all pass through ClampValue, which keeps the value legal and
 * enables or hides the bar. MouseDown either pages at once, with Update repeating while the button
 * is held, or starts a drag that MouseDrag turns into values through SetThumbPosition; MouseUp
 * ends both. Drawing and hit testing share GetThumbPosition and GetThumbSize, so they agree on
 * where the thumb is.
 */
#include "game/controls/CScrollBarWidget.h"

#include "game/res/Res.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"
#include "talvoappframework/widgets/ScrollListener.h"
#include "talvoappframework/app/TalvoAppBase.h"
#include "talvoappframework/widgets/WidgetManager.h"

namespace Talvo {

namespace {

constexpr double kUpright = -1.5707;  // this value, not -pi/2: the images were laid out with it
constexpr int    kArrowCursor = 0;
constexpr int    kDraggingCursor = 2;
constexpr int    kRepeatDelay = 24;   // updates before a held press pages again
constexpr int    kRepeatRestart = 20;  // then every 5 updates

} // namespace

CScrollBarWidget::CScrollBarWidget(int id, ScrollListener* listener) : m_nId(id), m_pListener(listener)
{
    SetDisabled(true);
}

CScrollBarWidget::~CScrollBarWidget()
{
    RemoveAllWidgets(false, false);
}

void CScrollBarWidget::SetAppCursor(int cursorId)
{
    if (mWidgetManager != nullptr && mWidgetManager->mApp != nullptr)
        mWidgetManager->mApp->SetCursor(cursorId);
}

// Hides the bar at once, even if there is something to scroll. The next ClampValue, reached
// through SetMaxValue, SetPageSize or SetValue, shows it again if needed.
void CScrollBarWidget::SetInvisIfNoScroll(bool invisible)
{
    m_bInvisIfNoScroll = invisible;
    if (invisible)
        SetVisible(false);
}

void CScrollBarWidget::SetHorizontal(bool horizontal)
{
    m_bHorizontal = horizontal;
}

void CScrollBarWidget::ResizeScrollbar(int x, int y, int width, int height)
{
    Resize(x, y, width, height);
}

void CScrollBarWidget::SetMaxValue(double value)
{
    m_fMaxValue = value;
    ClampValue();
    MarkDirty();
}

void CScrollBarWidget::SetPageSize(double value)
{
    m_fPageSize = value;
    ClampValue();
    MarkDirty();
}

void CScrollBarWidget::SetValue(double value)
{
    m_fValue = value;
    ClampValue();
    m_pListener->ScrollPosition(m_nId, m_fValue);
    MarkDirty();
}

void CScrollBarWidget::ClampValue()
{
    const double old = m_fValue;
    // The upper limit comes first because it can be negative: a maximum of 5 with a page of 10
    // gives -5, which the test against 0 then lifts to 0. The other order would leave -5.
    if (m_fValue > m_fMaxValue - m_fPageSize)
        m_fValue = m_fMaxValue - m_fPageSize;
    if (m_fValue < 0)
        m_fValue = 0;
    const bool canScroll = m_fMaxValue > m_fPageSize;
    SetDisabled(!canScroll);
    if (m_bInvisIfNoScroll)
        SetVisible(canScroll);
    if (m_fValue != old)
        m_pListener->ScrollPosition(m_nId, m_fValue);
}

// Allows one unit of slack: with a maximum of 50 and a page of 10, a value of 39 already counts as
// the bottom.
bool CScrollBarWidget::AtBottom()
{
    return m_fMaxValue - m_fPageSize - m_fValue <= 1;
}

// Clamping a value already at the limit changes nothing, so normally only SetValue reports. If the
// page exceeds the maximum, ClampValue reports the correction to 0 and SetValue reports it again.
void CScrollBarWidget::GoToBottom()
{
    m_fValue = m_fMaxValue - m_fPageSize;
    ClampValue();
    SetValue(m_fValue);
}

int CScrollBarWidget::GetTrackSize()
{
    return m_bHorizontal ? mWidth : mHeight;
}

int CScrollBarWidget::GetThumbSize()
{
    if (m_fPageSize > m_fMaxValue || IMAGE_SLIDER_THUMB == nullptr)
        return 0;
    return m_bHorizontal ? IMAGE_SLIDER_THUMB->GetHeight() : IMAGE_SLIDER_THUMB->GetWidth();
}

int CScrollBarWidget::GetThumbPosition()
{
    if (m_fPageSize > m_fMaxValue)
        return mWidth;
    // With nothing to scroll the bar is disabled; rest the thumb at the start
    // rather than divide by zero.
    if (m_fMaxValue == m_fPageSize)
        return 0;
    // Maps the value range onto the free travel and rounds. For a track of 200, a thumb of 20, a
    // maximum of 50 and a page of 10, a value of 20 gives 20 * 180 / 40 = 90.
    return static_cast<int>(m_fValue * (GetTrackSize() - GetThumbSize()) / (m_fMaxValue - m_fPageSize) + 0.5);
}

void CScrollBarWidget::SetThumbPosition(int position)
{
    const int travel = GetTrackSize() - GetThumbSize();
    if (travel <= 0)
        return;  // a bar no longer than its thumb has nowhere to move it
    // The reverse of GetThumbPosition: in that example, position 90 gives 90 * 40 / 180 = 20. A
    // position beyond the track is allowed, since SetValue clamps the result.
    SetValue(position * (m_fMaxValue - m_fPageSize) / travel);
}

// The thumb's end is exclusive: at position 90 with size 20, 89 is before it, 90 to 109 are on it
// and 110 is past it.
int CScrollBarWidget::ThumbCompare(int x, int y)
{
    const int c = m_bHorizontal ? x : y;
    const int position = GetThumbPosition();
    if (position > c)
        return -1;
    if (position + GetThumbSize() <= c)
        return 1;
    return 0;
}

// Upright, the image turns about its own corner, so it is first moved right by its height, which
// is its thickness once turned.
void CScrollBarWidget::DrawThumb(Graphics* g, int x, int y, int /*width*/, int /*height*/)
{
    if (IMAGE_SLIDER_THUMB == nullptr)
        return;
    if (m_bHorizontal)
        g->DrawImage(IMAGE_SLIDER_THUMB, x, y);
    else
        g->DrawImageRotated(IMAGE_SLIDER_THUMB, x + IMAGE_SLIDER_THUMB->GetHeight(), y, kUpright, 0, 0, nullptr);
}

void CScrollBarWidget::Draw(Graphics* g)
{
    const int size = GetThumbSize();
    const int position = GetThumbPosition();
    if (m_bHorizontal) {
        if (IMAGE_SLIDER_TRACK != nullptr)
            g->DrawImage(IMAGE_SLIDER_TRACK, 0, 0, mWidth, mHeight);
        DrawThumb(g, position, 0, size, mHeight);
    } else {
        if (IMAGE_SLIDER_TRACK != nullptr)
            g->DrawImageRotated(IMAGE_SLIDER_TRACK, IMAGE_SLIDER_TRACK->GetHeight() + 3, 0, kUpright, 0, 0,
                                nullptr);
        DrawThumb(g, 0, position, mWidth, size);
    }
}

void CScrollBarWidget::Update()
{
    Widget::Update();
    if (m_nPressedPart == 0)
        return;
    const int towards = m_nPressedPart == 1 ? -1 : 1;
    // Paging ends when the thumb reaches the mouse; going on would carry it past. The pressed part
    // is cleared as well, so only a new press starts paging again.
    if (ThumbCompare(m_nLastMouseX, m_nLastMouseY) != towards) {
        m_nPressedPart = 0;
        MarkDirty();
        return;
    }
    // MouseDown starts the count at 0, so the first repeat comes on the 25th update; restarting at
    // 20 brings the next ones 5 updates apart.
    if (++m_nRepeatTicks > kRepeatDelay) {
        SetValue(m_fValue + towards * m_fPageSize);
        m_nRepeatTicks = kRepeatRestart;
    }
}

void CScrollBarWidget::MouseDown(int x, int y, int clickCount)
{
    Widget::MouseDown(x, y, clickCount);
}

void CScrollBarWidget::MouseDown(int x, int y, int button, int clickCount)
{
    Widget::MouseDown(x, y, button, clickCount);
    if (!mDisabled) {
        switch (ThumbCompare(x, y)) {
        case -1:
            SetValue(m_fValue - m_fPageSize);
            m_nPressedPart = 1;
            m_nRepeatTicks = 0;
            break;
        case 1:
            SetValue(m_fValue + m_fPageSize);
            m_nPressedPart = 2;
            m_nRepeatTicks = 0;
            break;
        default:
            m_bDragging = true;
            // MouseDrag measures from this starting point instead of adding up small moves, so
            // rounding does not build up. A thumb at 90 pressed at 95 and dragged to 113 goes to
            // 108.
            m_nDragThumbPos = GetThumbPosition();
            m_nDragMouseX = x;
            m_nDragMouseY = y;
            break;
        }
    }
    m_nLastMouseX = x;
    m_nLastMouseY = y;
}

void CScrollBarWidget::MouseDrag(int x, int y)
{
    Widget::MouseDrag(x, y);
    if (m_bDragging) {
        if (m_bHorizontal)
            SetThumbPosition(m_nDragThumbPos + x - m_nDragMouseX);
        else
            SetThumbPosition(m_nDragThumbPos + y - m_nDragMouseY);
    }
    m_nLastMouseX = x;
    m_nLastMouseY = y;
}

void CScrollBarWidget::MouseUp(int x, int y)
{
    Widget::MouseUp(x, y);
}

void CScrollBarWidget::MouseUp(int x, int y, int button, int clickCount)
{
    Widget::MouseUp(x, y, button, clickCount);
    m_nPressedPart = 0;
    m_bDragging = false;
    // Shows the arrow even if the mouse is still over the thumb; the next MouseMove picks the
    // cursor anew.
    SetAppCursor(kArrowCursor);
    MarkDirty();
}

void CScrollBarWidget::MouseMove(int x, int y)
{
    // During a drag the cursor stays as it is, even when the mouse strays off the thumb.
    if (!m_bDragging)
        SetAppCursor(ThumbCompare(x, y) == 0 ? kDraggingCursor : kArrowCursor);
}

void CScrollBarWidget::MouseLeave()
{
    Widget::MouseLeave();
    if (!m_bDragging)
        SetAppCursor(kArrowCursor);
}

} // namespace Talvo
