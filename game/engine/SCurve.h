#pragma once

namespace Smooth {

/// The easing curve of the game's motion and fades, 0.5 × (cos(x·π − π) + 1):
/// 0 at 0, 0.5 at 0.5, 1 at 1, flat at both ends. Not clamped: outside
/// 0..1 it continues the cosine wave.
float SCurve(float x);

} // namespace Smooth
