#pragma once
#include <cstdint>

namespace Talvo {

/// A stretch of a sampled path whose stones are drawn above the scenery:
/// point indices strictly between mStart and mEnd on path mPath (0 or 1).
struct LayerPoint {
    int32_t mStart = 0;
    int32_t mEnd = 0;
    int32_t mPath = 0;
};

} // namespace Talvo
