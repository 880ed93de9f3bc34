#pragma once
#include "talvoappframework/widgets/ButtonWidget.h"  // base class
#include "talvoappframework/core/Color.h"         // colours are held by value

namespace Talvo {

/// A text link: the label centred, underlined, in one colour or the hover
/// colour. Images and the pressed look play no part.
class HyperlinkWidget : public ButtonWidget {
public:
    HyperlinkWidget(int id, ButtonListener* listener);
    ~HyperlinkWidget() override;

    void Draw(Graphics* g) override;
    void MouseEnter() override;
    void MouseLeave() override;

    Color mTextColor{255, 255, 255};
    Color mHoverColor{255, 255, 255};
    int   mUnderlineThickness = 1;  // rows; 0 for a plain text button
    int   mUnderlineGap = 3;        // pixels below the baseline
};

} // namespace Talvo
