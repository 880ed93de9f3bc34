/*
 * Keeps a picture as a grid of textures and draws parts of it as textured quads or triangles.
 * CheckCreateTextures belongs before the draws: when the picture has changed it has CreateTextures
 * lay out the grid, make the surfaces and fill them, or just refill the ones it has. Blt and
 * BltTransformed cut the source rectangle to the picture and walk the tiles it touches, asking
 * GetTexture for each piece. BltTriangles finds the tiles itself and, when there are several,
 * clips triangles to them. The draws use the sizes and visible area recorded at the last complete
 * build, and do nothing while there are no tiles.
 */
#include "talvoappframework/display/TextureData.h"

#include "talvoappframework/display/D3DInterface.h"
#include "talvoappframework/display/D3DTLVertex.h"
#include "talvoappframework/graphics/MemoryImage.h"
#include "talvoappframework/display/PolygonClip.h"
#include "talvoappframework/core/TalvoMatrix3.h"
#include "talvoappframework/core/TalvoVector2.h"
#include "talvoappframework/core/TriVertex.h"
#include "talvoappframework/display/VertexList.h"
#include "talvoappframework/platform/DIRECTDRAW2.h"
#include "talvoappframework/platform/DIRECTDRAWSURFACE3.h"
#include "talvoappframework/platform/IDirect3DDevice8.h"

#include <algorithm>
#include <cmath>

