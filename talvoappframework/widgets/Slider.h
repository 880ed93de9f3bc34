#pragma once
#include "talvoappframework/widgets/Widget.h"  // base class

namespace Talvo {

class Graphics;
class Image;
class SliderListener;

/// A track with a draggable thumb for a value 0..1. Reports while dragged
/// and on every release. The track image holds three equal cells (start
/// cap, middle, end cap) along the slider's axis.
class Slider : public Widget {
public:
    /// listener must not be null; images are borrowed.
    Slider(Image* trackImage, Image* thumbImage, int id, SliderListener* listener);
    ~Slider() override;

    void Draw(Graphics* g) override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y) override;
    void MouseDrag(int x, int y) override;

    /// Clamps to 0..1; does not tell the listener.
    virtual void SetValue(double value);
    virtual bool HasTransparencies();

    SliderListener* mListener;  // borrowed
    double          mValue = 0.0;
    int             mId;
    Image*          mTrackImage;  // borrowed
    Image*          mThumbImage;  // borrowed
    bool            mDragging = false;
    int             mGrabX = 0;
    int             mGrabY = 0;
    bool            mHorizontal = true;

private:
    int  ThumbPosition();
    void SetAppCursor(int cursorId);
};

} // namespace Talvo
