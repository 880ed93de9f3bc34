// Fills, lines and coverage spans written straight into a surface image's
// locked 32-bit surface.
#include "talvoappframework/graphics/DDImage.h"

#include "talvoappframework/core/Color.h"
#include "talvoappframework/display/DDInterface.h"
#include "talvoappframework/graphics/DrawHelpers.h"
#include "talvoappframework/graphics/SurfaceBlitHelpers.h"
#include "talvoappframework/graphics/Span.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace Talvo {

namespace {

using namespace DrawHelpers;
using namespace SurfaceBlitHelpers;

// The two masks split a word so that red and blue go through one multiply and green through
// another. The top byte is in neither, so a blend that wants it set has to put it back itself.
constexpr uint32_t kRB = 0x00FF00FF;
constexpr uint32_t kG = 0x0000FF00;

// Line end points beyond this are bad input: the integer decision values
// would overflow long before, and no surface comes near it.
constexpr double kMaxLineCoord = 1048576.0;

// Colour channels outside 0..255 would index past the saturation tables.
struct Channels {
    uint32_t r, g, b, a;
};

Channels ChannelsOf(const Color& color)
{
    // Out of range values are pulled to the nearest end: -5 becomes 0 and 300 becomes 255. The
    // blends below rely on this, since a channel above 255 would carry into its neighbour.
    const auto clamp = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    return {clamp(color.mRed), clamp(color.mGreen), clamp(color.mBlue), clamp(color.mAlpha)};
}

// floor(C × 255 / 256) per channel: the surface's own form of a colour.
uint32_t SurfaceWord(const Channels& c)
{
    // Full intensity comes out one lower: 255 gives 65025 >> 8 = 254, 128 gives 127 and 0 stays 0.
    return (((c.r * 255) >> 8) << 16) | (((c.g * 255) >> 8) << 8) | ((c.b * 255) >> 8);
}

// The additive amount of one channel, brought down to the channel's width.
uint32_t AddAmount(uint32_t c, uint32_t a, int bits)
{
    // A bit count of zero or less is taken as 8, and one above 8 gives no shift. With 5 bits the
    // shift is 3: channel 200 at alpha 128 gives 25600 / 255 = 100, then 100 >> 3 = 12.
    const int shift = std::clamp(8 - (bits > 0 ? bits : 8), 0, 8);
    return ((c * a) / 255) >> shift;
}

// A colour added with saturation onto surface words, as the additive fill
// and line add it: colour × alpha per channel, through the display's tables.
class AddedColor {
public:
    // The amounts and table pointers are worked out once here, so that Onto does nothing but
    // lookups per pixel. The tables are borrowed, so the object must not outlive them.
    AddedColor(const Channels& c, const DDInterface& display)
        : mAddR(AddAmount(c.r, c.a, display.mRedBits)),
          mAddG(AddAmount(c.g, c.a, display.mGreenBits)),
          mAddB(AddAmount(c.b, c.a, display.mBlueBits)),
          mClampR(AddClampTable(display.mRedAddClamp)),
          mClampG(AddClampTable(display.mGreenAddClamp)),
          mClampB(AddClampTable(display.mBlueAddClamp))
    {
    }

    // An old channel and an amount are each at most 255, so the index reaches 510 and a table
    // needs at least 511 entries. The old top byte is not carried into the result.
    uint32_t Onto(uint32_t w) const
    {
        return (static_cast<uint32_t>(mClampR[((w >> 16) & 0xFF) + mAddR]) << 16) |
               (static_cast<uint32_t>(mClampG[((w >> 8) & 0xFF) + mAddG]) << 8) |
               static_cast<uint32_t>(mClampB[(w & 0xFF) + mAddB]);
    }

private:
    uint32_t   mAddR, mAddG, mAddB;
    const int* mClampR;
    const int* mClampG;
    const int* mClampB;
};

bool LineInRange(double startX, double startY, double endX, double endY)
{
    // The test is written as a negated <= so that NaN, for which every comparison is false, is
    // turned away along with the far values.
    for (double v : {startX, startY, endX, endY})
        if (!(std::fabs(v) <= kMaxLineCoord))
            return false;
    return true;
}

// The locked surface as rows of words; writes outside it are dropped.
struct SurfaceRows {
    // Borrowed from the lock: the pointer must not be used after UnlockSurface.
    uint32_t* mBits;
    ptrdiff_t mStride;  // pitch / 4
    int       mWidth;
    int       mHeight;

    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < mWidth && y < mHeight; }
    // Does no check of its own. The fills also use it with the column just past the clipped part,
    // as the end pointer of a row.
    uint32_t* At(int x, int y) const { return mBits + y * mStride + x; }
};

