/*
 * Checks rotated and fractional blits into a DDImage's surface against pixel values worked out by
 * hand. A test makes a surface image of one colour and a source of known texels, draws through
 * Rotate or BltF, then reads single pixels or lists those that differ from the background. Each
 * drawn pixel is mixed from a 2 × 2 neighbourhood of texels, so at a whole position an unturned w
 * × h source fills (w - 1) × (h - 1) pixels. The global gOptimizeSoftwareDrawing chooses between
 * the fast path and the plain one and outlives a test, so TearDown sets it back.
 */
#include "talvoappframework/graphics/DDImage.h"

#include "talvoappframework/core/Color.h"
#include "talvoappframework/graphics/MemoryImage.h"
#include "tests/support/SurfaceDrawFixture.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Talvo;
using Points = std::vector<std::pair<int, int>>;

// Opaque, all channels different, one per texel.
uint32_t Texel(int col, int row)
{
    // Each channel fits its byte for columns 0 to 4 and rows 0 to 3. Texel(2, 1) has red 140,
    // green 90 and blue 80, which makes 0xFF8C5A50.
    return 0xFF000000u | (static_cast<uint32_t>(40 + 50 * col) << 16) | (static_cast<uint32_t>(30 + 60 * row) << 8) |
           static_cast<uint32_t>(10 + 20 * col + 30 * row);
}

// What a texel alone (weight 65534, a = 254) leaves on black on the fast
// path: floor(c × 254 / 256) per channel, alpha byte 0.
uint32_t AloneOnBlack(uint32_t texel)
{
    uint32_t out = 0;
    // The loop stops before bit 24, which leaves the alpha byte 0. For 0xFF8C5A50 the channels
    // 140, 90 and 80 become 138, 89 and 79, so the result is 0x008A594F.
    for (int shift = 0; shift < 24; shift += 8)
        out |= ((((texel >> shift) & 0xFF) * 254) >> 8) << shift;
    return out;
}

class SurfaceRotatedTest : public TalvoTest::SurfaceDrawFixture {
protected:
    void SetUp() override
    {
        SurfaceDrawFixture::SetUp();
        InitDisplay(false);
    }
    void TearDown() override
    {
        // One test switches this global off; without the reset, later tests would compare their
        // fast path values with the plain path's.
        gOptimizeSoftwareDrawing = true;
        SurfaceDrawFixture::TearDown();
    }

    std::unique_ptr<MemoryImage> MakeSource(int width, int height)
    {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.push_back(Texel(x, y));
        return MakeSource(pixels, width, height);
    }
    std::unique_ptr<MemoryImage> MakeSource(const std::vector<uint32_t>& pixels, int width, int height)
    {
        auto source = std::make_unique<MemoryImage>(mApp.get());
        TalvoTest::SetPixels(*source, pixels, width, height);
        return source;
    }

    // Clips to the whole destination, so a pixel left out is due to the blit and not to the clip.
    // With cx and cy left at 0 the source turns about its top left corner.
    static void Rotate(DDImage& dest, Image* source, float x, float y, const TRect<int>& srcRect,
                       const Color& color, int mode, double angle, float cx = 0.0f, float cy = 0.0f)
    {
        dest.BltRotated(source, x, y, srcRect, TRect<int>(0, 0, dest.mWidth, dest.mHeight), color, mode, angle, cx,
                        cy);
    }
};

TEST_F(SurfaceRotatedTest, WholePixelDrawTakesEachTexelAloneButTheLastColumnAndRow)
{
    auto dest = MakeSurfaceImage(16, 16, 0xFF000000u);
    auto source = MakeSource(4, 3);
    Rotate(*dest, source.get(), 5, 6, TRect<int>(0, 0, 4, 3), Color::White, 0, 0.0);
    // Listed row by row, as Changed returns them: the vectors are compared in order, so swapping
    // the two loops would fail the test.
    Points expected;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(Pixel(*dest, 5 + i, 6 + j), AloneOnBlack(Texel(i, j))) << i << "," << j;
            expected.emplace_back(5 + i, 6 + j);
        }
    // Columns 5..7 and rows 6..7: the first column is drawn, the source's
    // last column and row start no neighbourhood.
    EXPECT_EQ(Changed(*dest, 0xFF000000u), expected);
    EXPECT_EQ(dest->mDeepest, 1);
    EXPECT_EQ(dest->mBits, nullptr);
    EXPECT_TRUE(source->mDrawn);
    EXPECT_EQ(TalvoTest::SeenRoutes().back(), "BltRotated:direct");
}

