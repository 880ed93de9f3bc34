#pragma once
#include "game/particles/psColor.h"   // held by value
#include "game/particles/psVector.h"  // held by value

#include <cstdint>

namespace Talvo {
class Image;
}

namespace PSys {

/// One live particle of an emitter (84 bytes).
struct psParticle {
    psVector location;
    psVector velocity;  // pixels per step
    float    gravity = 0;
    float    radialAccel = 0;
    float    tangentialAccel = 0;
    float    spin = 0;
    float    spinDelta = 0;
    float    size = 0;
    float    sizeDelta = 0;
    psColor  color;
    psColor  colorDelta;
    float    age = 0;          // seconds
    float    terminalAge = 0;
};

/// The emitter record of a particle file, field by field in file order; the
/// file's first word is replaced by the image.
struct psParticleSystemInfo {
    Talvo::Image* image = nullptr;  // borrowed
    int32_t emission = 0;           // particles per second
    float   lifetime = 0;           // seconds of emission after Fire; -1 endless
    float   lifeMin = 0;
    float   lifeMax = 0;
    float   direction = 0;          // radians, 0 up
    float   spread = 0;
    bool    relative = false;
    float   speedMin = 0;           // pixels per step
    float   speedMax = 0;
    float   gravityMin = 0;
    float   gravityMax = 0;
    float   radialMin = 0;
    float   radialMax = 0;
    float   tangentialMin = 0;
    float   tangentialMax = 0;
    float   sizeStart = 0;
    float   sizeEnd = 0;
    float   sizeVar = 0;
    float   spinStart = 0;
    float   spinEnd = 0;
    float   spinVar = 0;
    psColor colorStart;
    psColor colorEnd;
    float   colorVar = 0;
    float   alphaVar = 0;
};

} // namespace PSys
