// Matrix and textured-triangle blits: float vertices, clipped per triangle
// against the clip rectangle, filled in fixed point by the triangle fillers.
#include "talvoappframework/graphics/MemoryImage.h"

#include "talvoappframework/core/Color.h"
#include "talvoappframework/graphics/SWTri.h"
#include "talvoappframework/core/TalvoMatrix3.h"
#include "talvoappframework/core/TalvoVector3.h"
#include "talvoappframework/core/TriVertex.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace Talvo {

namespace {

using SWHelper::XYZStruct;

// Shared by the vertex reservoir, the polygon lists and the fixed-point arrays. A triangle cut by
// four planes gains at most two crossings per plane, so eight reservoir entries suffice for it.
constexpr int kListSize = 64;

// Clip vertices of the triangle being clipped; one drawing thread at a time.
XYZStruct vertexReservoir[kListSize];
// Reset by each clipShape call, which therefore overwrites the crossings of the previous polygon.
// A clipped polygon must be used up before the next triangle is clipped.
int       vertexReservoirUsed = 0;

// Only the position is tested. Texture coordinates may still be infinite or NaN, and ToFixed deals
// with those.
bool Finite(const XYZStruct& v)
{
    return std::isfinite(v.mX) && std::isfinite(v.mY);
}

// The crossing of the edge from inside vertex in to outside vertex out with
// a vertical (lClip, rClip) or horizontal (tClip, bClip) plane.
void Cross(XYZStruct* made, const XYZStruct* in, const XYZStruct* out, float plane, bool vertical)
{
    // t runs from 0 at the outside vertex to 1 at the inside one: in at x 10, out at x -10 and a
    // plane at 0 give 10 / 20 = 0.5. The two lie on different sides of the plane, so their
    // coordinates differ and the divisor is not 0.
    float t = vertical ? (plane - out->mX) / (in->mX - out->mX) : (plane - out->mY) / (in->mY - out->mY);
    // Only overflowing input leaves 0..1; keep the colour bytes defined.
    if (!(t >= 0.0f))
        t = 0.0f;
    else if (t > 1.0f)
        t = 1.0f;
    made->mX = (in->mX - out->mX) * t + out->mX;
    made->mY = (in->mY - out->mY) * t + out->mY;
    made->mU = (in->mU - out->mU) * t + out->mU;
    made->mV = (in->mV - out->mV) * t + out->mV;
    uint32_t colour = 0;
    // Each colour byte is interpolated on its own, so no channel can borrow from or carry into
    // another. With t held in 0..1, the result stays between the two bytes.
    for (int shift = 0; shift < 32; shift += 8) {
        const float i = static_cast<float>((in->mVertexColor >> shift) & 0xFF);
        const float o = static_cast<float>((out->mVertexColor >> shift) & 0xFF);
        colour |= (static_cast<uint32_t>(static_cast<int>((i - o) * t + o)) & 0xFF) << shift;
    }
    made->mVertexColor = colour;
}

void lClip(XYZStruct* made, const XYZStruct* in, const XYZStruct* out, float plane)
{
    Cross(made, in, out, plane, true);
}

void rClip(XYZStruct* made, const XYZStruct* in, const XYZStruct* out, float plane)
{
    Cross(made, in, out, plane, true);
}

void tClip(XYZStruct* made, const XYZStruct* in, const XYZStruct* out, float plane)
{
    Cross(made, in, out, plane, false);
}

void bClip(XYZStruct* made, const XYZStruct* in, const XYZStruct* out, float plane)
{
    Cross(made, in, out, plane, false);
}

// One plane: walks the null-ended polygon edge by edge, closing it, and
// writes the kept vertices and crossings; a vertex on the plane is inside.
template <class Outside, class Crossing>
int ClipStage(XYZStruct** inList, XYZStruct** outList, float plane, Outside outside, Crossing crossing)
{
    int n = 0;
    // A pass can append two entries, a kept vertex and a crossing, and the list still needs its
    // null end. Stopping at kListSize - 2 leaves room for all three.
    for (int i = 0; inList[i] != nullptr && n < kListSize - 2; ++i) {
        XYZStruct* p = inList[i];
        XYZStruct* next = inList[i + 1] != nullptr ? inList[i + 1] : inList[0];
        const bool pOut = outside(p);
        const bool nOut = outside(next);
        if (!pOut)
            outList[n++] = p;
        // Only an edge that changes sides makes a crossing, written after its kept start so the
        // polygon keeps its order. With one vertex outside, a triangle becomes four vertices: two
        // kept and two crossings.
        if (pOut != nOut && vertexReservoirUsed < kListSize) {
            XYZStruct* made = &vertexReservoir[vertexReservoirUsed++];
            // The inside vertex always goes first, whichever way the edge is walked. Two triangles
            // sharing an edge in opposite directions thus compute the same crossing and leave no
            // gap between them.
            crossing(made, pOut ? next : p, pOut ? p : next, plane);
            outList[n++] = made;
        }
    }
    outList[n] = nullptr;
    return n;
}

int leClip(XYZStruct** inList, XYZStruct** outList, float plane)
{
    return ClipStage(inList, outList, plane, [plane](const XYZStruct* v) { return v->mX < plane; }, lClip);
}

int reClip(XYZStruct** inList, XYZStruct** outList, float plane)
{
    return ClipStage(inList, outList, plane, [plane](const XYZStruct* v) { return v->mX > plane; }, rClip);
}

int teClip(XYZStruct** inList, XYZStruct** outList, float plane)
{
    return ClipStage(inList, outList, plane, [plane](const XYZStruct* v) { return v->mY < plane; }, tClip);
}

int beClip(XYZStruct** inList, XYZStruct** outList, float plane)
{
    return ClipStage(inList, outList, plane, [plane](const XYZStruct* v) { return v->mY > plane; }, bClip);
}

// 16.16 from float, saturating: texture coordinates can come from data.
int32_t ToFixed(float value)
{
    const float product = 65536.0f * value;
    // NaN is the one value unequal to itself. Converting it, or anything outside the int32_t
    // range, to an integer is undefined, so these cases are settled before the cast.
    if (!(product == product))
        return 0;
    // The limit is written as 2^31 because INT32_MAX has no exact float. Any float below it
    // converts without overflow, for example 1.5 to 98304.
    if (product >= 2147483648.0f)
        return INT32_MAX;
    if (product <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(product);
}

int32_t Channel(int32_t value)
{
    return std::clamp(value, 0, 255);
}

// Rounds down for sizes that are not powers of two: 256 gives 8, 200 gives 7. Values of 1 or less
// give 0.
int FloorLog2(int value)
{
    int log = 0;
    while (value > 1) {
        value >>= 1;
        ++log;
    }
    return log;
}

// 16.16 positions hold at most ±32767 pixels.
constexpr int kMaxExtent = 32767;

// Opaque 32-bit only when the image is forced to have no transparency.
int ShapePixelFormat(const MemoryImage& image)
{
    return image.mForcedMode && !image.mHasAlpha && !image.mHasTrans ? 0x888 : 0x8888;
}

// The clip rectangle kept inside the destination, whatever the caller gave.
TRect<int> ShapeClip(const TRect<int>& clipRect, int width, int height)
{
    const int64_t x1 = std::max<int64_t>(clipRect.mX, 0);
    const int64_t y1 = std::max<int64_t>(clipRect.mY, 0);
    // The far edge is summed in 64 bits, so a huge position plus width cannot wrap. A rectangle at
    // x -10 with width 30 keeps columns 0 to 19: the part left of the image is lost, not shifted.
    const int64_t x2 = std::min<int64_t>(int64_t{clipRect.mX} + clipRect.mWidth, std::min(width, kMaxExtent));
    const int64_t y2 = std::min<int64_t>(int64_t{clipRect.mY} + clipRect.mHeight, std::min(height, kMaxExtent));
    // An empty overlap becomes a zero-sized rectangle, which SWDrawShape refuses at its start.
    if (x2 <= x1 || y2 <= y1)
        return TRect<int>(0, 0, 0, 0);
    return TRect<int>(static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2 - x1), static_cast<int>(y2 - y1));
}

} // namespace

