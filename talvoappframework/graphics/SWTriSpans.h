#pragma once
// Vector forms of the textured, linearly filtered spans of the general
// fillers onto 32-bit pixels. Internal to SWTri.cpp.
#include "talvoappframework/graphics/SWTri.h"

#include <cstdint>

namespace Talvo::SWHelper::Raster {

/// Draws the first pixels of a span of count pixels at dest, starting at
/// texture coordinates (u, v) and stepping (du, dv) per pixel, exactly as
/// the one-pixel loop would: texels filtered between their four
/// neighbours, alpha texels of 8 or less skipped when talpha, scaled by
/// *glob when it is given, onto pixels with alpha or, when x888, pixels
/// whose alpha is ignored. Returns how many pixels it did (0 where the
/// span does not suit it); the caller draws the rest one at a time.
int BilinearSpan(const SWTextureInfo& tex, const SWDiffuse* glob, bool talpha, bool x888, uint32_t* dest, int count,
                 uint32_t u, uint32_t v, int32_t du, int32_t dv);

} // namespace Talvo::SWHelper::Raster
