// The triangle rasteriser and its fillers, called directly on small
// buffers: edge rules, texel look-up, the pixel arithmetic and the choice
// of filler per combination.
#include "talvoappframework/graphics/SWTri.h"

#include "talvoappframework/core/Color.h"
#include "talvoappframework/graphics/PixelRows.h"
#include "talvoappframework/graphics/SWTriSpans.h"
#include "tests/talvoappframework/graphics/VectorSetTest.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Talvo;
using namespace Talvo::SWHelper;

int32_t Fixed(float value)
{
    return static_cast<int32_t>(value * 65536.0f);
}

// A corner in pixels with texture coordinates in texels.
SWVertex Corner(float x, float y, float u = 0.0f, float v = 0.0f)
{
    // Value-initialised, so the colour channels start at zero. A test that draws with vertex
    // colours has to set the channels it needs afterwards.
    SWVertex vert{};
    vert.mX = Fixed(x);
    vert.mY = Fixed(y);
    vert.mU = Fixed(u);
    vert.mV = Fixed(v);
    return vert;
}

// The result borrows the vector's storage, so the vector must outlive it and must not be resized
// in between. The two maxima are the last column and the last row in 16.16: a width of 4 gives 3
// << 16 = 196608, and a width of 1 gives 0.
SWTextureInfo TextureOf(const std::vector<uint32_t>& texels, int width, int height)
{
    SWTextureInfo tex{};
    tex.mTexBits = texels.data();
    tex.mTexWidth = width;
    tex.mTexHeight = height;
    tex.mTexSize = width * height;
    tex.mTexMaxU = (width - 1) << 16;
    tex.mTexMaxV = (height - 1) << 16;
    return tex;
}

SWDiffuse DiffuseOf(const Color& c)
{
    // The fields are filled in the order alpha, red, green, blue, while Color's constructor takes
    // alpha last, as the pixel cases below do with Color(255, 255, 255, 128).
    return SWDiffuse{c.mAlpha, c.mRed, c.mGreen, c.mBlue};
}

// Keeps the filler table as a test found it.
class SWTriTest : public ::testing::Test {
protected:
    // gDrawTriFunc is global, and several tests clear or replace its entries. The copy is taken
    // before the standard fillers are registered, so TearDown gives back the earlier table and
    // each test still starts with the four standard slots filled.
    void SetUp() override
    {
        std::copy(std::begin(gDrawTriFunc), std::end(gDrawTriFunc), mSaved.begin());
        SWTri_RegisterStandardFillers();
    }
    void TearDown() override { std::copy(mSaved.begin(), mSaved.end(), std::begin(gDrawTriFunc)); }

    // Must be at least as long as gDrawTriFunc, because SetUp copies the whole table into it.
    std::array<DrawTriFunc, 128> mSaved{};
};

// --- Coverage -------------------------------------------------------------------

struct CoverCase {
    const char* name;
    float       x0, y0, x1, y1, x2, y2;
    // The eight row strings of a case join into one literal of 64 characters, in which character y
    // * 8 + x stands for pixel (x, y).
    const char* map;  // 8 × 8, '#' filled
};

// A row or column is drawn from the start rounded up to, not including, the end rounded up. In the
// first case row 3 runs from x = 2 to the slanted edge at x = 5 and gets three pixels. In
// SubPixelCornersRoundUp row 2 meets the slanted edge at about 4.83, so pixels 2, 3 and 4 are set.
// Heights 2.2 to 2.9 both round up to 3, which leaves no row at all.
const CoverCase kCoverCases[] = {
    {"LeftAndTopEdgesInclusiveRightAndBottomNot", 2, 2, 6, 2, 2, 6,
     "........"
     "........"
     "..####.."
     "..###..."
     "..##...."
     "..#....."
     "........"
     "........"},
    {"LongEdgeOnTheLeft", 2, 2, 6, 2, 6, 6,
     "........"
     "........"
     "..####.."
     "...###.."
     "....##.."
     ".....#.."
     "........"
     "........"},
    {"LongEdgeOnTheRight", 6, 2, 2, 6, 6, 6,
     "........"
     "........"
     "........"
     ".....#.."
     "....##.."
     "...###.."
     "........"
     "........"},
    {"SubPixelCornersRoundUp", 1.5f, 1.5f, 5.5f, 1.5f, 1.5f, 4.5f,
     "........"
     "........"
     "..###..."
     "..##...."
     "..#....."
     "........"
     "........"
     "........"},
    {"BetweenTwoRowsDrawsNothing", 0, 2.2f, 7, 2.5f, 3, 2.9f,
     "........"
     "........"
     "........"
     "........"
     "........"
     "........"
     "........"
     "........"},
    {"MiddleOnTheLongEdgeDrawsNothing", 1, 1, 3, 3, 5, 5,
     "........"
     "........"
     "........"
     "........"
     "........"
     "........"
     "........"
     "........"},
};

