/*
 * Draws the framed button with an added disabled state, reusing the base class's tiles and label
 * position. Colorizing stays on throughout, so the alpha reaches the tiles as well as the label.
 */
#include "game/controls/CFrameButtonDisable.h"

#include "talvoappframework/graphics/Graphics.h"

#include <utility>

CFrameButtonDisable::CFrameButtonDisable(int id, Talvo::ButtonListener* listener, Talvo::TPoint<double> position,
                                         std::string label, int tiles, bool disabled)
    : CFrameButton(id, listener, position, std::move(label), tiles), m_bDisabled(disabled)
{
}

CFrameButtonDisable::~CFrameButtonDisable() = default;

void CFrameButtonDisable::Draw(Talvo::Graphics* g)
{
    if (mSkipDraw)
        return;
    int x = 0;
    int y = 0;
    LabelPosition(&x, &y);
    g->SetFont(mFont);
    g->SetColorizeImages(true);  // the tiles fade with m_nAlpha too
    g->SetColor(Talvo::Color(255, 255, 255, m_nAlpha));
    // A disabled button skips the pressed and hover looks and falls through to the idle one, so it
    // does not react to the mouse.
    if (mIsDown && !m_bDisabled) {
        DrawButtonTiles(g, -1, 1);
        g->DrawString(mLabel, x - 1, y + 1);
    } else if (mIsOver && !m_bDisabled) {
        DrawButtonTiles(g, 0, 0);
        g->DrawString(mLabel, x, y);
    } else {
        DrawButtonTiles(g, 0, 0);
        g->SetColor(Talvo::Color(100, 100, 100, m_nAlpha / 5));
        DrawButtonTiles(g, 0, 0);
        // Disabled and idle share the dimmed strip and differ only in the label's colour.
        if (m_bDisabled)
            g->SetColor(Talvo::Color(100, 100, 100, m_nAlpha));
        else
            g->SetColor(Talvo::Color(255, 180, 0, m_nAlpha));
        g->DrawString(mLabel, x, y);
    }
}
