/*
 * Draws a menu button cut from a shared image and fades a second image over it. The owner sets
 * m_nOverlayMark, UpdateF moves m_fOverlay toward the matching end, and Draw turns that level into
 * alpha. Repaints are asked for when the level changes or the mouse comes or goes.
 */
#include "game/controls/CButton2.h"

#include "game/res/Res.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"

namespace Talvo {

namespace {

constexpr double kOverlayStepPerTick = 0.02;  // a full fade takes 50 ticks

} // namespace

CButton2::CButton2(int id, ButtonListener* listener, TPoint<double> position, TRect<int>& source)
    : ButtonWidget(id, listener), m_rcSource(source)
{
    mX = static_cast<int>(position.mX);
    mY = static_cast<int>(position.mY);
    mWidth = source.mWidth;
    mHeight = source.mHeight;
    mFingerCursor = true;
    SetColor(0, Color(255, 255, 255));
    SetColor(1, Color(255, 255, 255));
}

CButton2::~CButton2() = default;

// A button already marked when it is added shows its overlay at full strength at once instead of
// fading in.
void CButton2::AddedToManager(WidgetManager* manager)
{
    WidgetContainer::AddedToManager(manager);
    if (m_nOverlayMark != 0)
        m_fOverlay = 1.0f;
}

// The level moves by 0.02 per tick and is held to 0..1: from 0.99, one tick of fading in stops at
// 1. Comparing with the earlier value avoids repaints once a fade has ended.
void CButton2::UpdateF(float ticks)
{
    Widget::UpdateF(ticks);
    const float before = m_fOverlay;
    if (m_nOverlayMark == 0) {
        if (m_fOverlay > 0) {
            m_fOverlay = static_cast<float>(m_fOverlay - kOverlayStepPerTick * ticks);
            if (m_fOverlay < 0)
                m_fOverlay = 0;
        }
    } else if (m_nOverlayMark == 1 || m_nOverlayMark == 2) {
        if (m_fOverlay < 1) {
            m_fOverlay = static_cast<float>(m_fOverlay + kOverlayStepPerTick * ticks);
            if (m_fOverlay > 1)
                m_fOverlay = 1;
        }
    }
    if (m_fOverlay != before)
        MarkDirty();
}

void CButton2::MouseEnter()
{
    ButtonWidget::MouseEnter();
    MarkDirty();
}

void CButton2::MouseLeave()
{
    ButtonWidget::MouseLeave();
    MarkDirty();
}

void CButton2::Draw(Graphics* g)
{
    if (mSkipDraw)
        return;
    g->SetColorizeImages(false);
    const bool lit = mIsDown || mIsOver;
    const int x = mIsDown ? -1 : 0;
    const int y = mIsDown ? 1 : 0;
    g->DrawImage(IMAGE_BUTTON_NORMAL, x, y, m_rcSource);
    // The lit look is the same image drawn again at half alpha in mode 1; the mode goes back to 0
    // so the overlay is not drawn that way.
    if (lit) {
        g->SetDrawMode(1);
        Color half = Color::White;
        half.mAlpha = 128;
        g->SetColor(half);
        g->SetColorizeImages(true);
        g->DrawImage(IMAGE_BUTTON_NORMAL, x, y, m_rcSource);
        g->SetColor(Color::White);
        g->SetDrawMode(0);
    }

    g->SetColorizeImages(true);
    Color overlay = Color::White;
    // A level of 0.5 gives alpha 127.
    overlay.mAlpha = static_cast<int>(255 * m_fOverlay);
    g->SetColor(overlay);
    if (m_fOverlay > 0)
        g->DrawImageMirror(IMAGE_ZEFISH, (mWidth - IMAGE_ZEFISH->GetWidth()) / 2, 0, m_bOverlayMirror);
}

} // namespace Talvo
