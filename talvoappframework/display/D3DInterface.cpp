/*
 * Draws 2-D shapes and images through an IDirect3DDevice8. InitFromDDInterface copies the
 * display's settings and InitD3D builds the device; from then on a draw call passes PreDraw, which
 * opens a scene and sets its states if none is open, then SetupDrawMode for the blend, and then
 * reaches the device. Image draws do this through PrepareImageDraw, which also sees to the
 * texture, and the clipped, mirrored, rotated and stretched blits build a matrix for
 * BltTransformed. The scene stays open across calls until Flush. mTexturedImages lists the images
 * given a TextureData, so that Cleanup can free them.
 */
#include "talvoappframework/display/D3DInterface.h"

#include "talvoappframework/core/AutoCrit.h"
#include "talvoappframework/core/Color.h"
#include "talvoappframework/display/D3DTLVertex.h"
#include "talvoappframework/display/DDInterface.h"
#include "talvoappframework/display/DirectXErrorString.h"
#include "talvoappframework/graphics/MemoryImage.h"
#include "talvoappframework/display/PolygonClip.h"
#include "talvoappframework/app/TalvoAppBase.h"
#include "talvoappframework/core/TalvoTransform2D.h"
#include "talvoappframework/core/TriVertex.h"
#include "talvoappframework/display/VertexList.h"
#include "talvoappframework/platform/DIRECTDRAWSURFACE3.h"
#include "talvoappframework/platform/IDirect3DDevice8.h"
#include "talvoappframework/platform/DisplayHost.h"

#include <GL/gl.h>

#include <cmath>
#include <vector>

