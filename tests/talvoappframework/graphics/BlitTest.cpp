// Golden pixels of the software blitters: the values pin the arithmetic
// exactly, including its losses (255 drawn becomes 254 where it does).
#include "talvoappframework/core/Color.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/MemoryImage.h"
#include "talvoappframework/graphics/Span.h"
#include "tests/support/DrawTestApp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Talvo::Color;
using Talvo::Graphics;
using Talvo::MemoryImage;
using Talvo::TRect;

// How the destination's transparency mode is chosen: left as SetPixels leaves it, or overridden
// through SetImageMode once the pixel is in place.
enum class DestFlags { FromPixels, ForceOpaque, ForceTrans };

// One source pixel drawn over one destination pixel, both written as 0xAARRGGBB, with the draw
// colour and mode and the exact result.
struct BltCase {
    const char* name;
    uint32_t    src;
    uint32_t    dest;
    DestFlags   flags;
    Color       color;
    int         mode;
    uint32_t    expected;
};

const Color kWhite = Color::White;

// Worked values: at alpha 0x80 over black, red 200 × 128 / 256 = 100, which is 0x64. Over a
// destination of alpha 0x80 the alpha composes to 128 + 127 × 128 / 256 = 191, or 0xBF, and the
// source then weighs 255 × 128 / 191 = 170, so red is (86 × 32 + 170 × 200) / 256 = 143, or 0x8F.
// Additive white gives 200 + 160, clamped to 255, and 50 + 160 = 210, or 0xD2, while the
// destination alpha stays.
const BltCase kBltCases[] = {
    // Normal, run-length path: opaque destination, white.
    {"OpaqueCopiesExactly", 0xFFC86432, 0xFF102030, DestFlags::FromPixels, kWhite, 0, 0xFFC86432},
    {"TransparentLeavesDest", 0x00C86432, 0xFF102030, DestFlags::FromPixels, kWhite, 0, 0xFF102030},
    {"HalfAlphaOverOpaqueBlack", 0x80C86432, 0xFF000000, DestFlags::FromPixels, kWhite, 0, 0xFF643219},
    {"RunPathAlwaysWritesOpaque", 0x80C86432, 0x40000000, DestFlags::ForceOpaque, kWhite, 0, 0xFF643219},
    // Normal, per-pixel path.
    {"OverTransparentKeepsSourceAlpha", 0x80C86432, 0x00000000, DestFlags::FromPixels, kWhite, 0, 0x80C76331},
    {"OverPartialAlphaComposes", 0x80C86432, 0x80204060, DestFlags::FromPixels, kWhite, 0, 0xBF8F5741},
    {"OpaqueOverPartialLosesOne", 0xFFC86432, 0x80204060, DestFlags::FromPixels, kWhite, 0, 0xFFC76331},
    {"GreyColour", 0xFFC86432, 0x80204060, DestFlags::FromPixels, Color(128, 128, 128), 0, 0xFF633218},
    {"GreyColourWithAlpha", 0x80C86432, 0xFF204060, DestFlags::FromPixels, Color(200, 200, 200, 100), 0,
     0xFF384254},
    {"Colour", 0xFFC86432, 0xFF204060, DestFlags::FromPixels, Color(255, 0, 128), 0, 0xFFC60018},
    {"ColourWithAlpha", 0x80C86432, 0x40204060, DestFlags::FromPixels, Color(10, 200, 90, 180), 0, 0x830F492A},
    {"ColourOfZeroAlphaChangesNothing", 0xFFC86432, 0xFF102030, DestFlags::FromPixels, Color(255, 255, 255, 0), 0,
     0xFF102030},
    // Additive: saturates, keeps the destination's alpha.
    {"AddSaturates", 0xFFC86432, 0x80A0A0A0, DestFlags::FromPixels, kWhite, 1, 0x80FFFFD2},
    {"AddWithoutPartialAlphaAddsTransparentColour", 0x00C86432, 0x80A0A0A0, DestFlags::FromPixels, kWhite, 1,
     0x80FFFFD2},
    {"AddWeighsBySourceAlpha", 0x80C86432, 0x80A0A0A0, DestFlags::FromPixels, kWhite, 1, 0x80FFD2B9},
    {"AddPremultipliesColour", 0xFFC86432, 0x80A0A0A0, DestFlags::FromPixels, Color(255, 0, 128, 128), 1,
     0x80FFA0AC},
    {"AddColourAndSourceAlpha", 0x80C86432, 0x80101010, DestFlags::FromPixels, Color(255, 0, 128, 128), 1,
     0x80421016},
    {"OtherModesDrawNothing", 0xFFC86432, 0xFF102030, DestFlags::FromPixels, kWhite, 2, 0xFF102030},
};

