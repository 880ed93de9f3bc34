#pragma once
// The triangle walk and pixel stages shared by the standard fillers
// (SWTriFillers.cpp) and the general ones (SWTri.cpp). Internal to those two.
#include "talvoappframework/graphics/SWTri.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <utility>

namespace Talvo::SWHelper::Raster {

// Products are taken modulo 2^64, so even wild input has defined results;
// the spans are kept inside the triangle's bounding box below.
inline int32_t Ceil16(int64_t t)
{
    return static_cast<int32_t>((t + 0xFFFF) >> 16);
}

inline int32_t Mul16(int64_t a, int64_t b)
{
    return static_cast<int32_t>(static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b)) >> 16);
}

inline int64_t Recip(int64_t d)
{
    return (int64_t{1} << 48) / d;
}

// Bits 32..63 of r × d: with r = 2^48 / height, a 16.16 gradient.
inline int32_t Slope(int64_t r, int64_t d)
{
    const uint64_t product = static_cast<uint64_t>(r) * static_cast<uint64_t>(d);
    return static_cast<int32_t>(static_cast<uint32_t>(product >> 32));
}

inline int32_t Wrap(int64_t v)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// Interpolated values per corner: u, v, then a, r, g, b.
inline int32_t AttrOf(const SWVertex& vert, int i)
{
    switch (i) {
    case 0: return vert.mU;
    case 1: return vert.mV;
    case 2: return vert.mA;
    case 3: return vert.mR;
    case 4: return vert.mG;
    default: return vert.mB;
    }
}

// Rows of the destination lie far apart, so the processor does not fetch
// them ahead by itself: the rows a triangle is about to draw are asked for
// early. A hint only, which never faults; the addresses are taken as
// integers, and as 32-bit pixels (more than a 16-bit row needs).
constexpr int32_t kPrefetchRows = 6;

inline void PrefetchColumns(const uint8_t* row, int64_t rowOffset, int64_t x, int64_t count)
{
    constexpr uintptr_t kLine = 64;
    constexpr int64_t   kMostBytes = 4096;  // more would not be held anyway
    const uintptr_t start = reinterpret_cast<uintptr_t>(row) + static_cast<uintptr_t>(rowOffset + x * 4);
    const uintptr_t end = start + static_cast<uintptr_t>(std::min(count * 4, kMostBytes));
    for (uintptr_t line = start & ~(kLine - 1); line < end; line += kLine)
        __builtin_prefetch(reinterpret_cast<const void*>(line), 1, 3);
}