void PrintTo(const CoverCase& c, std::ostream* os) { *os << c.name; }

class SWTriCoverTest : public SWTriTest, public ::testing::WithParamInterface<CoverCase> {};

// Draws each case in both 32-bit formats with a one-texel white texture, so that a touched pixel
// turns non-zero and the result depends on coverage alone.
TEST_P(SWTriCoverTest, FillsExactlyThePixelsOfTheEdgeRules)
{
    const CoverCase& c = GetParam();
    const std::vector<uint32_t> texel{0xFFFFFFFFu};
    const SWTextureInfo tex = TextureOf(texel, 1, 1);
    SWDiffuse white = DiffuseOf(Color::White);
    for (const int format : {0x8888, 0x888}) {
        SCOPED_TRACE(format);
        std::vector<uint32_t> dest(64, 0);
        // Built anew for each format: the rasteriser takes the corners through a non-const
        // pointer, so a second draw should not rely on their order after the first.
        SWVertex verts[3] = {Corner(c.x0, c.y0), Corner(c.x1, c.y1), Corner(c.x2, c.y2)};
        // The row pitch is given in bytes, hence 8 pixels times 4. The flags are textured, texture
        // alpha, vertex colours and global colour; the format and the linear-blend flag come last.
        SWDrawTriangle(true, true, false, true, verts, dest.data(), 8 * 4, &tex, white, format, false);
        std::string map;
        for (const uint32_t p : dest)
            map += p != 0 ? '#' : '.';
        // Comparing the whole map catches stray pixels outside the triangle as well as missing
        // ones inside it.
        EXPECT_EQ(map, c.map);
    }
}

// The case name becomes part of the test name, so it must be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rules, SWTriCoverTest, ::testing::ValuesIn(kCoverCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(SWTriTest, SliverWithAnOverflowingGradientStaysInItsBoundingBox)
{
    // Six 1/65536 steps high and four pixels wide: the long edge's gradient
    // wraps, and unchecked its row would start left of the triangle.
    const std::vector<uint32_t> texel{0xFFFFFFFFu};
    const SWTextureInfo tex = TextureOf(texel, 1, 1);
    SWDiffuse white = DiffuseOf(Color::White);
    std::vector<uint32_t> dest(8 * 8, 0);
    SWVertex verts[3] = {Corner(1, 0), Corner(1, 0), Corner(5, 0)};
    // All three heights lie within 3/65536 of row 5, so rounding up leaves that single row. The
    // long edge moves 4 pixels, 262144 steps, in 6 steps of height. In 16.16 that gradient is
    // about 2863311530, more than the 2147483647 a signed 32-bit integer holds.
    verts[0].mY = (5 << 16) - 3;
    verts[1].mY = 5 << 16;
    verts[2].mY = (5 << 16) + 3;
    SWDrawTriangle(true, true, false, false, verts, dest.data(), 8 * 4, &tex, white, 0x8888, false);
    for (int i = 0; i < 64; ++i) {
        // The corners span x = 1 to 5, so column 0 and columns 5 to 7 must stay clear in each row.
        // Columns 1 to 4 are left unchecked, as the wrapped gradient fixes no exact coverage
        // there.
        if (i % 8 < 1 || i % 8 >= 5) {
            EXPECT_EQ(dest[i], 0u) << i;
        }
    }
}

// --- Texels -------------------------------------------------------------------------

TEST_F(SWTriTest, TexelsPastTheRightEdgeComeFromTheNextRowAndPastTheEndAreTransparent)
{
    // 4 × 2 texels, opaque, distinct. Row 0 of the triangle samples u = X.
    const std::vector<uint32_t> texels{0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u,
                                       0xFF000005u, 0xFF000006u, 0xFF000007u, 0xFF000008u};
    const SWTextureInfo tex = TextureOf(texels, 4, 2);
    SWDiffuse white = DiffuseOf(Color::White);
    // Without texture alpha too: past the texture nothing is drawn.
    for (const bool talpha : {true, false}) {
        std::vector<uint32_t> dest(16 * 2, 0xFFAAAAAAu);
        // u grows by one texel per pixel and v stays 0 along row 0. With a width of 4, X = 5 reads
        // index 5, the second texel of the second row. From X = 8 the index reaches the texture's
        // size of 8 and the destination has to keep its value.
        SWVertex verts[3] = {Corner(0, 0, 0, 0), Corner(16, 0, 16, 0), Corner(0, 2, 0, 0)};
        SWDrawTriangle(true, talpha, false, false, verts, dest.data(), 16 * 4, &tex, white, 0x8888, false);
        // The texels come through unchanged because the global colour is off. With it on, even
        // white scales a channel to (255 * c) >> 8, which lowers it by one unless it is 0.
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(dest[x], texels[x]) << x;
        for (int x = 8; x < 16; ++x)
            EXPECT_EQ(dest[x], 0xFFAAAAAAu) << x;
    }
}

