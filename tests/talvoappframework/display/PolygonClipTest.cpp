/*
 * Tests the polygon cutter from the outside in: whole polygons cut to a rectangle or to the
 * texture square, then the single-edge step and the interpolation beneath them, then the vertex
 * list that carries the points. A polygon is a VertexList whose last vertex joins back to its
 * first. Each cut keeps inside vertices and puts new ones where an edge crosses a boundary, with
 * colour and texture position interpolated along. Results are compared in order, so the vertex a
 * list starts with matters as well as its shape.
 */
#include "talvoappframework/display/PolygonClip.h"

#include "talvoappframework/display/D3DTLVertex.h"
#include "talvoappframework/display/PointClipper.h"
#include "talvoappframework/display/VertexList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Talvo::_D3DTLVERTEX;
using Talvo::TRect;
using Talvo::VertexList;

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Depth is 0, rhw is 1 and specular is 0, so tests that use this helper vary only position,
// texture position and diffuse colour.
_D3DTLVERTEX Vertex(float x, float y, float u = 0.0f, float v = 0.0f, uint32_t diffuse = kWhite)
{
    return _D3DTLVERTEX{x, y, 0.0f, 1.0f, diffuse, 0u, u, v};
}

using Points = std::vector<std::pair<float, float>>;

// Keeps the order of the points, which sets the polygon's edges.
VertexList ListOf(const Points& points)
{
    VertexList list;
    for (const auto& [x, y] : points)
        list.push_back(Vertex(x, y));
    return list;
}

Points PointsOf(const VertexList& list)
{
    Points points;
    for (int i = 0; i < list.size(); ++i)
        points.emplace_back(list[i].x, list[i].y);
    return points;
}

// --- Cutting to a rectangle --------------------------------------------

struct RectClipCase {
    const char* name;
    TRect<int> rect;
    Points polygon;
    Points expected;
};