// Returns the number of vertices in the null-ended outList, or 0 when nothing with an area is
// left; the list is only meaningful when the count is not 0. Its pointers lead either to the
// caller's own vertices or into the shared reservoir, so they last only until the next call.
// outList needs room for kListSize entries.
int SWHelper::clipShape(XYZStruct** outList, XYZStruct** inTriangle, float left, float right, float top,
                        float bottom)
{
    vertexReservoirUsed = 0;
    // Most triangles lie wholly inside: every stage would keep them as
    // they are.
    const auto inside = [&](const XYZStruct* v) {
        return v->mX >= left && v->mX <= right && v->mY >= top && v->mY <= bottom;
    };
    if (inside(inTriangle[0]) && inside(inTriangle[1]) && inside(inTriangle[2])) {
        outList[0] = inTriangle[0];
        outList[1] = inTriangle[1];
        outList[2] = inTriangle[2];
        outList[3] = nullptr;
        return 3;
    }
    // The two lists swap roles from stage to stage, each reading what the one before wrote, and
    // the last stage writes straight to the caller's list.
    XYZStruct* a[kListSize] = {inTriangle[0], inTriangle[1], inTriangle[2], nullptr};
    XYZStruct* b[kListSize];
    // Two or fewer vertices enclose no area, so the remaining planes need not be tried.
    if (leClip(a, b, left) <= 2)
        return 0;
    if (reClip(b, a, right) <= 2)
        return 0;
    if (teClip(a, b, top) <= 2)
        return 0;
    const int count = beClip(b, outList, bottom);
    return count <= 2 ? 0 : count;
}

