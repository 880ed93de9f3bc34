/*
 * Opens a window around each display test and reads back what GL drew in it. SetUp installs the
 * fake host before the window is made, and TearDown removes it only after the window is disposed
 * of, so the fake is in place for the window's whole life. Both pixel readers turn GL's bottom-up
 * RGBA bytes into ARGB words counted from the top row, a form SameColor can compare.
 */
#include "tests/support/DisplayFixture.h"

#include "talvoappframework/platform/DIRECTDRAW2.h"
#include "talvoappframework/platform/EventShell.h"
#include "talvoappframework/platform/IDirect3DDevice8.h"
#include "talvoappframework/platform/WindowShell.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

namespace TalvoTest {

namespace {

int32_t IgnoreProc(Talvo::HWND, uint32_t, uint32_t, int32_t)
{
    return 0;
}

} // namespace

void DisplayFixture::SetUp()
{
    Talvo::EventShell::Get().Reset();
    Talvo::DisplayHost::Set(&mHost);
    ASSERT_EQ(Talvo::MacCreateWindow(0, 0, kWidth, kHeight, "Display", IgnoreProc, nullptr, &mWindow), 1)
        << Talvo::GetHostError();
}

void DisplayFixture::TearDown()
{
    Talvo::DIRECTDRAW2::RestoreDisplayMode();
    // A fatal failure in SetUp skips the test body but not TearDown, so the window may never have
    // been made.
    if (mWindow != nullptr)
        Talvo::DisposeWindow(mWindow);
    Talvo::DisplayHost::Set(nullptr);
    Talvo::EventShell::Get().Reset();
}

uint32_t DisplayFixture::ReadPixel(int x, int y, bool front) const
{
    int drawableWidth = 0;
    int drawableHeight = 0;
    // Asks a plain SDL host rather than mHost, so a drawable size faked in mHost does not move the
    // row that is read.
    Talvo::SdlDisplayHost().GetDrawableSize(mWindow, &drawableWidth, &drawableHeight);
    Talvo::IDirect3DDevice8::FlushQueuedDraws();  // a read-back sees what was drawn
    glFinish();
    glReadBuffer(front ? GL_FRONT : GL_BACK);
    uint8_t rgba[4] = {0, 0, 0, 0};
    // GL counts rows from the bottom: in a drawable 240 high, y = 0 reads row 239.
    glReadPixels(x, drawableHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return (static_cast<uint32_t>(rgba[3]) << 24) | (static_cast<uint32_t>(rgba[0]) << 16) |
           (static_cast<uint32_t>(rgba[1]) << 8) | rgba[2];
}

std::vector<uint32_t> ReadWindowPixels(int width, int height)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    glFinish();
    glReadBuffer(GL_FRONT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The source row is flipped while the target row is not: with height 240, output row 0
            // comes from GL row 239. Alpha is then forced to 0xFF, whatever the buffer holds.
            const uint8_t* p = &rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
            pixels[static_cast<size_t>(y) * width + x] = 0xFF000000u | (static_cast<uint32_t>(p[0]) << 16) |
                                                         (static_cast<uint32_t>(p[1]) << 8) | p[2];
        }
    }
    return pixels;
}

::testing::AssertionResult SameColor(uint32_t expected, uint32_t actual, int tolerance)
{
    // Alpha is not compared: the window's buffer may have no alpha channel.
    for (int shift = 0; shift < 24; shift += 8) {
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        // With a tolerance of 1, channels 0x80 and 0x81 match, while 0x80 and 0x82 fail.
        if (std::abs(e - a) > tolerance) {
            char text[64];
            std::snprintf(text, sizeof(text), "expected %08X, got %08X", expected, actual);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace TalvoTest
