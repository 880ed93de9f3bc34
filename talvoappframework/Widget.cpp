/*
 * Places a widget, tests points against its rectangle and passes cursor requests through the
 * manager to the application.
 */
#include "talvoappframework/Widget.h"

#include "talvoappframework/TalvoAppBase.h"
#include "talvoappframework/WidgetManager.h"

namespace Talvo {

void Widget::Resize(int x, int y, int width, int height)
{
    mX = x;
    mY = y;
    mWidth = width;
    mHeight = height;
    MarkDirty();
}

bool Widget::Contains(int x, int y) const
{
    // Right and bottom edges are outside: with mX 10 and mWidth 5, x 14 hits and 15 misses.
    return x >= mX && x < mX + mWidth && y >= mY && y < mY + mHeight;
}

void Widget::ShowFinger(bool on)
{
    if (mWidgetManager == nullptr || mWidgetManager->mApp == nullptr)
        return;
    mWidgetManager->mApp->SetCursor(on ? 1 : 0);
}

} // namespace Talvo
