/*
 * Draws through the renderer into a real window and reads pixels back to check fills, blits,
 * tiles, sprites and triangles. The fixture builds an application object, a display object and the
 * renderer on top of the shared display fixture, and takes them down in an order that suits the
 * pointers between them. Most images are red on the left and blue on the right, so a mirrored,
 * turned or shifted drawing shows in the colours. Other tests count draw calls and uploads, or
 * follow the image's tile data through change, resize and removal.
 */
#include "talvoappframework/display/D3DInterface.h"

#include "talvoappframework/core/Color.h"
#include "talvoappframework/graphics/MemoryImage.h"
#include "talvoappframework/display/TextureData.h"
#include "talvoappframework/core/TriVertex.h"
#include "talvoappframework/platform/DIRECTDRAW2.h"
#include "talvoappframework/platform/IDirect3DDevice8.h"
#include "tests/support/DrawTestApp.h"
#include "tests/support/DisplayFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Talvo;
using TalvoTest::DisplayFixture;
using TalvoTest::SameColor;

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;

class D3DInterfaceTest : public DisplayFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the window handed to the objects below is not made
        // here.
        DisplayFixture::SetUp();
        mApp = std::make_unique<TalvoTest::DrawTestApp>();
        mDirectDraw = std::make_unique<DIRECTDRAW2>(mWindow);
        mRenderer = std::make_unique<D3DInterface>();
        // The renderer gets a plain pointer while the fixture keeps ownership, so the display
        // object must outlive the renderer. Window and size are also filled in before InitD3D. If
        // that call fails, the fatal check keeps the test body from running.
        mRenderer->mDirectDraw = mDirectDraw.get();
        mRenderer->mWindow = mWindow;
        mRenderer->mWidth = kWidth;
        mRenderer->mHeight = kHeight;
        ASSERT_TRUE(mRenderer->InitD3D());
    }
    void TearDown() override
    {
        // The images' own removal goes to the application's display, not to
        // this renderer, so it lets go of them first.
        mRenderer.reset();
        mImages.clear();
        // Released after the renderer, which holds a plain pointer to it; the application goes
        // later still, as the images may call on its display when they are destroyed.
        mDirectDraw.reset();
        mApp.reset();
        DisplayFixture::TearDown();
    }

    /// An image whose left half is red and right half blue.
    MemoryImage* MakeImage(int width, int height)
    {
        // The vector holds owning pointers, so the raw pointer returned stays valid when later
        // images make the vector grow.
        mImages.push_back(std::make_unique<MemoryImage>());
        MemoryImage* image = mImages.back().get();
        // The width is widened before the multiplication, so the size is not worked out in int. A
        // 0 by 0 image gives an empty list.
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[static_cast<size_t>(y) * width + x] = x < width / 2 ? kRed : kBlue;
        TalvoTest::SetPixels(*image, pixels, width, height);
        return image;
    }
    uint32_t Pixel(int x, int y) { return ReadPixel(x, y); }

    std::unique_ptr<TalvoTest::DrawTestApp>   mApp;
    std::unique_ptr<DIRECTDRAW2>              mDirectDraw;
    std::unique_ptr<D3DInterface>             mRenderer;
    std::vector<std::unique_ptr<MemoryImage>> mImages;
};

TEST_F(D3DInterfaceTest, FillRectCoversExactlyItsPixelsInBothModes)
{
    // 20 by 10 pixels from (10, 10) cover x 10 to 29 and y 10 to 19, so x 30 and y 20 must stay
    // black.
    mRenderer->FillRect(TRect<int>(10, 10, 20, 10), Color(255, 0, 0), 0);
    EXPECT_TRUE(SameColor(kRed, Pixel(10, 10)));
    EXPECT_TRUE(SameColor(kRed, Pixel(29, 19)));
    EXPECT_TRUE(SameColor(0xFF000000u, Pixel(30, 10)));
    EXPECT_TRUE(SameColor(0xFF000000u, Pixel(10, 20)));

    mRenderer->FillRect(TRect<int>(40, 0, 10, 10), Color(0x40, 0x40, 0x40), 0);
    // Mode 1 adds to what is there: 0x40 + 0x20 = 0x60, 0x40 + 0x40 = 0x80 and 0x40 + 0 = 0x40.
    mRenderer->FillRect(TRect<int>(40, 0, 10, 10), Color(0x20, 0x40, 0x00), 1);
    EXPECT_TRUE(SameColor(0xFF608040u, Pixel(45, 5)));
    // Half alpha in normal mode mixes.
    mRenderer->FillRect(TRect<int>(60, 0, 10, 10), Color(255, 255, 255, 128), 0);
    // White at alpha 128 over black gives 255 * 128 / 255 = 128, or 0x80 in each colour channel.
    EXPECT_TRUE(SameColor(0xFF808080u, Pixel(65, 5), 2));
}

