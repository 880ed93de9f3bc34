// Matrix and textured-triangle blits into memory images: placement on
// texel centres, the clip rules, the strip and fan, the corner-colour rule
// and input that must never write outside the image.
#include "talvoappframework/core/Color.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/MemoryImage.h"
#include "talvoappframework/graphics/SWTri.h"
#include "talvoappframework/core/TalvoMatrix3.h"
#include "talvoappframework/core/TalvoTransform2D.h"
#include "talvoappframework/core/TriVertex.h"
#include "tests/support/DrawTestApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace Talvo;
using SWHelper::XYZStruct;

// Opaque black marks a pixel as untouched. Map and most of the checks compare against it, so a
// draw that happens to produce exactly this colour counts as nothing drawn.
constexpr uint32_t kBackground = 0xFF000000u;

TalvoMatrix3 Identity()
{
    TalvoMatrix3 m;
    m.LoadIdentity();
    return m;
}

// Opaque texels 0xFF8000yx, so each one names its own place.
std::vector<uint32_t> NamedTexels(int width, int height)
{
    // Texels are row by row, with y in the high nibble of the low byte and x in the low one: the
    // texel at x 2, y 1 is 0xFF800012. The width must not pass 16, or x would run into the bits of
    // y.
    std::vector<uint32_t> texels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            texels.push_back(0xFF800000u | static_cast<uint32_t>(y << 4 | x));
    return texels;
}

// GoogleTest builds a new fixture for each test, so every TEST_F starts with its own mDest filled
// with kBackground. Tests that draw twice and compare have to refill it themselves.
class MatrixBltTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SWTri_RegisterStandardFillers();
        TalvoTest::SetPixels(mDest, TalvoTest::SolidPixels(kSize, kSize, kBackground), kSize, kSize);
    }

    // There is no bounds check, and the row length is fixed at kSize, so this reads mDest only,
    // with x and y in 0..11. Images of another size are read through their own GetBits.
    uint32_t At(int x, int y) { return mDest.GetBits()[y * kSize + x]; }

    // The filled pixels as rows of '#' and '.'.
    std::string Map()
    {
        // Each row takes kSize + 1 characters with its newline, so row y starts at y * 13. Tests
        // may compare a prefix of whole rows, or look for a single '#' to learn whether anything
        // was drawn.
        std::string map;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x)
                map += At(x, y) != kBackground ? '#' : '.';
            map += '\n';
        }
        return map;
    }

    static constexpr int    kSize = 12;
    // Members are built in the order they are declared and destroyed in reverse, so the
    // application object exists before mDest and outlives it.
    TalvoTest::DrawTestApp  mApp;
    MemoryImage             mDest;
    // A clip of the whole image still leaves its last column and row empty, so with this rectangle
    // draws can reach pixels 0..10 each way, not 11.
    const TRect<int>        mWhole{0, 0, kSize, kSize};
};

TEST_F(MatrixBltTest, IdentityPutsOneTexelOnEachPixel)
{
    MemoryImage texture;
    TalvoTest::SetPixels(texture, NamedTexels(4, 4), 4, 4);
    // The position is the centre of the drawn source: 4 wide about x 6 starts at 4, and 4 high
    // about y 5 starts at 3. That gives the ranges tested below.
    mDest.BltMatrix(&texture, 6, 5, Identity(), mWhole, Color::White, 0, TRect<int>(0, 0, 4, 4), false);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const bool inside = x >= 4 && x < 8 && y >= 3 && y < 7;
            const uint32_t expected = inside ? 0xFF800000u | static_cast<uint32_t>((y - 3) << 4 | (x - 4)) : kBackground;
            EXPECT_EQ(At(x, y), expected) << x << "," << y;
        }
    }
    // Drawing marks the source image, not only the destination.
    EXPECT_TRUE(texture.mDrawn);
}

TEST_F(MatrixBltTest, SourceRectangleSelectsItsTexels)
{
    MemoryImage texture;
    TalvoTest::SetPixels(texture, NamedTexels(4, 4), 4, 4);
    // The rectangle is x, y, width, height, and the centre is that of the rectangle, not of the
    // whole texture. Two texels about 6 cover pixels 5 and 6, so texel (2, 1) lands on (5, 5) and
    // texel (3, 2) on (6, 6).
    mDest.BltMatrix(&texture, 6, 6, Identity(), mWhole, Color::White, 0, TRect<int>(2, 1, 2, 2), false);
    EXPECT_EQ(At(5, 5), 0xFF800012u);
    EXPECT_EQ(At(6, 6), 0xFF800023u);
    EXPECT_EQ(At(4, 5), kBackground);
}

TEST_F(MatrixBltTest, QuarterTurnRotatesTheTexels)
{
    MemoryImage texture;
    TalvoTest::SetPixels(texture, NamedTexels(2, 2), 2, 2);
    // Taken from the centre of the image, texel (0, 0) has its middle at (-0.5, -0.5). The turn
    // sends that to (0.5, -0.5), which about (6, 6) is pixel (6, 5).
    TalvoMatrix3 turn = Identity();  // x' = -y, y' = x
    turn.m[0][0] = 0;
    turn.m[0][1] = -1;
    turn.m[1][0] = 1;
    turn.m[1][1] = 0;
    mDest.BltMatrix(&texture, 6, 6, turn, mWhole, Color::White, 0, TRect<int>(0, 0, 2, 2), false);
    EXPECT_EQ(At(6, 5), 0xFF800000u);  // top-left texel now top-right
    EXPECT_EQ(At(6, 6), 0xFF800001u);
    EXPECT_EQ(At(5, 5), 0xFF800010u);
    EXPECT_EQ(At(5, 6), 0xFF800011u);
}

