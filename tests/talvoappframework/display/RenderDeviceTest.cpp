#include "talvoappframework/display/D3DTLVertex.h"
#include "talvoappframework/platform/DIRECTDRAW2.h"
#include "talvoappframework/platform/DIRECTDRAWSURFACE3.h"
#include "talvoappframework/platform/HostWindow.h"
#include "talvoappframework/platform/IDirect3DDevice8.h"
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

    DIRECTDRAWSURFACE3* MakeTexture(uint32_t width, uint32_t height)
    {
        DDSURFACEDESC desc;
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.dwWidth = width;
        desc.dwHeight = height;
        desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
        DIRECTDRAWSURFACE3* surface = nullptr;
        EXPECT_EQ(mDirectDraw->CreateSurface(&desc, &surface, nullptr), DD_OK);
        mSurface.reset(surface);
        return surface;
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

TEST_F(RenderDeviceTest, ResetWithoutGLFails)
{
    mHost.mFailGL = true;
    D3DPRESENT_PARAMETERS params;
    params.hDeviceWindow = mWindow;
    params.Windowed = 1;
    EXPECT_EQ(mDevice->Reset(&params), -1);
}

} // namespace