// A grey background shows the share that black would hide. The alpha byte is 0 although source and
// destination were both opaque, as the fast path does not keep it.
TEST_F(SurfaceRotatedTest, WholePixelDrawKeepsTwo256thsOfTheDestination)
{
    auto dest = MakeSurfaceImage(8, 8, 0xFF808080u);
    auto source = MakeSource(std::vector<uint32_t>(9, 0xFFFFFFFFu), 3, 3);
    Rotate(*dest, source.get(), 2, 2, TRect<int>(0, 0, 3, 3), Color::White, 0, 0.0);
    EXPECT_EQ(Pixel(*dest, 2, 2), 0x00FEFEFEu);  // 128 × 2 / 256 + 255 × 254 / 256
}

// Pixel x reads the source at x - 0.5. Pixel 1 falls at 0.5, between red and blue, and pixel 2 at
// 1.5, between blue and green. Pixel 0 would fall at -0.5, before the source, and pixel 3 at 2.5,
// in the last column, so neither is drawn. BltF passes the work on to BltRotated, which is why
// both names are recorded, in that order.
TEST_F(SurfaceRotatedTest, FractionalBlitSplitsBetweenNeighbours)
{
    auto dest = MakeSurfaceImage(8, 4, 0xFF000000u);
    const uint32_t red = 0xFFFF0000u, blue = 0xFF0000FFu, green = 0xFF00FF00u;
    auto source = MakeSource({red, blue, green, red, blue, green}, 3, 2);
    dest->BltF(source.get(), 0.5f, 0.0f, TRect<int>(0, 0, 3, 2), TRect<int>(0, 0, 8, 4), Color::White, 0);
    // Half and half: a = 127 each, floor(255 × 127 / 256) = 126.
    EXPECT_EQ(Pixel(*dest, 1, 0), 0x007E007Eu);
    EXPECT_EQ(Pixel(*dest, 2, 0), 0x00007E7Eu);
    EXPECT_EQ(Changed(*dest, 0xFF000000u), (Points{{1, 0}, {2, 0}}));
    EXPECT_EQ(TalvoTest::SeenRoutes(), (std::vector<std::string>{"BltF:direct", "BltRotated:direct"}));
}

// Texel (i, j) lands on (10 + j, 10 - i), so texel (2, 1) is found at (11, 8). Column 3 and row 2
// start no neighbourhood. Column 0 would land on row 10, the lower edge of the turned image, which
// stays untouched. That leaves columns 1 and 2 of rows 0 and 1: four pixels.
TEST_F(SurfaceRotatedTest, QuarterTurnIsCounterClockwiseOnScreen)
{
    auto dest = MakeSurfaceImage(20, 20, 0xFF000000u);
    auto source = MakeSource(4, 3);
    Rotate(*dest, source.get(), 10, 10, TRect<int>(0, 0, 4, 3), Color::White, 0, M_PI / 2);
    // The source's top edge now runs upwards from (10, 10).
    EXPECT_EQ(Pixel(*dest, 10, 8), AloneOnBlack(Texel(2, 0)));
    EXPECT_EQ(Pixel(*dest, 11, 8), AloneOnBlack(Texel(2, 1)));
    EXPECT_EQ(Pixel(*dest, 10, 9), AloneOnBlack(Texel(1, 0)));
    EXPECT_EQ(Pixel(*dest, 11, 9), AloneOnBlack(Texel(1, 1)));
    EXPECT_EQ(Changed(*dest, 0xFF000000u), (Points{{10, 8}, {11, 8}, {10, 9}, {11, 9}}));
}

