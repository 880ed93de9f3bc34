#pragma once
#include "talvoappframework/core/Color.h"   // look colours are held by value
#include "talvoappframework/core/TRect.h"   // look rectangles are held by value
#include "talvoappframework/widgets/Widget.h"  // base class

namespace Talvo {

class CheckboxListener;
class Graphics;
class Image;

/// A two-state box; every press toggles it and tells the listener. Drawn
/// from two images, two rectangles of mUncheckedImage, or as a plain square.
class Checkbox : public Widget {
public:
    /// listener may be null; images are borrowed and may be null.
    Checkbox(Image* uncheckedImage, Image* checkedImage, int id, CheckboxListener* listener);
    ~Checkbox() override;

    void Draw(Graphics* g) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseDown(int x, int y, int button, int clickCount) override;

    /// Tells the listener when asked to, also when the state did not change.
    virtual void SetChecked(bool checked, bool tellListener = true);
    virtual bool IsChecked();

    CheckboxListener* mListener;  // borrowed
    int               mId;
    bool              mChecked = false;
    Image*            mUncheckedImage;  // borrowed; also the rectangles' sheet
    Image*            mCheckedImage;    // borrowed
    TRect<int>        mCheckedRect;     // a width switches to rectangle drawing
    TRect<int>        mUncheckedRect;
    Color             mOutlineColor = Color::White;
    Color             mFillColor{80, 80, 80};
    Color             mCheckColor{255, 255, 0};
};

} // namespace Talvo
