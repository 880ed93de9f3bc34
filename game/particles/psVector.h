#pragma once

namespace PSys {

/// The fast inverse square root: close to 1 / sqrt(v) for v > 0.
float InvSqrt(float v);

/// A 2-D vector of the particle-system emitter.
class psVector {
public:
    psVector() = default;
    psVector(float px, float py) : x(px), y(py) {}

    psVector operator+(const psVector& v) const { return psVector(x + v.x, y + v.y); }
    psVector operator-(const psVector& v) const { return psVector(x - v.x, y - v.y); }
    psVector operator*(float s) const { return psVector(x * s, y * s); }
    psVector& operator+=(const psVector& v)
    {
        x += v.x;
        y += v.y;
        return *this;
    }
    psVector& operator*=(float s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    float Dot(const psVector& v) const { return x * v.x + y * v.y; }
    /// Scales to length 1 through InvSqrt; the zero vector stays zero.
    psVector& Normalize();
    /// atan2(y, x).
    float Angle() const;
    /// The angle between both vectors, from their normalised dot product.
    float Angle(const psVector& v) const;

    float x = 0;
    float y = 0;
};

} // namespace PSys
