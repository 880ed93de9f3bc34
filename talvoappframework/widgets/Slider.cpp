/*
 * Draws a three-cell track with a thumb and turns mouse input into a value from 0 to 1. A press on
 * the thumb starts a drag, while a press elsewhere jumps the value silently. Dragging recomputes
 * the value from the pointer and reports changes; releasing ends the drag and reports the current
 * value. Drawing and hit tests share ThumbPosition, so the thumb is grabbed where it is seen.
 */
#include "talvoappframework/widgets/Slider.h"

#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"
#include "talvoappframework/widgets/SliderListener.h"
#include "talvoappframework/app/TalvoAppBase.h"
#include "talvoappframework/widgets/WidgetManager.h"

#include <memory>

namespace Talvo {

namespace {

constexpr int kArrowCursor = 0;
constexpr int kDraggingCursor = 2;

} // namespace

Slider::Slider(Image* trackImage, Image* thumbImage, int id, SliderListener* listener)
    : mListener(listener), mId(id), mTrackImage(trackImage), mThumbImage(thumbImage)
{
}

Slider::~Slider() = default;

void Slider::SetValue(double value)
{
    if (value < 0)
        value = 0;
    else if (value > 1)
        value = 1;
    mValue = value;
    MarkDirtyFull();
}

bool Slider::HasTransparencies()
{
    return true;
}

void Slider::SetAppCursor(int cursorId)
{
    if (mWidgetManager != nullptr && mWidgetManager->mApp != nullptr)
        mWidgetManager->mApp->SetCursor(cursorId);
}

int Slider::ThumbPosition()
{
    if (mThumbImage == nullptr)
        return 0;
    if (mHorizontal)
        return static_cast<int>((mWidth - mThumbImage->GetWidth()) * mValue);
    // The value scales the free length, not the whole one, so the thumb ends flush at 1: height
    // 200, thumb 20 and value 0.5 give 90.
    return static_cast<int>((mHeight - mThumbImage->GetHeight()) * mValue);
}

void Slider::Draw(Graphics* g)
{
    if (mTrackImage != nullptr) {
        if (mHorizontal) {
            const int cw = mTrackImage->GetWidth() / 3;
            const int ch = mTrackImage->GetHeight();
            const int y0 = (mHeight - ch) / 2;
            g->DrawImage(mTrackImage, 0, y0, TRect<int>(0, 0, cw, ch));
            // A track image under three pixels wide has cells of width 0, which would divide by
            // zero below.
            if (cw > 0) {
                // The clip goes on a separate Graphics, so the end cap and thumb drawn through g
                // are not cut by it.
                std::unique_ptr<Graphics> middle(g->Create());
                middle->ClipRect(cw, y0, mWidth - 2 * cw, ch);
                // Rounds the cell count up: width 100 and cells of 30 leave a gap of 40, and 69 /
                // 30 gives 2 cells; the clip cuts the surplus 20 pixels.
                const int cells = (mWidth - cw - 1) / cw;
                for (int i = 0; i < cells; ++i)
                    middle->DrawImage(mTrackImage, cw + i * cw, y0, TRect<int>(cw, 0, cw, ch));
            }
            g->DrawImage(mTrackImage, mWidth - cw, y0, TRect<int>(2 * cw, 0, cw, ch));
        } else {
            const int cw = mTrackImage->GetWidth();
            const int ch = mTrackImage->GetHeight() / 3;
            g->DrawImage(mTrackImage, 0, 0, TRect<int>(0, 0, cw, ch));
            if (ch > 0) {
                std::unique_ptr<Graphics> middle(g->Create());
                middle->ClipRect(0, ch, cw, mHeight - 2 * ch);
                const int cells = (mHeight - ch - 1) / ch;
                for (int j = 0; j < cells; ++j)
                    middle->DrawImage(mTrackImage, 0, ch + j * ch, TRect<int>(0, ch, cw, ch));
            }
            g->DrawImage(mTrackImage, 0, mHeight - ch, TRect<int>(0, 2 * ch, cw, ch));
        }
    }
    if (mThumbImage != nullptr) {
        const int p = ThumbPosition();
        if (mHorizontal)
            g->DrawImage(mThumbImage, p, (mHeight - mThumbImage->GetHeight()) / 2);
        else
            g->DrawImage(mThumbImage, (mWidth - mThumbImage->GetWidth()) / 2, p);
    }
}

void Slider::MouseMove(int x, int y)
{
    Widget::MouseMove(x, y);
    if (mThumbImage == nullptr)
        return;
    const int p = ThumbPosition();
    const bool onThumb = mHorizontal ? (x >= p && x < p + mThumbImage->GetWidth())
                                     : (y >= p && y < p + mThumbImage->GetHeight());
    SetAppCursor(onThumb ? kDraggingCursor : kArrowCursor);
}

void Slider::MouseDown(int x, int y, int /*clickCount*/)
{
    const int p = ThumbPosition();
    // With no thumb image the size is 0, so the hit test cannot succeed and a press can only jump.
    const int thumbWidth = mThumbImage != nullptr ? mThumbImage->GetWidth() : 0;
    const int thumbHeight = mThumbImage != nullptr ? mThumbImage->GetHeight() : 0;
    if (mHorizontal) {
        if (x >= p && x < p + thumbWidth) {
            SetAppCursor(kDraggingCursor);
            mDragging = true;
            // Keeps the pointer's offset inside the thumb, so the thumb does not leap when
            // dragged: thumb at 90, press at 95, stored 5.
            mGrabX = x - p;
        } else if (mWidth > 0) {
            // The jump measures against the full width: x 50 of 200 gives 0.25.
            SetValue(static_cast<double>(x) / mWidth);
        }
    } else {
        if (y >= p && y < p + thumbHeight) {
            SetAppCursor(kDraggingCursor);
            mDragging = true;
            mGrabY = y - p;
        } else if (mHeight > 0) {
            SetValue(static_cast<double>(y) / mHeight);
        }
    }
}

void Slider::MouseDrag(int x, int y)
{
    // A press that jumped the value started no drag, so moving afterwards changes nothing.
    if (!mDragging)
        return;
    const double oldValue = mValue;
    // A track no longer than the thumb leaves nowhere to slide: stay put
    // rather than divide by zero or a negative length.
    if (mHorizontal) {
        const int travel = mWidth - (mThumbImage != nullptr ? mThumbImage->GetWidth() : 0);
        if (travel <= 0)
            return;
        // Inverse of ThumbPosition: width 200, thumb 20, grab 5 and x 113 give 108 / 180 = 0.6.
        mValue = static_cast<double>(x - mGrabX) / travel;
    } else {
        const int travel = mHeight - (mThumbImage != nullptr ? mThumbImage->GetHeight() : 0);
        if (travel <= 0)
            return;
        mValue = static_cast<double>(y - mGrabY) / travel;
    }
    if (mValue < 0)
        mValue = 0;
    if (mValue > 1)
        mValue = 1;
    // Compared after clamping, so pulling further past an end sends no repeated reports.
    if (mValue != oldValue) {
        mListener->SliderVal(mId, mValue);
        MarkDirtyFull();
    }
}

void Slider::MouseUp(int x, int y)
{
    Widget::MouseUp(x, y);
    mDragging = false;
    SetAppCursor(kArrowCursor);
    // This is also how the listener learns of a jump, since SetValue does not call it.
    mListener->SliderVal(mId, mValue);
}

void Slider::MouseLeave()
{
    Widget::MouseLeave();
    // A drag that leaves the widget keeps its cursor until MouseUp restores the arrow.
    if (!mDragging)
        SetAppCursor(kArrowCursor);
}

} // namespace Talvo