/// Walks the rows of a triangle and hands each span to span(row, x, count,
/// start values, steps per pixel). Pixels with integer coordinates on a left
/// or top edge are covered, on a right or bottom edge not.
template <int N, class SpanFn>
void Rasterise(const SWVertex* verts, uint8_t* bits, unsigned int pitch, SpanFn& span)
{
    const SWVertex* p[3] = {&verts[0], &verts[1], &verts[2]};
    if (p[0]->mY > p[1]->mY)
        std::swap(p[0], p[1]);
    if (p[1]->mY > p[2]->mY)
        std::swap(p[1], p[2]);
    if (p[0]->mY > p[1]->mY)
        std::swap(p[0], p[1]);
    const SWVertex& v0 = *p[0];
    const SWVertex& v1 = *p[1];
    const SWVertex& v2 = *p[2];

    const int32_t yTop = Ceil16(v0.mY);
    const int32_t yBottom = Ceil16(v2.mY);
    if (yTop == yBottom)
        return;
    const int32_t yMid = Ceil16(v1.mY);

    const int64_t r02 = Recip(int64_t{v2.mY} - v0.mY);
    const int32_t dX02 = Slope(r02, int64_t{v2.mX} - v0.mX);
    int32_t dLong[N > 0 ? N : 1];
    for (int i = 0; i < N; ++i)
        dLong[i] = Slope(r02, int64_t{AttrOf(v2, i)} - AttrOf(v0, i));

    const int64_t dy1 = int64_t{v1.mY} - v0.mY;
    const int32_t xMid = Wrap(int64_t{v0.mX} + Mul16(dy1, dX02));
    if (xMid == v1.mX)
        return;

    const int64_t pre = (int64_t{yTop} << 16) - v0.mY;
    int32_t xLong = Wrap(int64_t{v0.mX} + Mul16(pre, dX02));
    int32_t attrLong[N > 0 ? N : 1];
    for (int i = 0; i < N; ++i)
        attrLong[i] = Wrap(int64_t{AttrOf(v0, i)} + Mul16(pre, dLong[i]));

    // Gradients along a row, measured across the widest row.
    const int64_t rx = Recip(int64_t{v1.mX} - xMid);
    int32_t dRow[N > 0 ? N : 1];
    for (int i = 0; i < N; ++i)
        dRow[i] = Slope(rx, int64_t{AttrOf(v1, i)} - (int64_t{AttrOf(v0, i)} + Mul16(dy1, dLong[i])));

    const bool longIsLeft = v1.mX > xMid;
    // No true span leaves the bounding box; this keeps rounding and wrapped
    // gradients of degenerate input from writing anywhere else.
    const int64_t boxLeft = int64_t{Ceil16(std::min({v0.mX, v1.mX, v2.mX}))} << 16;
    const int64_t boxRight = int64_t{Ceil16(std::max({v0.mX, v1.mX, v2.mX}))} << 16;

    uint8_t* row = bits + static_cast<int64_t>(yTop) * pitch;
    int32_t rowsLeft = yBottom - yTop;
    for (int32_t y = 0; y < std::min(rowsLeft, kPrefetchRows); ++y)
        PrefetchColumns(row, static_cast<int64_t>(pitch) * y, boxLeft >> 16, (boxRight - boxLeft) >> 16);
    auto drawRow = [&](int32_t xShort) {
        const int32_t left = longIsLeft ? xLong : xShort;
        const int32_t right = longIsLeft ? xShort : xLong;
        const int64_t xa = std::max((int64_t{left} + 0xFFFF) & ~int64_t{0xFFFF}, boxLeft);
        const int64_t xb = std::min((int64_t{right} + 0xFFFF) & ~int64_t{0xFFFF}, boxRight);
        const int64_t count = (xb - xa) >> 16;
        if (count <= 0)
            return;
        int32_t start[N > 0 ? N : 1];
        for (int i = 0; i < N; ++i)
            start[i] = Wrap(int64_t{attrLong[i]} + Mul16(xa - xLong, dRow[i]));
        if (rowsLeft > kPrefetchRows)
            PrefetchColumns(row, static_cast<int64_t>(pitch) * kPrefetchRows, xa >> 16, count);
        span(row, static_cast<int>(xa >> 16), static_cast<int>(count), start, dRow);
    };
    auto stepLong = [&] {
        --rowsLeft;
        xLong = Wrap(int64_t{xLong} + dX02);
        for (int i = 0; i < N; ++i)
            attrLong[i] = Wrap(int64_t{attrLong[i]} + dLong[i]);
        row += pitch;
    };

    if (yMid > yTop) {
        const int64_t r01 = Recip(dy1);
        const int32_t dX01 = Slope(r01, int64_t{v1.mX} - v0.mX);
        int32_t xShort = Wrap(int64_t{v0.mX} + Mul16(pre, dX01));
        for (int32_t y = yTop; y < yMid; ++y) {
            drawRow(xShort);
            stepLong();
            xShort = Wrap(int64_t{xShort} + dX01);
        }
    }
    if (yBottom > yMid) {
        const int64_t r12 = Recip(int64_t{v2.mY} - v1.mY);
        const int32_t dX12 = Slope(r12, int64_t{v2.mX} - v1.mX);
        int32_t xShort = Wrap(int64_t{v1.mX} + Mul16((int64_t{yMid} << 16) - v1.mY, dX12));
        for (int32_t y = yMid; y < yBottom; ++y) {
            drawRow(xShort);
            stepLong();
            xShort = Wrap(int64_t{xShort} + dX12);
        }
    }
}

/// Whether the strip's corners a b c d (triangles a b c and b d c) make a
/// parallelogram of at least a pixel across which the first n attributes run
/// as one plane, to within float corners' rounding: a matrix-drawn image.
inline bool IsParallelogram(const SWVertex* s, int n)
{
    constexpr int64_t kSlack = 64;              // 1/1024 of a pixel or a texel
    constexpr int64_t kFar = int64_t{1} << 30;  // keeps the area's products in range
    const auto off = [&](int64_t a, int64_t b, int64_t c, int64_t d) { return std::abs(a + d - b - c) > kSlack; };
    for (int k = 0; k < 4; ++k)
        if (std::abs(int64_t{s[k].mX}) >= kFar || std::abs(int64_t{s[k].mY}) >= kFar)
            return false;
    if (off(s[0].mX, s[1].mX, s[2].mX, s[3].mX) || off(s[0].mY, s[1].mY, s[2].mY, s[3].mY))
        return false;
    for (int i = 0; i < n; ++i)
        if (off(AttrOf(s[0], i), AttrOf(s[1], i), AttrOf(s[2], i), AttrOf(s[3], i)))
            return false;
    const int64_t area = (int64_t{s[1].mX} - s[0].mX) * (int64_t{s[2].mY} - s[0].mY) -
                         (int64_t{s[2].mX} - s[0].mX) * (int64_t{s[1].mY} - s[0].mY);
    return std::abs(area) >= (int64_t{1} << 32);
}

