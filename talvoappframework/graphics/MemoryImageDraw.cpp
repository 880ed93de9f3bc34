// Software fills and lines of MemoryImage.
#include "talvoappframework/graphics/MemoryImage.h"

#include "talvoappframework/core/Color.h"
#include "talvoappframework/graphics/DrawHelpers.h"
#include "talvoappframework/graphics/PixelRows.h"
#include "talvoappframework/graphics/Span.h"
#include "talvoappframework/app/TalvoAppBase.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Talvo {

namespace {

using namespace DrawHelpers;

// Red and blue sit 16 bits apart, so one multiply serves both. With weights that add up to 256,
// each lane reaches at most 255 * 256 = 65280, which still fits its 16 bits and never carries into
// the neighbour.
constexpr uint32_t RB(uint32_t x) { return x & 0x00FF00FF; }
constexpr uint32_t G(uint32_t x) { return x & 0x0000FF00; }

} // namespace

// Alpha 255 stores the colour outright, alpha 0 leaves every pixel as it was, and anything between
// blends by alpha. The rectangle is not clipped here: it must already lie inside the image, since
// rows are addressed straight from it. Straight lines from DrawLine and DrawLineAA end up here
// too.
void MemoryImage::FillRect(const TRect<int>& rect, const Color& color, int)
{
    uint32_t* bits = GetBits();
    const uint32_t c = color.ToInt();
    const uint32_t ca = static_cast<uint32_t>(color.mAlpha);
    if (ca == 255) {
        for (int y = rect.mY; y < rect.mY + rect.mHeight; ++y) {
            // The row is widened to ptrdiff_t before the multiply, so the pixel offset is not
            // limited to the range of int.
            uint32_t* row = bits + static_cast<ptrdiff_t>(y) * mWidth + rect.mX;
            if (!gReferenceBlitters) {
                PixelRows::FillRow(row, rect.mWidth, c);
                continue;
            }
            for (int x = 0; x < rect.mWidth; ++x)
                row[x] = c;
        }
    } else if (ca != 0) {
        // na and f depend only on the destination's alpha here.
        uint32_t naOf[256];
        uint32_t fOf[256];
        for (uint32_t da = 0; da < 256; ++da) {
            // na is the resulting alpha and f the colour's share of it out of 256. For ca 128, an
            // opaque destination gives na 255 and f 128, while an empty one gives na 128 and f
            // 255. As ca is not 0 here, na is never below ca, so the division is defined and f
            // stays at most 255.
            naOf[da] = da + ((255 - da) * ca) / 255;
            fOf[da] = (ca * 255) / naOf[da];
        }
        const int top = rect.mY;
        const int bottom = rect.mY + rect.mHeight;
        const int width = rect.mWidth;
        for (int y = top; y < bottom; ++y) {
            uint32_t* row = bits + static_cast<ptrdiff_t>(y) * mWidth + rect.mX;
            if (!gReferenceBlitters) {
                PixelRows::FillOverRow(row, width, c, naOf, fOf);
                continue;
            }
            for (int x = 0; x < width; ++x) {
                const uint32_t d = row[x];
                const uint32_t na = naOf[d >> 24];
                const uint32_t f = fOf[d >> 24];
                // Green is blended apart from red and blue because its product needs the bits
                // between them. With f 128, a channel going from 0 towards 200 becomes (128 * 200)
                // >> 8 = 100.
                row[x] = (na << 24) | (((RB(d) * (256 - f) + f * RB(c)) >> 8) & 0x00FF00FF) |
                         (((G(d) * (256 - f) + f * G(c)) >> 8) & 0x0000FF00);
            }
        }
    }
    BitsChanged();
}

