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

/// What the process has handed to GL since it started; benchmarks and tests
/// take differences per frame.
struct GLWorkCounts {
    uint64_t mDrawCalls = 0;     // glDrawArrays or glBegin/glEnd pairs
    uint64_t mTextureBinds = 0;  // glBindTexture calls on the rectangle target
    uint64_t mUploads = 0;       // surface pixels loaded into their texture
};

/// The Direct3D 8 style rendering device on the window's GL context:
/// fixed-function state, primitives, surface textures and a buffer swap as
/// the present. Its context is a bundle of its own viewport and projection
/// (EmulatedGLContext). One process-wide region serialises every device's
/// calls.
///
/// Consecutive primitives of one kind under unchanged state are queued and
/// go to GL as one vertex-array draw, in the order they were asked for.
/// Anything that could see or reorder them draws the queue first: a state
/// change that differs from the queue's, a texture bind or upload, a clear,
/// a read-back, a swap, a switch to another bundle, a texture deletion, and
/// any GL work of the surfaces outside the device.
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
    /// Blend factors (D3DBLEND values) for the following draws, set on GL
    /// without changing the factors the render states remember: the
    /// renderer's per-draw blend mode.
    int32_t SetDrawBlend(uint32_t source, uint32_t dest);
    /// −1 for a type outside the point, line and triangle kinds.
    long DrawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void* vertices, uint32_t stride);
    /// Reads the drawn area of the back buffer as a width × height picture,
    /// top row first, 0xAARRGGBB with alpha opaque. Call before Present: the
    /// back buffer is undefined after the swap. False when there is no
    /// context or the size is empty or too large.
    bool ReadBackBuffer(int width, int height, std::vector<uint32_t>* out);

    /// The region every device call holds; re-entrant.
    static std::recursive_mutex& GetCriticalRegion();

    /// Draws the queued primitives, if any device holds some. GL must be
    /// current on the queue's context, as it is until a bundle switch, which
    /// flushes first.
    static void FlushQueuedDraws();
    /// For code that sets GL state outside the device: flushes the queue and
    /// makes every device send its states again instead of trusting what it
    /// last sent.
    static void ForgetGLState();
    static GLWorkCounts& GetWorkCounts();

    /// Off: every primitive is drawn alone, at once, as immediate-mode GL
    /// with linear sampling; the reference that queued drawing is checked
    /// against. On by default.
    void SetQueueing(bool on);

    EmulatedGLContext* GetContext() const { return mContext.get(); }
    const _D3DVIEWPORT8& GetViewport() const { return mViewport; }
    /// Vertices sent by the last DrawPrimitiveUP; tests read it.
    uint32_t GetLastVertexCount() const { return mLastVertexCount; }
    /// Triangles drawn with a texture bound since the device was made;
    /// benchmarks read it per frame.
    uint64_t GetTexturedTriangleCount() const { return mTexturedTriangleCount; }

private:
    /// A queued vertex as the GL arrays take it.
    struct QueuedVertex {
        float   position[4];
        // Red, green, blue, alpha as immediate mode takes glColor4ub, each
        // byte / 255 as a float: normalised byte arrays can come out a shade
        // apart after a blend (one pixel of a busy level's frame did).
        float   color[4];
        float   texCoord[2];
    };

    bool MakeCurrent();
    void ApplyBlend();
    void SetGLBlend(uint32_t source, uint32_t dest);
    void ApplyAlphaFunc();
    void ApplyStencilFunc();
    /// True when the state was last given this value and GL still has it.
    bool StateIs(uint32_t state, uint32_t value);
    void RememberState(uint32_t state, uint32_t value);
    void TrustNothing();
    void Flush();
    /// False, queueing nothing, for vertices the arrays cannot carry
    /// (normals, a specular colour, no position).
    bool Queue(uint32_t type, uint32_t vertexCount, const uint8_t* data);
    void DrawImmediate(uint32_t mode, uint32_t vertexCount, const uint8_t* data);
    /// The bound texture's coordinates of a vertex's u and v.
    void TexCoordFor(const float uv[2], float out[2]) const;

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
    float                              mBoundTexLeft = 0.0f;  // where the surface sits in its texture
    float                              mBoundTexTop = 0.0f;
    std::unique_ptr<EmulatedGLContext> mContext;
    uint32_t                           mTextureTarget;
    uint32_t                           mLastVertexCount = 0;
    bool                               mTextureBound = false;
    uint64_t                           mTexturedTriangleCount = 0;
    bool                               mQueueing = true;
    std::vector<QueuedVertex>          mQueue;
    std::vector<QueuedVertex>          mScratch;  // one call's vertices before they join the queue
    uint32_t                           mQueueMode = 0;      // GL_TRIANGLES, GL_LINES or GL_POINTS
    uint32_t                           mQueueFormat = 0;    // the vertex-format bits the arrays carry
    bool                               mQueueNearest = false;  // sampled nearest: every pixel lands on a texel centre
    bool                               mQueueOpaque = false;   // drawn unblended: blending would give the source
    static constexpr int               kStateSlots = 256;  // render-state numbers in use are below this
    uint32_t                           mStateValue[kStateSlots] = {};
    bool                               mStateKnown[kStateSlots] = {};
    uint32_t                           mGLBlend[2] = {0, 0};  // the factors GL has, when mGLBlendKnown
    bool                               mGLBlendKnown = false;
    uint64_t                           mTrustedGeneration = 0;
};

} // namespace Talvo
