// Four-corner strips walked as one shape: the pixels and texture
// coordinates the spans are handed, against the strip's two triangles and
// the exact plane through its corners.
#include "talvoappframework/graphics/SWTri.h"
#include "talvoappframework/graphics/SWTriRaster.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

namespace {

using Talvo::SWHelper::SWVertex;
using Talvo::SWHelper::Raster::IsParallelogram;
using Talvo::SWHelper::Raster::Rasterise;
using Talvo::SWHelper::Raster::RasteriseStrip;

constexpr int      kSize = 256;
constexpr unsigned kPitch = kSize * 4;

using Attributes = std::array<int64_t, 6>;

/// Keeps what each pixel was handed: the interpolated values at it.
struct Recorder {
    explicit Recorder(const uint8_t* bits, int n) : mBits(bits), mN(n) {}

    void operator()(uint8_t* row, int x, int count, const int32_t* start, const int32_t* step)
    {
        const int y = static_cast<int>((row - mBits) / kPitch);
        ++mSpans;
        for (int i = 0; i < count; ++i) {
            Attributes a{};
            for (int k = 0; k < mN; ++k)
                a[k] = int64_t{start[k]} + int64_t{i} * step[k];
            if (!mPixels.emplace(std::pair{x + i, y}, a).second)
                ++mRepeats;
        }
    }

