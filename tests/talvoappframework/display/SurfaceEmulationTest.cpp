/*
 * Checks how the DirectDraw-style surfaces behave when their pixels live in memory and OpenGL
 * shows them. The tests get surfaces from one display object, write pixels through Lock or
 * GetPixels, move them with Blt, and read the outcome from memory, the window or GL state. Writing
 * only marks a surface as changed; a later blit or bind loads its pixels into a texture, and the
 * upload counts follow that. Creating and releasing have an order too: releases without a current
 * GL context take effect on textures once the context is current again.
 */
#include "talvoappframework/platform/DIRECTDRAW2.h"
#include "talvoappframework/platform/DIRECTDRAWSURFACE3.h"
#include "talvoappframework/platform/EmulatedGLContext.h"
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

// Owns the display object and the surfaces a test asks for, so tests work with plain pointers that
// stay valid until TearDown. Releasing a surface frees its resources but not the object, which is
// why tests may still query one afterwards.
class SurfaceEmulationTest : public DisplayFixture {
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        mDirectDraw = std::make_unique<DIRECTDRAW2>(mWindow);
    }
    // Runs SetUp backwards: surfaces go before the display object that created them, and both go
    // before the base fixture takes down what they were built on.
    void TearDown() override
    {
        mSurfaces.clear();
        mDirectDraw.reset();
        DisplayFixture::TearDown();
    }

    DIRECTDRAWSURFACE3* MakePrimary(int32_t* result = nullptr)
    {
        DDSURFACEDESC desc;
        desc.dwFlags = DDSD_CAPS;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        // The window travels in the descriptor's surface pointer, and no size is given because a
        // primary takes its size from its target.
        desc.lpSurface = mWindow;
        return Keep(desc, result);
    }
    // A width and height of 0 are passed on as they are; the surface then gets the window's size.
    DIRECTDRAWSURFACE3* MakePlain(uint32_t width, uint32_t height, int32_t* result = nullptr)
    {
        DDSURFACEDESC desc;
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.dwWidth = width;
        desc.dwHeight = height;
        desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        return Keep(desc, result);
    }
    // Creates a surface and takes ownership of it, handing back a borrowed pointer. Callers that
    // expect failure pass result to see the exact code; on any code but DD_OK they get null.
    DIRECTDRAWSURFACE3* Keep(DDSURFACEDESC& desc, int32_t* result)
    {
        DIRECTDRAWSURFACE3* surface = nullptr;
        const int32_t code = mDirectDraw->CreateSurface(&desc, &surface, nullptr);
        if (result != nullptr)
            *result = code;
        // Stored before the code is checked, so whatever object came back is owned even on
        // failure. A null entry does no harm, since unique_ptr skips it on deletion.
        mSurfaces.emplace_back(surface);
        return code == DD_OK ? surface : nullptr;
    }
    // Writes through Lock and Unlock rather than GetPixels, because the unlock is what marks the
    // pixels for loading at the next blit.
    static void FillPixels(DIRECTDRAWSURFACE3* surface, uint32_t color)
    {
        DDSURFACEDESC desc;
        surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
        uint32_t* bits = static_cast<uint32_t*>(desc.lpSurface);
        // Walks the pixels as one run without using lPitch, which holds only while rows have no
        // padding: 16 pixels must give a pitch of 64 bytes.
        for (uint32_t i = 0; i < desc.dwWidth * desc.dwHeight; ++i)
            bits[i] = color;
        surface->Unlock(nullptr);
    }

    std::unique_ptr<DIRECTDRAW2>                     mDirectDraw;
    // Declared after mDirectDraw, so even without TearDown the surfaces would be destroyed first.
    std::vector<std::unique_ptr<DIRECTDRAWSURFACE3>> mSurfaces;
};

