// Matrix and textured-triangle draws on surface images: the 3-D screen goes
// to the renderer, every other image into its locked surface.
#include "talvoappframework/core/Color.h"
#include "talvoappframework/display/D3DInterface.h"
#include "talvoappframework/graphics/DDImage.h"
#include "talvoappframework/display/DDInterface.h"
#include "talvoappframework/graphics/SWTri.h"
#include "talvoappframework/core/TalvoMatrix3.h"
#include "talvoappframework/core/TriVertex.h"
#include "talvoappframework/platform/DIRECTDRAWSURFACE3.h"
#include "tests/support/DrawTestApp.h"
#include "tests/support/SurfaceDrawFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Talvo;
using TalvoTest::SurfaceDrawFixture;

// Filled by RecordRoute and read by the tests. It stands at namespace scope because RecordRoute is
// a free function with no object to store into. It outlives each test, so SetUp has to empty it.
std::vector<std::string> gRoutes;

// The image is ignored, so an entry such as "BltMatrix direct" reads the same whichever image was
// drawn on.
void RecordRoute(const DDImage*, const char* primitive, const char* path)
{
    gRoutes.push_back(std::string(primitive) + " " + path);
}

TalvoMatrix3 Identity()
{
    TalvoMatrix3 m;
    m.LoadIdentity();
    return m;
}

class DDImageMatrixTest : public SurfaceDrawFixture {
protected:
    void SetUp() override
    {
        SurfaceDrawFixture::SetUp();
        SWTri_RegisterStandardFillers();
        // Set before Init. HardwareScreenGoesToTheRenderer checks that it still holds afterwards,
        // since with it off the screen takes the direct route.
        mDisplay->mIs3D = true;
        ASSERT_EQ(mDisplay->Init(mWindow, true), DDInterface::RESULT_OK);
        mTexturePtr = std::make_unique<MemoryImage>();
        // Row by row: 102030 and 405060 on top, 708090 and A0B0C0 below. With four distinct
        // colours a single pixel tells which texel landed on it.
        TalvoTest::SetPixels(mTexture(), {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u}, 2, 2);
        // These tests compare routes as "primitive path": their own observer.
        gRoutes.clear();
        gDDImageRouteObserver = RecordRoute;
    }
    void TearDown() override
    {
        gDDImageRouteObserver = nullptr;
        // The renderer frees the texture's hardware data as it goes.
        mDisplay.reset();
        mTexturePtr.reset();
        mApp.reset();
        // This is a static member, so an error text left by one test would still be there for the
        // next.
        D3DInterface::mErrorString.clear();
        SurfaceDrawFixture::TearDown();
    }

    std::unique_ptr<DDImage> MakeImage(const std::vector<uint32_t>& pixels, int width, int height)
    {
        auto image = std::make_unique<DDImage>(mDisplay.get());
        TalvoTest::SetPixels(*image, pixels, width, height);
        return image;
    }

    // Held by pointer so that TearDown can choose when it goes: after the display, but before the
    // app.
    std::unique_ptr<MemoryImage> mTexturePtr;

    MemoryImage& mTexture() { return *mTexturePtr; }
};

// The position is the centre of the drawn part: a 2 × 2 source at (2, 2) starts at 2 - 2 / 2 = 1
// and covers pixels 1 and 2 both ways. No surface is asked for beforehand, so the draw makes one
// itself. After it only the surface is current, and mBits must be gone or GetBits would return the
// old black pixels.
TEST_F(DDImageMatrixTest, OffscreenImageDrawsIntoItsSurfaceAndDropsItsBits)
{
    auto image = MakeImage(std::vector<uint32_t>(16, 0xFF000000u), 4, 4);
    image->BltMatrix(&mTexture(), 2, 2, Identity(), TRect<int>(0, 0, 4, 4), Color::White, 0, TRect<int>(0, 0, 2, 2),
                     false);
    EXPECT_EQ(gRoutes, std::vector<std::string>{"BltMatrix direct"});
    ASSERT_NE(image->mSurface, nullptr);
    const uint32_t* surface = image->mSurface->GetPixels();
    EXPECT_EQ(surface[1 * 4 + 1], 0xFF102030u);
    EXPECT_EQ(surface[2 * 4 + 2], 0xFFA0B0C0u);
    EXPECT_EQ(surface[0], 0xFF000000u);
    EXPECT_EQ(image->mBits, nullptr);
    EXPECT_EQ(image->mLockCount, 0);
    EXPECT_TRUE(mTexture().mDrawn);
    // Read back, the bits show what was drawn.
    ASSERT_NE(image->GetBits(), nullptr);
    EXPECT_EQ(image->GetBits()[1 * 4 + 2], 0xFF405060u);
}

