/*
 * Draws a framed box with an optional title that opens and closes by zooming or fading over a
 * darkened screen. SetState starts an animation, UpdateF advances it and switches to the open or
 * closed state at its end, and Draw paints whatever the state calls for. During an animation, Draw
 * makes one picture of the open box with its children, hides the children and then shows only that
 * picture, scaled or faded. m_bImageReady tells whether the picture is current; SetState clears
 * it, so each animation begins with a fresh one.
 */
#include "game/controls/MenuBox.h"

#include "game/res/Res.h"  // the frame images and the default font, bound with "Init"
#include "talvoappframework/core/Color.h"
#include "talvoappframework/graphics/DDImage.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/widgets/ModalFlags.h"
#include "talvoappframework/app/TalvoAppBase.h"
#include "talvoappframework/widgets/WidgetManager.h"

#include <algorithm>
#include <utility>

using Talvo::Color;
using Talvo::Graphics;
using Talvo::Image;
using Talvo::TRect;

namespace {

// The animations run over 40 logic ticks (0.4 s).
constexpr float kAnimationTicks = 40.0f;
constexpr float kMinScale = 0.0001f;
constexpr int   kScreenWidth = 800;
constexpr int   kScreenHeight = 600;
constexpr int   kMaxBackdropAlpha = 190;

// An unbound handle measures 0 × 0 and draws nothing, rather than crashing.
int W(Image* image)
{
    return image != nullptr ? image->GetWidth() : 0;
}

int H(Image* image)
{
    return image != nullptr ? image->GetHeight() : 0;
}

/// Replaces g's clip rectangle, kept inside the image g draws on: a box
/// drawn into another box's smaller picture (a box opened over a box that
/// zooms) must not fill past that picture's pixels.
void SetClipInsideImage(Graphics* g, const TRect<int>& clip)
{
    g->mClipRect = clip;
    if (g->mDestImage != nullptr)
        g->mClipRect = clip.Intersection(TRect<int>(0, 0, g->mDestImage->mWidth, g->mDestImage->mHeight));
}

void DrawAt(Graphics* g, Image* image, int x, int y)
{
    if (image != nullptr)
        g->DrawImage(image, x, y);
}

} // namespace

// Centres the box on the 800 × 600 screen. That has to wait for Construct, which works out mWidth
// and mHeight. This constructor also asks for focus, which the one taking a position does not.
MenuBox::MenuBox(unsigned int tilesX, unsigned int tilesY, bool title, std::string title1, std::string title2)
{
    mWantsFocus = true;
    Construct(tilesX, tilesY, title, std::move(title1), std::move(title2));
    mX = 400 - mWidth / 2;
    mY = 300 - mHeight / 2;
}

MenuBox::MenuBox(Talvo::TPoint<double> position, unsigned int tilesX, unsigned int tilesY, bool title,
                 std::string title1, std::string title2)
{
    mX = static_cast<int>(position.mX);
    mY = static_cast<int>(position.mY);
    Construct(tilesX, tilesY, title, std::move(title1), std::move(title2));
}

void MenuBox::Construct(unsigned int tilesX, unsigned int tilesY, bool title, std::string title1,
                        std::string title2)
{
    using namespace Talvo;
    m_bTitle = title;
    m_sTitle1 = std::move(title1);
    m_sTitle2 = std::move(title2);
    // Two tiles are the least that can form corners; fewer would make the middle count nx - 2
    // negative and shrink the box below its corners.
    m_nTilesX = tilesX > 1 ? tilesX : 2;
    m_nTilesY = tilesY > 1 ? tilesY : 2;
    m_nTitleHeight = m_bTitle ? 40 : 0;
    m_bDrawingToImage = false;

    const int nx = static_cast<int>(m_nTilesX);
    const int ny = static_cast<int>(m_nTilesY);
    // The frame images must be bound by now, as unbound ones count as 0 and the box would have no
    // frame size. With corners 50 wide and middle tiles 30 wide, 5 tiles give 50 + 50 + 3 * 30 =
    // 190.
    mWidth = W(IMAGE_FRAME_1_1) + W(IMAGE_FRAME_1_3) + (nx - 2) * W(IMAGE_FRAME_1_2);
    mHeight = H(IMAGE_FRAME_1_1) + H(IMAGE_FRAME_3_1) + (ny - 2) * H(IMAGE_FRAME_2_1) + m_nTitleHeight;

    // The picture gets the size the box has now. Changing mWidth or mHeight later does not resize
    // it.
    m_pImage = new DDImage();
    m_pImage->Create(mWidth, mHeight);
    m_pImageGraphics = new Graphics(m_pImage);

    m_fScale = 0.001f;
    m_nState = STATE_OPEN;
    // Counts backwards: 1 means no darkening and 0 means full. A box that is never animated in
    // therefore stays open without darkening the screen.
    m_fBackdrop = 1.0f;
    m_bImageReady = false;
    m_fAlpha = 0.0f;
}

