/*
 * Checks where and with what value fills, lines, coverage spans and blits change the pixels of an
 * image, and which path a draw takes. A case typically builds an image of one solid value, draws
 * on it, then compares raw 32-bit pixels, the points that differ from the start value, and the
 * lock depth. Expected points and values are literals worked out from the blend arithmetic, so a
 * change in rounding shows up as a failure. Routing tests read the shared log behind SeenRoutes
 * and clear it after setup, so that only their own draws count. The first fixture runs the display
 * without 3-D; a second one near the end runs it with 3-D, where the same calls take other paths.
 */
#include "talvoappframework/graphics/DDImage.h"

#include "talvoappframework/core/Color.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Span.h"
#include "tests/support/SurfaceDrawFixture.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Talvo;
using TalvoTest::SameColor;
using TalvoTest::SeenRoutes;
using Points = std::vector<std::pair<int, int>>;

// Base for the tests on a display without 3-D. InitDisplay must follow the parent's SetUp, and the
// parameterised fixtures below inherit this order.
class SurfaceDrawTest : public TalvoTest::SurfaceDrawFixture {
protected:
    void SetUp() override
    {
        SurfaceDrawFixture::SetUp();
        InitDisplay(false);
    }

    // Orders points by row, then by column, so a comparison does not depend on the order in which
    // pixels were found. An expected list that is not passed through here must itself be written
    // row by row. The argument is a copy, so shared constants such as kWholeRun stay untouched.
    static Points Sorted(Points points)
    {
        std::sort(points.begin(), points.end(), [](const auto& a, const auto& b) {
            return a.second != b.second ? a.second < b.second : a.first < b.first;
        });
        return points;
    }
};

// --- Fills ---------------------------------------------------------------

struct FillCase {
    const char* name;
    // Raw value that fills the whole image before the draw; pixels outside the rectangle must
    // still hold it afterwards.
    uint32_t    dest;
    Color       color;
    int         mode;
    // Raw surface value including the alpha byte, which differs by mode: normal fills leave 255
    // there and additive ones leave 0.
    uint32_t    expected;
};
// Normal fills add both shares before dividing by 256. In the translucent case blue is (50 × 100 +
// 96 × 156) / 256 = 78, or 0x4E; flooring each share first would give 19 + 58 = 77. Opaque colours
// still use weight 255, so 229 becomes 229 × 255 / 256 = 228. Additive fills scale by alpha / 255
// instead: 255 × 128 / 255 = 128, and 0x10 + 128 = 0x90.
const FillCase kFillCases[] = {
    {"OpaqueWhiteIs254WithFullAlpha", 0xFF000000u, Color(255, 255, 255), 0, 0xFFFEFEFEu},
    {"OpaqueLosesOneStepPerChannel", 0xFF000000u, Color(229, 228, 1), 0, 0xFFE4E300u},
    {"HalfWhiteOverBlackIs127", 0xFF000000u, Color(255, 255, 255, 128), 0, 0xFF7F7F7Fu},
    {"TranslucentKeepsTheDestinationShare", 0xFF204060u, Color(200, 100, 50, 100), 0, 0xFF614E4Eu},
    {"AdditiveWithoutAlphaOnlyClearsAlpha", 0xFF123456u, Color(255, 255, 255, 0), 1, 0x00123456u},
    {"AdditiveSaturatesPerChannel", 0xFFF01020u, Color(100, 50, 25), 1, 0x00FF4239u},
    {"AdditiveScalesByAlpha", 0xFF101010u, Color(255, 255, 255, 128), 1, 0x00909090u},
    {"OtherModesDrawNothing", 0xFF123456u, Color(255, 255, 255), 2, 0xFF123456u},
};

class SurfaceFillTest : public SurfaceDrawTest, public ::testing::WithParamInterface<FillCase> {};

// The rectangle is x, y, width, height, so (1, 1, 2, 2) covers columns and rows 1 to 2. Pixels (0,
// 0) and (3, 2) lie just outside and catch a fill that is one too wide.
TEST_P(SurfaceFillTest, WritesTheSurfaceValue)
{
    const FillCase& c = GetParam();
    auto image = MakeSurfaceImage(4, 4, c.dest);
    image->FillRect(TRect<int>(1, 1, 2, 2), c.color, c.mode);
    ASSERT_NE(image->mSurface, nullptr);
    EXPECT_EQ(Pixel(*image, 1, 1), c.expected);
    EXPECT_EQ(Pixel(*image, 2, 2), c.expected);
    EXPECT_EQ(Pixel(*image, 0, 0), c.dest);
    EXPECT_EQ(Pixel(*image, 3, 2), c.dest);
    // One level of locking during the fill, and none left over once it returns.
    EXPECT_EQ(image->mDeepest, 1);
    EXPECT_EQ(image->mLockCount, 0);
    // The surface is the only copy now; reading back gives opaque bits.
    EXPECT_EQ(image->mBits, nullptr);
    // This has to come after the null check on mBits, because GetBits builds the copy that the
    // check expects to be absent. Index 5 is row 1, column 1 of the 4-wide image.
    ASSERT_NE(image->GetBits(), nullptr);
    EXPECT_EQ(image->GetBits()[5], c.expected | 0xFF000000u);
}

