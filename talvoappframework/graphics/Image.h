#pragma once
#include "talvoappframework/core/TPoint.h"  // PolyFill3D takes points by pointer to value
#include "talvoappframework/core/TRect.h"   // rectangles are passed by reference to value

#include <string>

namespace Talvo {

class AnimInfo;
class Color;
class TalvoMatrix3;
class TriVertex;
struct Span;

/// The abstract image: a size, a division into cels, an optional cel
/// animation, and the drawing operations the drawing context calls. Most
/// base versions do nothing, so an image that cannot do an operation
/// silently draws nothing. Rectangles arrive already clipped by the caller.
class Image {
public:
    Image();
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    int GetCelWidth() const { return mWidth / mNumCols; }

    /// Takes the cel layout and a copy of the animation; not size, path or
    /// pixels.
    void CopyAttributes(Image* from);

    /// Fills a polygon on the hardware path; false when it did not.
    virtual bool PolyFill3D(const TPoint<int>* points, int numPoints, const TRect<int>* clipRect,
                            const Color& color, int drawMode, int tx, int ty, bool convex);
    virtual void FillRect(const TRect<int>& rect, const Color& color, int drawMode);
    /// Outlines (width + 1) × (height + 1) pixels.
    virtual void DrawRect(const TRect<int>& rect, const Color& color, int drawMode);
    virtual void ClearRect(const TRect<int>& rect);
    virtual void DrawLine(double startX, double startY, double endX, double endY, const Color& color,
                          int drawMode);
    virtual void DrawLineAA(double startX, double startY, double endX, double endY, const Color& color,
                            int drawMode);
    virtual void FillScanLines(Span* spans, int count, const Color& color, int drawMode);
    virtual void FillScanLinesWithCoverage(Span* spans, int count, const Color& color, int drawMode,
                                           const unsigned char* coverage, int coverX, int coverY,
                                           int coverWidth, int coverHeight);
    virtual void Blt(Image* image, int x, int y, const TRect<int>& srcRect, const Color& color,
                     int drawMode);
    virtual void BltF(Image* image, float x, float y, const TRect<int>& srcRect, const TRect<int>& clipRect,
                      const Color& color, int drawMode);
    virtual void BltRotated(Image* image, float x, float y, const TRect<int>& srcRect,
                            const TRect<int>& clipRect, const Color& color, int drawMode, double rot,
                            float rotCenterX, float rotCenterY);
    virtual void StretchBlt(Image* image, const TRect<int>& destRect, const TRect<int>& srcRect,
                            const TRect<int>& clipRect, const Color& color, int drawMode, bool fastStretch);
    virtual void BltMatrix(Image* image, float x, float y, const TalvoMatrix3& matrix,
                           const TRect<int>& clipRect, const Color& color, int drawMode,
                           const TRect<int>& srcRect, bool blend);
    virtual void BltTrianglesTex(Image* texture, const TriVertex (*vertices)[3], int numTriangles,
                                 const TRect<int>& clipRect, const Color& color, int drawMode, float tx,
                                 float ty, bool blend);
    virtual void BltMirror(Image* image, int x, int y, const TRect<int>& srcRect, const Color& color,
                           int drawMode);
    virtual void StretchBltMirror(Image* image, const TRect<int>& destRect, const TRect<int>& srcRect,
                                  const TRect<int>& clipRect, const Color& color, int drawMode,
                                  bool fastStretch);

    bool        mDrawn;      // set on the source by every blit
    std::string mFilePath;
    int         mWidth;
    int         mHeight;
    int         mNumRows;    // cels; at least 1
    int         mNumCols;
    AnimInfo*   mAnimInfo;   // owned; null when not animated
};

} // namespace Talvo