// The graphics object draws into the image, so it goes first.
MenuBox::~MenuBox()
{
    delete m_pImageGraphics;
    m_pImageGraphics = nullptr;
    delete m_pImage;
    m_pImage = nullptr;
}

// Sets the starting values that UpdateF then moves step by step. The children are shown first so
// that the picture Draw takes of the box includes them. Setting STATE_OPEN leaves the backdrop as
// it was.
void MenuBox::SetState(unsigned int state)
{
    SetVisible(true);
    m_nState = state;
    m_bImageReady = false;
    SetChildrenVisible(this, true);
    switch (state) {
    case STATE_ZOOM_IN:
        m_fBackdrop = 1.0f;
        m_fScale = kMinScale;
        break;
    case STATE_ZOOM_OUT:
        m_fBackdrop = 0.0f;
        m_fScale = 1.0f;
        break;
    case STATE_FADE_IN:
        m_fBackdrop = 1.0f;
        m_fAlpha = 0.0f;
        break;
    case STATE_FADE_OUT:
        m_fBackdrop = 0.0f;
        m_fAlpha = 255.0f;
        break;
    case STATE_CLOSED:
        SetChildrenVisible(this, false);
        break;
    default:
        break;
    }
}

// Uses only the parent's size, so the result is relative to the parent's corner: a 300-wide box in
// an 800-wide parent gets mX = 250. Nothing is remembered, so a parent that changes size needs
// another call.
void MenuBox::SetCenterParent(Talvo::Widget* parent)
{
    if (parent == nullptr)
        return;
    mX = parent->mWidth / 2 - mWidth / 2;
    mY = parent->mHeight / 2 - mHeight / 2;
}

void MenuBox::UpdateF(float ticks)
{
    // One tick is 1 / 40 = 0.025. Scale or alpha and the backdrop move by the same fraction, so
    // they finish together.
    const float step = ticks / kAnimationTicks;
    switch (m_nState) {
    case STATE_ZOOM_IN:
        m_fScale += step;
        m_fBackdrop = std::max(m_fBackdrop - step, 0.0f);
        if (m_fScale >= 1.0f) {
            m_fBackdrop = 0.0f;
            m_fScale = 1.0f;
            // Draw hid the children when it took the picture; the open box needs them back.
            SetChildrenVisible(this, true);
            m_nState = STATE_OPEN;
            m_bImageReady = false;
        }
        break;
    case STATE_ZOOM_OUT:
        // Tested before the step, so the box closes one update after the
        // scale bottoms out; the float floor lies just under the double one.
        if (static_cast<double>(m_fScale) <= 0.0001) {
            m_fBackdrop = 1.0f;
            m_fScale = kMinScale;
            m_nState = STATE_CLOSED;
            m_bImageReady = false;
        }
        // Also runs in the update that has just closed the box; the limits below bring scale and
        // backdrop back to their end values.
        m_fScale -= step;
        m_fBackdrop = std::min(m_fBackdrop + step, 1.0f);
        if (m_fScale <= kMinScale)
            m_fScale = kMinScale;
        break;
    case STATE_FADE_IN:
        m_fAlpha += 255.0f * step;
        m_fBackdrop = std::max(m_fBackdrop - step, 0.0f);
        if (m_fAlpha >= 255.0f) {
            m_fBackdrop = 0.0f;
            m_fAlpha = 255.0f;
            SetChildrenVisible(this, true);
            m_nState = STATE_OPEN;
            m_bImageReady = false;
        }
        break;
    case STATE_FADE_OUT:
        m_fAlpha -= 255.0f * step;
        m_fBackdrop = std::min(m_fBackdrop + step, 1.0f);
        // Tested after the step, so a fade closes in the same update that brings alpha to 0.
        // Resetting it keeps a negative alpha from reaching Draw.
        if (m_fAlpha <= 0.0f) {
            m_fBackdrop = 1.0f;
            m_fAlpha = 0.0f;
            m_nState = STATE_CLOSED;
            m_bImageReady = false;
        }
        break;
    default:
        // Open and closed boxes do not move, so they skip MarkDirty and cause no redraw from here.
        return;
    }
    MarkDirty();
}