TEST_F(SWTriTest, NegativeTextureCoordinatesReadTransparent)
{
    // The texture is fully opaque, so any texel read by mistake would replace the destination
    // colour and show up.
    const std::vector<uint32_t> texels(4, 0xFF123456u);
    const SWTextureInfo tex = TextureOf(texels, 2, 2);
    SWDiffuse white = DiffuseOf(Color::White);
    std::vector<uint32_t> dest(8 * 2, 0xFFAAAAAAu);
    // Pixel X samples u = X - 8, so the eight pixels of row 0 read u = -8 to -1, all of them
    // before the first texel.
    SWVertex verts[3] = {Corner(0, 0, -8, 0), Corner(8, 0, 0, 0), Corner(0, 2, -8, 0)};
    SWDrawTriangle(true, true, false, false, verts, dest.data(), 8 * 4, &tex, white, 0x8888, false);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(dest[x], 0xFFAAAAAAu) << x;
}

// --- Pixel arithmetic of the standard fillers ------------------------------------------

struct PixelCase {
    const char* name;
    uint32_t    texel;
    Color       color;
    uint32_t    dest;
    int         format;
    uint32_t    expected;
};

const Color kW = Color::White;

// Expected values are exact, including rounding. Each channel is first scaled by the global
// colour: 200 * 128 >> 8 = 100 (0x64) and 100 * 64 >> 8 = 25 (0x19). The skip test looks at the
// texel's own alpha, where 8 is skipped and 9 drawn. The solid test looks at the scaled one: 241
// becomes 240 and is written opaque, 240 becomes 239 and blends.
const PixelCase kPixelCases[] = {
    {"TexelAlpha8LeavesDest", 0x08FFFFFFu, kW, 0xFF102030u, 0x8888, 0xFF102030u},
    {"TexelAlpha9Blends", 0x09FFFFFFu, kW, 0xFF102030u, 0x8888, 0xFF152534u},
    {"Alpha241WritesOpaque", 0xF1C86432u, kW, 0x80102030u, 0x8888, 0xFFC76331u},
    {"Alpha240Blends", 0xF0C86432u, kW, 0xFF102030u, 0x8888, 0xFFB95E30u},
    {"HalfOverOpaque", 0x80C86432u, kW, 0xFF102030u, 0x8888, 0xFF69402Fu},
    {"HalfOverHalf", 0x80C86432u, kW, 0x80204060u, 0x8888, 0xBF8D5640u},
    {"OverTransparentWritesAlphaTaMinusOne", 0x80C86432u, kW, 0x00000000u, 0x8888, 0x7EC56230u},
    {"GlobalColourScalesChannels", 0xFFC86432u, Color(128, 64, 255), 0xFF000000u, 0x8888, 0xFF641931u},
    {"GlobalAlphaBlends", 0xFFC86432u, Color(255, 255, 255, 128), 0xFF204060u, 0x8888, 0xFF715047u},
    {"ScaledAlphaZeroSkipsOverTransparent", 0x80C86432u, Color(255, 255, 255, 1), 0x00000000u, 0x8888,
     0x00000000u},
    {"ScaledAlphaZeroSkipsOverPartial", 0x80C86432u, Color(255, 255, 255, 1), 0x80102030u, 0x8888, 0x80102030u},
    {"OpaqueFormatWritesAlpha255", 0x80C86432u, kW, 0x00102030u, 0x888, 0xFF6A4130u},
    {"OpaqueFormatOpaqueTexel", 0xFFC86432u, kW, 0x00102030u, 0x888, 0xFFC76331u},
    {"OpaqueFormatScaledZeroDarkensByOne", 0x80C86432u, Color(255, 255, 255, 1), 0xFF102030u, 0x888,
     0xFF0F1F2Fu},
    {"OpaqueFormatAlpha8LeavesDest", 0x08FFFFFFu, kW, 0x00102030u, 0x888, 0x00102030u},
};

// Googletest finds this by its name and prints the case name in messages in place of the raw bytes
// of the struct.
void PrintTo(const PixelCase& c, std::ostream* os) { *os << c.name; }

class SWTriPixelTest : public SWTriTest, public ::testing::WithParamInterface<PixelCase> {};