// The case name becomes part of the test name, so googletest needs it to be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Surface, SurfaceFillTest, ::testing::ValuesIn(kFillCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Of the five fills only two leave a mark. The first reaches from -5 up to, but not including, 2,
// so it keeps columns and rows 0 to 1. The last two have no width or a negative one and must draw
// nothing.
TEST_F(SurfaceDrawTest, FillsOutsideTheSurfaceAreCutToIt)
{
    auto image = MakeSurfaceImage(4, 3, 0xFF000000u);
    image->FillRect(TRect<int>(-5, -5, 7, 7), Color(255, 0, 0), 0);
    // 3 + INT_MAX does not fit an int, so the far edge cannot be found by plain int addition. Cut
    // to the 4 × 3 surface, one pixel at (3, 2) remains.
    image->FillRect(TRect<int>(3, 2, INT_MAX, INT_MAX), Color(0, 255, 0), 1);
    // INT_MIN + INT_MAX is -1, so this rectangle ends left of and above the surface despite its
    // size.
    image->FillRect(TRect<int>(INT_MIN, INT_MIN, INT_MAX, INT_MAX), Color(0, 0, 255), 0);
    image->FillRect(TRect<int>(1, 1, 0, 5), Color(0, 0, 255), 0);
    image->FillRect(TRect<int>(1, 1, -3, 2), Color(0, 0, 255), 0);
    EXPECT_EQ(Sorted(Changed(*image, 0xFF000000u)), (Points{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {3, 2}}));
    EXPECT_EQ(Pixel(*image, 3, 2), 0x0000FF00u);
}

// When no surface can be made, the fill has to give up without dropping mBits, which then holds
// the only copy of the image.
TEST_F(SurfaceDrawTest, FillWithoutAPossibleSurfaceKeepsThePixels)
{
    // A display never initialised cannot make surfaces.
    DDInterface bare(mApp.get());
    DDImage image(&bare);
    TalvoTest::SetPixels(image, TalvoTest::SolidPixels(2, 2, 0xFF102030u), 2, 2);
    image.FillRect(TRect<int>(0, 0, 2, 2), Color(255, 255, 255), 0);
    EXPECT_EQ(image.mSurface, nullptr);
    ASSERT_NE(image.mBits, nullptr);
    EXPECT_EQ(image.mBits[0], 0xFF102030u);
}

// --- Plain lines -----------------------------------------------------------

struct LineCase {
    const char* name;
    int         mode;
    // Kept as doubles because the fraction of a start point can change which pixels are plotted.
    double      x1, y1, x2, y2;
    Points      expected;
};
// Same slope as kWholeRun, but the half-pixel start carries into the error term: the row changes
// at x = 2, 5 and 8 instead of 2, 6 and 9.
const Points kSubPixelRun = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}, {7, 2}, {8, 3}, {9, 3}, {10, 3}};
// Rows of 0.3 × x, rounded to the nearest. At x = 5 the exact row is 1.5 and the tie stays on row
// 1. Walking from the other end with the same tie rule would give row 2 there, so the reversed
// case also pins down which end the walk starts from.
const Points kWholeRun = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 2}, {7, 2}, {8, 2}, {9, 3}, {10, 3}};
const LineCase kLineCases[] = {
    {"NormalStartsFromTheSubPixelError", 0, 0.5, 0.5, 10.5, 3.5, kSubPixelRun},
    {"AdditiveIgnoresTheSubPixelStart", 1, 0.5, 0.5, 10.5, 3.5, kWholeRun},
    {"NormalFromWholePixels", 0, 0, 0, 10, 3, kWholeRun},
    {"AdditiveFromWholePixels", 1, 0, 0, 10, 3, kWholeRun},
    {"ReversedLinePlotsTheSamePixels", 0, 10, 3, 0, 0, kWholeRun},
    {"RisingLineStepsUp", 0, 0, 3, 10, 0,
     {{0, 3}, {1, 3}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 1}, {7, 1}, {8, 1}, {9, 0}, {10, 0}}},
    {"SteepLineMirrorsTheAxes", 0, 0, 0, 3, 10,
     {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {2, 6}, {2, 7}, {2, 8}, {3, 9}, {3, 10}}},
    {"SteepLeftwardLineStepsLeft", 1, 3, 0, 0, 10,
     {{3, 0}, {3, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}, {1, 6}, {1, 7}, {1, 8}, {0, 9}, {0, 10}}},
    {"DiagonalTieIsSteep", 0, 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
    // The last minor step would leave the end points' box: the line stops.
    {"StopsWhereTheMinorStepLeavesTheBox", 0, 0, 0, 10, 0.9,
     {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}}},
};

class SurfaceLineTest : public SurfaceDrawTest, public ::testing::WithParamInterface<LineCase> {};

