#pragma once
#include <cstdint>

namespace Talvo {

/// The screen's pixel format, filled by the display's Init; memory images
/// read it when they build native-format data.
class NativeDisplay {
public:
    NativeDisplay() = default;
    virtual ~NativeDisplay() = default;

    int32_t  mPixelBits = 0;
    uint32_t mRedMask = 0;
    uint32_t mGreenMask = 0;
    uint32_t mBlueMask = 0;
    int32_t  mRedBits = 0;
    int32_t  mGreenBits = 0;
    int32_t  mBlueBits = 0;
    int32_t  mRedShift = 0;
    int32_t  mGreenShift = 0;
    int32_t  mBlueShift = 0;
};

} // namespace Talvo
