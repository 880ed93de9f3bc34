#pragma once
// Vector forms of the textured spans, filtered and nearest, of the
// fillers onto 32-bit pixels. Internal to SWTri.cpp and SWTriFillers.cpp.
#include "talvoappframework/graphics/SWTri.h"

#include <cstdint>

namespace Talvo::SWHelper::Raster {

/// A vector loop drawing a span of count pixels at dest, starting at
/// texture coordinates (u, v) and stepping (du, dv) per pixel, exactly as
/// the one-pixel loop of its combination would. Returns how many pixels it
/// drew: all of them, or 0 where the span does not suit it, in which case
/// the caller draws them one at a time.
using SpanFn = int (*)(const SWTextureInfo& tex, const SWDiffuse* glob, uint32_t* dest, int count, uint32_t u,
                       uint32_t v, int32_t du, int32_t dv);

/// The vector loop, of the widest set in use, for spans of texels filtered
/// between their four neighbours, alpha texels of 8 or less skipped when
/// talpha, scaled by the global colour when glob is given (the same one
/// then goes to every call), onto pixels with alpha or, when x888, pixels
/// whose alpha is ignored. Null where none suits this texture or colour.
SpanFn PickBilinearSpan(const SWTextureInfo& tex, const SWDiffuse* glob, bool talpha, bool x888);

/// The same for nearest texels: each pixel takes the texel at index
/// (v >> 16) × width + (u >> 16), modulo 2^32, and one at or past the
/// texture's end is left as it is; without talpha the texels count as
/// opaque. Spans shorter than kShortestNearestRun it leaves (returns 0),
/// so that a caller may skip the call for them.
SpanFn PickNearestSpan(const SWTextureInfo& tex, const SWDiffuse* glob, bool talpha, bool x888);

/// Nearest spans of fewer pixels cost less one at a time than through the
/// set-up and latency of a vector group: most particle triangles' corner
/// rows are one or two pixels long.
inline constexpr int kShortestNearestRun = 3;

} // namespace Talvo::SWHelper::Raster