// Lets GoogleTest print the case name instead of the raw bytes of the struct.
void PrintTo(const BltCase& c, std::ostream* os) { *os << c.name; }

// The app is a member, so it outlives the images that each case builds in its body.
class BltGoldenTest : public ::testing::TestWithParam<BltCase> {
protected:
    TalvoTest::DrawTestApp mApp;
};

TEST_P(BltGoldenTest, DirectAndPaletteSourcesGiveTheGoldenPixel)
{
    const BltCase& c = GetParam();
    // Each case runs twice, because a palette source is read through its colour table but has to
    // give the very same pixel.
    for (const bool palette : {false, true}) {
        SCOPED_TRACE(palette ? "palette source" : "32-bit source");
        MemoryImage src;
        TalvoTest::SetPixels(src, {c.src}, 1, 1);
        if (palette) {
            ASSERT_TRUE(src.Palletize());
        }
        MemoryImage dest;
        TalvoTest::SetPixels(dest, {c.dest}, 1, 1);
        if (c.flags == DestFlags::ForceOpaque)
            dest.SetImageMode(false, false);
        else if (c.flags == DestFlags::ForceTrans)
            dest.SetImageMode(true, false);
        // Taken after the pixels and mode are set, so that the difference below counts the blit
        // alone.
        const int changes = dest.mBitsChangedCount;
        dest.Blt(&src, 0, 0, TRect<int>(0, 0, 1, 1), c.color, c.mode);
        EXPECT_EQ(dest.GetBits()[0], c.expected) << std::hex << dest.GetBits()[0];
        EXPECT_TRUE(src.mDrawn);
        // Modes 0 and 1 mark the destination as changed once, even when the pixel comes out the
        // same. Higher modes draw nothing and leave the count alone, yet the source is still
        // flagged as drawn.
        EXPECT_EQ(dest.mBitsChangedCount, changes + (c.mode <= 1 ? 1 : 0));
    }
}

// The case name becomes part of the test name, so it must be unique within the table and use
// letters and digits only.
INSTANTIATE_TEST_SUITE_P(Blt, BltGoldenTest, ::testing::ValuesIn(kBltCases),
                         [](const auto& i) { return std::string(i.param.name); });

