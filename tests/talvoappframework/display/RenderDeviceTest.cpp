#include "talvoappframework/display/D3DTLVertex.h"
#include "talvoappframework/platform/DIRECTDRAW2.h"
#include "talvoappframework/platform/DIRECTDRAWSURFACE3.h"
#include "talvoappframework/platform/EmulatedGLContext.h"
#include "talvoappframework/platform/GLRenderer.h"
#include "talvoappframework/platform/HostWindow.h"
#include "talvoappframework/platform/IDirect3DDevice8.h"
#include "talvoappframework/platform/TextureAtlas.h"
#include "tests/support/DisplayFixture.h"

#include <GL/gl.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Talvo;
using TalvoTest::DisplayFixture;
using TalvoTest::SameColor;

class RenderDeviceTest : public DisplayFixture {
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        mDirectDraw = std::make_unique<DIRECTDRAW2>(mWindow);
        mDevice = std::make_unique<IDirect3DDevice8>();
        D3DPRESENT_PARAMETERS params;
        params.BackBufferWidth = kWidth;
        params.BackBufferHeight = kHeight;
        params.hDeviceWindow = mWindow;
        params.Windowed = 1;
        ASSERT_EQ(mDevice->Reset(&params), 0);
        mDevice->SetVertexShader(D3DFVF_TLVERTEX);
        mDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    }
    void TearDown() override
    {
        mSurface.reset();
        mDevice.reset();
        mDirectDraw.reset();
        DisplayFixture::TearDown();
    }

    /// A texture surface of the display object; the caller keeps it.
    DIRECTDRAWSURFACE3* NewTexture(uint32_t width, uint32_t height)
    {
        DDSURFACEDESC desc;
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.dwWidth = width;
        desc.dwHeight = height;
        desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
        DIRECTDRAWSURFACE3* surface = nullptr;
        EXPECT_EQ(mDirectDraw->CreateSurface(&desc, &surface, nullptr), DD_OK);
        return surface;
    }
    DIRECTDRAWSURFACE3* MakeTexture(uint32_t width, uint32_t height)
    {
        mSurface.reset(NewTexture(width, height));
        return mSurface.get();
    }

    static _D3DTLVERTEX Vertex(float x, float y, uint32_t color, float u = 0.0f, float v = 0.0f)
    {
        return _D3DTLVERTEX{x, y, 0.0f, 1.0f, color, 0, u, v};
    }
    void DrawRect(float left, float top, float right, float bottom, uint32_t color, float u1 = 0.0f, float v1 = 0.0f)
    {
        const _D3DTLVERTEX strip[4] = {Vertex(left, top, color, 0, 0), Vertex(right, top, color, u1, 0),
                                       Vertex(left, bottom, color, 0, v1), Vertex(right, bottom, color, u1, v1)};
        EXPECT_EQ(mDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(_D3DTLVERTEX)), 0);
    }

    std::unique_ptr<DIRECTDRAW2>        mDirectDraw;
    std::unique_ptr<IDirect3DDevice8>   mDevice;
    std::unique_ptr<DIRECTDRAWSURFACE3> mSurface;
};

TEST_F(RenderDeviceTest, ClearFillsTheWholeBufferWhateverTheRectangles)
{
    const _D3DRECT rect{0, 0, 1, 1};
    EXPECT_EQ(mDevice->Clear(1, &rect, D3DCLEAR_TARGET, 0xFF336699u, 0.0f, 0), 0);
    EXPECT_TRUE(SameColor(0xFF336699u, ReadPixel(0, 0)));
    EXPECT_TRUE(SameColor(0xFF336699u, ReadPixel(kWidth - 1, kHeight - 1)));
}

struct CountCase {
    const char* name;
    uint32_t    type;
    uint32_t    primitives;
    uint32_t    vertices;
};
const CountCase kCountCases[] = {
    {"StripOfTwoTriangles", D3DPT_TRIANGLESTRIP, 2, 4},
    {"FanOfFiveTriangles", D3DPT_TRIANGLEFAN, 5, 7},
    {"LineStripOfTwoSegments", D3DPT_LINESTRIP, 2, 3},
    {"ListOfHundredTriangles", D3DPT_TRIANGLELIST, 100, 300},
    {"ListOfThreeLines", D3DPT_LINELIST, 3, 6},
    {"FourPoints", D3DPT_POINTLIST, 4, 4},
};