// The image is larger than any of the runs, so clipping plays no part here. Changed compares the
// alpha byte too, so a pixel written with its old colour but another alpha would also count.
TEST_P(SurfaceLineTest, PlotsTheWalk)
{
    const LineCase& c = GetParam();
    auto image = MakeSurfaceImage(16, 12, 0xFF000000u);
    image->DrawLine(c.x1, c.y1, c.x2, c.y2, Color(255, 255, 255), c.mode);
    EXPECT_EQ(Sorted(Changed(*image, 0xFF000000u)), Sorted(c.expected));
    EXPECT_EQ(image->mDeepest, 1);
    EXPECT_EQ(image->mBits, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Surface, SurfaceLineTest, ::testing::ValuesIn(kLineCases),
                         [](const auto& i) { return std::string(i.param.name); });

struct LineColourCase {
    const char* name;
    uint32_t    dest;
    Color       color;
    int         mode;
    uint32_t    expected;
};
// Lines blend with rounding, unlike fills: (200 × 255 + 128) / 256 gives 199, while (100 × 255 +
// 128) / 256 gives 100, where a fill would leave 99. Both modes leave alpha 0. In the clamping
// case -5 counts as 0, so green keeps its 0x10 instead of being lowered.
const LineColourCase kLineColourCases[] = {
    {"OpaqueRoundsHighChannelsDownWithAlphaZero", 0xFF000000u, Color(200, 100, 0), 0, 0x00C76400u},
    {"TranslucentBlendsWithRounding", 0xFF404040u, Color(200, 100, 0, 128), 0, 0x00845220u},
    {"AdditiveSaturates", 0xFFF01020u, Color(100, 50, 25), 1, 0x00FF4239u},
    {"AdditiveColourOutOfRangeIsClamped", 0xFF101010u, Color(999, -5, 300), 1, 0x00FF10FFu},
};

class SurfaceLineColourTest : public SurfaceDrawTest, public ::testing::WithParamInterface<LineColourCase> {};

// Both end points must carry the blended value, so the walk includes its last pixel. Pixel (0, 1),
// directly below the start, must stay as it was.
TEST_P(SurfaceLineColourTest, WritesTheLineValue)
{
    const LineColourCase& c = GetParam();
    auto image = MakeSurfaceImage(8, 8, c.dest);
    image->DrawLine(0, 0, 5, 2, c.color, c.mode);
    EXPECT_EQ(Pixel(*image, 0, 0), c.expected);
    EXPECT_EQ(Pixel(*image, 5, 2), c.expected);
    EXPECT_EQ(Pixel(*image, 0, 1), c.dest);
}

INSTANTIATE_TEST_SUITE_P(Surface, SurfaceLineColourTest, ::testing::ValuesIn(kLineColourCases),
                         [](const auto& i) { return std::string(i.param.name); });

// A line along one row or column is passed on to FillRect, so the log shows two entries per call.
// Both end points are included: x from 5 to 9 is a fill five pixels wide. The column 9.8 is cut to
// 9, and the upward line is turned round to cover rows 1 to 3.
TEST_F(SurfaceDrawTest, StraightLinesBecomeRoutedFills)
{
    auto image = MakeSurfaceImage(12, 10, 0xFF000000u);
    image->DrawLine(5, 7, 9, 7, Color(255, 255, 255), 0);
    image->DrawLineAA(9.8, 3, 9.8, 1, Color(255, 255, 255), 0);
    // Fills write alpha 255 and 254s; lines would write alpha 0.
    Points expected = {{5, 7}, {6, 7}, {7, 7}, {8, 7}, {9, 7}, {9, 1}, {9, 2}, {9, 3}};
    EXPECT_EQ(Sorted(Changed(*image, 0xFF000000u)), Sorted(expected));
    EXPECT_EQ(Pixel(*image, 9, 2), 0xFFFEFEFEu);
    EXPECT_EQ(SeenRoutes(), (std::vector<std::string>{"DrawLine:direct", "FillRect:direct", "DrawLineAA:direct",
                                                      "FillRect:direct"}));
}

// Coordinates that are not finite, or too large for an int, must be dropped before they are
// converted, since converting such a double to int is undefined in C++.
TEST_F(SurfaceDrawTest, LinesOffTheSurfaceOrNotFiniteWriteNothingOutside)
{
    auto image = MakeSurfaceImage(6, 5, 0xFF000000u);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    image->DrawLine(nan, 0, 3, 4, Color::White, 0);
    image->DrawLineAA(0, nan, 3, 4, Color::White, 0);
    image->DrawLine(0, 0, inf, 2, Color::White, 1);
    // Geometrically this line does pass over the surface, yet the expected result is no pixel at
    // all: ends this far out reject the whole line instead of being clipped.
    image->DrawLine(-1e12, 0, 1e12, 3, Color::White, 0);
    image->DrawLineAA(-1e12, 0, 3, 1e12, Color::White, 0);
    image->DrawLine(nan, nan, nan, nan, Color::White, 0);  // neither straight nor drawn
    EXPECT_TRUE(Changed(*image, 0xFF000000u).empty());

    // A line crossing the surface draws only its pixels inside.
    image->DrawLine(-4, -2, 10, 5, Color::White, 0);
    image->DrawLine(2, -3, 4, 9, Color::White, 1);
    image->DrawLineAA(-3, -1, 9, 4, Color::White, 0);
    image->DrawLineAA(7, -2, 2, 9, Color::White, 0);
    image->DrawLine(-3, 2, 1e6, 2, Color::White, 0);   // a straight one: a cut fill
    EXPECT_FALSE(Changed(*image, 0xFF000000u).empty());
}

// --- Anti-aliased lines ----------------------------------------------------------

// What a weight w of opaque white leaves on black: floor(254 × w / 256).
uint32_t WhiteAt(uint32_t w)
{
    const uint32_t v = 254 * w / 256;
    return (v << 16) | (v << 8) | v;
}

// With slope 1/2 the line is halfway between two rows at odd x, and the weights 127 and 128 add up
// to 255. At x = 2 it lies exactly on row 1, yet the neighbour below is still written with weight
// 0. The end pixel is expected at 127, not at full weight.
TEST_F(SurfaceDrawTest, AntiAliasedLineSplitsEachStepBetweenTwoRows)
{
    auto image = MakeSurfaceImage(8, 6, 0xFF000000u);
    image->DrawLineAA(0, 0, 4, 2, Color(255, 255, 255), 0);
    const struct {
        int      x, y;
        uint32_t weight;
    } kWeights[] = {{0, 0, 255}, {1, 0, 127}, {1, 1, 128}, {2, 1, 255}, {2, 2, 0},
                    {3, 1, 127}, {3, 2, 128}, {4, 2, 127}};
    Points expected;
    for (const auto& w : kWeights) {
        EXPECT_EQ(Pixel(*image, w.x, w.y), WhiteAt(w.weight)) << w.x << "," << w.y;
        expected.emplace_back(w.x, w.y);
    }
    // (2, 2) took weight 0 yet was rewritten, with alpha 0.
    EXPECT_EQ(Sorted(Changed(*image, 0xFF000000u)), Sorted(expected));
    EXPECT_EQ(image->mDeepest, 1);
}

TEST_F(SurfaceDrawTest, AntiAliasedTranslucentColourScalesTheWeight)
{
    auto image = MakeSurfaceImage(8, 6, 0xFF000000u);
    // Alpha 127 is raised by one to 128 before scaling. Weight 255 thus becomes 127, and weight
    // 128 becomes 64.
    image->DrawLineAA(0, 0, 4, 2, Color(255, 255, 255, 127), 0);
    // a = (128 × w) >> 8.
    EXPECT_EQ(Pixel(*image, 0, 0), WhiteAt((128 * 255) >> 8));
    EXPECT_EQ(Pixel(*image, 1, 1), WhiteAt((128 * 128) >> 8));
}

// The rows differ by 0.0001, so the shortcut to a fill does not apply and the values are those of
// a line, with alpha 0. Only the inner columns 1 to 9 touch row 1; the two end pixels have no
// neighbour, so (0, 1) and (10, 1) keep their alpha.
TEST_F(SurfaceDrawTest, NearlyHorizontalAntiAliasedLineIsDrawnAsALine)
{
    auto image = MakeSurfaceImage(12, 4, 0xFF000000u);
    image->DrawLineAA(0, 0, 10, 0.0001, Color(255, 255, 255), 0);
    for (int x = 0; x <= 10; ++x)
        EXPECT_EQ(Pixel(*image, x, 0), WhiteAt(255)) << x;
    for (int x = 1; x <= 9; ++x)
        EXPECT_EQ(Pixel(*image, x, 1), 0u) << x;  // neighbours of weight 0
    EXPECT_EQ(Pixel(*image, 0, 1), 0xFF000000u);
    EXPECT_EQ(Pixel(*image, 10, 1), 0xFF000000u);
}

TEST_F(SurfaceDrawTest, SteepAntiAliasedLineKeepsItsNeighbourInTheRow)
{
    auto image = MakeSurfaceImage(4, 12, 0xFF000000u);
    // Steps left onto column 0; a neighbour at column -1 would land on the
    // last pixel of the row above.
    image->DrawLineAA(1.5, 0.5, 0.2, 11.2, Color(255, 255, 255), 0);
    // Column 3 is the last of each row, where a write at column -1 of the next row would show up.
    for (int y = 0; y < 12; ++y)
        EXPECT_EQ(Pixel(*image, 3, y), 0xFF000000u) << y;
    EXPECT_NE(Pixel(*image, 0, 11), 0xFF000000u);
}

// Both ends fall in pixel (1, 1), so there is no step to take. The walk must still plot that one
// pixel and stop.
TEST_F(SurfaceDrawTest, AntiAliasedLineInsideOnePixelEnds)
{
    auto image = MakeSurfaceImage(4, 4, 0xFF000000u);
    image->DrawLineAA(1.2, 1.1, 1.7, 1.9, Color(255, 255, 255), 0);
    EXPECT_EQ(Changed(*image, 0xFF000000u), (Points{{1, 1}}));
}

TEST_F(SurfaceDrawTest, AdditiveAntiAliasedLineLeavesTheSurfaceAlone)
{
    auto image = MakeSurfaceImage(8, 6, 0xFF102030u);
    // Mode 1 has no anti-aliased form on this path: the call is accepted and writes nothing, not
    // even a changed alpha byte.
    image->DrawLineAA(0, 0, 4, 2, Color(255, 255, 255), 1);
    EXPECT_TRUE(Changed(*image, 0xFF102030u).empty());
}

// --- Coverage spans -------------------------------------------------------------

TEST_F(SurfaceDrawTest, CoverageBlendsEachSpanPixelByItsByte)
{
    auto image = MakeSurfaceImage(8, 6, 0xFF000000u);
    // A 4 × 3 coverage rectangle at (2, 1).
    const unsigned char coverage[12] = {255, 127, 0, 9, 10, 11, 12, 13, 255, 255, 255, 255};
    // A span is row, first column, width. The first reads coverage bytes 0 to 2, and the second,
    // two rows down and two columns in, reads bytes 10 and 11. The middle row of the coverage is
    // never used.
    Span spans[2] = {{1, 2, 3}, {3, 4, 2}};
    // The 7 stands where other calls pass 0 and does not stop the drawing, unlike a fill in mode
    // 2.
    image->FillScanLinesWithCoverage(spans, 2, Color(255, 255, 255), 7, coverage, 2, 1, 4, 3);
    EXPECT_EQ(Pixel(*image, 2, 1), WhiteAt(255));
    EXPECT_EQ(Pixel(*image, 3, 1), WhiteAt(127));
    // 254 × 1 / 256 is 0, so the colour stays black, but the alpha byte is cleared. That is why
    // this pixel counts among the five changed ones.
    EXPECT_EQ(Pixel(*image, 4, 1), WhiteAt(1));
    EXPECT_EQ(Pixel(*image, 5, 1), 0xFF000000u);
    EXPECT_EQ(Pixel(*image, 4, 3), WhiteAt(255));
    EXPECT_EQ(Pixel(*image, 5, 3), WhiteAt(255));
    EXPECT_EQ(Changed(*image, 0xFF000000u).size(), 5u);
    EXPECT_EQ(image->mDeepest, 1);
    EXPECT_EQ(image->mBits, nullptr);
    EXPECT_EQ(SeenRoutes().back(), "FillScanLinesWithCoverage:direct");
}

// Even at coverage 255 the destination keeps a share of 1/256. For white that is 255 / 256, which
// floors to 0, so black really comes out as 0.
TEST_F(SurfaceDrawTest, FullCoverageKeepsAFloorOfTheDestination)
{
    auto image = MakeSurfaceImage(2, 1, 0xFFFFFFFFu);
    const unsigned char coverage[2] = {255, 255};
    Span span{0, 0, 2};
    image->FillScanLinesWithCoverage(&span, 1, Color(0, 0, 0), 0, coverage, 0, 0, 2, 1);
    EXPECT_EQ(Pixel(*image, 0, 0), 0u);  // floor(255 × 1 / 256)
}

TEST_F(SurfaceDrawTest, SpansOffTheSurfaceOrTheCoverageAreCut)
{
    auto image = MakeSurfaceImage(4, 3, 0xFF000000u);
    std::vector<unsigned char> coverage(8 * 8, 255);
    // Only the second and third spans reach the 4 × 3 surface: columns -3 to 1 are cut to 0 and 1,
    // and the hundred columns from 3 are cut to one. The others are off the surface or have no
    // positive width, and in one of them start plus width overflows an int.
    Span spans[] = {{-1, 0, 4},          {1, -3, 5},     {1, 3, 100}, {2, INT_MAX, INT_MAX},
                    {2, INT_MIN, 2},     {3, 0, 4},      {0, 0, -5},  {0, 0, 0},
                    {INT_MAX, 0, 2}};
    // The coverage rectangle (-2, -2, 8, 8) holds every surface pixel.
    image->FillScanLinesWithCoverage(spans, static_cast<int>(std::size(spans)), Color::White, 0, coverage.data(), -2,
                                     -2, 8, 8);
    EXPECT_EQ(Sorted(Changed(*image, 0xFF000000u)), (Points{{0, 1}, {1, 1}, {3, 1}}));

    // Coverage smaller than the spans: only its pixels are read.
    auto other = MakeSurfaceImage(4, 3, 0xFF000000u);
    Span wide{1, 0, 4};
    // The coverage rectangle holds columns 1 and 2 of row 1, so the four-pixel span shrinks to
    // these two.
    other->FillScanLinesWithCoverage(&wide, 1, Color::White, 0, coverage.data(), 1, 1, 2, 1);
    EXPECT_EQ(Sorted(Changed(*other, 0xFF000000u)), (Points{{1, 1}, {2, 1}}));
    // An empty coverage rectangle, a count of zero and a null span pointer must each be a no-op.
    // The null case still passes a count of 3, so the pointer has to be tested before any span is
    // read.
    other->FillScanLinesWithCoverage(&wide, 1, Color::White, 0, coverage.data(), 0, 0, 0, 0);
    other->FillScanLinesWithCoverage(&wide, 0, Color::White, 0, coverage.data(), 0, 0, 4, 3);
    other->FillScanLinesWithCoverage(nullptr, 3, Color::White, 0, coverage.data(), 0, 0, 4, 3);
    EXPECT_EQ(Changed(*other, 0xFF000000u).size(), 2u);
}

// --- Routing -------------------------------------------------------------------

enum class Target { Plain, Transparent };

// One call of every routed primitive, in this order.
void DrawEveryPrimitive(DDImage& image, Image& source)
{
    const unsigned char coverage[4] = {255, 255, 255, 255};
    Span span{0, 0, 2};
    const TRect<int> clip(0, 0, image.mWidth, image.mHeight);
    image.FillRect(TRect<int>(0, 0, 2, 2), Color(255, 0, 0), 0);
    image.DrawLine(0, 0, 3, 1, Color(0, 255, 0), 0);
    image.DrawLineAA(0, 0, 3, 1, Color(0, 255, 0), 0);
    image.BltRotated(&source, 1, 1, TRect<int>(0, 0, 3, 3), clip, Color::White, 0, 0.3, 1.5f, 1.5f);
    // The fractional x makes BltF hand over to BltRotated on the direct and software paths, which
    // adds one more log entry there. On the 3-D path BltF is logged alone.
    image.BltF(&source, 1.5f, 1.0f, TRect<int>(0, 0, 3, 3), clip, Color::White, 0);
    // Last: bits read back after a direct draw are opaque everywhere, which
    // would end the software test of a transparent image.
    image.FillScanLinesWithCoverage(&span, 1, Color(0, 0, 255), 0, coverage, 0, 0, 2, 2);
}

TEST_F(SurfaceDrawTest, ImagesWithoutTransparencyDrawDirect)
{
    auto image = MakeSurfaceImage(6, 6, 0xFF000000u);
    auto source = MakeSurfaceImage(3, 3, 0xFF00FF00u);
    // Cleared after the images are built and just before the draws, so that the log holds these
    // calls alone.
    SeenRoutes().clear();
    DrawEveryPrimitive(*image, *source);
    EXPECT_EQ(SeenRoutes(),
              (std::vector<std::string>{"FillRect:direct", "DrawLine:direct", "DrawLineAA:direct",
                                        "BltRotated:direct", "BltF:direct", "BltRotated:direct",
                                        "FillScanLinesWithCoverage:direct"}));
    EXPECT_EQ(image->mLockCount, 0);
    EXPECT_EQ(image->mDeepest, 1);
    EXPECT_NE(image->mSurface, nullptr);
    EXPECT_EQ(image->mBits, nullptr);
}

TEST_F(SurfaceDrawTest, TransparentImagesDrawInSoftwareButCoverageStaysDirect)
{
    auto image = std::make_unique<TalvoTest::DepthImage>(mDisplay.get());
    std::vector<uint32_t> pixels = TalvoTest::SolidPixels(6, 6, 0xFF000000u);
    // One pixel with alpha 0 is enough to mark the image as transparent. It is the last one, away
    // from the shapes drawn near the top left corner.
    pixels[35] = 0;
    TalvoTest::SetPixels(*image, pixels, 6, 6);
    ASSERT_TRUE(image->mHasTrans);
    auto source = MakeSurfaceImage(3, 3, 0xFF00FF00u);
    SeenRoutes().clear();
    DrawEveryPrimitive(*image, *source);
    EXPECT_EQ(SeenRoutes(),
              (std::vector<std::string>{"FillRect:software", "DrawLine:software", "DrawLineAA:software",
                                        "BltRotated:software", "BltF:software", "BltRotated:software",
                                        "FillScanLinesWithCoverage:direct"}));
    EXPECT_EQ(image->mLockCount, 0);
}

// With locking disabled neither call may write. BltRotated notices this before choosing a path and
// logs none, while FillRect logs its path first and then draws nothing.
TEST_F(SurfaceDrawTest, LockedOutImageDrawsNoRotatedBlit)
{
    auto image = MakeSurfaceImage(6, 6, 0xFF000000u);
    auto source = MakeSurfaceImage(3, 3, 0xFF00FF00u);
    image->mLockDisabled = true;
    // Reset after the images are made, so that the count covers only the two draws below.
    image->mLockCalls = 0;
    SeenRoutes().clear();
    image->BltRotated(source.get(), 1, 1, TRect<int>(0, 0, 3, 3), TRect<int>(0, 0, 6, 6), Color::White, 0, 0.0, 0,
                      0);
    image->FillRect(TRect<int>(0, 0, 6, 6), Color::White, 0);
    EXPECT_EQ(SeenRoutes(), (std::vector<std::string>{"BltRotated:none", "FillRect:direct"}));
    // The source is marked as drawn even though no pixel of it was copied.
    EXPECT_TRUE(source->mDrawn);
    EXPECT_EQ(image->mLockCalls, 0);
    // Locking is allowed again before Changed looks at the pixels, and after mLockCalls has been
    // checked.
    image->mLockDisabled = false;
    EXPECT_TRUE(Changed(*image, 0xFF000000u).empty());
}

TEST_F(SurfaceDrawTest, NestedUnderAnOuterLockTheDrawAddsOneLevel)
{
    auto image = MakeSurfaceImage(4, 4, 0xFF000000u);
    ASSERT_TRUE(image->LockSurface());
    image->FillRect(TRect<int>(0, 0, 1, 1), Color::White, 0);
    image->DrawLine(0, 1, 3, 2, Color::White, 1);
    // Each draw adds a level on top of the outer lock and gives it back, so the depth peaks at 2
    // and the count returns to 1. A draw that released too much would end the caller's lock early.
    EXPECT_EQ(image->mDeepest, 2);
    EXPECT_EQ(image->mLockCount, 1);
    image->UnlockSurface();
    EXPECT_EQ(Pixel(*image, 0, 0), 0xFFFEFEFEu);
}

// --- The screen without and with 3-D ---------------------------------------------------

TEST_F(SurfaceDrawTest, ScreenWithout3DDrawsDirectAndPresentsIt)
{
    Image* screen = mDisplay->GetScreenImage();
    ASSERT_FALSE(DDImage::Check3D(screen));
    DDImage source(mDisplay.get());
    TalvoTest::SetPixels(source, TalvoTest::SolidPixels(8, 8, 0xFF0000FFu), 8, 8);
    SeenRoutes().clear();
    screen->FillRect(TRect<int>(0, 0, 40, 20), Color(255, 0, 0), 0);
    screen->DrawLine(0, 30, 39, 35, Color(0, 255, 0), 0);
    screen->BltRotated(&source, 60, 10, TRect<int>(0, 0, 8, 8), TRect<int>(0, 0, kWidth, kHeight), Color::White, 0,
                       0.0, 0.0f, 0.0f);
    EXPECT_EQ(SeenRoutes(),
              (std::vector<std::string>{"FillRect:direct", "DrawLine:direct", "BltRotated:direct"}));
    // Read back from the draw surface, as the screenshot does.
    auto* surfaceImage = static_cast<DDImage*>(screen);
    // Must be checked before GetBits, which creates the copy. Pixels in that copy are found at y ×
    // kWidth + x, with alpha forced to 255 even where the line wrote 0.
    EXPECT_EQ(surfaceImage->mBits, nullptr);
    const uint32_t* bits = surfaceImage->GetBits();
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits[5 * kWidth + 5], 0xFFFE0000u);
    EXPECT_EQ(bits[30 * kWidth + 0], 0xFF00FE00u);
    EXPECT_EQ(bits[35 * kWidth + 39], 0xFF00FE00u);
    EXPECT_EQ(bits[12 * kWidth + 62], 0xFF0000FDu);  // 255 × 254 / 256 over black
    EXPECT_EQ(bits[12 * kWidth + 67], 0xFF000000u);  // the source's last column starts no sample
    // The fill, written opaque, reaches the window.
    ASSERT_TRUE(mDisplay->Redraw(nullptr));
    EXPECT_TRUE(SameColor(0xFFFE0000u, ReadPixel(5, 5, true)));
}

