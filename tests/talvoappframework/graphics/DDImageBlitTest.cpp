// The surface image's blits and stretches that write its surface directly,
// and the routing that chooses them.
#include "talvoappframework/graphics/DDImage.h"

#include "talvoappframework/core/Color.h"
#include "talvoappframework/display/D3DInterface.h"
#include "talvoappframework/display/DDInterface.h"
#include "talvoappframework/platform/DIRECTDRAWSURFACE3.h"
#include "tests/support/DrawTestApp.h"
#include "tests/support/SurfaceDrawFixture.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Talvo;
using TalvoTest::DepthImage;
using TalvoTest::SameColor;
using TalvoTest::SurfaceDrawFixture;

using Route = std::pair<std::string, std::string>;

// One list takes the routes of every image. A draw that goes through a second image or a second
// primitive therefore shows up as consecutive entries, in the order the observer was called.
std::vector<Route> gRoutes;

// The image argument is ignored on purpose, so routes are told apart by primitive and path alone.
// Both C strings are copied into std::string, so they need not outlive the call.
void RecordRoute(const DDImage*, const char* primitive, const char* path)
{
    gRoutes.emplace_back(primitive, path);
}

/// An image that is not a software image: nothing can be read from it.
class BareImage : public Image {
public:
    // The size must not be zero. Whole() then gives a real 4x4 rectangle, and a draw from this
    // image is not merely dropped for being empty.
    BareImage()
    {
        mWidth = 4;
        mHeight = 4;
    }
};

// An image's pixels can sit in mBits, in mSurface or in both, and the tests look at which pointer
// is null to see what a draw left behind. After a software draw mSurface is expected to be null;
// after a direct draw mBits is. Helpers that inspect an image must therefore not convert it from
// one form to the other.
class DDImageBlitTest : public SurfaceDrawFixture {
protected:
    void SetUp() override
    {
        SurfaceDrawFixture::SetUp();
        // A fatal failure here ends SetUp and gtest skips the test body, so the tests can use
        // mDisplay without checking it again.
        ASSERT_EQ(mDisplay->Init(mWindow, true), DDInterface::RESULT_OK);
        // These tests compare routes as pairs: their own observer.
        gRoutes.clear();
        // Installed after the base class's set-up, so that this observer is the one in place when
        // the body runs.
        gDDImageRouteObserver = RecordRoute;
    }

    // Gives the image its pixels and nothing more: the surface is not asked for here. Tests that
    // need mSurface to exist must call GetSurface() themselves or use Dest(). T must be
    // constructible from the display interface, which lets DepthImage stand in for DDImage.
    template <typename T = DDImage>
    std::unique_ptr<T> Surface(const std::vector<uint32_t>& pixels, int width, int height)
    {
        auto image = std::make_unique<T>(mDisplay.get());
        TalvoTest::SetPixels(*image, pixels, width, height);
        return image;
    }
    /// An opaque destination of one colour whose surface exists.
    template <typename T = DDImage>
    std::unique_ptr<T> Dest(int width, int height, uint32_t color = 0xFF000000u)
    {
        auto image = Surface<T>(TalvoTest::SolidPixels(width, height, color), width, height);
        // The GetSurface() call does work besides the check: it makes the surface that Pixel() and
        // Row() need. It is EXPECT and not ASSERT because gtest's ASSERT macros return without a
        // value and cannot be used in a function that returns one.
        EXPECT_NE(image->GetSurface(), nullptr);
        return image;
    }
    // A source that is not a DDImage and so brings no surface with it. Use it where the
    // pixel-by-pixel paths are wanted and not a surface copy.
    std::unique_ptr<MemoryImage> Memory(const std::vector<uint32_t>& pixels, int width, int height)
    {
        auto image = std::make_unique<MemoryImage>(mApp.get());
        TalvoTest::SetPixels(*image, pixels, width, height);
        return image;
    }
    // Reads the surface's own words without a lock and without GetBits(), so looking at a pixel
    // does not disturb the mBits and lock checks. mSurface must not be null. The reference also
    // lets a test store a word, such as one with top byte 00, that an opaque Dest() cannot start
    // with.
    static uint32_t& Pixel(DDImage& image, int x, int y = 0)
    {
        return image.mSurface->GetPixels()[static_cast<size_t>(y) * image.mWidth + x];
    }
    // Copies the row, so a comparison holds one moment's pixels even if the image is drawn on
    // afterwards.
    static std::vector<uint32_t> Row(DDImage& image, int y = 0)
    {
        std::vector<uint32_t> row;
        for (int x = 0; x < image.mWidth; ++x)
            row.push_back(Pixel(image, x, y));
        return row;
    }
    // TRect takes x, y, width, height, not two corners.
    static TRect<int> Whole(const Image& image) { return TRect<int>(0, 0, image.mWidth, image.mHeight); }
    // With nothing recorded this gives a pair of empty strings, which matches no expected route,
    // so the test fails cleanly instead of calling back() on an empty vector.
    static Route Last() { return gRoutes.empty() ? Route() : gRoutes.back(); }
};

// ---- Routing ---------------------------------------------------------------

TEST_F(DDImageBlitTest, HardwareScreenSendsEveryBlitToTheRenderer)
{
    // SetUp has already run Init without 3-D. The flag has to be set before this second Init so
    // that the screen image fetched below is a 3-D one, which the Check3D assertion confirms.
    mDisplay->mIs3D = true;
    ASSERT_EQ(mDisplay->Init(mWindow, true), DDInterface::RESULT_OK);
    Image* screen = mDisplay->GetScreenImage();
    ASSERT_TRUE(DDImage::Check3D(screen));
    auto source = Memory(TalvoTest::SolidPixels(4, 4, 0xFF00FF00u), 4, 4);
    // Drops whatever was recorded during set-up, since the whole list is compared below and not
    // just its last entry.
    gRoutes.clear();
    screen->Blt(source.get(), 1, 1, Whole(*source), Color::White, 0);
    screen->BltMirror(source.get(), 1, 1, Whole(*source), Color::White, 1);
    screen->StretchBlt(source.get(), TRect<int>(0, 0, 8, 8), Whole(*source), Whole(*screen), Color::White, 0, true);
    screen->StretchBltMirror(source.get(), TRect<int>(0, 0, 8, 8), Whole(*source), Whole(*screen), Color::White, 0,
                             false);
    const std::vector<Route> expected = {
        {"Blt", "3d"}, {"BltMirror", "3d"}, {"StretchBlt", "3d"}, {"StretchBltMirror", "3d"}};
    EXPECT_EQ(gRoutes, expected);
    // The source is a local and dies at the end of this body, before the fixture's display does.
    // Its 3-D data is removed while the image is still alive.
    mDisplay->Remove3DData(source.get());
}

