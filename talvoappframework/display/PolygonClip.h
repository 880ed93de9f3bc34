#pragma once
#include "talvoappframework/core/TRect.h"
#include "talvoappframework/display/VertexList.h"

namespace Talvo {

/// Cuts a screen polygon to the rectangle, keeping exactly the points with
/// left ≤ x < right and top ≤ y < bottom (the rule of TRect::Contains).
/// The renderer draws what has more than 2 vertices as a fan.
VertexList ClipPolyToRect(const TRect<int>& clipRect, const VertexList& polygon);

/// Cuts a polygon, in place, to the texture square 0 ≤ u < 1, 0 ≤ v < 1.
/// Positions and colours are cut along, so the result covers exactly the
/// screen area that the tile's texels map to.
void DoPolyTextureClip(VertexList& polygon);

} // namespace Talvo
