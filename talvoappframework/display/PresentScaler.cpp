#include "talvoappframework/display/PresentScaler.h"

#include "talvoappframework/display/PresentScalerRows.h"

#include <cstddef>

namespace Talvo {

PresentScaler::PresentScaler() = default;

PresentScaler::~PresentScaler() = default;

// The taps are those of the images' filtered stretch of the whole frame,
// worked out by the same expressions so that they round the same way:
// samples spread from the first texel to the last, weights of 257 across
// and 256 down.
void PresentScaler::MakeTaps(int width, int height, int destWidth, int destHeight)
{
    mWidth = width;
    mHeight = height;
    mDestWidth = destWidth;
    mDestHeight = destHeight;

    const double stepX = destWidth == 1 ? static_cast<double>(width) / destWidth
                                        : (width - 1.0) / (destWidth - 1);
    mColumnFirst.resize(static_cast<size_t>(destWidth));
    mColumnWeights.resize(static_cast<size_t>(destWidth) * 4);
    for (int k = 0; k < destWidth; ++k) {
        const double pos = k * stepX;
        int p = static_cast<int>(pos);
        int w0 = static_cast<int>((1.0 - (pos - p)) * 257.0);
        p = p < 0 ? 0 : (p >= width ? width - 1 : p);
        // The last texel's own weight is all of it; it is read as the
        // second of a pair so that every pair lies inside the row (a
        // one-pixel row is doubled for that).
        if (p + 1 >= width) {
            w0 = 0;
            p = width >= 2 ? p - 1 : 0;
        }
        mColumnFirst[static_cast<size_t>(k)] = p;
        for (int c = 0; c < 4; ++c)
            mColumnWeights[static_cast<size_t>(k) * 4 + c] = static_cast<uint16_t>(w0);
    }

    const double stepY = destHeight == 1 ? static_cast<double>(height) / destHeight
                                         : (height - 1.0) / (destHeight - 1);
    mLineFirst.resize(static_cast<size_t>(destHeight));
    mLineSecond.resize(static_cast<size_t>(destHeight));
    mLineWeight.resize(static_cast<size_t>(destHeight));
    for (int k = 0; k < destHeight; ++k) {
        const double pos = k * stepY;
        int p = static_cast<int>(pos);
        const int w0 = static_cast<int>((1.0 - (pos - p)) * 256.0);
        p = p < 0 ? 0 : (p >= height ? height - 1 : p);
        mLineFirst[static_cast<size_t>(k)] = p;
        mLineSecond[static_cast<size_t>(k)] = p >= height - 1 ? p : p + 1;
        mLineWeight[static_cast<size_t>(k)] = static_cast<uint16_t>(w0);
    }

    for (auto& mixed : mMixed)
        mixed.resize(static_cast<size_t>(destWidth) * 4);
}

const uint16_t* PresentScaler::MixedRow(const uint32_t* pixels, int pitch, int r)
{
    for (int b = 0; b < 2; ++b)
        if (mMixedRow[b] == r)
            return mMixed[b].data();
    // Rows are asked for in rising order: the lower one goes.
    const int b = mMixedRow[0] < mMixedRow[1] ? 0 : 1;
    const uint32_t* row = pixels + static_cast<ptrdiff_t>(r) * pitch;
    int texels = mWidth;
    if (texels < 2) {
        mNarrow[0] = mNarrow[1] = row[0];
        row = mNarrow;
        texels = 2;
    }
    PresentRows::MixColumns(mMixed[b].data(), row, texels, mColumnFirst.data(), mColumnWeights.data(), mDestWidth);
    mMixedRow[b] = r;
    return mMixed[b].data();
}

const uint32_t* PresentScaler::Scale(const uint32_t* pixels, int pitch, int width, int height, int destWidth,
                                     int destHeight, int firstRow, int rowCount)
{
    // Enlargements only: a smaller picture would skip texels.
    if (pixels == nullptr || width <= 0 || height <= 0 || pitch < width || destWidth < width || destHeight < height)
        return nullptr;
    if (firstRow < 0 || rowCount <= 0 || rowCount > destHeight - firstRow)
        return nullptr;
    if (width != mWidth || height != mHeight || destWidth != mDestWidth || destHeight != mDestHeight) {
        MakeTaps(width, height, destWidth, destHeight);
        mMixedRow[0] = mMixedRow[1] = -1;
    }
    // A frame's pixels are new at its first band; the rows held carry over
    // only to the band right after the last (never to a first band).
    if (firstRow != mNextRow || pixels != mMixedFrom)
        mMixedRow[0] = mMixedRow[1] = -1;
    mMixedFrom = pixels;
    mNextRow = firstRow + rowCount;
    const size_t words = static_cast<size_t>(destWidth) * static_cast<size_t>(rowCount);
    if (mScaled.size() < words)
        mScaled.resize(words);
    for (int k = 0; k < rowCount; ++k) {
        const auto line = static_cast<size_t>(firstRow + k);
        const uint16_t* upper = MixedRow(pixels, pitch, mLineFirst[line]);
        const uint16_t* lower = MixedRow(pixels, pitch, mLineSecond[line]);
        PresentRows::MixLines(mScaled.data() + static_cast<size_t>(k) * static_cast<size_t>(destWidth), upper,
                              lower, mLineWeight[line], destWidth);
    }
    return mScaled.data();
}

} // namespace Talvo