// Two separate reasons lead to the software path: a destination with transparent pixels, and the
// renderer being on for an image that is not the screen. Each gets its own destination here.
TEST_F(DDImageBlitTest, BltTakesTheSoftwarePathForImagesWithAlphaOrWhile3DRuns)
{
    auto source = Memory({0xFFFFFFFFu}, 1, 1);
    auto keyed = Surface({0x00000000u, 0xFF000000u}, 2, 1);
    keyed->Blt(source.get(), 0, 0, Whole(*source), Color::White, 0);
    EXPECT_EQ(Last(), Route("Blt", "software"));
    EXPECT_EQ(keyed->mSurface, nullptr);  // the bits now hold the pixels
    EXPECT_TRUE(SameColor(0xFFFFFFFFu, keyed->mBits[0]));

    auto opaque = Dest(2, 1);
    // Just the flag is flipped, with no new Init, so this tests the routing decision and not a
    // running renderer. It is put back before the pixels are read.
    mDisplay->mIs3D = true;  // an off-screen image while the renderer runs
    opaque->Blt(source.get(), 1, 0, Whole(*source), Color::White, 1);
    mDisplay->mIs3D = false;
    EXPECT_EQ(Last(), Route("Blt", "software"));
    // GetBits() is used and not Pixel(), because after a software draw the result is in the bits.
    // The draw was additive: white added to black at column 1 gives white.
    EXPECT_TRUE(SameColor(0xFFFFFFFFu, opaque->GetBits()[1]));
}

// One row of the routing table for Blt onto an opaque image without 3-D. The source is a DDImage
// in each case; surfaceSource says whether its surface is made before the draw, which is what
// separates the "surface" route from "direct" in mode 0.
struct DirectRouteCase {
    const char* name;
    int         drawMode;
    bool        surfaceSource;
    const char* path;
};
// The names become part of the gtest test names, so they must be unique and made of letters and
// digits.
const DirectRouteCase kDirectRouteCases[] = {
    {"NormalModeIsDirect", 0, false, "direct"},
    {"SurfaceSourceIsASurfaceCopy", 0, true, "surface"},
    {"AdditiveModeIsDirect", 1, true, "direct"},
    {"OtherModesDrawNothing", 2, false, "none"},
};

class DirectRouteTest : public DDImageBlitTest, public ::testing::WithParamInterface<DirectRouteCase> {};

// The source is one pixel drawn at (1, 1) of a 2x2 destination, so (0, 0) shows that nothing
// spilled over and (1, 1) shows whether anything was drawn. Mode 2 draws nothing, yet the source
// must still be marked as drawn and the destination must still end up on its surface.
TEST_P(DirectRouteTest, OpaqueImageWithout3DDrawsOnItsSurface)
{
    const DirectRouteCase& c = GetParam();
    auto dest = Dest(2, 2);
    auto source = Surface({0xFF123456u}, 1, 1);
    if (c.surfaceSource) {
        ASSERT_NE(source->GetSurface(), nullptr);
    }
    dest->Blt(source.get(), 1, 1, Whole(*source), Color::White, c.drawMode);
    EXPECT_EQ(Last(), Route("Blt", c.path));
    EXPECT_TRUE(source->mDrawn);
    // Every direct path leaves the surface as the only copy.
    EXPECT_NE(dest->mSurface, nullptr);
    EXPECT_EQ(dest->mBits, nullptr);
    EXPECT_EQ(Pixel(*dest, 0, 0), 0xFF000000u);
    // Compares against the starting black and not an exact word, because the three drawing cases
    // leave different words: a copy, a surface blend and a sum.
    EXPECT_EQ(Pixel(*dest, 1, 1) != 0xFF000000u, c.drawMode < 2);
}

