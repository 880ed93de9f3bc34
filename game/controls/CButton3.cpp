/*
 * Draws a fixed-size image button whose label and picture show its idle, hovered and pressed
 * states. The constructor takes the size from the image, so that image must be bound first; Draw
 * works out the label's place anew each time from the font and the button's size.
 */
#include "game/controls/CButton3.h"

#include "game/res/Res.h"
#include "talvoappframework/fonts/Font.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"

#include <utility>

namespace Talvo {

CButton3::CButton3(int id, ButtonListener* listener, TPoint<double> position, std::string label, int labelOffsetY)
    : ButtonWidget(id, listener), m_nLabelOffsetY(labelOffsetY)
{
    mX = static_cast<int>(position.mX);
    mY = static_cast<int>(position.mY);
    mWidth = IMAGE_SMALLBUTTON_NORMAL->GetWidth();
    mHeight = IMAGE_SMALLBUTTON_NORMAL->GetHeight();
    mFingerCursor = true;
    SetColor(0, Color(255, 255, 255));
    SetColor(1, Color(255, 255, 255));
    mLabel = std::move(label);
    SetFont(FONT_DEFAULT);
}

CButton3::~CButton3() = default;

void CButton3::MouseEnter()
{
    ButtonWidget::MouseEnter();
    MarkDirty();
}

void CButton3::MouseLeave()
{
    ButtonWidget::MouseLeave();
    MarkDirty();
}

void CButton3::Draw(Graphics* g)
{
    if (mSkipDraw)
        return;
    int x = 0;
    int y = 0;
    if (mFont != nullptr) {
        const int textWidth = mFont->StringWidth(mLabel);
        const int ascent = mFont->GetAscent();
        // Alignment 0 centres the label and 1 sets it to the right; other values leave it at the
        // left edge.
        if (mLabelAlign == 0)
            x = (mWidth - textWidth) / 2;
        else if (mLabelAlign == 1)
            x = mWidth - textWidth;
        // This is the baseline, not the text's top: height 60 and ascent 18 give (60 + 18 - 3 - 1)
        // / 2 = 37, plus the offset.
        y = (mHeight + ascent - ascent / 6 - 1) / 2 + m_nLabelOffsetY;
    }
    g->SetFont(mFont);
    g->SetColorizeImages(false);
    g->SetColor(Color(255, 255, 255));
    // Pressed is tested first, so it wins over hover; image and label shift together by (-1, 1).
    if (mIsDown) {
        g->DrawImage(IMAGE_SMALLBUTTON_NORMAL, -1, 1);
        g->DrawString(mLabel, x - 1, y + 1);
    } else if (mIsOver) {
        g->DrawImage(IMAGE_SMALLBUTTON_NORMAL, 0, 0);
        g->DrawString(mLabel, x, y);
    } else {
        g->DrawImage(IMAGE_SMALLBUTTON_NORMAL, 0, 0);
        g->DrawImage(IMAGE_SMALLBUTTON_DIM, 45, 57);
        g->SetColor(Color(255, 180, 0));
        g->DrawString(mLabel, x, y);
    }
}

} // namespace Talvo