// The coverage mask holds one byte per pixel in rows of coverWidth, its first byte belonging to
// image position (coverX, coverY). Spans are not clipped, so each must lie inside both the image
// and the mask.
void MemoryImage::FillScanLinesWithCoverage(Span* spans, int count, const Color& color, int,
                                            const unsigned char* coverage, int coverX, int coverY,
                                            int coverWidth, int)
{
    uint32_t* bits = GetBits();
    const uint32_t c = color.ToInt();
    const uint32_t ca = static_cast<uint32_t>(color.mAlpha);
    for (int i = 0; i < count; ++i) {
        const Span& span = spans[i];
        uint32_t* d = bits + static_cast<ptrdiff_t>(span.mY) * mWidth + span.mX;
        const unsigned char* cov =
            coverage + static_cast<ptrdiff_t>(span.mY - coverY) * coverWidth + (span.mX - coverX);
        for (int x = 0; x < span.mWidth; ++x) {
            // Adding 1 lets full coverage keep the exact alpha: 200 * 256 >> 8 is 200. Coverage 0
            // always gives 0, even for alpha 255, as 255 >> 8 is 0.
            const uint32_t a = (ca * (static_cast<uint32_t>(cov[x]) + 1)) >> 8;
            // Besides saving work, this keeps na above 0: over an empty destination pixel, a zero
            // share would make the next division divide by zero.
            if (a == 0)
                continue;
            const uint32_t dw = d[x];
            const uint32_t da = dw >> 24;
            const uint32_t na = da + ((255 - da) * a) / 255;
            const uint32_t f = (a * 255) / na;
            uint32_t out = na << 24;
            // Each channel is blended in place under its own mask. Even the red one fits, as
            // 0xFF0000 * 256 is 0xFF000000, still within 32 bits.
            for (uint32_t m : {0xFFu, 0xFF00u, 0xFF0000u})
                out |= (((dw & m) * (256 - f) + f * (c & m)) >> 8) & m;
            d[x] = out;
        }
    }
    BitsChanged();
}

namespace {

// Horizontal and vertical lines are one-pixel rectangles, plain or antialiased.
bool FillStraightLine(MemoryImage& image, double startX, double startY, double endX, double endY,
                      const Color& color, int drawMode)
{
    // Both ends are included after truncation: from 2.7 to 5.2 covers columns 2 to 5, a width of
    // 4. A line whose ends coincide is caught here and becomes a single pixel.
    if (startY == endY) {
        const int x0 = static_cast<int>(std::min(startX, endX));
        const int x1 = static_cast<int>(std::max(startX, endX));
        image.FillRect(TRect<int>(x0, static_cast<int>(startY), x1 - x0 + 1, 1), color, drawMode);
        return true;
    }
    if (startX == endX) {
        const int y0 = static_cast<int>(std::min(startY, endY));
        const int y1 = static_cast<int>(std::max(startY, endY));
        image.FillRect(TRect<int>(static_cast<int>(startX), y0, 1, y1 - y0 + 1), color, drawMode);
        return true;
    }
    return false;
}

} // namespace

// A straight line returns early because FillRect has already drawn it and called BitsChanged. For
// slanted lines that call is made here, since the line methods leave it to their caller.
void MemoryImage::DrawLine(double startX, double startY, double endX, double endY, const Color& color,
                           int drawMode)
{
    if (FillStraightLine(*this, startX, startY, endX, endY, color, drawMode))
        return;
    if (drawMode == 0)
        NormalDrawLine(startX, startY, endX, endY, color);
    else if (drawMode == 1)
        AdditiveDrawLine(startX, startY, endX, endY, color);
    BitsChanged();
}

// Horizontal and vertical lines get no soft edges: their coordinates are truncated to whole pixels
// and filled at full coverage. Only slanted lines reach the weighted plotting.
void MemoryImage::DrawLineAA(double startX, double startY, double endX, double endY, const Color& color,
                             int drawMode)
{
    if (FillStraightLine(*this, startX, startY, endX, endY, color, drawMode))
        return;
    if (drawMode == 0)
        NormalDrawLineAA(startX, startY, endX, endY, color);
    else if (drawMode == 1)
        AdditiveDrawLineAA(startX, startY, endX, endY, color);
    BitsChanged();
}

