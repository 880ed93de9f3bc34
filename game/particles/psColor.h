#pragma once
#include <cstdint>

namespace PSys {

/// A colour of four floats 0..1 as the particle-system emitter blends it.
class psColor {
public:
    psColor() = default;
    psColor(float pr, float pg, float pb, float pa) : r(pr), g(pg), b(pb), a(pa) {}

    psColor operator*(float s) const { return psColor(r * s, g * s, b * s, a * s); }
    psColor& operator+=(const psColor& c)
    {
        r += c.r;
        g += c.g;
        b += c.b;
        a += c.a;
        return *this;
    }
    /// Packed 0xAARRGGBB, each channel 255 × value cut to 0..255.
    uint32_t GetHWColor() const;

    float r = 0;
    float g = 0;
    float b = 0;
    float a = 0;
};

} // namespace PSys