/// The strip a b c d drawn as its two triangles (a b c, then b d c) would
/// be, walked as one shape when it is a parallelogram: each row is one span,
/// the corners' set-up is made once, and the pixels are those of the two
/// triangles (the outer edges are stepped alike, and the shared diagonal
/// split each row between them). The attributes come from one plane through
/// a b c, so they can differ from the triangles' own gradients in their
/// last bits. Anything else is drawn as the two triangles.
template <int N, class SpanFn>
void RasteriseStrip(const SWVertex* strip, uint8_t* bits, unsigned int pitch, SpanFn& span)
{
    if (!IsParallelogram(strip, N)) {
        const SWVertex first[3] = {strip[0], strip[1], strip[2]};
        const SWVertex second[3] = {strip[1], strip[3], strip[2]};
        Rasterise<N>(first, bits, pitch, span);
        Rasterise<N>(second, bits, pitch, span);
        return;
    }
    // The outline in order round the shape.
    const SWVertex* p[4] = {&strip[0], &strip[1], &strip[3], &strip[2]};
    int top = 0;
    int32_t lowest = p[0]->mY;
    for (int k = 1; k < 4; ++k) {
        if (p[k]->mY < p[top]->mY)
            top = k;
        lowest = std::max(lowest, p[k]->mY);
    }
    const int32_t yTop = Ceil16(p[top]->mY);
    const int32_t yBottom = Ceil16(lowest);
    if (yTop == yBottom)
        return;

    // The plane through a b c: per pixel along x and along y.
    const SWVertex& a = strip[0];
    const double ex1 = static_cast<double>(strip[1].mX) - a.mX, ey1 = static_cast<double>(strip[1].mY) - a.mY;
    const double ex2 = static_cast<double>(strip[2].mX) - a.mX, ey2 = static_cast<double>(strip[2].mY) - a.mY;
    const double perArea = 65536.0 / (ex1 * ey2 - ex2 * ey1);
    const auto gradient = [](double g) {
        constexpr double kLow = INT32_MIN, kHigh = INT32_MAX;
        return static_cast<int32_t>(std::clamp(std::nearbyint(g), kLow, kHigh));
    };
    int32_t dX[N > 0 ? N : 1];
    int32_t dY[N > 0 ? N : 1];
    for (int i = 0; i < N; ++i) {
        const double d1 = static_cast<double>(AttrOf(strip[1], i)) - AttrOf(a, i);
        const double d2 = static_cast<double>(AttrOf(strip[2], i)) - AttrOf(a, i);
        dX[i] = gradient((d1 * ey2 - d2 * ey1) * perArea);
        dY[i] = gradient((ex1 * d2 - ex2 * d1) * perArea);
    }

    // Clockwise on the screen (y down), the outline turns right from its top.
    const bool clockwise = ex1 * ey2 - ex2 * ey1 > 0;
    struct Side {
        int     vertex;  // the top of the edge being stepped
        int     dir;     // the way round the outline
        int32_t x = 0;
        int32_t dx = 0;
        int32_t endRow;  // the first row past the edge
    };
    Side left{top, clockwise ? 3 : 1, 0, 0, yTop};
    Side right{top, clockwise ? 1 : 3, 0, 0, yTop};
    // Each edge is stepped from its top corner, as the triangles step it.
    const auto follow = [&](Side& side, int32_t row) {
        while (side.endRow <= row) {
            const SWVertex& from = *p[side.vertex];
            side.vertex = (side.vertex + side.dir) & 3;
            const SWVertex& to = *p[side.vertex];
            const int32_t start = Ceil16(from.mY);
            side.endRow = Ceil16(to.mY);
            if (side.endRow <= start)
                continue;
            side.dx = Slope(Recip(int64_t{to.mY} - from.mY), int64_t{to.mX} - from.mX);
            side.x = Wrap(int64_t{from.mX} + Mul16((int64_t{start} << 16) - from.mY, side.dx));
        }
    };

    const int64_t boxLeft = int64_t{Ceil16(std::min({p[0]->mX, p[1]->mX, p[2]->mX, p[3]->mX}))} << 16;
    const int64_t boxRight = int64_t{Ceil16(std::max({p[0]->mX, p[1]->mX, p[2]->mX, p[3]->mX}))} << 16;
    uint8_t* row = bits + static_cast<int64_t>(yTop) * pitch;
    const int32_t rows = yBottom - yTop;
    for (int32_t y = 0; y < std::min(rows, kPrefetchRows); ++y)
        PrefetchColumns(row, static_cast<int64_t>(pitch) * y, boxLeft >> 16, (boxRight - boxLeft) >> 16);
    for (int32_t y = yTop; y < yBottom; ++y, row += pitch) {
        follow(left, y);
        follow(right, y);
        const int64_t xa = std::max((int64_t{left.x} + 0xFFFF) & ~int64_t{0xFFFF}, boxLeft);
        const int64_t xb = std::min((int64_t{right.x} + 0xFFFF) & ~int64_t{0xFFFF}, boxRight);
        left.x = Wrap(int64_t{left.x} + left.dx);
        right.x = Wrap(int64_t{right.x} + right.dx);
        const int64_t count = (xb - xa) >> 16;
        if (count <= 0)
            continue;
        int32_t start[N > 0 ? N : 1];
        for (int i = 0; i < N; ++i)
            start[i] = Wrap(int64_t{AttrOf(a, i)} + Mul16(xa - a.mX, dX[i]) +
                            Mul16((int64_t{y} << 16) - a.mY, dY[i]));
        if (yBottom - y > kPrefetchRows)
            PrefetchColumns(row, static_cast<int64_t>(pitch) * kPrefetchRows, xa >> 16, count);
        span(row, static_cast<int>(xa >> 16), static_cast<int>(count), start, dX);
    }
}

