#pragma once
#include <cstdint>

namespace Talvo {

/// One corner of a textured triangle. A color of 0 means "use the current
/// drawing colour"; otherwise it is packed 0xAARRGGBB.
class TriVertex {
public:
    TriVertex(float posX, float posY, float texU, float texV)
        : x(posX), y(posY), u(texU), v(texV), color(0)
    {
    }

    float x;
    float y;
    float u;
    float v;
    uint32_t color;
};

} // namespace Talvo
