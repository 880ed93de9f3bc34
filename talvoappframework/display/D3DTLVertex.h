#pragma once
#include <cstdint>

namespace Talvo {

/// The hardware path's pre-transformed, pre-lit vertex: eight 32-bit fields,
/// handed to the rendering device as a packed array.
struct _D3DTLVERTEX {
    float x;            // screen pixels, (0, 0) top-left, y downwards
    float y;
    float z;            // 0.0
    float rhw;          // 1.0
    uint32_t diffuse;   // packed 0xAARRGGBB
    uint32_t specular;  // 0
    float u;            // 0..1 across the bound texture tile
    float v;
};

static_assert(sizeof(_D3DTLVERTEX) == 32, "the device reads vertices as eight 32-bit words");

} // namespace Talvo
