#pragma once

namespace Smooth {

/// Easing from 0 to 1 with zero slope at both ends: 0.5 × (cos(xπ − π) + 1).
/// Not clamped: outside 0..1 it continues the cosine wave.
float SCurve(float x);

} // namespace Smooth