// The standard filler and the general filler of its combination agree.
TEST_P(SWTriPixelTest, StandardAndGeneralFillersGiveTheGoldenPixel)
{
    // In format 0x888 a blended channel is (source * a + dest * (255 - a)) >> 8. For texel alpha
    // 0x80 under white, a is 127 and red is 199, so (199 * 127 + 16 * 128) >> 8 = 106 (0x6A). When
    // a scales down to 0 the sum still loses one step, 16 * 255 >> 8 = 15, whereas format 0x8888
    // leaves such a pixel alone.
    const PixelCase& c = GetParam();
    const std::vector<uint32_t> texel{c.texel};
    const SWTextureInfo tex = TextureOf(texel, 1, 1);
    const int index = DrawTriIndex(true, true, false, true, c.format, false);
    // Both fillers are fetched for the same index and called directly, past SWDrawTriangle, so a
    // change to one of them that alters a pixel shows against the same golden value.
    for (const DrawTriFunc filler : {gDrawTriFunc[index], SWTri_GetGeneralFiller(index)}) {
        ASSERT_NE(filler, nullptr);
        SWDiffuse diffuse = DiffuseOf(c.color);
        std::vector<uint32_t> dest(4, c.dest);
        // On the 2 × 2 buffer row 0 covers both pixels and row 1 only x = 0. Pixel 3 at (1, 1)
        // lies outside the slanted edge and must keep its value.
        SWVertex verts[3] = {Corner(0, 0), Corner(2, 0), Corner(0, 2)};
        filler(verts, dest.data(), 2 * 4, &tex, diffuse);
        EXPECT_EQ(dest[0], c.expected) << std::hex << dest[0];
        EXPECT_EQ(dest[3], c.dest);
    }
}