void MenuBox::Draw(Graphics* g)
{
    if (!m_bNoClip)
        SetClipInsideImage(g, TRect<int>(static_cast<int>(g->mTransX), static_cast<int>(g->mTransY), mWidth, mHeight));

    // Depends on the four animated states having consecutive values, with the open and closed
    // states outside that range.
    const bool animating = m_nState >= STATE_ZOOM_IN && m_nState <= STATE_FADE_OUT;
    if (animating && !m_bImageReady) {
        // One picture of the box in its open look, children included, stands
        // in for them for the whole animation.
        m_bDrawingToImage = true;
        const unsigned int state = m_nState;
        Talvo::ModalFlags flags;
        if (mWidgetManager != nullptr) {
            mWidgetManager->InitModalFlags(&flags);
        } else {
            flags.mOverFlags = flags.mUnderFlags = Talvo::WIDGETFLAG_UPDATE | Talvo::WIDGETFLAG_DRAW |
                                                   Talvo::WIDGETFLAG_CLIP | Talvo::WIDGETFLAG_ALLOW_MOUSE |
                                                   Talvo::WIDGETFLAG_ALLOW_FOCUS;
            flags.mAboveModal = true;
        }
        // DrawAllchildren comes back into Draw for this box. The open state makes that inner call
        // paint the plain box instead of starting another picture, and m_bDrawingToImage keeps the
        // backdrop out of it. The real state is put back afterwards.
        m_nState = STATE_OPEN;
        // Wipes the picture of the previous animation, which could otherwise show through.
        m_pImageGraphics->ClearRect(m_pImageGraphics->mClipRect);
        DrawAllchildren(&flags, m_pImageGraphics, this);
        // Hidden only after the picture is taken; left visible, the children would also be drawn
        // at full size over the shrinking or fading box.
        SetChildrenVisible(this, false);
        m_bImageReady = true;
        m_nState = state;
        m_bDrawingToImage = false;
    }

    // Painted before the box so that the box stays bright on top. The saved state brings back the
    // box's own translation afterwards.
    if (!m_bDrawingToImage && m_bDrawBackdrop) {
        g->PushState();
        TRect<int> dest;
        if (Talvo::gTalvoAppBase != nullptr && Talvo::gTalvoAppBase->mWidgetManager != nullptr)
            dest = Talvo::gTalvoAppBase->mWidgetManager->mMouseDestRect;
        // Covers the logical screen wherever the box sits.
        SetClipInsideImage(g, TRect<int>(-dest.mX, -dest.mY, kScreenWidth, kScreenHeight));
        g->mTransX = static_cast<float>(-dest.mX);
        g->mTransY = static_cast<float>(-dest.mY);
        // Turns the backwards count into an alpha: 1 gives 0, 0.5 gives 95 and 0 gives 190.
        const int alpha = std::clamp(static_cast<int>(kMaxBackdropAlpha - kMaxBackdropAlpha * m_fBackdrop), 0,
                                     kMaxBackdropAlpha);
        g->SetColor(Color(10, 10, 10, alpha));
        g->FillRect(0, 0, kScreenWidth, kScreenHeight);
        g->PopState();
    }

    switch (m_nState) {
    case STATE_ZOOM_IN:
    case STATE_ZOOM_OUT:
        if (m_bImageReady) {
            const float w = static_cast<float>(m_pImage->GetWidth());
            const float h = static_cast<float>(m_pImage->GetHeight());
            const float s = m_fScale;
            g->SetLinearBlend(true);
            // Keeps the picture centred while it scales: 400 wide at a scale of 0.25 is drawn 100
            // wide, starting at x = 150.
            g->DrawImage(m_pImage, static_cast<int>((w - s * w) / 2), static_cast<int>((h - s * h) / 2),
                         static_cast<int>(s * w), static_cast<int>(s * h));
            g->SetLinearBlend(false);
        }
        break;
    case STATE_FADE_IN:
    case STATE_FADE_OUT:
        if (m_bImageReady) {
            g->SetColorizeImages(true);  // left on, as the subclasses expect
            g->SetColor(Color(255, 255, 255, static_cast<int>(m_fAlpha)));
            g->DrawImage(m_pImage, 0, 0);
        }
        break;
    case STATE_OPEN:
        DrawMenuBox(g);
        break;
    default:
        break;
    }
}