// The vertices form a strip in which every three consecutive ones make a triangle. A shape wholly
// inside the clip rectangle is converted and filled directly; otherwise each triangle is clipped
// on its own. The clip rectangle must already lie inside the destination, as ShapeClip ensures,
// because it is the only bound put on positions here. A null texture draws with colours alone.
void SWHelper::SWDrawShape(XYZStruct* verts, int numVerts, MemoryImage* texture, const Color& color, int,
                           const TRect<int>& clipRect, void* bits, int pitch, int pixelFormat, bool blend,
                           bool vertexColors)
{
    if (verts == nullptr || bits == nullptr || numVerts < 3 || clipRect.mWidth <= 0 || clipRect.mHeight <= 0)
        return;
    const float left = static_cast<float>(clipRect.mX);
    const float top = static_cast<float>(clipRect.mY);
    // The bounds are the last pixels, not one past them: x 0 and width 640 give a right plane at
    // 639. Summing in 64 bits keeps the far edge from wrapping.
    const float right = static_cast<float>(static_cast<int64_t>(clipRect.mX) + clipRect.mWidth - 1);
    const float bottom = static_cast<float>(static_cast<int64_t>(clipRect.mY) + clipRect.mHeight - 1);

    SWDiffuse diffuse{Channel(color.mAlpha), Channel(color.mRed), Channel(color.mGreen), Channel(color.mBlue)};
    const bool globalColor = color.mRed != Color::White.mRed || color.mGreen != Color::White.mGreen ||
                             color.mBlue != Color::White.mBlue || color.mAlpha != Color::White.mAlpha;

    SWTextureInfo tex{};
    float texWidth = 0.0f;
    float texHeight = 0.0f;
    if (texture != nullptr) {
        // Has to come before the size, bits and transparency flags are read, so that all of them
        // describe the committed image.
        texture->CommitBits();
        const int w = texture->mWidth;
        const int h = texture->mHeight;
        // The product is tested in 64 bits because mTexSize holds w * h as an int.
        if (w <= 0 || h <= 0 || static_cast<int64_t>(w) * h > INT_MAX)
            return;
        const uint32_t* texBits = texture->GetBits();
        if (texBits == nullptr)
            return;
        tex.mTexBits = texBits;
        tex.mTexWidth = w;
        tex.mTexHeight = h;
        tex.mTexSize = w * h;
        tex.mTexRowShift = 16 - FloorLog2(w);
        // The last texel column in 16.16, 255 << 16 for a width of 256. The shift is done unsigned
        // since a wide texture would reach the sign bit.
        tex.mTexMaxU = static_cast<int>(static_cast<uint32_t>(w - 1) << 16);
        tex.mTexMaxV = static_cast<int>(static_cast<uint32_t>(h - 1) << 16);
        texWidth = static_cast<float>(w);
        texHeight = static_cast<float>(h);
    }
    const bool textured = texture != nullptr;
    // Asking for blend selects the alpha path even for a texture whose flags report no
    // transparency.
    const bool textureAlpha = textured && (texture->mHasAlpha || texture->mHasTrans || blend);

    // Float crossings can land a hair outside their plane.
    const auto toFixed = [&](const XYZStruct& v) {
        SWVertex f{};
        // Clamping comes before the scaling: with the bounds within 0..32767, the product fits in
        // 32 bits. An x of 10.5 becomes 688128.
        f.mX = static_cast<int32_t>(65536.0f * std::clamp(v.mX, left, right));
        f.mY = static_cast<int32_t>(65536.0f * std::clamp(v.mY, top, bottom));
        if (textured) {
            // Texture coordinates arrive as fractions of the texture and leave as texels in 16.16:
            // u 0.5 across 256 texels is 128 texels, stored as 8388608.
            f.mU = ToFixed(v.mU * texWidth);
            f.mV = ToFixed(v.mV * texHeight);
        }
        if (vertexColors) {
            f.mA = static_cast<int32_t>((v.mVertexColor >> 24) & 0xFF) << 16;
            f.mR = static_cast<int32_t>((v.mVertexColor >> 16) & 0xFF) << 16;
            f.mG = static_cast<int32_t>((v.mVertexColor >> 8) & 0xFF) << 16;
            f.mB = static_cast<int32_t>(v.mVertexColor & 0xFF) << 16;
        }
        return f;
    };
    const auto draw = [&](const SWVertex& a, const SWVertex& b, const SWVertex& c) {
        SWVertex fan[3] = {a, b, c};
        SWDrawTriangle(textured, textureAlpha, vertexColors, globalColor, fan, static_cast<unsigned int*>(bits),
                       static_cast<unsigned int>(pitch), &tex, diffuse, pixelFormat, blend);
    };

    // A particle's quad mostly lies wholly inside: no triangle of it is
    // clipped, and its corners are made fixed once for both triangles.
    if (numVerts <= kListSize) {
        bool inside = true;
        for (int k = 0; k < numVerts && inside; ++k) {
            const XYZStruct& v = verts[k];
            inside = Finite(v) && v.mX >= left && v.mX <= right && v.mY >= top && v.mY <= bottom;
        }
        if (inside) {
            SWVertex fixed[kListSize];
            for (int k = 0; k < numVerts; ++k)
                fixed[k] = toFixed(verts[k]);
            // A matrix-drawn image: its two triangles as one shape.
            if (numVerts == 4) {
                SWDrawStrip(textured, textureAlpha, vertexColors, globalColor, fixed, static_cast<unsigned int*>(bits),
                            static_cast<unsigned int>(pitch), &tex, diffuse, pixelFormat, blend);
                return;
            }
            for (int i = 0; i + 3 <= numVerts; ++i) {
                // Every second triangle of a strip turns the other way, so its last two vertices
                // are swapped. Four corners would give 0, 1, 2 and then 1, 3, 2, both with the
                // same winding.
                const bool even = (i % 2) == 0;
                draw(fixed[i], fixed[even ? i + 1 : i + 2], fixed[even ? i + 2 : i + 1]);
            }
            return;
        }
    }

    for (int i = 0; i + 3 <= numVerts; ++i) {
        const bool even = (i % 2) == 0;
        XYZStruct* triangle[3] = {&verts[i], &verts[even ? i + 1 : i + 2], &verts[even ? i + 2 : i + 1]};
        // A NaN would count as inside every plane.
        if (!Finite(*triangle[0]) || !Finite(*triangle[1]) || !Finite(*triangle[2]))
            continue;
        XYZStruct* polygon[kListSize];
        const int count = clipShape(polygon, triangle, left, right, top, bottom);
        if (count == 0)
            continue;

        SWVertex fixed[kListSize];
        bool usable = true;
        for (int k = 0; k < count; ++k) {
            const XYZStruct& v = *polygon[k];
            if (!Finite(v)) {
                usable = false;
                break;
            }
            fixed[k] = toFixed(v);
        }
        if (!usable)
            continue;
        // A triangle cut by straight planes stays convex, so a fan from its first vertex covers it
        // exactly: five vertices give 0 1 2, 0 2 3 and 0 3 4.
        for (int k = 1; k + 1 < count; ++k)
            draw(fixed[0], fixed[k], fixed[k + 1]);
    }
}