// Only the 32-bit surfaces of this system are drawn on; any other depth is
// locked and unlocked with nothing drawn.
bool RowsOf(const DDSURFACEDESC& desc, int imageWidth, int imageHeight, SurfaceRows& rows)
{
    if (desc.lpSurface == nullptr || desc.ddpfPixelFormat.dwRGBBitCount != 32)
        return false;
    rows.mBits = static_cast<uint32_t*>(desc.lpSurface);
    rows.mStride = desc.lPitch / 4;
    // The unsigned size is capped before the cast, so a huge value cannot turn negative. The
    // smaller of the image and the surface wins.
    rows.mWidth = std::min(imageWidth, static_cast<int>(std::min<uint32_t>(desc.dwWidth, 0x7FFFFFFF)));
    rows.mHeight = std::min(imageHeight, static_cast<int>(std::min<uint32_t>(desc.dwHeight, 0x7FFFFFFF)));
    // A row must not run on into the next one. This also makes a zero or negative pitch fail the
    // test below, so the code after it can count on a positive stride.
    rows.mWidth = std::min<ptrdiff_t>(rows.mWidth, rows.mStride);
    return rows.mWidth > 0 && rows.mHeight > 0;
}

// The rectangle's part inside the surface; false when none is.
bool ClipToRows(const TRect<int>& rect, const SurfaceRows& rows, int& x0, int& y0, int& x1, int& y1)
{
    // Left 0 and right 20 come out of a rectangle at x = -10, 30 wide, on a surface 100 wide. The
    // right and bottom sums are taken in 64 bits, because position plus size can pass the int
    // range.
    x0 = std::max(rect.mX, 0);
    y0 = std::max(rect.mY, 0);
    x1 = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(rect.mX) + rect.mWidth, rows.mWidth));
    y1 = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(rect.mY) + rect.mHeight, rows.mHeight));
    return x0 < x1 && y0 < y1;
}

} // namespace

bool DDImage::DrawsInSoftware() const
{
    // Without a display interface the image's own two flags decide.
    return mHasAlpha || mHasTrans || (mDDInterface != nullptr && mDDInterface->mIs3D);
}

void DDImage::NormalFillRect(const TRect<int>& rect, const Color& color)
{
    // LockSurface comes last, so a failed earlier test leaves nothing to undo. Once it has
    // succeeded, control must reach the UnlockSurface at the end; that is why the checks below
    // wrap the drawing instead of returning.
    if (mLockDisabled || GetSurface() == nullptr || !LockSurface())
        return;
    SurfaceRows rows{};
    int x0, y0, x1, y1;
    if (RowsOf(mLockedDesc, mWidth, mHeight, rows) && ClipToRows(rect, rows, x0, y0, x1, y1)) {
        const Channels c = ChannelsOf(color);
        if (c.a == 255) {
            // SurfaceWord lowers the channels here too: opaque white is stored as 0xFFFEFEFE.
            const uint32_t value = 0xFF000000u | SurfaceWord(c);
            for (int y = y0; y < y1; ++y)
                std::fill(rows.At(x0, y), rows.At(x1, y), value);
        } else {
            // Red 200 at alpha 128 over an old 100: inv is 128, the old part 100 * 128 >> 8 = 50,
            // the added part (25600 + 127) >> 8 = 100, together 150. Alpha 0 gives inv 256 and add
            // 0, which keeps the old colour.
            const uint32_t inv = 256 - c.a;
            // The colour's share is the same for every pixel, so it is computed once. Rounding
            // with 127 keeps old part plus share within 255 per channel, so the plain addition
            // below cannot carry into the next channel.
            const uint32_t add = (((c.r * c.a + 127) >> 8) << 16) | (((c.g * c.a + 127) >> 8) << 8) |
                                 ((c.b * c.a + 127) >> 8);
            for (int y = y0; y < y1; ++y) {
                for (uint32_t* d = rows.At(x0, y); d != rows.At(x1, y); ++d) {
                    // Each channel's product stays below 2^16: red and blue
                    // share one multiply without meeting.
                    const uint32_t rb = ((*d & kRB) * inv >> 8) & kRB;
                    const uint32_t g = ((*d & kG) * inv >> 8) & kG;
                    *d = 0xFF000000u | ((rb | g) + add);
                }
            }
        }
    }
    UnlockSurface();
}