// Four drawing calls give five log entries, because DrawImageF goes through BltF and on to
// BltRotated, while DrawImageRotated reaches BltRotated directly.
TEST_F(SurfaceDrawTest, DrawingContextOnA2DScreenTakesTheDirectPaths)
{
    auto* screen = static_cast<DDImage*>(mDisplay->GetScreenImage());
    DDImage sprite(mDisplay.get());
    TalvoTest::SetPixels(sprite, TalvoTest::SolidPixels(6, 6, 0xFFFFFFFFu), 6, 6);
    SeenRoutes().clear();
    {
        Graphics g(screen);
        EXPECT_FALSE(g.Is3D());
        g.SetColor(Color(0, 0, 255));
        g.FillRect(10, 10, 4, 4);
        g.DrawLine(20, 10, 30, 14);
        g.DrawImageF(&sprite, 40.0f, 10.0f);
        g.DrawImageRotated(&sprite, 60, 10, 0.0, 0, 0, nullptr);
    }
    EXPECT_EQ(SeenRoutes(), (std::vector<std::string>{"FillRect:direct", "DrawLine:direct", "BltF:direct",
                                                      "BltRotated:direct", "BltRotated:direct"}));
    const uint32_t* bits = screen->GetBits();
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits[12 * kWidth + 12], 0xFF0000FEu);
    EXPECT_EQ(bits[10 * kWidth + 20], 0xFF0000FEu);  // written with alpha 0, read back opaque
    EXPECT_EQ(bits[14 * kWidth + 30], 0xFF0000FEu);
    EXPECT_EQ(bits[12 * kWidth + 42], 0xFFFDFDFDu);
    EXPECT_EQ(bits[12 * kWidth + 62], 0xFFFDFDFDu);
    // Column 65 is the last of the 6-wide sprite placed at 60, and like the last column in the
    // test above it stays black.
    EXPECT_EQ(bits[12 * kWidth + 65], 0xFF000000u);
}