namespace Talvo {

namespace {

// Sets the size of a vertex array on the stack in BltTriangles, three vertices to a triangle, so
// raising it costs stack space.
constexpr int kTrianglesPerBatch = 100;

// The points are already in screen coordinates: z 0 and rhw 1 keep them flat, with no perspective
// in the texture mapping. The 0 after the colour is the specular value.
_D3DTLVERTEX MakeVertex(float x, float y, uint32_t color, float u, float v)
{
    return _D3DTLVERTEX{x, y, 0.0f, 1.0f, color, 0, u, v};
}

/// The source rectangle cut to the image; empty when nothing of it is inside.
TRect<int> CutToImage(const TRect<int>& srcRect, int width, int height)
{
    // A rectangle at (−4, 0) of 20 × 10 on a 12 × 12 image comes out as (0, 0) of 12 × 10. A zero
    // or negative width or height ends in the empty result too, since the right or bottom edge
    // then does not pass the left or top one.
    const int left = std::max(srcRect.mX, 0);
    const int top = std::max(srcRect.mY, 0);
    const int right = std::min(srcRect.mX + srcRect.mWidth, width);
    const int bottom = std::min(srcRect.mY + srcRect.mHeight, height);
    if (left >= right || top >= bottom)
        return TRect<int>(0, 0, 0, 0);
    return TRect<int>(left, top, right - left, bottom - top);
}

// One texture piece covering part of a source rectangle: its destination
// corner, size, texture and texture corners.
struct TilePiece {
    float x, y, width, height;
    DIRECTDRAWSURFACE3* texture;
    float uLeft, vTop, uRight, vBottom;
};

// Walks the pieces that cover cut, band by band, with destination corners
// accumulated from (originX, originY) as each piece's size is added.
template <typename Fn>
void ForEachTilePiece(TextureData& data, const TRect<int>& cut, float originX, float originY, Fn&& fn)
{
    // The cut must lie inside the image: the loops move on by the sizes GetTexture hands back,
    // which are at least 1 only there. With tiles 256 wide, a cut from x = 200 to 600 is walked in
    // widths of 56, 256 and 88.
    const int right = cut.mX + cut.mWidth;
    const int bottom = cut.mY + cut.mHeight;
    float dy = originY;
    for (int sy = cut.mY; sy < bottom;) {
        float dx = originX;
        int bandHeight = 0;
        for (int sx = cut.mX; sx < right;) {
            // Goes in as all that is left of the cut and comes back shortened to what this one
            // tile can supply.
            int w = right - sx;
            int h = bottom - sy;
            TilePiece piece;
            piece.texture = data.GetTexture(sx, sy, w, h, piece.uLeft, piece.vTop, piece.uRight, piece.vBottom);
            piece.x = dx;
            piece.y = dy;
            piece.width = static_cast<float>(w);
            piece.height = static_cast<float>(h);
            fn(piece);
            sx += w;
            dx += piece.width;
            // Tiles in the same row of the grid have equal heights, so whichever piece sets this
            // last gives the height of the whole band.
            bandHeight = h;
        }
        sy += bandHeight;
        dy += static_cast<float>(bandHeight);
    }
}

} // namespace

void GetBestTextureDimensions(int& width, int& height, bool, bool, uint32_t)
{
    // Only the size limits count here; the remaining parameters have no effect. Sizes are not
    // rounded up to powers of two, so a texture is exactly as large as its part of the image and
    // its coordinates run from 0 to 1 over real pixels.
    width = std::min(width, gMaxTextureWidth);
    height = std::min(height, gMaxTextureHeight);
}

DIRECTDRAWSURFACE3* CreateTextureSurface(IDirect3DDevice8* device, DIRECTDRAW2* directDraw, int width, int height,
                                         PixelFormat format)
{
    // Unbinding also makes the device's context current for the new texture.
    if (D3DInterface::CheckDXError(device->SetTexture(0, nullptr), "SetTexture NULL"))
        return nullptr;
    DDSURFACEDESC desc;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    desc.dwWidth = static_cast<uint32_t>(width);
    desc.dwHeight = static_cast<uint32_t>(height);
    D3DInterface::MakeDDPixelFormat(format, &desc.ddpfPixelFormat);
    desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
    // Starts as null so that the delete after a failed call is harmless when no object was made.
    // On success the caller owns the surface.
    DIRECTDRAWSURFACE3* surface = nullptr;
    if (directDraw->CreateSurface(&desc, &surface, nullptr) != DD_OK) {
        delete surface;
        return nullptr;
    }
    return surface;
}

void CopyImageToTexture(DIRECTDRAWSURFACE3* surface, MemoryImage* image, int x, int y, int width, int height,
                        PixelFormat)
{
    if (surface == nullptr)
        return;
    DDSURFACEDESC desc;
    if (D3DInterface::CheckDXError(surface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr),
                                   "Lock Texture") ||
        desc.lpSurface == nullptr)
        return;
    const int copyWidth = std::min(image->GetWidth() - x, width);
    const int copyHeight = std::min(image->GetHeight() - y, height);
    // An image with a colour table and indices is looked up pixel by pixel in the loop below;
    // otherwise the 32-bit pixels are read directly.
    const uint32_t* bits = image->mColorTable != nullptr && image->mColorIndices != nullptr ? nullptr : image->GetBits();
    if (copyWidth > 0 && copyHeight > 0) {
        uint8_t* destRow = static_cast<uint8_t*>(desc.lpSurface);
        for (int row = 0; row < copyHeight; ++row) {
            uint32_t* dest = reinterpret_cast<uint32_t*>(destRow);
            // The image's rows follow each other without gaps, width pixels apart, while the
            // texture's rows are lPitch bytes apart. The cast comes before the multiplication so
            // that a large image does not overflow an int.
            const size_t start = static_cast<size_t>(y + row) * image->GetWidth() + x;
            for (int column = 0; column < copyWidth; ++column)
                dest[column] = bits != nullptr ? bits[start + column]
                                               : image->mColorTable[image->mColorIndices[start + column]];
            // A tile wider than what is left repeats the last pixel.
            if (copyWidth < width)
                dest[copyWidth] = dest[copyWidth - 1];
            destRow += desc.lPitch;
        }
        // destRow has already moved past the last copied row, so one step back is the source for a
        // single repeated row. It is copied at the full tile width, which takes in the repeated
        // pixel at its end.
        if (copyHeight < height)
            std::copy_n(destRow - desc.lPitch, static_cast<size_t>(width) * 4, destRow);
    }
    D3DInterface::CheckDXError(surface->Unlock(nullptr), "Texture Unlock");
}

TextureData::TextureData() = default;

TextureData::~TextureData()
{
    ReleaseTextures();
}

void TextureData::ReleaseTextures()
{
    // Each tile owns its surface. Release has to come before the delete, as it is a call on the
    // object itself.
    for (TextureDataPiece& piece : mPieces) {
        if (piece.mSurface != nullptr) {
            piece.mSurface->Release();
            delete piece.mSurface;
            piece.mSurface = nullptr;
        }
    }
    // The empty list is also a signal: CreateTextures makes new surfaces when it finds no tiles,
    // even if size, format and hints are unchanged.
    mPieces.clear();
    mTextureBytes = 0;
    mTexturePalette = nullptr;
}

