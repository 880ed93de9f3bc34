#include "talvoappframework/display/PresentScaler.h"

#include "talvoappframework/core/Color.h"
#include "talvoappframework/core/TRect.h"
#include "talvoappframework/graphics/MemoryImage.h"

#include <cstddef>

namespace Talvo {

PresentScaler::PresentScaler(TalvoAppBase* app) : mApp(app) {}

PresentScaler::~PresentScaler() = default;

const uint32_t* PresentScaler::Scale(const uint32_t* pixels, int pitch, int width, int height, int destWidth,
                                     int destHeight)
{
    // Enlargements only: see below.
    if (pixels == nullptr || width <= 0 || height <= 0 || pitch < width || destWidth < width || destHeight < height)
        return nullptr;
    if (mFrame == nullptr) {
        mFrame = std::make_unique<MemoryImage>(mApp);
        mScaled = std::make_unique<MemoryImage>(mApp);
    }
    if (mFrame->mWidth != width || mFrame->mHeight != height)
        mFrame->Create(width, height);
    uint32_t* opaque = mFrame->GetBits();
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = pixels + static_cast<ptrdiff_t>(y) * pitch;
        uint32_t* out = opaque + static_cast<ptrdiff_t>(y) * width;
        for (int x = 0; x < width; ++x)
            out[x] = row[x] | 0xFF000000u;
    }
    mFrame->BitsChanged();

    // Every output pixel is written whole: an opaque enlargement's sums
    // reach full alpha, which leaves nothing of what was there before.
    if (mScaled->mWidth != destWidth || mScaled->mHeight != destHeight)
        mScaled->Create(destWidth, destHeight);
    const TRect<int> all(0, 0, destWidth, destHeight);
    mScaled->StretchBlt(mFrame.get(), all, TRect<int>(0, 0, width, height), all, Color::White, 0, false);

    // Laid over its destination at full alpha, the stretch gives each
    // channel (C × 255) >> 8, one step below C for every C above 0: the step
    // is put back, or a present would darken the frame. (A C of 1 stays 0.)
    uint32_t* bits = mScaled->GetBits();
    const size_t count = static_cast<size_t>(destWidth) * static_cast<size_t>(destHeight);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t w = bits[i];
        const uint32_t nonZero = (((w & 0x7F7F7F7Fu) + 0x7F7F7F7Fu) | w) & 0x00808080u;
        bits[i] = w + (nonZero >> 7);
    }
    return bits;
}

} // namespace Talvo