void MenuBox::DrawMenuBox(Graphics* g)
{
    using namespace Talvo;
    const int T = m_nTitleHeight;
    const int nx = static_cast<int>(m_nTilesX);
    const int ny = static_cast<int>(m_nTilesY);

    // The inset comes from the clip in force: the box's rectangle in the
    // tree, the whole picture when drawing into it.
    const TRect<int> clip = g->mClipRect;
    // Keeps the background 20 pixels inside the frame and below the title strip, so it does not
    // show outside the border. A clip of 400 × 300 with a title height of 40 becomes 360 × 220.
    g->mClipRect = TRect<int>(clip.mX + 20, clip.mY + T + 20, clip.mWidth - 40, clip.mHeight - T - 40);
    const int tileW = W(IMAGE_FRAME_BCG);
    const int tileH = H(IMAGE_FRAME_BCG);
    // A tile of size 0 would never move the loops forward.
    if (tileW > 0 && tileH > 0) {
        for (int x = 0; x < mWidth; x += tileW) {
            for (int y = 0; y < mHeight; y += tileH)
                g->DrawImage(IMAGE_FRAME_BCG, x, y);
        }
    }
    g->mClipRect = clip;

    // Follows the same sums as Construct, so the right corner ends at mWidth and the lower left
    // one at mHeight.
    const int right = W(IMAGE_FRAME_1_1) + (nx - 2) * W(IMAGE_FRAME_1_2);
    const int bottomRow = T + H(IMAGE_FRAME_1_1) + (ny - 2) * H(IMAGE_FRAME_2_1);
    DrawAt(g, IMAGE_FRAME_1_1, 0, T);
    DrawAt(g, IMAGE_FRAME_3_1, 1, bottomRow);
    for (int i = 0; i < nx - 2; ++i) {
        const int x = W(IMAGE_FRAME_1_1) + i * W(IMAGE_FRAME_1_2);
        DrawAt(g, IMAGE_FRAME_1_2, x, T + 3);
        DrawAt(g, IMAGE_FRAME_3_2, x, bottomRow + H(IMAGE_FRAME_3_1) - H(IMAGE_FRAME_3_2) - 4);
    }
    DrawAt(g, IMAGE_FRAME_1_3, right, T);
    // The right side is stacked from its own corner and edge heights, so it ends level with the
    // left side only if the two sets of images are equally tall.
    DrawAt(g, IMAGE_FRAME_3_3, right, T + H(IMAGE_FRAME_1_3) + (ny - 2) * H(IMAGE_FRAME_2_2));
    for (int j = 0; j < ny - 2; ++j) {
        DrawAt(g, IMAGE_FRAME_2_1, 4, T + H(IMAGE_FRAME_1_1) + j * H(IMAGE_FRAME_2_1));
        DrawAt(g, IMAGE_FRAME_2_2, right + W(IMAGE_FRAME_1_3) - W(IMAGE_FRAME_2_2) - 3,
               T + H(IMAGE_FRAME_1_3) + j * H(IMAGE_FRAME_2_2));
    }

    if (!m_bTitle)
        return;
    g->SetFont(FONT_DEFAULT);
    g->SetColor(Color(255, 255, 255, 255));  // stays set for the subclass
    // Comes after the frame because the title image starts at the top of the box and may reach
    // down over the border.
    DrawAt(g, IMAGE_FRAME_TITLE, mWidth / 2 - W(IMAGE_FRAME_TITLE) / 2, 0);
    const auto caption = [&](const std::string& text, int y) {
        WriteWordWrapped(g, TRect<int>(0, y, mWidth, 15), text, -1, 0);
    };
    // Two captions go at 18 and 47. A single one, whichever of the two it is, goes at 32, about
    // halfway between; with both empty only the title image shows.
    if (!m_sTitle1.empty() && !m_sTitle2.empty()) {
        caption(m_sTitle1, 18);
        caption(m_sTitle2, 47);
    } else if (!m_sTitle1.empty()) {
        caption(m_sTitle1, 32);
    } else if (!m_sTitle2.empty()) {
        caption(m_sTitle2, 32);
    }
}