void TextureData::CreateTextureDimensions(MemoryImage* image)
{
    const int width = image->GetWidth();
    const int height = image->GetHeight();
    // Start as the whole image and are cut down to the texture limits, so an image within them
    // becomes a single tile.
    mPieceWidth = width;
    mPieceHeight = height;
    GetBestTextureDimensions(mPieceWidth, mPieceHeight, false, false, static_cast<uint32_t>(image->mD3DFlags));
    // This drops the tiles without releasing their surfaces, so ReleaseTextures has to run first,
    // as it does in CreateTextures.
    mPieces.clear();
    // An empty image has no tiles: its draws are skipped.
    if (width <= 0 || height <= 0 || mPieceWidth <= 0 || mPieceHeight <= 0) {
        mColumns = mRows = 0;
        mGridWidth = mGridHeight = 0.0f;
        return;
    }
    // The last column and row take what is left over. For an image 600 wide and tiles of 256 that
    // is 600 % 256 = 88, in 3 columns; at 512 the remainder is 0, so the last tile is a full 256.
    // The test above must come first, since a piece size of 0 would divide by zero here.
    const int rightWidth = width % mPieceWidth > 0 ? width % mPieceWidth : mPieceWidth;
    const int bottomHeight = height % mPieceHeight > 0 ? height % mPieceHeight : mPieceHeight;
    mColumns = (width + mPieceWidth - 1) / mPieceWidth;
    mRows = (height + mPieceHeight - 1) / mPieceHeight;
    mPieces.resize(static_cast<size_t>(mColumns) * mRows);
    for (int row = 0; row < mRows; ++row) {
        for (int column = 0; column < mColumns; ++column) {
            TextureDataPiece& piece = mPieces[static_cast<size_t>(row) * mColumns + column];
            piece.mWidth = column == mColumns - 1 ? rightWidth : mPieceWidth;
            piece.mHeight = row == mRows - 1 ? bottomHeight : mPieceHeight;
        }
    }
    // The image's size counted in tiles, fractions included: 600 / 256 = 2.34375. BltTriangles
    // multiplies its texture coordinates by this, so the whole part names the tile and the
    // fraction the place in it.
    mGridWidth = static_cast<float>(width) / static_cast<float>(mPieceWidth);
    mGridHeight = static_cast<float>(height) / static_cast<float>(mPieceHeight);
}

void TextureData::CheckCreateTextures(MemoryImage* image, IDirect3DDevice8* device, DIRECTDRAW2* directDraw)
{
    // The textures are current only if size, change count and hints all match those of the last
    // build. A failed build sets the format to unknown, so the next call tries again instead of
    // trusting half-made tiles.
    if (mFormat != PixelFormat_Unknown && image->GetWidth() == mBuiltWidth && image->GetHeight() == mBuiltHeight &&
        image->mBitsChangedCount == mBuiltChangeCount && image->mD3DFlags == mBuiltHints)
        return;
    CreateTextures(image, device, directDraw);
}

void TextureData::CreateTextures(MemoryImage* image, IDirect3DDevice8* device, DIRECTDRAW2* directDraw)
{
    image->DeleteSWBuffers();
    image->CommitBits();

    const PixelFormat format = PixelFormat_A8R8G8B8;
    bool makeSurfaces = false;
    // Where only the pixels have changed, none of this holds and the existing surfaces are filled
    // again, which saves making new ones.
    if (image->GetWidth() != mBuiltWidth || image->GetHeight() != mBuiltHeight || format != mFormat ||
        image->mD3DFlags != mBuiltHints || mPieces.empty()) {
        ReleaseTextures();
        mFormat = format;
        mBuiltHints = image->mD3DFlags;
        CreateTextureDimensions(image);
        makeSurfaces = true;
    }
    if (mPieces.empty()) {
        mFormat = PixelFormat_Unknown;
        return;
    }

    // The tiles are visited row by row, left to right, in the order CreateTextureDimensions stored
    // them; a plain running index relies on that.
    size_t index = 0;
    for (int y = 0; y < image->GetHeight(); y += mPieceHeight) {
        for (int x = 0; x < image->GetWidth(); x += mPieceWidth) {
            TextureDataPiece& piece = mPieces[index++];
            if (makeSurfaces) {
                piece.mSurface = CreateTextureSurface(device, directDraw, piece.mWidth, piece.mHeight, format);
                // Tiles made so far stay in the list. With the format unknown, the next build
                // takes the branch above, which releases them and starts afresh.
                if (piece.mSurface == nullptr) {
                    mFormat = PixelFormat_Unknown;
                    return;
                }
                // Four bytes a pixel, the size of A8R8G8B8. Counted only when a surface is made,
                // so refilling does not add to the total.
                mTextureBytes += piece.mWidth * piece.mHeight * 4;
            }
            CopyImageToTexture(piece.mSurface, image, x, y, piece.mWidth, piece.mHeight, format);
        }
    }
    // Recorded only after the last tile is filled, so an abandoned build never passes for a
    // finished one.
    mBuiltWidth = image->GetWidth();
    mBuiltHeight = image->GetHeight();
    mBuiltAlpha = image->mHasAlpha || image->mHasTrans;
    // An opaque image counts as visible all over, so the visible rectangle is asked for only when
    // there is alpha or transparency.
    mBuiltVisible = mBuiltAlpha ? image->GetVisibleRect() : TRect<int>(0, 0, mBuiltWidth, mBuiltHeight);
    mBuiltChangeCount = image->mBitsChangedCount;
    mFormat = format;
}

