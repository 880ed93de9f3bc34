/*
 * Draws shapes, images and text onto one destination image, under a drawing state of translation,
 * scale, clip rectangle, colour, font and draw mode. Callers set that state first. An image draw
 * then shifts its position by the translation, cuts a given source rectangle to the image, and
 * passes the clip, or a rectangle already clipped, to a blit on the destination. PushState and
 * PopState bracket temporary changes. Wrapped text runs from WriteWordWrapped, which finds the
 * lines, through WriteString, which handles colour codes, to the font.
 */
#include "talvoappframework/graphics/Graphics.h"

#include "talvoappframework/graphics/DDImage.h"
#include "talvoappframework/fonts/Font.h"
#include "talvoappframework/graphics/Image.h"
#include "talvoappframework/core/TalvoAssert.h"
#include "talvoappframework/core/TalvoMatrix3.h"
#include "talvoappframework/core/TalvoVector3.h"
#include "talvoappframework/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Talvo {

namespace {

// Source rectangles can come from data files. One that is not wholly inside
// its image is cut to the image, and the caller moves the destination by
// what was cut, so no draw ever reads outside an image.
struct SourceCut {
    // The part of the source that lies inside the image. Callers preset it to the full rectangle,
    // so when no cut is needed it is already right and the four counts stay zero.
    TRect<int> mRect;
    int        mLeft = 0;   // columns cut on the left
    int        mTop = 0;    // rows cut at the top
    int        mRight = 0;  // columns cut on the right
    int        mBottom = 0; // rows cut at the bottom
};

// The sums are made in 64 bits so that a large position plus a large size cannot wrap round and
// pass the test. An empty rectangle counts as inside; a negative size does not.
bool SourceInside(const Image* image, const TRect<int>& src)
{
    return src.mX >= 0 && src.mY >= 0 && src.mWidth >= 0 && src.mHeight >= 0 &&
           static_cast<int64_t>(src.mX) + src.mWidth <= image->mWidth &&
           static_cast<int64_t>(src.mY) + src.mHeight <= image->mHeight;
}

// False when nothing of the rectangle lies inside the image.
bool CutSource(const Image* image, const TRect<int>& src, SourceCut& cut)
{
    // For an image 64 wide and a source at x -4 with width 20, x1 is 0 and x2 is 16, so the kept
    // width is 16, mLeft is 4 and mRight is 0.
    const int64_t x1 = std::max<int64_t>(src.mX, 0);
    const int64_t y1 = std::max<int64_t>(src.mY, 0);
    const int64_t x2 = std::min<int64_t>(static_cast<int64_t>(src.mX) + src.mWidth, image->mWidth);
    const int64_t y2 = std::min<int64_t>(static_cast<int64_t>(src.mY) + src.mHeight, image->mHeight);
    // Catches rectangles beside the image as well as those of zero or negative size. The cut is
    // left as it was, so callers must return without using it.
    if (x2 <= x1 || y2 <= y1)
        return false;
    cut.mRect = TRect<int>(static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2 - x1),
                           static_cast<int>(y2 - y1));
    cut.mLeft = static_cast<int>(x1 - src.mX);
    cut.mTop = static_cast<int>(y1 - src.mY);
    cut.mRight = static_cast<int>(static_cast<int64_t>(src.mX) + src.mWidth - x2);
    cut.mBottom = static_cast<int>(static_cast<int64_t>(src.mY) + src.mHeight - y2);
    return true;
}

// The destination rectangle of a stretched draw after its source was cut.
TRect<int> ScaleDest(const TRect<int>& dest, const TRect<int>& src, const SourceCut& cut, bool mirror)
{
    // The source width and height are not zero here, because this runs only after CutSource has
    // found an overlap. With a destination 100 wide at x 0 and a source 50 wide that lost 10
    // columns on the left, fx is 2, so the result starts at 20 and is 80 wide.
    const double fx = static_cast<double>(dest.mWidth) / src.mWidth;
    const double fy = static_cast<double>(dest.mHeight) / src.mHeight;
    // In a mirrored draw the source's right columns appear on the left of the destination, so it
    // is the right cut that moves the left edge.
    const int cutX = mirror ? cut.mRight : cut.mLeft;
    return TRect<int>(dest.mX + static_cast<int>(std::lround(cutX * fx)),
                      dest.mY + static_cast<int>(std::lround(cut.mTop * fy)),
                      static_cast<int>(std::lround(cut.mRect.mWidth * fx)),
                      static_cast<int>(std::lround(cut.mRect.mHeight * fy)));
}

} // namespace

Graphics::Graphics(Image* destImage)
{
    // Without an image the context draws on its own mStaticImage, so mDestImage is never null
    // after construction and text can be measured with no real target.
    if (destImage == nullptr) {
        mDestImage = &mStaticImage;
        mIs3D = false;
    } else {
        mDestImage = destImage;
        mIs3D = DDImage::Check3D(destImage);
    }
    // The clip starts as the whole image. ClipRect can only shrink it from there, which is what
    // keeps clipped draws inside the image.
    mClipRect = TRect<int>(0, 0, mDestImage->mWidth, mDestImage->mHeight);
}

// Copies the GraphicsState part only; whatever Graphics itself declares starts afresh.
// DrawImageBox relies on such copies to change the clip for a while without touching this object.
Graphics::Graphics(const Graphics& other) : GraphicsState(other) {}

Graphics::~Graphics() = default;

// The new context is allocated with new and belongs to the caller.
Graphics* Graphics::Create()
{
    return new Graphics(*this);
}