namespace Talvo {

bool gLinearFilter = false;
int  gSupportedPixelFormats = 0;
int  gMaxTextureWidth = 64;
int  gMaxTextureHeight = 64;

std::string D3DInterface::mErrorString;

namespace {

constexpr uint32_t D3DTEXF_POINT = 1;

uint32_t PackColor(const Color& color)
{
    // Gives 0xAARRGGBB: alpha 255, red 128, green 64 and blue 0 become 0xFF804000. Nothing is
    // masked, so each component is expected to lie in 0..255.
    return (static_cast<uint32_t>(color.mAlpha) << 24) | (static_cast<uint32_t>(color.mRed) << 16) |
           (static_cast<uint32_t>(color.mGreen) << 8) | static_cast<uint32_t>(color.mBlue);
}

_D3DTLVERTEX MakeVertex(float x, float y, uint32_t color)
{
    // The position is already in screen pixels: depth 0 and a reciprocal w of 1 mean no
    // perspective is applied. The texture coordinates stay 0 because the shapes built from these
    // vertices have no texture.
    return _D3DTLVERTEX{x, y, 0.0f, 1.0f, color, 0, 0.0f, 0.0f};
}

} // namespace

void SetLinearFilter(IDirect3DDevice8* device, bool linear)
{
    // Image draws come here each time, so the three device calls are made only on a change of
    // filter.
    if (linear == gLinearFilter)
        return;
    const uint32_t filter = linear ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    const char* text = linear ? "SetTextureStageState LINEAR" : "SetTextureStageState Point";
    D3DInterface::CheckDXError(device->SetTextureStageState(0, D3DTSS_MINFILTER, filter), text);
    D3DInterface::CheckDXError(device->SetTextureStageState(0, D3DTSS_MAGFILTER, filter), text);
    D3DInterface::CheckDXError(device->SetTextureStageState(0, D3DTSS_MIPFILTER, filter), text);
    gLinearFilter = linear;
}

D3DInterface::D3DInterface()
{
    // These limits are globals shared with other code; they hold this low value until InitD3D has
    // a device to ask.
    gMaxTextureWidth = 64;
    gMaxTextureHeight = 64;
}

D3DInterface::~D3DInterface()
{
    Cleanup();
}

bool D3DInterface::InitFromDDInterface(DDInterface* display)
{
    // The settings are copied, not followed: if the display changes its size, window or surface,
    // this must run again. They all have to be in place before InitD3D, which reads the window,
    // size and windowed flag.
    mDisplay = display;
    mDirectDraw = display->mDirectDraw;
    mWindow = static_cast<HWND>(display->mWindow);
    mWidth = display->mWidth;
    mHeight = display->mHeight;
    mDrawSurface = display->mDrawSurface;
    mWindowed = display->mIsWindowed;
    return InitD3D();
}

bool D3DInterface::InitD3D()
{
    mErrorString.clear();
    // The previous device goes with its context: one device at a time.
    mDevice = std::make_unique<IDirect3DDevice8>();
    D3DPRESENT_PARAMETERS params;
    params.BackBufferWidth = static_cast<uint32_t>(mWidth);
    params.BackBufferHeight = static_cast<uint32_t>(mHeight);
    params.hDeviceWindow = mWindow;
    params.Windowed = mWindowed ? 1 : 0;
    mDevice->Reset(&params);
    // The new device has had no BeginScene, so the next PreDraw must open a scene and set all
    // states afresh.
    mSceneOpen = false;

    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // Half of the reported limit is used, so 16384 gives 8192 for both sides. If the query leaves
    // maxSize at 0, the earlier limits stay in force.
    if (maxSize >= 2) {
        gMaxTextureWidth = maxSize / 2;
        gMaxTextureHeight = gMaxTextureWidth;
    }
    gSupportedPixelFormats = PixelFormat_A8R8G8B8;
    UpdateViewport();
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
    return true;
}

void D3DInterface::UpdateViewport()
{
    int width = 0;
    int height = 0;
    // The viewport takes the window's drawable size from the host, not mWidth and mHeight, which
    // only set the back buffer.
    DisplayHost::Get().GetDrawableSize(mWindow, &width, &height);
    mViewport.X = 0;
    mViewport.Y = 0;
    mViewport.Width = static_cast<uint32_t>(width);
    mViewport.Height = static_cast<uint32_t>(height);
    mViewport.MinZ = 0.0f;
    mViewport.MaxZ = 1.0f;
    // Without a device the values are still stored in mViewport, but nothing is sent.
    if (mDevice != nullptr)
        mDevice->SetViewport(&mViewport);
}

void D3DInterface::Cleanup()
{
    // The scene is ended first, while the textures its draws refer to still exist.
    Flush();
    {
        // The lock sits in a pointer because there is no critical section to take without a
        // display; it is released at the end of this block.
        std::unique_ptr<AutoCrit> lock;
        if (mDisplay != nullptr)
            lock = std::make_unique<AutoCrit>(mDisplay->mCritSect);
        for (MemoryImage* image : mTexturedImages) {
            // Only the texture data is deleted here, the image itself is not. Clearing the pointer
            // lets a later CreateImageTexture build new data for the same image.
            delete image->mD3DData;
            image->mD3DData = nullptr;
        }
        mTexturedImages.clear();
    }
    if (mDrawSurface != nullptr) {
        mDrawSurface->Release();
        mDrawSurface = nullptr;
    }
}

bool D3DInterface::PreDraw()
{
    // A false result tells the caller to skip its draw; no state has been touched by then.
    if (gTalvoAppBase != nullptr && gTalvoAppBase->mDrawSuspended)
        return false;
    if (mDevice == nullptr)
        return false;
    // The states below are set once per scene. Code that changes one of them in mid-scene leaves
    // it changed for the draws that follow, until Flush closes the scene.
    if (mSceneOpen)
        return true;
    IDirect3DDevice8* device = mDevice.get();
    device->BeginScene();
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
    // Texture alpha is multiplied by vertex alpha, so the alpha of the color passed to a blit
    // fades the whole image.
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    // Clamping keeps filtered samples at a texture's border from wrapping round to the opposite
    // edge.
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetRenderState(D3DRS_DITHERENABLE, 0);
    device->SetRenderState(D3DRS_SPECULARENABLE, 0);
    // With depth neither tested nor written, later draws simply cover earlier ones, so call order
    // is paint order.
    device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
    device->SetRenderState(D3DRS_ZENABLE, 0);
    // Mirrored blits and caller-supplied triangles can wind either way; culling would drop some of
    // them.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    mSceneOpen = true;
    // Must agree with the point filters set above. Left at true from the last scene, it would make
    // SetLinearFilter skip the change for the first linear draw.
    gLinearFilter = false;
    return true;
}

void D3DInterface::Flush()
{
    // mSceneOpen is set only after PreDraw has found a device, so past this check mDevice can be
    // used.
    if (!mSceneOpen)
        return;
    mDevice->EndScene();
    mSceneOpen = false;
    mErrorString.clear();
}

void D3DInterface::SetupDrawMode(int drawMode, const Color&, Image*)
{
    // Past the render states, so that the device's own blend factors stay as
    // PreDraw set them; the device still sees the change, as its queued
    // draws must be drawn with the factors they were given.
    if (mDevice == nullptr)
        return;
    // Mode 0 is ordinary alpha blending. Any other value adds the source, scaled by its alpha, to
    // what is there: a half-transparent 100 over 50 gives about 100, where mode 0 gives about 75.
    if (drawMode == 0)
        mDevice->SetDrawBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    else
        mDevice->SetDrawBlend(D3DBLEND_SRCALPHA, D3DBLEND_ONE);
}

bool D3DInterface::CheckDXError(long result, const char* operation)
{
    // Result codes are signed, and a negative one means failure. Note the sense of the return
    // value: true reports an error, false a success.
    if (result >= 0)
        return false;
    mErrorString = std::string(operation) + ": " + GetDirectXErrorString(static_cast<int32_t>(result));
    // Each failure overwrites the same registry value, so it holds the latest error, and it
    // outlives the clearing of mErrorString in Flush.
    if (gTalvoAppBase != nullptr)
        gTalvoAppBase->RegistryWriteString("Test3D\\RuntimeError", mErrorString);
    return true;
}

void D3DInterface::MakeDDPixelFormat(PixelFormat format, DDPIXELFORMAT* out)
{
    *out = DDPIXELFORMAT();
    // A format without a case below leaves the caller with a default record in which just the size
    // is set.
    out->dwSize = 32;
    switch (format) {
    case PixelFormat_A8R8G8B8:
        *out = DDPIXELFORMAT{32, DDPF_RGB | DDPF_ALPHAPIXELS, 0, 32, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u};
        break;
    case PixelFormat_A4R4G4B4:
        *out = DDPIXELFORMAT{32, DDPF_RGB | DDPF_ALPHAPIXELS, 0, 16, 0x0F00u, 0x00F0u, 0x000Fu, 0xF000u};
        break;
    // Green gets six bits and red and blue five each; the last mask is 0 as there is no alpha.
    case PixelFormat_R5G6B5: *out = DDPIXELFORMAT{32, DDPF_RGB, 0, 16, 0xF800u, 0x07E0u, 0x001Fu, 0}; break;
    case PixelFormat_Palette8: *out = DDPIXELFORMAT{32, 0x60, 0, 8, 0, 0, 0, 0}; break;
    default: break;
    }
}

void D3DInterface::DrawPolyClipped(IDirect3DDevice8* device, const TRect<int>* clipRect, const VertexList& polygon)
{
    const VertexList clipped = clipRect != nullptr ? ClipPolyToRect(*clipRect, polygon) : polygon;
    // Clipping can leave nothing, and the unsigned size minus 2 would wrap to a huge triangle
    // count. It can also add corners, so the count is taken from the clipped list: 5 corners make
    // 3 triangles.
    if (clipped.size() <= 2)
        return;
    device->SetVertexShader(D3DFVF_TLVERTEX);
    CheckDXError(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, static_cast<uint32_t>(clipped.size() - 2), &clipped[0],
                                         sizeof(_D3DTLVERTEX)),
                 "DrawPrimitive (Tri) 2");
}