DIRECTDRAWSURFACE3* TextureData::GetTexture(int x, int y, int& width, int& height, float& uLeft, float& vTop,
                                            float& uRight, float& vBottom)
{
    // Needs at least one tile, as the piece size divides and the clamp needs an upper bound of 0
    // or more. With tiles of 256, x = 300 and width = 300 give column 1 and ox = 44; the piece
    // ends at 256, so width comes back as 212 and uLeft as 44 / 256 = 0.171875.
    const int column = std::clamp(x / mPieceWidth, 0, mColumns - 1);
    const int row = std::clamp(y / mPieceHeight, 0, mRows - 1);
    const TextureDataPiece& piece = mPieces[static_cast<size_t>(row) * mColumns + column];
    const int ox = x - column * mPieceWidth;
    const int oy = y - row * mPieceHeight;
    const int right = std::min(ox + width, piece.mWidth);
    const int bottom = std::min(oy + height, piece.mHeight);
    width = right - ox;
    height = bottom - oy;
    // Divided by this tile's own size, not the grid's common one: a last tile 88 wide still spans
    // 0 to 1. The surface returned stays the tile's property.
    uLeft = static_cast<float>(ox) / static_cast<float>(piece.mWidth);
    vTop = static_cast<float>(oy) / static_cast<float>(piece.mHeight);
    uRight = static_cast<float>(right) / static_cast<float>(piece.mWidth);
    vBottom = static_cast<float>(bottom) / static_cast<float>(piece.mHeight);
    return piece.mSurface;
}

TRect<int> TextureData::Shown(const TRect<int>& srcRect) const
{
    // Uses the visible area saved at the last build, so the trimming matches the pixels in the
    // textures even if the image has changed since.
    return mBuiltAlpha ? TrimToVisible(srcRect, mBuiltVisible, mBuiltWidth, mBuiltHeight) : srcRect;
}

void TextureData::Blt(IDirect3DDevice8* device, float x, float y, const TRect<int>& srcRect, uint32_t color)
{
    if (mPieces.empty())
        return;
    // A sprite's clear margin is not drawn: it changes no pixel and costs
    // a software rasteriser as much as the rest.
    const TRect<int> cut = Shown(CutToImage(srcRect, mBuiltWidth, mBuiltHeight));
    if (cut.mWidth <= 0 || cut.mHeight <= 0)
        return;
    // What was cut off the left or top moves the destination along.
    x += static_cast<float>(cut.mX - srcRect.mX);
    y += static_cast<float>(cut.mY - srcRect.mY);
    ForEachTilePiece(*this, cut, x, y, [&](const TilePiece& p) {
        const float dx = p.x, dy = p.y, fw = p.width, fh = p.height;
        // Corners in strip order, top left, bottom left, top right, bottom right, so that two
        // triangles sharing a diagonal fill the quad.
        const _D3DTLVERTEX strip[4] = {MakeVertex(dx, dy, color, p.uLeft, p.vTop),
                                       MakeVertex(dx, dy + fh, color, p.uLeft, p.vBottom),
                                       MakeVertex(dx + fw, dy, color, p.uRight, p.vTop),
                                       MakeVertex(dx + fw, dy + fh, color, p.uRight, p.vBottom)};
        D3DInterface::CheckDXError(device->SetTexture(0, p.texture), "SetTexture gTexture");
        device->SetVertexShader(D3DFVF_TLVERTEX);
        D3DInterface::CheckDXError(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(_D3DTLVERTEX)),
                                   "DrawPrimitive (Tri) 1");
    });
}

