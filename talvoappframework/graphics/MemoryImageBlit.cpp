// The plain and stretched software blitters of MemoryImage.
#include "talvoappframework/graphics/MemoryImage.h"

#include "talvoappframework/core/Color.h"
#include "talvoappframework/app/TalvoAppBase.h"
#include "talvoappframework/core/TalvoAssert.h"
#include "talvoappframework/graphics/PixelRows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

namespace Talvo {

namespace {

// Red and blue each keep eight clear bits above them, so one 32-bit multiply by a weight of up to
// 256 scales both without one running into the other. After the shift by 8 the mask must be
// applied again.
constexpr uint32_t RB(uint32_t x) { return x & 0x00FF00FF; }
constexpr uint32_t G(uint32_t x) { return x & 0x0000FF00; }

// Combined alpha na and source weight f for every (sa, Da), sa >= 1, built
// once: the per-pixel blends would otherwise divide twice per pixel.
struct CompositeTable {
    // Entries for a source alpha of 0 stay zero, so the blends test for 0 before they look one up.
    // From 1 upwards na is never below sa, so the division is defined and f fits a byte.
    CompositeTable()
    {
        for (uint32_t sa = 1; sa < 256; ++sa) {
            for (uint32_t da = 0; da < 256; ++da) {
                // For sa 128 over Da 128, na = 128 + (127 × 128) / 255 = 191 and f = 32640 / 191 =
                // 170. Over an opaque pixel na stays 255 and f is 128; over an empty one na is 128
                // and f is 255, so the source colour takes over.
                const uint32_t na = da + ((255 - da) * sa) / 255;
                const uint32_t f = (sa * 255) / na;
                mEntry[(sa << 8) | da] = static_cast<uint16_t>((na << 8) | f);
            }
        }
    }
    // Indexed by (sa << 8) | Da; the high byte of an entry is na, the low byte f.
    uint16_t mEntry[65536] = {};
};

const CompositeTable& Composite()
{
    // Built on the first call, which C++ makes safe between threads. Callers fetch the pointer
    // once, outside their loops, so that the initialisation check is not paid per pixel.
    static const CompositeTable table;
    return table;
}

// Texel fetch for the two source forms; the loops are instantiated per form.
struct DirectSource {
    // Points at the first pixel of the source rectangle, not of the image. The stride is the whole
    // image's width in words, and the row is widened before the multiply so that large images do
    // not overflow an int.
    const uint32_t* mBits;
    int             mStride;
    uint32_t At(int row, int col) const { return mBits[static_cast<ptrdiff_t>(row) * mStride + col]; }
};

// Offers the same At and mStride as DirectSource, so the blit templates take either. The index
// pointer is already moved to the rectangle's first pixel, while the table pointer is always its
// start.
struct PaletteSource {
    const unsigned char* mIndices;
    const uint32_t*      mTable;
    int                  mStride;
    uint32_t At(int row, int col) const
    {
        return mTable[mIndices[static_cast<ptrdiff_t>(row) * mStride + col]];
    }
};

// One partial pixel of the run-length path: per channel c,
// (((256 - a) * dc) >> 8) + ((a * sc) >> 8), alpha 255. For red and green
// both products are whole multiples of 256 before the shift, so they are
// summed first and blended in one word (each lane stays below 65536);
// blue truncates twice and goes alone.
inline uint32_t BlendRun(uint32_t s, uint32_t d)
{
    // With a 128, source red 200 and destination red 100 the sum is 128 × 100 + 128 × 200 = 38400,
    // which gives 150 after the shift.
    const uint32_t a = s >> 24;
    const uint32_t ia = 256 - a;
    // Red stays at bits 16..23, green moves to 0..7: 16-bit lanes.
    const uint32_t rg = ia * ((d & 0x00FF0000) | ((d >> 8) & 0xFF)) + a * ((s & 0x00FF0000) | ((s >> 8) & 0xFF));
    // The two shifts must stay apart: with a 100 and both blues 101 this gives 61 + 39 = 100,
    // while shifting the sum 25856 once would give 101.
    const uint32_t blue = ((ia * (d & 0xFF)) >> 8) + ((a * (s & 0xFF)) >> 8);
    // The red lane's result sits in bits 24..31 and has to come down by 8. The green lane's sits
    // in bits 8..15, already green's place, and needs only the mask.
    return 0xFF000000 | ((rg >> 8) & 0x00FF0000) | (rg & 0x0000FF00) | (blue & 0xFF);
}

// Opaque destination, white colour: copy or skip whole runs, blend only
// partial ones.
template <typename Source>
void RunLengthBlt(uint32_t* dest, int destStride, const Source& src, const unsigned char* rl, int width,
                  int height)
{
    // Walks the run table beside the pixels: rl has one byte per source pixel and the source's row
    // pitch. The byte at the current column says how many pixels from there on share a class:
    // clear, opaque or partial. As a rectangle may start in the middle of a run, the entries must
    // hold at any column, and a length of 0 would keep the walk from advancing.
    for (int row = 0; row < height; ++row) {
        uint32_t* d = dest + static_cast<ptrdiff_t>(row) * destStride;
        const unsigned char* r = rl + static_cast<ptrdiff_t>(row) * src.mStride;
        int col = 0;
        int remaining = width;
        while (remaining > 0) {
            int n = r[col];
            // A run may go on past the rectangle's right edge: 40 pixels of run with 10 columns
            // remaining are cut to 10.
            if (n > remaining)
                n = remaining;
            // The first pixel's alpha speaks for the run's class. Partial pixels may still differ
            // in alpha, so BlendRun reads it again from each of them.
            const uint32_t alpha = src.At(row, col) >> 24;
            if (alpha == 255) {
                if constexpr (std::is_same_v<Source, DirectSource>) {
                    // Runs are short (at most 255): a plain loop beats a call.
                    const uint32_t* s = &src.mBits[static_cast<ptrdiff_t>(row) * src.mStride + col];
                    uint32_t* out = d + col;
                    for (int i = 0; i < n; ++i)
                        out[i] = s[i];
                } else {
                    for (int i = 0; i < n; ++i)
                        d[col + i] = src.At(row, col + i);
                }
            } else if (alpha != 0) {
                // Clear runs fall through both tests and leave the destination untouched.
                for (int i = 0; i < n; ++i)
                    d[col + i] = BlendRun(src.At(row, col + i), d[col + i]);
            }
            col += n;
            remaining -= n;
        }
    }
}

// Hands each row's source words to row(d, s, n): a palette source's row is
// looked up into a buffer first, so that the row loops read plain words.
template <typename Source, typename Row>
void ForEachSourceRow(uint32_t* dest, int destStride, const Source& src, int width, int height, Row row)
{
    // Holds a single row, overwritten for the next one, so the row callback must not keep the
    // pointer it is given. It stays empty for a direct source, whose rows are passed in place.
    std::vector<uint32_t> expanded;
    if constexpr (std::is_same_v<Source, PaletteSource>)
        expanded.resize(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        uint32_t* d = dest + static_cast<ptrdiff_t>(y) * destStride;
        if constexpr (std::is_same_v<Source, DirectSource>) {
            row(d, src.mBits + static_cast<ptrdiff_t>(y) * src.mStride, width);
        } else {
            for (int x = 0; x < width; ++x)
                expanded[static_cast<size_t>(x)] = src.At(y, x);
            row(d, expanded.data(), width);
        }
    }
}

// Chosen once per blit so that the pixel loop carries no test for it. White needs no multiply by
// the colour, Grey has one factor for the three channels and can scale red and blue in one word,
// Colour scales each channel by its own factor.
enum class Tint { White, Grey, Colour };

// The general blend for any destination alpha, one pixel at a time. The colour's alpha scales the
// source alpha first, the table turns that and the destination alpha into na and f, and the
// channels are then mixed with weights 256 - f and f.
template <Tint T, typename Source>
void PerPixelBlt(uint32_t* dest, int destStride, const Source& src, int width, int height, const Color& color)
{
    const uint16_t* table = Composite().mEntry;
    const uint32_t ca = static_cast<uint32_t>(color.mAlpha);
    const uint32_t cr = static_cast<uint32_t>(color.mRed);
    const uint32_t cg = static_cast<uint32_t>(color.mGreen);
    const uint32_t cb = static_cast<uint32_t>(color.mBlue);
    for (int row = 0; row < height; ++row) {
        uint32_t* d = dest + static_cast<ptrdiff_t>(row) * destStride;
        for (int col = 0; col < width; ++col) {
            const uint32_t s = src.At(row, col);
            uint32_t sa = s >> 24;
            // The colour's alpha works as an opacity: 128 over a source alpha of 128 leaves (128 ×
            // 128) / 255 = 64. White skips this step, and also the colour factors below.
            if constexpr (T != Tint::White)
                sa = (sa * ca) / 255;
            // Needed for more than speed, as the table has no usable entry for 0: it would read na
            // 0 and clear the destination's alpha.
            if (sa == 0)
                continue;
            const uint32_t dw = d[col];
            const uint32_t entry = table[(sa << 8) | (dw >> 24)];
            const uint32_t na = entry >> 8;
            const uint32_t f = entry & 0xFF;
            uint32_t out;
            if constexpr (T == Tint::White) {
                // Red and green keep their fractions until the final mask, while blue loses its
                // own in each shift. White over white with f 255 gives red (255 + 65025) >> 8 =
                // 255 but blue 0 + 254 = 254. Rounding it another way changes pixels.
                out = (((((256 - f) * RB(dw)) >> 8) + ((f * RB(s)) >> 8)) & 0x00FF00FF) |
                      (((((256 - f) * G(dw)) >> 8) + ((f * G(s)) >> 8)) & 0x0000FF00);
            } else if constexpr (T == Tint::Grey) {
                // Red and blue are scaled by the colour and masked before the blend weight, since
                // a third factor would overflow the shared word. Green takes both factors at once:
                // 255 × 65280 × 255 is just under 2^32.
                out = (((((256 - f) * RB(dw)) >> 8) + ((f * (((cr * RB(s)) >> 8) & 0x00FF00FF)) >> 8)) & 0x00FF00FF) |
                      (((((256 - f) * G(dw)) >> 8) + ((f * G(s) * cr) >> 16)) & 0x0000FF00);
            } else {
                // Three factors fit in 32 bits for blue and for green, but not for red at bits
                // 16..23. Red is therefore shifted down between its two multiplies.
                out = (((((256 - f) * (dw & 0xFF)) >> 8) + ((cb * (s & 0xFF) * f) >> 16)) & 0xFF) |
                      (((((256 - f) * G(dw)) >> 8) + ((cg * G(s) * f) >> 16)) & 0xFF00) |
                      (((((256 - f) * (dw & 0xFF0000)) >> 8) + ((cr * ((f * (s & 0xFF0000)) >> 8)) >> 8)) & 0xFF0000);
            }
            d[col] = (na << 24) | out;
        }
    }
}

template <typename Source>
void NormalBltFrom(uint32_t* dest, int destStride, bool opaqueDest, const Source& src,
                   const unsigned char* rl, int width, int height, const Color& color, bool fast)
{
    // The run table is supplied by NormalBlt only for an opaque destination and white, and is null
    // otherwise. RunLengthBlt must stay behind that same pair of conditions.
    const bool white = color == Color::White;
    // The runs are made from the source's words, so the row loop's word by
    // word choice of skip, copy or blend is the run walk's.
    if (opaqueDest && white && fast)
        ForEachSourceRow(dest, destStride, src, width, height,
                         [](uint32_t* d, const uint32_t* s, int n) { PixelRows::OverOpaqueRow(d, s, n); });
    else if (opaqueDest && white)
        RunLengthBlt(dest, destStride, src, rl, width, height);
    else if (white && fast)
        ForEachSourceRow(dest, destStride, src, width, height,
                         [](uint32_t* d, const uint32_t* s, int n) { PixelRows::OverRow(d, s, n); });
    else if (white)
        PerPixelBlt<Tint::White>(dest, destStride, src, width, height, color);
    else if (color.mRed == color.mGreen && color.mGreen == color.mBlue)
        PerPixelBlt<Tint::Grey>(dest, destStride, src, width, height, color);
    else
        PerPixelBlt<Tint::Colour>(dest, destStride, src, width, height, color);
}

// Adds source to destination channel by channel and sends each sum through the table t, which sets
// what happens above 255. The two flags are template parameters, so the loop has no test for tint
// or alpha per pixel.
template <bool White, bool SourceAlpha, typename Source>
void AdditiveLoop(uint32_t* dest, int destStride, const Source& src, int width, int height,
                  const unsigned char* t, uint32_t cr, uint32_t cg, uint32_t cb)
{
    for (int row = 0; row < height; ++row) {
        uint32_t* d = dest + static_cast<ptrdiff_t>(row) * destStride;
        for (int col = 0; col < width; ++col) {
            const uint32_t s = src.At(row, col);
            const uint32_t dw = d[col];
            // Channels stay at their own bit positions, so the products of red and green carry
            // their fractions along until the table index is taken.
            uint32_t sr = s & 0xFF0000;
            uint32_t sg = s & 0xFF00;
            uint32_t sb = s & 0xFF;
            if constexpr (!White) {
                // A tint factor of 128 makes 200 into 100. A factor of 255 still takes a little
                // off, as 255 × 255 >> 8 is 254, which is why white has a path that does not
                // multiply.
                sr = (cr * sr) >> 8;
                sg = (cg * sg) >> 8;
                sb = (cb * sb) >> 8;
            }
            if constexpr (SourceAlpha) {
                const uint32_t sa = s >> 24;
                sr = (sa * sr) >> 8;
                sg = (sa * sg) >> 8;
                sb = (sa * sb) >> 8;
            }
            // Two channels add up to at most 510, so the table needs 511 entries. With a
            // saturating table, 200 + 100 looks up entry 300 and gives 255.
            const uint32_t red = t[((dw & 0xFF0000) + sr) >> 16];
            const uint32_t green = t[((dw & 0xFF00) + sg) >> 8];
            const uint32_t blue = t[(dw & 0xFF) + sb];
            // Adding light leaves the destination's alpha as it was, even where that is 0.
            d[col] = (dw & 0xFF000000) | (red << 16) | (green << 8) | blue;
        }
    }
}

template <typename Source>
void AdditiveBltFrom(uint32_t* dest, int destStride, const Source& src, int width, int height,
                     const Color& color, bool sourceAlpha, const unsigned char* t, bool fast)
{
    // The packed adds can only clamp, so a table with any other contents has to go through the
    // lookup loops below.
    if (fast && PixelRows::IsAddClampTable(t)) {
        // The table is plain saturation: packed saturating adds give its
        // entries.
        const bool white = color == Color::White;
        // The factors must be formed exactly as cr, cg and cb are for the loops below, or the fast
        // and the reference forms would give different pixels.
        const uint32_t a = static_cast<uint32_t>(color.mAlpha);
        const PixelRows::AddFactors factors{static_cast<uint32_t>(color.mRed) * a / 255,
                                            static_cast<uint32_t>(color.mGreen) * a / 255,
                                            static_cast<uint32_t>(color.mBlue) * a / 255};
        using PixelRows::AddKind;
        // These are the four cases that the two template flags of AdditiveLoop tell apart.
        const AddKind kind = white ? (sourceAlpha ? AddKind::SourceAlpha : AddKind::Plain)
                                   : (sourceAlpha ? AddKind::TintedSourceAlpha : AddKind::Tinted);
        ForEachSourceRow(dest, destStride, src, width, height, [&](uint32_t* d, const uint32_t* s, int n) {
            PixelRows::AddRow<1>(d, s, n, kind, factors, false);
        });
        return;
    }
    if (color == Color::White) {
        // The zeros are never read: the white instantiations leave the tint step out.
        if (sourceAlpha)
            AdditiveLoop<true, true>(dest, destStride, src, width, height, t, 0, 0, 0);
        else
            AdditiveLoop<true, false>(dest, destStride, src, width, height, t, 0, 0, 0);
        return;
    }
    // The colour's alpha is folded into the tint beforehand, since it is the same for the whole
    // blit: red 200 at alpha 128 becomes 25600 / 255 = 100.
    const uint32_t a = static_cast<uint32_t>(color.mAlpha);
    const uint32_t cr = (static_cast<uint32_t>(color.mRed) * a) / 255;
    const uint32_t cg = (static_cast<uint32_t>(color.mGreen) * a) / 255;
    const uint32_t cb = (static_cast<uint32_t>(color.mBlue) * a) / 255;
    if (sourceAlpha)
        AdditiveLoop<false, true>(dest, destStride, src, width, height, t, cr, cg, cb);
    else
        AdditiveLoop<false, false>(dest, destStride, src, width, height, t, cr, cg, cb);
}

} // namespace

namespace {

// Whether the fast loops may draw from srcArea of src onto destArea of
// dest. Onto itself, where the two areas meet, the reference loops read
// words they have just written (and the runs describe the words as they
// were before); the fast loops, which read a group or a row before writing
// it, choose by each word or keep sampled rows, would not give the same
// pixels.
bool FastLoopsFit(const MemoryImage* dest, const MemoryImage* src, const TRect<int>& destArea,
                  const TRect<int>& srcArea)
{
    // A single switch that sends the blits here to their reference loops, with which the fast
    // results can be compared.
    if (gReferenceBlitters)
        return false;
    if (src != dest)
        return true;
    // Rectangles that merely touch do not meet: a destination of width 10 at x 0 and a source at x
    // 10 pass the first or second test. One pixel less between them, with rows in common, and the
    // reference loops are used.
    return destArea.mX >= srcArea.mX + srcArea.mWidth || srcArea.mX >= destArea.mX + destArea.mWidth ||
           destArea.mY >= srcArea.mY + srcArea.mHeight || srcArea.mY >= destArea.mY + destArea.mHeight;
}

} // namespace

// Picks the blend by draw mode, 0 for normal and 1 for additive; other modes draw nothing. Neither
// this nor the two blits clip, so srcRect must lie within the source and its copy at x, y within
// this image.
void MemoryImage::Blt(Image* image, int x, int y, const TRect<int>& srcRect, const Color& theColor, int drawMode)
{
    image->mDrawn = true;
    // The blitters cast these parts to unsigned and multiply them in packed words, so a negative
    // or larger part would spill into the neighbouring channels.
    TALVO_ASSERT((theColor.mRed >= 0) && (theColor.mRed <= 255));
    TALVO_ASSERT((theColor.mGreen >= 0) && (theColor.mGreen <= 255));
    TALVO_ASSERT((theColor.mBlue >= 0) && (theColor.mBlue <= 255));
    TALVO_ASSERT((theColor.mAlpha >= 0) && (theColor.mAlpha <= 255));
    if (drawMode == 0)
        NormalBlt(image, x, y, srcRect, theColor);
    else if (drawMode == 1)
        AdditiveBlt(image, x, y, srcRect, theColor);
}

// Chooses the source form and the loop, then blends srcRect at x, y. Palettised sources are read
// through their table instead of being expanded. An image that is not a MemoryImage is marked as
// drawn but leaves this one unchanged.
void MemoryImage::NormalBlt(Image* image, int x, int y, const TRect<int>& srcRect, const Color& color)
{
    image->mDrawn = true;
    MemoryImage* src = dynamic_cast<MemoryImage*>(image);
    if (src == nullptr)
        return;
    // The destination first: for a blit of an image onto itself this expands
    // a palette form before the source form is chosen.
    uint32_t* dest = GetBits() + static_cast<ptrdiff_t>(y) * mWidth + x;
    // Taken from the flags as they stand, without looking at the pixels. It lets the loops leave
    // out the alpha arithmetic and write 255 as the alpha of blended pixels, so a wrong flag here
    // shows in the picture.
    const bool opaqueDest = !mHasAlpha && !mHasTrans;
    // The run table is asked for only when a loop may walk it, because asking can mean building it
    // for the whole source.
    const bool runLengths = opaqueDest && color == Color::White;
    const int w = srcRect.mWidth;
    const int h = srcRect.mHeight;
    const bool fast = FastLoopsFit(this, src, TRect<int>(x, y, srcRect.mWidth, srcRect.mHeight), srcRect);
    // One offset serves the words, the index bytes and the run table, as they all have one entry
    // per source pixel: a rectangle at (3, 2) in an image 10 wide starts at entry 23.
    const ptrdiff_t first = static_cast<ptrdiff_t>(srcRect.mY) * src->mWidth + srcRect.mX;
    if (src->mColorTable != nullptr) {
        const unsigned char* rl = runLengths ? src->GetRLAlphaData() + first : nullptr;
        const PaletteSource s{src->mColorIndices + first, src->mColorTable, src->mWidth};
        NormalBltFrom(dest, mWidth, opaqueDest, s, rl, w, h, color, fast);
    } else {
        const uint32_t* bits = src->GetBits();
        const unsigned char* rl = runLengths ? src->GetRLAlphaData() + first : nullptr;
        const DirectSource s{bits + first, src->mWidth};
        NormalBltFrom(dest, mWidth, opaqueDest, s, rl, w, h, color, fast);
    }
    // Has to follow the loops: it drops derived data, and for a blit of an image onto itself the
    // run table just walked belongs to this image.
    BitsChanged();
}

// Adds srcRect at x, y through the application's clamp table. The usual glow case, white over a
// source with alpha, goes through the cached premultiplied pixels; the others pick a loop by
// source form and colour.
void MemoryImage::AdditiveBlt(Image* image, int x, int y, const TRect<int>& srcRect, const Color& color)
{
    image->mDrawn = true;
    MemoryImage* src = dynamic_cast<MemoryImage*>(image);
    if (src == nullptr)
        return;
    uint32_t* dest = GetBits() + static_cast<ptrdiff_t>(y) * mWidth + x;
    const unsigned char* t = mApp->mAddClampTable;
    // The flag as it stands: no CommitBits here.
    const bool sourceAlpha = src->mHasAlpha;
    const ptrdiff_t first = static_cast<ptrdiff_t>(srcRect.mY) * src->mWidth + srcRect.mX;
    // White over a source with alpha adds (alpha × channel) >> 8: the
    // source's premultiplied copy holds exactly that, so the rows only add.
    // Not onto itself, where the reference reads pixels it has just added to.
    if (sourceAlpha && src != this && color == Color::White && !gReferenceBlitters &&
        PixelRows::IsAddClampTable(t)) {
        // When no premultiplied copy can be had, control falls through to the general path, which
        // computes the same sums.
        if (const uint32_t* premultiplied = src->GetPremultipliedBits(); premultiplied != nullptr) {
            // The copy has one word per pixel whatever the source's own form, so a palettised
            // source is read directly here. Alpha 128 and channel 200 are stored as 25600 >> 8 =
            // 100, the value AdditiveLoop would compute.
            const DirectSource s{premultiplied + first, src->mWidth};
            const auto add = [](uint32_t* d, const uint32_t* w, int n) {
                PixelRows::AddRow<1>(d, w, n, PixelRows::AddKind::Plain, PixelRows::AddFactors{}, false);
            };
            ForEachSourceRow(dest, mWidth, s, srcRect.mWidth, srcRect.mHeight, add);
            // This path returns early and so has to report the change itself.
            BitsChanged();
            return;
        }
    }
    const bool fast = FastLoopsFit(this, src, TRect<int>(x, y, srcRect.mWidth, srcRect.mHeight), srcRect);
    if (src->mColorTable != nullptr) {
        const PaletteSource s{src->mColorIndices + first, src->mColorTable, src->mWidth};
        AdditiveBltFrom(dest, mWidth, s, srcRect.mWidth, srcRect.mHeight, color, sourceAlpha, t, fast);
    } else {
        const DirectSource s{src->GetBits() + first, src->mWidth};
        AdditiveBltFrom(dest, mWidth, s, srcRect.mWidth, srcRect.mHeight, color, sourceAlpha, t, fast);
    }
    BitsChanged();
}

// A blit at a fractional position is handled as a rotation by 0 about the corner, so its clipping
// and sampling are those of BltRotated.
void MemoryImage::BltF(Image* image, float x, float y, const TRect<int>& srcRect, const TRect<int>& clipRect,
                       const Color& color, int drawMode)
{
    image->mDrawn = true;
    BltRotated(image, x, y, srcRect, clipRect, color, drawMode, 0.0, 0.0f, 0.0f);
}

// Cuts the destination to the clip and carries the cut over to the source, then samples either the
// nearest pixels or a filtered average. The cut source is kept in doubles, so that a clipped
// stretch samples at the same scale as the whole one.
void MemoryImage::StretchBlt(Image* image, const TRect<int>& destRect, const TRect<int>& srcRect,
                             const TRect<int>& clipRect, const Color& color, int drawMode, bool fastStretch)
{
    image->mDrawn = true;
    TRect<double> newSrc;
    TRect<int> newDest;
    // Nothing of the source is left inside the clip; no pixel changes, so BitsChanged is not
    // called either.
    if (!StretchBltClipHelper(srcRect, clipRect, destRect, newSrc, newDest))
        return;
    if (fastStretch)
        FastStretchBlt(image, newDest, newSrc, color, drawMode);
    else
        SlowStretchBlt(image, newDest, newSrc, color, drawMode);
}

bool MemoryImage::StretchBltClipHelper(const TRect<int>& srcRect, const TRect<int>& clipRect,
                                       const TRect<int>& destRect, TRect<double>& newSrcRect,
                                       TRect<int>& newDestRect)
{
    newDestRect = destRect.Intersection(clipRect);
    const double sx = static_cast<double>(srcRect.mWidth) / destRect.mWidth;
    const double sy = static_cast<double>(srcRect.mHeight) / destRect.mHeight;
    newSrcRect = TRect<double>(srcRect.mX + (newDestRect.mX - destRect.mX) * sx,
                               srcRect.mY + (newDestRect.mY - destRect.mY) * sy,
                               srcRect.mWidth + (newDestRect.mWidth - destRect.mWidth) * sx,
                               srcRect.mHeight + (newDestRect.mHeight - destRect.mHeight) * sy);
    return newSrcRect.mWidth > 0 && newSrcRect.mHeight > 0;
}

// The vertical part matches StretchBltClipHelper. Horizontally, a 10-wide source shown 20 wide and
// clipped to its left 15 columns loses 5 on the right: the new source starts at 5 × 0.5 = 2.5 and
// is 7.5 wide. The rectangle is only cut here; walking it backwards is left to the caller.
bool MemoryImage::StretchBltMirrorClipHelper(const TRect<int>& srcRect, const TRect<int>& clipRect,
                                             const TRect<int>& destRect, TRect<double>& newSrcRect,
                                             TRect<int>& newDestRect)
{
    newDestRect = destRect.Intersection(clipRect);
    const double sx = static_cast<double>(srcRect.mWidth) / destRect.mWidth;
    const double sy = static_cast<double>(srcRect.mHeight) / destRect.mHeight;
    // Flipped: what the clip cuts off on the right comes off the source's left.
    newSrcRect = TRect<double>(
        srcRect.mX + ((destRect.mWidth - newDestRect.mWidth) - (newDestRect.mX - destRect.mX)) * sx,
        srcRect.mY + (newDestRect.mY - destRect.mY) * sy,
        srcRect.mWidth + (newDestRect.mWidth - destRect.mWidth) * sx,
        srcRect.mHeight + (newDestRect.mHeight - destRect.mHeight) * sy);
    return newSrcRect.mWidth > 0 && newSrcRect.mHeight > 0;
}

// Nearest-pixel stretch: each destination pixel takes one source pixel, found by stepping through
// the source rectangle, and is blended like a white normal blit.
void MemoryImage::FastStretchBlt(Image* image, const TRect<int>& destRect, const TRect<double>& srcRect,
                                 const Color& color, int)
{
    MemoryImage* src = dynamic_cast<MemoryImage*>(image);
    if (src != nullptr && color == Color::White && destRect.mWidth > 0 && destRect.mHeight > 0) {
        const uint32_t* srcBits = src->GetBits();
        uint32_t* destBits = GetBits();
        // Source pixels per destination pixel: above 1 pixels are skipped, below 1 they repeat.
        const double stepX = srcRect.mWidth / destRect.mWidth;
        const double stepY = srcRect.mHeight / destRect.mHeight;
        // Sample columns once per call. Clamped to the image so that rounding
        // at a rectangle's far edge can never read outside the source.
        std::vector<int> columns(static_cast<size_t>(destRect.mWidth));
        for (int i = 0; i < destRect.mWidth; ++i) {
            // The position is cut down, not rounded: from 2.5 with a step of 0.5 the columns are
            // 2, 3, 3, 4, 4.
            int c = static_cast<int>(srcRect.mX + i * stepX);
            columns[static_cast<size_t>(i)] = c < 0 ? 0 : (c >= src->mWidth ? src->mWidth - 1 : c);
        }
        const uint16_t* table = Composite().mEntry;
        // The fast form samples a source row once into a buffer, reused
        // while enlarging repeats the row, and blends it as a plain blit.
        const bool fast = FastLoopsFit(this, src, destRect, TRect<int>(0, 0, src->mWidth, src->mHeight));
        // Its size doubles as the switch between the two forms: the width is above 0 here, so the
        // buffer is empty exactly when the fast form does not fit.
        std::vector<uint32_t> sampled(fast ? static_cast<size_t>(destRect.mWidth) : 0);
        // No row has this number, as r is clamped to 0 or more, so the first destination row
        // always fills the buffer.
        int sampledRow = -1;
        for (int j = 0; j < destRect.mHeight; ++j) {
            int r = static_cast<int>(srcRect.mY + j * stepY);
            r = r < 0 ? 0 : (r >= src->mHeight ? src->mHeight - 1 : r);
            const uint32_t* srow = srcBits + static_cast<ptrdiff_t>(r) * src->mWidth;
            uint32_t* d = destBits + static_cast<ptrdiff_t>(destRect.mY + j) * mWidth + destRect.mX;
            if (!sampled.empty()) {
                if (r != sampledRow) {
                    for (size_t i = 0; i < sampled.size(); ++i)
                        sampled[i] = srow[columns[i]];
                    sampledRow = r;
                }
                PixelRows::OverRow(d, sampled.data(), destRect.mWidth);
                continue;
            }
            for (int i = 0; i < destRect.mWidth; ++i) {
                const uint32_t s = srow[columns[static_cast<size_t>(i)]];
                const uint32_t sa = s >> 24;
                if (sa == 0)
                    continue;
                const uint32_t dw = d[i];
                const uint32_t entry = table[(sa << 8) | (dw >> 24)];
                const uint32_t na = entry >> 8;
                const uint32_t f = entry & 0xFF;
                // The same weights and rounding as the white case of PerPixelBlt, written channel
                // by channel. Keep the two in step, since the fast form replaces either with the
                // same row function.
                const uint32_t blue = ((((256 - f) * (dw & 0xFF)) >> 8) + ((f * (s & 0xFF)) >> 8)) & 0xFF;
                const uint32_t green = ((((256 - f) * (dw & 0xFF00)) >> 8) + ((f * (s & 0xFF00)) >> 8)) & 0xFF00;
                const uint32_t red =
                    ((((256 - f) * (dw & 0xFF0000)) >> 8) + ((f * (s & 0xFF0000)) >> 8)) & 0xFF0000;
                d[i] = (na << 24) | red | green | blue;
            }
        }
    }
    BitsChanged();
}

namespace {

// Four accumulators per buffer entry, in the order blue, green, red, alpha.
struct Accum {
    // Signed, since weights can be negative. Horizontal weights add up to at most 257 and vertical
    // ones to 256 for an output pixel, so a full channel reaches 255 × 257 × 256 = 16776960, which
    // is 255 again after >> 16.
    int32_t c[4];
};

// Adds one texel at the given weight. Colour is not weighted by alpha, so the colour of a fully
// transparent texel enters the average too.
void AddWeighted(Accum& e, int32_t weight, uint32_t pixel)
{
    e.c[0] += weight * static_cast<int32_t>(pixel & 0xFF);
    e.c[1] += weight * static_cast<int32_t>((pixel >> 8) & 0xFF);
    e.c[2] += weight * static_cast<int32_t>((pixel >> 16) & 0xFF);
    e.c[3] += weight * static_cast<int32_t>(pixel >> 24);
}

// Wider units where the processor has them, chosen when the program loads;
// the build itself stays at the baseline.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define TALVO_WIDE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TALVO_WIDE_CLONES
#endif

// out[j] += weight × row[j], over whole rows of accumulators.
TALVO_WIDE_CLONES void AddRowWeighted(int32_t* __restrict out, const int32_t* __restrict row, int32_t weight, int n)
{
    // n counts single integers, four for each accumulator entry. The restrict qualifiers require
    // that out and row do not overlap.
    for (int j = 0; j < n; ++j)
        out[j] += weight * row[j];
}

// out[j] = w0 × a[j] + w1 × b[j].
TALVO_WIDE_CLONES void MixRows(int32_t* __restrict out, const int32_t* __restrict a, const int32_t* __restrict b,
                               int32_t w0, int32_t w1, int n)
{
    for (int j = 0; j < n; ++j)
        out[j] = w0 * a[j] + w1 * b[j];
}

/// The filtered stretch streamed: the same sums as the two whole-area
/// passes, formed a row at a time. Source rows are resampled horizontally
/// when first needed, and each destination row is composed as soon as no
/// later source row adds to it, so two rows of each kind are all the
/// memory it takes.
template <typename PixelAt, typename RowAt>
void StreamedSlowStretch(uint32_t* destBits, int destStride, const uint32_t* destEnd, int destX, int destY,
                         int dw, int dh, double sx, double sy, double sw, double sh, int x0, int y0, int cw, int ch,
                         int srcW, const PixelAt& pixelAt, const RowAt& rowAt)
{
    // Entry 0 is a left margin, entries 1 to dw are the destination columns, and the rest are a
    // right margin. The margins catch the parts of source pixels that stick out of a fractional
    // source rectangle, so the inner loops need no edge tests.
    const int rowLen = dw + 4;
    const int n = rowLen * 4;
    const int aNewHorzPixelsEnd = rowLen - 1;
    const int aNewPixelsEnd = dh + 3;

    // The horizontal pass's weights, once per column (shrinking) or entry
    // (enlarging).
    struct Tap {
        // When shrinking there is one tap per source column, and p0 and p1 are the entries it adds
        // to. When enlarging there is one per destination entry, and they are the source columns
        // it reads. p1 counts only if split is set.
        int     p0, p1;
        int32_t w0, w1;
        bool    split;
    };
    std::vector<Tap> taps;
    // Enlarging: the taps as plain arrays over one row's words.
    int rowStart = 0;
    int rowSpan = 0;
    std::vector<uint32_t> rowWords;
    std::vector<int> firsts, seconds;
    std::vector<int32_t> weights0, weights1;
    int neighbours = 0;  // leading taps whose texels are neighbours
    std::vector<uint32_t> packedWeights;
    const bool shrinkX = dw <= sw;
    if (shrinkX) {
        const double scale = dw / sw;
        taps.resize(static_cast<size_t>(cw));
        for (int i = 0; i < cw; ++i) {
            // The span of source column i in entries, shifted by 1 for the margin. With sx 2.5, sw
            // 4 and dw 2 the scale is 0.5: column 2 covers 0.75 to 1.25 and puts weight 64 into
            // the margin and 64 into entry 1. Column 3 adds 128 there and column 4 another 64,
            // together 256.
            const double pos = i * scale + (x0 - sx) * scale + 1.0;
            const int p0 = static_cast<int>(pos);
            const int p1 = static_cast<int>(pos + scale);
            Tap& t = taps[static_cast<size_t>(i)];
            // A span is at most 1 long when shrinking, so it crosses one boundary at most and two
            // targets are enough.
            t.split = p0 != p1;
            t.p0 = p0;
            t.p1 = p0 + 1;
            if (!t.split) {
                t.w0 = static_cast<int32_t>(scale * 257.0);
                t.w1 = 0;
            } else {
                t.w0 = static_cast<int32_t>((p1 - pos) * 257.0);
                t.w1 = static_cast<int32_t>((pos + scale - p1) * 257.0);
            }
            TALVO_ASSERT(p0 <= aNewHorzPixelsEnd);
            if (t.split) {
                const int d = p0 + 1;
                TALVO_ASSERT(d <= aNewHorzPixelsEnd);
            }
        }
    } else {
        // The step makes the first entry fall on the first source pixel and the last on the last:
        // 3 pixels over 5 entries are sampled at 0, 0.5, 1, 1.5 and 2. A single entry would divide
        // by zero and has its own case.
        const double step = dw == 1 ? sw / dw : (sw - 1.0) / (dw - 1);
        taps.resize(static_cast<size_t>(dw) + 1);
        for (int k = 1; k <= dw; ++k) {
            const double pos = sx + (k - 1) * step;
            int p = static_cast<int>(pos);
            Tap& t = taps[static_cast<size_t>(k)];
            // Weights come from the position before p is clamped, and the second is the remainder,
            // so that they add up to 257 exactly. At 1.25 they are 192 and 65. A source narrower
            // than one pixel makes the step negative: at -0.5 they are 385 and -128.
            t.w0 = static_cast<int32_t>((1.0 - (pos - p)) * 257.0);
            t.w1 = 257 - t.w0;
            p = p < 0 ? 0 : (p >= srcW ? srcW - 1 : p);
            t.p0 = p;
            // In the last column the pixel is its own neighbour, so nothing is read past the row's
            // end.
            t.p1 = p + 1 >= srcW ? p : p + 1;
            t.split = true;
        }
        rowStart = taps[1].p0;
        int rowEnd = rowStart;
        for (int k = 1; k <= dw; ++k) {
            const Tap& t = taps[static_cast<size_t>(k)];
            // The minimum needs searching for, since with a negative step the first tap is not the
            // leftmost.
            rowStart = std::min({rowStart, t.p0, t.p1});
            rowEnd = std::max({rowEnd, t.p0, t.p1});
        }
        rowSpan = rowEnd - rowStart + 1;
        rowWords.resize(static_cast<size_t>(rowSpan));
        for (int k = 1; k <= dw; ++k) {
            const Tap& t = taps[static_cast<size_t>(k)];
            // From here on columns count from rowStart, so that the same taps fit the source's own
            // words and the looked-up copy.
            firsts.push_back(t.p0 - rowStart);
            seconds.push_back(t.p1 - rowStart);
            weights0.push_back(t.w0);
            weights1.push_back(t.w1);
        }
        // Mostly each tap's texels are neighbours and its weights small: the
        // rows then read each pair at once, up to the first tap that is not
        // (the last, clamped at the edge, when the source is enlarged).
        const auto small = [](int32_t w) { return w >= -32768 && w <= 32767; };
        while (neighbours < dw) {
            const auto k = static_cast<size_t>(neighbours);
            if (seconds[k] != firsts[k] + 1 || !small(weights0[k]) || !small(weights1[k]))
                break;
            // Two signed 16-bit weights in one word, the second in the upper half: 192 and 65
            // become 0x004100C0. Without the mask a negative first weight would overwrite the
            // second with its sign bits.
            packedWeights.push_back((static_cast<uint32_t>(weights1[k]) << 16) |
                                    (static_cast<uint32_t>(weights0[k]) & 0xFFFF));
            ++neighbours;
        }
    }

    // Resamples source row y0 + r into out, four sums per entry. Shrinking spreads each source
    // pixel over the entries it covers; enlarging gathers two pixels for each entry.
    const auto horizontal = [&](int r, int32_t* out) {
        if (shrinkX) {
            // Shrinking adds into the entries, and the buffer still holds the previous row.
            std::fill(out, out + n, 0);
            for (int i = 0; i < cw; ++i) {
                const Tap& t = taps[static_cast<size_t>(i)];
                const uint32_t pixel = pixelAt(x0 + i, y0 + r);
                const int32_t c[4] = {static_cast<int32_t>(pixel & 0xFF), static_cast<int32_t>((pixel >> 8) & 0xFF),
                                      static_cast<int32_t>((pixel >> 16) & 0xFF),
                                      static_cast<int32_t>(pixel >> 24)};
                int32_t* e0 = out + 4 * t.p0;
                for (int q = 0; q < 4; ++q)
                    e0[q] += t.w0 * c[q];
                if (t.split) {
                    int32_t* e1 = out + 4 * t.p1;
                    for (int q = 0; q < 4; ++q)
                        e1[q] += t.w1 * c[q];
                }
            }
        } else {
            // The row's words from the first column sampled to the last: the
            // source's own, or looked up through its palette. Every entry
            // the rows below read is written here, so none is cleared.
            const uint32_t* words = rowAt(rowStart, y0 + r);
            // A palette row is looked up once into rowWords, for just the columns that the taps
            // read.
            if (words == nullptr) {
                for (int c = 0; c < rowSpan; ++c)
                    rowWords[static_cast<size_t>(c)] = pixelAt(rowStart + c, y0 + r);
                words = rowWords.data();
            }
            // Starts at entry 1, past the margin. The leading taps take the paired form, and those
            // from the first exception on are mixed below with separate indices.
            PixelRows::MixNeighbourTexels(out + 4, words, firsts.data(), packedWeights.data(), neighbours);
            if (neighbours < dw)
                PixelRows::MixTexelPairs(out + 4 + 4 * neighbours, words, firsts.data() + neighbours,
                                         seconds.data() + neighbours, weights0.data() + neighbours,
                                         weights1.data() + neighbours, dw - neighbours);
        }
    };

    // Destination row y is vertical row y + 1; rows past dh are margins.
    const auto emit = [&](int k, const int32_t* row) {
        // The vertical margins, row 0 and those past dh, gather what falls outside the destination
        // and are dropped here.
        if (k < 1 || k > dh)
            return;
        uint32_t* d = destBits + static_cast<ptrdiff_t>(destY + k - 1) * destStride + destX;
        TALVO_ASSERT(d + dw - 1 < destEnd);
        PixelRows::ComposeResampledRow(d, row + 4, dw);
    };

    // Two rows of each kind: enlarging reads two neighbouring source rows at a time, and shrinking
    // has two destination rows open at a time.
    std::vector<int32_t> horz[2] = {std::vector<int32_t>(static_cast<size_t>(n)),
                                    std::vector<int32_t>(static_cast<size_t>(n))};
    std::vector<int32_t> vert[2] = {std::vector<int32_t>(static_cast<size_t>(n)),
                                    std::vector<int32_t>(static_cast<size_t>(n))};
    if (dh <= sh) {
        // Works like the horizontal shrink but with weights scaled to 256, and with rows as the
        // targets.
        const double scale = dh / sh;
        // Rows cur and cur + 1 are open: a source row adds to row p0 and
        // at most the next, and p0 never falls as the source row rises.
        int cur = 0;
        std::fill(vert[0].begin(), vert[0].end(), 0);
        std::fill(vert[1].begin(), vert[1].end(), 0);
        for (int r = 0; r < ch; ++r) {
            const double pos = r * scale + (y0 - sy) * scale + 1.0;
            const int p0 = static_cast<int>(std::floor(pos));
            const int p1 = static_cast<int>(std::floor(pos + scale));
            TALVO_ASSERT(p0 <= aNewPixelsEnd);
            TALVO_ASSERT(p1 <= aNewPixelsEnd);
            // No later source row reaches below p0, so rows before it are complete. Each is
            // written out and its buffer cleared for the row two further on, which has the same
            // lowest bit.
            while (cur < p0) {
                emit(cur, vert[cur & 1].data());
                std::fill(vert[cur & 1].begin(), vert[cur & 1].end(), 0);
                ++cur;
            }
            horizontal(r, horz[0].data());
            if (p0 == p1) {
                AddRowWeighted(vert[p0 & 1].data(), horz[0].data(), static_cast<int32_t>(scale * 256.0), n);
            } else {
                AddRowWeighted(vert[p0 & 1].data(), horz[0].data(), static_cast<int32_t>((p1 - pos) * 256.0), n);
                AddRowWeighted(vert[p1 & 1].data(), horz[0].data(), static_cast<int32_t>((pos + scale - p1) * 256.0),
                               n);
            }
        }
        // After the last source row the two open rows are still waiting. The second may be a
        // margin row, which emit drops.
        emit(cur, vert[cur & 1].data());
        emit(cur + 1, vert[(cur + 1) & 1].data());
    } else {
        const double step = dh == 1 ? sh / dh : (sh - 1.0) / (dh - 1);
        int held[2] = {-1, -1};  // the source row each horizontal buffer holds
        // Returns source row r resampled, from a buffer if it is already there. The pointer for p
        // stays valid while pNext is fetched, because the buffer given up is the one with the
        // lower row.
        const auto rowOf = [&](int r) -> const int32_t* {
            for (int b = 0; b < 2; ++b)
                if (held[b] == r)
                    return horz[b].data();
            // Rows are asked for in rising order: the lower one goes.
            const int b = held[0] < held[1] ? 0 : 1;
            horizontal(r, horz[b].data());
            held[b] = r;
            return horz[b].data();
        };
        for (int k = 1; k <= dh; ++k) {
            // Counted from the top of the fetched rows, not of the image: horizontal adds y0
            // itself.
            const double pos = (sy - static_cast<int>(sy)) + (k - 1) * step;
            int p = static_cast<int>(pos);
            const int32_t w0 = static_cast<int32_t>((1.0 - (pos - p)) * 256.0);
            const int32_t w1 = 256 - w0;
            p = p < 0 ? 0 : (p >= ch ? ch - 1 : p);
            // The last fetched row is its own neighbour, so rowOf is never asked for a row past ch
            // - 1.
            const int pNext = p >= ch - 1 ? p : p + 1;
            const int32_t* a = rowOf(p);
            const int32_t* b = rowOf(pNext);
            // Enlarging overwrites entries 1 to dw completely, so one buffer serves for each
            // destination row and needs no clearing.
            MixRows(vert[0].data() + 4, a + 4, b + 4, w0, w1, 4 * dw);
            emit(k, vert[0].data());
        }
    }
}

} // namespace

// Filtered stretch: the source is resampled horizontally, then vertically, and the result is
// blended onto the destination. Where the areas allow it the work is streamed row by row;
// otherwise the two whole-area passes below give the same sums.
void MemoryImage::SlowStretchBlt(Image* image, const TRect<int>& destRect, const TRect<double>& srcRect,
                                 const Color&, int)
{
    MemoryImage* src = dynamic_cast<MemoryImage*>(image);
    if (src == nullptr)
        return;
    const double sx = srcRect.mX;
    const double sy = srcRect.mY;
    const double sw = srcRect.mWidth;
    const double sh = srcRect.mHeight;
    const int dw = destRect.mWidth;
    const int dh = destRect.mHeight;

    // The whole pixels that cover the fractional rectangle: sx 2.5 and sw 4 give x0 2 and cw 5,
    // columns 2 to 6. The clamps after this keep the reads inside the image, while sx and sw stay
    // as they are so that the scale does not change.
    int x0 = static_cast<int>(std::floor(sx));
    int y0 = static_cast<int>(std::floor(sy));
    int cw = static_cast<int>(std::ceil((sx - x0) + sw));
    int ch = static_cast<int>(std::ceil((sy - y0) + sh));
    if (x0 < 0)
        x0 = 0;
    if (y0 < 0)
        y0 = 0;
    if (x0 + cw > src->mWidth)
        cw = src->mWidth - x0;
    if (y0 + ch > src->mHeight)
        ch = src->mHeight - y0;
    // Returning here leaves the pixels alone, so there is no change to report.
    if (cw < 1 || ch < 1 || dw < 1 || dh < 1)
        return;

    // Source words: the 32-bit form, or the palette through the indices.
    const uint32_t* table = src->mColorTable;
    const unsigned char* indices = src->mColorIndices;
    // Left null for a palettised source, which keeps its form; pixelAt and rowAt go by this.
    const uint32_t* bits = table != nullptr ? nullptr : src->GetBits();
    const int srcW = src->mWidth;
    // Takes coordinates in the whole image, so callers add x0 and y0 themselves.
    const auto pixelAt = [&](int px, int py) {
        const ptrdiff_t i = static_cast<ptrdiff_t>(py) * srcW + px;
        return table != nullptr ? table[indices[i]] : bits[i];
    };

    if (FastLoopsFit(this, src, destRect, TRect<int>(x0, y0, cw, ch))) {
        uint32_t* destBits = GetBits();
        // Null for a palette's indices, which must be looked up.
        const auto rowAt = [&](int px, int py) -> const uint32_t* {
            return bits != nullptr ? bits + static_cast<ptrdiff_t>(py) * srcW + px : nullptr;
        };
        // The end of the destination is passed only to bound the row writes by an assertion.
        StreamedSlowStretch(destBits, mWidth, destBits + static_cast<ptrdiff_t>(mWidth) * mHeight, destRect.mX,
                            destRect.mY, dw, dh, sx, sy, sw, sh, x0, y0, cw, ch, srcW, pixelAt, rowAt);
        BitsChanged();
        return;
    }

    const int rowLen = dw + 4;
    // The reference form gathers the complete horizontal pass before it writes any pixel, so an
    // image stretched onto itself is read in its old state throughout.
    std::vector<Accum> horz(static_cast<size_t>(ch) * static_cast<size_t>(rowLen), Accum{{0, 0, 0, 0}});
    const auto horzAt = [&](int r, int e) -> Accum& {
        const int d = e;
        const int aNewHorzPixelsEnd = rowLen - 1;
        TALVO_ASSERT(d <= aNewHorzPixelsEnd);
        return horz[static_cast<size_t>(r) * static_cast<size_t>(rowLen) + static_cast<size_t>(d)];
    };

    if (dw <= sw) {
        const double scale = dw / sw;
        for (int i = 0; i < cw; ++i) {
            // Positions and weights here and in the vertical pass have to match those of
            // StreamedSlowStretch term by term, including where they are cut to integers. A change
            // to one form needs the same change in the other.
            const double pos = i * scale + (x0 - sx) * scale + 1.0;
            const int p0 = static_cast<int>(pos);
            const int p1 = static_cast<int>(pos + scale);
            for (int r = 0; r < ch; ++r) {
                const uint32_t pixel = pixelAt(x0 + i, y0 + r);
                if (p0 == p1) {
                    AddWeighted(horzAt(r, p0), static_cast<int32_t>(scale * 257.0), pixel);
                } else {
                    AddWeighted(horzAt(r, p0), static_cast<int32_t>((p1 - pos) * 257.0), pixel);
                    AddWeighted(horzAt(r, p0 + 1), static_cast<int32_t>((pos + scale - p1) * 257.0), pixel);
                }
            }
        }
    } else {
        const double step = dw == 1 ? sw / dw : (sw - 1.0) / (dw - 1);
        for (int k = 1; k <= dw; ++k) {
            const double pos = sx + (k - 1) * step;
            int p = static_cast<int>(pos);
            const int32_t w0 = static_cast<int32_t>((1.0 - (pos - p)) * 257.0);
            const int32_t w1 = 257 - w0;
            p = p < 0 ? 0 : (p >= srcW ? srcW - 1 : p);
            const int pNext = p + 1 >= srcW ? p : p + 1;
            for (int r = 0; r < ch; ++r) {
                Accum& e = horzAt(r, k);
                e = Accum{{0, 0, 0, 0}};
                AddWeighted(e, w0, pixelAt(p, y0 + r));
                AddWeighted(e, w1, pixelAt(pNext, y0 + r));
            }
        }
    }

    // Four rows more than the destination: row 0 and the last three are margins, as with the
    // entries of a row.
    std::vector<Accum> vert(static_cast<size_t>(dh + 4) * static_cast<size_t>(rowLen), Accum{{0, 0, 0, 0}});
    const int aNewPixelsEnd = dh + 3;
    // Adds resampled source row r to one vertical row. The margin entries go along and are skipped
    // when the pixels are written.
    const auto addRow = [&](int target, int32_t weight, int r) {
        for (int e = 0; e < rowLen; ++e) {
            const Accum& h = horz[static_cast<size_t>(r) * static_cast<size_t>(rowLen) + static_cast<size_t>(e)];
            Accum& v = vert[static_cast<size_t>(target) * static_cast<size_t>(rowLen) + static_cast<size_t>(e)];
            for (int c = 0; c < 4; ++c)
                v.c[c] += weight * h.c[c];
        }
    };

    if (dh <= sh) {
        const double scale = dh / sh;
        for (int r = 0; r < ch; ++r) {
            const double pos = r * scale + (y0 - sy) * scale + 1.0;
            const int p0 = static_cast<int>(std::floor(pos));
            const int p1 = static_cast<int>(std::floor(pos + scale));
            if (p0 == p1) {
                const int d = p0;
                TALVO_ASSERT(d <= aNewPixelsEnd);
                addRow(d, static_cast<int32_t>(scale * 256.0), r);
            } else {
                const int d1 = p0;
                const int d2 = p1;
                TALVO_ASSERT(d1 <= aNewPixelsEnd);
                TALVO_ASSERT(d2 <= aNewPixelsEnd);
                addRow(d1, static_cast<int32_t>((p1 - pos) * 256.0), r);
                addRow(d2, static_cast<int32_t>((pos + scale - p1) * 256.0), r);
            }
        }
    } else {
        const double step = dh == 1 ? sh / dh : (sh - 1.0) / (dh - 1);
        for (int k = 1; k <= dh; ++k) {
            // The rows of horz start at the fetched top, so just the fraction of sy enters the
            // position.
            const double pos = (sy - static_cast<int>(sy)) + (k - 1) * step;
            int p = static_cast<int>(pos);
            const int32_t w0 = static_cast<int32_t>((1.0 - (pos - p)) * 256.0);
            const int32_t w1 = 256 - w0;
            p = p < 0 ? 0 : (p >= ch ? ch - 1 : p);
            const int pNext = p >= ch - 1 ? p : p + 1;
            for (int e = 1; e <= dw; ++e) {
                const Accum& a = horz[static_cast<size_t>(p) * static_cast<size_t>(rowLen) + static_cast<size_t>(e)];
                const Accum& b =
                    horz[static_cast<size_t>(pNext) * static_cast<size_t>(rowLen) + static_cast<size_t>(e)];
                Accum& v = vert[static_cast<size_t>(k) * static_cast<size_t>(rowLen) + static_cast<size_t>(e)];
                for (int c = 0; c < 4; ++c)
                    v.c[c] = w0 * a.c[c] + w1 * b.c[c];
            }
        }
    }

    uint32_t* destBits = GetBits();
    const uint32_t* aDestEnd = destBits + static_cast<ptrdiff_t>(mWidth) * mHeight;
    for (int y = 0; y < dh; ++y) {
        uint32_t* aDestPixels = destBits + static_cast<ptrdiff_t>(destRect.mY + y) * mWidth + destRect.mX;
        // Skips the margin row and the margin entry, so v[x] belongs to destination column x.
        const Accum* v = &vert[static_cast<size_t>(y + 1) * static_cast<size_t>(rowLen) + 1];
        for (int x = 0; x < dw; ++x, ++aDestPixels) {
            TALVO_ASSERT(aDestPixels < aDestEnd);
            // The accumulators are signed: a clipped enlargement can weigh a
            // neighbour negatively. Unsigned from here, as the blend expects.
            const uint32_t b = static_cast<uint32_t>(v[x].c[0] >> 16);
            const uint32_t g = static_cast<uint32_t>(v[x].c[1] >> 16);
            const uint32_t r = static_cast<uint32_t>(v[x].c[2] >> 16);
            const uint32_t a = static_cast<uint32_t>(v[x].c[3] >> 16);
            // Pixels that came out fully transparent leave the destination as it is.
            if (a == 0)
                continue;
            const uint32_t d = *aDestPixels;
            const uint32_t da = d >> 24;
            // The colour weight is the alpha itself, not the f of CompositeTable. With a 128, a
            // channel of 200 over 100 gives 50 + 100 = 150 whatever the destination's alpha; the
            // new alpha is 128 over an empty pixel and 255 over an opaque one.
            const uint32_t ia = 256 - a;
            *aDestPixels = ((((255 - da) * a) / 255 + da) << 24) |
                           ((((ia * (d & 0xFF)) >> 8) & 0xFF) + ((b * a) >> 8)) |
                           ((((ia * (d & 0xFF00)) >> 8) & 0xFF00) + ((g * a) >> 8) * 256) |
                           ((((ia * (d & 0xFF0000)) >> 8) & 0xFF0000) + ((r * a) >> 8) * 65536);
        }
    }
    BitsChanged();
}

} // namespace Talvo