// One draw of a single-coloured source over a single-coloured surface. The name becomes part of
// the test's name, so it must be unique and made of letters, digits or underscores.
struct BlendCase {
    const char* name;
    uint32_t    dest;
    uint32_t    texel;
    Color       color;
    int         mode;
    uint32_t    expected;
};
// In the additive cases a weight of 253 / 256 turns 200, 100 and 50 into 197, 98 and 49. Added to
// 16 each, they give 213, 114 and 65, or 0xD57241. The alpha byte tells the forms apart: plain
// white in mode 0 leaves 0, even where the source is clear, while a tint or an additive draw
// leaves 0xFF. A colour of 255, 255, 255 with alpha 254 already counts as a tint.
const BlendCase kBlendCases[] = {
    // a' = 253, inv = 3; blue loses its low byte before the colour.
    {"TintScalesEachChannel", 0xFF000000u, 0xFFC86432u, Color(128, 64, 255), 0, 0xFF631931u},
    {"AdditiveAddsTheWeightedColour", 0xFF101010u, 0xFFC86432u, Color::White, 1, 0xFFD57241u},
    {"AnyOtherModeIsAdditive", 0xFF101010u, 0xFFC86432u, Color::White, 2, 0xFFD57241u},
    {"AdditiveWhiteOnWhiteStaysWhite", 0xFFFFFFFFu, 0xFFFFFFFFu, Color::White, 1, 0xFFFFFFFFu},
    {"AdditiveWithoutAlphaAddsNothing", 0xFF123456u, 0xFFFFFFFFu, Color(255, 255, 255, 0), 1, 0xFF123456u},
    {"TransparentSourceOnlyClearsAlpha", 0xFF123456u, 0x00FFFFFFu, Color::White, 0, 0x00123456u},
    {"TransparentTintedSourceWritesFullAlpha", 0xFF123456u, 0x00FFFFFFu, Color(255, 255, 255, 254), 0,
     0xFF123456u},
    {"TintWithoutAlphaChangesNothing", 0xFF123456u, 0xFFFFFFFFu, Color(255, 0, 0, 0), 0, 0xFF123456u},
};

class SurfaceRotatedBlendTest : public SurfaceRotatedTest, public ::testing::WithParamInterface<BlendCase> {};

// The 3 × 3 source at (1, 1) fills pixels 1 and 2 both ways. Pixel (3, 3) belongs to its last
// column and row and must keep the background.
TEST_P(SurfaceRotatedBlendTest, BlendsTheTexelIntoTheSurface)
{
    const BlendCase& c = GetParam();
    auto dest = MakeSurfaceImage(6, 6, c.dest);
    auto source = MakeSource(std::vector<uint32_t>(9, c.texel), 3, 3);
    Rotate(*dest, source.get(), 1, 1, TRect<int>(0, 0, 3, 3), c.color, c.mode, 0.0);
    EXPECT_EQ(Pixel(*dest, 1, 1), c.expected);
    EXPECT_EQ(Pixel(*dest, 2, 2), c.expected);
    EXPECT_EQ(Pixel(*dest, 3, 3), c.dest);
}

INSTANTIATE_TEST_SUITE_P(Surface, SurfaceRotatedBlendTest, ::testing::ValuesIn(kBlendCases),
                         [](const auto& i) { return std::string(i.param.name); });

// TintWithoutAlphaChangesNothing starts from a full alpha byte and can't show whether it was
// written. Here the bytes are cleared first, so the 0xFF at the end can come from the tinted blit
// alone.
TEST_F(SurfaceRotatedTest, TintedBlitWritesAlphaEvenWhereItAddsNothing)
{
    auto dest = MakeSurfaceImage(6, 6, 0xFF123456u);
    dest->FillRect(TRect<int>(0, 0, 6, 6), Color(0, 0, 0, 0), 1);  // alpha bytes 0, colours kept
    ASSERT_EQ(Pixel(*dest, 2, 2), 0x00123456u);
    auto source = MakeSource(std::vector<uint32_t>(9, 0xFFFFFFFFu), 3, 3);
    Rotate(*dest, source.get(), 1, 1, TRect<int>(0, 0, 3, 3), Color(255, 0, 0, 0), 0, 0.0);
    EXPECT_EQ(Pixel(*dest, 2, 2), 0xFF123456u);
}

