#include "game/particles/psColor.h"

namespace PSys {

namespace {

/// A channel above 1 would otherwise run into the next byte.
uint32_t Channel(float value)
{
    const float scaled = 255 * value;
    if (!(scaled > 0))
        return 0;
    return scaled >= 255 ? 255u : static_cast<uint32_t>(scaled);
}

} // namespace

uint32_t psColor::GetHWColor() const
{
    return (Channel(a) << 24) + (Channel(r) << 16) + (Channel(g) << 8) + Channel(b);
}

} // namespace PSys
