/*
 * Holds two floats, x and y, zero unless given.
 */
#pragma once

namespace Talvo {

class TalvoVector2 {
public:
    TalvoVector2() : x(0.0f), y(0.0f) {}
    TalvoVector2(float vx, float vy) : x(vx), y(vy) {}

    float x;
    float y;
};

} // namespace Talvo