    const uint8_t*                          mBits;
    int                                     mN;
    std::map<std::pair<int, int>, Attributes> mPixels;
    int                                     mRepeats = 0;
    int                                     mSpans = 0;
};

/// A turned, scaled image's corners as the matrix blit makes them (its
/// strip order: top left, top right, bottom left, bottom right), with
/// texture coordinates over a width × height texture and, for the vertex
/// colour channels, values that run as one plane.
struct Shape {
    double cx, cy, halfW, halfH, angle;
    bool   mirrored;
    int    texW, texH;
};

std::array<SWVertex, 4> Corners(const Shape& s)
{
    std::array<SWVertex, 4> out{};
    const double c = std::cos(s.angle), sn = std::sin(s.angle);
    const double mx = s.mirrored ? -1 : 1;
    for (int k = 0; k < 4; ++k) {
        const double lx = (k & 1) != 0 ? s.halfW : -s.halfW;
        const double ly = (k & 2) != 0 ? s.halfH : -s.halfH;
        const float x = static_cast<float>(s.cx + mx * (c * lx - sn * ly));
        const float y = static_cast<float>(s.cy + sn * lx + c * ly);
        out[k].mX = static_cast<int32_t>(65536.0f * x);
        out[k].mY = static_cast<int32_t>(65536.0f * y);
        out[k].mU = (k & 1) != 0 ? s.texW << 16 : 0;
        out[k].mV = (k & 2) != 0 ? s.texH << 16 : 0;
        // The attribute order is u, v, a, r, g, b.
        out[k].mA = ((k & 1) != 0 ? 200 : 40) << 16;
        out[k].mR = ((k & 2) != 0 ? 250 : 10) << 16;
        out[k].mG = ((k & 1) != 0 ? 30 : 90) << 16;
        out[k].mB = (((k & 1) != 0 ? 60 : 0) + ((k & 2) != 0 ? 100 : 0)) << 16;
    }
    return out;
}

/// Attribute k at pixel (x, y) on the exact plane through corners 0, 1, 2.
double Exact(const std::array<SWVertex, 4>& v, int k, int x, int y)
{
    const auto attr = [&](int i) {
        const SWVertex& p = v[static_cast<size_t>(i)];
        const int32_t values[6] = {p.mU, p.mV, p.mA, p.mR, p.mG, p.mB};
        return static_cast<double>(values[k]);
    };
    const double ex1 = double(v[1].mX) - v[0].mX, ey1 = double(v[1].mY) - v[0].mY;
    const double ex2 = double(v[2].mX) - v[0].mX, ey2 = double(v[2].mY) - v[0].mY;
    const double px = x * 65536.0 - v[0].mX, py = y * 65536.0 - v[0].mY;
    const double det = ex1 * ey2 - ex2 * ey1;
    const double s = (px * ey2 - py * ex2) / det;
    const double t = (ex1 * py - ey1 * px) / det;
    return attr(0) + s * (attr(1) - attr(0)) + t * (attr(2) - attr(0));
}

template <int N>
void Walk(const std::array<SWVertex, 4>& v, bool asStrip, Recorder& out, std::vector<uint8_t>& bits)
{
    if (asStrip) {
        RasteriseStrip<N>(v.data(), bits.data(), kPitch, out);
    } else {
        const SWVertex first[3] = {v[0], v[1], v[2]};
        const SWVertex second[3] = {v[1], v[3], v[2]};
        Rasterise<N>(first, bits.data(), kPitch, out);
        Rasterise<N>(second, bits.data(), kPitch, out);
    }
}

std::vector<Shape> Shapes()
{
    std::vector<Shape> shapes = {
        {100, 100, 8, 8, 0, false, 16, 16},        // on whole pixels
        {100.5, 100.5, 8, 8, 0, false, 16, 16},    // on pixel centres
        {100.25, 99.75, 12, 5, 0.7853982, false, 32, 8},
        {60, 70, 0.8, 30, 1.2, true, 4, 64},       // a sliver
        {128, 128, 60, 45, 2.9, false, 64, 64},    // large
        {90, 140, 2, 2, 4.0, true, 16, 16},        // tiny
    };
    std::mt19937 rng(47);
    std::uniform_real_distribution<double> place(70, 186), size(0.6, 40), turn(0, 6.2831853), fraction(0, 1);
    std::uniform_int_distribution<int> texels(1, 64);
    for (int i = 0; i < 400; ++i)
        shapes.push_back({place(rng), place(rng), size(rng), size(rng), turn(rng), fraction(rng) < 0.5, texels(rng),
                          texels(rng)});
    return shapes;
}

template <int N>
void ExpectOneShapeWithTheTrianglesPixels()
{
    std::vector<uint8_t> bits(static_cast<size_t>(kPitch) * kSize);
    int walked = 0;
    for (const Shape& shape : Shapes()) {
        const std::array<SWVertex, 4> v = Corners(shape);
        ASSERT_TRUE(IsParallelogram(v.data(), N));
        Recorder strip(bits.data(), N), triangles(bits.data(), N);
        Walk<N>(v, true, strip, bits);
        Walk<N>(v, false, triangles, bits);
        SCOPED_TRACE(::testing::Message() << "centre " << shape.cx << ", " << shape.cy << " half " << shape.halfW
                                          << " x " << shape.halfH << " turn " << shape.angle);
        EXPECT_EQ(strip.mRepeats, 0);
        EXPECT_EQ(triangles.mRepeats, 0);
        // The same pixels, each in one span of its row.
        ASSERT_EQ(strip.mPixels.size(), triangles.mPixels.size());
        std::map<int, int> rows;
        for (const auto& [at, values] : strip.mPixels) {
            ASSERT_EQ(triangles.mPixels.count(at), 1u) << at.first << ", " << at.second;
            ++rows[at.second];
        }
        EXPECT_EQ(strip.mSpans, static_cast<int>(rows.size()));
        // Values on the exact plane to within 1/512 of a texel or a level.
        for (const auto& [at, values] : strip.mPixels)
            for (int k = 0; k < N; ++k)
                ASSERT_NEAR(static_cast<double>(values[static_cast<size_t>(k)]), Exact(v, k, at.first, at.second), 128)
                    << "attribute " << k << " at " << at.first << ", " << at.second;
        walked += strip.mPixels.empty() ? 0 : 1;
    }
    EXPECT_GT(walked, 390);
}

TEST(SWTriStripTest, AParallelogramIsOneShapeWithItsTrianglesPixelsOnItsPlane)
{
    ExpectOneShapeWithTheTrianglesPixels<2>();
}

TEST(SWTriStripTest, VertexColoursRunOnTheSamePlane)
{
    ExpectOneShapeWithTheTrianglesPixels<6>();
}

// A strip that is no parallelogram, or one whose texture does not run as
// one plane, or one of less than a pixel, is its two triangles exactly.
TEST(SWTriStripTest, AnyOtherStripIsItsTwoTriangles)
{
    std::vector<uint8_t> bits(static_cast<size_t>(kPitch) * kSize);
    const Shape base{100.3, 120.6, 14, 9, 0.4, false, 16, 16};
    const auto bent = [&](auto change) {
        std::array<SWVertex, 4> v = Corners(base);
        change(v);
        return v;
    };
    const std::array<SWVertex, 4> cases[] = {
        bent([](auto& v) { v[3].mX += 2 << 16; }),               // a corner off the parallelogram
        bent([](auto& v) { v[3].mY = v[1].mY + v[2].mY - v[0].mY + 65; }),  // just past the slack
        bent([](auto& v) { v[3].mU += 4 << 16; }),               // texture not one plane
        Corners({100.3, 120.6, 0.2, 0.6, 0.4, false, 16, 16}),  // less than a pixel
        Corners({100.3, 120.6, 14, 9, 0.4, false, 16, 16}),     // the reference: one shape
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const bool shape = i + 1 == std::size(cases);
        EXPECT_EQ(IsParallelogram(cases[i].data(), 2), shape) << "case " << i;
        Recorder strip(bits.data(), 2), triangles(bits.data(), 2);
        Walk<2>(cases[i], true, strip, bits);
        Walk<2>(cases[i], false, triangles, bits);
        if (!shape) {
            EXPECT_EQ(strip.mPixels, triangles.mPixels) << "case " << i;
            EXPECT_EQ(strip.mSpans, triangles.mSpans) << "case " << i;
        }
    }
    // The slack itself still counts as one shape.
    EXPECT_TRUE(IsParallelogram(bent([](auto& v) { v[3].mY = v[1].mY + v[2].mY - v[0].mY + 64; }).data(), 2));
}

int gTriangleCalls = 0;

void CountingFiller(SWVertex*, void*, unsigned int, const Talvo::SWHelper::SWTextureInfo*,
                    Talvo::SWHelper::SWDiffuse&)
{
    ++gTriangleCalls;
}

// The standard combination's strips have a filler of their own; one who
// registers a triangle filler for a combination gets its strips as
// triangles, until the standard fillers come back.
TEST(SWTriStripTest, ARegisteredTriangleFillerDrawsItsCombinationsStripsAsTriangles)
{
    std::vector<uint32_t> texels(16 * 16, 0xFF336699u);
    Talvo::SWHelper::SWTextureInfo tex{texels.data(), 12, 15 << 16, 15 << 16, 16, 16 * 16, 16};
    Talvo::SWHelper::SWDiffuse colour{200, 255, 255, 255};
    std::vector<uint32_t> pixels(static_cast<size_t>(kSize) * kSize, 0xFF000000u);
    std::array<SWVertex, 4> v = Corners({40, 40, 6, 6, 0.3, false, 16, 16});
    const auto draw = [&] {
        Talvo::SWHelper::SWDrawStrip(true, true, false, true, v.data(), pixels.data(), kPitch, &tex, colour, 0x8888,
                                     false);
    };
    Talvo::SWTri_AddDrawTriFunc(true, true, false, true, 0x8888, false, &CountingFiller);
    gTriangleCalls = 0;
    draw();
    EXPECT_EQ(gTriangleCalls, 2);
    EXPECT_EQ(pixels, std::vector<uint32_t>(pixels.size(), 0xFF000000u));

    Talvo::SWTri_RegisterStandardFillers();
    gTriangleCalls = 0;
    draw();
    EXPECT_EQ(gTriangleCalls, 0);
    EXPECT_NE(pixels, std::vector<uint32_t>(pixels.size(), 0xFF000000u));
}

} // namespace
