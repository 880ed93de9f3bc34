#pragma once
#include "talvoappframework/platform/PictureScaler.h"  // base class

#include <memory>

namespace Talvo {

class MemoryImage;
class TalvoAppBase;

/// The display's stretch for presents that enlarge the frame: the filtered
/// stretch of the software images, over an opaque copy of the frame (the
/// direct-surface draws leave top bytes 0, which that stretch would take
/// for holes, while a present shows every pixel whole).
class PresentScaler : public PictureScaler {
public:
    /// The images are made at the first Scale, when the application has
    /// its display (they register with it), and go before the display does.
    explicit PresentScaler(TalvoAppBase* app);
    ~PresentScaler() override;

    const uint32_t* Scale(const uint32_t* pixels, int pitch, int width, int height, int destWidth,
                          int destHeight) override;

private:
    TalvoAppBase*                mApp;     // borrowed
    std::unique_ptr<MemoryImage> mFrame;   // the opaque copy
    std::unique_ptr<MemoryImage> mScaled;  // what Scale hands out
};

} // namespace Talvo
