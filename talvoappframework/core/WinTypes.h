#pragma once
#include <cstdint>

namespace Talvo {

/// The desktop API's rectangle record: right and bottom lie just outside.
struct RECT {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

} // namespace Talvo