/// Nearest texel, no wrapping per axis: an index past the texture reads
/// transparent black.
inline uint32_t NearestTexel(const SWTextureInfo& tex, uint32_t u, uint32_t v)
{
    const uint32_t index = (v >> 16) * static_cast<uint32_t>(tex.mTexWidth) + (u >> 16);
    return index < static_cast<uint32_t>(tex.mTexSize) ? tex.mTexBits[index] : 0;
}

/// False for an index past the texture, which holds no texel.
inline bool NearestTexelInside(const SWTextureInfo& tex, uint32_t u, uint32_t v, uint32_t& texel)
{
    const uint32_t index = (v >> 16) * static_cast<uint32_t>(tex.mTexWidth) + (u >> 16);
    if (index >= static_cast<uint32_t>(tex.mTexSize))
        return false;
    texel = tex.mTexBits[index];
    return true;
}

/// Bilinear between the four texel centres around (u, v), clamped to the
/// texture's edges.
inline uint32_t BilinearTexel(const SWTextureInfo& tex, int32_t u, int32_t v)
{
    if (tex.mTexSize <= 0 || tex.mTexWidth <= 0 || tex.mTexHeight <= 0)
        return 0;
    const int64_t su = int64_t{u} - 0x8000;
    const int64_t sv = int64_t{v} - 0x8000;
    const uint32_t fx = static_cast<uint32_t>((su >> 8) & 0xFF);
    const uint32_t fy = static_cast<uint32_t>((sv >> 8) & 0xFF);
    const auto clampTo = [](int64_t c, int limit) { return static_cast<int>(std::clamp<int64_t>(c, 0, limit - 1)); };
    const int x0 = clampTo(su >> 16, tex.mTexWidth);
    const int x1 = clampTo((su >> 16) + 1, tex.mTexWidth);
    const int y0 = clampTo(sv >> 16, tex.mTexHeight);
    const int y1 = clampTo((sv >> 16) + 1, tex.mTexHeight);
    const uint32_t* r0 = tex.mTexBits + static_cast<int64_t>(y0) * tex.mTexWidth;
    const uint32_t* r1 = tex.mTexBits + static_cast<int64_t>(y1) * tex.mTexWidth;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const auto c = [shift](uint32_t p) { return (p >> shift) & 0xFF; };
        const uint32_t top = c(r0[x0]) * (256 - fx) + c(r0[x1]) * fx;
        const uint32_t bottom = c(r1[x0]) * (256 - fx) + c(r1[x1]) * fx;
        out |= (((top * (256 - fy) + bottom * fy) >> 16) & 0xFF) << shift;
    }
    return out;
}