// Same base as SurfaceDrawTest, but the display starts with 3-D on.
class Screen3DDrawTest : public TalvoTest::SurfaceDrawFixture {
protected:
    void SetUp() override
    {
        SurfaceDrawFixture::SetUp();
        InitDisplay(true);
    }
};

// The hardware screen has no direct path for coverage: that call draws into a temporary image,
// which then reaches the screen through its own Blt, hence the extra entry at the end.
TEST_F(Screen3DDrawTest, HardwareScreenRoutesToTheRenderer)
{
    auto* screen = static_cast<DDImage*>(mDisplay->GetScreenImage());
    ASSERT_TRUE(DDImage::Check3D(screen));
    DDImage source(mDisplay.get());
    TalvoTest::SetPixels(source, TalvoTest::SolidPixels(3, 3, 0xFF00FF00u), 3, 3);
    SeenRoutes().clear();
    DrawEveryPrimitive(*screen, source);
    EXPECT_EQ(SeenRoutes(), (std::vector<std::string>{"FillRect:3d", "DrawLine:3d", "DrawLineAA:3d",
                                                      "BltRotated:3d", "BltF:3d",
                                                      "FillScanLinesWithCoverage:temporary", "Blt:3d"}));
    // Releases what the renderer may hold for the local source image while that image still
    // exists.
    mDisplay->Remove3DData(&source);
}