INSTANTIATE_TEST_SUITE_P(DDImageBlit, DirectRouteTest, ::testing::ValuesIn(kDirectRouteCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Mirrored blits differ from Blt here: with mIs3D set, Blt onto an off-screen image goes to
// software, while BltMirror still writes the surface. Blue, green must come out as green, blue.
TEST_F(DDImageBlitTest, BltMirrorDrawsOnTheSurfaceEvenWhile3DRuns)
{
    auto dest = Dest(2, 1);
    auto source = Memory({0xFF0000FFu, 0xFF00FF00u}, 2, 1);
    mDisplay->mIs3D = true;
    dest->BltMirror(source.get(), 0, 0, Whole(*source), Color::White, 0);
    mDisplay->mIs3D = false;
    EXPECT_EQ(Last(), Route("BltMirror", "direct"));
    EXPECT_EQ(Row(*dest), (std::vector<uint32_t>{0xFF00FF00u, 0xFF0000FFu}));
    EXPECT_EQ(dest->mBits, nullptr);
    EXPECT_TRUE(source->mDrawn);
}

// Direct drawing ends by dropping the bits, which would lose this image for good since it has no
// surface to fall back on. Both mirrored calls must therefore leave mBits in place with its old
// words.
TEST_F(DDImageBlitTest, MirroredBlitOntoASemiTransparentImageKeepsItsPixels)
{
    // Such an image can have no surface; its bits are its only pixels.
    auto dest = Surface({0x80FFFFFFu, 0xFF000000u}, 2, 1);
    auto source = Memory({0xFF0000FFu}, 1, 1);
    dest->BltMirror(source.get(), 0, 0, Whole(*source), Color::White, 0);
    EXPECT_EQ(Last(), Route("BltMirror", "none"));
    ASSERT_NE(dest->mBits, nullptr);
    EXPECT_EQ(dest->mBits[0], 0x80FFFFFFu);
    dest->StretchBltMirror(source.get(), Whole(*dest), Whole(*source), Whole(*dest), Color::White, 0, false);
    ASSERT_NE(dest->mBits, nullptr);
    EXPECT_EQ(dest->mBits[1], 0xFF000000u);
}

// The fast flag asks for a direct stretch, but this destination has no surface to write. Unlike
// the mirrored calls above, which draw nothing, StretchBlt falls back to software and the red
// pixel does arrive.
TEST_F(DDImageBlitTest, FastStretchOntoASemiTransparentImageDrawsOnItsBits)
{
    auto dest = Surface({0x80FFFFFFu, 0xFF000000u}, 2, 1);
    auto source = Memory({0xFF0000FFu}, 1, 1);
    dest->StretchBlt(source.get(), Whole(*dest), Whole(*source), Whole(*dest), Color::White, 0, true);
    EXPECT_EQ(Last(), Route("StretchBlt", "software"));
    ASSERT_NE(dest->mBits, nullptr);
    EXPECT_TRUE(SameColor(0xFF0000FFu, dest->mBits[1]));  // the software blend
}

// Walks one opaque and one keyed destination through the choices StretchBlt makes. Fast and opaque
// gives "direct", or "surface" for an unscaled white copy from a DDImage. Slow and opaque gives
// "temporary". Slow with transparent pixels, or with mIs3D set, gives "software". The order
// matters, as the checks read the newest entries of one shared list.
TEST_F(DDImageBlitTest, StretchRoutes)
{
    auto source = Memory(TalvoTest::SolidPixels(2, 2, 0xFFFF0000u), 2, 2);
    auto surfaceSource = Surface(TalvoTest::SolidPixels(2, 2, 0xFFFF0000u), 2, 2);
    auto opaque = Dest(4, 4);
    auto keyed = Surface({0x00000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u}, 2, 2);
    const TRect<int> area(0, 0, 4, 4);

    opaque->StretchBlt(source.get(), area, Whole(*source), area, Color::White, 0, true);
    EXPECT_EQ(Last(), Route("StretchBlt", "direct"));
    // The target is 2x2 like the source, so nothing is scaled. No GetSurface() call was made on
    // surfaceSource, yet the surface route is expected; Blt from such a source goes "direct", as
    // NormalModeIsDirect shows.
    opaque->StretchBlt(surfaceSource.get(), TRect<int>(1, 1, 2, 2), Whole(*source), area, Color::White, 0, true);
    EXPECT_EQ(Last(), Route("StretchBlt", "surface"));
    opaque->StretchBlt(surfaceSource.get(), area, Whole(*source), area, Color(255, 255, 255, 128), 0, true);
    EXPECT_EQ(Last(), Route("StretchBlt", "direct"));  // coloured: never the surface copy
    opaque->StretchBlt(source.get(), area, Whole(*source), area, Color::White, 0, false);
    ASSERT_GE(gRoutes.size(), 2u);
    // The temporary stretch finishes with a Blt that records its own route, so the stretch's entry
    // is the last but one.
    EXPECT_EQ(gRoutes[gRoutes.size() - 2], Route("StretchBlt", "temporary"));
    keyed->StretchBlt(source.get(), area, Whole(*source), Whole(*keyed), Color::White, 0, false);
    EXPECT_EQ(Last(), Route("StretchBlt", "software"));
    mDisplay->mIs3D = true;
    opaque->StretchBlt(source.get(), area, Whole(*source), area, Color::White, 0, false);
    EXPECT_EQ(Last(), Route("StretchBlt", "software"));
    opaque->StretchBltMirror(source.get(), area, Whole(*source), area, Color::White, 0, false);
    EXPECT_EQ(Last(), Route("StretchBltMirror", "direct"));
    mDisplay->mIs3D = false;
}

// The slow stretch first scales into a temporary image and then blits that onto the destination,
// hence two entries from one call. A change to Blt's routing therefore also changes what slow
// stretches do.
TEST_F(DDImageBlitTest, TemporaryStretchDrawsThroughBlt)
{
    auto source = Memory(TalvoTest::SolidPixels(2, 2, 0xFFFF0000u), 2, 2);
    auto dest = Dest(4, 4);
    dest->StretchBlt(source.get(), Whole(*dest), Whole(*source), Whole(*dest), Color::White, 0, false);
    const std::vector<Route> expected = {{"StretchBlt", "temporary"}, {"Blt", "direct"}};
    EXPECT_EQ(gRoutes, expected);
    EXPECT_TRUE(SameColor(0xFFFF0000u, Pixel(*dest, 2, 2)));
    EXPECT_EQ(dest->mBits, nullptr);
}

TEST_F(DDImageBlitTest, StretchClippedAwayTouchesNothing)
{
    auto source = Memory(TalvoTest::SolidPixels(2, 2, 0xFFFF0000u), 2, 2);
    // Made with Surface() and not Dest(), so that it has no surface at the start; otherwise the
    // null check at the end would say nothing.
    auto dest = Surface(TalvoTest::SolidPixels(4, 4, 0xFF000000u), 4, 4);
    // The target covers columns and rows 0 to 1 and the clip covers just (3, 3), so they do not
    // overlap. The later call with width 0 reaches the same "none" route through an empty target.
    dest->StretchBlt(source.get(), TRect<int>(0, 0, 2, 2), Whole(*source), TRect<int>(3, 3, 1, 1), Color::White, 0,
                     true);
    EXPECT_EQ(Last(), Route("StretchBlt", "none"));
    dest->StretchBltMirror(source.get(), TRect<int>(0, 0, 2, 2), Whole(*source), TRect<int>(3, 3, 1, 1),
                           Color::White, 0, true);
    EXPECT_EQ(Last(), Route("StretchBltMirror", "none"));
    dest->StretchBlt(source.get(), TRect<int>(0, 0, 0, 2), Whole(*source), Whole(*dest), Color::White, 0, true);
    EXPECT_EQ(Last(), Route("StretchBlt", "none"));
    EXPECT_EQ(dest->mSurface, nullptr);  // never locked, so never made
    EXPECT_NE(dest->mBits, nullptr);
}

// ---- Normal blits ------------------------------------------------------------

struct NormalBlendCase {
    const char* name;
    uint32_t    source;
    uint32_t    dest;
    Color       color;
    bool        isVolatile;
    uint32_t    expected;
};
// Whole words are compared, including the top byte, which depends on the branch taken: FF, 00 or
// the source's alpha. For example, red 255 at colour alpha 128 over red 200 mixes to 227, which is
// 0xE3, and that branch stores 0x00E30000. Merging two branches would keep the visible colour and
// still break a case here.
const NormalBlendCase kNormalBlendCases[] = {
    // An opaque pixel beside keeps the source out of the plain copy.
    {"OpaqueCopiesWithTopByteFF", 0xFF123456u, 0xFF000000u, Color::White, false, 0xFF123456u},
    {"HalfRedOverBlueKeepsSourceAlpha", 0x80FF0000u, 0xFF0000FFu, Color::White, false, 0x8080007Fu},
    {"TransparentLeavesTheDestination", 0x00FF0000u, 0xFF0000FFu, Color::White, false, 0xFF0000FFu},
    {"GreyColourOnOpaqueScalesWithTopByteFF", 0xFF0000FFu, 0xFF00FF00u, Color(128, 128, 128, 255), false,
     0xFF00007Fu},
    {"GreyColourWithAlphaBlendsWithTopByte0", 0xFFFF0000u, 0xFFC80000u, Color(255, 255, 255, 128), false,
     0x00E30000u},
    {"OtherColourOnOpaqueHasTopByte0", 0xFFFFFFFFu, 0xFF000000u, Color(255, 0, 0, 255), false, 0x00FE0000u},
    {"OtherColourWithAlphaBlendsWithTopByteFF", 0xFFFFFFFFu, 0xFF0000C8u, Color(255, 0, 0, 128), false,
     0xFF7F0064u},
    {"VolatileBlendsStraightWithTopByte0", 0x80000000u, 0xFFFFFFFFu, Color::White, true, 0x007F7F7Fu},
    {"VolatileRewritesTransparentPixels", 0x00FF0000u, 0xFF00FF00u, Color::White, true, 0x0000FF00u},
};

class NormalBlendTest : public DDImageBlitTest, public ::testing::WithParamInterface<NormalBlendCase> {};

TEST_P(NormalBlendTest, WritesTheExpectedWord)
{
    const NormalBlendCase& c = GetParam();
    auto dest = Dest(1, 1, c.dest);
    auto source = Memory({c.source, 0xFF000000u}, 2, 1);
    source->SetVolatile(c.isVolatile);
    // Only the first column is drawn; the second pixel is there just to influence how the source
    // is classified.
    dest->Blt(source.get(), 0, 0, TRect<int>(0, 0, 1, 1), c.color, 0);
    EXPECT_EQ(Last(), Route("Blt", "direct"));
    EXPECT_EQ(Pixel(*dest, 0), c.expected);
}

INSTANTIATE_TEST_SUITE_P(DDImageBlit, NormalBlendTest, ::testing::ValuesIn(kNormalBlendCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Exact words are expected on both sides of the gap: the copy may not blend or change the top
// byte, and the skipped column keeps 0xFF445566.
TEST_F(DDImageBlitTest, KeyedPlainCopySkipsTransparentPixels)
{
    auto dest = Dest(3, 1, 0xFF445566u);
    auto source = Memory({0xFF102030u, 0x00FFFFFFu, 0xFF0A0B0Cu}, 3, 1);
    dest->Blt(source.get(), 0, 0, Whole(*source), Color::White, 0);
    EXPECT_EQ(Row(*dest), (std::vector<uint32_t>{0xFF102030u, 0xFF445566u, 0xFF0A0B0Cu}));
}

// The middle entry is transparent, so the test also covers skipping a pixel whose transparency is
// known only after the table lookup.
TEST_F(DDImageBlitTest, PalettisedSourceReadsThroughItsTable)
{
    auto dest = Dest(3, 1, 0xFF445566u);
    auto source = Memory({0xFF102030u, 0x00000000u, 0xFF102030u}, 3, 1);
    ASSERT_TRUE(source->Palletize());
    dest->Blt(source.get(), 0, 0, Whole(*source), Color::White, 0);
    EXPECT_EQ(Row(*dest), (std::vector<uint32_t>{0xFF102030u, 0xFF445566u, 0xFF102030u}));
    // Takes source columns 0 and 1 in reverse: column 1, transparent, falls on destination 0, and
    // column 0 falls on destination 1, replacing 0xFF445566.
    dest->BltMirror(source.get(), 0, 0, TRect<int>(0, 0, 2, 1), Color::White, 0);
    // Column 0 takes the transparent pixel, so it keeps what it had.
    EXPECT_EQ(Row(*dest), (std::vector<uint32_t>{0xFF102030u, 0xFF102030u, 0xFF102030u}));
}

// A run length is kept in one byte, so a run of 300 has to be stored as at most 255. Each entry
// counts the equal-kind pixels from its own column to the end of the run: 300 left at column 0
// gives 255, 255 left at column 45 gives 255, 254 at column 46, and 1 at column 299.
TEST_F(DDImageBlitTest, LongOpaqueRunIsCopiedInCappedPieces)
{
    // Row 1's soft pixel sends the blit through the run-length blend.
    std::vector<uint32_t> pixels(600);
    // From i = 256 the product carries into bit 24, where the OR with 0xFF000000 absorbs it: 256
    // gives 0xFF010100. The pixels stay opaque and neighbours stay different, so a copy shifted by
    // one column is noticed.
    for (int i = 0; i < 300; ++i)
        pixels[static_cast<size_t>(i)] = 0xFF000000u | static_cast<uint32_t>(i * 0x010101);
    pixels[300] = 0x80FFFFFFu;
    auto source = Memory(pixels, 300, 2);
    const unsigned char* runs = source->GetRLAlphaData();
    EXPECT_EQ(runs[0], 255);
    EXPECT_EQ(runs[45], 255);
    EXPECT_EQ(runs[46], 254);
    EXPECT_EQ(runs[265], 35);
    EXPECT_EQ(runs[299], 1);

    auto dest = Dest(290, 1, 0xFF000000u);
    // Starting at column 10 needs two pieces: 255 pixels from column 10, then 35 from column 265,
    // together the 290 asked for. A loop that took one capped run as the whole run would stop
    // after the first.
    dest->Blt(source.get(), 0, 0, TRect<int>(10, 0, 290, 1), Color::White, 0);
    // ASSERT stops at the first wrong column, which is where a piece boundary went wrong, instead
    // of reporting every one after it.
    for (int x = 0; x < 290; ++x)
        ASSERT_EQ(Pixel(*dest, x), pixels[static_cast<size_t>(x + 10)]) << x;
}

// The transparent run covers columns 2 to 4 and the blit starts at 3, so two pixels are left to
// skip, not three. Skipping the full run would lose 0xFF222222. The soft pixel at column 7 lies
// outside the rectangle and is there to bring in the run-length blend.
TEST_F(DDImageBlitTest, StartInsideATransparentRunSkipsJustItsRest)
{
    auto source = Memory({0xFF111111u, 0xFF111111u, 0x00000000u, 0x00000000u, 0x00000000u, 0xFF222222u,
                          0xFF333333u, 0x80808080u},
                         8, 1);
    auto dest = Dest(4, 1, 0xFFABCDEFu);
    dest->Blt(source.get(), 0, 0, TRect<int>(3, 0, 4, 1), Color::White, 0);
    EXPECT_EQ(Row(*dest), (std::vector<uint32_t>{0xFFABCDEFu, 0xFFABCDEFu, 0xFF222222u, 0xFF333333u}));
}

TEST_F(DDImageBlitTest, SurfaceCopyBlendsThroughTheSurfaceInterface)
{
    auto dest = Dest(3, 1);
    auto source = Surface({0xFFFFFFFFu, 0x00000000u, 0xFFFFFFFFu}, 3, 1);
    ASSERT_NE(source->GetSurface(), nullptr);
    dest->Blt(source.get(), 0, 0, Whole(*source), Color::White, 0);
    EXPECT_EQ(Last(), Route("Blt", "surface"));
    // The memory blit leaves a trace of the destination even at alpha 255
    // (the 254s); the key pixel is left out.
    EXPECT_EQ(Row(*dest), (std::vector<uint32_t>{0xFFFEFEFEu, 0xFF000000u, 0xFFFEFEFEu}));
}

TEST_F(DDImageBlitTest, VideoMemorySourceIntoSystemMemoryIsAPlainCopy)
{
    auto dest = Dest(1, 1);
    auto source = Surface({0xFFFFFFFFu}, 1, 1);
    // Set before GetSurface(), so the surface is asked for with the setting already in place.
    source->SetVideoMemory(true);
    ASSERT_NE(source->GetSurface(), nullptr);
    dest->Blt(source.get(), 0, 0, Whole(*source), Color::White, 0);
    EXPECT_EQ(Last(), Route("Blt", "direct"));
    // Exact white, not the 254s of a surface copy, shows that the pixels did not go through the
    // blending surface interface.
    EXPECT_EQ(Pixel(*dest, 0), 0xFFFFFFFFu);
}

// The first blit sends columns AA, BB, CC to destination 1 to 3 as CC, BB, AA. The second takes
// one column from the middle of the source to the last destination column, where an off-by-one in
// the mirrored start would show at column 3 or take the wrong source pixel.
TEST_F(DDImageBlitTest, MirroredBlitReversesColumns)
{
    auto dest = Dest(5, 2, 0xFF000000u);
    auto source = Memory({0xFF0000AAu, 0xFF0000BBu, 0xFF0000CCu, 0x80FF0000u}, 4, 1);
    dest->BltMirror(source.get(), 1, 1, TRect<int>(0, 0, 3, 1), Color::White, 0);
    EXPECT_EQ(Row(*dest, 1),
              (std::vector<uint32_t>{0xFF000000u, 0xFF0000CCu, 0xFF0000BBu, 0xFF0000AAu, 0xFF000000u}));
    dest->BltMirror(source.get(), 4, 0, TRect<int>(1, 0, 1, 1), Color::White, 0);
    EXPECT_EQ(Pixel(*dest, 4, 0), 0xFF0000BBu);
    EXPECT_EQ(Pixel(*dest, 3, 0), 0xFF000000u);
}

// ---- Additive blits ------------------------------------------------------------

struct AdditiveCase {
    const char* name;
    uint32_t    source;
    uint32_t    dest;
    Color       color;
    uint32_t    expected;
};
// Channels are added one by one and held at 255. In the first case 200 + 100 becomes 255, 16 + 100
// becomes 116 (0x74) and 32 + 100 becomes 132 (0x84). A written pixel gets top byte FF, while a
// black run is skipped outright, so 0x12345678 keeps even its top byte.
const AdditiveCase kAdditiveCases[] = {
    {"SaturatesAndWritesAlphaFF", 0xFF646464u, 0x00C81020u, Color::White, 0xFFFF7484u},
    {"RedColourChangesOnlyRed", 0xFF646464u, 0x00C81020u, Color(255, 0, 0, 255), 0xFFFF1020u},
    {"BlackRunLeavesTheDestinationWhole", 0xFF000000u, 0x12345678u, Color::White, 0x12345678u},
};

class AdditiveTest : public DDImageBlitTest, public ::testing::WithParamInterface<AdditiveCase> {};

TEST_P(AdditiveTest, AddsPremultipliedColour)
{
    const AdditiveCase& c = GetParam();
    auto dest = Dest(1, 1);
    Pixel(*dest, 0) = c.dest;
    auto source = Memory({c.source}, 1, 1);
    dest->Blt(source.get(), 0, 0, Whole(*source), c.color, 1);
    EXPECT_EQ(Pixel(*dest, 0), c.expected);
    // This adds to the pixel a second time, so its value is not compared again; the call checks
    // the mirrored route.
    dest->BltMirror(source.get(), 0, 0, Whole(*source), c.color, 1);
    EXPECT_EQ(Last(), Route("BltMirror", "direct"));
}

INSTANTIATE_TEST_SUITE_P(DDImageBlit, AdditiveTest, ::testing::ValuesIn(kAdditiveCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Additive runs have the same one-byte cap: 300 pixels are 255 and then 45. The destination has
// one extra column, so a second piece that ran too far would show at column 300.
TEST_F(DDImageBlitTest, AdditiveRunsAreCappedAndCutToTheRow)
{
    std::vector<uint32_t> pixels(300, 0xFF010101u);
    auto source = Memory(pixels, 300, 1);
    const unsigned char* runs = source->GetRLAdditiveData(mDisplay.get());
    EXPECT_EQ(runs[0], 255);
    EXPECT_EQ(runs[255], 45);
    auto dest = Dest(301, 1, 0xFF000000u);
    dest->Blt(source.get(), 0, 0, Whole(*source), Color::White, 1);
    EXPECT_EQ(Pixel(*dest, 299), 0xFF010101u);
    EXPECT_EQ(Pixel(*dest, 300), 0xFF000000u);
    // Five of a run of 300: the run byte is lowered to what the row wants.
    auto narrow = Dest(6, 1, 0xFF000000u);
    // The byte at column 0 says 255 but the rectangle wants 5. Without the cut to the row the draw
    // would run past column 4 and on beyond the 6-pixel destination.
    narrow->Blt(source.get(), 0, 0, TRect<int>(0, 0, 5, 1), Color::White, 1);
    EXPECT_EQ(Row(*narrow), (std::vector<uint32_t>{0xFF010101u, 0xFF010101u, 0xFF010101u, 0xFF010101u,
                                                   0xFF010101u, 0xFF000000u}));
}

// The black middle pixel splits the row into three runs. Its column keeps 0x00000005 with top byte
// 00, which shows that the mirrored draw skips it and does not rewrite it with FF.
TEST_F(DDImageBlitTest, AdditiveMirrorReversesColumns)
{
    auto dest = Dest(3, 1, 0xFF000000u);
    auto source = Memory({0xFF000010u, 0xFF000000u, 0xFF000030u}, 3, 1);
    Pixel(*dest, 1) = 0x00000005u;
    dest->BltMirror(source.get(), 0, 0, Whole(*source), Color::White, 1);
    EXPECT_EQ(Row(*dest), (std::vector<uint32_t>{0xFF000030u, 0x00000005u, 0xFF000010u}));
}

// ---- Stretches -----------------------------------------------------------------

struct ColumnCase {
    const char*      name;
    int              sourceWidth;
    int              destWidth;
    bool             mirror;
    std::vector<int> columns;  // source column shown in each destination column
};
// Each destination column takes the source column at x * sourceWidth / destWidth, rounded down.
// For seven onto three the step is 7/3, so columns 0, 1 and 2 read 0, 2.33 and 4.67, giving 0, 2,
// 4. The mirrored case is the plain 0, 0, 1, 1 read backwards.
const ColumnCase kColumnCases[] = {
    {"ThreeOntoSeven", 3, 7, false, {0, 0, 0, 1, 1, 2, 2}},
    {"SevenOntoThree", 7, 3, false, {0, 2, 4}},
    {"EqualWidths", 4, 4, false, {0, 1, 2, 3}},
    {"MirroredTwoOntoFour", 2, 4, true, {1, 1, 0, 0}},
};

class StretchColumnTest : public DDImageBlitTest, public ::testing::WithParamInterface<ColumnCase> {};

// Each source pixel holds its own column number in blue, so a destination word names the column it
// came from. The source is one row and the target two, so the loop also checks that the row is
// repeated.
TEST_P(StretchColumnTest, PointSamplesColumns)
{
    const ColumnCase& c = GetParam();
    std::vector<uint32_t> pixels;
    for (int x = 0; x < c.sourceWidth; ++x)
        pixels.push_back(0xFF000000u | static_cast<uint32_t>(x));
    auto source = Memory(pixels, c.sourceWidth, 1);
    auto dest = Dest(c.destWidth, 2, 0xFF0000FFu);
    const TRect<int> area(0, 0, c.destWidth, 2);
    if (c.mirror)
        dest->StretchBltMirror(source.get(), area, Whole(*source), area, Color::White, 0, false);
    else
        dest->StretchBlt(source.get(), area, Whole(*source), area, Color::White, 0, true);
    EXPECT_EQ(Last().second, "direct");
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < c.destWidth; ++x)
            EXPECT_EQ(Pixel(*dest, x, y), 0xFF000000u | static_cast<uint32_t>(c.columns[static_cast<size_t>(x)]))
                << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(DDImageBlit, StretchColumnTest, ::testing::ValuesIn(kColumnCases),
                         [](const auto& i) { return std::string(i.param.name); });

// The clip has to be applied before mirroring. Clipping away destination columns 2 and 3 removes
// source columns 1 and 0, so 3 and 2 remain; clipping the source as if unmirrored would show 1 and
// 0.
TEST_F(DDImageBlitTest, MirroredStretchHonoursTheClip)
{
    auto source = Memory({0xFF000000u, 0xFF000001u, 0xFF000002u, 0xFF000003u}, 4, 1);
    auto dest = Dest(4, 1, 0xFF0000FFu);
    // The clip keeps the left half, which mirrored shows the source's right.
    dest->StretchBltMirror(source.get(), Whole(*dest), Whole(*source), TRect<int>(0, 0, 2, 1), Color::White, 0,
                           false);
    EXPECT_EQ(Row(*dest), (std::vector<uint32_t>{0xFF000003u, 0xFF000002u, 0xFF0000FFu, 0xFF0000FFu}));
}

struct StretchBlendCase {
    const char* name;
    uint32_t    source;
    uint32_t    dest;
    Color       color;
    int         drawMode;
    uint32_t    expected;
};
// Stretches blend by their own rules, so these words differ from the blit tables. Half red over
// 200 gives 228 and keeps the source's alpha, and a half-strength colour gives 227 with top byte
// FF. Additive skips a word only if it is wholly zero: 0x017F7F7F adds nothing visible but still
// sets the top byte. Mode 5 adds, whereas Blt draws nothing in mode 2.
const StretchBlendCase kStretchBlendCases[] = {
    {"HalfRedOverRed200Gives228", 0x80FF0000u, 0xFFC80000u, Color::White, 0, 0x80E40000u},
    {"TransparentIsSkipped", 0x00FF0000u, 0x12345678u, Color::White, 0, 0x12345678u},
    {"HalfColourGives227WithAlphaFF", 0xFFFF0000u, 0x00C80000u, Color(255, 255, 255, 128), 0, 0xFFE30000u},
    {"AdditiveSaturates", 0xFF640000u, 0x00C80000u, Color::White, 1, 0xFFFF0000u},
    {"AdditiveBlackButNotZeroStillWritesAlpha", 0x017F7F7Fu, 0x00102030u, Color::White, 1, 0xFF102030u},
    {"AdditiveZeroWordIsSkipped", 0x00000000u, 0x00102030u, Color::White, 1, 0x00102030u},
    {"AdditiveRedColourChangesOnlyRed", 0xFF646464u, 0x00C81020u, Color(255, 0, 0, 255), 1, 0xFFFF1020u},
    {"OtherModesAddToo", 0xFF640000u, 0x00C80000u, Color::White, 5, 0xFFFF0000u},
};

class StretchBlendTest : public DDImageBlitTest, public ::testing::WithParamInterface<StretchBlendCase> {};

TEST_P(StretchBlendTest, CompositesNativeWords)
{
    const StretchBlendCase& c = GetParam();
    auto source = Memory({c.source}, 1, 1);
    auto dest = Dest(2, 1);
    // Stored straight into the surface, because some cases need a top byte of 00 or 12 and an
    // image created with those pixels would not count as opaque.
    Pixel(*dest, 0) = c.dest;
    Pixel(*dest, 1) = c.dest;
    dest->StretchBlt(source.get(), TRect<int>(0, 0, 1, 1), Whole(*source), Whole(*dest), c.color, c.drawMode, true);
    EXPECT_EQ(Pixel(*dest, 0), c.expected);
    // The mirrored stretch gets its own untouched column, so both calls start from the same
    // destination word and must give the same result.
    dest->StretchBltMirror(source.get(), TRect<int>(1, 0, 1, 1), Whole(*source), Whole(*dest), c.color, c.drawMode,
                           false);
    EXPECT_EQ(Pixel(*dest, 1), c.expected);
}

INSTANTIATE_TEST_SUITE_P(DDImageBlit, StretchBlendTest, ::testing::ValuesIn(kStretchBlendCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(DDImageBlitTest, SurfaceStretchCopiesThroughTheSurfaceInterface)
{
    auto source = Surface({0xFFFFFFFFu, 0x00000000u}, 2, 1);
    ASSERT_NE(source->GetSurface(), nullptr);
    auto dest = Dest(2, 1);
    dest->StretchBlt(source.get(), Whole(*dest), Whole(*source), Whole(*dest), Color::White, 0, true);
    EXPECT_EQ(Last(), Route("StretchBlt", "surface"));
    EXPECT_EQ(Row(*dest), (std::vector<uint32_t>{0xFFFEFEFEu, 0xFF000000u}));
    EXPECT_EQ(dest->mBits, nullptr);
}

// Size decides the route: the same kind of source at equal size takes the surface copy. Here 2
// columns onto 4 must double each pixel, with the exact source words.
TEST_F(DDImageBlitTest, ScaledStretchOfASurfaceSourceIsStretchedDirectly)
{
    // The surface interface would copy it unscaled.
    auto source = Surface({0xFF000001u, 0xFF000002u}, 2, 1);
    ASSERT_NE(source->GetSurface(), nullptr);
    auto dest = Dest(4, 1);
    dest->StretchBlt(source.get(), Whole(*dest), Whole(*source), Whole(*dest), Color::White, 0, true);
    EXPECT_EQ(Last(), Route("StretchBlt", "direct"));
    EXPECT_EQ(Row(*dest), (std::vector<uint32_t>{0xFF000001u, 0xFF000001u, 0xFF000002u, 0xFF000002u}));
}

// The slow stretch has two steps, scaling and then Blt, and the colour must be applied in just one
// of them.
TEST_F(DDImageBlitTest, TemporaryStretchColoursOnce)
{
    auto source = Memory(TalvoTest::SolidPixels(2, 2, 0xFFFFFFFFu), 2, 2);
    auto dest = Dest(4, 4, 0xFF000000u);
    dest->StretchBlt(source.get(), Whole(*dest), Whole(*source), Whole(*dest), Color(255, 255, 255, 128), 0, false);
    // Half of white over black: 127. Coloured twice it would be a quarter.
    EXPECT_TRUE(SameColor(0x007F7F7Fu, Pixel(*dest, 1, 1)));
}

TEST_F(DDImageBlitTest, PalettisedSourceStretches)
{
    auto source = Memory({0xFF0000AAu, 0xFF0000BBu}, 2, 1);
    ASSERT_TRUE(source->Palletize());
    auto dest = Dest(4, 1);
    dest->StretchBlt(source.get(), Whole(*dest), Whole(*source), Whole(*dest), Color::White, 0, true);
    EXPECT_EQ(Row(*dest), (std::vector<uint32_t>{0xFF0000AAu, 0xFF0000AAu, 0xFF0000BBu, 0xFF0000BBu}));
}

// ---- Locks ---------------------------------------------------------------------

TEST_F(DDImageBlitTest, DirectDrawsNestInsideAnOuterLock)
{
    auto dest = Dest<DepthImage>(4, 4);
    auto source = Memory(TalvoTest::SolidPixels(2, 2, 0xFF102030u), 2, 2);
    dest->mSurface->BindTexture();  // clears the changed mark
    ASSERT_TRUE(dest->LockSurface());

    dest->mDeepest = 0;
    dest->StretchBlt(source.get(), TRect<int>(0, 0, 4, 4), Whole(*source), Whole(*dest), Color::White, 0, true);
    EXPECT_EQ(dest->mDeepest, 2);
    EXPECT_EQ(dest->mLockCount, 1);

    dest->mDeepest = 0;
    dest->Blt(source.get(), 0, 0, Whole(*source), Color::White, 1);
    // The additive blit nests two levels inside the outer lock, where the other draws here nest
    // one.
    EXPECT_EQ(dest->mDeepest, 3);
    EXPECT_EQ(dest->mLockCount, 1);

    dest->mDeepest = 0;
    // Two draws share one reset: a deepest level of 2 then shows that neither went further.
    dest->Blt(source.get(), 0, 0, Whole(*source), Color::White, 0);
    dest->BltMirror(source.get(), 0, 0, Whole(*source), Color::White, 0);
    EXPECT_EQ(dest->mDeepest, 2);
    EXPECT_EQ(dest->mLockCount, 1);

    // The surface itself was never unlocked meanwhile.
    EXPECT_FALSE(dest->mSurface->IsChanged());
    dest->UnlockSurface();
    // The changed mark appears only when the outermost lock is released. An unbalanced inner
    // unlock would have set it early and failed the check above.
    EXPECT_TRUE(dest->mSurface->IsChanged());
    // Pixel (3, 3) was written by the stretch alone; the later blits cover just the top left 2x2.
    EXPECT_EQ(Pixel(*dest, 3, 3), 0xFF102030u);
}

// Copies through the surface interface need the surface unlocked, even when the caller holds a
// lock. The draw must release it, copy, lock it again and restore the count to 1. The caller's
// mLockedDesc must then point at the surface's current pixels, or its next write would go through
// a stale pointer.
TEST_F(DDImageBlitTest, SurfaceCopyUnderALockRefreshesTheLockedView)
{
    auto dest = Dest(2, 1);
    auto source = Surface({0xFFFFFFFFu, 0xFFFFFFFFu}, 2, 1);
    ASSERT_NE(source->GetSurface(), nullptr);
    // Clears the changed mark, so that finding it set later is due to the copies and not to how
    // the image was made.
    dest->mSurface->BindTexture();
    ASSERT_TRUE(dest->LockSurface());
    dest->Blt(source.get(), 0, 0, Whole(*source), Color::White, 0);
    dest->StretchBlt(source.get(), Whole(*dest), Whole(*source), Whole(*dest), Color::White, 0, true);
    EXPECT_EQ(dest->mLockCount, 1);
    EXPECT_TRUE(dest->mSurface->IsChanged());  // unlocked around the copies
    EXPECT_EQ(dest->mLockedDesc.lpSurface, static_cast<void*>(dest->mSurface->GetPixels()));
    dest->UnlockSurface();
}

// ---- Bad input -----------------------------------------------------------------

TEST_F(DDImageBlitTest, SourceThatIsNoSoftwareImageDrawsNothing)
{
    BareImage bare;
    auto dest = Dest(4, 4, 0xFF010203u);
    dest->Blt(&bare, 0, 0, Whole(bare), Color::White, 0);
    dest->Blt(&bare, 0, 0, Whole(bare), Color::White, 1);
    dest->BltMirror(&bare, 0, 0, Whole(bare), Color::White, 0);
    dest->BltMirror(&bare, 0, 0, Whole(bare), Color::White, 1);
    dest->StretchBlt(&bare, Whole(*dest), Whole(bare), Whole(*dest), Color::White, 0, true);
    dest->StretchBltMirror(&bare, Whole(*dest), Whole(bare), Whole(*dest), Color::White, 0, false);
    EXPECT_TRUE(bare.mDrawn);
    for (uint32_t p : Row(*dest, 2))
        EXPECT_EQ(p, 0xFF010203u);
    EXPECT_EQ(dest->mLockCount, 0);
    EXPECT_EQ(dest->mBits, nullptr);  // the stretches still drop the bits
}

// Blt gets empty rectangles. The inner methods are called directly with rectangles that reach past
// an edge, and they must refuse the whole draw and not clip it. NormalBlt asks for columns 1 to 3
// of a 3-wide source: clipped, it would draw two white pixels; refused, it draws none. Callers
// must clip first.
TEST_F(DDImageBlitTest, EmptyOrOutsideRectanglesDrawNothing)
{
    auto source = Memory(TalvoTest::SolidPixels(3, 1, 0xFFFFFFFFu), 3, 1);
    auto dest = Dest(3, 1);
    dest->Blt(source.get(), 0, 0, TRect<int>(0, 0, 0, 1), Color::White, 0);
    dest->Blt(source.get(), 0, 0, TRect<int>(0, 0, 3, 0), Color::White, 1);
    dest->NormalBlt(source.get(), 0, 0, TRect<int>(1, 0, 3, 1), Color::White);
    dest->NormalBltMirror(source.get(), 1, 0, TRect<int>(0, 0, 3, 1), Color::White);
    dest->AdditiveBlt(source.get(), -1, 0, TRect<int>(0, 0, 2, 1), Color::White);
    dest->AdditiveBltMirror(source.get(), 0, 0, TRect<int>(0, 0, 3, 2), Color::White);
    dest->DirectStretchBlt(source.get(), TRect<int>(0, 0, 3, 1), TRect<double>(1.0, 0.0, 3.0, 1.0), Color::White, 0,
                           false);
    dest->DirectStretchBlt(source.get(), TRect<int>(2, 0, 3, 1), TRect<double>(0.0, 0.0, 3.0, 1.0), Color::White, 0,
                           false);
    EXPECT_EQ(Row(*dest), (std::vector<uint32_t>{0xFF000000u, 0xFF000000u, 0xFF000000u}));
    EXPECT_EQ(dest->mLockCount, 0);
}

// Colour components must be from 0 to 255, and a value outside stops the program instead of
// wrapping. One case goes over the top and one below zero.
TEST_F(DDImageBlitTest, ColourOutOfRangeStops)
{
    auto source = Memory({0xFFFFFFFFu}, 1, 1);
    auto dest = Dest(1, 1);
    // The threadsafe style runs each death test in a freshly started process and not in a plain
    // fork, which matters if set-up has started other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(dest->Blt(source.get(), 0, 0, Whole(*source), Color(256, 0, 0, 255), 0),
                 "\\(theColor.mRed >= 0\\) && \\(theColor.mRed <= 255\\)");
    EXPECT_DEATH(dest->BltMirror(source.get(), 0, 0, Whole(*source), Color(0, 0, 0, -1), 0),
                 "\\(theColor.mAlpha >= 0\\) && \\(theColor.mAlpha <= 255\\)");
}

// ---- The screen without 3-D ----------------------------------------------------

TEST_F(DDImageBlitTest, ScreenWithout3DDrawsThroughTheSurfacePathsAndShows)
{
    Image* screen = mDisplay->GetScreenImage();
    ASSERT_FALSE(DDImage::Check3D(screen));
    auto green = Memory(TalvoTest::SolidPixels(8, 8, 0xFF00FF00u), 8, 8);
    auto red = Memory(TalvoTest::SolidPixels(2, 2, 0xFF800000u), 2, 2);
    screen->Blt(green.get(), 10, 10, Whole(*green), Color::White, 0);
    screen->Blt(red.get(), 12, 12, Whole(*red), Color::White, 1);
    screen->StretchBlt(red.get(), TRect<int>(40, 40, 16, 16), Whole(*red), Whole(*screen), Color::White, 0, true);
    // The slow stretch is the fourth call but leaves two entries, "temporary" and its Blt, so four
    // calls give five routes.
    screen->StretchBlt(green.get(), TRect<int>(60, 40, 16, 16), Whole(*green), Whole(*screen), Color::White, 0,
                       false);
    const std::vector<Route> expected = {
        {"Blt", "direct"}, {"Blt", "direct"}, {"StretchBlt", "direct"}, {"StretchBlt", "temporary"},
        {"Blt", "direct"}};
    EXPECT_EQ(gRoutes, expected);
    ASSERT_TRUE(mDisplay->Redraw(nullptr));
    // (11, 11) lies in the green square only. (13, 13) is where red 0x80 was added to green,
    // giving 0x80FF00. (50, 50) and (70, 50) lie inside the two stretched squares, and (30, 30)
    // was never drawn on.
    EXPECT_TRUE(SameColor(0xFF00FF00u, ReadPixel(11, 11, true)));
    EXPECT_TRUE(SameColor(0xFF80FF00u, ReadPixel(13, 13, true)));
    EXPECT_TRUE(SameColor(0xFF800000u, ReadPixel(50, 50, true)));
    EXPECT_TRUE(SameColor(0xFF00FF00u, ReadPixel(70, 50, true)));
    EXPECT_TRUE(SameColor(0xFF000000u, ReadPixel(30, 30, true)));
}

} // namespace
