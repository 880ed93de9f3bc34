/*
 * Keeps one boolean that a press flips or SetChecked assigns, reports it to the optional listener,
 * and draws it in whichever look the images and rectangles set at that moment allow.
 */
#include "talvoappframework/widgets/Checkbox.h"

#include "talvoappframework/widgets/CheckboxListener.h"
#include "talvoappframework/graphics/Graphics.h"

namespace Talvo {

Checkbox::Checkbox(Image* uncheckedImage, Image* checkedImage, int id, CheckboxListener* listener)
    : mListener(listener), mId(id), mUncheckedImage(uncheckedImage), mCheckedImage(checkedImage)
{
    mFingerCursor = true;
}

Checkbox::~Checkbox() = default;

void Checkbox::SetChecked(bool checked, bool tellListener)
{
    // Stored before the callback, so a listener that asks IsChecked already gets the new value.
    mChecked = checked;
    if (tellListener && mListener != nullptr)
        mListener->CheckboxChecked(mId, checked);
    MarkDirty();
}

bool Checkbox::IsChecked()
{
    return mChecked;
}

void Checkbox::MouseDown(int x, int y, int clickCount)
{
    Widget::MouseDown(x, y, clickCount);
}

// The toggle sits in this overload alone; the one without a button just forwards to the base.
void Checkbox::MouseDown(int x, int y, int button, int clickCount)
{
    Widget::MouseDown(x, y, button, clickCount);
    mChecked = !mChecked;
    if (mListener != nullptr)
        mListener->CheckboxChecked(mId, mChecked);
    MarkDirty();
}

void Checkbox::Draw(Graphics* g)
{
    // A width in mCheckedRect wins over the image pair: mCheckedImage is then ignored even when
    // set.
    if (mCheckedRect.mWidth == 0 && mCheckedImage != nullptr && mUncheckedImage != nullptr) {
        g->DrawImage(mChecked ? mCheckedImage : mUncheckedImage, 0, 0);
    } else if (mCheckedRect.mWidth != 0 && mUncheckedImage != nullptr) {
        g->DrawImage(mUncheckedImage, 0, 0, mChecked ? mCheckedRect : mUncheckedRect);
    } else if (mCheckedImage == nullptr && mUncheckedImage == nullptr) {
        // The fill, inset by one pixel, leaves the first rectangle showing as an outline.
        g->SetColor(mOutlineColor);
        g->FillRect(0, 0, mWidth, mHeight);
        g->SetColor(mFillColor);
        g->FillRect(1, 1, mWidth - 2, mHeight - 2);
        if (mChecked) {
            g->SetColor(mCheckColor);
            g->DrawLine(1, 1, mWidth - 2, mHeight - 2);
            g->DrawLine(mWidth - 1, 1, 1, mHeight - 2);
        }
    }
}

} // namespace Talvo