void DDImage::AdditiveFillRect(const TRect<int>& rect, const Color& color)
{
    if (mLockDisabled || GetSurface() == nullptr || !LockSurface())
        return;
    SurfaceRows rows{};
    int x0, y0, x1, y1;
    if (RowsOf(mLockedDesc, mWidth, mHeight, rows) && ClipToRows(rect, rows, x0, y0, x1, y1)) {
        // Built before the loops, since the amounts depend on the colour and display but not on
        // the pixel.
        const AddedColor added(ChannelsOf(color), *mDDInterface);
        for (int y = y0; y < y1; ++y)
            for (uint32_t* d = rows.At(x0, y); d != rows.At(x1, y); ++d)
                *d = added.Onto(*d);
    }
    UnlockSurface();
}

void DDImage::NormalDrawLine(double startX, double startY, double endX, double endY, const Color& color)
{
    if (mLockDisabled || GetSurface() == nullptr || !LockSurface())
        return;
    SurfaceRows rows{};
    if (RowsOf(mLockedDesc, mWidth, mHeight, rows) && LineInRange(startX, startY, endX, endY)) {
        const Channels c = ChannelsOf(color);
        if (c.a == 255) {
            const uint32_t value = LineColour(c.r, c.g, c.b);
            // The end points are limited in size but not clipped to the surface, so each pixel is
            // tested before it is written.
            StepLine(startX, startY, endX, endY, true, [&](int x, int y) {
                if (rows.Inside(x, y))
                    *rows.At(x, y) = value;
            });
        } else {
            // This rounds with 128 where the fill uses 127: channel 255 at alpha 128 gives 32768
            // >> 8 = 128 here and 127 in NormalFillRect. The two results are close but not
            // interchangeable.
            const uint32_t add =
                LineColour((c.r * c.a + 128) >> 8, (c.g * c.a + 128) >> 8, (c.b * c.a + 128) >> 8);
            const uint32_t inv = 256 - c.a;
            StepLine(startX, startY, endX, endY, true, [&](int x, int y) {
                if (!rows.Inside(x, y))
                    return;
                uint32_t* d = rows.At(x, y);
                *d = FadeForLine(*d, inv) + add;
            });
        }
    }
    UnlockSurface();
}

void DDImage::AdditiveDrawLine(double startX, double startY, double endX, double endY, const Color& color)
{
    if (mLockDisabled || GetSurface() == nullptr || !LockSurface())
        return;
    SurfaceRows rows{};
    if (RowsOf(mLockedDesc, mWidth, mHeight, rows) && LineInRange(startX, startY, endX, endY)) {
        // Adding reads the old pixel back, so a pixel handed over twice would be brightened twice.
        const AddedColor added(ChannelsOf(color), *mDDInterface);
        StepLine(startX, startY, endX, endY, false, [&](int x, int y) {
            if (rows.Inside(x, y))
                *rows.At(x, y) = added.Onto(*rows.At(x, y));
        });
    }
    UnlockSurface();
}