TEST_F(SurfaceEmulationTest, EverySurfaceReportsThe32BitFormat)
{
    DDSURFACEDESC desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.dwWidth = 16;
    desc.dwHeight = 8;
    // Asks for a 16-bit format on purpose: the surface must ignore it and report 32 bits with
    // 8-bit channel masks.
    desc.ddpfPixelFormat.dwRGBBitCount = 16;
    desc.ddpfPixelFormat.dwRBitMask = 0xF800;
    DIRECTDRAWSURFACE3* surface = Keep(desc, nullptr);
    ASSERT_NE(surface, nullptr);

    DDSURFACEDESC out;
    EXPECT_EQ(surface->GetSurfaceDesc(&out), DD_OK);
    EXPECT_EQ(out.dwFlags, 0x180Eu);
    EXPECT_EQ(out.dwWidth, 16u);
    EXPECT_EQ(out.dwHeight, 8u);
    // 16 pixels of 4 bytes each, where the requested 16-bit format would have given 32.
    EXPECT_EQ(out.lPitch, 64);
    EXPECT_EQ(out.ddpfPixelFormat.dwRGBBitCount, 32u);
    EXPECT_EQ(out.ddpfPixelFormat.dwRGBAlphaBitMask, 0xFF000000u);
    EXPECT_EQ(out.ddpfPixelFormat.dwRBitMask, 0x00FF0000u);
    EXPECT_EQ(out.ddpfPixelFormat.dwGBitMask, 0x0000FF00u);
    EXPECT_EQ(out.ddpfPixelFormat.dwBBitMask, 0x000000FFu);
}

TEST_F(SurfaceEmulationTest, ZeroWidthTakesTheWindowsSize)
{
    DIRECTDRAWSURFACE3* surface = MakePlain(0, 0);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->GetWidth(), static_cast<uint32_t>(kWidth));
    EXPECT_EQ(surface->GetHeight(), static_cast<uint32_t>(kHeight));
}

TEST_F(SurfaceEmulationTest, SurfaceTooLargeForMemoryOrPortFails)
{
    int32_t result = 0;
    // At 4 bytes a pixel this is only 640000 bytes, so it is the extreme width that is put to the
    // test here, not a huge allocation.
    EXPECT_EQ(MakePlain(40000, 4, &result), nullptr);
    EXPECT_EQ(result, DDERR_NOPIXELMEMORY);
}

struct MemoryBlitCase {
    const char* name;
    uint32_t    source;
    uint32_t    dest;
    bool        keyed;
    uint32_t    expected;
};
// The expected bytes fit (s * a + d * (256 - a)) >> 8, with a the source alpha, applied to the
// alpha byte as well. Opaque white over 0 gives 255 * 255 >> 8 = 254, or 0xFE. With a = 128, alpha
// gives (128 * 128 + 255 * 128) >> 8 = 191, or 0xBF, and red gives 255 * 128 >> 8 = 127, or 0x7F.
const MemoryBlitCase kMemoryBlitCases[] = {
    {"OpaqueWhiteOverBlackLeavesATrace", 0xFFFFFFFFu, 0x00000000u, false, 0xFEFEFEFEu},
    {"ZeroAlphaIsSkipped", 0x00FFFFFFu, 0x12345678u, false, 0x12345678u},
    {"HalfAlphaMixesAllFourBytes", 0x80FF0000u, 0xFF0000FFu, false, 0xBF7F007Fu},
    {"KeyColourIsSkippedWithAlpha", 0xFF00FF00u, 0x11111111u, true, 0x11111111u},
};

class MemoryBlitTest : public SurfaceEmulationTest, public ::testing::WithParamInterface<MemoryBlitCase> {};

TEST_P(MemoryBlitTest, BlendsEachByte)
{
    const MemoryBlitCase& c = GetParam();
    DIRECTDRAWSURFACE3* source = MakePlain(2, 2);
    DIRECTDRAWSURFACE3* dest = MakePlain(2, 2);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(dest, nullptr);
    source->GetPixels()[0] = c.source;
    dest->GetPixels()[0] = c.dest;
    DDCOLORKEY key;
    // Low and high are equal because only a single key colour is supported; a real range counts as
    // an unsupported request. The key is set in each case, but the blit heeds it only with
    // DDBLT_KEYSRC.
    key.dwColorSpaceLowValue = key.dwColorSpaceHighValue = 0xFF00FF00u;
    source->SetColorKey(DDCKEY_SRCBLT, &key);
    const DDRECT one{0, 0, 1, 1};
    EXPECT_EQ(dest->Blt(&one, source, &one, DDBLT_WAIT | (c.keyed ? DDBLT_KEYSRC : 0), nullptr), DD_OK);
    EXPECT_EQ(dest->GetPixels()[0], c.expected);
    EXPECT_TRUE(dest->IsChanged());
}