TEST_F(D3DInterfaceTest, SceneOpensOnceAndNotWhileMinimised)
{
    // While drawing is suspended the fill must neither open a scene nor leave a pixel.
    mApp->mDrawSuspended = true;
    mRenderer->FillRect(TRect<int>(0, 0, 10, 10), Color(255, 0, 0), 0);
    EXPECT_FALSE(mRenderer->mSceneOpen);
    EXPECT_TRUE(SameColor(0xFF000000u, Pixel(5, 5)));
    mApp->mDrawSuspended = false;
    mRenderer->FillRect(TRect<int>(0, 0, 10, 10), Color(255, 0, 0), 0);
    EXPECT_TRUE(mRenderer->mSceneOpen);
    // The filter flag serves as a probe. Opening a scene sets it to false, so a true value that
    // survives the next fill shows that the scene was not opened again. After Flush closes the
    // scene, a new fill must reset it.
    gLinearFilter = true;
    mRenderer->FillRect(TRect<int>(0, 0, 10, 10), Color(255, 0, 0), 0);
    EXPECT_TRUE(gLinearFilter);  // the fixed states are not set twice in one scene
    mRenderer->Flush();
    EXPECT_FALSE(mRenderer->mSceneOpen);
    mRenderer->FillRect(TRect<int>(0, 0, 10, 10), Color(255, 0, 0), 0);
    EXPECT_FALSE(gLinearFilter);
}

TEST_F(D3DInterfaceTest, BltDrawsTheImagesPixels)
{
    MemoryImage* image = MakeImage(8, 8);
    mRenderer->Blt(image, 50, 50, TRect<int>(0, 0, 8, 8), Color::White, 0, false);
    EXPECT_TRUE(SameColor(kRed, Pixel(50, 50)));
    EXPECT_TRUE(SameColor(kRed, Pixel(53, 57)));
    // Source columns 0 to 3 are red and land on x 50 to 53; columns 4 to 7 are blue and land on 54
    // to 57.
    EXPECT_TRUE(SameColor(kBlue, Pixel(54, 50)));
    EXPECT_TRUE(SameColor(kBlue, Pixel(57, 57)));
    EXPECT_TRUE(SameColor(0xFF000000u, Pixel(58, 50)));
    EXPECT_EQ(mRenderer->mTexturedImages.count(image), 1u);
}

TEST_F(D3DInterfaceTest, BlitsOfOneImageGoAsOneDrawAndLoadItsPixelsOnce)
{
    MemoryImage* image = MakeImage(8, 8);
    const GLWorkCounts start = IDirect3DDevice8::GetWorkCounts();
    for (int frame = 0; frame < 2; ++frame) {
        // Draws still queued from earlier work are sent now, so that they are not counted in this
        // frame.
        IDirect3DDevice8::FlushQueuedDraws();
        // Copied by value, so the starting count stays put while the counters go on.
        const GLWorkCounts before = IDirect3DDevice8::GetWorkCounts();
        for (int i = 0; i < 30; ++i)
            mRenderer->Blt(image, static_cast<float>(i * 9), 20, TRect<int>(0, 0, 8, 8), Color::White, 0, false);
        mRenderer->Flush();
        mRenderer->mDevice->Present(nullptr, nullptr, nullptr, nullptr);
        const GLWorkCounts& after = IDirect3DDevice8::GetWorkCounts();
        EXPECT_EQ(after.mDrawCalls - before.mDrawCalls, 1u) << "frame " << frame;
    }
    // Taken over both frames: the second one must reuse the pixels loaded in the first.
    EXPECT_EQ(IDirect3DDevice8::GetWorkCounts().mUploads - start.mUploads, 1u);
    // The last of the 30 blits starts at x 29 * 9 = 261, so its bottom right pixel is at (268,
    // 27).
    EXPECT_TRUE(SameColor(kBlue, ReadPixel(29 * 9 + 7, 27, true)));
}

