#pragma once
#include "talvoappframework/display/D3DTLVertex.h"
#include "talvoappframework/display/VertexList.h"

namespace Talvo {

/// Coordinate by index: 0 x, 1 y, 2 z, 3 u, 4 v; any other index reads 0.
float GetCoord(const _D3DTLVERTEX& vertex, int index);

/// a + (b − a) × t in x, y, u and v; z, rhw and specular are a's. The
/// diffuse colour is interpolated per channel unless both are equal.
_D3DTLVERTEX Interpolate(const _D3DTLVERTEX& a, const _D3DTLVERTEX& b, float t);

/// Cuts polygons against one boundary, one edge at a time (Sutherland-
/// Hodgman). Outside(coordinate, value) says which side is cut away:
/// std::less<float> keeps coordinate ≥ value, std::greater_equal<float>
/// keeps coordinate < value.
template <typename Outside>
class PointClipper {
public:
    /// One edge from → to; appends what of it lies inside, ending at to.
    void ClipPoint(int index, float value, const _D3DTLVERTEX& from, const _D3DTLVERTEX& to,
                   VertexList& out) const
    {
        const float c1 = GetCoord(from, index);
        const float c2 = GetCoord(to, index);
        const bool fromOut = Outside()(c1, value);
        const bool toOut = Outside()(c2, value);
        if (!fromOut && !toOut) {
            out.push_back(to);
        } else if (!fromOut) {
            out.push_back(Interpolate(from, to, (value - c1) / (c2 - c1)));
        } else if (!toOut) {
            out.push_back(Interpolate(from, to, (value - c1) / (c2 - c1)));
            out.push_back(to);
        }
    }

    /// The whole polygon, closing edge first, so a polygon entirely inside
    /// comes out unchanged and in order. Appends to out; fewer than 2
    /// vertices give nothing.
    void ClipPoints(int index, float value, const VertexList& in, VertexList& out) const
    {
        const int count = in.size();
        if (count < 2)
            return;
        ClipPoint(index, value, in[count - 1], in[0], out);
        for (int i = 0; i < count - 1; ++i)
            ClipPoint(index, value, in[i], in[i + 1], out);
    }
};

} // namespace Talvo