// The texel's alpha of 0x80 halves each channel over black: 200 gives 100 = 0x64, 100 gives 50 =
// 0x32 and 50 gives 25 = 0x19. Pixel 15 is (3, 3), beyond the slanted edge x + y = 4, and stays
// black.
TEST_F(DDImageMatrixTest, TrianglesBlendIntoTheSurfaceAsOpaquePixels)
{
    auto image = MakeImage(std::vector<uint32_t>(16, 0xFF000000u), 4, 4);
    MemoryImage half;
    TalvoTest::SetPixels(half, {0x80C86432u}, 1, 1);
    const TriVertex tri[1][3] = {{TriVertex(0, 0, 0, 0), TriVertex(4, 0, 0, 0), TriVertex(0, 4, 0, 0)}};
    image->BltTrianglesTex(&half, tri, 1, TRect<int>(0, 0, 4, 4), Color::White, 0, 0, 0, false);
    EXPECT_EQ(gRoutes, std::vector<std::string>{"BltTrianglesTex direct"});
    ASSERT_NE(image->mSurface, nullptr);
    EXPECT_EQ(image->mSurface->GetPixels()[0], 0xFF643219u);
    EXPECT_EQ(image->mSurface->GetPixels()[15], 0xFF000000u);
    EXPECT_EQ(image->mBits, nullptr);
    EXPECT_EQ(image->mLockCount, 0);
}

// An alpha of 0x80 is neither opaque nor clear, so this image can't get a surface. Both draws
// still report a route, and the bits must survive because they are the only copy of the pixels.
TEST_F(DDImageMatrixTest, ImageWithoutASurfaceDrawsNothingAndKeepsItsPixels)
{
    auto image = MakeImage(std::vector<uint32_t>(16, 0x80FFFFFFu), 4, 4);
    image->BltMatrix(&mTexture(), 2, 2, Identity(), TRect<int>(0, 0, 4, 4), Color::White, 0, TRect<int>(0, 0, 2, 2),
                     false);
    const TriVertex tri[1][3] = {{TriVertex(0, 0, 0, 0), TriVertex(4, 0, 0, 0), TriVertex(0, 4, 0, 0)}};
    image->BltTrianglesTex(&mTexture(), tri, 1, TRect<int>(0, 0, 4, 4), Color::White, 0, 0, 0, false);
    EXPECT_EQ(gRoutes, (std::vector<std::string>{"BltMatrix none", "BltTrianglesTex none"}));
    ASSERT_NE(image->mBits, nullptr);
    EXPECT_EQ(image->mBits[5], 0x80FFFFFFu);
    EXPECT_EQ(image->mLockCount, 0);
}

// Only the routes are compared here; no pixel is read back from the renderer.
TEST_F(DDImageMatrixTest, HardwareScreenGoesToTheRenderer)
{
    ASSERT_TRUE(mDisplay->mIs3D);
    Image* screen = mDisplay->GetScreenImage();
    screen->BltMatrix(&mTexture(), 20, 20, Identity(), TRect<int>(0, 0, kWidth, kHeight), Color::White, 0,
                      TRect<int>(0, 0, 2, 2), false);
    const TriVertex tri[1][3] = {{TriVertex(0, 0, 0, 0), TriVertex(4, 0, 1, 0), TriVertex(0, 4, 0, 1)}};
    screen->BltTrianglesTex(&mTexture(), tri, 1, TRect<int>(0, 0, kWidth, kHeight), Color::White, 0, 0, 0, false);
    EXPECT_EQ(gRoutes, (std::vector<std::string>{"BltMatrix 3d", "BltTrianglesTex 3d"}));
}

TEST_F(DDImageMatrixTest, ScreenWithThreeDOffDrawsIntoTheDrawSurface)
{
    mDisplay->mIs3D = false;
    Image* screen = mDisplay->GetScreenImage();
    screen->FillRect(TRect<int>(0, 0, kWidth, kHeight), Color(0x11, 0x22, 0x33), 0);
    // Drops whatever the fill recorded, so that the list below holds the two draws alone.
    gRoutes.clear();
    screen->BltMatrix(&mTexture(), 11, 21, Identity(), TRect<int>(0, 0, kWidth, kHeight), Color::White, 0,
                      TRect<int>(0, 0, 2, 2), false);
    // A coordinate of 0.75 on a texture two texels wide is 1.5, inside the second texel. With all
    // corners alike, the whole triangle takes the bottom right colour A0B0C0.
    const TriVertex tri[1][3] = {{TriVertex(0, 0, 0.75f, 0.75f), TriVertex(4, 0, 0.75f, 0.75f),
                                  TriVertex(0, 4, 0.75f, 0.75f)}};
    // The offsets 30 and 40 are added to the corners, so the triangle spans (30, 40), (34, 40) and
    // (30, 44). Pixel (33, 43) is then outside it and shows the fill.
    screen->BltTrianglesTex(&mTexture(), tri, 1, TRect<int>(0, 0, kWidth, kHeight), Color::White, 0, 30, 40, false);
    EXPECT_EQ(gRoutes, (std::vector<std::string>{"BltMatrix direct", "BltTrianglesTex direct"}));
    const uint32_t* pixels = mDisplay->mDrawSurface->GetPixels();
    DDSURFACEDESC desc;
    mDisplay->mDrawSurface->GetSurfaceDesc(&desc);
    // lPitch counts bytes and a pixel takes four. A row may be longer than the visible width, so
    // the index uses the pitch and not kWidth.
    const int pitch = desc.lPitch / 4;
    EXPECT_EQ(pixels[20 * pitch + 10], 0xFF102030u);
    EXPECT_EQ(pixels[21 * pitch + 11], 0xFFA0B0C0u);
    EXPECT_EQ(pixels[40 * pitch + 30], 0xFFA0B0C0u);
    // The background, as the surface path's opaque fill rounds it.
    EXPECT_EQ(pixels[43 * pitch + 33], 0xFF102132u);
}

} // namespace
