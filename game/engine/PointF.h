#pragma once

namespace Talvo {

/// A control point of a path file.
struct PointF {
    float x = 0;
    float y = 0;
};

} // namespace Talvo