TEST_F(MatrixBltTest, LastColumnAndRowOfTheClipStayEmpty)
{
    MemoryImage texture;
    TalvoTest::SetPixels(texture, TalvoTest::SolidPixels(40, 40, 0xFFFFFFFFu), 40, 40);
    // The texture covers far more than the clip, so only the clip decides the shape. The clip
    // spans columns 2..6 and rows 3..6; without the last of each, columns 2..5 and rows 3..5
    // remain.
    mDest.BltMatrix(&texture, 6, 6, Identity(), TRect<int>(2, 3, 5, 4), Color::White, 0, TRect<int>(0, 0, 40, 40),
                    false);
    EXPECT_EQ(Map(),
              "............\n"
              "............\n"
              "............\n"
              "..####......\n"
              "..####......\n"
              "..####......\n"
              "............\n"
              "............\n"
              "............\n"
              "............\n"
              "............\n"
              "............\n");
}

TEST_F(MatrixBltTest, DrawModeDoesNotChangeThePixels)
{
    MemoryImage texture;
    TalvoTest::SetPixels(texture, TalvoTest::SpritePixels(8, 8, 5), 8, 8);
    const Color color(200, 150, 100, 180);
    mDest.BltMatrix(&texture, 6, 6, Identity(), mWhole, color, 0, TRect<int>(0, 0, 8, 8), false);
    // A copy is needed because the refill and the second draw overwrite the same bits. Without the
    // refill the second draw would blend over the first picture and differ for that reason alone.
    const std::vector<uint32_t> normal(mDest.GetBits(), mDest.GetBits() + kSize * kSize);
    TalvoTest::SetPixels(mDest, TalvoTest::SolidPixels(kSize, kSize, kBackground), kSize, kSize);
    mDest.BltMatrix(&texture, 6, 6, Identity(), mWhole, color, 1, TRect<int>(0, 0, 8, 8), false);
    EXPECT_EQ(std::vector<uint32_t>(mDest.GetBits(), mDest.GetBits() + kSize * kSize), normal);
}

TEST_F(MatrixBltTest, ColouredDrawOfATextureWithAlphaUsesTheStandardFiller)
{
    // One transparent texel gives the texture alpha; grey halves the rest.
    MemoryImage texture;
    TalvoTest::SetPixels(texture, {0x00000000u, 0xFFC86432u, 0xFFC86432u, 0xFFC86432u}, 2, 2);
    // The 2 x 2 image covers pixels 5 and 6, so (5, 5) takes the transparent texel and (6, 5) its
    // right neighbour. Halving the channels 200, 100, 50 gives 100, 50, 25, which is 0x643219.
    mDest.BltMatrix(&texture, 6, 6, Identity(), mWhole, Color(128, 128, 128), 0, TRect<int>(0, 0, 2, 2), false);
    EXPECT_EQ(At(5, 5), kBackground);
    EXPECT_EQ(At(6, 5), 0xFF643219u);
}

TEST_F(MatrixBltTest, ForcedOpaqueDestinationIsWrittenOpaque)
{
    MemoryImage texture;
    TalvoTest::SetPixels(texture, {0x80C86432u}, 1, 1);
    MemoryImage opaque;
    TalvoTest::SetPixels(opaque, TalvoTest::SolidPixels(kSize, kSize, 0x00102030u), kSize, kSize);
    // Both halves of this test start from the same pixels of alpha 0, so this call is the only
    // cause of the different results: the mode of the image decides, not the alpha stored in it.
    opaque.SetImageMode(false, false);
    // A single texel about 6 spans 5.5 to 6.5. The middle of pixel 5 lies on its left edge and
    // that of pixel 6 on its right edge; the left one is filled, hence pixel (5, 5).
    opaque.BltMatrix(&texture, 6, 6, Identity(), mWhole, Color::White, 0, TRect<int>(0, 0, 1, 1), false);
    // The texel weighs 127 and the old pixel 128, out of 256: red is (200 * 127 + 16 * 128) / 256
    // = 107, or 0x6B, with the fraction dropped.
    EXPECT_EQ(opaque.GetBits()[5 * kSize + 5], 0xFF6B4130u);  // the opaque blend, alpha 255

    TalvoTest::SetPixels(mDest, TalvoTest::SolidPixels(kSize, kSize, 0x00102030u), kSize, kSize);
    mDest.BltMatrix(&texture, 6, 6, Identity(), mWhole, Color::White, 0, TRect<int>(0, 0, 1, 1), false);
    EXPECT_EQ(At(5, 5), 0x7FC86432u);  // over transparent: alpha ta - 1
}

// --- Clipping -----------------------------------------------------------------------

TEST(ClipShapeTest, TriangleCutByAllFourPlanesBecomesAHeptagon)
{
    // All three corners lie outside the square 0..9. Each side crosses it, leaving six points: (0,
    // 1), (1.5, 0), (7.31, 0), (9, 3.86), (6.6, 9) and (0, 4.875). The seventh corner is the
    // square's own (9, 9), which lies inside the triangle.
    XYZStruct a{-3, 3, 0, 0, 0}, b{6, -3, 0, 0, 0}, c{13, 13, 0, 0, 0};
    XYZStruct* triangle[3] = {&a, &b, &c};
    XYZStruct* polygon[64];
    // The bounds are given as lowest x, highest x, lowest y, highest y. The return value is the
    // number of corners in the resulting polygon.
    ASSERT_EQ(SWHelper::clipShape(polygon, triangle, 0, 9, 0, 9), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_GE(polygon[i]->mX, 0.0f);
        EXPECT_LE(polygon[i]->mX, 9.0f);
        EXPECT_GE(polygon[i]->mY, 0.0f);
        EXPECT_LE(polygon[i]->mY, 9.0f);
    }
    // The list of pointers ends with a null after the last corner, so the output array needs one
    // entry more than the polygon has corners.
    EXPECT_EQ(polygon[7], nullptr);
}