/// Colour channels of t (no alpha byte) scaled by r, g, b (0..255) over 256.
inline uint32_t Modulate(uint32_t t, uint32_t r, uint32_t g, uint32_t b)
{
    return ((((t & 0xFF0000) * r) >> 8) & 0xFF0000) | ((((t & 0xFF00) * g) >> 8) & 0xFF00) |
           ((((t & 0xFF) * b) >> 8) & 0xFF);
}

enum class Dest { k8888, k0888, k0565, k0555 };

/// Writes colour t (no alpha byte) of alpha ta (0..255) at column x.
template <Dest D>
inline void PutPixel(uint8_t* row, int x, uint32_t t, uint32_t ta)
{
    if constexpr (D == Dest::k8888) {
        uint32_t& d = reinterpret_cast<uint32_t*>(row)[x];
        if (ta > 239) {
            d = t | 0xFF000000u;
            return;
        }
        // Over a transparent pixel this would divide by zero.
        if (ta == 0)
            return;
        const uint32_t sR = ((t & 0xFF0000) * ta) & 0xFF000000u;
        const uint32_t sG = ((t & 0xFF00) * ta) & 0xFF0000;
        const uint32_t sB = ((t & 0xFF) * ta) & 0xFF00;
        const uint32_t da = d >> 24;
        const uint32_t dR = (((d & 0xFF0000) * da) >> 8) & 0xFF0000;
        const uint32_t dG = (((d & 0xFF00) * da) >> 8) & 0xFF00;
        const uint32_t dB = (((d & 0xFF) * da) >> 8) & 0xFF;
        const uint32_t oa = 256 - (((256 - ta) * (256 - da)) >> 8);
        d = ((oa - 1) << 24) | ((((256 - ta) * dR + sR) / oa) & 0xFF0000) |
            ((((256 - ta) * dG + sG) / oa) & 0xFF00) | ((((256 - ta) * dB + sB) / oa) & 0xFF);
    } else if constexpr (D == Dest::k0888) {
        uint32_t& d = reinterpret_cast<uint32_t*>(row)[x];
        if (ta > 239) {
            d = t | 0xFF000000u;
            return;
        }
        const uint32_t s1 = (((t & 0xFF00FF) * ta) >> 8) & 0xFF00FF;
        const uint32_t s2 = (((t & 0xFF00) * ta) >> 8) & 0xFF00;
        const uint32_t k = 255 - ta;
        const uint32_t d1 = (((d & 0xFF00FF) * k) >> 8) & 0xFF00FF;
        const uint32_t d2 = (((d & 0xFF00) * k) >> 8) & 0xFF00;
        d = ((s2 | s1) + (d2 | d1)) | 0xFF000000u;
    } else {
        // 16-bit: 5-6-5 or 5-5-5.
        constexpr bool k565 = D == Dest::k0565;
        constexpr uint32_t gBits = k565 ? 6 : 5;
        constexpr uint32_t rShift = k565 ? 11 : 10;
        uint16_t& d = reinterpret_cast<uint16_t*>(row)[x];
        const uint32_t r = (t >> 16) & 0xFF;
        const uint32_t g = (t >> 8) & 0xFF;
        const uint32_t b = t & 0xFF;
        const auto pack = [&](uint32_t r5, uint32_t gx, uint32_t b5) {
            return static_cast<uint16_t>((r5 << rShift) | (gx << 5) | b5);
        };
        if (ta > 239) {
            d = pack(r >> 3, g >> (8 - gBits), b >> 3);
            return;
        }
        const uint32_t w = (255 - ta) >> 3;
        const uint32_t dr = (d >> rShift) & 0x1F;
        const uint32_t dg = (d >> 5) & ((1u << gBits) - 1);
        const uint32_t db = d & 0x1F;
        d = static_cast<uint16_t>(pack(((r * ta) >> 8) >> 3, ((g * ta) >> 8) >> (8 - gBits), ((b * ta) >> 8) >> 3) +
                                  pack((dr * w) >> 5, (dg * w) >> 5, (db * w) >> 5));
    }
}

} // namespace Talvo::SWHelper::Raster
