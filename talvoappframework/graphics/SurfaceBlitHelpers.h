// What the surface image's blit, stretch, draw and rotation files share:
// reading a source's native words, the saturating-add table and the
// rectangle check of the blits that do not clip. Only DDImage*.cpp include
// it.
#pragma once
#include "talvoappframework/graphics/MemoryImage.h"
#include "talvoappframework/core/TRect.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Talvo {
namespace SurfaceBlitHelpers {

/// The pixel words of a source: one per pixel, or a 256-word table read
/// through the index bytes of a palettised source.
struct SourceWords {
    const uint32_t*      mWords;
    const unsigned char* mIndices;  // null for one word per pixel

    uint32_t At(size_t i) const { return mIndices != nullptr ? mWords[mIndices[i]] : mWords[i]; }
};

/// The source's premultiplied words in the display's format.
inline SourceWords NativeWords(MemoryImage* src, NativeDisplay* display)
{
    const uint32_t* native = src->GetNativeAlphaData(display);
    return SourceWords{native, src->mColorTable != nullptr ? src->mColorIndices : nullptr};
}

/// The display's saturating-add table when it has been made (by the
/// display's Init), else the same values from here: entry i is min(i, 255).
/// A display that was never set up has an empty table, which adding must
/// not read past.
inline const int* AddClampTable(const std::vector<int>& table)
{
    static const std::vector<int> fallback = [] {
        std::vector<int> t(511);
        for (int i = 0; i < 511; ++i)
            t[static_cast<size_t>(i)] = std::min(i, 255);
        return t;
    }();
    return table.size() >= 511 ? table.data() : fallback.data();
}

/// The source rectangle lies in the source and the drawn area at (x, y) in
/// the destination. The surface blits that do not clip check this first,
/// so a call that breaks it draws nothing rather than reading or writing
/// outside.
inline bool RectsInside(const MemoryImage& src, const MemoryImage& dest, int x, int y, const TRect<int>& srcRect)
{
    if (srcRect.mWidth <= 0 || srcRect.mHeight <= 0)
        return false;
    const auto inside = [](int pos, int size, int limit) {
        return pos >= 0 && size <= limit && pos <= limit - size;
    };
    return inside(srcRect.mX, srcRect.mWidth, src.mWidth) && inside(srcRect.mY, srcRect.mHeight, src.mHeight) &&
           inside(x, srcRect.mWidth, dest.mWidth) && inside(y, srcRect.mHeight, dest.mHeight);
}

/// Walks a source's run-length table over height rows of width pixels:
/// calls run(d, s, n) for each run of n pixels starting at source index s,
/// d its first destination pixel; Step is +1, or -1 for a mirrored draw.
/// A run is cut at the row's end, and a damaged entry of 0 counts as 1 so
/// that it cannot stall the walk.
template <int Step, typename Run>
void WalkRuns(uint32_t* destRow, ptrdiff_t pitch, size_t first, int srcWidth, int width, int height,
              const unsigned char* runs, Run run)
{
    for (int row = 0; row < height; ++row, destRow += pitch, first += static_cast<size_t>(srcWidth)) {
        uint32_t* d = destRow;
        size_t s = first;
        int left = width;
        while (left > 0) {
            int n = runs[s];
            if (n > left)
                n = left;
            if (n <= 0)
                n = 1;
            run(d, s, n);
            d += n * Step;
            s += static_cast<size_t>(n);
            left -= n;
        }
    }
}

} // namespace SurfaceBlitHelpers
} // namespace Talvo