TEST(ClipShapeTest, VertexOnAPlaneIsKeptUnchanged)
{
    XYZStruct a{0, 0, 0, 0, 0}, b{9, 0, 0, 0, 0}, c{0, 9, 0, 0, 0};
    XYZStruct* triangle[3] = {&a, &b, &c};
    XYZStruct* polygon[64];
    ASSERT_EQ(SWHelper::clipShape(polygon, triangle, 0, 9, 0, 9), 3);
    // Points on the boundary count as inside, and corners that survive are handed on as pointers
    // to the caller's own structs, not as copies. The input vertices must therefore live as long
    // as the polygon is used.
    EXPECT_EQ(polygon[0], &a);
    EXPECT_EQ(polygon[1], &b);
    EXPECT_EQ(polygon[2], &c);
}

TEST(ClipShapeTest, CrossingInterpolatesTextureAndColour)
{
    // The plane at x = -5 lies halfway between in (x 0) and out (x -10), so every interpolated
    // value should be the mean of the two.
    XYZStruct in{0, 0, 0, 0, 0xFF000000u}, out{-10, 0, 1, 0.5f, 0x00FF0080u}, far{0, 10, 0, 0, 0xFF000000u};
    XYZStruct* triangle[3] = {&in, &out, &far};
    XYZStruct* polygon[64];
    // Cutting off one corner replaces it with two crossings, so three corners become four. The
    // surviving first corner keeps its place, which puts the crossing on the side from in to out
    // at index 1.
    ASSERT_EQ(SWHelper::clipShape(polygon, triangle, -5, 100, -100, 100), 4);
    const XYZStruct& made = *polygon[1];
    EXPECT_FLOAT_EQ(made.mX, -5);
    EXPECT_FLOAT_EQ(made.mU, 0.5f);
    EXPECT_FLOAT_EQ(made.mV, 0.25f);
    EXPECT_EQ(made.mVertexColor, 0x7F7F0040u);  // each byte halfway, truncated
}

TEST_F(MatrixBltTest, HeptagonIsFilledAsAFanWithoutGaps)
{
    MemoryImage texture;
    TalvoTest::SetPixels(texture, {0xFFFFFFFFu}, 1, 1);
    const TriVertex tri[1][3] = {{TriVertex(-3, 3, 0, 0), TriVertex(6, -3, 0, 0), TriVertex(13, 13, 0, 0)}};
    // This is the triangle of the heptagon test above, with a clip whose last column and row are
    // 9, so filling may reach pixels 0..8.
    mDest.BltTrianglesTex(&texture, tri, 1, TRect<int>(0, 0, 10, 10), Color::White, 0, 0, 0, false);
    // Every pixel well inside both the triangle and the clip is filled;
    // nothing in the clip's last column and row or past them is.
    const auto side = [](float ax, float ay, float bx, float by, float px, float py) {
        // The cross product is twice the signed area of the two edge points and the pixel. With
        // the corners in this order it is positive inside, and divided by the edge's length it is
        // the distance from that edge.
        return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float px = static_cast<float>(x);
            const float py = static_cast<float>(y);
            const float s0 = side(-3, 3, 6, -3, px, py);
            const float s1 = side(6, -3, 13, 13, px, py);
            const float s2 = side(13, 13, -3, 3, px, py);
            // The edges are about 10.8, 17.5 and 18.9 long, so a limit of 8 keeps 0.4 to 0.75
            // pixels away from them. Pixels nearer an edge are left unchecked, since rounding may
            // decide them either way.
            const bool deepInside = s0 > 8 && s1 > 8 && s2 > 8;
            if (x >= 9 || y >= 9) {
                EXPECT_EQ(At(x, y), kBackground) << x << "," << y;
            } else if (deepInside) {
                EXPECT_NE(At(x, y), kBackground) << x << "," << y;
            }
        }
    }
}

// --- Strips and triangles -------------------------------------------------------------

TEST_F(MatrixBltTest, StripOfFewerThanThreeVerticesDrawsNothing)
{
    MemoryImage texture;
    TalvoTest::SetPixels(texture, {0xFFFFFFFFu}, 1, 1);
    XYZStruct verts[2] = {{0, 0, 0, 0, 0}, {10, 0, 0, 0, 0}};
    // The row length is passed in bytes, four for each pixel, while the bits themselves are
    // addressed as 32-bit words.
    SWHelper::SWDrawShape(verts, 2, &texture, Color::White, 0, mWhole, mDest.GetBits(), kSize * 4, 0x8888, false,
                          false);
    EXPECT_EQ(Map().find('#'), std::string::npos);
}

