#pragma once
#include "talvoappframework/app/TalvoAppBase.h"  // base class

#include <cstdint>
#include <vector>

namespace Talvo {
class MemoryImage;
}

namespace TalvoTest {

/// An application object with a display that reports the 32-bit format, so
/// memory images can be made without a window. One at a time: it becomes
/// gTalvoAppBase.
class DrawTestApp : public Talvo::TalvoAppBase {
public:
    DrawTestApp();
};

/// Width × height pixels of one value.
std::vector<uint32_t> SolidPixels(int width, int height, uint32_t value);

/// A sprite like the game's: a transparent margin, a soft (partly
/// transparent) rim and an opaque body, with colours from a fixed seed.
std::vector<uint32_t> SpritePixels(int width, int height, uint32_t seed);

/// Random pixels of every alpha, from a fixed seed.
std::vector<uint32_t> NoisePixels(int width, int height, uint32_t seed);

/// Sets the image's pixels and brings its transparency flags up to date.
void SetPixels(Talvo::MemoryImage& image, const std::vector<uint32_t>& pixels, int width, int height);

} // namespace TalvoTest