void D3DInterface::FillRect(const TRect<int>& rect, const Color& color, int drawMode)
{
    if (!PreDraw())
        return;
    SetupDrawMode(drawMode, color, nullptr);
    const uint32_t packed = PackColor(color);
    const float x = static_cast<float>(rect.mX);
    const float y = static_cast<float>(rect.mY);
    const float w = static_cast<float>(rect.mWidth);
    const float h = static_cast<float>(rect.mHeight);
    // Strip order is top left, bottom left, top right, bottom right, so the two triangles share a
    // diagonal. Listing the corners round the edge instead would not cover the rectangle.
    const _D3DTLVERTEX strip[4] = {MakeVertex(x, y, packed), MakeVertex(x, y + h, packed),
                                   MakeVertex(x + w, y, packed), MakeVertex(x + w, y + h, packed)};
    // Unbinds the texture of an earlier image draw, which would otherwise still be applied to this
    // plain fill.
    mDevice->SetTexture(0, nullptr);
    mDevice->SetVertexShader(D3DFVF_TLVERTEX);
    CheckDXError(mDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(_D3DTLVERTEX)),
                 "DrawPrimitive (Rect)");
}

void D3DInterface::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    if (!PreDraw())
        return;
    SetupDrawMode(drawMode, color, nullptr);
    const uint32_t packed = PackColor(color);
    const float fx1 = static_cast<float>(x1);
    const float fy1 = static_cast<float>(y1);
    const float fx2 = static_cast<float>(x2);
    const float fy2 = static_cast<float>(y2);
    // The third point adds a short segment running half a pixel past the end, so even a line with
    // equal end points has some length.
    const _D3DTLVERTEX strip[3] = {MakeVertex(fx1, fy1, packed), MakeVertex(fx2, fy2, packed),
                                   MakeVertex(fx2 + 0.5f, fy2 + 0.5f, packed)};
    mDevice->SetTexture(0, nullptr);
    mDevice->SetVertexShader(D3DFVF_TLVERTEX);
    CheckDXError(mDevice->DrawPrimitiveUP(D3DPT_LINESTRIP, 2, strip, sizeof(_D3DTLVERTEX)), "DrawPrimitive (Line)");
}