void TextureData::BltTransformed(IDirect3DDevice8* device, const TalvoMatrix3& matrix, const TRect<int>& srcRect,
                                 uint32_t color, const TRect<int>* clipRect, float x, float y, bool center)
{
    if (mPieces.empty())
        return;
    const TRect<int> cut = Shown(CutToImage(srcRect, mBuiltWidth, mBuiltHeight));
    if (cut.mWidth <= 0 || cut.mHeight <= 0)
        return;
    float originX = 0.0f;
    float originY = 0.0f;
    // Half of the whole source rectangle, not of the trimmed cut, so that trimming a clear margin
    // does not shift the centre of rotation. A source 100 wide whose first 20 columns are clear
    // starts at −50 + 20 = −30.
    if (center) {
        originX = -static_cast<float>(srcRect.mWidth) / 2.0f;
        originY = -static_cast<float>(srcRect.mHeight) / 2.0f;
    }
    originX += static_cast<float>(cut.mX - srcRect.mX);
    originY += static_cast<float>(cut.mY - srcRect.mY);

    ForEachTilePiece(*this, cut, originX, originY, [&](const TilePiece& p) {
        const float lx = p.x, ly = p.y, fw = p.width, fh = p.height;
        const float uLeft = p.uLeft, vTop = p.vTop, uRight = p.uRight, vBottom = p.vBottom;
        DIRECTDRAWSURFACE3* texture = p.texture;
        // The matrix works on the local corners and x and y are added afterwards, so rotation and
        // scaling are about the local origin and the position itself is not transformed.
        const TalvoVector2 corners[4] = {matrix * TalvoVector2(lx, ly), matrix * TalvoVector2(lx, ly + fh),
                                         matrix * TalvoVector2(lx + fw, ly),
                                         matrix * TalvoVector2(lx + fw, ly + fh)};
        const float us[4] = {uLeft, uLeft, uRight, uRight};
        const float vs[4] = {vTop, vBottom, vTop, vBottom};
        _D3DTLVERTEX vertices[4];
        bool clipped = false;
        // If all four corners are inside the rectangle, the whole quad is, so one corner outside
        // is what calls for the slower clipped path. The right and bottom edges count as outside,
        // the same rule ClipPolyToRect keeps.
        for (int i = 0; i < 4; ++i) {
            vertices[i] = MakeVertex(corners[i].x + x, corners[i].y + y, color, us[i], vs[i]);
            if (clipRect != nullptr) {
                const float left = static_cast<float>(clipRect->mX);
                const float top = static_cast<float>(clipRect->mY);
                if (vertices[i].x < left || vertices[i].x >= left + static_cast<float>(clipRect->mWidth) ||
                    vertices[i].y < top || vertices[i].y >= top + static_cast<float>(clipRect->mHeight))
                    clipped = true;
            }
        }
        D3DInterface::CheckDXError(device->SetTexture(0, texture), "SetTexture gTexture");
        device->SetVertexShader(D3DFVF_TLVERTEX);
        if (!clipped) {
            D3DInterface::CheckDXError(
                device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, sizeof(_D3DTLVERTEX)),
                "DrawPrimitive (Tri) 3");
        } else {
            VertexList polygon;
            // The strip zigzags between the sides, whereas a polygon must go round its outline; so
            // the last two corners change places. clipRect cannot be null here, as clipped is only
            // set when there is one.
            polygon.push_back(vertices[0]);
            polygon.push_back(vertices[1]);
            polygon.push_back(vertices[3]);
            polygon.push_back(vertices[2]);
            D3DInterface::DrawPolyClipped(device, clipRect, polygon);
        }
    });
}