class VertexCountTest : public RenderDeviceTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(VertexCountTest, SendsTheVerticesThePrimitivesNeed)
{
    const CountCase& c = GetParam();
    std::vector<_D3DTLVERTEX> vertices(c.vertices, Vertex(1, 1, 0xFFFFFFFFu));
    EXPECT_EQ(mDevice->DrawPrimitiveUP(c.type, c.primitives, vertices.data(), sizeof(_D3DTLVERTEX)), 0);
    EXPECT_EQ(mDevice->GetLastVertexCount(), c.vertices);
}

INSTANTIATE_TEST_SUITE_P(Device, VertexCountTest, ::testing::ValuesIn(kCountCases),
                         [](const auto& i) { return std::string(i.param.name); });

bool RegionFreeForAnotherThread()
{
    bool free = false;
    std::thread other([&free] {
        free = IDirect3DDevice8::GetCriticalRegion().try_lock();
        if (free)
            IDirect3DDevice8::GetCriticalRegion().unlock();
    });
    other.join();
    return free;
}

TEST_F(RenderDeviceTest, UnknownPrimitiveTypesFailAndLeaveTheRegionFree)
{
    const _D3DTLVERTEX vertex = Vertex(0, 0, 0);
    EXPECT_EQ(mDevice->DrawPrimitiveUP(0, 1, &vertex, sizeof(vertex)), -1);
    EXPECT_EQ(mDevice->DrawPrimitiveUP(7, 1, &vertex, sizeof(vertex)), -1);
    EXPECT_EQ(mDevice->SetTexture(0, nullptr), 0);
    EXPECT_TRUE(RegionFreeForAnotherThread());
}

TEST_F(RenderDeviceTest, DrawsVertexColoursWithoutATexture)
{
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 0.0f, 0);
    mDevice->SetTexture(0, nullptr);
    DrawRect(10, 10, 50, 30, 0xFF00FF00u);
    EXPECT_TRUE(SameColor(0xFF00FF00u, ReadPixel(20, 20)));
    EXPECT_TRUE(SameColor(0xFF000000u, ReadPixel(60, 20)));
}

TEST_F(RenderDeviceTest, TextureCoordinatesAreScaledToTexels)
{
    // Left half red, right half blue, on a 300 × 200 surface.
    DIRECTDRAWSURFACE3* surface = MakeTexture(300, 200);
    DDSURFACEDESC desc;
    surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            surface->GetPixels()[y * 300 + x] = x < 150 ? 0xFFFF0000u : 0xFF0000FFu;
    surface->Unlock(nullptr);

    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 0.0f, 0);
    mDevice->SetTexture(0, surface);
    mDevice->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    mDevice->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    // u 0..1 spans all 300 texels over 100 pixels: pixel 80 samples texel 240.
    DrawRect(0, 0, 100, 100, 0xFFFFFFFFu, 1.0f, 1.0f);
    EXPECT_TRUE(SameColor(0xFFFF0000u, ReadPixel(20, 50)));
    EXPECT_TRUE(SameColor(0xFF0000FFu, ReadPixel(80, 50)));
    // The vertex colour modulates the texel.
    DrawRect(0, 0, 100, 100, 0xFF808080u, 1.0f, 1.0f);
    EXPECT_TRUE(SameColor(0xFF800000u, ReadPixel(20, 50), 2));
}

TEST_F(RenderDeviceTest, BindingLoadsChangedPixelsOnce)
{
    DIRECTDRAWSURFACE3* surface = MakeTexture(4, 4);
    DDSURFACEDESC desc;
    surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
    surface->Unlock(nullptr);
    mDevice->SetTexture(0, surface);
    EXPECT_EQ(surface->GetUploadCount(), 1);
    mDevice->SetTexture(0, surface);
    EXPECT_EQ(surface->GetUploadCount(), 1);
    surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
    surface->Unlock(nullptr);
    mDevice->SetTexture(0, surface);
    EXPECT_EQ(surface->GetUploadCount(), 2);
}

