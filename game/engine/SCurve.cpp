#include "game/engine/SCurve.h"

#include <cmath>

namespace Smooth {

float SCurve(float x)
{
    // The argument is formed in double and then narrowed; the rest stays in float.
    const float arg = static_cast<float>(static_cast<double>(x) * 3.141592653589793 - 3.141592653589793);
    return 0.5f * (std::cos(arg) + 1.0f);
}

} // namespace Smooth
