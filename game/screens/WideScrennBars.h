#pragma once
#include "talvoappframework/widgets/Widget.h"  // base class

namespace Talvo {

class Graphics;

/// The side bars of a display wider than the logical screen: black beside
/// the 800 × 600 picture. It never takes the mouse.
class WideScrennBars : public Widget {
public:
    WideScrennBars();
    void Draw(Graphics* g) override;
};

} // namespace Talvo
