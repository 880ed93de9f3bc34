#pragma once
#include "talvoappframework/widgets/ButtonWidget.h"  // base class

namespace Talvo {

/// A button of the message dialog: drawn as a nine-cell box of mBoxImage
/// (whole, or the state rectangles cut from it); without a box image it
/// draws as a plain button.
class DialogButton : public ButtonWidget {
public:
    DialogButton(Image* boxImage, int id, ButtonListener* listener);
    ~DialogButton() override;

    void Draw(Graphics* g) override;

    Image* mBoxImage;  // borrowed; may be null
    int    mPressShiftX = 1;
    int    mPressShiftY = 1;
    int    mLabelShiftX = 0;
    int    mLabelShiftY = 0;
};

} // namespace Talvo
