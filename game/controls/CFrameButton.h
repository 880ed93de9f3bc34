#pragma once
#include "talvoappframework/widgets/ButtonWidget.h"  // base class
#include "talvoappframework/core/TPoint.h"        // the position is passed by value

#include <cstdint>
#include <string>

/// The game's framed button: the label on a strip of left, middle and right
/// tiles. Needs the group "Init" bound: the constructor measures the tiles.
class CFrameButton : public Talvo::ButtonWidget {
public:
    /// tiles 0 or less: as many middle tiles as the label needs, rounded.
    CFrameButton(int id, Talvo::ButtonListener* listener, Talvo::TPoint<double> position, std::string label,
                 int tiles);
    ~CFrameButton() override;

    void Draw(Talvo::Graphics* g) override;
    // Lit under the mouse: drawn again when it comes and goes.
    void MouseEnter() override;
    void MouseLeave() override;

    void DrawButtonTiles(Talvo::Graphics* g, int x, int y);

    uint16_t     m_nAlpha = 255;       // fades the label and the idle dimming
    unsigned int m_nTiles = 2;         // across, both ends included
    int          m_nLabelOffsetY = -4;  // added to the label's baseline

protected:
    /// Label position as the framework button places it, offset included.
    void LabelPosition(int* x, int* y);
};