INSTANTIATE_TEST_SUITE_P(Goldens, SWTriPixelTest, ::testing::ValuesIn(kPixelCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(SWTriTest, SixteenBitFillersWritePackedPixelsInTheirRows)
{
    const std::vector<uint32_t> texel{0xFFFFFFFFu};
    const SWTextureInfo tex = TextureOf(texel, 1, 1);
    SWDiffuse white = DiffuseOf(Color::White);
    // White sets all 16 bits in 0x565 but only the low 15 in 0x555, where three channels of five
    // bits leave the top bit clear.
    for (const auto& [format, opaque] : {std::pair{0x565, uint16_t{0xFFFF}}, std::pair{0x555, uint16_t{0x7FFF}}}) {
        std::vector<uint16_t> dest(4 * 4, 0);
        SWVertex verts[3] = {Corner(0, 0), Corner(4, 0), Corner(0, 4)};
        // The destination parameter is an unsigned int pointer whatever the format, so the buffer
        // is cast, and the pitch of 4 * 2 bytes tells where the next row starts.
        SWDrawTriangle(true, true, false, true, verts, reinterpret_cast<unsigned int*>(dest.data()), 4 * 2, &tex,
                       white, format, false);
        EXPECT_EQ(dest[0], opaque);
        // Row 3 covers only x = 0. A pitch counted in the wrong unit would put this pixel
        // elsewhere, and the neighbour checked next guards the right edge.
        EXPECT_EQ(dest[4 * 3], opaque);       // last row of the triangle
        EXPECT_EQ(dest[4 * 3 + 1], uint16_t{0});
    }
}

// --- Filler table ---------------------------------------------------------------------

int gLastFiller = -1;

// Each index makes a separate function that draws nothing and only records its own number. It
// ignores its arguments, which is why the selection test can pass a null texture.
template <int kIndex>
void RecordingFiller(SWVertex*, void*, unsigned int, const SWTextureInfo*, SWDiffuse&)
{
    gLastFiller = kIndex;
}

// Expands the sequence 0, 1, 2 and so on into one function pointer per position, so entry i
// records i. The sequence must have 128 members; a shorter one would leave null entries at the
// end.
template <size_t... kIndex>
std::array<DrawTriFunc, 128> RecordingFillers(std::index_sequence<kIndex...>)
{
    return {&RecordingFiller<static_cast<int>(kIndex)>...};
}

// The index is a sum of flags: blend 1, global colour 2, vertex colours 4, texture alpha 8,
// textured 16. The format adds 0 for 0x8888, 32 for 0x888, 64 for 0x565 and 96 for 0x555. Textured
// with texture alpha and global colour in 0x888 is 32 + 16 + 8 + 2 = 58.
struct SelectCase {
    bool textured, talpha, mod, glob;
    int  format;
    bool blend;
    int  index;
};

TEST_F(SWTriTest, EachCombinationCallsTheFillerOfItsIndex)
{
    const std::array<DrawTriFunc, 128> recording = RecordingFillers(std::make_index_sequence<128>());
    std::copy(recording.begin(), recording.end(), std::begin(gDrawTriFunc));
    // The last entry uses a format value that matches none of the four and expects 26, the same
    // slot as 0x8888.
    const SelectCase cases[] = {
        {true, true, false, true, 0x8888, false, 26}, {true, true, false, true, 0x888, false, 58},
        {true, true, false, true, 0x565, false, 90},  {true, true, false, true, 0x555, false, 122},
        {false, false, false, false, 0x8888, false, 0}, {true, false, false, false, 0x8888, false, 16},
        {true, true, true, true, 0x888, true, 63},   {false, false, true, false, 0x888, false, 36},
        {true, true, false, false, 0x8888, true, 25}, {true, true, false, true, 0x1234, false, 26},
    };
    SWVertex verts[3] = {Corner(0, 0), Corner(1, 0), Corner(0, 1)};
    SWDiffuse white = DiffuseOf(Color::White);
    uint32_t pixel = 0;
    for (const SelectCase& c : cases) {
        // Reset for each case, so that a draw that calls no filler fails instead of passing on the
        // number left by the case before.
        gLastFiller = -1;
        SWDrawTriangle(c.textured, c.talpha, c.mod, c.glob, verts, &pixel, 4, nullptr, white, c.format, c.blend);
        EXPECT_EQ(gLastFiller, c.index);
    }
}

TEST_F(SWTriTest, StandardRegistrationFillsOnlyItsFourSlots)
{
    // SetUp has already registered the fillers, so the table is cleared first. Otherwise an entry
    // left from before could hide a slot that registration no longer writes.
    std::fill(std::begin(gDrawTriFunc), std::end(gDrawTriFunc), nullptr);
    SWTri_RegisterStandardFillers();
    for (int i = 0; i < 128; ++i) {
        if (i == 26)
            EXPECT_EQ(gDrawTriFunc[i], &DrawTriangle_8888_TEX1_TALPHA1_MOD0_GLOB1_BLEND0);
        else if (i == 58)
            EXPECT_EQ(gDrawTriFunc[i], &DrawTriangle_0888_TEX1_TALPHA1_MOD0_GLOB1_BLEND0);
        else if (i == 90)
            EXPECT_EQ(gDrawTriFunc[i], &DrawTriangle_0565_TEX1_TALPHA1_MOD0_GLOB1_BLEND0);
        else if (i == 122)
            EXPECT_EQ(gDrawTriFunc[i], &DrawTriangle_0555_TEX1_TALPHA1_MOD0_GLOB1_BLEND0);
        else
            EXPECT_EQ(gDrawTriFunc[i], nullptr) << i;
    }
}

TEST_F(SWTriTest, EveryThirtyTwoBitIndexHasAGeneralFiller)
{
    // Indices 0 to 63 are the 32 flag combinations in each of the two 32-bit formats. Index 64 is
    // the first of format 0x565, for which no general filler exists.
    for (int i = 0; i < 64; ++i)
        EXPECT_NE(SWTri_GetGeneralFiller(i), nullptr) << i;
    EXPECT_EQ(SWTri_GetGeneralFiller(64), nullptr);
}

TEST_F(SWTriTest, UnregisteredCombinationIsDrawnByTheGeneralFiller)
{
    // With the table empty, the draw below can only succeed through the general filler for index
    // 4.
    std::fill(std::begin(gDrawTriFunc), std::end(gDrawTriFunc), nullptr);
    SWDiffuse white = DiffuseOf(Color::White);
    // Untextured, vertex colours: one green triangle.
    SWVertex verts[3] = {Corner(0, 0), Corner(4, 0), Corner(0, 4)};
    // Vertex colours are 16.16 like the coordinates, so full intensity is 255 << 16. Red and blue
    // stay at the zero that Corner gave them.
    for (SWVertex& v : verts) {
        v.mA = 255 << 16;
        v.mG = 255 << 16;
    }
    std::vector<uint32_t> dest(16, 0xFF000000u);
    SWDrawTriangle(false, false, true, false, verts, dest.data(), 4 * 4, nullptr, white, 0x8888, false);
    // Full green comes out as 0xFE, not 0xFF, since 255 * 255 >> 8 = 254. Pixel 15 at (3, 3) lies
    // beyond the slanted edge.
    EXPECT_EQ(dest[0], 0xFF00FE00u);
    EXPECT_EQ(dest[15], 0xFF000000u);

    // No filler at all for an empty 16-bit slot: nothing is drawn.
    std::vector<uint16_t> dest16(16, 0x1234);
    // This combination has index 64 + 4 = 68, whose table slot is null and which lies past the
    // range of the general fillers.
    SWDrawTriangle(false, false, true, false, verts, reinterpret_cast<unsigned int*>(dest16.data()), 4 * 2, nullptr,
                   white, 0x565, false);
    EXPECT_EQ(dest16[0], 0x1234);
}

TEST_F(SWTriTest, VertexColoursAreInterpolatedAcrossTheTriangle)
{
    SWDiffuse white = DiffuseOf(Color::White);
    // Red 0 at x = 0 to 255 at x = 8 along every row.
    SWVertex verts[3] = {Corner(0, 0), Corner(8, 0), Corner(0, 8)};
    for (SWVertex& v : verts)
        v.mA = 255 << 16;
    // Red rises by 255 / 8 = 31.875 per pixel, so x = 4 holds 127.5. The tolerance of 1 in the
    // check allows for rounding in the interpolation and in the pixel arithmetic.
    verts[1].mR = 255 << 16;
    std::vector<uint32_t> dest(64, 0xFF000000u);
    SWDrawTriangle(false, false, true, false, verts, dest.data(), 8 * 4, nullptr, white, 0x888, false);
    const auto red = [&](int x) { return (dest[x] >> 16) & 0xFF; };
    EXPECT_EQ(red(0), 0u);
    EXPECT_NEAR(static_cast<int>(red(4)), 127, 1);
    EXPECT_LT(red(3), red(4));
    EXPECT_LT(red(4), red(6));
}

TEST_F(SWTriTest, LinearBlendIsExactOnTexelCentresAndMixesBetweenThem)
{
    const std::vector<uint32_t> texels{0xFF000000u, 0xFFFFFFFFu};
    const SWTextureInfo tex = TextureOf(texels, 2, 1);
    SWDiffuse white = DiffuseOf(Color::White);
    // Pixel X samples u = X / 2 + 0.5: centres of texel 0 and 1 at X = 0 and 2.
    SWVertex verts[3] = {Corner(0, 0, 0.5f, 0.5f), Corner(8, 0, 4.5f, 0.5f), Corner(0, 2, 0.5f, 0.5f)};
    std::vector<uint32_t> dest(8 * 2, 0);
    SWDrawTriangle(true, true, false, false, verts, dest.data(), 8 * 4, &tex, white, 0x8888, true);
    EXPECT_EQ(dest[0], 0xFF000000u);
    EXPECT_EQ(dest[2], 0xFFFFFFFFu);
    // Pixel 1 samples u = 1.0, midway between the centres at 0.5 and 1.5, and 255 / 2 rounds down
    // to 127 (0x7F). Pixel 6 samples u = 3.5, well past the last centre, and unlike nearest
    // sampling gets the last texel instead of a transparent one.
    EXPECT_EQ(dest[1] & 0xFFFFFF, 0x7F7F7Fu);  // halfway, rounded down
    EXPECT_EQ(dest[6], 0xFFFFFFFFu);          // clamped at the last texel
}

// --- Fast filtered spans ----------------------------------------------------------

// Runs once per vector set: pass 0 draws through the one-pixel loops, pass 1
// through the spans limited to the set.
class SWTriSpanTest : public TalvoTest::VectorSetTest {};

// Switches the global flag on or off for one scope. The destructor sets it to false instead of
// restoring an earlier value, so these objects must not be nested. It also runs when a test
// returns early, which keeps the reference loops from leaking into later tests.
struct ReferenceLoops {
    explicit ReferenceLoops(bool on) { Talvo::gReferenceBlitters = on; }
    ~ReferenceLoops() { Talvo::gReferenceBlitters = false; }
};

// Alphas around the skip and solid thresholds come up often.
uint32_t RandomTexel(std::mt19937& rng)
{
    static const uint32_t kAlphas[] = {0, 7, 8, 9, 10, 128, 238, 239, 240, 255};
    // One texel in three gets an arbitrary alpha; the others take one from the list.
    const uint32_t a = rng() % 3 == 0 ? rng() & 0xFF : kAlphas[rng() % std::size(kAlphas)];
    return (a << 24) | (rng() & 0xFFFFFF);
}

// A nearly transparent texture: whole groups of pixels see only texels
// below the skip threshold, with a few just at and above it.
uint32_t FaintTexel(std::mt19937& rng)
{
    static const uint32_t kAlphas[] = {7, 8, 9, 12, 15};
    const uint32_t a = rng() % 10 != 0 ? 0 : kAlphas[rng() % std::size(kAlphas)];
    return (a << 24) | (rng() & 0xFFFFFF);
}

// A nearly solid texture: whole groups drawn solid, with alphas just at
// and below the solid threshold among them.
uint32_t SolidTexel(std::mt19937& rng)
{
    static const uint32_t kAlphas[] = {238, 239, 240, 254};
    const uint32_t a = rng() % 10 != 0 ? 255 : kAlphas[rng() % std::size(kAlphas)];
    return (a << 24) | (rng() & 0xFFFFFF);
}

// Mode 0 gives opaque pixels, mode 1 opaque ones three times in four, and any other mode draws the
// alpha freely. Half of the free alphas come from the short list of edge values.
uint32_t RandomDestPixel(std::mt19937& rng, int mode)
{
    const uint32_t c = rng() & 0xFFFFFF;
    if (mode == 0 || (mode == 1 && rng() % 4 != 0))
        return 0xFF000000u | c;
    static const uint32_t kAlphas[] = {0, 1, 128, 254};
    return ((rng() % 2 == 0 ? rng() & 0xFF : kAlphas[rng() % std::size(kAlphas)]) << 24) | c;
}

// Covers plain white, a global alpha of zero, an opaque tint and a fully random colour. The braces
// matter: initialisers in them are evaluated left to right, so the generator's sequence is spent
// in a fixed order.
SWDiffuse RandomGlobal(std::mt19937& rng)
{
    switch (rng() % 4) {
    case 0: return DiffuseOf(Color::White);
    case 1: return SWDiffuse{0, 255, 255, 255};
    case 2: return SWDiffuse{255, static_cast<int32_t>(rng() & 0xFF), static_cast<int32_t>(rng() & 0xFF),
                             static_cast<int32_t>(rng() & 0xFF)};
    default:
        return SWDiffuse{static_cast<int32_t>(rng() & 0xFF), static_cast<int32_t>(rng() & 0xFF),
                         static_cast<int32_t>(rng() & 0xFF), static_cast<int32_t>(rng() & 0xFF)};
    }
}

// A texture coordinate mostly around the texture, sometimes far past it,
// sometimes near the ends of the 32-bit range.
int32_t RandomCoordinate(std::mt19937& rng, int size)
{
    // Seven draws in ten lie between -3 and 4 times the size; for size 4 that is -12 to 16 texels.
    // Case 1 starts at 0x7FFF0000 and can step over the sign change into the most negative values,
    // while case 2 covers the lowest two texels of the range.
    switch (rng() % 10) {
    case 0: return static_cast<int32_t>(rng());
    case 1: return static_cast<int32_t>(0x7FFF0000u + (rng() & 0x1FFFF));
    case 2: return static_cast<int32_t>(0x80000000u + (rng() & 0x1FFFF));
    default: {
        std::uniform_int_distribution<int64_t> around(-int64_t{3} * size << 16, int64_t{4} * size << 16);
        return static_cast<int32_t>(around(rng));
    }
    }
}

TEST_P(SWTriSpanTest, FastTexturedSpansGiveTheReferencePixels)
{
    constexpr int kWidth = 45;
    constexpr int kHeight = 23;
    // A fixed seed makes a reported round repeatable, as long as the same standard library is
    // used: the output of uniform_int_distribution is not fixed by the standard.
    std::mt19937 rng(20261227);
    for (int round = 0; round < 3000; ++round) {
        const int tw = 1 + static_cast<int>(rng() % 19);
        const int th = 1 + static_cast<int>(rng() % 19);
        std::vector<uint32_t> texels(static_cast<size_t>(tw) * th);
        // A quarter of the textures nearly clear, a quarter nearly solid.
        const int kind = static_cast<int>(rng() % 4);
        for (uint32_t& t : texels)
            t = kind == 0 ? FaintTexel(rng) : kind == 1 ? SolidTexel(rng) : RandomTexel(rng);
        const SWTextureInfo tex = TextureOf(texels, tw, th);
        SWDiffuse global = RandomGlobal(rng);

        // Opaque, mostly opaque and freely translucent destinations.
        const int destMode = static_cast<int>(rng() % 3);
        std::vector<uint32_t> dest(static_cast<size_t>(kWidth) * kHeight);
        for (uint32_t& d : dest)
            d = RandomDestPixel(rng, destMode);

        SWVertex verts[3];
        for (SWVertex& vert : verts) {
            vert = SWVertex{};
            // Corners stay below x = 44 and y = 22 in a 45 × 23 buffer, so no triangle needs
            // clipping. They come in any order and may be nearly flat.
            vert.mX = static_cast<int32_t>(rng() % (static_cast<uint32_t>(kWidth - 1) << 16));
            vert.mY = static_cast<int32_t>(rng() % (static_cast<uint32_t>(kHeight - 1) << 16));
            vert.mU = RandomCoordinate(rng, tw);
            vert.mV = RandomCoordinate(rng, th);
        }
        const bool talpha = rng() % 2 == 0;
        const bool glob = rng() % 2 == 0;
        const bool blend = rng() % 2 == 0;
        const int format = rng() % 2 == 0 ? 0x8888 : 0x888;
        DrawTriFunc filler = SWTri_GetGeneralFiller(DrawTriIndex(true, talpha, false, glob, format, blend));
        // The registered fillers of nearest texels have spans of their own.
        const bool standard = !blend && talpha && glob && rng() % 2 == 0;
        // The registered fillers are written for one set of flags, so they can stand in only when
        // texture alpha and global colour are on and blending is off.
        if (standard)
            filler = format == 0x888 ? DrawTriangle_0888_TEX1_TALPHA1_MOD0_GLOB1_BLEND0
                                     : DrawTriangle_8888_TEX1_TALPHA1_MOD0_GLOB1_BLEND0;

        std::vector<uint32_t> drawn[2] = {dest, dest};
        for (int pass = 0; pass < 2; ++pass) {
            const ReferenceLoops loops(pass == 0);
            // Each pass gets its own corners and its own copy of the destination, so the flag set
            // by loops is the only intended difference between the two draws.
            SWVertex copy[3] = {verts[0], verts[1], verts[2]};
            filler(copy, drawn[pass].data(), kWidth * 4, &tex, global);
        }
        // Compares the whole buffer, so writes outside the triangle count too. The test stops at
        // the first difference, with the settings needed to find it again.
        for (size_t i = 0; i < dest.size(); ++i) {
            if (drawn[0][i] != drawn[1][i]) {
                ADD_FAILURE() << "round " << round << " format " << std::hex << format << std::dec << " texture kind " << kind << " talpha "
                              << talpha << " glob " << glob << " blend " << blend << " standard " << standard
                              << " pixel " << i << " under " << std::hex << dest[i]
                              << ": reference " << drawn[0][i] << ", fast " << drawn[1][i];
                return;
            }
        }
    }
}

// Every span length from one pixel to past two 16-pixel groups, through a
// turned texture (both steps non-zero, as the particles' quads have them):
// the shortest spans left to the one-pixel loop, full groups and every
// partial group of each width. Textures of 32 to 256 texels are read
// through permutes, others through gathers; the turn runs each span past
// the texture's end.
TEST_P(SWTriSpanTest, NearestSpansOfEveryLengthGiveTheReferencePixels)
{
    constexpr int kWidth = 40;
    struct Size {
        int w, h;
    };
    // The texel counts are 221, 256, 128, 64, 32 and 255, with widths that are powers of two as
    // well as some that are not.
    static const Size kSizes[] = {{17, 13}, {16, 16}, {8, 16}, {16, 4}, {4, 8}, {15, 17}};
    std::mt19937 rng(7);
    // With a global alpha of 200 the scaled alpha reaches at most 255 * 200 >> 8 = 199. That is
    // below the solid threshold of 240, so drawn pixels go through the blend.
    const SWDiffuse tint{200, 90, 255, 140};
    for (const Size size : kSizes) {
        std::vector<uint32_t> texels(static_cast<size_t>(size.w) * size.h);
        for (uint32_t& t : texels)
            t = RandomTexel(rng);
        const SWTextureInfo tex = TextureOf(texels, size.w, size.h);
        // Along the first row u runs from 0.08 to 0.8 of the width and v
        // from 0.02 to 1.2 of the height, past the last texel.
        const float tw = static_cast<float>(size.w);
        const float th = static_cast<float>(size.h);
        for (int format : {0x8888, 0x888}) {
            // Stops at 39, one short of the buffer width. The third corner at y = 2 makes row 1
            // about half as long, so each triangle draws a second, shorter span as well.
            for (int length = 1; length < kWidth; ++length) {
                std::vector<uint32_t> dest(kWidth * 2);
                for (uint32_t& d : dest)
                    d = RandomDestPixel(rng, 1);
                // Row 0 runs from x = 0 up to, not including, x = length.
                SWVertex verts[3] = {Corner(0, 0, 0.08f * tw, 0.02f * th),
                                     Corner(static_cast<float>(length), 0, 0.8f * tw, 1.2f * th),
                                     Corner(0, 2, 0.03f * tw, 0.3f * th)};
                std::vector<uint32_t> drawn[2] = {dest, dest};
                for (int pass = 0; pass < 2; ++pass) {
                    const ReferenceLoops loops(pass == 0);
                    SWVertex copy[3] = {verts[0], verts[1], verts[2]};
                    SWDiffuse global = tint;
                    if (format == 0x888)
                        DrawTriangle_0888_TEX1_TALPHA1_MOD0_GLOB1_BLEND0(copy, drawn[pass].data(), kWidth * 4, &tex,
                                                                        global);
                    else
                        DrawTriangle_8888_TEX1_TALPHA1_MOD0_GLOB1_BLEND0(copy, drawn[pass].data(), kWidth * 4, &tex,
                                                                        global);
                }
                // Both rows are compared in full, so a partial group that writes past its last
                // pixel is caught.
                ASSERT_EQ(drawn[0], drawn[1]) << "texture " << size.w << "x" << size.h << " format " << std::hex
                                              << format << std::dec << " length " << length;
            }
        }
    }
}

// The TEST_P bodies above run only for a suite that is instantiated, here once per vector set.
TALVO_INSTANTIATE_VECTOR_SETS(SWTriSpanTest);

} // namespace