void MemoryImage::BltMatrix(Image* image, float x, float y, const TalvoMatrix3& matrix, const TRect<int>& clipRect,
                            const Color& color, int drawMode, const TRect<int>& srcRect, bool blend)
{
    image->mDrawn = true;
    uint32_t* bits = GetBits();
    // The pitch is in bytes, four for each pixel of a row.
    BltMatrixHelper(image, x, y, matrix, clipRect, color, drawMode, srcRect, bits, mWidth * 4, ShapePixelFormat(*this),
                    blend);
    BitsChanged();
}

void MemoryImage::BltTrianglesTex(Image* texture, const TriVertex (*vertices)[3], int numTriangles,
                                  const TRect<int>& clipRect, const Color& color, int drawMode, float tx, float ty,
                                  bool blend)
{
    // The texture is dereferenced here, so it must not be null, although the helper can go on
    // without a usable one.
    texture->mDrawn = true;
    uint32_t* bits = GetBits();
    BltTrianglesTexHelper(texture, vertices, numTriangles, clipRect, color, drawMode, bits, mWidth * 4,
                          ShapePixelFormat(*this), tx, ty, blend);
    BitsChanged();
}

void MemoryImage::BltMatrixHelper(Image* image, float x, float y, const TalvoMatrix3& matrix,
                                  const TRect<int>& clipRect, const Color& color, int drawMode,
                                  const TRect<int>& srcRect, void* surfaceBits, int pitch, int pixelFormat,
                                  bool blend)
{
    // An image that is not a MemoryImage has no pixels to sample here and draws nothing.
    MemoryImage* texture = dynamic_cast<MemoryImage*>(image);
    if (texture == nullptr || texture->mWidth <= 0 || texture->mHeight <= 0)
        return;
    // The clear margin of a sprite (a rock shard fills a third of its
    // square) changes no pixel: only what can show is drawn.
    const TRect<int> shown = texture->TrimToVisible(srcRect);
    if (shown.mWidth <= 0 || shown.mHeight <= 0)
        return;
    // The centre comes from the full source rectangle, not the trimmed one, so trimming never
    // moves the sprite. With a source 64 wide whose visible part starts 16 in and is 20 wide, left
    // is 16 - 32 = -16 and right is 4.
    const float w2 = static_cast<float>(srcRect.mWidth) / 2;
    const float h2 = static_cast<float>(srcRect.mHeight) / 2;
    const float left = static_cast<float>(shown.mX - srcRect.mX) - w2;
    const float right = left + static_cast<float>(shown.mWidth);
    const float top = static_cast<float>(shown.mY - srcRect.mY) - h2;
    const float bottom = top + static_cast<float>(shown.mHeight);
    const float width = static_cast<float>(texture->mWidth);
    const float height = static_cast<float>(texture->mHeight);
    // Texture coordinates are fractions of the whole texture, while the corners above are relative
    // to the source rectangle's centre.
    const float uLeft = static_cast<float>(shown.mX) / width;
    const float uRight = static_cast<float>(shown.mX + shown.mWidth) / width;
    const float vTop = static_cast<float>(shown.mY) / height;
    const float vBottom = static_cast<float>(shown.mY + shown.mHeight) / height;

    // The corners run in strip order, top pair then bottom pair, as SWDrawShape expects. Their
    // colour is not used for filling because vertexColors is passed as false; the tint comes from
    // the color argument.
    XYZStruct verts[4] = {
        {left, top, uLeft, vTop, 0xFFFFFFFFu},
        {right, top, uRight, vTop, 0xFFFFFFFFu},
        {left, bottom, uLeft, vBottom, 0xFFFFFFFFu},
        {right, bottom, uRight, vBottom, 0xFFFFFFFFu},
    };
    // The half-pixel shift puts the samples on texel centres.
    for (XYZStruct& v : verts) {
        // The third component of 1 makes the matrix's last column act as a translation. The z of
        // the result is ignored, so there is no perspective division.
        const TalvoVector3 r = matrix * TalvoVector3(v.mX, v.mY, 1.0f);
        v.mX = r.x + x - 0.5f;
        v.mY = r.y + y - 0.5f;
    }
    // The clip uses this image's size, so surfaceBits must point to a surface at least that large.
    SWHelper::SWDrawShape(verts, 4, texture, color, drawMode, ShapeClip(clipRect, mWidth, mHeight), surfaceBits,
                          pitch, pixelFormat, blend, false);
}