TEST_F(RenderDeviceTest, AdditiveBlendAddsAndUnknownFactorsKeepThePrevious)
{
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF402000u, 0.0f, 0);
    mDevice->SetTexture(0, nullptr);
    mDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    mDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    mDevice->SetRenderState(D3DRS_SRCBLEND, 3);  // not in the table: SRCALPHA stays
    GLint source = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    EXPECT_EQ(source, GL_SRC_ALPHA);
    DrawRect(0, 0, 20, 20, 0xFF204000u);
    EXPECT_TRUE(SameColor(0xFF606000u, ReadPixel(10, 10)));
}

TEST_F(RenderDeviceTest, UnsupportedStatesBreakAndSucceed)
{
    EXPECT_EQ(mDevice->SetRenderState(9999, 1), 0);
    EXPECT_EQ(mDevice->SetRenderState(D3DRS_STENCILPASS, 7), 0);
    EXPECT_EQ(mDevice->SetTexture(1, nullptr), 0);
    EXPECT_EQ(mHost.mBreakCount, 3);
}

TEST_F(RenderDeviceTest, FullScreenResetStretchesTheLogicalScreenOverTheDisplay)
{
    D3DPRESENT_PARAMETERS params;
    params.BackBufferWidth = 800;
    params.BackBufferHeight = 600;
    params.hDeviceWindow = mWindow;
    params.Windowed = 0;
    ASSERT_EQ(mDevice->Reset(&params), 0);
    EXPECT_TRUE(DIRECTDRAW2::GetFullScreenState().mActive);
    EXPECT_EQ(mWindow->GetFullScreenMark(), 1);
    int width = 0;
    int height = 0;
    mHost.GetDrawableSize(mWindow, &width, &height);
    ASSERT_GT(width, 0);
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 0.0f, 0);
    DrawRect(790, 590, 800, 600, 0xFFFFFFFFu);
    EXPECT_TRUE(SameColor(0xFFFFFFFFu, ReadPixel(width - 1, height - 1)));

    params.Windowed = 1;
    ASSERT_EQ(mDevice->Reset(&params), 0);
    EXPECT_FALSE(DIRECTDRAW2::GetFullScreenState().mActive);
    EXPECT_EQ(mWindow->GetFullScreenMark(), 0);
}

// Draws a frame that runs through every way a queue can end: textures
// switched and switched back, both blend modes, vertex colours, strips, fans,
// lists, lines and points, a render state changed and changed back, a clear,
// a read-back, pixels changed under a queued texture, a switch to another
// bundle, a projection change and a texture deleted. Returns the frame read
// back midway and at its end.
class QueuedDrawingTest : public RenderDeviceTest {
protected:
    DIRECTDRAWSURFACE3* Texture(uint32_t seed, uint32_t width = 16, uint32_t height = 12)
    {
        DIRECTDRAWSURFACE3* surface = NewTexture(width, height);
        mTextures.emplace_back(surface);
        Paint(surface, seed);
        return surface;
    }
    /// Seed 0 gives opaque texels.
    static void Paint(DIRECTDRAWSURFACE3* surface, uint32_t seed)
    {
        DDSURFACEDESC desc;
        surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
        for (uint32_t i = 0; i < surface->GetWidth() * surface->GetHeight(); ++i)
            surface->GetPixels()[i] = ((i * 2654435761u + seed) & 0x00FFFFFFu) |
                                      (seed == 0 ? 0xFF000000u : ((i * 37u + seed) % 256u) << 24);
        surface->Unlock(nullptr);
    }
    void Draw(uint32_t type, uint32_t primitives, std::vector<_D3DTLVERTEX> vertices)
    {
        EXPECT_EQ(mDevice->DrawPrimitiveUP(type, primitives, vertices.data(), sizeof(_D3DTLVERTEX)), 0);
    }
    void Quad(float x, float y, float size, uint32_t color)
    {
        DrawRect(x, y, x + size, y + size, color, 1.0f, 1.0f);
    }