void DDImage::NormalDrawLineAA(double startX, double startY, double endX, double endY, const Color& color)
{
    if (GetSurface() == nullptr || !LockSurface())
        return;
    SurfaceRows rows{};
    if (RowsOf(mLockedDesc, mWidth, mHeight, rows) && LineInRange(startX, startY, endX, endY)) {
        const Channels c = ChannelsOf(color);
        const uint32_t word = SurfaceWord(c);
        const auto blend = [&](int x, int y, uint32_t w) {
            if (!rows.Inside(x, y))
                return;
            // The weight w counts in 256ths and must not pass 256, or 256 - a would wrap. Colour
            // alpha scales it: alpha 127 turns a weight of 200 into 128 * 200 >> 8 = 100.
            const uint32_t a = c.a == 255 ? w : ((c.a + 1) * w) >> 8;
            uint32_t* d = rows.At(x, y);
            // The two weights add up to 256, so a channel's sum is at most 255 * 256 and stays in
            // its 16 bits. The word written has a top byte of 0, unlike the one NormalFillRect
            // writes.
            const uint32_t rb = (((word & kRB) * a + (*d & kRB) * (256 - a)) >> 8) & kRB;
            const uint32_t g = (((word & kG) * a + (*d & kG) * (256 - a)) >> 8) & kG;
            *d = rb | g;
        };

        StepLineAA(startX, startY, endX, endY, rows.mWidth, rows.mHeight, blend);
    }
    UnlockSurface();
}

void DDImage::AdditiveDrawLineAA(double, double, double, double, const Color&)
{
}

// Neither locks nor unlocks: it works from mLockedDesc, so the caller must hold the lock around
// the call. The coverage holds one byte per pixel in rows of coverWidth, its first byte belonging
// to the pixel at coverX, coverY.
void DDImage::CoverageOnSurface(const Span* spans, int count, const Color& color, const unsigned char* coverage,
                                int coverX, int coverY, int coverWidth, int coverHeight)
{
    SurfaceRows rows{};
    if (!RowsOf(mLockedDesc, mWidth, mHeight, rows))
        return;
    const Channels c = ChannelsOf(color);
    const uint32_t word = SurfaceWord(c);
    for (int i = 0; i < count; ++i) {
        const Span& span = spans[i];
        const int64_t row = span.mY;
        const int64_t coverRow = row - coverY;
        if (row < 0 || row >= rows.mHeight || coverRow < 0 || coverRow >= coverHeight)
            continue;
        // The span's part inside both the surface and the coverage rows.
        const int64_t coverLeft = static_cast<int64_t>(coverX);
        // A span at x = -5, 20 wide, with coverage from x = 3, 10 wide, on a wide enough surface
        // gives first = 3 and end = min(15, 13) = 13, so ten pixels are drawn.
        const int64_t first = std::max<int64_t>({span.mX, 0, coverLeft});
        const int64_t end = std::min<int64_t>(
            {static_cast<int64_t>(span.mX) + span.mWidth, rows.mWidth, coverLeft + coverWidth});
        if (first >= end)
            continue;
        // Surface and coverage pointers start at the same pixel and advance together. For row 7
        // with coverY 5, coverWidth 10 and first at the left edge of the coverage, the offset is 2
        // * 10 + 0 = 20.
        const unsigned char* cov = coverage + coverRow * coverWidth + (first - coverLeft);
        uint32_t* d = rows.At(static_cast<int>(first), static_cast<int>(row));
        for (int64_t x = first; x < end; ++x, ++d, ++cov) {
            // Adding 1 lets full coverage give exactly the colour's alpha: 256 * c.a >> 8.
            // Coverage 0 gives weight 0, as c.a is below 256, and the old colour stays, though its
            // top byte is still cleared.
            const uint32_t a = ((static_cast<uint32_t>(*cov) + 1) * c.a) >> 8;
            const uint32_t rb = (((*d & kRB) * (256 - a) + (word & kRB) * a) >> 8) & kRB;
            const uint32_t g = (((*d & kG) * (256 - a) + (word & kG) * a) >> 8) & kG;
            *d = rb | g;
        }
    }
}

