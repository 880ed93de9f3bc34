/*
 * Implements a push button that turns mouse events into listener callbacks and draws itself from
 * images or, lacking those, as a bevelled box. The mouse handlers call the base widget first, then
 * report to mListener under mId. Draw depends on state that the handlers and Update leave behind:
 * mIsDown, mIsOver, mDisabled and the fade level mHoverAlpha, which runs from 0 to 1. Update moves
 * that level one step per call and marks the button dirty so the change is seen. The button owns
 * mFont, either a duplicate made by SetFont or a default created at the first draw of a label.
 */
#include "talvoappframework/widgets/ButtonWidget.h"

#include "talvoappframework/widgets/ButtonListener.h"
#include "talvoappframework/fonts/Font.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/fonts/SysFont.h"
#include "talvoappframework/widgets/WidgetManager.h"

namespace Talvo {

namespace {

// Indexed by Draw: 0 label, 1 label under the pointer, 2 dark edge, 3 light edge, 4 inner shade, 5
// face. The row count must match the 6 passed to SetColors.
const int gButtonWidgetColors[][3] = {
    {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}, {132, 132, 132}, {212, 212, 212},
};

} // namespace

ButtonWidget::ButtonWidget(int id, ButtonListener* listener) : mId(id), mListener(listener)
{
    mHasAlpha = true;
    SetColors(gButtonWidgetColors, 6);
}

ButtonWidget::~ButtonWidget()
{
    delete mFont;
}

void ButtonWidget::SetFont(Font* font)
{
    delete mFont;
    // The button keeps its own duplicate, so the caller still owns the font passed in. After a
    // null, Draw creates the default font once there is a label.
    mFont = font != nullptr ? font->Duplicate() : nullptr;
}

bool ButtonWidget::IsButtonDown()
{
    return mIsDown && mIsOver && !mDisabled;
}

bool ButtonWidget::HaveButtonImage(Image* image, const TRect<int>& rect)
{
    return image != nullptr || rect.mWidth != 0;
}

void ButtonWidget::DrawButtonImage(Graphics* g, Image* image, const TRect<int>& rect, int x, int y)
{
    // A rect with a width selects a cell of mNormalImage, whichever image was passed, so one sheet
    // can hold the looks of several states.
    if (rect.mWidth != 0)
        g->DrawImage(mNormalImage, x, y, rect);
    else
        g->DrawImage(image, x, y);
}

void ButtonWidget::SetDisabled(bool disabled)
{
    Widget::SetDisabled(disabled);
    if (HaveButtonImage(mDisabledImage, mDisabledRect))
        MarkDirty();
}

void ButtonWidget::EnsureFont(int pointSize, int script)
{
    // A font already set wins; the size and script count only when none exists.
    if (mFont != nullptr)
        return;
    TalvoAppBase* app = mWidgetManager != nullptr ? mWidgetManager->mApp : nullptr;
    mFont = new SysFont(app, "Arial Unicode MS", pointSize, script, false, false, false);
}

void ButtonWidget::HoverChanged()
{
    // Skips the repaint when hovering would look the same, as with the default colours, where
    // entries 0 and 1 are both black.
    if (mIsDown || HaveButtonImage(mOverImage, mOverRect) || GetColor(1) != GetColor(0))
        MarkDirty();
}

void ButtonWidget::MouseEnter()
{
    Widget::MouseEnter();
    // A fade-in step of 0 means no fade: the level stays 0 and Draw shows the over image at full
    // strength.
    if (mHoverFadeInStep == 0 && mHoverAlpha > 0)
        mHoverAlpha = 0;
    HoverChanged();
    mListener->ButtonMouseEnter(mId);
}

void ButtonWidget::MouseLeave()
{
    Widget::MouseLeave();
    if (mHoverFadeOutStep == 0 && mHoverAlpha > 0)
        mHoverAlpha = 0;
    else if (mHoverFadeOutStep > 0 && mHoverAlpha == 0)
        mHoverAlpha = 1.0;  // shown at once, so the fade-out starts from full
    HoverChanged();
    mListener->ButtonMouseLeave(mId);
}

void ButtonWidget::MouseMove(int x, int y)
{
    Widget::MouseMove(x, y);
    mListener->ButtonMouseMove(mId, x, y);
}

void ButtonWidget::MouseDown(int x, int y, int clickCount)
{
    // Only the overload with a button argument notifies the listener.
    Widget::MouseDown(x, y, clickCount);
}

void ButtonWidget::MouseDown(int x, int y, int button, int clickCount)
{
    Widget::MouseDown(x, y, button, clickCount);
    mListener->ButtonPress(mId, clickCount);
    MarkDirty();
}

void ButtonWidget::MouseUp(int x, int y)
{
    Widget::MouseUp(x, y);
}

void ButtonWidget::MouseUp(int x, int y, int clickCount)
{
    Widget::MouseUp(x, y, clickCount);
}

void ButtonWidget::MouseUp(int x, int y, int button, int clickCount)
{
    Widget::MouseUp(x, y, button, clickCount);
    // The manager clears mIsDown first, so mIsOver tells a release over us.
    if (mIsOver && mWidgetManager != nullptr && mWidgetManager->mWindowHasFocus)
        mListener->ButtonDepress(mId);
    // Runs even when no ButtonDepress was sent, since the pressed look must go. It also touches
    // the button after the callback, so a listener must not delete the button from inside
    // ButtonDepress.
    MarkDirty();
}

void ButtonWidget::Update()
{
    Widget::Update();
    if (mIsDown && mIsOver)
        mListener->ButtonDownTick(mId);

    // With a fade-out step of 0.25, a full level reaches 0 in four updates. While the button is
    // held with the pointer dragged off it, neither branch applies and the level stays put.
    if (!mIsDown && !mIsOver && mHoverAlpha > 0) {
        if (mHoverFadeOutStep > 0) {
            mHoverAlpha -= mHoverFadeOutStep;
            if (mHoverAlpha < 0)
                mHoverAlpha = 0;
        } else {
            mHoverAlpha = 0;
        }
        MarkDirty();
    } else if (mIsOver && mHoverFadeInStep > 0 && mHoverAlpha < 1.0) {
        mHoverAlpha += mHoverFadeInStep;
        if (mHoverAlpha > 1.0)
            mHoverAlpha = 1.0;
        MarkDirty();
    }
}

void ButtonWidget::Draw(Graphics* g)
{
    if (mSkipDraw)
        return;

    if (mFont == nullptr && !mLabel.empty())
        EnsureFont(10, 0);

    int labelX = 0;
    int labelY = 0;
    if (mFont != nullptr) {
        const int textWidth = mFont->StringWidth(mLabel);
        const int ascent = mFont->GetAscent();
        if (mLabelAlign == 0)
            labelX = (mWidth - textWidth) / 2;
        else if (mLabelAlign == 1)
            labelX = mWidth - textWidth;
        // With height 40 and ascent 12 this is (40 + 12 - 2 - 1) / 2 = 24 in integer arithmetic.
        labelY = (mHeight + ascent - ascent / 6 - 1) / 2;
    }
    g->SetFont(mFont);

    // The comparison acts as an exclusive or: with mInvertDown set, the button looks pressed at
    // rest and raised while held.
    const bool down = (mIsDown && mIsOver && !mDisabled) != mInvertDown;

    if (mNormalImage != nullptr || mDownImage != nullptr) {
        // Without a down image, the over or normal image is shifted one pixel right and down to
        // suggest the press; the label always shifts.
        if (down) {
            if (HaveButtonImage(mDownImage, mDownRect))
                DrawButtonImage(g, mDownImage, mDownRect, 0, 0);
            else if (HaveButtonImage(mOverImage, mOverRect))
                DrawButtonImage(g, mOverImage, mOverRect, 1, 1);
            else
                DrawButtonImage(g, mNormalImage, mNormalRect, 1, 1);
            g->SetColor(GetColor(1));
            labelX += 1;
            labelY += 1;
        } else {
            if (mDisabled && HaveButtonImage(mDisabledImage, mDisabledRect)) {
                DrawButtonImage(g, mDisabledImage, mDisabledRect, 0, 0);
            } else if (mHoverAlpha > 0 && HaveButtonImage(mOverImage, mOverRect)) {
                // The normal image lies beneath a partly faded over image and is skipped at full
                // level. At 0.5 the over image gets alpha 127.
                if (HaveButtonImage(mNormalImage, mNormalRect) && mHoverAlpha < 1.0)
                    DrawButtonImage(g, mNormalImage, mNormalRect, 0, 0);
                g->SetColorizeImages(true);
                g->SetColor(Color(255, 255, 255, static_cast<int>(255.0 * mHoverAlpha)));
                DrawButtonImage(g, mOverImage, mOverRect, 0, 0);
                g->SetColorizeImages(false);
            } else if ((mIsOver || mIsDown) && HaveButtonImage(mOverImage, mOverRect)) {
                DrawButtonImage(g, mOverImage, mOverRect, 0, 0);
            } else if (HaveButtonImage(mNormalImage, mNormalRect)) {
                DrawButtonImage(g, mNormalImage, mNormalRect, 0, 0);
            }
            // Must follow the images, because the fade leaves its translucent white as the current
            // colour.
            g->SetColor(mIsOver ? GetColor(1) : GetColor(0));
        }
    } else {
        const int w = mWidth;
        const int h = mHeight;
        if (!mNoFrame) {
            g->SetColor(GetColor(5));
            g->FillRect(0, 0, w, h);
        }
        // Pressed and raised swap the dark and light edges. The top and left strips stop one pixel
        // short, leaving the shared corners to the bottom and right strips.
        if (down) {
            if (!mNoFrame) {
                g->SetColor(GetColor(2));
                g->FillRect(0, 0, w - 1, 1);
                g->FillRect(0, 0, 1, h - 1);
                g->SetColor(GetColor(3));
                g->FillRect(0, h - 1, w, 1);
                g->FillRect(w - 1, 0, 1, h);
                g->SetColor(GetColor(4));
                g->FillRect(1, 1, w - 3, 1);
                g->FillRect(1, 1, 1, h - 3);
            }
            labelX += 1;
            labelY += 1;
        } else if (!mNoFrame) {
            g->SetColor(GetColor(3));
            g->FillRect(0, 0, w - 1, 1);
            g->FillRect(0, 0, 1, h - 1);
            g->SetColor(GetColor(2));
            g->FillRect(0, h - 1, w, 1);
            g->FillRect(w - 1, 0, 1, h);
            g->SetColor(GetColor(4));
            g->FillRect(1, h - 2, w - 2, 1);
            g->FillRect(w - 2, 1, 1, h - 2);
        }
        g->SetColor(mIsOver ? GetColor(1) : GetColor(0));
    }

    g->DrawString(mLabel, labelX, labelY);
}

} // namespace Talvo
