#pragma once
#include "talvoappframework/graphics/GraphicsState.h"  // base class

#include <list>
#include <string>

namespace Talvo {

class TalvoMatrix3;
class Transform;
class TriVertex;

/// The drawing context: applies its state (translation, scale, clip,
/// colour, mode) to each call and ends in one drawing operation of the
/// destination image. Owns neither the destination nor the font.
class Graphics : public GraphicsState {
public:
    explicit Graphics(Image* destImage);
    /// Copies the state only: offsets 0, no saved states.
    Graphics(const Graphics& other);
    Graphics& operator=(const Graphics&) = delete;
    virtual ~Graphics();

    /// A copy on the heap, owned by the caller.
    Graphics* Create();

    void PushState();
    void PopState();

    void         SetFont(Font* font) { mFont = font; }
    Font*        GetFont() { return mFont; }
    void         SetColor(const Color& color) { mColor = color; }
    const Color& GetColor() { return mColor; }
    void         SetDrawMode(int drawMode) { mDrawMode = drawMode; }
    int          GetDrawMode() { return mDrawMode; }
    void         SetColorizeImages(bool colorize) { mColorizeImages = colorize; }
    bool         GetColorizeImages() { return mColorizeImages; }
    void         SetFastStretch(bool fastStretch) { mFastStretch = fastStretch; }
    void         SetLinearBlend(bool linear) { mLinearBlend = linear; }
    bool         Is3D() { return mIs3D; }

    void Translate(int x, int y);
    void SetScale(float scaleX, float scaleY, float origX, float origY);
    void ClearClipRect();
    void ClipRect(int x, int y, int width, int height);
    void ClipRect(const TRect<int>& rect);

    void FillRect(int x, int y, int width, int height);
    void FillRect(const TRect<int>& rect);
    void DrawRect(int x, int y, int width, int height);
    void ClearRect(int x, int y, int width, int height);
    void ClearRect(const TRect<int>& rect);
    void DrawLine(int startX, int startY, int endX, int endY);

    void DrawImage(Image* image, int x, int y);
    void DrawImage(Image* image, int x, int y, const TRect<int>& srcRect);
    void DrawImage(Image* image, int x, int y, int width, int height);
    void DrawImage(Image* image, const TRect<int>& destRect, const TRect<int>& srcRect);
    void DrawImageF(Image* image, float x, float y);
    void DrawImageF(Image* image, float x, float y, const TRect<int>& srcRect);

    void DrawImageMirror(Image* image, int x, int y, bool mirror);
    void DrawImageMirror(Image* image, int x, int y, const TRect<int>& srcRect, bool mirror);
    void DrawImageMirror(Image* image, const TRect<int>& destRect, const TRect<int>& srcRect, bool mirror);

    /// Angles in radians; a null srcRect means the whole image.
    void DrawImageRotatedF(Image* image, float x, float y, double rot, float rotCenterX, float rotCenterY,
                           const TRect<int>* srcRect);
    void DrawImageRotatedF(Image* image, float x, float y, double rot, const TRect<int>* srcRect);
    void DrawImageRotated(Image* image, int x, int y, double rot, int rotCenterX, int rotCenterY,
                          const TRect<int>* srcRect);

    void DrawImageMatrix(Image* image, const TalvoMatrix3& matrix, float x, float y);
    void DrawImageMatrix(Image* image, const TalvoMatrix3& matrix, const TRect<int>& srcRect, float x, float y);
    void DrawImageTransform(Image* image, const Transform& transform, float x, float y);
    void DrawImageTransformF(Image* image, const Transform& transform, float x, float y);
    void DrawImageTransformHelper(Image* image, const Transform& transform, const TRect<int>& srcRect, float x,
                                  float y, bool subPixel);
    void DrawTrianglesTex(Image* texture, const TriVertex (*vertices)[3], int numTriangles);

    void DrawImageCel(Image* image, int x, int y, int cel);
    void DrawImageCel(Image* image, int x, int y, int celCol, int celRow);
    void DrawImageCel(Image* image, const TRect<int>& destRect, int cel);
    void DrawImageCel(Image* image, const TRect<int>& destRect, int celCol, int celRow);

    // Text goes through the font, which draws back through this context's
    // image draws. Every text operation but DrawString needs a font; without
    // one they measure 0.

    /// y is the baseline; x and y are untranslated (the font's draws translate).
    void DrawString(const std::string& text, int x, int y);
    int  StringWidth(const std::string& text);
    /// Writes (or only measures) length characters from offset (negative: to
    /// the end), honouring ^RRGGBB^, ^oldclr^ and ^^ while mWriteColoredString
    /// is set; justification 0 centres and 1 right-aligns in width. oldColor
    /// is the packed colour of ^oldclr^, -1 the colour at entry. Leaves the
    /// context in the colour of the last code; returns the width written.
    int  WriteString(const std::string& text, int x, int y, int width, int justification, bool drawString,
                     int offset, int length, int oldColor);
    /// Word-wraps into rect's width from its top; returns the height used.
    /// lineSpacing -1 is the font's; maxChars (negative: no limit) cuts the
    /// writing; *lastWidth is the first line's indent on entry and the last
    /// line's width on return. The colour at entry is restored.
    int  WriteWordWrapped(const TRect<int>& rect, const std::string& text, int lineSpacing, int justification,
                          int* maxWidth, int maxChars, int* lastWidth);
    /// The height WriteWordWrapped would use, drawing nothing.
    int  GetWordWrappedHeight(int width, const std::string& text, int lineSpacing, int* maxWidth);
    /// Fills destRect with the corners, tiled edges and tiled centre of
    /// srcRect cut into three by three parts.
    void DrawImageBox(const TRect<int>& srcRect, const TRect<int>& destRect, Image* image);
    void DrawImageBox(const TRect<int>& destRect, Image* image);

    /// Cuts a line to the clip rectangle; false when nothing is left. The
    /// end points may come back exchanged.
    bool DrawLineClipHelper(double* startX, double* startY, double* endX, double* endY);

    int mImageOffsetX = 0;  // not saved with the state; see DrawImage
    int mImageOffsetY = 0;

private:
    const Color& ImageColor() const { return mColorizeImages ? mColor : Color::White; }

    std::list<GraphicsState> mStateStack;
};

} // namespace Talvo
