// Arithmetic the software draws of MemoryImage and the surface draws of
// DDImage share to the bit: the lines' stepping and colour rounding, the
// rotated blits' fixed-point set-up and bilinear sample. What the two paths
// do differently on purpose (the surface fills' floor(C × 255 / 256), the
// software path's destination alpha) stays in each path's own file.
#pragma once
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace Talvo {
namespace DrawHelpers {

/// A real to unsigned 32 bits, truncating; negatives (and NaN) give 0 and
/// values past the range saturate instead of being undefined.
inline uint32_t ToUnsigned(double v)
{
    if (!(v > 0.0))
        return 0;
    if (v >= 4294967295.0)
        return 0xFFFFFFFFu;
    return static_cast<uint32_t>(v);
}

/// The lines' rounding, floor((255 × v + 127) / 256) per channel in place:
/// 255 gives 254. The top byte is left 0 for the caller's alpha.
inline uint32_t LineColour(uint32_t r, uint32_t g, uint32_t b)
{
    return (((r * 0xFF0000 + 0x7F8000) >> 8) & 0xFF0000) | (((g * 0xFF00 + 0x7F80) >> 8) & 0xFF00) |
           (((b * 0xFF + 0x7F) >> 8) & 0xFF);
}

/// Each colour channel of w times inv / 256 (inv at most 256), rounded as
/// the lines round; the top byte comes out 0.
inline uint32_t FadeForLine(uint32_t w, uint32_t inv)
{
    return (((inv * (w & 0xFF0000) + 0x7F8000) >> 8) & 0xFF0000) + (((inv * (w & 0xFF00) + 0x7F80) >> 8) & 0xFF00) +
           (((inv * (w & 0xFF) + 0x7F) >> 8) & 0xFF);
}

namespace Detail {

// One walk of StepLine along its major axis a (x when Flat, else y), the
// minor axis b following; the two orientations share every decision value.
template <bool Flat, typename Plot, typename Outside>
void StepMajor(double a0, double b0, double a1, double b1, bool subPixelError, Plot& plot, const Outside& outside)
{
    const auto put = [&](int a, int b) {
        if constexpr (Flat)
            plot(a, b);
        else
            plot(b, a);
    };
    const auto left = [&](int a, int b) {
        if constexpr (Flat)
            return outside(a, b);
        else
            return outside(b, a);
    };
    double da = a1 - a0;
    double db = b1 - b0;
    if (da < 0) {
        std::swap(a0, a1);
        std::swap(b0, b1);
        da = -da;
        db = -db;
    }
    int step = 1;
    if (db < 0) {
        db = -db;
        step = -1;
    }
    int b = static_cast<int>(b0);
    put(static_cast<int>(a0), b);
    const int twoDb = static_cast<int>(2 * db);
    int err = subPixelError ? static_cast<int>((b0 - static_cast<int>(b0)) * twoDb + static_cast<int>(2 * db - da))
                            : static_cast<int>(2 * db - da);
    const int incStraight = twoDb;
    const int incDiagonal = static_cast<int>(2 * (db - da));
    for (int a = static_cast<int>(a0 + 1.0); a <= a1; ++a) {
        if (err > 0) {
            b += step;
            err += incDiagonal;
            if (left(a, b))
                return;
        } else {
            err += incStraight;
        }
        put(a, b);
    }
}

} // namespace Detail

/// Bresenham-style stepping of the plain lines on real end points. Calls
/// plot(x, y) for every pixel of the walk, the first one included; the
/// caller drops or never sees pixels outside its bits. subPixelError starts
/// the decision value from the start point's fraction (the normal line),
/// else from the whole pixel (the additive one).
template <typename Plot>
void StepLine(double x0, double y0, double x1, double y1, bool subPixelError, Plot plot)
{
    const double minX = std::min(x0, x1);
    const double maxX = std::max(x0, x1);
    const double minY = std::min(y0, y1);
    const double maxY = std::max(y0, y1);
    // A step off the diagonal that leaves the end points' box ends the walk.
    const auto outside = [&](int x, int y) { return minX > x || minY > y || x > maxX || y > maxY; };
    if (std::abs(static_cast<int>(y1 - y0)) < std::abs(static_cast<int>(x1 - x0)))
        Detail::StepMajor<true>(x0, y0, x1, y1, subPixelError, plot, outside);
    else
        Detail::StepMajor<false>(y0, x0, y1, x1, subPixelError, plot, outside);
}

/// The stepping of the antialiased line over bits of width × height.
/// Calls plot(x, y, weight) with weight 0..255 for the pixel on the line
/// and its neighbour below (mostly flat lines) or beside it (mostly steep
/// ones); the neighbour is left out at the bits' last row or at either
/// edge. The stepping can run one row or column past the end point's, so
/// plot must still drop pixels outside the bits.
template <typename Plot>
void StepLineAA(double x0, double y0, double x1, double y1, int width, int height, Plot plot)
{
    int ix0 = static_cast<int>(x0), iy0 = static_cast<int>(y0);
    int ix1 = static_cast<int>(x1), iy1 = static_cast<int>(y1);
    if (iy1 < iy0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        std::swap(ix0, ix1);
        std::swap(iy0, iy1);
    }
    int idx = ix1 - ix0;
    const int idy = iy1 - iy0;
    double fdx = x1 - x0;
    const double fdy = y1 - y0;
    int step = 1;
    if (idx < 0) {
        idx = -idx;
        fdx = -fdx;
        step = -1;
    }

    uint32_t acc = ToUnsigned(std::fabs(x0 - ix0) * std::fabs(y0 - iy0) * 65536.0);
    const auto weight = [&]() { return 255 - ((acc >> 8) & 0xFF); };

    int x = ix0;
    int y = iy0;
    plot(x, y, weight());
    // Signed counts: a line inside one pixel repeats -1 times, not 2^32.
    if (idx >= idy) {
        const uint32_t gradient = ToUnsigned((fdy / fdx) * 65536.0);
        for (int i = 0; i < idx - 1; ++i) {
            acc += gradient;
            if (acc > 0xFFFF) {
                acc &= 0xFFFF;
                ++y;
            }
            x += step;
            const uint32_t w = weight();
            plot(x, y, w);
            if (y < height - 1)
                plot(x, y + 1, 255 - w);
        }
    } else {
        const uint32_t gradient = ToUnsigned((fdx / fdy) * 65536.0);
        for (int i = 0; i < idy - 1; ++i) {
            acc += gradient;
            if (acc > 0xFFFF) {
                acc &= 0xFFFF;
                x += step;
            }
            ++y;
            const uint32_t w = weight();
            plot(x, y, w);
            if (x + step >= 0 && x + step < width)
                plot(x + step, y, 255 - w);
        }
    }
    plot(ix1, iy1, weight());
}

/// Real to int, truncating, saturated at the int range: a far-off position
/// must not make the conversion undefined.
inline int SaturatedInt(double v)
{
    if (!(v > static_cast<double>(INT_MIN)))
        return INT_MIN;
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(v);
}

inline int ClampToInt(int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

/// For the rotated blits: narrows a row's [left, right] so that every 2 × 2
/// neighbourhood stays inside a source extent of size texels along one
/// axis, pos being the row's 16.16 position at column 0 and delta its step
/// per column; false skips the row. farMargin is what the decreasing
/// direction keeps at its far end.
inline bool LimitRotatedRow(int32_t pos, int32_t delta, int size, int64_t farMargin, int& left, int& right)
{
    const int64_t extent = static_cast<int64_t>(size) << 16;
    if (delta < 0) {
        if ((pos >> 16) < 0)
            return false;
        left = std::max(left, ClampToInt((extent - pos - 0x27FFF) / delta));
        right = std::min(right, ClampToInt((farMargin - pos) / delta));
    } else if (delta > 0) {
        if ((pos >> 16) >= size - 1)
            return false;
        // The first column whose position is at 0 or past it: a ceiling.
        // Written as (0x10000 - pos) / delta it also dropped a column that
        // starts exactly on a texel, so every whole-pixel draw lost its
        // first column.
        left = std::max(left, ClampToInt((0xFFFF - static_cast<int64_t>(pos)) / delta));
        right = std::min(right, ClampToInt((extent - pos - 0x17FFF) / delta));
    } else if (pos < 0 || static_cast<int64_t>(pos) >= (static_cast<int64_t>(size) - 1) << 16) {
        return false;
    }
    return true;
}

/// The rotated blits' texel readers: straight words, or a palette read
/// through index bytes; both start at the source rectangle's top-left texel.
struct DirectTexels {
    const uint32_t* mBits;
    ptrdiff_t       mStride;
    uint32_t At(int col, int row) const { return mBits[row * mStride + col]; }
};

struct PaletteTexels {
    const unsigned char* mIndices;
    const uint32_t*      mTable;
    ptrdiff_t            mStride;
    uint32_t At(int col, int row) const { return mTable[mIndices[row * mStride + col]]; }
};

/// The 2 × 2 texels under a 16.16 position and each one's alpha weighted
/// by its bilinear share (the shares sum to at most 256).
struct BilinearSample {
    uint32_t p00, p10, p01, p11;
    uint32_t a00, a10, a01, a11;
};

/// The fraction's lowest bit is dropped and one added, so that no share
/// reaches 65536 and the products stay in 32 bits. Inlined by force: left
/// a call, it made the rotated blits' inner loops a third slower.
template <typename Texels>
[[gnu::always_inline]] inline BilinearSample SampleBilinear(const Texels& src, int32_t sx, int32_t sy)
{
    const int px = sx >> 16;
    const int py = sy >> 16;
    BilinearSample s;
    s.p00 = src.At(px, py);
    s.p10 = src.At(px + 1, py);
    s.p01 = src.At(px, py + 1);
    s.p11 = src.At(px + 1, py + 1);
    const uint32_t fx = (static_cast<uint32_t>(sx) & 0xFFFE) + 1;
    const uint32_t fy = (static_cast<uint32_t>(sy) & 0xFFFE) + 1;
    const uint32_t w00 = ((65536 - fx) * (65536 - fy)) >> 16;
    const uint32_t w10 = ((65536 - fy) * fx) >> 16;
    const uint32_t w01 = ((65536 - fx) * fy) >> 16;
    const uint32_t w11 = (fx * fy) >> 16;
    s.a00 = (w00 * (s.p00 >> 24)) >> 16;
    s.a10 = (w10 * (s.p10 >> 24)) >> 16;
    s.a01 = (w01 * (s.p01 >> 24)) >> 16;
    s.a11 = (w11 * (s.p11 >> 24)) >> 16;
    return s;
}

} // namespace DrawHelpers
} // namespace Talvo
