/*
 * Paints a dialog button in three layers of decision: the box for the current state, a shift while
 * pressed, and the centred label on top. Without a box image the base class does all the drawing.
 * The shift is applied to the graphics context itself and taken back at the end.
 */
#include "talvoappframework/widgets/DialogButton.h"

#include "talvoappframework/fonts/Font.h"
#include "talvoappframework/graphics/Graphics.h"

namespace Talvo {

namespace {

const int gDialogButtonColors[][3] = {
    {255, 255, 255}, {255, 255, 255}, {0, 0, 0}, {255, 255, 255}, {132, 132, 132}, {212, 212, 212},
};

} // namespace

DialogButton::DialogButton(Image* boxImage, int id, ButtonListener* listener)
    : ButtonWidget(id, listener), mBoxImage(boxImage)
{
    mFingerCursor = true;
    SetColors(gDialogButtonColors, 6);
}

DialogButton::~DialogButton() = default;

void DialogButton::Draw(Graphics* g)
{
    if (mSkipDraw)
        return;
    if (mBoxImage == nullptr) {
        ButtonWidget::Draw(g);
        return;
    }
    if (mFont == nullptr && !mLabel.empty())
        EnsureFont(12, 1);

    // Read once, so the shift applied below and the one undone at the end depend on the same
    // answer.
    const bool down = IsButtonDown();
    const TRect<int> dest(0, 0, mWidth, mHeight);

    if (mNormalRect.mWidth == 0) {
        // One box for every state: the whole box moves when pressed.
        if (down)
            g->Translate(mPressShiftX, mPressShiftY);
        g->DrawImageBox(dest, mBoxImage);
    } else {
        if (mDisabled && mDisabledRect.mWidth > 0 && mDisabledRect.mHeight > 0) {
            g->DrawImageBox(mDisabledRect, dest, mBoxImage);
        } else if (down) {
            g->DrawImageBox(mDownRect, dest, mBoxImage);
        } else if (mHoverAlpha > 0) {
            // While the hover look fades, the normal box lies beneath and the hover box is blended
            // over it: mHoverAlpha 0.25 gives an alpha of 63. At 1.0 the normal box is left out.
            if (mHoverAlpha < 1.0)
                g->DrawImageBox(mNormalRect, dest, mBoxImage);
            g->SetColorizeImages(true);
            g->SetColor(Color(255, 255, 255, static_cast<int>(255.0 * mHoverAlpha)));
            g->DrawImageBox(mOverRect, dest, mBoxImage);
            // Switched off again so that later images drawn through this context are not tinted.
            g->SetColorizeImages(false);
        } else if (mIsOver) {
            g->DrawImageBox(mOverRect, dest, mBoxImage);
        } else {
            g->DrawImageBox(mNormalRect, dest, mBoxImage);
        }
        if (down)
            g->Translate(mPressShiftX, mPressShiftY);
    }

    if (mFont != nullptr) {
        g->SetFont(mFont);
        g->SetColor(mIsOver ? GetColor(1) : GetColor(0));
        const int ascent = mFont->GetAscent();
        const int x = mLabelShiftX + (mWidth - mFont->StringWidth(mLabel)) / 2;
        // Baseline that centres the letters by eye: height 24, ascent 12 and padding 2 give (24 +
        // 12 - 2 - 2 - 1) / 2 = 15.
        const int y = mLabelShiftY + (mHeight + ascent - mFont->GetAscentPadding() - ascent / 6 - 1) / 2;
        g->DrawString(mLabel, x, y);
    }

    if (down)
        g->Translate(-mPressShiftX, -mPressShiftY);
}

} // namespace Talvo