TEST_F(MatrixBltTest, StripAlternatesWindingAndDrawsEachTriangle)
{
    MemoryImage texture;
    TalvoTest::SetPixels(texture, {0xFFFFFFFFu}, 1, 1);
    // Five vertices along a band: three triangles covering x 0..8, y 0..2.
    XYZStruct verts[5] = {{0, 0, 0, 0, 0}, {0, 2, 0, 0, 0}, {4, 0, 0, 0, 0}, {4, 2, 0, 0, 0}, {8, 0, 0, 0, 0}};
    SWHelper::SWDrawShape(verts, 5, &texture, Color::White, 0, mWhole, mDest.GetBits(), kSize * 4, 0x8888, false,
                          false);
    // The last triangle slopes from (8, 0) to (4, 2), so it is at x 6 on row 1: eight pixels are
    // filled in the first row and six in the second. Only these two rows are compared.
    EXPECT_EQ(Map().substr(0, 2 * (kSize + 1)),
              "########....\n"
              "######......\n");
}

// Turned quads of a texture of soft alphas, as a strip of four corners,
// then a fifth in their middle and a last, unusable one.
std::vector<XYZStruct> TurnedStrip(int turn)
{
    // Twelve turns of 0.55 radians reach 6.05, just short of a full circle, so no two turns repeat
    // an angle.
    const float a = 0.55f * static_cast<float>(turn);
    // The quad has a half side of 3.6, so its corners are about 5.09 from the centre (5.8, 5.6).
    // At every angle x stays within 0.7..10.9 and y within 0.5..10.7, inside the clip of 0..11. A
    // larger quad would leave the clip and lose the unclipped case.
    const float c = 3.6f * std::cos(a);
    const float s = 3.6f * std::sin(a);
    return {{5.8f - c + s, 5.6f - s - c, 0, 0, 0},
            {5.8f + c + s, 5.6f + s - c, 1, 0, 0},
            {5.8f - c - s, 5.6f - s + c, 0, 1, 0},
            {5.8f + c - s, 5.6f + s + c, 1, 1, 0},
            {5.8f, 5.6f, 0.5f, 0.5f, 0},
            {std::numeric_limits<float>::quiet_NaN(), 3, 0, 0, 0}};
}

// The first count corners of TurnedStrip(turn) drawn onto a clear image
// (fourth: the fifth replaced by the unusable last).
std::vector<uint32_t> DrawTurnedStrip(MemoryImage& dest, MemoryImage& texture, int turn, int count, bool fourth,
                                      const TRect<int>& clip, int size)
{
    // Even turns are drawn with an opaque tint and odd ones with alpha 180, so both cases appear
    // among the angles.
    const Color tint(200, 120, 255, turn % 2 == 0 ? 255 : 180);
    TalvoTest::SetPixels(dest, TalvoTest::SolidPixels(size, size, kBackground), size, size);
    std::vector<XYZStruct> verts = TurnedStrip(turn);
    // With a count of 5 the strip then ends in a NaN corner; with a count of 4 that corner is not
    // part of the strip, and only the good quad is drawn.
    if (fourth)
        verts[4] = verts[5];
    SWHelper::SWDrawShape(verts.data(), count, &texture, tint, 0, clip, dest.GetBits(), size * 4, 0x8888, false,
                          false);
    return std::vector<uint32_t>(dest.GetBits(), dest.GetBits() + size * size);
}

// A strip wholly inside the clip is drawn without clipping; the same
// triangles through the clipping path (the last, unusable corner turns the
// shortcut off) give the same pixels, for turned, tinted quads of a
// texture of soft alphas.
TEST_F(MatrixBltTest, StripWhollyInsideDrawsTheClippedPathsPixels)
{
    std::mt19937 rng(31);
    std::vector<uint32_t> texels(16 * 16);
    for (uint32_t& t : texels)
        t = rng();
    MemoryImage texture;
    TalvoTest::SetPixels(texture, texels, 16, 16);
    for (int turn = 0; turn < 12; ++turn) {
        // The fifth corner adds a triangle that lies on top of the second one, so its pixels are
        // blended twice. Both paths therefore have to draw the triangles in the same order, not
        // only cover the same area.
        const std::vector<uint32_t> drawn[2] = {DrawTurnedStrip(mDest, texture, turn, 5, false, mWhole, kSize),
                                                DrawTurnedStrip(mDest, texture, turn, 6, false, mWhole, kSize)};
        EXPECT_EQ(drawn[0], drawn[1]) << "turn " << turn;
        // Two empty pictures would also be equal, so each turn must have drawn something.
        EXPECT_NE(drawn[0], TalvoTest::SolidPixels(kSize, kSize, kBackground)) << "turn " << turn;
    }
}

// An image drawn with a matrix is one shape: it covers the pixels of its
// two triangles through the clipping path, and takes the same texels but
// where the one plane through its corners rounds across a texel's edge.
TEST_F(MatrixBltTest, AMatrixDrawnImageCoversItsTwoTrianglesPixels)
{
    std::mt19937 rng(37);
    std::vector<uint32_t> texels(16 * 16);
    // Coverage is judged by comparing with the background. A texel of alpha 0 would leave the
    // pixel unchanged and look like a gap, so alpha is kept at 64 or more.
    for (uint32_t& t : texels)
        t = rng() | 0x40000000u;  // every texel drawn
    MemoryImage texture;
    TalvoTest::SetPixels(texture, texels, 16, 16);
    int covered = 0, differing = 0;
    for (int turn = 0; turn < 12; ++turn) {
        // The clipping path draws the first two triangles only.
        const std::vector<uint32_t> drawn[2] = {DrawTurnedStrip(mDest, texture, turn, 4, true, mWhole, kSize),
                                                DrawTurnedStrip(mDest, texture, turn, 5, true, mWhole, kSize)};
        for (size_t i = 0; i < drawn[0].size(); ++i) {
            // Coverage has to agree at every pixel; only the colour of a covered pixel may differ,
            // and that is counted below.
            ASSERT_EQ(drawn[0][i] == kBackground, drawn[1][i] == kBackground) << "turn " << turn << " pixel " << i;
            covered += drawn[0][i] != kBackground ? 1 : 0;
            differing += drawn[0][i] != drawn[1][i] ? 1 : 0;
        }
    }
    // A quad of 7.2 by 7.2 covers about 52 pixels, so an average above 30 for each turn shows that
    // the comparison had real pictures to work on.
    EXPECT_GT(covered, 12 * 30);
    // At most one covered pixel in fifty may take another texel.
    EXPECT_LE(differing * 50, covered);
}

