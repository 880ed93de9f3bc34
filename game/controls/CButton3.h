#pragma once
#include "talvoappframework/widgets/ButtonWidget.h"  // base class
#include "talvoappframework/core/TPoint.h"        // the position is passed by value

#include <string>

namespace Talvo {

/// The game's small button: the label on the small-button image. Needs the
/// group "Game" bound: the constructor takes the image's size.
class CButton3 : public ButtonWidget {
public:
    CButton3(int id, ButtonListener* listener, TPoint<double> position, std::string label, int labelOffsetY);
    ~CButton3() override;

    void Draw(Graphics* g) override;
    // Lit under the mouse: drawn again when it comes and goes.
    void MouseEnter() override;
    void MouseLeave() override;

    int m_nLabelOffsetY;  // added to the label's baseline
};

} // namespace Talvo