    std::vector<std::vector<uint32_t>> DrawScene(bool queueing)
    {
        mTextures.clear();
        mDevice->SetQueueing(queueing);
        DIRECTDRAWSURFACE3* a = Texture(1);
        DIRECTDRAWSURFACE3* b = Texture(77);
        DIRECTDRAWSURFACE3* c = Texture(913);
        DIRECTDRAWSURFACE3* big = Texture(5, 160, 110);
        DIRECTDRAWSURFACE3* bigOpaque = Texture(0, 160, 110);
        std::vector<std::vector<uint32_t>> frames(2);

        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF404040u, 0.0f, 0);
        mDevice->SetTexture(0, a);
        Quad(0, 0, 60, 0xFFFFFFFFu);  // the clear below must wipe it
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030u, 0.0f, 0);

        mDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        mDevice->SetDrawBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        mDevice->SetTexture(0, a);
        Quad(5, 5, 40, 0xFFFFFFFFu);
        Quad(30, 20, 40, 0x80FF8080u);
        mDevice->SetTexture(0, a);  // a repeat changes nothing
        Quad(50, 10, 33, 0xC080FF40u);
        mDevice->SetTexture(0, b);
        Draw(D3DPT_TRIANGLEFAN, 3,
             {Vertex(100, 40, 0xFFFFFFFFu, 0.5f, 0.5f), Vertex(80, 10, 0xFF8080FFu, 0, 0),
              Vertex(125, 15, 0xC0FFFFFFu, 1, 0), Vertex(130, 70, 0xFFFF00FFu, 1, 1),
              Vertex(75, 65, 0x80FFFFFFu, 0, 1)});
        mDevice->SetTexture(0, a);
        Draw(D3DPT_TRIANGLELIST, 2,
             {Vertex(140, 10, 0xFFFFFFFFu, 0, 0), Vertex(190, 15, 0xFFFFFFFFu, 1, 0),
              Vertex(150, 60, 0xFF40FF40u, 0, 1), Vertex(160, 50, 0xFFFFFFFFu, 0.2f, 0.1f),
              Vertex(200, 70, 0x90FFFFFFu, 1, 1), Vertex(145, 80, 0xFFFF4040u, 0, 1)});
        DrawRect(140, 150, 148, 156, 0xFFFFFFFFu, 0.5f, 0.5f);  // a part of the texture
        // One texel per pixel over a large area, where such runs are sampled
        // nearest and, when opaque, drawn unblended: at a whole pixel, half a
        // pixel off, mirrored both ways, and stretched; then opaque texels
        // under white, tinted and not quite opaque vertices.
        mDevice->SetTexture(0, big);
        DrawRect(0, 120, 160, 230, 0xFFFFFFFFu, 1.0f, 1.0f);
        DrawRect(40.5f, 125, 200.5f, 235, 0xC0FFFFFFu, 1.0f, 1.0f);
        DrawRect(260, 230, 100, 120, 0xA0FFFFFFu, 1.0f, 1.0f);
        DrawRect(150, 100, 310, 240, 0x80FFFFFFu, 1.0f, 1.0f);
        mDevice->SetTexture(0, bigOpaque);
        DrawRect(10, 60, 170, 170, 0xFFFFFFFFu, 1.0f, 1.0f);
        DrawRect(60, 80, 220, 190, 0xFF80FF80u, 1.0f, 1.0f);
        DrawRect(110, 100, 270, 210, 0xFEFFFFFFu, 1.0f, 1.0f);
        mDevice->SetTexture(0, a);
        mDevice->SetDrawBlend(D3DBLEND_SRCALPHA, D3DBLEND_ONE);
        Quad(20, 30, 50, 0xA0FFFFFFu);
        mDevice->SetDrawBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        Quad(35, 45, 30, 0xA0FFFFFFu);

        mDevice->SetTexture(0, nullptr);
        DrawRect(210, 5, 260, 40, 0x8000FF00u);
        Draw(D3DPT_LINESTRIP, 3,
             {Vertex(210, 50, 0xFFFFFF00u), Vertex(300, 60, 0xFFFF0000u), Vertex(250, 100, 0xFF00FFFFu),
              Vertex(215, 70, 0xFFFFFFFFu)});
        Draw(D3DPT_LINELIST, 2,
             {Vertex(220, 110, 0xFFFF00FFu), Vertex(310, 115, 0xFFFF00FFu), Vertex(230, 120, 0xFF00FF00u),
              Vertex(230, 160, 0xFF00FF00u)});
        Draw(D3DPT_POINTLIST, 3,
             {Vertex(240.5f, 130.5f, 0xFFFFFFFFu), Vertex(250.5f, 131.5f, 0xFFFF0000u),
              Vertex(260.5f, 132.5f, 0xFF0000FFu)});
        mDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        DrawRect(10, 90, 60, 120, 0x40FF0000u);  // drawn opaque
        mDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        DrawRect(40, 100, 90, 130, 0x400000FFu);
        EXPECT_TRUE(mDevice->ReadBackBuffer(kWidth, kHeight, &frames[0]));

        mDevice->SetTexture(0, a);
        Quad(100, 90, 40, 0xFFFFFFFFu);
        Paint(a, 4242);  // the quad above keeps the old pixels
        mDevice->SetTexture(0, a);
        Quad(120, 100, 40, 0xFFFFFFFFu);

        // Another bundle of half the scale draws over the last quad, as the
        // display object's direct GL drawing does.
        EmulatedGLContext other(mWindow);
        other.SetViewport(0, 0, kWidth, kHeight);
        other.SetOrtho(0, kWidth * 2, kHeight * 2, 0, -1, 1);
        EXPECT_TRUE(other.MakeCurrent());
        glDisable(GL_TEXTURE_RECTANGLE_ARB);
        glColor4ub(255, 255, 0, 255);
        glBegin(GL_QUADS);
        glVertex2f(260, 220);
        glVertex2f(300, 220);
        glVertex2f(300, 260);
        glVertex2f(260, 260);
        glEnd();
        glEnable(GL_TEXTURE_RECTANGLE_ARB);
        Quad(170, 90, 40, 0xFFFFFFFFu);  // back on the device's own bundle
        EmulatedGLContext* own = mDevice->GetContext();
        own->SetOrtho(0, kWidth / 2, kHeight / 2, 0, -5000, 5000);
        Quad(10, 10, 20, 0xFFFFFFFFu);  // at twice the size
        own->SetOrtho(0, kWidth, kHeight, 0, -5000, 5000);
        mDevice->SetTexture(0, c);
        Quad(220, 170, 40, 0xFFFFFFFFu);
        c->Release();  // its texture goes; its quad was asked for before
        mDevice->SetTexture(0, nullptr);
        DrawRect(0, 200, 320, 240, 0x60FFFFFFu);
        EXPECT_TRUE(mDevice->ReadBackBuffer(kWidth, kHeight, &frames[1]));
        mDevice->SetQueueing(true);
        return frames;
    }

    std::vector<std::unique_ptr<DIRECTDRAWSURFACE3>> mTextures;
};