TEST_F(MatrixBltTest, CornersAllZeroUseTheDrawingColour)
{
    MemoryImage texture;
    TalvoTest::SetPixels(texture, {0x00000000u, 0xFFC86432u}, 2, 1);  // alpha: the standard filler
    const Color green(0, 255, 0);
    // A u of 0.75 is the middle of the second of two texels, so every pixel takes the visible
    // texel and none the transparent one.
    TriVertex tri[1][3] = {{TriVertex(0, 0, 0.75f, 0), TriVertex(12, 0, 0.75f, 0), TriVertex(0, 12, 0.75f, 0)}};
    mDest.BltTrianglesTex(&texture, tri, 1, mWhole, green, 0, 0, 0, false);
    const uint32_t byColour = At(2, 2);
    // The green tint removes red and blue and leaves green at 100 * 255 / 256, cut to 99, which is
    // 0x63.
    EXPECT_EQ(byColour, 0xFF006300u);

    // The same colour on every corner, drawn white, gives the same pixels.
    TalvoTest::SetPixels(mDest, TalvoTest::SolidPixels(kSize, kSize, kBackground), kSize, kSize);
    for (TriVertex& corner : tri[0])
        corner.color = 0xFF00FF00u;
    mDest.BltTrianglesTex(&texture, tri, 1, mWhole, Color::White, 0, 0, 0, false);
    // The image was refilled in between, so a second draw that did nothing would show the
    // background here and fail.
    EXPECT_EQ(At(2, 2), byColour);
}

TEST_F(MatrixBltTest, OneColouredCornerMakesTheZeroCornersTransparentBlack)
{
    MemoryImage texture;
    TalvoTest::SetPixels(texture, {0x00000000u, 0xFFFFFFFFu}, 2, 1);
    TalvoTest::SetPixels(mDest, TalvoTest::SolidPixels(kSize, kSize, 0x00336699u), kSize, kSize);
    TriVertex tri[1][3] = {{TriVertex(0, 0, 0.75f, 0), TriVertex(11, 0, 0.75f, 0), TriVertex(0, 11, 0.75f, 0)}};
    // One corner with a colour is enough to turn off the drawing colour for the whole triangle.
    // The two corners left at 0 are then taken literally, as black with alpha 0.
    tri[0][1].color = 0xFFFF0000u;
    mDest.BltTrianglesTex(&texture, tri, 1, mWhole, Color::White, 0, 0, 0, false);
    // The corner at (0, 0) has alpha 0: its pixel is left alone. Towards
    // the red corner the pixels turn red and opaque.
    EXPECT_EQ(At(0, 0), 0x00336699u);
    // At (9, 1) the red corner weighs 9/11, so alpha and red come to about 208. Green and blue
    // must be exactly 0: the old pixel has alpha 0, so its 0x66 and 0x99 must not show through.
    const uint32_t nearRed = At(9, 1);
    EXPECT_GT(nearRed >> 24, 0x80u);
    EXPECT_GT((nearRed >> 16) & 0xFF, 0x80u);
    EXPECT_EQ(nearRed & 0xFFFF, 0u);
}

TEST_F(MatrixBltTest, TrianglesAreMovedByTheOffsets)
{
    MemoryImage texture;
    TalvoTest::SetPixels(texture, {0xFFFFFFFFu}, 1, 1);
    const TriVertex tri[1][3] = {{TriVertex(0, 0, 0, 0), TriVertex(2, 0, 0, 0), TriVertex(0, 2, 0, 0)}};
    mDest.BltTrianglesTex(&texture, tri, 1, mWhole, Color::White, 0, 5, 7, false);
    EXPECT_NE(At(5, 7), kBackground);
    EXPECT_EQ(At(0, 0), kBackground);
}

// --- Bad input ------------------------------------------------------------------------