// The same opaque image that draws direct without 3-D takes the software path here. Coverage spans
// are the exception and stay direct.
TEST_F(Screen3DDrawTest, OffScreenImagesDrawInSoftwareWhile3DRuns)
{
    auto image = MakeSurfaceImage(6, 6, 0xFF000000u);
    auto source = MakeSurfaceImage(3, 3, 0xFF00FF00u);
    SeenRoutes().clear();
    DrawEveryPrimitive(*image, *source);
    EXPECT_EQ(SeenRoutes(),
              (std::vector<std::string>{"FillRect:software", "DrawLine:software", "DrawLineAA:software",
                                        "BltRotated:software", "BltF:software", "BltRotated:software",
                                        "FillScanLinesWithCoverage:direct"}));
}

TEST_F(Screen3DDrawTest, CoverageOnTheHardwareScreenGoesThroughATemporaryImage)
{
    Image* screen = mDisplay->GetScreenImage();
    std::vector<unsigned char> coverage(64 * 32, 255);
    Span spans[3] = {{20, 30, 10}, {22, 28, 4}, {25, 33, 2}};
    screen->FillScanLinesWithCoverage(spans, 3, Color(255, 0, 0), 0, coverage.data(), 0, 0, 64, 32);
    // The temporary image reaches the screen through its own Blt.
    ASSERT_GE(SeenRoutes().size(), 2u);
    EXPECT_EQ(SeenRoutes()[SeenRoutes().size() - 2], "FillScanLinesWithCoverage:temporary");
    EXPECT_EQ(SeenRoutes().back(), "Blt:3d");
    // The caller's spans are left moved to the box at (28, 20).
    EXPECT_EQ(spans[0].mX, 2);
    EXPECT_EQ(spans[0].mY, 0);
    EXPECT_EQ(spans[1].mX, 0);
    EXPECT_EQ(spans[2].mY, 5);
    ASSERT_TRUE(mDisplay->Redraw(nullptr));
    EXPECT_TRUE(SameColor(0xFFFE0000u, ReadPixel(31, 20, true)));
    EXPECT_TRUE(SameColor(0xFFFE0000u, ReadPixel(29, 22, true)));
    EXPECT_TRUE(SameColor(0xFFFE0000u, ReadPixel(34, 25, true)));
    // This point and the next lie inside the box of columns 28 to 39 and rows 20 to 25 but in no
    // span, so the temporary image must not colour them.
    EXPECT_TRUE(SameColor(0xFF000000u, ReadPixel(29, 21, true)));
    EXPECT_TRUE(SameColor(0xFF000000u, ReadPixel(36, 25, true)));
}

TEST_F(Screen3DDrawTest, CoverageBoxOfBadSpansDrawsNothing)
{
    Image* screen = mDisplay->GetScreenImage();
    const unsigned char coverage[4] = {255, 255, 255, 255};
    // A box from row 0 to row INT_MAX has one row more than an int can count. The whole call is
    // then dropped, including the first span, which could be drawn on its own.
    Span far[2] = {{0, 0, 2}, {INT_MAX, INT_MAX - 2, 2}};
    screen->FillScanLinesWithCoverage(far, 2, Color::White, 0, coverage, 0, 0, 2, 2);
    EXPECT_EQ(SeenRoutes().back(), "FillScanLinesWithCoverage:none");
    // The box is rejected before the spans are moved, so they come back unchanged.
    EXPECT_EQ(far[1].mX, INT_MAX - 2);
    // A negative width puts the right edge at -6, left of column 4, so the box is empty and no
    // temporary image is drawn.
    Span empty{3, 4, -10};
    screen->FillScanLinesWithCoverage(&empty, 1, Color::White, 0, coverage, 0, 0, 2, 2);
    EXPECT_EQ(SeenRoutes().back(), "FillScanLinesWithCoverage:none");
}

} // namespace