// The run-length path against a per-pixel reference of its own rule, over a
// sprite whose runs cross the 255 cap, drawn from a sub-rectangle.
TEST(BltTest, RunLengthPathMatchesPerPixelRule)
{
    TalvoTest::DrawTestApp app;
    // The width is above 255 on purpose: a run cannot be longer than that, so the fully opaque row
    // 5 has to be stored as several runs.
    const int sw = 300, sh = 12;
    const std::vector<uint32_t> sprite = TalvoTest::SpritePixels(sw, sh, 11);
    std::vector<uint32_t> srcPixels = sprite;
    // The opaque row carries its own x as the colour, so its pixels all differ and a run resumed
    // at the wrong offset shows up.
    for (int x = 0; x < sw; ++x)
        srcPixels[static_cast<size_t>(5 * sw + x)] = 0xFF000000 | static_cast<uint32_t>(x);  // one long run
    MemoryImage src;
    TalvoTest::SetPixels(src, srcPixels, sw, sh);
    const int dw = 320, dh = 20;
    std::vector<uint32_t> destPixels = TalvoTest::NoisePixels(dw, dh, 5);
    // An opaque destination drawn with white is what selects the run-length path.
    for (uint32_t& p : destPixels)
        p |= 0xFF000000;
    MemoryImage dest;
    TalvoTest::SetPixels(dest, destPixels, dw, dh);
    // The rectangle starts inside the source, so runs must be entered part way. It reads columns 3
    // to 292 and rows 1 to 10, and still takes 290 pixels of the long run, more than one run can
    // hold. Drawn at (7, 4) it fits the destination without clipping.
    const TRect<int> rect(3, 1, 290, 10);
    dest.Blt(&src, 7, 4, rect, Color::White, 0);

    std::vector<uint32_t> expected = destPixels;
    for (int y = 0; y < rect.mHeight; ++y) {
        for (int x = 0; x < rect.mWidth; ++x) {
            const uint32_t s = srcPixels[static_cast<size_t>((rect.mY + y) * sw + rect.mX + x)];
            uint32_t& d = expected[static_cast<size_t>((4 + y) * dw + 7 + x)];
            const uint32_t a = s >> 24;
            if (a == 255) {
                d = s;
            } else if (a != 0) {
                // Both products are shifted before they are added. In red and green the fraction
                // survives in the lower bits until the final mask, but blue loses it in each term:
                // with a = 128 and both values 1, red and green give 1 and blue gives 0. The
                // largest product, 255 × 0xFF0000, still fits 32 bits.
                uint32_t out = 0xFF000000;
                for (uint32_t m : {0xFF0000u, 0xFFu, 0xFF00u})
                    out |= ((((256 - a) * (d & m)) >> 8) + ((a * (s & m)) >> 8)) & m;
                d = out;
            }
        }
    }
    const uint32_t* bits = dest.GetBits();
    // The whole image is compared, so a write outside the drawn rectangle fails as well.
    EXPECT_EQ(std::vector<uint32_t>(bits, bits + dw * dh), expected);
}

class DrawTest : public ::testing::Test {
protected:
    // There is no bounds check; x and y must lie inside the image.
    uint32_t At(MemoryImage& image, int x, int y) { return image.GetBits()[y * image.mWidth + x]; }

    TalvoTest::DrawTestApp mApp;
};

// One stretch onto a black 5 by 2 destination. The source height is the number of pixels divided
// by srcW, so src must hold whole rows.
struct StretchCase {
    const char*           name;
    std::vector<uint32_t> src;
    int                   srcW;
    TRect<int>            dest;
    bool                  fast;
    Color                 color;
    int                   mode;
    std::vector<uint32_t> expected;  // the destination row 0, from x = 0
};

// Slow enlarging spreads the samples from the first to the last source pixel: two pixels over four
// give positions 0, 1/3, 2/3 and 1, hence 0x00, 0x54, 0xAA and 0xFE. Fast stretching picks the
// nearest point, so each source pixel appears twice, and it loses a step on the way: 16 × 255 /
// 256 = 15, or 0x0F. A colour that differs from white by a single step of alpha is enough to make
// the fast path draw nothing.
const StretchCase kStretchCases[] = {
    {"SlowSameSizeTurns255Into254", {0xFFFFFFFF, 0xFFFFFFFF}, 2, {0, 0, 2, 1}, false, kWhite, 0,
     {0xFFFEFEFE, 0xFFFEFEFE, 0xFF000000}},
    {"SlowHalvingAverages", {0xFFFF0000, 0xFF000000}, 2, {0, 0, 1, 1}, false, kWhite, 0, {0xFF7E0000, 0xFF000000}},
    {"SlowEnlargingSamplesAcrossTheSpan", {0xFF000000, 0xFF0000FF}, 2, {0, 0, 4, 1}, false, kWhite, 0,
     {0xFF000000, 0xFF000054, 0xFF0000AA, 0xFF0000FE}},
    {"SlowIgnoresColourAndMode", {0xFFFFFFFF}, 1, {0, 0, 1, 1}, false, Color(0, 0, 0, 10), 1,
     {0xFFFEFEFE, 0xFF000000}},
    {"FastSamplesPoints", {0xFF102030, 0xFFFFFFFF}, 2, {0, 0, 4, 1}, true, kWhite, 0,
     {0xFF0F1F2F, 0xFF0F1F2F, 0xFFFEFEFE, 0xFFFEFEFE}},
    {"FastAdditiveBlendsNormally", {0x80C86432}, 1, {0, 0, 1, 1}, true, kWhite, 1, {0xFF643219, 0xFF000000}},
    {"FastWithColourDrawsNothing", {0xFFFFFFFF}, 1, {0, 0, 2, 1}, true, Color(255, 255, 255, 254), 0,
     {0xFF000000, 0xFF000000}},
};