TEST_F(MatrixBltTest, WildInputNeverWritesOutsideTheImage)
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    MemoryImage texture;
    TalvoTest::SetPixels(texture, TalvoTest::SpritePixels(8, 8, 3), 8, 8);
    MemoryImage empty;
    empty.Create(0, 0);

    // The strip corners are 16.16 fixed point in 32 bits, which ends just below 32768, so 40000 is
    // a plain number that no longer fits. 3e38 is still finite, but doubling it overflows a float
    // to infinity.
    const float wild[] = {kNaN, kInf, -kInf, 1e30f, -1e30f, 3e38f, 40000.0f, -40000.0f};
    // After the ordinary clip come one reaching past the image on all sides, one whose far edge is
    // already the largest int, so that adding anything overflows, and one of negative width.
    const TRect<int> clips[] = {mWhole, TRect<int>(-100, -100, 1000, 1000), TRect<int>(0, 0, INT32_MAX, INT32_MAX),
                                TRect<int>(5, 5, -3, 4)};
    for (const TRect<int>& clip : clips) {
        for (const float w : wild) {
            for (const Color& color : {Color::White, Color(10, 20, 30, 40)}) {
                // The triangles have, in turn, one wild corner, wild positions together with wild
                // texture coordinates, and good positions with only the texture coordinates wild.
                const TriVertex tris[3][3] = {
                    {TriVertex(w, 1, 0, 0), TriVertex(5, 5, 1, 1), TriVertex(1, 9, 0, 1)},
                    {TriVertex(-w, w, w, -w), TriVertex(w, -w, 0, w), TriVertex(3, 3, w, w)},
                    {TriVertex(0, 0, w, 0), TriVertex(11, 0, 0, w), TriVertex(0, 11, w, w)},
                };
                mDest.BltTrianglesTex(&texture, tris, 3, clip, color, 0, 0, 0, false);
                mDest.BltTrianglesTex(&texture, tris, 3, clip, color, 0, w, w, true);
                mDest.BltTrianglesTex(&empty, tris, 3, clip, color, 0, 0, 0, false);
                TalvoMatrix3 m = Identity();
                m.m[0][0] = w;
                m.m[1][2] = w;
                mDest.BltMatrix(&texture, 6, 6, m, clip, color, 0, TRect<int>(0, 0, 8, 8), false);
                mDest.BltMatrix(&texture, w, 6, Identity(), clip, color, 0, TRect<int>(0, 0, 8, 8), true);
                // This source starts left of the 8 x 8 texture and ends far to its right, so most
                // of the columns asked for do not exist.
                mDest.BltMatrix(&texture, 6, 6, Identity(), clip, color, 0, TRect<int>(-50, 3, 400, 2), false);
                mDest.BltMatrix(&empty, 6, 6, Identity(), clip, color, 0, TRect<int>(0, 0, 8, 8), false);
            }
        }
    }
    // A null array has to be survived with a positive count as well as with a negative one.
    mDest.BltTrianglesTex(&texture, nullptr, 5, mWhole, Color::White, 0, 0, 0, false);
    mDest.BltTrianglesTex(&texture, nullptr, -5, mWhole, Color::White, 0, 0, 0, false);
    // The sentinel after the last pixel is checked by every BitsChanged.
    EXPECT_EQ(mDest.GetBits()[kSize * kSize], MEMORYCHECK_ID);
}

// Random shapes from a fixed seed: nothing outside the clip rectangle's
// inner part (the clip less its last column and row) may change.
TEST_F(MatrixBltTest, RandomShapesStayInsideTheClipLessItsLastColumnAndRow)
{
    constexpr int kDest = 40;
    // Every pixel starts as this colour and any other value counts as written. A write of this
    // same value would go unnoticed.
    constexpr uint32_t kGuard = 0x5A3C1E0Fu;
    // The seed repeats the run on one build only. The standard leaves the distributions' results
    // and the order in which arguments are evaluated to the compiler, so other builds may draw
    // other shapes; the checks must hold for any of them.
    std::mt19937 rng(20261226);
    const auto real = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    const auto integer = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // About one coordinate in 41 is NaN and one in 41 is a billion either way. The rest range from
    // -60 to 100 round an image of 40, so many shapes cross its edges.
    const auto coord = [&] {
        switch (integer(0, 40)) {
        case 0: return std::numeric_limits<float>::quiet_NaN();
        case 1: return 1e9f * (integer(0, 1) != 0 ? 1.0f : -1.0f);
        default: return real(-60.0f, 100.0f);
        }
    };
    MemoryImage textures[3];
    TalvoTest::SetPixels(textures[0], {0xFFFFFFFFu}, 1, 1);
    TalvoTest::SetPixels(textures[1], TalvoTest::NoisePixels(7, 5, 4), 7, 5);
    TalvoTest::SetPixels(textures[2], TalvoTest::SpritePixels(16, 16, 8), 16, 16);

    int drawn = 0;
    for (int round = 0; round < 300; ++round) {
        MemoryImage dest;
        TalvoTest::SetPixels(dest, TalvoTest::SolidPixels(kDest, kDest, kGuard), kDest, kDest);
        // About half of the rounds draw into an image switched to the opaque mode, so both kinds
        // of destination are covered.
        if (integer(0, 1) != 0)
            dest.SetImageMode(false, false);
        const TRect<int> clip(integer(0, 30), integer(0, 30), integer(1, 30), integer(1, 30));
        // The image's own last column and row are left out too. A clip of (30, 5, 30, 10) leaves
        // columns 30..38 and rows 5..13; a clip one pixel wide leaves nothing that may change.
        const TRect<int> inner = TRect<int>(clip.mX, clip.mY, clip.mWidth - 1, clip.mHeight - 1)
                                     .Intersection(TRect<int>(0, 0, kDest - 1, kDest - 1));
        for (int draw = 0; draw < 8; ++draw) {
            MemoryImage& texture = textures[integer(0, 2)];
            const Color color = integer(0, 1) != 0 ? Color::White
                                                   : Color(integer(0, 255), integer(0, 255), integer(0, 255),
                                                           integer(0, 255));
            const bool blend = integer(0, 3) == 0;
            if (integer(0, 1) != 0) {
                TriVertex tris[2][3] = {
                    {TriVertex(coord(), coord(), real(-2, 3), real(-2, 3)), TriVertex(coord(), coord(), real(-2, 3), real(-2, 3)),
                     TriVertex(coord(), coord(), real(-2, 3), real(-2, 3))},
                    {TriVertex(coord(), coord(), real(-2, 3), real(-2, 3)), TriVertex(coord(), coord(), real(-2, 3), real(-2, 3)),
                     TriVertex(coord(), coord(), real(-2, 3), real(-2, 3))},
                };
                // Two corners in three stay 0. About 30 percent of the triangles (8 in 27) thus
                // have no corner colour and use the drawing colour, while the others mix coloured
                // corners with transparent ones.
                for (auto& tri : tris)
                    for (TriVertex& corner : tri)
                        corner.color = integer(0, 2) == 0 ? static_cast<uint32_t>(rng()) : 0u;
                dest.BltTrianglesTex(&texture, tris, 2, clip, color, 0, real(-5, 5), real(-5, 5), blend);
            } else {
                TalvoMatrix3 m = Identity();
                m.m[0][0] = real(-3, 3);
                m.m[0][1] = real(-3, 3);
                m.m[1][0] = real(-3, 3);
                m.m[1][1] = real(-3, 3);
                // The source may be empty, start before the texture or reach past its end; the
                // largest texture is 16 x 16.
                const TRect<int> src(integer(-4, 10), integer(-4, 10), integer(0, 30), integer(0, 30));
                dest.BltMatrix(&texture, coord(), coord(), m, clip, color, 0, src, blend);
            }
        }
        const uint32_t* bits = dest.GetBits();
        int outside = 0;
        // The conditional picks which of the two counters to raise. The count outside starts
        // afresh each round, while drawn adds up over all rounds.
        for (int y = 0; y < kDest; ++y)
            for (int x = 0; x < kDest; ++x)
                if (bits[y * kDest + x] != kGuard)
                    ++(inner.Contains(x, y) ? drawn : outside);
        ASSERT_EQ(outside, 0) << "round " << round;
        ASSERT_EQ(bits[kDest * kDest], MEMORYCHECK_ID);
    }
    EXPECT_GT(drawn, 10000);  // the shapes did reach the clip
}

