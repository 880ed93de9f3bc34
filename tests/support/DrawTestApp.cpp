/*
 * Makes the application object and the pixel buffers that drawing tests work on. The sprite and
 * noise makers run a private generator from the caller's seed, so equal arguments give equal
 * pixels on every run. Buffers are row by row from the top, one ARGB word a pixel, and SetPixels
 * hands them to an image.
 */
#include "tests/support/DrawTestApp.h"

#include "talvoappframework/display/DDInterface.h"
#include "talvoappframework/graphics/MemoryImage.h"
#include "tests/support/MemoryDisplay.h"

#include <cmath>

namespace TalvoTest {

namespace {

// A small xorshift: fixtures must not depend on the library's generators.
uint32_t NextRandom(uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

} // namespace

DrawTestApp::DrawTestApp()
{
    TalvoTest::GiveMemoryDisplay(*this);
}

std::vector<uint32_t> SolidPixels(int width, int height, uint32_t value)
{
    return std::vector<uint32_t>(static_cast<size_t>(width) * static_cast<size_t>(height), value);
}

std::vector<uint32_t> SpritePixels(int width, int height, uint32_t seed)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    // Xorshift never leaves a state of 0, so the lowest bit is forced on; seeds 4 and 5 therefore
    // give the same colours.
    uint32_t state = seed | 1;
    const double cx = (width - 1) / 2.0;
    const double cy = (height - 1) / 2.0;
    const double radius = std::min(width, height) * 0.45;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double dist = std::hypot(x - cx, y - cy);
            uint32_t alpha;
            // Alpha falls to 0 over the last two pixels of the radius. For a 32 × 32 sprite the
            // radius is 14.4, so a distance of 13.4 gives 255 × 1.0 / 2, cut to 127.
            if (dist >= radius)
                alpha = 0;
            else if (dist >= radius - 2.0)
                alpha = static_cast<uint32_t>(255.0 * (radius - dist) / 2.0);
            else
                alpha = 255;
            // Drawn for transparent pixels too, which keeps one generator step per pixel whatever
            // its alpha.
            const uint32_t rgb = NextRandom(state) & 0x00FFFFFF;
            pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                (alpha << 24) | rgb;
        }
    }
    return pixels;
}

std::vector<uint32_t> NoisePixels(int width, int height, uint32_t seed)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    uint32_t state = seed | 1;
    for (uint32_t& p : pixels)
        p = NextRandom(state);
    return pixels;
}

void SetPixels(Talvo::MemoryImage& image, const std::vector<uint32_t>& pixels, int width, int height)
{
    image.SetBits(pixels.data(), width, height, true);
}

} // namespace TalvoTest
