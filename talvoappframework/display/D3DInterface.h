#pragma once
#include "talvoappframework/display/TextureData.h"  // PixelFormat
#include "talvoappframework/core/TPoint.h"
#include "talvoappframework/core/TRect.h"
#include "talvoappframework/platform/D3D8Types.h"  // _D3DVIEWPORT8 is held by value
#include "talvoappframework/platform/WindowTypes.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace Talvo {

class Color;
class DDInterface;
class DIRECTDRAW2;
class DIRECTDRAWSURFACE3;
class IDirect3DDevice8;
class Image;
class MemoryImage;
class TalvoMatrix3;
class TriVertex;
class VertexList;
struct DDPIXELFORMAT;

/// The filter last given to the device: true linear, false point.
extern bool gLinearFilter;
/// PixelFormat bits textures may use: 8888 only once the device is made.
extern int  gSupportedPixelFormats;
/// The largest texture tile: half the GL maximum texture size.
extern int  gMaxTextureWidth;
extern int  gMaxTextureHeight;

/// Sets the device's filter states when they differ from gLinearFilter.
void SetLinearFilter(IDirect3DDevice8* device, bool linear);

/// The hardware renderer: every screen draw becomes pre-transformed vertices
/// for the rendering device, images become texture tiles (TextureData).
/// Owned by the display; main thread only.
class D3DInterface {
public:
    D3DInterface();
    virtual ~D3DInterface();

    D3DInterface(const D3DInterface&) = delete;
    D3DInterface& operator=(const D3DInterface&) = delete;

    bool InitFromDDInterface(DDInterface* display);
    bool InitD3D();
    void UpdateViewport();
    void Cleanup();

    /// Opens the frame's scene at its first draw; false: draw nothing.
    bool PreDraw();
    void Flush();
    void SetupDrawMode(int drawMode, const Color& color, Image* image);

    void FillRect(const TRect<int>& rect, const Color& color, int drawMode);
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode);
    void FillPoly(const TPoint<int>* points, int count, const TRect<int>* clipRect, const Color& color, int drawMode,
                  int tx, int ty);
    void Blt(Image* image, float x, float y, const TRect<int>& srcRect, const Color& color, int drawMode,
             bool linearFilter);
    void BltClipF(Image* image, float x, float y, const TRect<int>& srcRect, const TRect<int>* clipRect,
                  const Color& color, int drawMode);
    void BltMirror(Image* image, float x, float y, const TRect<int>& srcRect, const Color& color, int drawMode,
                   bool linearFilter);
    void BltRotated(Image* image, float x, float y, const TRect<int>* clipRect, const Color& color, int drawMode,
                    double angle, float centerX, float centerY, const TRect<int>& srcRect);
    void StretchBlt(Image* image, const TRect<int>& destRect, const TRect<int>& srcRect, const TRect<int>* clipRect,
                    const Color& color, int drawMode, bool fastStretch, bool mirror);
    void BltTransformed(Image* image, const TRect<int>* clipRect, const Color& color, int drawMode,
                        const TRect<int>& srcRect, const TalvoMatrix3& matrix, bool linearFilter, float x, float y,
                        bool center);
    void DrawTrianglesTex(const TriVertex (*vertices)[3], int triangleCount, const Color& color, int drawMode,
                          Image* image, float tx, float ty, bool linearFilter);

    /// Builds or refreshes the image's tiles; false when it has none.
    bool CreateImageTexture(MemoryImage* image);
    void RemoveMemoryImage(MemoryImage* image);

    /// True (and the failure recorded, also under "Test3D\RuntimeError")
    /// for a negative result.
    static bool CheckDXError(long result, const char* operation);
    static void MakeDDPixelFormat(PixelFormat format, DDPIXELFORMAT* out);
    /// Cuts a screen polygon to the rectangle and draws it with the bound texture.
    static void DrawPolyClipped(IDirect3DDevice8* device, const TRect<int>* clipRect, const VertexList& polygon);

    static std::string mErrorString;

    HWND                              mWindow = nullptr;  // borrowed
    int                               mWidth = 640;
    int                               mHeight = 480;
    DIRECTDRAW2*                      mDirectDraw = nullptr;   // borrowed from the display
    DIRECTDRAWSURFACE3*               mDrawSurface = nullptr;  // borrowed from the display
    std::unique_ptr<IDirect3DDevice8> mDevice;
    _D3DVIEWPORT8                     mViewport;
    bool                              mSceneOpen = false;
    bool                              mWindowed = true;
    std::set<MemoryImage*>            mTexturedImages;  // not owned; their TextureData is

private:
    MemoryImage* PrepareImageDraw(Image* image, int drawMode, const Color& color);

    DDInterface* mDisplay = nullptr;  // borrowed: its lock guards mTexturedImages
};

} // namespace Talvo
