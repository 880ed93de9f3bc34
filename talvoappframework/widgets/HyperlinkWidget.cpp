/*
 * Draws a button as centred text with optional underline rows, choosing the colour by the
 * inherited hover flag, so entering and leaving ask for a full redraw.
 */
#include "talvoappframework/widgets/HyperlinkWidget.h"

#include "talvoappframework/fonts/Font.h"
#include "talvoappframework/graphics/Graphics.h"

namespace Talvo {

HyperlinkWidget::HyperlinkWidget(int id, ButtonListener* listener) : ButtonWidget(id, listener)
{
    mFingerCursor = true;
}

HyperlinkWidget::~HyperlinkWidget() = default;

void HyperlinkWidget::Draw(Graphics* g)
{
    EnsureFont(10, 0);
    const int textWidth = mFont->StringWidth(mLabel);
    const int x = (mWidth - textWidth) / 2;
    // The text hangs from its baseline: height 20 and ascent 12 give y 15, which centres the
    // ascent part.
    const int y = (mHeight + mFont->GetAscent()) / 2 - 1;

    g->SetColor(mIsOver ? mHoverColor : mTextColor);
    g->SetFont(mFont);
    g->DrawString(mLabel, x, y);
    for (int i = 0; i < mUnderlineThickness; ++i)
        g->FillRect(x, y + mUnderlineGap + i, textWidth, 1);
}

void HyperlinkWidget::MouseEnter()
{
    ButtonWidget::MouseEnter();
    MarkDirtyFull();
}

void HyperlinkWidget::MouseLeave()
{
    ButtonWidget::MouseLeave();
    MarkDirtyFull();
}

} // namespace Talvo