TEST_F(MatrixBltTest, ClipReachingPastTheImageStopsAtItsEdge)
{
    MemoryImage texture;
    TalvoTest::SetPixels(texture, TalvoTest::SolidPixels(64, 64, 0xFFFFFFFFu), 64, 64);
    // The texture would cover pixels -26..37 and the clip reaches from -20 to 79, so the image
    // itself is the limit. What remains is 0..10 each way.
    mDest.BltMatrix(&texture, 6, 6, Identity(), TRect<int>(-20, -20, 100, 100), Color::White, 0,
                    TRect<int>(0, 0, 64, 64), false);
    // The image's own last column and row are the clip's last: empty.
    EXPECT_NE(At(0, 0), kBackground);
    EXPECT_NE(At(kSize - 2, kSize - 2), kBackground);
    EXPECT_EQ(At(kSize - 1, 0), kBackground);
    EXPECT_EQ(At(0, kSize - 1), kBackground);
}

// --- Clear margins --------------------------------------------------------------------

// A 24 × 24 texture: a 9 × 7 shard of varied texels at (8, 10), off its
// centre, the rest clear white of alpha `margin`. Alpha 1 shows in no
// filler, but keeps the whole square drawn.
std::vector<uint32_t> ShardTexels(uint32_t margin)
{
    // The generator is seeded again on every call, so two calls with different margins give the
    // same shard and differ only in the clear texels round it.
    std::mt19937 rng(91);
    std::vector<uint32_t> texels(24 * 24, margin << 24 | 0xFFFFFFu);
    for (int y = 10; y < 17; ++y)
        for (int x = 8; x < 17; ++x)
            texels[static_cast<size_t>(y) * 24 + x] = (rng() & 0xFFFFFFu) | std::max<uint32_t>(rng() >> 24, 20) << 24;
    return texels;
}

bool FarApart(uint32_t a, uint32_t b)
{
    // The four channels are compared one by one, and a difference of up to 2 passes as rounding.
    // They are made signed before subtracting, as an unsigned difference below zero would wrap to
    // a huge number.
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2)
            return true;
    return false;
}

TEST_F(MatrixBltTest, AClearMarginLeftOutChangesNothingThatShows)
{
    constexpr int kBig = 64;
    MemoryImage clear, faint, dest;
    TalvoTest::SetPixels(clear, ShardTexels(0), 24, 24);
    TalvoTest::SetPixels(faint, ShardTexels(1), 24, 24);
    const TRect<int> whole(0, 0, kBig, kBig);
    int covered = 0, differing = 0;
    for (int turn = 0; turn < 10; ++turn) {
        TalvoTransform2D m;
        // The scale grows from 1 to 2.35. The shard's farthest corner is about 7.1 texels from the
        // centre, so at most 16.6 pixels, and the shard stays inside the 64-pixel image at every
        // angle.
        m.Scale(1 + 0.15f * static_cast<float>(turn), 1 + 0.15f * static_cast<float>(turn));
        m.RotateRad(0.6f * static_cast<float>(turn));
        const Color tint = turn % 3 == 0 ? Color::White : Color(200, 120, 255, 190);
        for (bool filtered : {false, true}) {
            std::vector<uint32_t> drawn[2];
            for (int k = 0; k < 2; ++k) {
                TalvoTest::SetPixels(dest, TalvoTest::SolidPixels(kBig, kBig, kBackground), kBig, kBig);
                // The centre moves by 0.37 pixels each turn, so the edges of the shard fall on
                // different fractions of a pixel.
                dest.BltMatrix(k == 0 ? &clear : &faint, 31.3f + 0.37f * static_cast<float>(turn), 30.6f, m, whole,
                               tint, 0, TRect<int>(0, 0, 24, 24), filtered);
                drawn[k].assign(dest.GetBits(), dest.GetBits() + kBig * kBig);
            }
            for (size_t i = 0; i < drawn[0].size(); ++i) {
                // Covered pixels are counted in the picture with the faint margin, which is the
                // one drawn as a whole square.
                covered += drawn[1][i] != kBackground ? 1 : 0;
                differing += FarApart(drawn[0][i], drawn[1][i]) ? 1 : 0;
            }
        }
    }
    // Ten turns, each with and without filtering, make 20 pictures. Even at scale 1 the shard has
    // 63 texels, so an average above 50 pixels is expected.
    EXPECT_GT(covered, 20 * 50);
    EXPECT_LE(differing * 50, covered);
}