void PrintTo(const StretchCase& c, std::ostream* os) { *os << c.name; }

class StretchGoldenTest : public ::testing::TestWithParam<StretchCase> {
protected:
    TalvoTest::DrawTestApp mApp;
};

TEST_P(StretchGoldenTest, GivesTheGoldenRow)
{
    const StretchCase& c = GetParam();
    MemoryImage src;
    TalvoTest::SetPixels(src, c.src, c.srcW, static_cast<int>(c.src.size()) / c.srcW);
    MemoryImage dest;
    TalvoTest::SetPixels(dest, TalvoTest::SolidPixels(5, 2, 0xFF000000), 5, 2);
    // The clip covers the whole destination, so just the stretch rectangle limits what is written;
    // the black pixels at the end of some expected rows check that it stops there.
    dest.StretchBlt(&src, c.dest, TRect<int>(0, 0, src.mWidth, src.mHeight), TRect<int>(0, 0, 5, 2), c.color, c.mode,
                    c.fast);
    const uint32_t* bits = dest.GetBits();
    EXPECT_EQ(std::vector<uint32_t>(bits, bits + c.expected.size()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Stretch, StretchGoldenTest, ::testing::ValuesIn(kStretchCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(DrawTest, StretchOfASourceOutsideTheImageChangesNothing)
{
    MemoryImage src;
    TalvoTest::SetPixels(src, TalvoTest::SolidPixels(10, 10, 0xFFFFFFFF), 10, 10);
    MemoryImage dest;
    TalvoTest::SetPixels(dest, TalvoTest::SolidPixels(10, 10, 0xFF000000), 10, 10);
    const int changes = dest.mBitsChangedCount;
    // The destination rectangle is valid. It is the source rectangle at (20, 20), outside the 10
    // by 10 image, that stops the draw before anything is marked as changed.
    dest.StretchBlt(&src, TRect<int>(0, 0, 5, 5), TRect<int>(20, 20, 5, 5), TRect<int>(0, 0, 10, 10), kWhite, 0,
                    false);
    EXPECT_EQ(dest.mBitsChangedCount, changes);
    EXPECT_EQ(At(dest, 0, 0), 0xFF000000u);
}

struct FillCase {
    const char* name;
    uint32_t    dest;
    Color       color;
    int         mode;
    uint32_t    expected;
};

// An opaque colour is stored exactly, without the loss that blending brings. At alpha 128 over
// opaque blue, red is 255 × 128 / 256 = 127 and blue falls to the same value, giving 0x7F for
// both. Over a transparent pixel the alpha of 128 is kept and red comes out as 254. Mode 1 gives
// the same pixel as mode 0, so fills are not additive.
const FillCase kFillCases[] = {
    {"OpaqueWritesTheColour", 0x00112233, Color(1, 2, 3), 0, 0xFF010203},
    {"HalfAlphaOverOpaque", 0xFF0000FF, Color(255, 0, 0, 128), 0, 0xFF7F007F},
    {"HalfAlphaOverTransparent", 0x00000000, Color(255, 0, 0, 128), 0, 0x80FE0000},
    {"ZeroAlphaChangesNothing", 0xFF0000FF, Color(255, 0, 0, 0), 0, 0xFF0000FF},
    {"AdditiveBlendsLikeNormal", 0xFF0000FF, Color(255, 0, 0, 128), 1, 0xFF7F007F},
};

void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class FillGoldenTest : public ::testing::TestWithParam<FillCase> {
protected:
    TalvoTest::DrawTestApp mApp;
};

TEST_P(FillGoldenTest, GivesTheGoldenPixel)
{
    const FillCase& c = GetParam();
    MemoryImage dest;
    TalvoTest::SetPixels(dest, TalvoTest::SolidPixels(3, 1, c.dest), 3, 1);
    // The middle pixel of three is filled; its neighbours show that the fill keeps to its
    // rectangle.
    dest.FillRect(TRect<int>(1, 0, 1, 1), c.color, c.mode);
    const uint32_t* bits = dest.GetBits();
    EXPECT_EQ(bits[1], c.expected) << std::hex << bits[1];
    EXPECT_EQ(bits[0], c.dest);
    EXPECT_EQ(bits[2], c.dest);
}

INSTANTIATE_TEST_SUITE_P(Fill, FillGoldenTest, ::testing::ValuesIn(kFillCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Collects the (x, y) of pixels that differ from the background. A pixel drawn in the background
// colour goes unnoticed, so callers draw white on black.
std::set<std::pair<int, int>> Touched(MemoryImage& image, uint32_t background)
{
    std::set<std::pair<int, int>> touched;
    const uint32_t* bits = image.GetBits();
    for (int y = 0; y < image.mHeight; ++y)
        for (int x = 0; x < image.mWidth; ++x)
            if (bits[y * image.mWidth + x] != background)
                touched.insert({x, y});
    return touched;
}

TEST_F(DrawTest, LineStepsOnRealEndPoints)
{
    MemoryImage dest;
    TalvoTest::SetPixels(dest, TalvoTest::SolidPixels(12, 5, 0xFF000000), 12, 5);
    dest.DrawLine(0.5, 0.5, 10.5, 3.5, Color::White, 0);
    // The line goes 10 across and 3 down, so it sets one pixel in each of the columns 0 to 10, and
    // the row changes at columns 2, 5 and 8.
    const std::set<std::pair<int, int>> expected = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2},
                                                    {6, 2}, {7, 2}, {8, 3}, {9, 3}, {10, 3}};
    EXPECT_EQ(Touched(dest, 0xFF000000), expected);
    for (const auto& [x, y] : expected)
        EXPECT_EQ(At(dest, x, y), 0xFFFEFEFEu);  // opaque white: 254 per channel
}

TEST_F(DrawTest, LineStopsWhereItWouldLeaveItsBoundingBox)
{
    MemoryImage dest;
    TalvoTest::SetPixels(dest, TalvoTest::SolidPixels(6, 3, 0xFF000000), 6, 3);
    dest.DrawLine(0.0, 0.0, 4.0, 0.6, Color::White, 0);
    // Column 4 stays black although the line ends at x = 4.0: the box is just 0.6 high, and
    // drawing ends at the step that would leave it.
    EXPECT_EQ(Touched(dest, 0xFF000000), (std::set<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
}

TEST_F(DrawTest, LinePixelValues)
{
    MemoryImage dest;
    // Pixels are given row by row, so the top row is transparent and the bottom row is opaque
    // grey.
    TalvoTest::SetPixels(dest, {0x00000000, 0x00000000, 0xFF808080, 0xFF808080}, 2, 2);
    dest.DrawLine(0, 0, 1, 1, Color(255, 255, 255, 128), 0);  // half alpha leaves alpha 255
    EXPECT_EQ(At(dest, 0, 0), 0xFF7F7F7Fu);
    dest.DrawLine(1, 0, 0, 1, Color(200, 100, 0), 1);          // additive saturates
    // The first line touched (0, 0) and (1, 1), so (0, 1) still holds 0x80 per channel: 128 + 200
    // is clamped to 255, 128 + 100 = 228, or 0xE4, and blue stays at 0x80.
    EXPECT_EQ(At(dest, 0, 1), 0xFFFFE480u);
}

TEST_F(DrawTest, StraightLinesAreFills)
{
    for (const int mode : {0, 1}) {
        for (const bool aa : {false, true}) {
            MemoryImage line, fill;
            TalvoTest::SetPixels(line, TalvoTest::SolidPixels(10, 10, 0xFF204060), 10, 10);
            TalvoTest::SetPixels(fill, TalvoTest::SolidPixels(10, 10, 0xFF204060), 10, 10);
            const Color c(250, 10, 10, 128);
            if (aa) {
                // The end points are given right to left and both are included: columns 2 to 8
                // make the 7-wide fill below. The vertical line ends at row 4, so the two do not
                // overlap and no pixel is blended twice.
                line.DrawLineAA(8, 5, 2, 5, c, mode);
                line.DrawLineAA(3, 1, 3, 4, c, mode);
            } else {
                line.DrawLine(8, 5, 2, 5, c, mode);
                line.DrawLine(3, 1, 3, 4, c, mode);
            }
            // The fills use mode 0 in each round, which shows that straight lines drawn with mode
            // 1 blend normally too.
            fill.FillRect(TRect<int>(2, 5, 7, 1), c, 0);
            fill.FillRect(TRect<int>(3, 1, 1, 4), c, 0);
            EXPECT_EQ(std::vector<uint32_t>(line.GetBits(), line.GetBits() + 100),
                      std::vector<uint32_t>(fill.GetBits(), fill.GetBits() + 100))
                << "mode " << mode << (aa ? " antialiased" : "");
        }
    }
}

TEST_F(DrawTest, AntialiasedLineInsideOnePixelTouchesOnlyIt)
{
    MemoryImage dest;
    TalvoTest::SetPixels(dest, TalvoTest::SolidPixels(6, 6, 0xFF000000), 6, 6);
    dest.DrawLineAA(3.2, 4.1, 3.7, 4.9, Color::White, 0);
    // Both ends fall into pixel (3, 4), so no neighbour may receive any coverage.
    EXPECT_EQ(Touched(dest, 0xFF000000), (std::set<std::pair<int, int>>{{3, 4}}));
}

TEST_F(DrawTest, AntialiasedLineNeverWrapsPastTheLeftEdge)
{
    // Steep, ending in column 0: the 16.16 stepping moves three columns for
    // an end two columns away, to x = -1, which is the last pixel of the row
    // above. Such pixels are skipped.
    MemoryImage dest;
    TalvoTest::SetPixels(dest, TalvoTest::SolidPixels(8, 20, 0xFF000000), 8, 20);
    dest.DrawLineAA(2.828405701956862, 14.880128330740167, 0.056682919726196, 18.215288365586666, Color::White, 0);
    // The line starts at x = 2.83, which allows column 2 and its antialiased neighbour 3. A
    // wrapped pixel would appear in column 7 and break the bound.
    const std::set<std::pair<int, int>> touched = Touched(dest, 0xFF000000);
    ASSERT_FALSE(touched.empty());
    for (const auto& [x, y] : touched)
        EXPECT_LE(x, 3) << "pixel (" << x << ", " << y << ")";
}

TEST_F(DrawTest, CoverageSpansSkipZeroCoverage)
{
    MemoryImage dest;
    TalvoTest::SetPixels(dest, TalvoTest::SolidPixels(4, 2, 0xFF000000), 4, 2);
    // The coverage is a grid 4 wide and 2 high whose first value belongs to image pixel (1, 1), so
    // the span's columns 1 to 3 read 255, 0 and 127.
    const unsigned char coverage[] = {255, 0, 127, 0, 0, 0, 0, 0};
    Talvo::Span span{1, 1, 3};  // row 1, columns 1..3; coverage starts at (1, 1)
    dest.FillScanLinesWithCoverage(&span, 1, Color(255, 255, 255), 0, coverage, 1, 1, 4, 2);
    EXPECT_EQ(At(dest, 1, 1), 0xFFFEFEFEu);  // a = 255, blended: 255 gives 254
    EXPECT_EQ(At(dest, 2, 1), 0xFF000000u);
    // 127 × 255 / 256 = 126.5, truncated to 0x7E.
    EXPECT_EQ(At(dest, 3, 1), 0xFF7E7E7Eu);  // a = 127
}

// One unrotated draw through the rotated blitter. Source and destination are each of one colour,
// so the probed pixel depends on blending and position, not on which texel is sampled.
struct RotatedCase {
    const char* name;
    uint32_t    src;       // every texel of a 4 × 4 source
    uint32_t    dest;      // every destination pixel
    float       x, y;
    Color       color;
    int         mode;
    int         probeX, probeY;
    uint32_t    expected;
};

// Sampling costs a little even at whole positions, so white arrives as 253, and half-pixel offsets
// cost more, giving 251. Additive draws add that reduced value: 0x20 + 0x0F = 0x2F, with the
// destination alpha kept. With colour alpha 128, 253 × 128 / 256 gives 126, or 0x7E. Unlike the
// plain blit, where mode 2 draws nothing, here mode 7 acts as additive.
const RotatedCase kRotatedCases[] = {
    {"WhiteAtWholePixelLosesTwo", 0xFFFFFFFF, 0xFF000000, 2, 2, kWhite, 0, 2, 2, 0xFFFDFDFD},
    {"WhiteAtHalfPixelLosesFour", 0xFFFFFFFF, 0xFF000000, 2.5f, 2.5f, kWhite, 0, 3, 3, 0xFFFBFBFB},
    {"HighCoverageOverwritesWhatever", 0xFFFFFFFF, 0x00123456, 2, 2, kWhite, 0, 2, 2, 0xFFFDFDFD},
    {"LowCoverageOverTransparentGivesAlphaMinusOne", 0x80FFFFFF, 0x00000000, 2, 2, kWhite, 0, 2, 2, 0x7EFDFDFD},
    {"TransparentTexelsLeaveDest", 0x00FFFFFF, 0x80123456, 2, 2, kWhite, 0, 2, 2, 0x80123456},
    {"AdditiveKeepsAlphaAndClamps", 0xFFFFFFFF, 0x40F0F0F0, 2, 2, kWhite, 1, 2, 2, 0x40FFFFFF},
    {"AnyNonZeroModeIsAdditive", 0xFF101010, 0x40202020, 2, 2, kWhite, 7, 2, 2, 0x402F2F2F},
    {"AlmostWhiteIsModulated", 0xFFFFFFFF, 0xFF000000, 2, 2, Color(255, 255, 255, 254), 0, 2, 2, 0xFFFBFBFB},
    {"ModulatedAdditive", 0xFFFFFFFF, 0xFF000000, 2, 2, Color(255, 0, 0, 128), 1, 2, 2, 0xFF7E0000},
};

void PrintTo(const RotatedCase& c, std::ostream* os) { *os << c.name; }

class RotatedGoldenTest : public ::testing::TestWithParam<RotatedCase> {
protected:
    TalvoTest::DrawTestApp mApp;
};

TEST_P(RotatedGoldenTest, DirectAndPaletteSourcesGiveTheGoldenPixel)
{
    const RotatedCase& c = GetParam();
    for (const bool palette : {false, true}) {
        SCOPED_TRACE(palette ? "palette source" : "32-bit source");
        MemoryImage src;
        TalvoTest::SetPixels(src, TalvoTest::SolidPixels(4, 4, c.src), 4, 4);
        if (palette) {
            ASSERT_TRUE(src.Palletize());
        }
        MemoryImage dest;
        TalvoTest::SetPixels(dest, TalvoTest::SolidPixels(10, 10, c.dest), 10, 10);
        // The angle and the rotation centre are 0, which leaves just the fractional position and
        // the colour to affect the result.
        dest.BltRotated(&src, c.x, c.y, TRect<int>(0, 0, 4, 4), TRect<int>(0, 0, 10, 10), c.color, c.mode, 0.0, 0, 0);
        const uint32_t got = dest.GetBits()[c.probeY * 10 + c.probeX];
        EXPECT_EQ(got, c.expected) << std::hex << got;
    }
}

INSTANTIATE_TEST_SUITE_P(Rotated, RotatedGoldenTest, ::testing::ValuesIn(kRotatedCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(DrawTest, RotatedAtAngleZeroFillsOneLessEachWay)
{
    MemoryImage src;
    TalvoTest::SetPixels(src, TalvoTest::SolidPixels(4, 3, 0xFFFFFFFF), 4, 3);
    MemoryImage dest;
    TalvoTest::SetPixels(dest, TalvoTest::SolidPixels(10, 10, 0xFF000000), 10, 10);
    Graphics g(&dest);
    g.DrawImageF(&src, 2, 5);  // through BltF, the rotated blit at angle 0
    // A source of 4 by 3 drawn at (2, 5) fills 3 by 2: columns 2 to 4 and rows 5 and 6.
    std::set<std::pair<int, int>> expected;
    for (int y = 5; y < 7; ++y)
        for (int x = 2; x < 5; ++x)
            expected.insert({x, y});
    EXPECT_EQ(Touched(dest, 0xFF000000), expected);
}

TEST_F(DrawTest, RotatedThinSourceOrMissedClipDrawsNothing)
{
    MemoryImage src;
    TalvoTest::SetPixels(src, TalvoTest::SolidPixels(4, 4, 0xFFFFFFFF), 4, 4);
    MemoryImage dest;
    TalvoTest::SetPixels(dest, TalvoTest::SolidPixels(10, 10, 0xFF000000), 10, 10);
    const int changes = dest.mBitsChangedCount;
    // A source one pixel wide or high covers nothing, since the blit fills one less each way. Both
    // calls still count as changes to the destination.
    dest.BltRotated(&src, 2, 2, TRect<int>(0, 0, 1, 4), TRect<int>(0, 0, 10, 10), kWhite, 0, 0.3, 0.5f, 2);
    dest.BltRotated(&src, 2, 2, TRect<int>(0, 0, 4, 1), TRect<int>(0, 0, 10, 10), kWhite, 0, 0.0, 0, 0);
    EXPECT_TRUE(Touched(dest, 0xFF000000).empty());
    // Cleared so that the check below sees the flag set by the next call and not by the two before
    // it. A draw that misses the clip entirely still marks its source as drawn.
    src.mDrawn = false;
    dest.BltRotated(&src, 50, 50, TRect<int>(0, 0, 4, 4), TRect<int>(0, 0, 10, 10), kWhite, 0, 1.0, 2, 2);
    EXPECT_TRUE(src.mDrawn);
    EXPECT_EQ(dest.mBitsChangedCount, changes + 2);  // the missed one did not mark it
}

TEST_F(DrawTest, RotatedQuarterTurnStaysInsideItsBox)
{
    // du is 0 at a quarter turn: rows are limited by the v rules alone.
    MemoryImage src;
    TalvoTest::SetPixels(src, TalvoTest::SolidPixels(6, 4, 0xFFFFFFFF), 6, 4);
    MemoryImage dest;
    TalvoTest::SetPixels(dest, TalvoTest::SolidPixels(20, 20, 0xFF000000), 20, 20);
    // The rotation centre (3, 2) is the middle of the 6 by 4 source, so it stays at (5 + 3, 5 + 2)
    // = (8, 7) while the width and height change places.
    dest.BltRotated(&src, 5, 5, TRect<int>(0, 0, 6, 4), TRect<int>(0, 0, 20, 20), kWhite, 0, M_PI / 2, 3, 2);
    const std::set<std::pair<int, int>> touched = Touched(dest, 0xFF000000);
    ASSERT_FALSE(touched.empty());
    for (const auto& [x, y] : touched) {
        // The turned box: centre (8, 7), 4 wide and 6 high.
        EXPECT_GE(x, 6);
        EXPECT_LE(x, 10);
        EXPECT_GE(y, 4);
        EXPECT_LE(y, 10);
    }
}

} // namespace
