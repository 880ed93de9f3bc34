#pragma once
#include <cstdint>

namespace Talvo {

/// One horizontal run of pixels: row mY, columns mX .. mX + mWidth - 1.
struct Span {
    int32_t mY;
    int32_t mX;
    int32_t mWidth;
};

} // namespace Talvo