void TextureData::BltTriangles(IDirect3DDevice8* device, const TriVertex (*vertices)[3], int triangleCount,
                               uint32_t color, float tx, float ty)
{
    if (mPieces.empty() || triangleCount <= 0)
        return;
    // A vertex colour of 0 means none was given, and the colour of the call is used. The texture
    // coordinates change from fractions of the image to tile units.
    auto output = [&](const TriVertex& vertex) {
        return MakeVertex(vertex.x + tx, vertex.y + ty, vertex.color != 0 ? vertex.color : color,
                          vertex.u * mGridWidth, vertex.v * mGridHeight);
    };

    // A grid of at most 1 each way is a single tile, so the triangles need no cutting and can go
    // out together.
    if (mGridWidth <= 1.0f && mGridHeight <= 1.0f) {
        D3DInterface::CheckDXError(device->SetTexture(0, mPieces[0].mSurface), "SetTexture gTexture");
        _D3DTLVERTEX batch[kTrianglesPerBatch * 3];
        int inBatch = 0;
        for (int t = 0; t < triangleCount; ++t) {
            for (int corner = 0; corner < 3; ++corner)
                batch[inBatch * 3 + corner] = output(vertices[t][corner]);
            ++inBatch;
            // Sends a full batch, or whatever has gathered by the last triangle: 250 triangles go
            // out as 100, 100 and 50.
            if (inBatch == kTrianglesPerBatch || t == triangleCount - 1) {
                device->SetVertexShader(D3DFVF_TLVERTEX);
                D3DInterface::CheckDXError(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<uint32_t>(inBatch),
                                                                   batch, sizeof(_D3DTLVERTEX)),
                                           "DrawPrimitive (TriList)");
                inBatch = 0;
            }
        }
        return;
    }

    const TextureDataPiece& first = mPieces[0];
    for (int t = 0; t < triangleCount; ++t) {
        _D3DTLVERTEX corners[3];
        // The start values keep the range within the grid on one side: a triangle lying wholly at
        // negative u keeps maxU at 0 and so visits no column.
        float minU = mGridWidth, minV = mGridHeight, maxU = 0.0f, maxV = 0.0f;
        for (int corner = 0; corner < 3; ++corner) {
            corners[corner] = output(vertices[t][corner]);
            minU = std::min(minU, corners[corner].u);
            minV = std::min(minV, corners[corner].v);
            maxU = std::max(maxU, corners[corner].u);
            maxV = std::max(maxV, corners[corner].v);
        }
        // Rounding down and up covers each tile the triangle may touch: u from 0.5 to 2.1 gives
        // columns 0 to 2. This is the bounding box, so a tile may be visited that the triangle
        // misses; the clip then leaves nothing to draw.
        const int firstColumn = std::max(static_cast<int>(std::floor(minU)), 0);
        const int firstRow = std::max(static_cast<int>(std::floor(minV)), 0);
        const int endColumn = std::min(static_cast<int>(std::ceil(maxU)), mColumns);
        const int endRow = std::min(static_cast<int>(std::ceil(maxV)), mRows);
        for (int row = firstRow; row < endRow; ++row) {
            for (int column = firstColumn; column < endColumn; ++column) {
                const TextureDataPiece& piece = mPieces[static_cast<size_t>(row) * mColumns + column];
                VertexList polygon;
                for (const _D3DTLVERTEX& vertex : corners) {
                    // A fresh copy for each tile, since the shift below must start from the
                    // unshifted corner.
                    _D3DTLVERTEX copy = vertex;
                    copy.u -= static_cast<float>(column);
                    copy.v -= static_cast<float>(row);
                    // A last tile may be smaller than the others, yet its texture still runs from
                    // 0 to 1, so the fraction is stretched to match. On an image 600 wide with
                    // tiles of 256, the right edge is u = 2.34375; minus 2 that is 0.34375, times
                    // 256 / 88 gives 1. The shift must come first. With a single row or column the
                    // factor is 1.
                    if (row == mRows - 1)
                        copy.v *= static_cast<float>(first.mHeight) / static_cast<float>(piece.mHeight);
                    if (column == mColumns - 1)
                        copy.u *= static_cast<float>(first.mWidth) / static_cast<float>(piece.mWidth);
                    polygon.push_back(copy);
                }
                // Leaves just the part of the triangle that this tile covers; the neighbouring
                // tiles draw the rest. Without it the texture coordinates would run beyond the
                // tile's own pixels.
                DoPolyTextureClip(polygon);
                // A triangle cut by four edges has at most 7 corners, and a fan of n corners makes
                // n − 2 triangles. Fewer than 3 corners cover no area.
                if (polygon.size() > 2) {
                    D3DInterface::CheckDXError(device->SetTexture(0, piece.mSurface), "SetTexture gTexture");
                    device->SetVertexShader(D3DFVF_TLVERTEX);
                    D3DInterface::CheckDXError(
                        device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, static_cast<uint32_t>(polygon.size() - 2),
                                                &polygon[0], sizeof(_D3DTLVERTEX)),
                        "DrawPrimitive (Tri) 4");
                }
            }
        }
    }
}

} // namespace Talvo