// Every surface gets a texture of its own while one lives.
struct OwnTexturesOnly {
    OwnTexturesOnly() { TextureAtlas::SetEnabled(false); }
    ~OwnTexturesOnly() { TextureAtlas::SetEnabled(true); }
    OwnTexturesOnly(const OwnTexturesOnly&) = delete;
    OwnTexturesOnly& operator=(const OwnTexturesOnly&) = delete;
};

GLint BoundWrapMode(GLenum which)
{
    GLint mode = 0;
    glGetTexParameteriv(GL_TEXTURE_RECTANGLE_ARB, which, &mode);
    return mode;
}

TEST_F(RenderDeviceTest, WrapModesSetATextureOfItsOwnButLeaveASharedPageAlone)
{
    // Its images keep to their own texels through their borders, whatever
    // the page's mode; a clamp mixing in the border colour would only slow
    // the sampling of every image in it.
    mDevice->SetTexture(0, MakeTexture(8, 8));
    mDevice->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    mDevice->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    EXPECT_EQ(BoundWrapMode(GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(BoundWrapMode(GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);

    const OwnTexturesOnly only;
    mDevice->SetTexture(0, MakeTexture(8, 8));
    mDevice->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    mDevice->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    EXPECT_EQ(BoundWrapMode(GL_TEXTURE_WRAP_S), GL_CLAMP);
    EXPECT_EQ(BoundWrapMode(GL_TEXTURE_WRAP_T), GL_CLAMP);
    // A rectangle texture refuses to repeat, and a value not in the table
    // does nothing: the clamp stays.
    mDevice->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    mDevice->SetTextureStageState(0, D3DTSS_ADDRESSV, 4);
    EXPECT_EQ(BoundWrapMode(GL_TEXTURE_WRAP_S), GL_CLAMP);
    EXPECT_EQ(BoundWrapMode(GL_TEXTURE_WRAP_T), GL_CLAMP);
}

size_t CountDiffering(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, size_t* first)
{
    size_t differing = 0;
    for (size_t p = 0; p < a.size() && p < b.size(); ++p)
        if (a[p] != b[p] && differing++ == 0)
            *first = p;
    return differing;
}

TEST_F(QueuedDrawingTest, ImagesInASharedTextureDrawAsInTexturesOfTheirOwn)
{
    // The scene's small images sit side by side in one page: magnified,
    // mirrored and filtered at their edges, none may show its neighbour or
    // lose its own edge texels.
    std::vector<std::vector<uint32_t>> own;
    {
        const OwnTexturesOnly only;
        own = DrawScene(true);
    }
    const std::vector<std::vector<uint32_t>> shared = DrawScene(true);
    ASSERT_EQ(own.size(), shared.size());
    for (size_t i = 0; i < own.size(); ++i) {
        size_t first = 0;
        EXPECT_EQ(CountDiffering(own[i], shared[i], &first), 0u)
            << "read-back " << i << ", first at (" << first % kWidth << ", " << first / kWidth << ")";
    }
}

TEST_F(QueuedDrawingTest, QueuedFrameEqualsTheFrameDrawnOneCallAtATime)
{
    const std::vector<std::vector<uint32_t>> alone = DrawScene(false);
    const std::vector<std::vector<uint32_t>> queued = DrawScene(true);
    ASSERT_EQ(alone.size(), queued.size());
    for (size_t i = 0; i < alone.size(); ++i) {
        ASSERT_EQ(alone[i].size(), static_cast<size_t>(kWidth * kHeight));
        size_t first = 0;
        EXPECT_EQ(CountDiffering(alone[i], queued[i], &first), 0u)
            << "read-back " << i << ", first at (" << first % kWidth << ", " << first / kWidth << ")";
    }
    // The scene is not empty: the things the flushes guard are on it.
    EXPECT_NE(alone[1][static_cast<size_t>(20 * kWidth + 20)], 0xFF102030u);
}

TEST_F(QueuedDrawingTest, APictureScaledIntoTheWindowIsFilteredEvenWhereItsTexelsFallOnPixels)
{
    // Opaque texels one to a unit and on unit centres: drawn at its own
    // size a pixel would take its texel unfiltered, but at twice the size
    // half the pixels fall between texels. Opaque texels may still be drawn
    // unblended where the filter reads nothing else.
    EmulatedGLContext* own = mDevice->GetContext();
    own->SetOrtho(0, kWidth / 2, kHeight / 2, 0, -5000, 5000);
    std::vector<uint32_t> frames[2];
    for (int queueing = 0; queueing < 2; ++queueing) {
        mTextures.clear();
        mDevice->SetQueueing(queueing != 0);
        DIRECTDRAWSURFACE3* picture = Texture(0, 160, 120);
        mDevice->SetTexture(0, picture);
        DrawRect(0, 0, 160, 120, 0xFFFFFFFFu, 1.0f, 1.0f);
        ASSERT_TRUE(mDevice->ReadBackBuffer(kWidth, kHeight, &frames[queueing]));
    }
    mDevice->SetQueueing(true);
    own->SetOrtho(0, kWidth, kHeight, 0, -5000, 5000);
    size_t first = 0;
    EXPECT_EQ(CountDiffering(frames[0], frames[1], &first), 0u)
        << "first at (" << first % kWidth << ", " << first / kWidth << ")";
}

TEST_F(QueuedDrawingTest, AFrameOfVeryManyDrawsIsDrawnToItsEndAtItsSwap)
{
    // On a GL that rasterises on the processor every change of state a frame
    // makes is held until the frame is drawn: a frame of over 600 draws is
    // not left in flight beside the next one. Its quads are tiny, so that
    // drawing it stays far inside the swap's patience on a busy machine.
    if (!IsSoftwareRasterizer(CurrentGLRenderer()))
        GTEST_SKIP() << "the GL draws on a graphics card";
    DIRECTDRAWSURFACE3* texture = Texture(3);
    mDevice->SetTexture(0, texture);
    for (int i = 0; i < 301; ++i) {
        mDevice->SetDrawBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        Quad(static_cast<float>(i % 300), 20, 2, 0xFFFFFFFFu);
        mDevice->SetDrawBlend(D3DBLEND_SRCALPHA, D3DBLEND_ONE);
        Quad(static_cast<float>(i % 300), 60, 2, 0xFFFFFFFFu);
    }
    mDevice->GetContext()->SwapBuffers();
    EXPECT_FALSE(EmulatedGLContext::LastFrameMayBeDrawing());
}

struct RunCase {
    const char* name;
    const char* textures;  // one letter per quad, 'A' one texel per pixel; '+' switches to additive blending
    uint64_t    draws;
    uint64_t    binds;
    bool        shared;  // the small images share a page
};
const RunCase kRunCases[] = {
    {"QuadsOfOneTextureAreOneDraw", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 1, 1, true},
    {"AlternatingTexturesOfTheirOwnDrawEachQuad", "abababab", 8, 8, false},
    {"AlternatingImagesOfOnePageAreOneDraw", "abababab", 1, 1, true},
    {"ABlendChangeSplitsTheRun", "aaaa+aaaa", 2, 1, true},
    {"SmallOneToOneQuadsStayInTheRun", "aAaAaAaA", 1, 1, true},
};

class QueuedRunTest : public QueuedDrawingTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(QueuedRunTest, GoesToTheDriverAsFewDrawsAsTheStateAllows)
{
    const RunCase& c = GetParam();
    std::unique_ptr<OwnTexturesOnly> only;
    if (!c.shared)
        only = std::make_unique<OwnTexturesOnly>();
    DIRECTDRAWSURFACE3* textures[2] = {Texture(1), Texture(2)};
    mDevice->SetDrawBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    for (DIRECTDRAWSURFACE3* texture : textures)
        mDevice->SetTexture(0, texture);  // loads the pixels
    mDevice->SetTexture(0, nullptr);
    IDirect3DDevice8::FlushQueuedDraws();
    const GLWorkCounts before = IDirect3DDevice8::GetWorkCounts();
    float x = 0;
    for (const char* t = c.textures; *t != 0; ++t) {
        if (*t == '+') {
            mDevice->SetDrawBlend(D3DBLEND_SRCALPHA, D3DBLEND_ONE);
            continue;
        }
        if (*t == 'A') {
            mDevice->SetTexture(0, textures[0]);
            DrawRect(x, 30, x + 16, 42, 0xFFFFFFFFu, 1.0f, 1.0f);
        } else {
            mDevice->SetTexture(0, textures[*t - 'a']);
            Quad(x, 10, 5, 0xFFFFFFFFu);
        }
        x += 17;
    }
    IDirect3DDevice8::FlushQueuedDraws();
    const GLWorkCounts& after = IDirect3DDevice8::GetWorkCounts();
    EXPECT_EQ(after.mDrawCalls - before.mDrawCalls, c.draws);
    EXPECT_EQ(after.mTextureBinds - before.mTextureBinds, c.binds);
    EXPECT_EQ(after.mUploads, before.mUploads) << "unchanged pixels were loaded again";
}

INSTANTIATE_TEST_SUITE_P(Device, QueuedRunTest, ::testing::ValuesIn(kRunCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(RenderDeviceTest, ResetWithoutGLFails)
{
    mHost.mFailGL = true;
    D3DPRESENT_PARAMETERS params;
    params.hDeviceWindow = mWindow;
    params.Windowed = 1;
    EXPECT_EQ(mDevice->Reset(&params), -1);
}

} // namespace
