#include "game/engine/SCurve.h"

#include <cmath>

namespace Smooth {

float SCurve(float x)
{
    // The angle is formed in double precision and only then narrowed; the
    // rest is single precision.
    constexpr double kPi = 3.141592653589793;
    const auto angle = static_cast<float>(static_cast<double>(x) * kPi - kPi);
    return 0.5f * (std::cos(angle) + 1.0f);
}

} // namespace Smooth
