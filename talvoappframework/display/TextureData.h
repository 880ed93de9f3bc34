#pragma once
#include "talvoappframework/core/TRect.h"

#include <cstdint>
#include <vector>

namespace Talvo {

class Color;
class DIRECTDRAW2;
class DIRECTDRAWSURFACE3;
class IDirect3DDevice8;
class MemoryImage;
class TalvoMatrix3;
class TriVertex;
struct DDPIXELFORMAT;

/// A texture format by its bit: only 8888 is ever supported here.
enum PixelFormat {
    PixelFormat_Unknown = 0,
    PixelFormat_A8R8G8B8 = 1,
    PixelFormat_A4R4G4B4 = 2,
    PixelFormat_R5G6B5 = 4,
    PixelFormat_Palette8 = 8,
};

/// One texture tile of an image.
class TextureDataPiece {
public:
    DIRECTDRAWSURFACE3* mSurface = nullptr;  // released by TextureData
    int                 mWidth = 0;
    int                 mHeight = 0;
};

/// An image cut into texture tiles, each a texture surface holding one
/// rectangle of the image's pixels, and the drawing from those tiles.
/// Owned by the hardware renderer; main thread only.
class TextureData {
public:
    TextureData();
    ~TextureData();

    TextureData(const TextureData&) = delete;
    TextureData& operator=(const TextureData&) = delete;

    void CheckCreateTextures(MemoryImage* image, IDirect3DDevice8* device, DIRECTDRAW2* directDraw);
    void CreateTextures(MemoryImage* image, IDirect3DDevice8* device, DIRECTDRAW2* directDraw);
    void CreateTextureDimensions(MemoryImage* image);
    void ReleaseTextures();

    /// The tile holding image point (x, y); width and height are cut to the
    /// tile and the texture coordinates of that part returned.
    DIRECTDRAWSURFACE3* GetTexture(int x, int y, int& width, int& height, float& uLeft, float& vTop,
                                   float& uRight, float& vBottom);

    /// color is packed 0xAARRGGBB. Source rectangles are cut to the image.
    void Blt(IDirect3DDevice8* device, float x, float y, const TRect<int>& srcRect, uint32_t color);
    void BltTransformed(IDirect3DDevice8* device, const TalvoMatrix3& matrix, const TRect<int>& srcRect,
                        uint32_t color, const TRect<int>* clipRect, float x, float y, bool center);
    /// The part of srcRect whose texels can change a pixel; see TrimToVisible.
    TRect<int> Shown(const TRect<int>& srcRect) const;
    void BltTriangles(IDirect3DDevice8* device, const TriVertex (*vertices)[3], int triangleCount, uint32_t color,
                      float tx, float ty);

    std::vector<TextureDataPiece> mPieces;
    void*       mTexturePalette = nullptr;  // palettes are never made here
    int         mBuiltWidth = 0;
    int         mBuiltHeight = 0;
    int         mColumns = 0;
    int         mRows = 0;
    int         mPieceWidth = 64;
    int         mPieceHeight = 64;
    int         mBuiltChangeCount = 0;
    int         mTextureBytes = 0;
    float       mGridWidth = 0.0f;
    float       mGridHeight = 0.0f;
    PixelFormat mFormat = PixelFormat_Unknown;
    // The image's visible rectangle when the textures were filled, and
    // whether it had alpha: a purged image has no pixels to ask later.
    TRect<int>  mBuiltVisible;
    bool        mBuiltAlpha = false;
    int         mBuiltHints = 0;
};

void GetBestTextureDimensions(int& width, int& height, bool isEdge, bool usePow2, uint32_t hints);
/// Null when the surface cannot be made.
DIRECTDRAWSURFACE3* CreateTextureSurface(IDirect3DDevice8* device, DIRECTDRAW2* directDraw, int width, int height,
                                         PixelFormat format);
void CopyImageToTexture(DIRECTDRAWSURFACE3* surface, MemoryImage* image, int x, int y, int width, int height,
                        PixelFormat format);

} // namespace Talvo