void MemoryImage::NormalDrawLine(double startX, double startY, double endX, double endY, const Color& color)
{
    uint32_t* bits = GetBits();
    const int stride = mWidth;
    const uint32_t ca = static_cast<uint32_t>(color.mAlpha);
    const uint32_t r = static_cast<uint32_t>(color.mRed);
    const uint32_t g = static_cast<uint32_t>(color.mGreen);
    const uint32_t b = static_cast<uint32_t>(color.mBlue);
    if (ca == 255) {
        const uint32_t value = 0xFF000000 | LineColour(r, g, b);
        StepLine(startX, startY, endX, endY, true,
                 [&](int x, int y) { bits[static_cast<ptrdiff_t>(y) * stride + x] = value; });
        return;
    }
    // The colour is multiplied by its alpha once for the whole line, so each pixel needs only a
    // fade and an addition. The 128 rounds to nearest: alpha 128 and red 255 give (32640 + 128) >>
    // 8 = 128, with ia 128 left for the destination.
    const uint32_t p = LineColour((ca * r + 128) >> 8, (ca * g + 128) >> 8, (ca * b + 128) >> 8);
    const uint32_t ia = 256 - ca;
    StepLine(startX, startY, endX, endY, true, [&](int x, int y) {
        uint32_t& d = bits[static_cast<ptrdiff_t>(y) * stride + x];
        // The destination's alpha is not blended but set to 255, as in the opaque branch.
        d = 0xFF000000 | (FadeForLine(d, ia) + p);
    });
}

void MemoryImage::AdditiveDrawLine(double startX, double startY, double endX, double endY, const Color& color)
{
    uint32_t* bits = GetBits();
    const int stride = mWidth;
    // The table is indexed by the sum of two bytes, up to 255 + 255 = 510, so it must hold at
    // least 511 entries.
    const unsigned char* t = mApp->mAddClampTable;
    const uint32_t ca = static_cast<uint32_t>(color.mAlpha);
    // Alpha only scales what is added; the destination is not faded. Red 200 at alpha 128 adds
    // 25600 / 255 = 100.
    const uint32_t r = (static_cast<uint32_t>(color.mRed) * ca) / 255;
    const uint32_t g = (static_cast<uint32_t>(color.mGreen) * ca) / 255;
    const uint32_t b = (static_cast<uint32_t>(color.mBlue) * ca) / 255;
    StepLine(startX, startY, endX, endY, false, [&](int x, int y) {
        uint32_t& d = bits[static_cast<ptrdiff_t>(y) * stride + x];
        d = 0xFF000000 | (static_cast<uint32_t>(t[((d >> 16) & 0xFF) + r]) << 16) |
            (static_cast<uint32_t>(t[((d >> 8) & 0xFF) + g]) << 8) | t[(d & 0xFF) + b];
    });
}

void MemoryImage::NormalDrawLineAA(double startX, double startY, double endX, double endY, const Color& color)
{
    uint32_t* bits = GetBits();
    const uint32_t c = color.ToInt();
    const uint32_t ca = static_cast<uint32_t>(color.mAlpha);
    // The stepping can run one row or column past the end point's; pixels
    // outside the image are skipped rather than written past the array.
    const auto plot = [&](int x, int y, uint32_t w) {
        if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
            return;
        // w is the pixel's weight from 0 to 255. Alpha 127 and weight 200 give (128 * 200) >> 8 =
        // 100. At alpha 255 the formula would yield w itself, so it is skipped.
        const uint32_t sa = ca == 255 ? w : ((ca + 1) * w) >> 8;
        // A zero share over an empty pixel would make na 0 and the division below undefined.
        if (sa == 0)
            return;
        uint32_t& d = bits[static_cast<ptrdiff_t>(y) * mWidth + x];
        const uint32_t da = d >> 24;
        const uint32_t na = da + ((255 - da) * sa) / 255;
        const uint32_t f = (sa * 255) / na;
        uint32_t out = na << 24;
        for (uint32_t m : {0xFF0000u, 0xFF00u, 0xFFu})
            out |= (((c & m) * f + (256 - f) * (d & m)) >> 8) & m;
        d = out;
    };
    StepLineAA(startX, startY, endX, endY, mWidth, mHeight, plot);
}

void MemoryImage::AdditiveDrawLineAA(double, double, double, double, const Color&)
{
}

} // namespace Talvo