void D3DInterface::FillPoly(const TPoint<int>* points, int count, const TRect<int>* clipRect, const Color& color,
                            int drawMode, int tx, int ty)
{
    // The count is tested first, so a degenerate polygon does not even open a scene.
    if (count < 3 || !PreDraw())
        return;
    SetupDrawMode(drawMode, color, nullptr);
    const uint32_t packed = PackColor(color);
    mDevice->SetTexture(0, nullptr);
    VertexList polygon;
    // The points are joined as a fan around points[0], which fills convex outlines correctly; a
    // concave one may be filled outside its edges.
    for (int i = 0; i < count; ++i)
        polygon.push_back(
            MakeVertex(static_cast<float>(points[i].mX + tx), static_cast<float>(points[i].mY + ty), packed));
    if (clipRect != nullptr) {
        DrawPolyClipped(mDevice.get(), clipRect, polygon);
        return;
    }
    mDevice->SetVertexShader(D3DFVF_TLVERTEX);
    CheckDXError(mDevice->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, static_cast<uint32_t>(count - 2), &polygon[0],
                                          sizeof(_D3DTLVERTEX)),
                 "DrawPrimitive (FillPoly)");
}

MemoryImage* D3DInterface::PrepareImageDraw(Image* image, int drawMode, const Color& color)
{
    MemoryImage* memoryImage = dynamic_cast<MemoryImage*>(image);
    // A null image or one that is not a MemoryImage is skipped without an error. PreDraw has to
    // come before the callers' SetLinearFilter, since opening a scene resets the filter.
    if (memoryImage == nullptr || !PreDraw() || !CreateImageTexture(memoryImage))
        return nullptr;
    SetupDrawMode(drawMode, color, image);
    return memoryImage;
}

void D3DInterface::Blt(Image* image, float x, float y, const TRect<int>& srcRect, const Color& color, int drawMode,
                       bool linearFilter)
{
    MemoryImage* memoryImage = PrepareImageDraw(image, drawMode, color);
    if (memoryImage == nullptr)
        return;
    SetLinearFilter(mDevice.get(), linearFilter);
    memoryImage->mD3DData->Blt(mDevice.get(), x, y, srcRect, PackColor(color));
}

void D3DInterface::BltClipF(Image* image, float x, float y, const TRect<int>& srcRect, const TRect<int>* clipRect,
                            const Color& color, int drawMode)
{
    TalvoTransform2D transform;
    // A plain move; the transformed path is used because it takes a clip rectangle, which Blt does
    // not.
    transform.Translate(x, y);
    BltTransformed(image, clipRect, color, drawMode, srcRect, transform, true, 0.0f, 0.0f, false);
}

void D3DInterface::BltMirror(Image* image, float x, float y, const TRect<int>& srcRect, const Color& color,
                             int drawMode, bool linearFilter)
{
    TalvoTransform2D transform;
    // Shifts the image left of the origin so that the flip brings it back to the right. With width
    // 40 and x = 100, local x 0 goes to -40, 40 and then 140, while local x 40 ends at 100.
    transform.Translate(-static_cast<float>(srcRect.mWidth), 0.0f);
    transform.Scale(-1.0f, 1.0f);
    transform.Translate(x, y);
    BltTransformed(image, nullptr, color, drawMode, srcRect, transform, linearFilter, 0.0f, 0.0f, false);
}