void MemoryImage::BltTrianglesTexHelper(Image* texture, const TriVertex (*vertices)[3], int numTriangles,
                                        const TRect<int>& clipRect, const Color& color, int drawMode,
                                        void* surfaceBits, int pitch, int pixelFormat, float tx, float ty,
                                        bool blend)
{
    if (vertices == nullptr)
        return;
    // A texture of another type, or none, becomes null, and the triangles are then filled from the
    // colours alone.
    MemoryImage* memoryTexture = dynamic_cast<MemoryImage*>(texture);
    const TRect<int> clip = ShapeClip(clipRect, mWidth, mHeight);
    for (int i = 0; i < numTriangles; ++i) {
        XYZStruct verts[3];
        bool vertexColors = false;
        for (int j = 0; j < 3; ++j) {
            const TriVertex& corner = vertices[i][j];
            verts[j] = XYZStruct{corner.x + tx, corner.y + ty, corner.u, corner.v, corner.color};
            // Decided for each triangle: one corner with a non-zero colour turns vertex colours on
            // for all three, and a corner left at 0 then counts as black with alpha 0. If all are
            // 0, only the color argument applies.
            vertexColors = vertexColors || corner.color != 0;
        }
        SWHelper::SWDrawShape(verts, 3, memoryTexture, color, drawMode, clip, surfaceBits, pitch, pixelFormat, blend,
                              vertexColors);
    }
}

} // namespace Talvo