TEST_F(D3DInterfaceTest, MirrorPutsSourceColumnZeroAtTheRight)
{
    MemoryImage* image = MakeImage(10, 4);
    mRenderer->BltMirror(image, 100, 20, TRect<int>(0, 0, 10, 4), Color::White, 0, false);
    // The image covers x 100 to 109. Source column 9, blue, lands on 100 and column 0, red, on
    // 109; the pixels on either side must stay black.
    EXPECT_TRUE(SameColor(kBlue, Pixel(100, 21)));
    EXPECT_TRUE(SameColor(kRed, Pixel(109, 21)));
    EXPECT_TRUE(SameColor(0xFF000000u, Pixel(110, 21)));
    EXPECT_TRUE(SameColor(0xFF000000u, Pixel(99, 21)));
}

TEST_F(D3DInterfaceTest, StretchAndRotateCoverTheirDestination)
{
    MemoryImage* image = MakeImage(4, 4);
    mRenderer->StretchBlt(image, TRect<int>(0, 100, 40, 40), TRect<int>(0, 0, 4, 4), nullptr, Color::White, 0, true,
                          false);
    // A source pixel grows to 10 by 10, so the colours change at x 20.
    EXPECT_TRUE(SameColor(kRed, Pixel(5, 135)));
    EXPECT_TRUE(SameColor(kBlue, Pixel(35, 135)));
    // A half turn about the centre swaps the halves.
    mRenderer->BltRotated(image, 200, 100, nullptr, Color::White, 0, 3.14159265358979, 2.0f, 2.0f,
                          TRect<int>(0, 0, 4, 4));
    // Turned about (2, 2), source column 3 lands on x 200 and column 0 on x 203.
    EXPECT_TRUE(SameColor(kBlue, Pixel(200, 101), 8));
    EXPECT_TRUE(SameColor(kRed, Pixel(203, 101), 8));
}

TEST_F(D3DInterfaceTest, ClippedTransformedBltStaysInsideTheClip)
{
    MemoryImage* image = MakeImage(20, 20);
    // The image spans 100 to 119 both ways, but the clip ends before 105. Unclipped, the two
    // pixels tested at 106 would be red, as they fall in the left half.
    const TRect<int> clip(0, 0, 105, 105);
    mRenderer->BltClipF(image, 100, 100, TRect<int>(0, 0, 20, 20), &clip, Color::White, 0);
    EXPECT_TRUE(SameColor(kRed, Pixel(102, 102)));
    EXPECT_TRUE(SameColor(0xFF000000u, Pixel(106, 102)));
    EXPECT_TRUE(SameColor(0xFF000000u, Pixel(102, 106)));
}

struct TileCase {
    const char* name;
    int width, height, maxSide;
    int columns, rows, lastWidth, lastHeight;
};
// 40 by 20 with a limit of 16 splits into widths 16, 16 and 8 and heights 16 and 4, which makes 3
// columns by 2 rows.
const TileCase kTileCases[] = {
    {"ExactlyTheMaximumIsOneTile", 16, 16, 16, 1, 1, 16, 16},
    {"OnePixelWiderAddsAOnePixelColumn", 17, 16, 16, 2, 1, 1, 16},
    {"RemaindersInTheLastRowAndColumn", 40, 20, 16, 3, 2, 8, 4},
    {"SmallImageOneTileOfItsSize", 7, 3, 1024, 1, 1, 7, 3},
};

// The fixture already derives from the GoogleTest base class, so the parameter comes in through
// the interface class; TestWithParam would add that base a second time.
class TileDimensionsTest : public D3DInterfaceTest, public ::testing::WithParamInterface<TileCase> {};

