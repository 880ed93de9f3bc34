#pragma once
#include "talvoappframework/core/Color.h"
#include "talvoappframework/core/TalvoMatrix3.h"
#include "talvoappframework/graphics/Image.h"  // base class

#include <string>
#include <vector>

namespace TalvoTest {

/// One drawing operation that reached the canvas, in destination pixels
/// (the context's translation already added).
struct DrawCall {
    std::string          mOp;        // "Blt", "BltF", "BltMirror", "StretchBlt", "StretchBltMirror", "BltRotated", "BltMatrix", "Triangles", "FillRect"
    const Talvo::Image*  mImage = nullptr;
    int                  mImageId = -1;  // the resource id whose handle holds the image, or -1
    float                mX = 0;         // position, or the centre for BltMatrix
    float                mY = 0;
    Talvo::TRect<int>    mSrc;
    Talvo::TRect<int>    mDest;          // stretches and fills
    Talvo::Color         mColor;
    int                  mDrawMode = 0;
    double               mRot = 0;       // BltRotated, radians
    float                mRotCenterX = 0;
    float                mRotCenterY = 0;
    Talvo::TalvoMatrix3  mMatrix = Talvo::TalvoMatrix3().LoadIdentity();  // BltMatrix
    std::vector<float>   mVertices;      // Triangles: x, y, u, v per corner
};

/// An 800 × 600 destination image that draws nothing and records every
/// image operation the drawing context hands it.
class RecordingCanvas : public Talvo::Image {
public:
    RecordingCanvas(int width = 800, int height = 600);

    void FillRect(const Talvo::TRect<int>& rect, const Talvo::Color& color, int drawMode) override;
    void Blt(Talvo::Image* image, int x, int y, const Talvo::TRect<int>& src, const Talvo::Color& color,
             int drawMode) override;
    void BltF(Talvo::Image* image, float x, float y, const Talvo::TRect<int>& src, const Talvo::TRect<int>& clip,
              const Talvo::Color& color, int drawMode) override;
    void BltRotated(Talvo::Image* image, float x, float y, const Talvo::TRect<int>& src, const Talvo::TRect<int>& clip,
                    const Talvo::Color& color, int drawMode, double rot, float rotCenterX, float rotCenterY) override;
    void StretchBlt(Talvo::Image* image, const Talvo::TRect<int>& dest, const Talvo::TRect<int>& src,
                    const Talvo::TRect<int>& clip, const Talvo::Color& color, int drawMode, bool fastStretch) override;
    void BltMatrix(Talvo::Image* image, float x, float y, const Talvo::TalvoMatrix3& matrix,
                   const Talvo::TRect<int>& clip, const Talvo::Color& color, int drawMode,
                   const Talvo::TRect<int>& src, bool blend) override;
    void BltTrianglesTex(Talvo::Image* texture, const Talvo::TriVertex (*vertices)[3], int count,
                         const Talvo::TRect<int>& clip, const Talvo::Color& color, int drawMode, float tx, float ty,
                         bool blend) override;
    void BltMirror(Talvo::Image* image, int x, int y, const Talvo::TRect<int>& src, const Talvo::Color& color,
                   int drawMode) override;
    void StretchBltMirror(Talvo::Image* image, const Talvo::TRect<int>& dest, const Talvo::TRect<int>& src,
                          const Talvo::TRect<int>& clip, const Talvo::Color& color, int drawMode,
                          bool fastStretch) override;

    /// The calls that drew resource id `id`, in order.
    std::vector<DrawCall> CallsOf(int id) const;
    /// The resource ids drawn, in order (-1 for an image not in the table).
    std::vector<int> Ids() const;

    std::vector<DrawCall> mCalls;

private:
    DrawCall& Add(const char* op, const Talvo::Image* image, const Talvo::Color& color, int drawMode);
};

} // namespace TalvoTest