// Saves the whole GraphicsState part, so each call needs a matching PopState.
void Graphics::PushState()
{
    mStateStack.push_back(*this);
}

void Graphics::PopState()
{
    TALVO_ASSERT(mStateStack.size() > 0);
    // The copy has to come before pop_back, which destroys the saved state that back() refers to.
    CopyStateFrom(&mStateStack.back());
    mStateStack.pop_back();
}

// Adds to the current translation rather than replacing it. The clip and the scale origin are held
// in destination pixels and do not move with it.
void Graphics::Translate(int x, int y)
{
    mTransX += x;
    mTransY += y;
}

void Graphics::SetScale(float scaleX, float scaleY, float origX, float origY)
{
    mScaleX = scaleX;
    mScaleY = scaleY;
    // Stored in destination pixels, so a later Translate does not move it.
    mScaleOrigX = origX + mTransX;
    mScaleOrigY = origY + mTransY;
}

// Opens the clip to the whole destination image, also dropping limits set by outer callers. To
// return to an earlier clip, use PushState and PopState.
void Graphics::ClearClipRect()
{
    mClipRect = TRect<int>(0, 0, mDestImage->mWidth, mDestImage->mHeight);
}

void Graphics::ClipRect(int x, int y, int width, int height)
{
    // The rectangle is translated now and then intersected, so clips nest: a call can narrow the
    // current clip but never widen it.
    mClipRect = mClipRect.Intersection(
        TRect<int>(static_cast<int>(mTransX + x), static_cast<int>(mTransY + y), width, height));
}

