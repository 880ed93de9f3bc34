/*
 * Breaks outlines and scan-line spans into FillRect calls, so a subclass that overrides FillRect
 * gets both without further code. FillRect itself and the blits have empty bodies here, and
 * PolyFill3D answers false to tell its caller that the polygon is still unfilled. The cel
 * animation is owned: CopyAttributes replaces it with a deep copy and the destructor frees it.
 */
#include "talvoappframework/graphics/Image.h"

#include "talvoappframework/graphics/AnimInfo.h"
#include "talvoappframework/graphics/Span.h"

namespace Talvo {

// Rows and columns start at 1, not 0, because GetCelWidth divides by mNumCols.
Image::Image()
    : mDrawn(false), mWidth(0), mHeight(0), mNumRows(1), mNumCols(1), mAnimInfo(nullptr)
{
}

Image::~Image()
{
    delete mAnimInfo;
}

// The source must be another image, since this image's own animation is deleted before the
// source's is read.
void Image::CopyAttributes(Image* from)
{
    mNumCols = from->mNumCols;
    mNumRows = from->mNumRows;
    delete mAnimInfo;
    mAnimInfo = nullptr;
    if (from->mAnimInfo != nullptr)
        mAnimInfo = new AnimInfo(*from->mAnimInfo);
}

bool Image::PolyFill3D(const TPoint<int>*, int, const TRect<int>*, const Color&, int, int, int, bool)
{
    return false;
}

void Image::FillRect(const TRect<int>&, const Color&, int) {}

void Image::DrawRect(const TRect<int>& rect, const Color& color, int drawMode)
{
    // Corners belong to the top and bottom rows. No clipping: the caller
    // only comes here when the whole outline lies inside its clip.
    const int x = rect.mX;
    const int y = rect.mY;
    const int w = rect.mWidth;
    const int h = rect.mHeight;
    // For x 10, y 20, w 4, h 3 the rows at y 20 and 23 cover x 10 to 14, and the sides at x 10 and
    // 14 cover y 21 to 22, so no pixel is blended twice.
    FillRect(TRect<int>(x, y, w + 1, 1), color, drawMode);
    FillRect(TRect<int>(x, y + h, w + 1, 1), color, drawMode);
    FillRect(TRect<int>(x, y + 1, 1, h - 1), color, drawMode);
    FillRect(TRect<int>(x + w, y + 1, 1, h - 1), color, drawMode);
}

void Image::ClearRect(const TRect<int>&) {}

void Image::DrawLine(double, double, double, double, const Color&, int) {}

void Image::DrawLineAA(double, double, double, double, const Color&, int) {}

void Image::FillScanLines(Span* spans, int count, const Color& color, int drawMode)
{
    for (int i = 0; i < count; ++i)
        FillRect(TRect<int>(spans[i].mX, spans[i].mY, spans[i].mWidth, 1), color, drawMode);
}

void Image::FillScanLinesWithCoverage(Span*, int, const Color&, int, const unsigned char*, int, int, int, int)
{
}

void Image::Blt(Image*, int, int, const TRect<int>&, const Color&, int) {}

void Image::BltF(Image*, float, float, const TRect<int>&, const TRect<int>&, const Color&, int) {}

void Image::BltRotated(Image*, float, float, const TRect<int>&, const TRect<int>&, const Color&, int, double,
                       float, float)
{
}

void Image::StretchBlt(Image*, const TRect<int>&, const TRect<int>&, const TRect<int>&, const Color&, int, bool)
{
}

void Image::BltMatrix(Image*, float, float, const TalvoMatrix3&, const TRect<int>&, const Color&, int,
                      const TRect<int>&, bool)
{
}

void Image::BltTrianglesTex(Image*, const TriVertex (*)[3], int, const TRect<int>&, const Color&, int, float,
                            float, bool)
{
}

void Image::BltMirror(Image*, int, int, const TRect<int>&, const Color&, int) {}

void Image::StretchBltMirror(Image*, const TRect<int>&, const TRect<int>&, const TRect<int>&, const Color&, int,
                             bool)
{
}

} // namespace Talvo