// The strip corners a filler is handed.
std::vector<SWHelper::SWVertex> gStrips;

// This stands in for a filler: it draws nothing and keeps the corners. It receives no pointer of
// the caller's own, so it has to store them in a global. It reads exactly four vertices, the strip
// of one quad.
void RecordStrip(SWHelper::SWVertex* verts, void*, unsigned int, const SWHelper::SWTextureInfo*, SWHelper::SWDiffuse&)
{
    gStrips.insert(gStrips.end(), verts, verts + 4);
}

TEST_F(MatrixBltTest, OnlyTheVisibleRectangleAndAPixelRoundItIsDrawn)
{
    constexpr int kBig = 64;
    MemoryImage texture, dest;
    TalvoTest::SetPixels(texture, ShardTexels(0), 24, 24);
    TalvoTest::SetPixels(dest, TalvoTest::SolidPixels(kBig, kBig, kBackground), kBig, kBig);
    // The recorder is put in for both formats, so the test does not depend on which of the two the
    // draw asks for.
    for (int format : {0x8888, 0x888})
        SWTri_AddDrawStripFunc(true, true, false, false, format, false, &RecordStrip);
    // The list is global and only ever appended to, so it has to be emptied before the draws that
    // are counted.
    gStrips.clear();
    // Centred on (30.5, 30.5): the texture's corner lands on (18, 18).
    dest.BltMatrix(&texture, 30.5f, 30.5f, Identity(), TRect<int>(0, 0, kBig, kBig), Color::White, 0,
                   TRect<int>(0, 0, 24, 24), false);
    // A source of nothing but clear texels draws nothing at all.
    dest.BltMatrix(&texture, 30.5f, 30.5f, Identity(), TRect<int>(0, 0, kBig, kBig), Color::White, 0,
                   TRect<int>(0, 0, 6, 24), false);
    // The recorder is taken out before the first ASSERT, which returns from the test when it fails
    // and would leave it registered for the tests that follow.
    for (int format : {0x8888, 0x888})
        SWTri_AddDrawStripFunc(true, true, false, false, format, false, nullptr);

    // Four corners in all means that the first draw made a single strip and the second, whose
    // source ends two columns before the shard, never reached the filler.
    ASSERT_EQ(gStrips.size(), 4u);
    int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    float uLeft = 1e9f, uRight = -1e9f;
    // Only the extremes are compared, so the order of the corners within the strip is left open.
    for (const SWHelper::SWVertex& v : gStrips) {
        left = std::min(left, v.mX);
        right = std::max(right, v.mX);
        top = std::min(top, v.mY);
        bottom = std::max(bottom, v.mY);
        // Texture coordinates are in 16.16 fixed point and in texels, not in 0..1, so dividing by
        // 65536 gives the texel column.
        uLeft = std::min(uLeft, static_cast<float>(v.mU) / 65536);
        uRight = std::max(uRight, static_cast<float>(v.mU) / 65536);
    }
    // Texels 7..17 across and 9..17 down, a pixel round the shard.
    EXPECT_EQ(left, 25 << 16);
    EXPECT_EQ(right, 36 << 16);
    EXPECT_EQ(top, 27 << 16);
    EXPECT_EQ(bottom, 36 << 16);
    EXPECT_FLOAT_EQ(uLeft, 7);
    EXPECT_FLOAT_EQ(uRight, 18);
}

// --- Drawing context ------------------------------------------------------------------

TEST_F(MatrixBltTest, DrawImageMatrixCutsASourceReachingPastTheImage)
{
    MemoryImage texture;
    TalvoTest::SetPixels(texture, NamedTexels(4, 4), 4, 4);
    Graphics g(&mDest);
    // Six columns from a four-wide image: the last two would read the next
    // row. Cut, the four real columns stay where they were.
    g.DrawImageMatrix(&texture, Identity(), TRect<int>(0, 0, 6, 4), 6, 6);
    // Six columns about x 6 start at x 3. If the centre were taken again from the four columns
    // left after the cut, the image would start at 4 instead, and this loop would see every texel
    // one pixel off.
    for (int x = 3; x < 7; ++x)
        EXPECT_EQ(At(x, 4), 0xFF800000u | static_cast<uint32_t>(x - 3)) << x;
    EXPECT_EQ(At(7, 4), kBackground);
    EXPECT_EQ(At(8, 4), kBackground);
}

TEST_F(MatrixBltTest, DrawImageMatrixOfASourceWhollyOutsideDrawsNothing)
{
    MemoryImage texture;
    TalvoTest::SetPixels(texture, NamedTexels(4, 4), 4, 4);
    Graphics g(&mDest);
    // The source begins at column 4, one past the last column of the texture, so nothing is left
    // after the cut.
    g.DrawImageMatrix(&texture, Identity(), TRect<int>(4, 0, 4, 4), 6, 6);
    EXPECT_EQ(Map().find('#'), std::string::npos);
}

} // namespace
