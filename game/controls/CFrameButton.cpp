/*
 * Builds a button of variable width from a left end, repeated middle tiles and a right end. The
 * constructor settles the tile count and from it the width, once; DrawButtonTiles lays out the
 * same count, so changing m_nTiles later leaves mWidth behind. Draw picks the look from the
 * pressed and hover flags and gets the text position from LabelPosition.
 */
#include "game/controls/CFrameButton.h"

#include "game/res/Res.h"
#include "talvoappframework/fonts/Font.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"

#include <utility>

CFrameButton::CFrameButton(int id, Talvo::ButtonListener* listener, Talvo::TPoint<double> position,
                           std::string label, int tiles)
    : ButtonWidget(id, listener)
{
    mX = static_cast<int>(position.mX);
    mY = static_cast<int>(position.mY);
    mFingerCursor = true;
    SetColor(0, Talvo::Color(255, 255, 255));
    SetColor(1, Talvo::Color(255, 255, 255));
    mLabel = std::move(label);
    SetFont(Talvo::FONT_DEFAULT);

    const int middleWidth = Talvo::IMAGE_FRAME_BUTTON_MIDDLE->GetWidth();
    // Both ends are always drawn, so 1 becomes 2; this also keeps the unsigned m_nTiles - 2 from
    // wrapping.
    if (tiles > 0) {
        m_nTiles = tiles == 1 ? 2 : static_cast<unsigned int>(tiles);
    } else {
        const int width = Talvo::FONT_DEFAULT->StringWidth(mLabel);
        // Rounds to the nearest middle tile: with tiles 30 wide, a label of 100 leaves 10 over and
        // gets 3, while one of 110 leaves 20 and gets 4. The two ends are then added, making 5 or
        // 6.
        int count = middleWidth > 0 ? width / middleWidth : 0;
        if (width - count * middleWidth > middleWidth / 2)
            ++count;
        m_nTiles = static_cast<unsigned int>(count + 2);
    }
    mWidth = static_cast<int>(m_nTiles - 2) * middleWidth + Talvo::IMAGE_FRAME_BUTTON_LEFT->GetWidth() +
             Talvo::IMAGE_FRAME_BUTTON_RIGHT->GetWidth();
    mHeight = Talvo::IMAGE_FRAME_BUTTON_MIDDLE->GetHeight();
}

CFrameButton::~CFrameButton() = default;

void CFrameButton::DrawButtonTiles(Talvo::Graphics* g, int x, int y)
{
    g->DrawImage(Talvo::IMAGE_FRAME_BUTTON_LEFT, x, y);
    x += Talvo::IMAGE_FRAME_BUTTON_LEFT->GetWidth();
    // Starts at 2 because the two ends are part of m_nTiles.
    for (unsigned int i = 2; i < m_nTiles; ++i) {
        g->DrawImage(Talvo::IMAGE_FRAME_BUTTON_MIDDLE, x, y);
        x += Talvo::IMAGE_FRAME_BUTTON_MIDDLE->GetWidth();
    }
    g->DrawImage(Talvo::IMAGE_FRAME_BUTTON_RIGHT, x, y);
}

// Gives the text's baseline: height 40 and ascent 18 make (40 + 18 - 3 - 1) / 2 = 27, and the
// default offset of -4 lifts it to 23. Without a font both values stay 0.
void CFrameButton::LabelPosition(int* x, int* y)
{
    *x = 0;
    *y = 0;
    if (mFont == nullptr)
        return;
    const int textWidth = mFont->StringWidth(mLabel);
    const int ascent = mFont->GetAscent();
    if (mLabelAlign == 0)
        *x = (mWidth - textWidth) / 2;
    else if (mLabelAlign == 1)
        *x = mWidth - textWidth;
    *y = (mHeight + ascent - ascent / 6 - 1) / 2 + m_nLabelOffsetY;
}

void CFrameButton::MouseEnter()
{
    Talvo::ButtonWidget::MouseEnter();
    MarkDirty();
}

void CFrameButton::MouseLeave()
{
    Talvo::ButtonWidget::MouseLeave();
    MarkDirty();
}

void CFrameButton::Draw(Talvo::Graphics* g)
{
    if (mSkipDraw)
        return;
    int x = 0;
    int y = 0;
    LabelPosition(&x, &y);
    g->SetFont(mFont);
    g->SetColorizeImages(false);
    g->SetColor(Talvo::Color(255, 255, 255, m_nAlpha));
    if (mIsDown) {
        DrawButtonTiles(g, -1, 1);
        g->DrawString(mLabel, x - 1, y + 1);
    } else if (mIsOver) {
        DrawButtonTiles(g, 0, 0);
        g->DrawString(mLabel, x, y);
    } else {
        // The idle look lays a dark tint over the plain strip by drawing it twice; at m_nAlpha 255
        // the tint's alpha is 51. Colorizing must be on for the second pass, or its colour would
        // not apply.
        DrawButtonTiles(g, 0, 0);
        g->SetColorizeImages(true);
        g->SetColor(Talvo::Color(100, 100, 100, m_nAlpha / 5));
        DrawButtonTiles(g, 0, 0);
        g->SetColor(Talvo::Color(255, 180, 0, m_nAlpha));
        g->DrawString(mLabel, x, y);
    }
}