void Graphics::ClipRect(const TRect<int>& rect)
{
    ClipRect(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
}

void Graphics::FillRect(int x, int y, int width, int height)
{
    if (mColor.mAlpha == 0)
        return;
    // Clipping happens here, before the image is called, so the image gets a rectangle already in
    // destination pixels.
    const TRect<int> rect(static_cast<int>(mTransX + x), static_cast<int>(mTransY + y), width, height);
    mDestImage->FillRect(rect.Intersection(mClipRect), mColor, mDrawMode);
}

void Graphics::FillRect(const TRect<int>& rect)
{
    FillRect(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
}

// The outline includes the column at x + width and the row at y + height, so it covers width + 1
// by height + 1 pixels. If all of that lies within the clip, the image draws it in one call;
// otherwise it is built from four clipped fills.
void Graphics::DrawRect(int x, int y, int width, int height)
{
    if (mColor.mAlpha == 0)
        return;
    const int X = static_cast<int>(mTransX + x);
    const int Y = static_cast<int>(mTransY + y);
    const TRect<int> outline(X, Y, width + 1, height + 1);
    if (outline.Intersection(mClipRect) == outline) {
        mDestImage->DrawRect(TRect<int>(X, Y, width, height), mColor, mDrawMode);
        return;
    }
    // FillRect adds the translation itself, so these calls take the original x and y, not X and Y.
    // The side columns leave out the top and bottom rows, since a translucent colour would show
    // darker where a corner was filled twice. For height 3, the sides cover rows y + 1 and y + 2.
    FillRect(x, y, width + 1, 1);
    FillRect(x, y + height, width + 1, 1);
    FillRect(x, y + 1, 1, height - 1);
    FillRect(x + width, y + 1, 1, height - 1);
}

void Graphics::ClearRect(int x, int y, int width, int height)
{
    const TRect<int> rect(static_cast<int>(mTransX + x), static_cast<int>(mTransY + y), width, height);
    // Unlike FillRect, this does not look at the colour, so it also works when the alpha is zero.
    mDestImage->ClearRect(rect.Intersection(mClipRect));
}

void Graphics::ClearRect(const TRect<int>& rect)
{
    ClearRect(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
}

void Graphics::DrawLine(int startX, int startY, int endX, int endY)
{
    double x1 = mTransX + static_cast<float>(startX);
    double y1 = mTransY + static_cast<float>(startY);
    double x2 = mTransX + static_cast<float>(endX);
    double y2 = mTransY + static_cast<float>(endY);
    if (DrawLineClipHelper(&x1, &y1, &x2, &y2))
        mDestImage->DrawLine(x1, y1, x2, y2, mColor, mDrawMode);
}

// Shortens the line to the clip, first by x and then by y, sorting the ends before each stage so
// that only the lower end can lie before the clip and the higher one past it. Returns false,
// leaving the arguments unchanged, when the line misses the clip. On success the two ends may come
// back in swapped order.
bool Graphics::DrawLineClipHelper(double* startX, double* startY, double* endX, double* endY)
{
    double x1 = *startX, y1 = *startY, x2 = *endX, y2 = *endY;
    const double cx = mClipRect.mX, cy = mClipRect.mY, cw = mClipRect.mWidth, ch = mClipRect.mHeight;
    // Each slope is taken before the coordinate it moves changes; the test
    // order rules out a division by zero.
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (cx > x1) {
        if (cx > x2)
            return false;
        // For a clip starting at x 0 and a line from (-5, 0) to (5, 10), y1 moves by 5 * 10 / 10,
        // giving a new start of (0, 5).
        y1 += (cx - x1) * (y2 - y1) / (x2 - x1);
        x1 = cx;
    }
    // The clip's end is exclusive, so an end at or past it is moved to the last column, cx + cw -
    // 1. A clip of zero width always leaves through one of the returns in these x tests, so the
    // later hold never meets an empty range.
    if (x2 >= cx + cw) {
        if (x1 >= cx + cw)
            return false;
        y2 += (cx + cw - 1 - x2) * (y2 - y1) / (x2 - x1);
        x2 = cx + cw - 1;
    }
    // The x stage may have moved either y, so the ends are sorted again, this time by y.
    if (y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (cy > y1) {
        if (cy > y2)
            return false;
        x1 += (cy - y1) * (x2 - x1) / (y2 - y1);
        y1 = cy;
    }
    if (y2 >= cy + ch) {
        if (y1 >= cy + ch)
            return false;
        // With a 10 by 10 clip at the origin and a line from (0, 9.5) to (5, 12), x2 becomes 5 +
        // (9 - 12) * 5 / 2.5 = -1, which is left of the clip. The hold below brings it back to 0.
        x2 += (cy + ch - 1 - y2) * (x2 - x1) / (y2 - y1);
        y2 = cy + ch - 1;
    }
    // Moving an end to the last row or column can slide it back past the
    // other edge when the line only grazes a corner of the clip; held to
    // the clip's pixels, it can never be drawn outside the clip (or past
    // the image, for a clip on the image's edge).
    // Values already inside are left alone.
    const auto hold = [](double& v, double first, double end) {
        if (v < first)
            v = first;
        else if (v >= end)
            v = end - 1;
    };
    hold(x1, cx, cx + cw);
    hold(x2, cx, cx + cw);
    hold(y1, cy, cy + ch);
    hold(y2, cy, cy + ch);
    *startX = x1;
    *startY = y1;
    *endX = x2;
    *endY = y2;
    return true;
}

void Graphics::DrawImage(Image* image, int x, int y)
{
    // Scaling is handled by the overload with a source rectangle, so a scaled draw is sent there
    // with the whole image as source. The image offset is added only on the unscaled path below.
    if (mScaleX != 1.0f || mScaleY != 1.0f) {
        DrawImage(image, x, y, TRect<int>(0, 0, image->mWidth, image->mHeight));
        return;
    }
    const int X = static_cast<int>(mTransX + x) + mImageOffsetX;
    const int Y = static_cast<int>(mTransY + y) + mImageOffsetY;
    const TRect<int> d = TRect<int>(X, Y, image->mWidth, image->mHeight).Intersection(mClipRect);
    // What the clip removed from the destination is removed from the source as well. With X at -3,
    // a clip from 0 and an image 10 wide, the draw starts at source column 3 and takes 7 columns.
    const TRect<int> s(d.mX - X, d.mY - Y, d.mWidth, d.mHeight);
    if (s.mWidth <= 0 || s.mHeight <= 0)
        return;
    mDestImage->Blt(image, d.mX, d.mY, s, ImageColor(), mDrawMode);
}

void Graphics::DrawImage(Image* image, int x, int y, const TRect<int>& srcRect)
{
    // The cut begins as the requested rectangle with zero margins. CutSource runs only when the
    // rectangle is not wholly inside the image, so ordinary draws pay just for the test.
    SourceCut cut;
    cut.mRect = srcRect;
    if (!SourceInside(image, srcRect) && !CutSource(image, srcRect, cut))
        return;
    const TRect<int>& src = cut.mRect;
    // Positions are held in 64 bits: a glyph after a huge advance lands past
    // the int range, where converting it or adding a width to it would
    // overflow. A destination that does not fit in ints is not drawn.
    const auto toWide = [](double v) {
        // NaN becomes 0 because it cannot be converted to an integer. Other values are held to
        // 1e15 either way, which leaves room in 64 bits for adding sizes and cuts.
        return v != v ? int64_t{0} : static_cast<int64_t>(std::clamp(v, -1e15, 1e15));
    };
    const auto fits = [](int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
    // The cut is added before scaling, so in the scaled path below it grows by the same factor as
    // the image.
    const int64_t X = toWide(mTransX + x) + cut.mLeft;
    const int64_t Y = toWide(mTransY + y) + cut.mTop;
    if (mScaleX == 1.0f && mScaleY == 1.0f) {
        // The overlap with the clip is worked out in 64 bits here instead of with Intersection,
        // whose rectangles hold ints. Once x1 to x2 lies within the clip, narrowing back to int
        // loses nothing.
        const int64_t x1 = std::max<int64_t>(X, mClipRect.mX);
        const int64_t x2 = std::min<int64_t>(X + src.mWidth, int64_t{mClipRect.mX} + mClipRect.mWidth);
        const int64_t y1 = std::max<int64_t>(Y, mClipRect.mY);
        const int64_t y2 = std::min<int64_t>(Y + src.mHeight, int64_t{mClipRect.mY} + mClipRect.mHeight);
        if (x2 <= x1 || y2 <= y1)
            return;
        const TRect<int> s(static_cast<int>(src.mX + (x1 - X)), static_cast<int>(src.mY + (y1 - Y)),
                           static_cast<int>(x2 - x1), static_cast<int>(y2 - y1));
        mDestImage->Blt(image, static_cast<int>(x1), static_cast<int>(y1), s, ImageColor(), mDrawMode);
        return;
    }
    // Sizes are rounded up, so a scaled image that covers part of a last pixel still fills it.
    const int64_t w = toWide(std::ceil(static_cast<double>(mScaleX * src.mWidth)));
    const int64_t h = toWide(std::ceil(static_cast<double>(mScaleY * src.mHeight)));
    // Difference and product in float, floor and sum in double.
    const float px = mScaleX * (static_cast<float>(X) - mScaleOrigX);
    // Positions are scaled about the stored origin. With scale 2, origin 10 and a position of 15,
    // the distance 5 becomes 10 and the draw starts at 20.
    const float py = mScaleY * (static_cast<float>(Y) - mScaleOrigY);
    const int64_t dx = toWide(static_cast<double>(mScaleOrigX) + std::floor(static_cast<double>(px)));
    const int64_t dy = toWide(static_cast<double>(mScaleOrigY) + std::floor(static_cast<double>(py)));
    // The far edges are tested too, because a start and a width that each fit can still add up
    // past the int range.
    if (!fits(dx) || !fits(dy) || !fits(w) || !fits(h) || !fits(dx + w) || !fits(dy + h))
        return;
    mDestImage->StretchBlt(image,
                           TRect<int>(static_cast<int>(dx), static_cast<int>(dy), static_cast<int>(w),
                                      static_cast<int>(h)),
                           src, mClipRect, ImageColor(), mDrawMode, mFastStretch);
}

// Stretches the whole image to the given size. The scale from SetScale is not applied, and
// clipping is left to StretchBlt, which gets the clip rectangle.
void Graphics::DrawImage(Image* image, int x, int y, int width, int height)
{
    const TRect<int> dest(static_cast<int>(mTransX + x), static_cast<int>(mTransY + y), width, height);
    mDestImage->StretchBlt(image, dest, TRect<int>(0, 0, image->mWidth, image->mHeight), mClipRect, ImageColor(),
                           mDrawMode, mFastStretch);
}

void Graphics::DrawImage(Image* image, const TRect<int>& destRect, const TRect<int>& srcRect)
{
    TRect<int> dest(static_cast<int>(mTransX + destRect.mX), static_cast<int>(mTransY + destRect.mY),
                    destRect.mWidth, destRect.mHeight);
    TRect<int> src = srcRect;
    // When the source is cut, the destination shrinks in proportion, so the visible part keeps its
    // place and size.
    if (!SourceInside(image, srcRect)) {
        SourceCut cut;
        if (!CutSource(image, srcRect, cut))
            return;
        dest = ScaleDest(dest, srcRect, cut, false);
        src = cut.mRect;
    }
    mDestImage->StretchBlt(image, dest, src, mClipRect, ImageColor(), mDrawMode, mFastStretch);
}

// Keeps the fraction of the position instead of rounding to whole pixels. The image offset is
// added here but not in the overload with a source rectangle.
void Graphics::DrawImageF(Image* image, float x, float y)
{
    mDestImage->BltF(image, (x + mTransX) + static_cast<float>(mImageOffsetX),
                     (y + mTransY) + static_cast<float>(mImageOffsetY),
                     TRect<int>(0, 0, image->mWidth, image->mHeight), mClipRect, ImageColor(), mDrawMode);
}

void Graphics::DrawImageF(Image* image, float x, float y, const TRect<int>& srcRect)
{
    SourceCut cut;
    cut.mRect = srcRect;
    if (!SourceInside(image, srcRect) && !CutSource(image, srcRect, cut))
        return;
    mDestImage->BltF(image, x + mTransX + cut.mLeft, y + mTransY + cut.mTop, cut.mRect, mClipRect, ImageColor(),
                     mDrawMode);
}

void Graphics::DrawImageMirror(Image* image, int x, int y, bool mirror)
{
    DrawImageMirror(image, x, y, TRect<int>(0, 0, image->mWidth, image->mHeight), mirror);
}

void Graphics::DrawImageMirror(Image* image, int x, int y, const TRect<int>& srcRect, bool mirror)
{
    // An unmirrored request goes to the plain DrawImage, which also applies the scale.
    if (!mirror) {
        DrawImage(image, x, y, srcRect);
        return;
    }
    SourceCut cut;
    cut.mRect = srcRect;
    if (!SourceInside(image, srcRect) && !CutSource(image, srcRect, cut))
        return;
    // Flipped: columns cut off the source's right move the destination.
    const int X = static_cast<int>(mTransX + x) + cut.mRight;
    const int Y = static_cast<int>(mTransY + y) + cut.mTop;
    const TRect<int>& src = cut.mRect;
    const TRect<int> d = TRect<int>(X, Y, src.mWidth, src.mHeight).Intersection(mClipRect);
    // Columns are counted from the source's right edge, because the image is flipped. For a source
    // of columns 0 to 9 drawn at X -3 with a clip from 0, the hidden columns are 9, 8 and 7, so
    // the source starts at 0 + 3 - 3 = 0 with width 7.
    const TRect<int> s(src.mX + (src.mWidth - d.mWidth) - (d.mX - X), src.mY + d.mY - Y, d.mWidth, d.mHeight);
    if (s.mWidth <= 0 || s.mHeight <= 0)
        return;
    mDestImage->BltMirror(image, d.mX, d.mY, s, ImageColor(), mDrawMode);
}

void Graphics::DrawImageMirror(Image* image, const TRect<int>& destRect, const TRect<int>& srcRect, bool mirror)
{
    if (!mirror) {
        DrawImage(image, destRect, srcRect);
        return;
    }
    TRect<int> dest(static_cast<int>(mTransX + destRect.mX), static_cast<int>(mTransY + destRect.mY),
                    destRect.mWidth, destRect.mHeight);
    TRect<int> src = srcRect;
    if (!SourceInside(image, srcRect)) {
        SourceCut cut;
        if (!CutSource(image, srcRect, cut))
            return;
        // Passing true makes the right-hand cut shift the destination, to match the flip.
        dest = ScaleDest(dest, srcRect, cut, true);
        src = cut.mRect;
    }
    mDestImage->StretchBltMirror(image, dest, src, mClipRect, ImageColor(), mDrawMode, mFastStretch);
}

// The rotation centre is measured from the top left corner of the requested source rectangle. A
// null srcRect means the whole image, which needs no cut.
void Graphics::DrawImageRotatedF(Image* image, float x, float y, double rot, float rotCenterX, float rotCenterY,
                                 const TRect<int>* srcRect)
{
    SourceCut cut;
    cut.mRect = srcRect != nullptr ? *srcRect : TRect<int>(0, 0, image->mWidth, image->mHeight);
    if (srcRect != nullptr && !SourceInside(image, *srcRect) && !CutSource(image, *srcRect, cut))
        return;
    // Moving the corner and the centre together keeps every texel in place.
    mDestImage->BltRotated(image, x + mTransX + cut.mLeft, y + mTransY + cut.mTop, cut.mRect, mClipRect,
                           ImageColor(), mDrawMode, rot, rotCenterX - cut.mLeft, rotCenterY - cut.mTop);
}

void Graphics::DrawImageRotatedF(Image* image, float x, float y, double rot, const TRect<int>* srcRect)
{
    // The default centre is the middle of the rectangle as requested, before any cut. The call
    // below moves it by the cut, so the image still turns about the same point.
    const int w = srcRect != nullptr ? srcRect->mWidth : image->mWidth;
    const int h = srcRect != nullptr ? srcRect->mHeight : image->mHeight;
    DrawImageRotatedF(image, x, y, rot, static_cast<float>(w) / 2, static_cast<float>(h) / 2, srcRect);
}

void Graphics::DrawImageRotated(Image* image, int x, int y, double rot, int rotCenterX, int rotCenterY,
                                const TRect<int>* srcRect)
{
    DrawImageRotatedF(image, static_cast<float>(x), static_cast<float>(y), rot, static_cast<float>(rotCenterX),
                      static_cast<float>(rotCenterY), srcRect);
}

void Graphics::DrawImageMatrix(Image* image, const TalvoMatrix3& matrix, float x, float y)
{
    mDestImage->BltMatrix(image, x + mTransX, y + mTransY, matrix, mClipRect, ImageColor(), mDrawMode,
                          TRect<int>(0, 0, image->mWidth, image->mHeight), mLinearBlend);
}

void Graphics::DrawImageMatrix(Image* image, const TalvoMatrix3& matrix, const TRect<int>& srcRect, float x,
                               float y)
{
    // The cut's right and bottom margins matter here, unlike in the corner-based draws, since the
    // position given to BltMatrix stands for the rectangle's centre.
    SourceCut cut;
    cut.mRect = srcRect;
    if (!SourceInside(image, srcRect) && !CutSource(image, srcRect, cut))
        return;
    // The matrix acts about the rectangle's centre: moving the centre by the
    // transformed shift of the cut keeps every texel where it was.
    const float shiftX = static_cast<float>(cut.mLeft - cut.mRight) / 2;
    // Losing 4 rows at the top and none at the bottom moves the centre down by 2. The zero third
    // component below keeps the matrix's third column out of this shift.
    const float shiftY = static_cast<float>(cut.mTop - cut.mBottom) / 2;
    const TalvoVector3 moved = matrix * TalvoVector3(shiftX, shiftY, 0.0f);
    mDestImage->BltMatrix(image, x + mTransX + moved.x, y + mTransY + moved.y, matrix, mClipRect, ImageColor(),
                          mDrawMode, cut.mRect, mLinearBlend);
}

void Graphics::DrawImageTransform(Image* image, const Transform& transform, float x, float y)
{
    DrawImageTransformHelper(image, transform, TRect<int>(0, 0, image->mWidth, image->mHeight), x, y, false);
}

void Graphics::DrawImageTransformF(Image* image, const Transform& transform, float x, float y)
{
    DrawImageTransformHelper(image, transform, TRect<int>(0, 0, image->mWidth, image->mHeight), x, y, true);
}

// Picks a draw call to suit the transform: a matrix blit for complex transforms or sub-pixel draws
// on a 3D destination, then rotation, then scale, then a plain move. The order matters, since a
// later branch handles less. x and y give the centre of the image, so the corner-based branches
// subtract half the size while the matrix branch passes them on unchanged.
void Graphics::DrawImageTransformHelper(Image* image, const Transform& t, const TRect<int>& srcRect, float x,
                                        float y, bool subPixel)
{
    const float hw = static_cast<float>(srcRect.mWidth) / 2;
    const float hh = static_cast<float>(srcRect.mHeight) / 2;
    if (t.mIsComplex || (subPixel && DDImage::Check3D(mDestImage))) {
        DrawImageMatrix(image, t.GetMatrix(), srcRect, x, y);
    } else if (t.mHasRotation) {
        // The centre of rotation in rectangle coordinates. For a rectangle 20 wide with no
        // pre-translation, cx is 10, and an x of 100 gives px 90.5, which the whole-pixel path
        // turns into 90.
        const float cx = hw - t.mPreTransX;
        const float cy = hh - t.mPreTransY;
        const float px = (t.mPostTransX + x - cx) + 0.5f;
        const float py = (t.mPostTransY + y - cy) + 0.5f;
        if (subPixel)
            DrawImageRotatedF(image, px, py, t.mRotation, cx, cy, &srcRect);
        else
            DrawImageRotated(image, static_cast<int>(px), static_cast<int>(py), t.mRotation, static_cast<int>(cx),
                             static_cast<int>(cy), &srcRect);
    } else if (t.mHasScale) {
        // A pure horizontal flip keeps the size, so it can use the unscaled mirror draw.
        if (t.mScaleX == -1.0f && t.mScaleY == 1.0f) {
            DrawImageMirror(image, static_cast<int>((t.mPostTransX + (t.mPreTransX + x) - hw) + 0.5f),
                            static_cast<int>((t.mPostTransY + (t.mPreTransY + y) - hh) + 0.5f), srcRect, true);
        } else {
            // Half of the scaled size, used both to step back from the centre and, doubled, as the
            // full size. A half width of 10 at scale 1.5 gives 15, so the draw is 30 wide.
            const float sw = t.mScaleX * hw;
            const float sh = t.mScaleY * hh;
            // A negative scale x gives a negative width, passed on as it is.
            DrawImageMirror(image,
                            TRect<int>(static_cast<int>(t.mPostTransX + x - sw), static_cast<int>(t.mPostTransY + y - sh),
                                       static_cast<int>(sw + sw), static_cast<int>(sh + sh)),
                            srcRect, t.mScaleX == -1.0f);
        }
    } else {
        const float px = (t.mPostTransX + (t.mPreTransX + x) - hw) + 0.5f;
        const float py = (t.mPostTransY + (t.mPreTransY + y) - hh) + 0.5f;
        if (subPixel)
            DrawImageF(image, px, py, srcRect);
        else
            DrawImage(image, static_cast<int>(px), static_cast<int>(py), srcRect);
    }
}

// The vertices are passed on untouched; the translation travels beside them as separate arguments.
void Graphics::DrawTrianglesTex(Image* texture, const TriVertex (*vertices)[3], int numTriangles)
{
    mDestImage->BltTrianglesTex(texture, vertices, numTriangles, mClipRect, ImageColor(), mDrawMode, mTransX,
                                mTransY, mLinearBlend);
}

void Graphics::DrawImageCel(Image* image, int x, int y, int cel)
{
    // Cels are numbered along the rows: with 4 columns, cel 7 is column 3 of row 1. A negative cel
    // gives a negative column or row, which the overload below refuses. mNumCols must not be zero,
    // as it divides here before any range test.
    DrawImageCel(image, x, y, cel % image->mNumCols, cel / image->mNumCols);
}

void Graphics::DrawImageCel(Image* image, int x, int y, int celCol, int celRow)
{
    if (celCol < 0 || celRow < 0 || celRow >= image->mNumRows || celCol >= image->mNumCols)
        return;
    // Whole-number division makes all cels equal in size and leaves out spare pixels at the right
    // and bottom. An image 100 wide with 3 columns has cels 33 wide, and its last column of pixels
    // is not used.
    const int cw = image->mWidth / image->mNumCols;
    const int ch = image->mHeight / image->mNumRows;
    DrawImage(image, x, y, TRect<int>(celCol * cw, celRow * ch, cw, ch));
}

void Graphics::DrawImageCel(Image* image, const TRect<int>& destRect, int cel)
{
    DrawImageCel(image, destRect, cel % image->mNumCols, cel / image->mNumCols);
}

void Graphics::DrawImageCel(Image* image, const TRect<int>& destRect, int celCol, int celRow)
{
    if (celCol < 0 || celRow < 0 || celRow >= image->mNumRows || celCol >= image->mNumCols)
        return;
    const int cw = image->mWidth / image->mNumCols;
    const int ch = image->mHeight / image->mNumRows;
    DrawImage(image, destRect, TRect<int>(celCol * cw, celRow * ch, cw, ch));
}

void Graphics::DrawString(const std::string& text, int x, int y)
{
    // Without a font nothing is drawn. The position is passed on untranslated, while the clip is
    // already in destination pixels.
    if (mFont != nullptr)
        mFont->DrawString(this, x, y, text, mColor, mClipRect);
}

int Graphics::StringWidth(const std::string& text)
{
    return mFont != nullptr ? mFont->StringWidth(text) : 0;
}

// Writes one line and returns its width in pixels. Justification 0 centres the text in the width,
// 1 sets it to the right, and other values start at x. With drawString false it only measures, but
// colour codes still change mColor.
int Graphics::WriteString(const std::string& text, int x, int y, int width, int justification, bool drawString,
                          int offset, int length, int oldColor)
{
    if (oldColor == -1)
        oldColor = static_cast<int>(mColor.ToInt());
    if (drawString && (justification == 0 || justification == 1)) {
        // The width must be known before x can be set, so the same range is first measured.
        // Passing -1 and false stops that inner call from measuring again.
        const int w = WriteString(text, x, y, width, -1, false, offset, length, oldColor);
        x += justification == 0 ? (width - w) / 2 : width - w;
    }

    // The range is worked out in 64 bits and held to the text, so a large offset or length cannot
    // overflow. A negative length means up to the end.
    const int64_t size = static_cast<int64_t>(text.size());
    const int64_t start = std::clamp<int64_t>(offset, 0, size);
    int64_t end = start + length;
    if (length < 0 || end > size)
        end = size;

    // Gathers characters of one colour, to be drawn together when a code or the end is reached.
    std::string piece;
    int written = 0;
    int64_t i = start;
    while (i < end) {
        const char c = text[static_cast<size_t>(i)];
        if (c != '^' || !mWriteColoredString) {
            piece += c;
            ++i;
            continue;
        }
        // A doubled caret writes one caret. This has to be tested before the code below, or the
        // pair would be read as the start of a colour.
        if (i + 1 < end && text[static_cast<size_t>(i + 1)] == '^') {
            piece += '^';
            i += 2;
            continue;
        }
        // A code takes 8 characters: a caret, six characters and a closing one. Text gathered so
        // far is still written, so "ab^ff" writes "ab".
        if (i > end - 8)
            break;  // a code too close to the end ends the writing

        const std::string code = text.substr(static_cast<size_t>(i + 1), 6);
        uint32_t value = 0;
        // "oldclr" returns to the colour given in oldColor. Any other code that begins with a
        // small o gives black, since value stays 0.
        if (code == "oldclr") {
            value = static_cast<uint32_t>(oldColor);
        } else if (code[0] != 'o') {
            for (char h : code) {
                int digit = 0;
                if (h >= '0' && h <= '9')
                    digit = h - '0';
                else if (h >= 'A' && h <= 'F')
                    digit = h - 'A' + 10;
                else if (h >= 'a' && h <= 'f')
                    digit = h - 'a' + 10;
                // Characters that are not hex digits count as 0. The code FF8000 becomes red 255,
                // green 128 and blue 0 below.
                value = value * 16 + static_cast<uint32_t>(digit);
            }
        }
        if (drawString)
            DrawString(piece, x + written, y);
        // The gathered text has to be drawn before this, while its own colour is still set. The
        // alpha is kept, so codes do not alter transparency, and the last colour remains in mColor
        // after the call.
        mColor = Color(static_cast<int>(value >> 16 & 255), static_cast<int>(value >> 8 & 255),
                       static_cast<int>(value & 255), mColor.mAlpha);
        written += StringWidth(piece);
        piece.clear();
        i += 8;
    }
    if (drawString)
        DrawString(piece, x + written, y);
    return written + StringWidth(piece);
}

// Breaks the text into lines that fit the rectangle's width, writes them and returns the height
// used. If lastWidth is given, it holds on entry the pixels already taken on the first line, and
// afterwards the width of the last line written.
int Graphics::WriteWordWrapped(const TRect<int>& rect, const std::string& text, int lineSpacing, int justification,
                               int* maxWidth, int maxChars, int* lastWidth)
{
    // Returns before maxWidth or lastWidth is touched, so callers must not expect them to be set
    // when there is no font.
    if (mFont == nullptr)
        return 0;
    const Color entryColor = mColor;
    // Never -1, which would mean "the colour at entry" to WriteString.
    int oldColor = static_cast<int>(entryColor.ToInt());
    // WriteString reads only the low 24 bits of this value, so dropping the alpha loses nothing.
    // Passing the entry colour to each line lets "oldclr" return to it even when an earlier line
    // changed mColor.
    if (entryColor.mAlpha == 255)
        oldColor = static_cast<int>(static_cast<uint32_t>(oldColor) & 0x00FFFFFF);

    const int size = static_cast<int>(text.size());
    // The limit counts characters of the text itself, including line breaks and the characters of
    // colour codes. A negative limit means no limit.
    if (maxChars < 0)
        maxChars = size;
    if (lineSpacing == -1)
        lineSpacing = mFont->GetLineSpacing();
    // y is the baseline of the first line, placed so that the glyphs begin at the top of the
    // rectangle once the ascent padding is taken off.
    int y = rect.mY + mFont->GetAscent() - mFont->GetAscentPadding();

    int i = 0;
    int lineStart = 0;
    int64_t lineWidth = 0;
    char previous = 0;
    // The index of the last space or newline seen on this line, or -1 when there is none yet.
    int breakAt = -1;
    int widest = 0;
    int indent = 0;
    char examined = 0;
    if (lastWidth != nullptr) {
        indent = *lastWidth;
        lineWidth = *lastWidth;
    }

    // -1 when the character limit refuses the line.
    const auto writeLine = [&](int from, int count, int x) {
        // With a limit of 10, a line from 8 with 5 characters is shortened to 2, and a line with
        // characters that starts at 10 is refused. An empty line up to the limit still counts as
        // written, with width 0.
        if (from + count > maxChars) {
            count = maxChars - from;
            if (count <= 0)
                return -1;
        }
        const int w = WriteString(text, x, y, rect.mWidth, justification, true, from, count, oldColor);
        if (lastWidth != nullptr)
            *lastWidth = w;
        return w;
    };

    while (i < size) {
        char c = text[static_cast<size_t>(i)];
        examined = c;
        if (c == '^' && mWriteColoredString && i + 1 < size) {
            if (text[static_cast<size_t>(i + 1)] == '^') {
                ++i;  // the second caret is measured
            } else {
                i += 8;  // a colour code takes no width
                continue;
            }
        } else if (c == ' ') {
            breakAt = i;
        } else if (c == '\n') {
            // A newline forces a break by making the line too wide for the test below. The width
            // is 64 bits so that adding 1 to the largest int does not overflow.
            lineWidth = static_cast<int64_t>(rect.mWidth) + 1;
            breakAt = i;
            ++i;
        }
        // previous is left alone by colour codes, so kerning still applies between the letters on
        // either side of one.
        lineWidth += mFont->CharWidthKern(c, previous);
        previous = c;
        if (lineWidth <= rect.mWidth) {
            ++i;
            continue;
        }

        int written;
        // With 10-pixel characters and a width of 50, "aaa bbb" overflows at the second b. The
        // line "aaa" is written up to the space, and scanning goes back to the first b.
        if (breakAt != -1) {
            written = writeLine(lineStart, breakAt - lineStart, rect.mX + indent);
            const bool newline = text[static_cast<size_t>(breakAt)] == '\n';
            i = breakAt + 1;
            // Further spaces after a wrapped line are dropped, but those after a newline are kept,
            // as they may indent the next line.
            if (!newline) {
                while (i < size && text[static_cast<size_t>(i)] == ' ')
                    ++i;
            }
        } else {
            // A word with no break point is split before the character that did not fit. In a
            // rectangle narrower than one character nothing would be taken, and the loop would
            // never end without this step.
            if (i <= lineStart)
                ++i;  // every line takes at least one character
            written = writeLine(lineStart, i - lineStart, rect.mX + indent);
        }
        if (written == -1)
            break;
        widest = std::max(widest, written);
        lineStart = i;
        breakAt = -1;
        lineWidth = 0;
        previous = 0;
        // The starting indent belongs to the first line only.
        indent = 0;
        y += lineSpacing;
    }

    // The loop writes a line only on overflow, so the last one is still waiting here. After a
    // refusal by the character limit, this second attempt is refused as well.
    if (lineStart < size) {
        const int written = writeLine(lineStart, size - lineStart, rect.mX + indent);
        if (written != -1) {
            widest = std::max(widest, written);
            y += lineSpacing;
        }
    } else if (examined == '\n') {
        y += lineSpacing;  // a trailing newline adds an empty line
        if (lastWidth != nullptr)
            *lastWidth = 0;
    }

    // The colour codes have changed mColor along the way; the caller gets back the colour it had.
    mColor = entryColor;
    if (maxWidth != nullptr)
        *maxWidth = widest;
    // y has moved one spacing past the last baseline, so that step is taken off and the descent
    // added. With ascent 12, padding 2, descent 4 and spacing 16, two lines give 42 + 4 - 16 = 30.
    return y - rect.mY + mFont->GetDescent() - lineSpacing;
}

int Graphics::GetWordWrappedHeight(int width, const std::string& text, int lineSpacing, int* maxWidth)
{
    // A context of its own on no image: nothing is drawn, and codes are
    // always measured as codes.
    Graphics measure(nullptr);
    measure.SetFont(mFont);
    // Running the real layout keeps the measured height in step with what WriteWordWrapped will
    // use. This object's colour is not disturbed, and without a font the result is 0.
    return measure.WriteWordWrapped(TRect<int>(0, 0, width, 0), text, lineSpacing, -1, maxWidth, -1, nullptr);
}

// Fills a rectangle of any size from a source split in three by three parts: corners are drawn
// once, edges and the middle are tiled.
void Graphics::DrawImageBox(const TRect<int>& srcRect, const TRect<int>& destRect, Image* image)
{
    const int sx = srcRect.mX, sy = srcRect.mY, sw = srcRect.mWidth, sh = srcRect.mHeight;
    const int dx = destRect.mX, dy = destRect.mY, dw = destRect.mWidth, dh = destRect.mHeight;
    if (sw <= 0 || sh <= 0)
        return;
    const int cw = sw / 3;
    const int ch = sh / 3;
    // The middle part takes the remainder: a source 10 wide splits into 3, 4 and 3. It is at least
    // 1 whenever sw is positive, so the divisions below cannot be by zero.
    const int mw = sw - 2 * cw;
    const int mh = sh - 2 * ch;

    DrawImage(image, dx, dy, TRect<int>(sx, sy, cw, ch));
    DrawImage(image, dx + dw - cw, dy, TRect<int>(sx + cw + mw, sy, cw, ch));
    DrawImage(image, dx, dy + dh - ch, TRect<int>(sx, sy + ch + mh, cw, ch));
    DrawImage(image, dx + dw - cw, dy + dh - ch, TRect<int>(sx + cw + mw, sy + ch + mh, cw, ch));

    // Rounded up so that the tiles cover the whole gap. For a destination 20 wide and that source,
    // the gap is 14 and 4 tiles of 4 are drawn, the last running 2 pixels over. If the corners
    // leave no gap, the count is zero or less and no tile is drawn.
    const int columns = (dw - 2 * cw + mw - 1) / mw;
    const int rows = (dh - 2 * ch + mh - 1) / mh;
    {
        // The clip is narrowed on a copy that ends with this block, so the overhang of the last
        // tile is cut off before the corner and this object's clip stays as it was.
        Graphics edges(*this);
        edges.ClipRect(dx + cw, dy, dw - 2 * cw, dh);
        for (int i = 0; i < columns; ++i) {
            edges.DrawImage(image, dx + cw + i * mw, dy, TRect<int>(sx + cw, sy, mw, ch));
            edges.DrawImage(image, dx + cw + i * mw, dy + dh - ch, TRect<int>(sx + cw, sy + ch + mh, mw, ch));
        }
    }
    {
        Graphics sides(*this);
        // Here the clip is limited in height instead, keeping the side tiles off the bottom
        // corners.
        sides.ClipRect(dx, dy + ch, dw, dh - 2 * ch);
        for (int j = 0; j < rows; ++j) {
            sides.DrawImage(image, dx, dy + ch + j * mh, TRect<int>(sx, sy + ch, cw, mh));
            sides.DrawImage(image, dx + dw - cw, dy + ch + j * mh, TRect<int>(sx + cw + mw, sy + ch, cw, mh));
        }
    }
    {
        Graphics centre(*this);
        // The middle is limited both ways, as its tiles can run over the right and the bottom
        // edge.
        centre.ClipRect(dx + cw, dy + ch, dw - 2 * cw, dh - 2 * ch);
        for (int i = 0; i < columns; ++i) {
            for (int j = 0; j < rows; ++j)
                centre.DrawImage(image, dx + cw + i * mw, dy + ch + j * mh, TRect<int>(sx + cw, sy + ch, mw, mh));
        }
    }
}

void Graphics::DrawImageBox(const TRect<int>& destRect, Image* image)
{
    DrawImageBox(TRect<int>(0, 0, image->mWidth, image->mHeight), destRect, image);
}

} // namespace Talvo
