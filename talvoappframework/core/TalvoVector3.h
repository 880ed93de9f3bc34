/*
 * Holds three floats, x, y and z, zero unless given.
 */
#pragma once

namespace Talvo {

class TalvoVector3 {
public:
    TalvoVector3() : x(0.0f), y(0.0f), z(0.0f) {}
    TalvoVector3(float vx, float vy, float vz) : x(vx), y(vy), z(vz) {}

    float x;
    float y;
    float z;
};

} // namespace Talvo