// Draws the spans into a memory image the size of their bounding box, then blits that image into
// place. Past the size check the caller's span array is rewritten relative to the box, so it no
// longer holds the original positions.
void DDImage::CoverageThroughTemporary(Span* spans, int count, const Color& color, int drawMode,
                                       const unsigned char* coverage, int coverX, int coverY, int coverWidth,
                                       int coverHeight)
{
    int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
    for (int i = 0; i < count; ++i) {
        minX = std::min<int64_t>(minX, spans[i].mX);
        minY = std::min<int64_t>(minY, spans[i].mY);
        // The right edge is kept as the last column, hence the -1 here and the +1 in the width.
        // Spans at 10, 5 wide, and at 12, 8 wide, give 10 to 19 and a width of 10.
        maxX = std::max<int64_t>(maxX, static_cast<int64_t>(spans[i].mX) + spans[i].mWidth - 1);
        maxY = std::max<int64_t>(maxY, spans[i].mY);
    }
    const int64_t width = maxX - minX + 1;
    const int64_t height = maxY - minY + 1;
    // No screen is anywhere near this; a box that large is bad input, and
    // its temporary image would take hundreds of megabytes.
    constexpr int64_t kMaxSide = 4096;
    // Spans without a positive width can leave the box empty. Leaving here comes before the spans
    // are changed.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        NoteRoute("FillScanLinesWithCoverage", "none");
        return;
    }
    NoteRoute("FillScanLinesWithCoverage", "temporary");
    const int x0 = static_cast<int>(minX);
    const int y0 = static_cast<int>(minY);
    // Modulo 2^32: a span of negative width may lie far off the box.
    for (int i = 0; i < count; ++i) {
        spans[i].mX = static_cast<int32_t>(static_cast<uint32_t>(spans[i].mX) - static_cast<uint32_t>(x0));
        spans[i].mY = static_cast<int32_t>(static_cast<uint32_t>(spans[i].mY) - static_cast<uint32_t>(y0));
    }
    // The software fill reads coverage without bounds: it gets the spans cut
    // to the coverage rectangle.
    const int64_t coverLeft = static_cast<int64_t>(coverX) - x0;
    const int64_t coverTop = static_cast<int64_t>(coverY) - y0;
    std::vector<Span> inside;
    inside.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const Span& span = spans[i];
        // The spans are relative to the box by now, so they have to be compared with the shifted
        // coverage origin, not with coverY.
        if (span.mY < coverTop || span.mY >= coverTop + coverHeight)
            continue;
        const int64_t first = std::max<int64_t>(span.mX, coverLeft);
        const int64_t end = std::min<int64_t>(static_cast<int64_t>(span.mX) + span.mWidth, coverLeft + coverWidth);
        // Spans with nothing left are dropped, so the fill gets positive widths only. The kept
        // part is stored as row, first column, width.
        if (first < end)
            inside.push_back(Span{span.mY, static_cast<int32_t>(first), static_cast<int32_t>(end - first)});
    }

    auto temporary = std::make_unique<MemoryImage>(mApp);
    temporary->Create(static_cast<int>(width), static_cast<int>(height));
    if (!inside.empty())
        temporary->FillScanLinesWithCoverage(inside.data(), static_cast<int>(inside.size()), color, drawMode,
                                             coverage, static_cast<int>(coverLeft), static_cast<int>(coverTop),
                                             coverWidth, coverHeight);
    // The colour already went into the temporary image during its fill, so the blit uses white in
    // order not to tint it a second time.
    Blt(temporary.get(), x0, y0, TRect<int>(0, 0, static_cast<int>(width), static_cast<int>(height)), Color::White,
        drawMode);
    // The textures belong to this image's display, which need not be the
    // one the application's image registry would tell.
    mDDInterface->Remove3DData(temporary.get());
}

} // namespace Talvo