TEST_P(TileDimensionsTest, CutsTheImageIntoTiles)
{
    const TileCase& c = GetParam();
    // The limit is a global that decides the cut, so it has to be set before the dimensions are
    // computed.
    gMaxTextureWidth = gMaxTextureHeight = c.maxSide;
    MemoryImage* image = MakeImage(c.width, c.height);
    TextureData data;
    data.CreateTextureDimensions(image);
    EXPECT_EQ(data.mColumns, c.columns);
    EXPECT_EQ(data.mRows, c.rows);
    // A fatal check, because calling back() on an empty list below would be undefined.
    ASSERT_EQ(data.mPieces.size(), static_cast<size_t>(c.columns * c.rows));
    EXPECT_EQ(data.mPieces.back().mWidth, c.lastWidth);
    EXPECT_EQ(data.mPieces.back().mHeight, c.lastHeight);
}

INSTANTIATE_TEST_SUITE_P(Renderer, TileDimensionsTest, ::testing::ValuesIn(kTileCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(D3DInterfaceTest, LargeImagesDrawAsTilesRecopiedOnChangeRebuiltOnResize)
{
    // Set before the first draw, because that is when the image is cut: 40 by 20 becomes 3 by 2,
    // six tiles.
    gMaxTextureWidth = gMaxTextureHeight = 16;
    MemoryImage* image = MakeImage(40, 20);
    mRenderer->Blt(image, 0, 0, TRect<int>(0, 0, 40, 20), Color::White, 0, false);
    ASSERT_NE(image->mD3DData, nullptr);
    EXPECT_EQ(image->mD3DData->mPieces.size(), 6u);
    EXPECT_TRUE(SameColor(kRed, Pixel(1, 1)));
    EXPECT_TRUE(SameColor(kRed, Pixel(19, 18)));
    EXPECT_TRUE(SameColor(kBlue, Pixel(20, 1)));
    EXPECT_TRUE(SameColor(kBlue, Pixel(39, 19)));  // the corner tile
    EXPECT_TRUE(SameColor(0xFF000000u, Pixel(40, 19)));

    // The surface pointer is remembered to tell a refilled tile from a newly made one.
    DIRECTDRAWSURFACE3* corner = image->mD3DData->mPieces.back().mSurface;
    // Row 19, column 39 is the last pixel, which lies in the corner tile. The write goes straight
    // to memory, so BitsChanged has to follow before the next draw can pick it up.
    image->GetBits()[19 * 40 + 39] = 0xFF00FF00u;
    image->BitsChanged();
    mRenderer->Blt(image, 0, 0, TRect<int>(0, 0, 40, 20), Color::White, 0, false);
    EXPECT_EQ(image->mD3DData->mPieces.back().mSurface, corner);
    EXPECT_TRUE(SameColor(0xFF00FF00u, Pixel(39, 19)));

    image->Create(50, 20);
    image->BitsChanged();
    mRenderer->Blt(image, 0, 0, TRect<int>(0, 0, 50, 20), Color::White, 0, false);
    // 50 pixels need 16 + 16 + 16 + 2, so the tiles must have been laid out anew.
    EXPECT_EQ(image->mD3DData->mColumns, 4);
}

TEST_F(D3DInterfaceTest, EmptyImagesAndOutsideSourcesDrawNothing)
{
    MemoryImage* empty = MakeImage(0, 0);
    mRenderer->Blt(empty, 0, 0, TRect<int>(0, 0, 10, 10), Color::White, 0, false);
    MemoryImage* image = MakeImage(8, 8);
    // The source starts at 20, beyond the 8 pixels the image has; the calls after it have an empty
    // source.
    mRenderer->Blt(image, 0, 0, TRect<int>(20, 20, 8, 8), Color::White, 0, false);
    mRenderer->Blt(image, 0, 0, TRect<int>(0, 0, 0, 8), Color::White, 0, false);
    mRenderer->StretchBlt(image, TRect<int>(0, 0, 40, 40), TRect<int>(0, 0, 0, 0), nullptr, Color::White, 0, false,
                          false);
    EXPECT_TRUE(SameColor(0xFF000000u, Pixel(2, 2)));
    // A source partly outside draws its inside part where it belongs.
    mRenderer->Blt(image, 100, 100, TRect<int>(-2, 0, 4, 8), Color::White, 0, false);
    // Source columns -2 and -1 would fall on x 100 and 101 and stay empty, while columns 0 and 1
    // land on 102 and 103.
    EXPECT_TRUE(SameColor(0xFF000000u, Pixel(101, 101)));
    EXPECT_TRUE(SameColor(kRed, Pixel(103, 101)));
}

// A 16 × 16 image clear but for a red 4 × 4 block at (6, 6) with one blue
// texel at (9, 9), its corner towards the bottom right.
MemoryImage* MakeSprite(std::vector<std::unique_ptr<MemoryImage>>& images)
{
    images.push_back(std::make_unique<MemoryImage>());
    std::vector<uint32_t> pixels(256, 0x00FFFFFFu);
    for (int y = 6; y < 10; ++y)
        for (int x = 6; x < 10; ++x)
            pixels[static_cast<size_t>(y) * 16 + x] = x == 9 && y == 9 ? kBlue : kRed;
    TalvoTest::SetPixels(*images.back(), pixels, 16, 16);
    return images.back().get();
}

TEST_F(D3DInterfaceTest, ASpritesClearMarginIsNotDrawnButWhatShowsStaysInPlace)
{
    MemoryImage* sprite = MakeSprite(mImages);
    mRenderer->Blt(sprite, 50, 50, TRect<int>(0, 0, 16, 16), Color::White, 0, false);
    ASSERT_NE(sprite->mD3DData, nullptr);
    // A pixel round the block is kept for filtered fetches.
    EXPECT_TRUE(sprite->mD3DData->Shown(TRect<int>(0, 0, 16, 16)) == TRect<int>(5, 5, 6, 6));
    // The part that shows starts at column 5, so the strip of columns 0 to 4 has nothing to draw.
    EXPECT_TRUE(sprite->mD3DData->Shown(TRect<int>(0, 0, 5, 16)).mWidth == 0);

    // Mirrored, source column c lands on x 100 + 15 - c: the red column 6 on 109 and the blue
    // column 9 on 106.
    mRenderer->BltMirror(sprite, 100, 20, TRect<int>(0, 0, 16, 16), Color::White, 0, false);
    // A half turn about (8, 8) reverses both axes, so (6, 6) lands on (209, 109) and (9, 9) on
    // (206, 106).
    mRenderer->BltRotated(sprite, 200, 100, nullptr, Color::White, 0, 3.14159265358979, 8.0f, 8.0f,
                          TRect<int>(0, 0, 16, 16));
    struct Expected {
        int      x, y;
        uint32_t colour;
    };
    // Each row takes two opposite corners of the block and a pixel just outside each, so a shift
    // by one pixel would show.
    const Expected expected[] = {
        {56, 56, kRed},  {59, 59, kBlue},  {55, 56, 0xFF000000u}, {60, 59, 0xFF000000u},  // as it is
        {109, 26, kRed}, {106, 29, kBlue}, {110, 26, 0xFF000000u}, {105, 29, 0xFF000000u},  // mirrored
        {209, 109, kRed}, {206, 106, kBlue}, {210, 109, 0xFF000000u}, {205, 106, 0xFF000000u},  // a half turn
    };
    for (const Expected& e : expected)
        EXPECT_TRUE(SameColor(e.colour, Pixel(e.x, e.y), 8)) << e.x << ", " << e.y;
}

TEST_F(D3DInterfaceTest, TrianglesTakeTheDrawColourForColourZeroAndGoInListsOfHundred)
{
    MemoryImage* image = MakeImage(8, 8);
    std::vector<uint32_t> white(64, 0xFFFFFFFFu);
    TalvoTest::SetPixels(*image, white, 8, 8);
    TriVertex triangle[1][3] = {{TriVertex(0, 0, 0, 0), TriVertex(40, 0, 1, 0), TriVertex(0, 40, 0, 1)}};
    mRenderer->DrawTrianglesTex(triangle, 1, Color(0, 255, 0), 0, image, 0, 0, false);
    EXPECT_TRUE(SameColor(0xFF00FF00u, Pixel(5, 5)));
    // Opaque black is not zero, so it counts as a colour of its own and replaces the green draw
    // colour.
    triangle[0][0].color = triangle[0][1].color = triangle[0][2].color = 0xFF000000u;
    mRenderer->DrawTrianglesTex(triangle, 1, Color(0, 255, 0), 0, image, 0, 0, false);
    EXPECT_TRUE(SameColor(0xFF000000u, Pixel(5, 5)));

    std::vector<TriVertex> corners(250 * 3, TriVertex(1, 1, 0, 0));
    // The vector's vertices lie one after another, so they can be read as rows of three. The
    // corners coincide, which is enough here since the vertex count is what matters.
    mRenderer->DrawTrianglesTex(reinterpret_cast<const TriVertex(*)[3]>(corners.data()), 250, Color::White, 0, image,
                                0, 0, false);
    // 250 triangles go out as 100, 100 and 50, and the last list holds 50 * 3 = 150 vertices.
    EXPECT_EQ(mRenderer->mDevice->GetLastVertexCount(), 150u);
}

TEST_F(D3DInterfaceTest, TrianglesAcrossTilesMeetWithoutAGap)
{
    // An 8 by 8 image becomes 2 by 2 tiles, and stretched to 80 pixels its inner seams fall on x
    // 40 and y 40.
    gMaxTextureWidth = gMaxTextureHeight = 4;
    MemoryImage* image = MakeImage(8, 8);
    std::vector<uint32_t> white(64, 0xFFFFFFFFu);
    TalvoTest::SetPixels(*image, white, 8, 8);
    TriVertex quad[2][3] = {{TriVertex(0, 0, 0, 0), TriVertex(80, 0, 1, 0), TriVertex(0, 80, 0, 1)},
                            {TriVertex(80, 0, 1, 0), TriVertex(80, 80, 1, 1), TriVertex(0, 80, 0, 1)}};
    mRenderer->DrawTrianglesTex(quad, 2, Color::White, 0, image, 0, 0, false);
    for (int i = 0; i < 80; i += 3)
        ASSERT_TRUE(SameColor(0xFFFFFFFFu, Pixel(40, i))) << i;
    // Here both tile seams meet the diagonal shared by the two triangles.
    EXPECT_TRUE(SameColor(0xFFFFFFFFu, Pixel(40, 40)));
    EXPECT_TRUE(SameColor(0xFF000000u, Pixel(81, 40)));
}

TEST_F(D3DInterfaceTest, DeviceFailureIsRecordedAndStored)
{
    // Set first, because a recorded failure is also written to the registry under this key.
    mApp->mRegKey = "Quorrin\\TalvoAppFramework\\DisplayTest";
    EXPECT_FALSE(D3DInterface::CheckDXError(0, "Fine"));
    EXPECT_TRUE(D3DInterface::CheckDXError(-1, "DrawPrimitive (Rect)"));
    // A search by rfind from position 0 can match at the start alone, so this tests the prefix and
    // leaves the rest of the message open.
    EXPECT_EQ(D3DInterface::mErrorString.rfind("DrawPrimitive (Rect): ", 0), 0u);
    std::string stored;
    ASSERT_TRUE(mApp->RegistryReadString("Test3D\\RuntimeError", &stored));
    EXPECT_EQ(stored, D3DInterface::mErrorString);
    // Drawing and flushing without a failure must leave the shared error text cleared.
    mRenderer->FillRect(TRect<int>(0, 0, 1, 1), Color::White, 0);
    mRenderer->Flush();
    EXPECT_TRUE(D3DInterface::mErrorString.empty());
}

TEST_F(D3DInterfaceTest, RemovingAnImageDropsItsTiles)
{
    MemoryImage* image = MakeImage(8, 8);
    mRenderer->Blt(image, 0, 0, TRect<int>(0, 0, 8, 8), Color::White, 0, false);
    ASSERT_NE(image->mD3DData, nullptr);
    mRenderer->RemoveMemoryImage(image);
    EXPECT_EQ(image->mD3DData, nullptr);
    EXPECT_TRUE(mRenderer->mTexturedImages.empty());
    // The image itself is still usable after removal: drawing it builds new tiles, which Cleanup
    // must then release.
    mRenderer->Blt(image, 0, 0, TRect<int>(0, 0, 8, 8), Color::White, 0, false);
    mRenderer->Cleanup();
    EXPECT_EQ(image->mD3DData, nullptr);
}

} // namespace