INSTANTIATE_TEST_SUITE_P(Surface, MemoryBlitTest, ::testing::ValuesIn(kMemoryBlitCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(SurfaceEmulationTest, MemoryBlitOutsideEitherSurfaceSkipsThoseRows)
{
    DIRECTDRAWSURFACE3* source = MakePlain(4, 4);
    DIRECTDRAWSURFACE3* dest = MakePlain(4, 4);
    FillPixels(source, 0xFFFFFFFFu);
    // Destination (x, y) takes source (x + 1, y + 1): the last row and
    // column would read past the source, the first ones lie before the destination.
    const DDRECT destRect{-1, -1, 7, 7};
    const DDRECT sourceRect{0, 0, 8, 8};
    EXPECT_EQ(dest->Blt(&destRect, source, &sourceRect, DDBLT_WAIT, nullptr), DD_OK);
    // Pixel (0, 0) takes source (1, 1) and pixel (2, 2) takes source (3, 3), the last one inside
    // the 4 by 4 source. Opaque white arrives as 0xFE bytes, as in the memory blit cases.
    EXPECT_EQ(dest->GetPixels()[0], 0xFEFEFEFEu);
    EXPECT_EQ(dest->GetPixels()[2 * 4 + 2], 0xFEFEFEFEu);
    // Pixel (3, 3) would need source (4, 4), which does not exist, so it keeps the 0 a new surface
    // starts with.
    EXPECT_EQ(dest->GetPixels()[3 * 4 + 3], 0u);
}

TEST_F(SurfaceEmulationTest, BlitOntoPrimaryShowsTheSourceAndPresents)
{
    DIRECTDRAWSURFACE3* primary = MakePrimary();
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(primary->GetWidth(), static_cast<uint32_t>(kWidth));
    DIRECTDRAWSURFACE3* source = MakePlain(8, 8);
    FillPixels(source, 0xFF204080u);
    // Same 8 by 8 size as the source, so nothing is scaled. Pixel (14, 24) lies in the middle of
    // it and (30, 24) to its right, where the window must stay black.
    const DDRECT dest{10, 20, 18, 28};
    EXPECT_EQ(primary->Blt(&dest, source, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_TRUE(SameColor(0xFF204080u, ReadPixel(14, 24, true)));
    EXPECT_TRUE(SameColor(0xFF000000u, ReadPixel(30, 24, true)));
}

TEST_F(SurfaceEmulationTest, PresentedFrameIgnoresItsTopByte)
{
    // Direct-surface draws leave the top byte 0; the window must still show
    // them, whatever the back buffer held before.
    DIRECTDRAWSURFACE3* primary = MakePrimary();
    ASSERT_NE(primary, nullptr);
    DIRECTDRAWSURFACE3* frame = MakePlain(kWidth, kHeight);
    // White first, so that a present which blended by the second frame's zero alpha would leave
    // white behind and be noticed.
    FillPixels(frame, 0xFFFFFFFFu);
    primary->Blt(nullptr, frame, nullptr, DDBLT_WAIT, nullptr);
    FillPixels(frame, 0x00204080u);
    primary->Blt(nullptr, frame, nullptr, DDBLT_WAIT, nullptr);
    EXPECT_TRUE(SameColor(0xFF204080u, ReadPixel(5, 5, true)));
}

// A one-to-one present is copied rather than drawn: every texel must still
// land on its own pixel, and the state the other blits rely on must be
// left as it was.
TEST_F(SurfaceEmulationTest, AnUnscaledPresentShowsEveryPixelAsItIsAndLeavesTheDrawingState)
{
    DIRECTDRAWSURFACE3* primary = MakePrimary();
    DIRECTDRAWSURFACE3* frame = MakePlain(kWidth, kHeight);
    ASSERT_NE(primary, nullptr);
    DDSURFACEDESC desc;
    frame->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
    uint32_t* bits = static_cast<uint32_t*>(desc.lpSurface);
    uint32_t seed = 12345u;
    for (int i = 0; i < kWidth * kHeight; ++i) {
        // A linear congruential step that relies on unsigned wraparound. The low bits of such a
        // generator repeat quickly, so the shift by 8 keeps the upper 24 for the colour;
        // neighbouring pixels then differ and a shifted or mirrored copy shows up.
        seed = seed * 1664525u + 1013904223u;
        bits[i] = 0xFF000000u | (seed >> 8);
    }
    frame->Unlock(nullptr);
    primary->Blt(nullptr, frame, nullptr, DDBLT_WAIT, nullptr);

    // The present must be complete before the front buffer is read, since that is what the window
    // shows.
    glFinish();
    glReadBuffer(GL_FRONT);
    std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // GL returns rows from the bottom up, so surface row 0 is compared with row kHeight -
            // 1 of the read-back.
            const uint8_t* p = &rgba[(static_cast<size_t>(kHeight - 1 - y) * kWidth + x) * 4];
            const uint32_t shown = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
            // The top byte is left out on both sides, because only the colour has to match.
            if (shown != (bits[y * kWidth + x] & 0xFFFFFFu))
                ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);

    // Starts at -1 so that a query which writes nothing cannot pass for framebuffer 0.
    GLint reading = -1;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &reading);
    EXPECT_EQ(reading, 0);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(frame->GetUploadCount(), 1);
    EXPECT_FALSE(frame->IsChanged());
}

TEST_F(SurfaceEmulationTest, PixelsLoadOnceAfterUnlocksAndNotAgainUntilChanged)
{
    DIRECTDRAWSURFACE3* primary = MakePrimary();
    DIRECTDRAWSURFACE3* source = MakePlain(4, 4);
    ASSERT_NE(primary, nullptr);
    FillPixels(source, 0xFFFFFFFFu);
    // Two fills before the first blit must cost one load, which shows that loading waits for use
    // instead of happening at each unlock.
    FillPixels(source, 0xFF00FF00u);
    primary->Blt(nullptr, source, nullptr, DDBLT_WAIT, nullptr);
    EXPECT_EQ(source->GetUploadCount(), 1);
    primary->Blt(nullptr, source, nullptr, DDBLT_WAIT, nullptr);
    EXPECT_EQ(source->GetUploadCount(), 1);
    FillPixels(source, 0xFF0000FFu);
    primary->Blt(nullptr, source, nullptr, DDBLT_WAIT, nullptr);
    EXPECT_EQ(source->GetUploadCount(), 2);
}

TEST_F(SurfaceEmulationTest, WindowedPrimaryHasNoBackBuffer)
{
    DIRECTDRAWSURFACE3* primary = MakePrimary();
    ASSERT_NE(primary, nullptr);
    DIRECTDRAWSURFACE3* attached = nullptr;
    DDSCAPS caps;
    caps.dwCaps = DDSCAPS_BACKBUFFER;
    EXPECT_EQ(primary->GetAttachedSurface(&caps, &attached), DDERR_SURFACENOTATTACHED);
    EXPECT_EQ(attached, nullptr);
}

TEST_F(SurfaceEmulationTest, PrimaryWithoutGLFails)
{
    // Raised only after SetUp has built the display object, so the failure has to be reported by
    // the creation of the primary.
    mHost.mFailGL = true;
    int32_t result = 0;
    EXPECT_EQ(MakePrimary(&result), nullptr);
    EXPECT_EQ(result, E_FAIL);
}

TEST_F(SurfaceEmulationTest, FullScreenPrimaryGetsABackBufferThatFlipPresents)
{
    // The full-screen state is static and shared by all display objects, so the mode is set before
    // the primary is created and restored at the end of the test.
    ASSERT_EQ(mDirectDraw->SetDisplayMode(kWidth, kHeight, 32, 0, 0), DD_OK);
    EXPECT_TRUE(DIRECTDRAW2::GetFullScreenState().mActive);
    DDSURFACEDESC desc;
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.dwBackBufferCount = 1;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    desc.lpSurface = mWindow;
    DIRECTDRAWSURFACE3* primary = Keep(desc, nullptr);
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(primary->GetWidth(), static_cast<uint32_t>(kWidth));  // the picture's size, not the display's

    DIRECTDRAWSURFACE3* back = nullptr;
    DDSCAPS caps;
    ASSERT_EQ(primary->GetAttachedSurface(&caps, &back), DD_OK);
    EXPECT_EQ(back->GetCaps(), DDSCAPS_BACKBUFFER);
    DIRECTDRAWSURFACE3* source = MakePlain(kWidth, kHeight);
    FillPixels(source, 0xFFFF0000u);
    // The picture goes to the back buffer, and the Flip on the primary is what brings it to the
    // window.
    back->Blt(nullptr, source, nullptr, DDBLT_WAIT, nullptr);
    EXPECT_EQ(primary->Flip(nullptr, 0), DD_OK);
    EXPECT_TRUE(SameColor(0xFFFF0000u, ReadPixel(0, 0, true)));

    EXPECT_EQ(DIRECTDRAW2::RestoreDisplayMode(), DD_OK);
    EXPECT_EQ(mHost.mLeaveCount, 1);
    EXPECT_FALSE(DIRECTDRAW2::GetFullScreenState().mActive);
}

TEST_F(SurfaceEmulationTest, FailedDisplayModeStillMarksFullScreen)
{
    mHost.mFailFullScreen = true;
    // The call fails, yet the requested mode is recorded: callers must not take E_FAIL to mean
    // that the state is unchanged.
    EXPECT_EQ(mDirectDraw->SetDisplayMode(800, 600, 16, 0, 0), E_FAIL);
    EXPECT_TRUE(mDirectDraw->IsFullScreen());
    EXPECT_EQ(mDirectDraw->GetBounds().right, 800);
    EXPECT_EQ(mDirectDraw->GetBounds().bottom, 600);
}

TEST_F(SurfaceEmulationTest, RestoreWithoutFullScreenDoesNothing)
{
    EXPECT_EQ(DIRECTDRAW2::RestoreDisplayMode(), DD_OK);
    EXPECT_EQ(mHost.mLeaveCount, 0);
}

TEST_F(SurfaceEmulationTest, MonitorFrequencyFailsWhenUnknown)
{
    // Starts at a value other than the expected 60, so the check proves that the rate was written.
    uint32_t rate = 7;
    EXPECT_EQ(mDirectDraw->GetMonitorFrequency(&rate), DD_OK);
    EXPECT_EQ(rate, 60u);
    mHost.mHasRate = false;
    EXPECT_EQ(mDirectDraw->GetMonitorFrequency(&rate), E_FAIL);
}

TEST_F(SurfaceEmulationTest, ReleasingTwiceIsHarmless)
{
    DIRECTDRAWSURFACE3* primary = MakePrimary();
    ASSERT_NE(primary, nullptr);
    // Release frees the pixels and the texture but leaves the object alive, so a second call and
    // later queries find null pixels and a failing bind.
    primary->Release();
    primary->Release();
    EXPECT_EQ(primary->GetPixels(), nullptr);
    EXPECT_FALSE(primary->BindTexture());
}

TEST_F(SurfaceEmulationTest, TexturesReleasedWithoutTheirContextGoWhenItIsCurrentAgain)
{
    DIRECTDRAWSURFACE3* primary = MakePrimary();
    // Too tall to share a page: the texture is the surface's own.
    DIRECTDRAWSURFACE3* source = MakePlain(4, TextureAtlas::kTallest + 1);
    ASSERT_NE(primary, nullptr);
    FillPixels(source, 0xFF00FF00u);
    primary->Blt(nullptr, source, nullptr, DDBLT_WAIT, nullptr);  // uploads the source
    primary->Blt(nullptr, primary, nullptr, DDBLT_WAIT, nullptr);  // copies the drawable
    // Taken before the release, because a released surface reports the name 0 and the texture
    // could no longer be looked up.
    const GLuint name = source->GetTextureName();
    ASSERT_NE(name, 0u);
    ASSERT_TRUE(glIsTexture(name));

    // No GL context is current on a new thread, as on the loading thread.
    std::thread([&] {
        source->Release();
        primary->Release();
    }).join();
    EXPECT_TRUE(glIsTexture(name)) << "deleted in no context";
    // Making the context current is the step that deletes the textures left waiting by releases
    // elsewhere.
    ASSERT_TRUE(mDirectDraw->GetContext()->MakeCurrent());
    EXPECT_FALSE(glIsTexture(name)) << "forgotten instead of deleted";
}

TEST_F(SurfaceEmulationTest, APageEmptiedWithoutItsContextGoesWhenItIsCurrentAgainButTheLastOneStays)
{
    // Four images of a page's width and the tallest height fill a page; the
    // fifth opens another.
    ASSERT_NE(MakePrimary(), nullptr);
    ASSERT_TRUE(mDirectDraw->GetContext()->MakeCurrent());
    std::vector<DIRECTDRAWSURFACE3*> surfaces;
    for (int i = 0; i < 5; ++i) {
        // The page width less 2 leaves one border texel on each side, so an image fills a whole
        // row and the next must go below it.
        surfaces.push_back(MakePlain(TextureAtlas::kPageWidth - 2, TextureAtlas::kTallest));
        ASSERT_NE(surfaces.back(), nullptr);
        ASSERT_TRUE(surfaces.back()->BindTexture());
    }
    const GLuint first = surfaces[0]->GetTextureName();
    const GLuint second = surfaces[4]->GetTextureName();
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(surfaces[i]->GetTextureName(), first);
    EXPECT_NE(second, first);
    // Each row takes kTallest + 2 texels, so the fourth image starts after three of them plus its
    // own border texel.
    EXPECT_EQ(surfaces[3]->GetTextureTop(), 3 * (TextureAtlas::kTallest + 2) + 1) << "each inside a border";
    EXPECT_EQ(surfaces[3]->GetTextureLeft(), 1);

    std::thread([&] { surfaces[4]->Release(); }).join();
    EXPECT_TRUE(glIsTexture(second)) << "deleted in no context";
    ASSERT_TRUE(mDirectDraw->GetContext()->MakeCurrent());
    EXPECT_FALSE(glIsTexture(second)) << "an empty page beside another was kept";

    // Empties the remaining page the same way. This one is kept for reuse as the context's last,
    // though the surfaces themselves give up their places and report the name 0.
    std::thread([&] {
        for (int i = 0; i < 4; ++i)
            surfaces[i]->Release();
    }).join();
    ASSERT_TRUE(mDirectDraw->GetContext()->MakeCurrent());
    EXPECT_TRUE(glIsTexture(first)) << "the context's last page went";
    EXPECT_EQ(surfaces[0]->GetTextureName(), 0u);
}

TEST_F(SurfaceEmulationTest, GetDCLeavesThePixelsAsTheyAre)
{
    DIRECTDRAWSURFACE3* surface = MakePlain(2, 1);
    surface->GetPixels()[0] = 0xFF112233u;
    GrafPort port;
    EXPECT_EQ(surface->GetDC(&port), DD_OK);
    // The port points straight at the surface's own pixels, not at a copy; a row of 2 pixels takes
    // 8 bytes.
    EXPECT_EQ(port.mBits, surface->GetPixels());
    EXPECT_EQ(port.mRowBytes, 8);
    EXPECT_EQ(surface->GetPixels()[0], 0xFF112233u);
}

TEST_F(SurfaceEmulationTest, UnsupportedRequestsBreakAndCarryOn)
{
    DIRECTDRAWSURFACE3* surface = MakePlain(2, 1);
    DDCOLORKEY range;
    range.dwColorSpaceLowValue = 5;
    range.dwColorSpaceHighValue = 9;
    EXPECT_EQ(surface->SetColorKey(DDCKEY_SRCBLT, &range), DD_OK);
    EXPECT_TRUE(surface->HasColorKey());
    // The range 5 to 9 shrinks to its low value, and the call still succeeds.
    EXPECT_EQ(surface->GetColorKey(), 5u);
    void* palette = nullptr;
    EXPECT_EQ(mDirectDraw->CreatePalette(0, nullptr, &palette, nullptr), E_FAIL);
    // One break for the colour range and one for the palette; unlike the range, the palette
    // request also fails.
    EXPECT_EQ(mHost.mBreakCount, 2);
}

} // namespace
