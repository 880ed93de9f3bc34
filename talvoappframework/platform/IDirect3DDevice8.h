#pragma once
#include "talvoappframework/platform/D3D8Types.h"
#include "talvoappframework/platform/DIRECTDRAW2.h"  // QDRect is held by value

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Talvo {

class DIRECTDRAWSURFACE3;
class EmulatedGLContext;
class HostWindow;

/// The Direct3D 8 style rendering device on the window's GL context:
/// fixed-function state, immediate-mode primitives, surface textures and a
/// buffer swap as the present. Its context is a bundle of its own viewport
/// and projection (EmulatedGLContext). One process-wide region serialises
/// every device's calls.
class IDirect3DDevice8 {
public:
    IDirect3DDevice8();
    ~IDirect3DDevice8();

    IDirect3DDevice8(const IDirect3DDevice8&) = delete;
    IDirect3DDevice8& operator=(const IDirect3DDevice8&) = delete;

    /// (Re)makes the context and the display mode: 0, or −1 when the
    /// window has no usable GL context.
    long    Reset(D3DPRESENT_PARAMETERS* params);
    int32_t BeginScene();
    int32_t EndScene();
    int32_t Clear(uint32_t count, const _D3DRECT* rects, uint32_t flags, uint32_t color, float z, uint32_t stencil);
    int32_t Present(const void* sourceRect, const void* destRect, HostWindow* window, const void* dirtyRegion);
    int32_t SetRenderState(uint32_t state, uint32_t value);
    int32_t SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value);
    int32_t SetVertexShader(uint32_t format);
    int32_t SetViewport(const _D3DVIEWPORT8* viewport);
    int32_t SetTexture(uint32_t stage, DIRECTDRAWSURFACE3* surface);
    /// −1 for a type outside the point, line and triangle kinds.
    long DrawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void* vertices, uint32_t stride);
    /// Reads the drawn area of the back buffer as a width × height picture,
    /// top row first, 0xAARRGGBB with alpha opaque. Call before Present: the
    /// back buffer is undefined after the swap. False when there is no
    /// context or the size is empty or too large.
    bool ReadBackBuffer(int width, int height, std::vector<uint32_t>* out);

    /// The region every device call holds; re-entrant.
    static std::recursive_mutex& GetCriticalRegion();

    EmulatedGLContext* GetContext() const { return mContext.get(); }
    const _D3DVIEWPORT8& GetViewport() const { return mViewport; }
    /// Vertices sent by the last DrawPrimitiveUP; tests read it.
    uint32_t GetLastVertexCount() const { return mLastVertexCount; }
    /// Triangles drawn with a texture bound since the device was made;
    /// benchmarks read it per frame.
    uint64_t GetTexturedTriangleCount() const { return mTexturedTriangleCount; }

private:
    bool MakeCurrent();
    void ApplyBlend();
    void ApplyAlphaFunc();
    void ApplyStencilFunc();

    _D3DVIEWPORT8                      mViewport;
    uint32_t                           mVertexFormat = 0;
    HostWindow*                        mLastWindow = nullptr;  // borrowed
    QDRect                             mPortBounds;
    uint32_t                           mStencilFail = 0;
    uint32_t                           mStencilDepthFail = 0;
    uint32_t                           mStencilPass = 0;
    uint32_t                           mStencilFunc = 0;
    uint32_t                           mStencilRef = 0;
    uint32_t                           mStencilMask = 0xFFFFFFFFu;
    uint32_t                           mSrcBlend = 0;
    uint32_t                           mDestBlend = 0;
    uint32_t                           mAlphaFunc = 0;
    float                              mAlphaRef = 0.0f;
    uint32_t                           mColorArg1 = 0;
    uint32_t                           mColorArg2 = 0;
    uint32_t                           mAlphaArg1 = 0;
    uint32_t                           mAlphaArg2 = 0;
    int                                mBoundTexWidth = 0;
    int                                mBoundTexHeight = 0;
    std::unique_ptr<EmulatedGLContext> mContext;
    uint32_t                           mTextureTarget;
    uint32_t                           mLastVertexCount = 0;
    bool                               mTextureBound = false;
    uint64_t                           mTexturedTriangleCount = 0;
};

} // namespace Talvo
