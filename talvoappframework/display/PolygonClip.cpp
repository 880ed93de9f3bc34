#include "talvoappframework/display/PolygonClip.h"

#include "talvoappframework/display/PointClipper.h"

#include <functional>
#include <utility>

namespace Talvo {
namespace {

// Index of the coordinate each pass cuts on.
constexpr int kX = 0;
constexpr int kY = 1;
constexpr int kU = 3;
constexpr int kV = 4;

// Four passes, low bounds kept inclusive and high bounds exclusive. The two
// lists trade roles after each pass, so after the fourth the result is back
// in the first list.
void ClipFourWays(VertexList& first, VertexList& second, int indexA, float lowA, float highA,
                  int indexB, float lowB, float highB)
{
    const PointClipper<std::less<float> > low;
    const PointClipper<std::greater_equal<float> > high;
    VertexList* in = &first;
    VertexList* out = &second;
    out->clear();
    low.ClipPoints(indexA, lowA, *in, *out);
    std::swap(in, out);
    out->clear();
    low.ClipPoints(indexB, lowB, *in, *out);
    std::swap(in, out);
    out->clear();
    high.ClipPoints(indexA, highA, *in, *out);
    std::swap(in, out);
    out->clear();
    high.ClipPoints(indexB, highB, *in, *out);
}

} // namespace

VertexList ClipPolyToRect(const TRect<int>& clipRect, const VertexList& polygon)
{
    VertexList a(polygon);
    VertexList b;
    const float left = static_cast<float>(clipRect.mX);
    const float top = static_cast<float>(clipRect.mY);
    const float right = static_cast<float>(clipRect.mX + clipRect.mWidth);
    const float bottom = static_cast<float>(clipRect.mY + clipRect.mHeight);
    ClipFourWays(a, b, kX, left, right, kY, top, bottom);
    return a;
}

void DoPolyTextureClip(VertexList& polygon)
{
    VertexList scratch;
    ClipFourWays(polygon, scratch, kU, 0.0f, 1.0f, kV, 0.0f, 1.0f);
}

} // namespace Talvo