// Rectangles are x, y, width, height, so {2, 3, 4, 5} spans x 2 to 6 and y 3 to 8. For the
// triangle across the right edge, the side from (14, 2) to (2, 8) reaches x = 10 a third of the
// way along, at y = 4. For the left edge, the closing side from (6, 7) to (-4, 2) reaches x = 0 at
// y = 4, and that crossing comes first in the result. A vertex at x = 10 already counts as
// outside, so a quad starting there vanishes.
const RectClipCase kRectClipCases[] = {
    {"QuadInsideUnchanged", {5, 5, 10, 10},
     {{6, 6}, {12, 6}, {12, 12}, {6, 12}},
     {{6, 6}, {12, 6}, {12, 12}, {6, 12}}},
    {"QuadOutsideGivesNothing", {0, 0, 10, 10},
     {{20, 20}, {30, 20}, {30, 30}, {20, 30}},
     {}},
    {"TriangleAcrossRightEdgeGainsVertexOnEdge", {0, 0, 10, 10},
     {{2, 2}, {14, 2}, {2, 8}},
     {{2, 2}, {10, 2}, {10, 4}, {2, 8}}},
    {"TriangleAcrossLeftEdge", {0, 0, 10, 10},
     {{-4, 2}, {6, 2}, {6, 7}},
     {{0, 4}, {0, 2}, {6, 2}, {6, 7}}},
    // Left and top edges are inside; right and bottom are cut exactly there.
    {"QuadOnRectEdgesKeepsShape", {0, 0, 10, 10},
     {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
     {{0, 10}, {0, 0}, {10, 0}, {10, 10}}},
    {"QuadLargerThanRectBecomesRect", {2, 3, 4, 5},
     {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
     {{2, 8}, {2, 3}, {6, 3}, {6, 8}}},
    {"QuadWhollyRightOfEdgeGivesNothing", {0, 0, 10, 10},
     {{10, 0}, {12, 0}, {12, 5}, {10, 5}},
     {}},
    {"SingleVertexGivesNothing", {0, 0, 10, 10}, {{5, 5}}, {}},
    {"EmptyGivesNothing", {0, 0, 10, 10}, {}, {}},
};

// Lets a failed case print its name instead of the raw bytes of the struct.
void PrintTo(const RectClipCase& c, std::ostream* os) { *os << c.name; }

class RectClipTest : public ::testing::TestWithParam<RectClipCase> {};

TEST_P(RectClipTest, CutsToHalfOpenRectangle)
{
    const RectClipCase& c = GetParam();
    const VertexList polygon = ListOf(c.polygon);
    EXPECT_EQ(PointsOf(Talvo::ClipPolyToRect(c.rect, polygon)), c.expected);
    EXPECT_EQ(PointsOf(polygon), c.polygon);  // the input is left alone
}

INSTANTIATE_TEST_SUITE_P(PolygonClip, RectClipTest, ::testing::ValuesIn(kRectClipCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(PolygonClip, CutCarriesColourAndTextureAlong)
{
    VertexList polygon;
    polygon.push_back(Vertex(0, 0, 0.0f, 0.0f, kRed));
    polygon.push_back(Vertex(20, 0, 1.0f, 0.0f, kBlue));
    polygon.push_back(Vertex(0, 5, 0.0f, 0.5f, kRed));
    const VertexList cut = Talvo::ClipPolyToRect({0, 0, 10, 10}, polygon);
    // Cutting the corner at (20, 0) replaces it with two vertices, at (10, 0) and (10, 2.5), so
    // three become four.
    ASSERT_EQ(cut.size(), 4);
    // The new vertex halfway along the red-blue edge.
    EXPECT_EQ(cut[1].x, 10.0f);
    EXPECT_EQ(cut[1].u, 0.5f);
    EXPECT_EQ(cut[1].diffuse, 0xFF7F007Fu);
}

// --- Cutting to the texture square -------------------------------------

TEST(PolygonTextureClip, CutsInPlaceToUnitSquare)
{
    // Screen x = 10 × u + 100, y = 10 × v: the cut must follow in screen space.
    VertexList polygon;
    // The quad runs from -0.5 to 1.5 in both u and v. Texture 0 to 1 corresponds to x 100 to 110
    // and y 0 to 10, which are the corners expected after the cut.
    polygon.push_back(Vertex(95, -5, -0.5f, -0.5f));
    polygon.push_back(Vertex(115, -5, 1.5f, -0.5f));
    polygon.push_back(Vertex(115, 15, 1.5f, 1.5f));
    polygon.push_back(Vertex(95, 15, -0.5f, 1.5f));
    Talvo::DoPolyTextureClip(polygon);
    EXPECT_EQ(PointsOf(polygon), (Points{{100, 10}, {100, 0}, {110, 0}, {110, 10}}));
    // Holds the screen position against the texture position at each remaining vertex; if only one
    // of them were interpolated, the picture would shift.
    for (int i = 0; i < polygon.size(); ++i) {
        EXPECT_FLOAT_EQ(polygon[i].x, 10.0f * polygon[i].u + 100.0f);
        EXPECT_FLOAT_EQ(polygon[i].y, 10.0f * polygon[i].v);
    }
}

TEST(PolygonTextureClip, TriangleInsideSquareUnchangedAndOutsideEmptied)
{
    VertexList inside;
    inside.push_back(Vertex(1, 1, 0.0f, 0.0f));
    inside.push_back(Vertex(2, 1, 0.5f, 0.0f));
    inside.push_back(Vertex(1, 2, 0.0f, 0.5f));
    const Points before = PointsOf(inside);
    Talvo::DoPolyTextureClip(inside);
    EXPECT_EQ(PointsOf(inside), before);

    VertexList outside;
    // The upper bound is exclusive here too: vertices at exactly u = 1 are outside, so the whole
    // triangle goes and the list is left empty.
    outside.push_back(Vertex(1, 1, 1.0f, 0.0f));
    outside.push_back(Vertex(2, 1, 2.0f, 0.0f));
    outside.push_back(Vertex(1, 2, 1.0f, 0.5f));
    Talvo::DoPolyTextureClip(outside);
    EXPECT_EQ(outside.size(), 0);
}

// --- Clipper parts -----------------------------------------------------

TEST(PointClipper, GetCoordByIndex)
{
    // The rhw value 9 is a marker that must not turn up: indices 0 to 4 select x, y, z, u and v,
    // and any other index tried gives 0.
    const _D3DTLVERTEX v{1.0f, 2.0f, 3.0f, 9.0f, 0u, 0u, 4.0f, 5.0f};
    const float expected[] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 0.0f, 0.0f};
    const int indices[] = {0, 1, 2, 3, 4, 5, -1};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(Talvo::GetCoord(v, indices[i]), expected[i]) << indices[i];
}

TEST(PointClipper, InterpolateKeepsFirstVertexExtras)
{
    // Position, texture position and diffuse are blended, while z, rhw and specular are taken from
    // the first vertex. Both ends differ in these fields, so a blend or a copy from the wrong end
    // would show.
    const _D3DTLVERTEX a{0.0f, 0.0f, 0.25f, 0.5f, kRed, 0x12345678u, 0.0f, 0.0f};
    const _D3DTLVERTEX b{10.0f, 20.0f, 7.0f, 3.0f, kBlue, 0u, 1.0f, 2.0f};
    const _D3DTLVERTEX r = Talvo::Interpolate(a, b, 0.5f);
    EXPECT_EQ(r.x, 5.0f);
    EXPECT_EQ(r.y, 10.0f);
    EXPECT_EQ(r.u, 0.5f);
    EXPECT_EQ(r.v, 1.0f);
    EXPECT_EQ(r.z, 0.25f);
    EXPECT_EQ(r.rhw, 0.5f);
    EXPECT_EQ(r.specular, 0x12345678u);
    // 127.5 truncates to 127 in red and blue; alpha stays 255.
    EXPECT_EQ(r.diffuse, 0xFF7F007Fu);
}

TEST(PointClipper, InterpolateColourChannelsSeparately)
{
    const _D3DTLVERTEX a = Vertex(0, 0, 0, 0, 0x00102030u);
    const _D3DTLVERTEX b = Vertex(0, 0, 0, 0, 0xFF30A010u);
    EXPECT_EQ(Talvo::Interpolate(a, b, 0.0f).diffuse, 0x00102030u);
    EXPECT_EQ(Talvo::Interpolate(a, b, 1.0f).diffuse, 0xFF30A010u);
    // A quarter of the way, alpha goes from 0 to 63.75 and is cut to 0x3F, red from 0x10 to 0x18,
    // and green from 0x20 to 0x40. Blue falls from 0x30 to 0x28, so a channel must also be able to
    // decrease without borrowing from its neighbour.
    EXPECT_EQ(Talvo::Interpolate(a, b, 0.25f).diffuse, 0x3F184028u);
}

TEST(PointClipper, EdgeCasesAppendPerSide)
{
    // The comparison tells which values are outside: with less, x below 5 is cut and x equal to 5
    // is kept.
    const Talvo::PointClipper<std::less<float>> keepAtLeast;
    VertexList out;
    // Each call handles one edge and appends only what the edge adds: its end when both are
    // inside, the crossing when it leaves, the crossing and then the end when it enters, and
    // nothing when both are outside. The start is never appended, since the previous edge has
    // already dealt with it.
    keepAtLeast.ClipPoint(0, 5.0f, Vertex(6, 0), Vertex(8, 0), out);  // in, in
    keepAtLeast.ClipPoint(0, 5.0f, Vertex(8, 0), Vertex(0, 0), out);  // in, out
    keepAtLeast.ClipPoint(0, 5.0f, Vertex(0, 0), Vertex(10, 4), out); // out, in
    keepAtLeast.ClipPoint(0, 5.0f, Vertex(0, 0), Vertex(1, 0), out);  // out, out
    EXPECT_EQ(PointsOf(out), (Points{{8, 0}, {5, 0}, {5, 2}, {10, 4}}));
}

// --- The list itself ---------------------------------------------------

TEST(VertexList, GrowsByDoublingPastInlineStore)
{
    VertexList list;
    // The first 100 vertices fit in the list's own storage; the 101st makes it 200 and the 201st
    // makes it 400.
    EXPECT_EQ(list.capacity(), 100);
    for (int i = 0; i < 100; ++i)
        list.push_back(Vertex(static_cast<float>(i), 0));
    EXPECT_EQ(list.capacity(), 100);
    list.push_back(Vertex(100, 0));
    EXPECT_EQ(list.capacity(), 200);
    EXPECT_EQ(list.size(), 101);
    // The vertices must have survived the move to the larger block.
    for (int i = 0; i < 101; ++i)
        ASSERT_EQ(list[i].x, static_cast<float>(i));
    for (int i = 101; i < 201; ++i)
        list.push_back(Vertex(static_cast<float>(i), 0));
    EXPECT_EQ(list.capacity(), 400);
    list.clear();
    EXPECT_EQ(list.size(), 0);
    // Clearing drops the vertices but keeps the block for reuse.
    EXPECT_EQ(list.capacity(), 400);
}

TEST(VertexList, CopyReservesExactlyWhatItNeeds)
{
    VertexList source;
    for (int i = 0; i < 150; ++i)
        source.push_back(Vertex(static_cast<float>(i), 1));
    const VertexList copy(source);
    // The source grew by doubling to 200, but the copy takes only the 150 it needs. A small copy
    // still reports 100, the size of the built-in store.
    EXPECT_EQ(copy.capacity(), 150);
    ASSERT_EQ(copy.size(), 150);
    EXPECT_EQ(copy[149].x, 149.0f);

    VertexList small;
    small.push_back(Vertex(1, 1));
    const VertexList smallCopy(small);
    EXPECT_EQ(smallCopy.capacity(), 100);

    VertexList assigned;
    assigned.push_back(Vertex(-1, -1));
    assigned = source;
    EXPECT_EQ(assigned.size(), 150);
    EXPECT_EQ(assigned[0].x, 0.0f);
    assigned = small;  // keeps the larger block
    EXPECT_EQ(assigned.size(), 1);
    EXPECT_EQ(assigned.capacity(), 150);
    // Assigning a list to itself, here through a reference, must keep its contents rather than
    // clear them before copying.
    const VertexList& self = assigned;
    assigned = self;
    EXPECT_EQ(assigned.size(), 1);
    EXPECT_EQ(assigned[0].x, 1.0f);
}

TEST(VertexList, ReserveNeverShrinks)
{
    VertexList list;
    // A request below the current capacity changes nothing; a larger one is met exactly, not by
    // doubling, and keeps the vertices already there.
    list.reserve(50);
    EXPECT_EQ(list.capacity(), 100);
    list.push_back(Vertex(3, 4));
    list.reserve(300);
    EXPECT_EQ(list.capacity(), 300);
    EXPECT_EQ(list[0].y, 4.0f);
}

} // namespace
