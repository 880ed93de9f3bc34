#pragma once
#include "talvoappframework/MemoryImage.h"  // base class

namespace Talvo {

class DDInterface;

/// The surface image. This body is the software image registered with its
/// display; surfaces and the routing of draws to them come with the display.
class DDImage : public MemoryImage {
public:
    DDImage();
    explicit DDImage(DDInterface* theDisplay);
    ~DDImage() override;

    /// True for the screen image of a display drawing in 3-D. No surface
    /// exists yet, so no image is that.
    static bool Check3D(DDImage* image);
    static bool Check3D(Image* image);

    DDInterface* mDDInterface;  // borrowed
};

} // namespace Talvo
