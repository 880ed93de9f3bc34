/*
 * Stores each drawing operation as a DrawCall instead of touching pixels. Every override goes
 * through Add, which fills in what the operations share (name, image, resource id, colour, draw
 * mode), and then writes its own geometry into the entry it gets back. Fields that an operation
 * doesn't use keep their DrawCall defaults, so a test should look at mOp before it reads them.
 * Clip rectangles and the stretch and blend flags are dropped.
 */
#include "tests/support/RecordingCanvas.h"

#include "talvoappframework/core/TriVertex.h"
#include "tests/support/StubImages.h"

namespace TalvoTest {

RecordingCanvas::RecordingCanvas(int width, int height)
{
    mWidth = width;
    mHeight = height;
}

// The reference points into mCalls and holds only until the next Add, which may move the vector's
// storage; callers fill it in at once. The id is looked up now, at the time of the call, so later
// changes to the stub images don't alter it. The image pointer is stored without ownership.
DrawCall& RecordingCanvas::Add(const char* op, const Talvo::Image* image, const Talvo::Color& color, int drawMode)
{
    DrawCall call;
    call.mOp = op;
    call.mImage = image;
    call.mImageId = ScopedStubImages::IdOf(image);
    call.mColor = color;
    call.mDrawMode = drawMode;
    mCalls.push_back(call);
    return mCalls.back();
}

void RecordingCanvas::FillRect(const Talvo::TRect<int>& rect, const Talvo::Color& color, int drawMode)
{
    Add("FillRect", nullptr, color, drawMode).mDest = rect;
}

void RecordingCanvas::Blt(Talvo::Image* image, int x, int y, const Talvo::TRect<int>& src, const Talvo::Color& color,
                          int drawMode)
{
    DrawCall& call = Add("Blt", image, color, drawMode);
    call.mX = static_cast<float>(x);
    call.mY = static_cast<float>(y);
    call.mSrc = src;
}

void RecordingCanvas::BltF(Talvo::Image* image, float x, float y, const Talvo::TRect<int>& src,
                           const Talvo::TRect<int>& /*clip*/, const Talvo::Color& color, int drawMode)
{
    DrawCall& call = Add("BltF", image, color, drawMode);
    call.mX = x;
    call.mY = y;
    call.mSrc = src;
}

void RecordingCanvas::BltRotated(Talvo::Image* image, float x, float y, const Talvo::TRect<int>& src,
                                 const Talvo::TRect<int>& /*clip*/, const Talvo::Color& color, int drawMode, double rot,
                                 float rotCenterX, float rotCenterY)
{
    DrawCall& call = Add("BltRotated", image, color, drawMode);
    call.mX = x;
    call.mY = y;
    call.mSrc = src;
    call.mRot = rot;
    call.mRotCenterX = rotCenterX;
    call.mRotCenterY = rotCenterY;
}

// The position is in mDest; mX and mY stay 0, unlike in the unstretched blits.
void RecordingCanvas::StretchBlt(Talvo::Image* image, const Talvo::TRect<int>& dest, const Talvo::TRect<int>& src,
                                 const Talvo::TRect<int>& /*clip*/, const Talvo::Color& color, int drawMode,
                                 bool /*fastStretch*/)
{
    DrawCall& call = Add("StretchBlt", image, color, drawMode);
    call.mDest = dest;
    call.mSrc = src;
}

void RecordingCanvas::BltMatrix(Talvo::Image* image, float x, float y, const Talvo::TalvoMatrix3& matrix,
                                const Talvo::TRect<int>& /*clip*/, const Talvo::Color& color, int drawMode,
                                const Talvo::TRect<int>& src, bool /*blend*/)
{
    DrawCall& call = Add("BltMatrix", image, color, drawMode);
    call.mX = x;
    call.mY = y;
    call.mMatrix = matrix;
    call.mSrc = src;
}

// Flattens the triangles to 12 floats each, so corner c of triangle t starts at index (t * 3 + c)
// * 4: the last corner of the second triangle begins at 20. The offset tx, ty is kept in mX and mY
// and is not added to the vertices. A count of 0 still records a call, with no vertices.
void RecordingCanvas::BltTrianglesTex(Talvo::Image* texture, const Talvo::TriVertex (*vertices)[3], int count,
                                      const Talvo::TRect<int>& /*clip*/, const Talvo::Color& color, int drawMode,
                                      float tx, float ty, bool /*blend*/)
{
    DrawCall& call = Add("Triangles", texture, color, drawMode);
    call.mX = tx;
    call.mY = ty;
    for (int t = 0; t < count; ++t)
        for (int c = 0; c < 3; ++c) {
            const Talvo::TriVertex& v = vertices[t][c];
            call.mVertices.insert(call.mVertices.end(), {v.x, v.y, v.u, v.v});
        }
}

// Records the same fields as Blt, with src unchanged; only mOp shows that the image was mirrored.
void RecordingCanvas::BltMirror(Talvo::Image* image, int x, int y, const Talvo::TRect<int>& src,
                                const Talvo::Color& color, int drawMode)
{
    DrawCall& call = Add("BltMirror", image, color, drawMode);
    call.mX = static_cast<float>(x);
    call.mY = static_cast<float>(y);
    call.mSrc = src;
}

void RecordingCanvas::StretchBltMirror(Talvo::Image* image, const Talvo::TRect<int>& dest,
                                       const Talvo::TRect<int>& src, const Talvo::TRect<int>& /*clip*/,
                                       const Talvo::Color& color, int drawMode, bool /*fastStretch*/)
{
    DrawCall& call = Add("StretchBltMirror", image, color, drawMode);
    call.mDest = dest;
    call.mSrc = src;
}

std::vector<DrawCall> RecordingCanvas::CallsOf(int id) const
{
    std::vector<DrawCall> calls;
    for (const DrawCall& call : mCalls)
        if (call.mImageId == id)
            calls.push_back(call);
    return calls;
}

// Gives one entry for each recorded call, fills included, so index i matches mCalls[i] and
// repeated ids stay.
std::vector<int> RecordingCanvas::Ids() const
{
    std::vector<int> ids;
    for (const DrawCall& call : mCalls)
        ids.push_back(call.mImageId);
    return ids;
}

} // namespace TalvoTest