TEST_F(SurfaceRotatedTest, IndexedSourceDrawsAsItsPixelsDo)
{
    std::vector<uint32_t> pixels;
    // At most 13 different values, twelve texels and the clear one, so that Palletize can succeed.
    // The clear pixels bring transparent neighbours into the mix.
    for (int i = 0; i < 64; ++i)
        pixels.push_back(i % 5 == 0 ? 0x00000000u : Texel(i % 3, i % 4));
    auto plain = MakeSource(pixels, 8, 8);
    auto indexed = MakeSource(pixels, 8, 8);
    ASSERT_TRUE(indexed->Palletize());
    ASSERT_NE(indexed->mColorTable, nullptr);
    for (int mode : {0, 1}) {
        for (const Color& color : {Color::White, Color(200, 150, 100, 180)}) {
            auto a = MakeSurfaceImage(16, 16, 0xFF204060u);
            auto b = MakeSurfaceImage(16, 16, 0xFF204060u);
            Rotate(*a, plain.get(), 3.3f, 2.7f, TRect<int>(0, 0, 8, 8), color, mode, 0.7, 4.0f, 4.0f);
            Rotate(*b, indexed.get(), 3.3f, 2.7f, TRect<int>(0, 0, 8, 8), color, mode, 0.7, 4.0f, 4.0f);
            // Guards the comparison below: two surfaces that were never drawn on would match as
            // well.
            EXPECT_GT(Changed(*a, 0xFF204060u).size(), 20u);
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ(a->mSurface->GetPixels()[i], b->mSurface->GetPixels()[i]) << mode << " " << i;
        }
    }
    EXPECT_NE(indexed->mColorTable, nullptr);  // the source keeps its form
}

// The two paths may differ in the alpha byte alone. The colours are compared over all 256 pixels
// of the 16 × 16 surfaces, and on the plain path alpha must be 0xFF in drawn and untouched pixels
// alike.
TEST_F(SurfaceRotatedTest, WithoutTheFastPathChannelsMatchAndAlphaIsFull)
{
    auto source = MakeSource(5, 5);
    auto fast = MakeSurfaceImage(16, 16, 0xFF405060u);
    Rotate(*fast, source.get(), 4.5f, 3.25f, TRect<int>(0, 0, 5, 5), Color::White, 0, -0.4, 2.5f, 2.5f);
    auto slow = MakeSurfaceImage(16, 16, 0xFF405060u);
    gOptimizeSoftwareDrawing = false;  // after the surface: making one sets it
    Rotate(*slow, source.get(), 4.5f, 3.25f, TRect<int>(0, 0, 5, 5), Color::White, 0, -0.4, 2.5f, 2.5f);
    const Points changed = Changed(*fast, 0xFF405060u);
    EXPECT_GT(changed.size(), 5u);
    for (int i = 0; i < 256; ++i) {
        const uint32_t f = fast->mSurface->GetPixels()[i];
        const uint32_t s = slow->mSurface->GetPixels()[i];
        EXPECT_EQ(f & 0xFFFFFFu, s & 0xFFFFFFu) << i;
        EXPECT_EQ(s >> 24, 0xFFu) << i;
    }
}

// The clip is the single pixel (7, 0), which the 4 × 4 image at (2, 2), turned by 0.5, does not
// reach. The blit has to notice this before it locks the surface or drops the bits.
TEST_F(SurfaceRotatedTest, ClipMissingTheTurnedImageLocksNothing)
{
    auto dest = MakeSurfaceImage(8, 8, 0xFF000000u);
    auto source = MakeSource(4, 4);
    // Reset once the surface exists, so that locks taken while making it are not counted.
    dest->mLockCalls = 0;
    dest->BltRotated(source.get(), 2, 2, TRect<int>(0, 0, 4, 4), TRect<int>(7, 0, 1, 1), Color::White, 0, 0.5, 2,
                     2);
    EXPECT_EQ(dest->mLockCalls, 0);
    EXPECT_NE(dest->mBits, nullptr);  // nothing drawn, nothing dropped
}

// A source one texel wide or high has no second column or row to mix with, turned or not, and an
// empty one has no texels at all.
TEST_F(SurfaceRotatedTest, ThinSourcesDrawNothing)
{
    auto dest = MakeSurfaceImage(8, 8, 0xFF000000u);
    auto source = MakeSource(4, 4);
    Rotate(*dest, source.get(), 2, 2, TRect<int>(0, 0, 1, 4), Color::White, 0, 0.0);
    Rotate(*dest, source.get(), 2, 2, TRect<int>(0, 0, 4, 1), Color::White, 1, 0.3, 2, 0.5f);
    Rotate(*dest, source.get(), 2, 2, TRect<int>(1, 1, 0, 0), Color::White, 0, 0.0);
    EXPECT_TRUE(Changed(*dest, 0xFF000000u).empty());
}

