#include "talvoappframework/display/PointClipper.h"

#include <cstdint>

namespace Talvo {
namespace {

// Between two channels in 0..255 the result stays in 0..255 for t in 0..1;
// the clamp only keeps a non-finite t (from infinite positions) from turning
// into an undefined float-to-int conversion.
uint32_t LerpChannel(uint32_t a, uint32_t b, float t)
{
    const int diff = static_cast<int>(b) - static_cast<int>(a);
    float value = static_cast<float>(a) + static_cast<float>(diff) * t;
    if (!(value >= 0.0f))
        value = 0.0f;
    if (value > 255.0f)
        value = 255.0f;
    return static_cast<uint32_t>(value);  // truncates toward zero
}

} // namespace

float GetCoord(const _D3DTLVERTEX& vertex, int index)
{
    switch (index) {
    case 0: return vertex.x;
    case 1: return vertex.y;
    case 2: return vertex.z;
    case 3: return vertex.u;
    case 4: return vertex.v;
    default: return 0.0f;
    }
}

_D3DTLVERTEX Interpolate(const _D3DTLVERTEX& a, const _D3DTLVERTEX& b, float t)
{
    _D3DTLVERTEX r = a;
    r.x = a.x + (b.x - a.x) * t;
    r.y = a.y + (b.y - a.y) * t;
    r.u = a.u + (b.u - a.u) * t;
    r.v = a.v + (b.v - a.v) * t;
    // Every blit has one colour per quad, so this is the common case.
    if (a.diffuse == b.diffuse)
        return r;
    uint32_t packed = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const uint32_t ca = (a.diffuse >> shift) & 0xFF;
        const uint32_t cb = (b.diffuse >> shift) & 0xFF;
        packed |= LerpChannel(ca, cb, t) << shift;
    }
    r.diffuse = packed;
    return r;
}

} // namespace Talvo