void D3DInterface::BltRotated(Image* image, float x, float y, const TRect<int>* clipRect, const Color& color,
                              int drawMode, double angle, float centerX, float centerY, const TRect<int>& srcRect)
{
    TalvoTransform2D transform;
    // Rotation turns about the origin, so the centre is moved there first and put back afterwards,
    // together with the target position. The centre itself always lands on (x + centerX, y +
    // centerY).
    transform.Translate(-centerX, -centerY);
    transform.RotateRad(static_cast<float>(angle));
    transform.Translate(x + centerX, y + centerY);
    BltTransformed(image, clipRect, color, drawMode, srcRect, transform, true, 0.0f, 0.0f, false);
}

void D3DInterface::StretchBlt(Image* image, const TRect<int>& destRect, const TRect<int>& srcRect,
                              const TRect<int>* clipRect, const Color& color, int drawMode, bool fastStretch,
                              bool mirror)
{
    // A zero-sized source has nothing to stretch.
    if (srcRect.mWidth <= 0 || srcRect.mHeight <= 0)
        return;
    const float sx = static_cast<float>(destRect.mWidth) / static_cast<float>(srcRect.mWidth);
    const float sy = static_cast<float>(destRect.mHeight) / static_cast<float>(srcRect.mHeight);
    TalvoTransform2D transform;
    if (mirror) {
        // The shift is in source pixels because it comes before the scale. For a 50 wide source
        // drawn 100 wide at x = 10, local x 0 goes to -50, 100 and then 110, and local x 50 ends
        // at 10.
        transform.Translate(-static_cast<float>(srcRect.mWidth), 0.0f);
        transform.Scale(-sx, sy);
    } else {
        transform.Scale(sx, sy);
    }
    transform.Translate(static_cast<float>(destRect.mX), static_cast<float>(destRect.mY));
    // fastStretch selects point filtering, hence the negation.
    BltTransformed(image, clipRect, color, drawMode, srcRect, transform, !fastStretch, 0.0f, 0.0f, false);
}

void D3DInterface::BltTransformed(Image* image, const TRect<int>* clipRect, const Color& color, int drawMode,
                                  const TRect<int>& srcRect, const TalvoMatrix3& matrix, bool linearFilter, float x,
                                  float y, bool center)
{
    MemoryImage* memoryImage = PrepareImageDraw(image, drawMode, color);
    if (memoryImage == nullptr)
        return;
    SetLinearFilter(mDevice.get(), linearFilter);
    memoryImage->mD3DData->BltTransformed(mDevice.get(), matrix, srcRect, PackColor(color), clipRect, x, y, center);
}

void D3DInterface::DrawTrianglesTex(const TriVertex (*vertices)[3], int triangleCount, const Color& color,
                                    int drawMode, Image* image, float tx, float ty, bool linearFilter)
{
    MemoryImage* memoryImage = PrepareImageDraw(image, drawMode, color);
    if (memoryImage == nullptr)
        return;
    SetLinearFilter(mDevice.get(), linearFilter);
    memoryImage->mD3DData->BltTriangles(mDevice.get(), vertices, triangleCount, PackColor(color), tx, ty);
}

bool D3DInterface::CreateImageTexture(MemoryImage* image)
{
    if (mDevice == nullptr || mDirectDraw == nullptr)
        return false;
    bool made = false;
    bool purge = false;
    if (image->mD3DData == nullptr) {
        image->mD3DData = new TextureData();
        // The purge flag is read now but acted on only after CheckCreateTextures has been given
        // the image. As made is set just for new data, later draws do not purge again.
        purge = image->mPurgeBits;
        made = true;
        std::unique_ptr<AutoCrit> lock;
        if (mDisplay != nullptr)
            lock = std::make_unique<AutoCrit>(mDisplay->mCritSect);
        mTexturedImages.insert(image);
    }
    image->mD3DData->CheckCreateTextures(image, mDevice.get(), mDirectDraw);
    if (made && purge)
        image->PurgeBits();
    // On failure the TextureData stays attached and listed, so the next draw calls
    // CheckCreateTextures on it again instead of allocating another.
    return image->mD3DData->mFormat != PixelFormat_Unknown;
}

void D3DInterface::RemoveMemoryImage(MemoryImage* image)
{
    // An image without texture data needs no work, so a repeated call does nothing.
    if (image->mD3DData == nullptr)
        return;
    delete image->mD3DData;
    image->mD3DData = nullptr;
    std::unique_ptr<AutoCrit> lock;
    if (mDisplay != nullptr)
        lock = std::make_unique<AutoCrit>(mDisplay->mCritSect);
    mTexturedImages.erase(image);
}

} // namespace Talvo