TEST_F(SurfaceRotatedTest, BadPlacementsWriteNothingOutsideTheSurface)
{
    auto dest = MakeSurfaceImage(8, 6, 0xFF000000u);
    auto source = MakeSource(6, 6);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const TRect<int> whole(0, 0, 6, 6);
    // Reaches from -1000000 to 1000000 both ways. The blit must cut it down to the 8 × 6 surface
    // itself, since the caller's clip sets no useful limit here.
    const TRect<int> hugeClip(-1000000, -1000000, 2000000, 2000000);
    // Six draws that must leave no pixel: a position far out of range, a NaN in the position, in
    // the angle and in the centre, and two source rectangles that reach outside the 6 × 6 source,
    // one past its right and lower edges and one before its left.
    dest->BltRotated(source.get(), 1e30f, -1e30f, whole, hugeClip, Color::White, 0, 0.2, 0, 0);
    dest->BltRotated(source.get(), nan, 2, whole, hugeClip, Color::White, 0, 0.2, 0, 0);
    dest->BltRotated(source.get(), 2, 2, whole, hugeClip, Color::White, 1, std::nan(""), 0, 0);
    dest->BltRotated(source.get(), 2, 2, whole, hugeClip, Color::White, 0, 0.2, nan, 3);
    dest->BltRotated(source.get(), 2, 2, TRect<int>(2, 2, 6, 6), hugeClip, Color::White, 0, 0.0, 0, 0);
    dest->BltRotated(source.get(), 2, 2, TRect<int>(-1, 0, 3, 3), hugeClip, Color::White, 0, 0.0, 0, 0);
    EXPECT_TRUE(Changed(*dest, 0xFF000000u).empty());

    // A clip rectangle larger than the surface: only the surface is written.
    dest->BltRotated(source.get(), -3.5f, 1.25f, whole, hugeClip, Color(255, 255, 255, 200), 0, 0.9, 3, 3);
    dest->BltRotated(source.get(), 5.5f, -2.0f, whole, hugeClip, Color::White, 1, -2.2, 3, 3);
    EXPECT_FALSE(Changed(*dest, 0xFF000000u).empty());
}

// The source still counts as drawn and the destination still gives up its bits, though no pixel
// changes: both happen whether or not there were texels to read.
TEST_F(SurfaceRotatedTest, SourceThatIsNoMemoryImageDrawsNothing)
{
    auto dest = MakeSurfaceImage(8, 8, 0xFF000000u);
    Image plain;
    plain.mWidth = 4;
    plain.mHeight = 4;
    Rotate(*dest, &plain, 2, 2, TRect<int>(0, 0, 4, 4), Color::White, 0, 0.0);
    EXPECT_TRUE(plain.mDrawn);
    EXPECT_TRUE(Changed(*dest, 0xFF000000u).empty());
    EXPECT_EQ(dest->mBits, nullptr);  // the surface holds the pixels
}

// The counterpart of the test above. No surface was asked for before the draw, so mBits holds the
// pixels, and dropping it as above would lose them.
TEST_F(SurfaceRotatedTest, ImageWithoutASurfaceKeepsItsPixelsWhenTheSourceIsNoMemoryImage)
{
    DDImage dest(mDisplay.get());
    TalvoTest::SetPixels(dest, TalvoTest::SolidPixels(8, 8, 0xFF102030u), 8, 8);
    Image plain;
    plain.mWidth = 4;
    plain.mHeight = 4;
    Rotate(dest, &plain, 2, 2, TRect<int>(0, 0, 4, 4), Color::White, 0, 0.0);
    ASSERT_NE(dest.mBits, nullptr);
    EXPECT_EQ(dest.mBits[0], 0xFF102030u);
}

// The white square is filled through the surface, so the blit must read the image's current
// pixels; older bits would be black and add nothing. The fill stores 254 for 255, which is where
// the 254 below comes from. Source and destination squares only touch at a corner, so no pixel is
// read after being written. The one image serves both roles, and its locks must still balance.
TEST_F(SurfaceRotatedTest, DrawingAnImageOntoItselfReadsItsOwnPixels)
{
    auto image = MakeSurfaceImage(8, 8, 0xFF000000u);
    image->FillRect(TRect<int>(0, 0, 4, 4), Color(255, 255, 255), 0);
    Rotate(*image, image.get(), 4, 4, TRect<int>(0, 0, 4, 4), Color::White, 1, 0.0);
    EXPECT_EQ(Pixel(*image, 4, 4), 0xFFFBFBFBu);  // 254 weighted by 254, then by 255
    EXPECT_EQ(image->mLockCount, 0);
}

} // namespace
