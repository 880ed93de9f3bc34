#pragma once
#include "talvoappframework/core/TPoint.h"
#include "talvoappframework/widgets/Widget.h"  // base class

#include <string>

namespace Talvo {
class DDImage;
class Graphics;
} // namespace Talvo

/// Base of the game's dialog boxes and framed panels: a tiled frame around a
/// tiled background, an optional title band with one or two captions, and
/// zoom or fade animations over a darkened backdrop. While animating, the
/// box and its children are shown as one picture; when open, the children
/// are drawn live over the frame. The box never removes itself: a subclass
/// watches for state 6 and removes itself, and its parent reads the answer.
class MenuBox : public Talvo::Widget {
public:
    enum {
        STATE_ZOOM_IN = 1,
        STATE_ZOOM_OUT = 2,
        STATE_FADE_IN = 3,
        STATE_FADE_OUT = 4,
        STATE_OPEN = 5,
        STATE_CLOSED = 6,
    };

    /// Centred on the 800 × 600 screen; takes the focus on a click.
    MenuBox(unsigned int tilesX, unsigned int tilesY, bool title, std::string title1, std::string title2);
    /// At the given top-left position (truncated); takes no focus on a click.
    MenuBox(Talvo::TPoint<double> position, unsigned int tilesX, unsigned int tilesY, bool title,
            std::string title1, std::string title2);
    /// A subclass removes and deletes its children first.
    ~MenuBox() override;

    /// ticks: the frame's elapsed logic ticks; an animation takes 40.
    void UpdateF(float ticks) override;
    void Draw(Talvo::Graphics* g) override;
    /// Background, frame and title band with the box's corner at g's origin.
    virtual void DrawMenuBox(Talvo::Graphics* g);

    /// Shows the box and prepares the animation of the state.
    void         SetState(unsigned int state);
    unsigned int GetState() const { return m_nState; }
    /// Centres the box inside parent (positions are parent-relative); null: nothing.
    void         SetCenterParent(Talvo::Widget* parent);

    bool             m_bNoClip = true;
    bool             m_bDrawBackdrop = true;
    int              m_nTitleHeight = 0;
    bool             m_bImageReady = false;
    float            m_fScale = 0.001f;
    unsigned int     m_nState = STATE_OPEN;
    unsigned int     m_nTilesX = 2;
    unsigned int     m_nTilesY = 2;
    float            m_fAlpha = 0.0f;   // 0 to 255
    bool             m_bTitle = false;
    float            m_fBackdrop = 1.0f;  // 1 transparent, 0 darkest
    bool             m_bDrawingToImage = false;
    std::string      m_sTitle1;
    std::string      m_sTitle2;
    Talvo::DDImage*  m_pImage = nullptr;          // owned
    Talvo::Graphics* m_pImageGraphics = nullptr;  // owned

private:
    void Construct(unsigned int tilesX, unsigned int tilesY, bool title, std::string title1, std::string title2);
};
