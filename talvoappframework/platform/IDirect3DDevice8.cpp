#include "talvoappframework/platform/IDirect3DDevice8.h"

#include "talvoappframework/platform/DIRECTDRAWSURFACE3.h"
#include "talvoappframework/platform/DisplayHost.h"
#include "talvoappframework/platform/EmulatedGLContext.h"
#include "talvoappframework/platform/HostWindow.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace Talvo {

namespace {

// Shared by every device, so that calls of an old and a new device never
// interleave.
std::recursive_mutex gCriticalRegion;

GLWorkCounts gWork;
// The device whose queue holds primitives; all share the window's GL.
IDirect3DDevice8* gQueueOwner = nullptr;
// Raised whenever GL state was set outside the devices.
uint64_t gStateGeneration = 1;

uint32_t BlendFactor(uint32_t value, uint32_t previous)
{
    switch (value) {
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    default: return previous;
    }
}

void SetCapability(GLenum capability, uint32_t value)
{
    if (value != 0)
        glEnable(capability);
    else
        glDisable(capability);
}

struct VertexCounts {
    GLenum   mode;
    uint32_t first;
    uint32_t further;
};

bool CountsFor(uint32_t type, VertexCounts* counts)
{
    switch (type) {
    case D3DPT_POINTLIST: *counts = {GL_POINTS, 1, 1}; return true;
    case D3DPT_LINELIST: *counts = {GL_LINES, 2, 2}; return true;
    case D3DPT_LINESTRIP: *counts = {GL_LINE_STRIP, 2, 1}; return true;
    case D3DPT_TRIANGLELIST: *counts = {GL_TRIANGLES, 3, 3}; return true;
    case D3DPT_TRIANGLESTRIP: *counts = {GL_TRIANGLE_STRIP, 3, 1}; return true;
    case D3DPT_TRIANGLEFAN: *counts = {GL_TRIANGLE_FAN, 3, 1}; return true;
    default: return false;
    }
}

GLenum QueueModeFor(uint32_t type)
{
    switch (type) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST:
    case D3DPT_LINESTRIP: return GL_LINES;
    default: return GL_TRIANGLES;
    }
}

// One vertex of a packed array, its parts as its format names them.
struct ParsedVertex {
    float    position[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    bool     hasPosition = false;
    float    normal[3] = {0.0f, 0.0f, 0.0f};
    uint32_t color = 0;
    uint8_t  specular[4] = {0, 0, 0, 0};
    float    uv[2] = {0.0f, 0.0f};
};

const uint8_t* ParseVertex(uint32_t format, const uint8_t* data, ParsedVertex* out)
{
    if ((format & D3DFVF_XYZRHW) != 0) {
        std::memcpy(out->position, data, 4 * sizeof(float));
        data += 4 * sizeof(float);
        out->hasPosition = true;
    } else if ((format & D3DFVF_XYZ) != 0) {
        std::memcpy(out->position, data, 3 * sizeof(float));
        data += 3 * sizeof(float);
        out->hasPosition = true;
    }
    if ((format & D3DFVF_NORMAL) != 0) {
        std::memcpy(out->normal, data, sizeof(out->normal));
        data += sizeof(out->normal);
    }
    if ((format & D3DFVF_DIFFUSE) != 0) {
        std::memcpy(&out->color, data, sizeof(out->color));
        data += sizeof(out->color);
    }
    if ((format & D3DFVF_SPECULAR) != 0) {
        std::memcpy(out->specular, data, sizeof(out->specular));
        data += sizeof(out->specular);
    }
    if ((format & D3DFVF_TEX1) != 0) {
        std::memcpy(out->uv, data, sizeof(out->uv));
        data += sizeof(out->uv);
    }
    return data;
}

// True when the vertices put every pixel centre on a texel centre: along
// each axis the texel coordinate is the position, or its mirror, plus one
// whole number, at w 1. There the linear filter gives the texel itself, as
// the nearest does, which costs a processor-side rasteriser a fraction of
// the work (whole-pixel blits of full-screen layers are most of a frame).
template <typename Vertex>
bool LandsOnTexelCentres(const Vertex* vertices, uint32_t count)
{
    if (count == 0)
        return false;
    auto axisOk = [&](int axis, float sign) {
        const float offset = vertices[0].texCoord[axis] - sign * vertices[0].position[axis];
        if (offset != std::floor(offset))
            return false;
        for (uint32_t i = 1; i < count; ++i)
            if (vertices[i].texCoord[axis] - sign * vertices[i].position[axis] != offset)
                return false;
        return true;
    };
    for (uint32_t i = 0; i < count; ++i)
        if (vertices[i].position[3] != 1.0f)
            return false;
    return (axisOk(0, 1.0f) || axisOk(0, -1.0f)) && (axisOk(1, 1.0f) || axisOk(1, -1.0f));
}

// Below this many pixels of its bounds, a primitive is not worth a run of
// its own: for small sprites the draws it would split cost more than the
// cheaper sampling and blending save.
constexpr float kLargePrimitivePixels = 128.0f * 128.0f;

template <typename Vertex>
bool CoversManyPixels(const Vertex* vertices, uint32_t count)
{
    float left = vertices[0].position[0], right = left;
    float top = vertices[0].position[1], bottom = top;
    for (uint32_t i = 1; i < count; ++i) {
        left = std::min(left, vertices[i].position[0]);
        right = std::max(right, vertices[i].position[0]);
        top = std::min(top, vertices[i].position[1]);
        bottom = std::max(bottom, vertices[i].position[1]);
    }
    return (right - left) * (bottom - top) >= kLargePrimitivePixels;
}

bool HasSpecular(const ParsedVertex& vertex)
{
    return vertex.specular[0] != 0 || vertex.specular[1] != 0 || vertex.specular[2] != 0 || vertex.specular[3] != 0;
}

} // namespace

IDirect3DDevice8::IDirect3DDevice8() : mTextureTarget(GL_TEXTURE_RECTANGLE_ARB)
{
    EmulatedGLContext::SetQueuedDrawFlusher(&IDirect3DDevice8::FlushQueuedDraws);
}

IDirect3DDevice8::~IDirect3DDevice8()
{
    std::lock_guard<std::recursive_mutex> lock(gCriticalRegion);
    // The queue's bundle is still in force: a switch would have drawn it.
    if (gQueueOwner == this)
        Flush();
}

std::recursive_mutex& IDirect3DDevice8::GetCriticalRegion()
{
    return gCriticalRegion;
}

void IDirect3DDevice8::FlushQueuedDraws()
{
    std::lock_guard<std::recursive_mutex> lock(gCriticalRegion);
    if (gQueueOwner != nullptr)
        gQueueOwner->Flush();
}

void IDirect3DDevice8::ForgetGLState()
{
    std::lock_guard<std::recursive_mutex> lock(gCriticalRegion);
    FlushQueuedDraws();
    ++gStateGeneration;
}

GLWorkCounts& IDirect3DDevice8::GetWorkCounts()
{
    return gWork;
}

void IDirect3DDevice8::SetQueueing(bool on)
{
    std::lock_guard<std::recursive_mutex> lock(gCriticalRegion);
    if (!on && gQueueOwner == this)
        Flush();
    mQueueing = on;
}

void IDirect3DDevice8::TrustNothing()
{
    std::fill(std::begin(mStateKnown), std::end(mStateKnown), false);
    mGLBlendKnown = false;
    mTrustedGeneration = gStateGeneration;
}

bool IDirect3DDevice8::StateIs(uint32_t state, uint32_t value)
{
    if (mTrustedGeneration != gStateGeneration)
        TrustNothing();
    return state < kStateSlots && mStateKnown[state] && mStateValue[state] == value;
}

void IDirect3DDevice8::RememberState(uint32_t state, uint32_t value)
{
    if (state >= kStateSlots)
        return;
    mStateKnown[state] = true;
    mStateValue[state] = value;
}

bool IDirect3DDevice8::MakeCurrent()
{
    return mContext != nullptr && mContext->MakeCurrent();
}

long IDirect3DDevice8::Reset(D3DPRESENT_PARAMETERS* params)
{
    ForgetGLState();
    const int w0 = static_cast<int>(params->BackBufferWidth);
    const int h0 = static_cast<int>(params->BackBufferHeight);
    const bool windowed = params->Windowed != 0;
    HostWindow* window = params->hDeviceWindow != nullptr ? params->hDeviceWindow : mLastWindow;
    DisplayHost& host = DisplayHost::Get();
    FullScreenState& fullScreen = DIRECTDRAW2::GetFullScreenState();

    if (windowed) {
        if (fullScreen.mActive) {
            host.LeaveFullScreen(fullScreen.mWindow);
            fullScreen = FullScreenState();
        }
    } else if (!fullScreen.mActive && host.EnterFullScreen(window, w0, h0)) {
        fullScreen.mActive = true;
        fullScreen.mWindow = window;
        fullScreen.mWidth = w0;
        fullScreen.mHeight = h0;
    }
    if (window == nullptr)
        return -1;
    // The window's event handling reads the mark to know it is full screen.
    window->SetFullScreenMark(windowed ? 0 : 1);
    window->BringToFront();

    if (!host.SetupGL(window))
        return -1;
    int portWidth = 0;
    int portHeight = 0;
    host.GetDrawableSize(window, &portWidth, &portHeight);
    mPortBounds = QDRect{0, 0, static_cast<int16_t>(portHeight), static_cast<int16_t>(portWidth)};
    mLastWindow = window;

    // The new context replaces the old one; textures live on in the window's
    // one GL context, so they are shared as the device's contexts share theirs.
    mContext = std::make_unique<EmulatedGLContext>(window);
    const int logicalWidth = (w0 == 0 || h0 == 0) ? portWidth : w0;
    const int logicalHeight = (w0 == 0 || h0 == 0) ? portHeight : h0;
    mContext->SetOrtho(0, logicalWidth, logicalHeight, 0, -5000, 5000);

    std::lock_guard<std::recursive_mutex> lock(gCriticalRegion);
    if (!mContext->MakeCurrent())
        return -2;
    // Scaled into the window with its ratio kept, in full screen and in a
    // window the desktop resized alike.
    mContext->FitPicture(logicalWidth, logicalHeight);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_BLEND);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    mContext->SwapBuffers();
    glShadeModel(GL_SMOOTH);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_TEXTURE_RECTANGLE_ARB);
    glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    mSrcBlend = GL_SRC_ALPHA;
    mDestBlend = GL_ONE_MINUS_SRC_ALPHA;
    glBlendFunc(mSrcBlend, mDestBlend);
    mAlphaFunc = GL_ALWAYS;
    mAlphaRef = 0.0f;
    TrustNothing();
    mGLBlend[0] = mSrcBlend;
    mGLBlend[1] = mDestBlend;
    mGLBlendKnown = true;
    return 0;
}

int32_t IDirect3DDevice8::BeginScene()
{
    return 0;
}

int32_t IDirect3DDevice8::EndScene()
{
    return 0;
}

int32_t IDirect3DDevice8::Clear(uint32_t, const _D3DRECT*, uint32_t flags, uint32_t color, float z, uint32_t stencil)
{
    std::lock_guard<std::recursive_mutex> lock(gCriticalRegion);
    if (!MakeCurrent())
        return 0;
    FlushQueuedDraws();
    GLbitfield bits = 0;
    if ((flags & D3DCLEAR_TARGET) != 0) {
        glClearColor(static_cast<float>((color >> 16) & 0xFF) / 255.0f, static_cast<float>((color >> 8) & 0xFF) / 255.0f,
                     static_cast<float>(color & 0xFF) / 255.0f, static_cast<float>(color >> 24) / 255.0f);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if ((flags & D3DCLEAR_ZBUFFER) != 0) {
        glClearDepth(z);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if ((flags & D3DCLEAR_STENCIL) != 0) {
        glClearStencil(static_cast<GLint>(stencil));
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    glClear(bits);
    return 0;
}

int32_t IDirect3DDevice8::Present(const void*, const void*, HostWindow*, const void*)
{
    std::lock_guard<std::recursive_mutex> lock(gCriticalRegion);
    if (MakeCurrent()) {
        FlushQueuedDraws();
        mContext->SwapBuffers();
    }
    return 0;
}

bool IDirect3DDevice8::ReadBackBuffer(int width, int height, std::vector<uint32_t>* out)
{
    // A logical screen is never near this; the bound keeps width × height in range.
    constexpr int kMaxSide = 16384;
    if (out == nullptr || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return false;
    std::lock_guard<std::recursive_mutex> lock(gCriticalRegion);
    if (!MakeCurrent())
        return false;
    FlushQueuedDraws();
    const int vx = mContext->GetViewportX();
    const int vy = mContext->GetViewportY();
    const int vw = mContext->GetViewportWidth();
    const int vh = mContext->GetViewportHeight();
    if (vw <= 0 || vh <= 0)
        return false;

    std::vector<uint32_t> area(static_cast<size_t>(vw) * static_cast<size_t>(vh));
    // Earlier calls' errors are not this read's.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(vx, vy, vw, vh, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, area.data());
    if (glGetError() != GL_NO_ERROR)
        return false;

    // GL's rows run bottom-up; the drawn area may be a scaled picture of the
    // logical screen (full screen fits it), so sample it at the logical size.
    out->assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        const int srcRow = vh - 1 - static_cast<int>(static_cast<long long>(y) * vh / height);
        const uint32_t* src = area.data() + static_cast<size_t>(srcRow) * static_cast<size_t>(vw);
        uint32_t* dest = out->data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = 0; x < width; ++x)
            dest[x] = src[static_cast<long long>(x) * vw / width] | 0xFF000000u;
    }
    return true;
}

void IDirect3DDevice8::ApplyBlend()
{
    SetGLBlend(mSrcBlend, mDestBlend);
}

void IDirect3DDevice8::SetGLBlend(uint32_t source, uint32_t dest)
{
    if (mTrustedGeneration != gStateGeneration)
        TrustNothing();
    if (mGLBlendKnown && mGLBlend[0] == source && mGLBlend[1] == dest)
        return;
    FlushQueuedDraws();
    glBlendFunc(source, dest);
    mGLBlend[0] = source;
    mGLBlend[1] = dest;
    mGLBlendKnown = true;
}

void IDirect3DDevice8::ApplyAlphaFunc()
{
    FlushQueuedDraws();
    glAlphaFunc(mAlphaFunc, mAlphaRef);
}

void IDirect3DDevice8::ApplyStencilFunc()
{
    FlushQueuedDraws();
    glStencilFunc(mStencilFunc, static_cast<GLint>(mStencilRef), mStencilMask);
}

int32_t IDirect3DDevice8::SetDrawBlend(uint32_t source, uint32_t dest)
{
    std::lock_guard<std::recursive_mutex> lock(gCriticalRegion);
    if (!MakeCurrent())
        return 0;
    SetGLBlend(BlendFactor(source, mSrcBlend), BlendFactor(dest, mDestBlend));
    return 0;
}

int32_t IDirect3DDevice8::SetRenderState(uint32_t state, uint32_t value)
{
    std::lock_guard<std::recursive_mutex> lock(gCriticalRegion);
    if (!MakeCurrent())
        return 0;
    switch (state) {
    case D3DRS_SRCBLEND:
        mSrcBlend = BlendFactor(value, mSrcBlend);
        ApplyBlend();
        return 0;
    case D3DRS_DESTBLEND:
        mDestBlend = BlendFactor(value, mDestBlend);
        ApplyBlend();
        return 0;
    case D3DRS_ALPHAREF:
        mAlphaRef = static_cast<float>(value) / 255.0f;
        ApplyAlphaFunc();
        return 0;
    case D3DRS_ALPHAFUNC:
        if (value == D3DCMP_GREATER)
            mAlphaFunc = GL_GREATER;
        ApplyAlphaFunc();
        return 0;
    case D3DRS_STENCILPASS:
        if (value == D3DSTENCILOP_REPLACE)
            mStencilPass = GL_REPLACE;
        else if (value == D3DSTENCILOP_KEEP)
            mStencilPass = GL_KEEP;
        else
            DisplayHost::Get().DebuggerBreak();
        FlushQueuedDraws();
        glStencilOp(mStencilFail != 0 ? mStencilFail : GL_KEEP, mStencilDepthFail != 0 ? mStencilDepthFail : GL_KEEP,
                    mStencilPass != 0 ? mStencilPass : GL_KEEP);
        return 0;
    case D3DRS_STENCILFUNC:
        if (value == D3DCMP_ALWAYS)
            mStencilFunc = GL_ALWAYS;
        else if (value == D3DCMP_LESS)
            mStencilFunc = GL_LESS;
        else
            DisplayHost::Get().DebuggerBreak();
        ApplyStencilFunc();
        return 0;
    case D3DRS_STENCILREF:
        mStencilRef = value;
        ApplyStencilFunc();
        return 0;
    case D3DRS_ZFUNC:
    case D3DRS_SPECULARENABLE:
    case D3DRS_CLIPPING:
    case D3DRS_COLORVERTEX:
    case D3DRS_DIFFUSEMATERIALSOURCE:
    case D3DRS_POINTSIZE:
    case D3DRS_POINTSPRITEENABLE:
    case D3DRS_POINTSCALEENABLE:
    case D3DRS_BLENDOP:
        return 0;
    default: break;
    }

    // The rest depend on their value alone: a repeat changes nothing, and
    // the scene's fixed states are given again every frame.
    if (StateIs(state, value))
        return 0;
    bool known = true;
    FlushQueuedDraws();
    switch (state) {
    case D3DRS_ZENABLE: SetCapability(GL_DEPTH_TEST, value); break;
    case D3DRS_ZWRITEENABLE: glDepthMask(static_cast<GLboolean>(value & 0xFF)); break;
    case D3DRS_ALPHATESTENABLE: SetCapability(GL_ALPHA_TEST, value); break;
    case D3DRS_CULLMODE:
        if (value == D3DCULL_NONE)
            glDisable(GL_CULL_FACE);
        break;
    case D3DRS_DITHERENABLE: SetCapability(GL_DITHER, value); break;
    case D3DRS_ALPHABLENDENABLE: SetCapability(GL_BLEND, value); break;
    case D3DRS_STENCILENABLE: SetCapability(GL_STENCIL_TEST, value); break;
    case D3DRS_LIGHTING: SetCapability(GL_LIGHTING, value); break;
    case D3DRS_LOCALVIEWER: glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, value != 0 ? 1 : 0); break;
    case D3DRS_NORMALIZENORMALS:
        SetCapability(GL_NORMALIZE, value);
        SetCapability(GL_RESCALE_NORMAL, value);
        break;
    case D3DRS_COLORWRITEENABLE:
        glColorMask((value & 1) != 0, (value & 2) != 0, (value & 4) != 0, (value & 8) != 0);
        break;
    default:
        known = false;
        DisplayHost::Get().DebuggerBreak();
        break;
    }
    if (known)
        RememberState(state, value);
    return 0;
}

int32_t IDirect3DDevice8::SetTextureStageState(uint32_t, uint32_t state, uint32_t value)
{
    // Acts on the context the previous device call made current.
    switch (state) {
    case D3DTSS_ADDRESSU:
    case D3DTSS_ADDRESSV: {
        // The bound texture's own parameter: queued draws with it see it.
        std::lock_guard<std::recursive_mutex> lock(gCriticalRegion);
        // A page's images reach no edge of it, each keeping to its own texels
        // through its border, so no mode changes what they draw; but one
        // that mixes in the border colour takes a processor-rasterising GL
        // off its fast sampling for every image in the page.
        if (DIRECTDRAWSURFACE3::BoundTextureIsShared())
            break;
        const GLenum which = state == D3DTSS_ADDRESSU ? GL_TEXTURE_WRAP_S : GL_TEXTURE_WRAP_T;
        if (value == D3DTADDRESS_WRAP || value == D3DTADDRESS_CLAMP)
            FlushQueuedDraws();
        if (value == D3DTADDRESS_WRAP)
            glTexParameteri(mTextureTarget, which, GL_REPEAT);
        else if (value == D3DTADDRESS_CLAMP)
            glTexParameteri(mTextureTarget, which, GL_CLAMP);
        break;
    }
    default:
        // Texturing always modulates and samples linearly.
        break;
    }
    return 0;
}

int32_t IDirect3DDevice8::SetVertexShader(uint32_t format)
{
    mVertexFormat = format;
    return 0;
}

int32_t IDirect3DDevice8::SetViewport(const _D3DVIEWPORT8* viewport)
{
    std::lock_guard<std::recursive_mutex> lock(gCriticalRegion);
    MakeCurrent();
    if (viewport != nullptr) {
        if (std::memcmp(viewport, &mViewport, sizeof(mViewport)) != 0)
            FlushQueuedDraws();
        mViewport = *viewport;
    }
    return 0;
}

int32_t IDirect3DDevice8::SetTexture(uint32_t stage, DIRECTDRAWSURFACE3* surface)
{
    if (stage != 0)
        DisplayHost::Get().DebuggerBreak();
    std::lock_guard<std::recursive_mutex> lock(gCriticalRegion);
    if (!MakeCurrent())
        return 0;
    // The surfaces bind through one place, which skips a repeat and draws
    // the queue before the binding or the texture's pixels change.
    if (surface == nullptr) {
        DIRECTDRAWSURFACE3::BindTextureName(0);
        mTextureBound = false;
        return 0;
    }
    mTextureBound = surface->BindTexture();
    if (mTextureBound) {
        mBoundTexWidth = static_cast<int>(surface->GetWidth());
        mBoundTexHeight = static_cast<int>(surface->GetHeight());
        mBoundTexLeft = static_cast<float>(surface->GetTextureLeft());
        mBoundTexTop = static_cast<float>(surface->GetTextureTop());
    }
    return 0;
}

void IDirect3DDevice8::Flush()
{
    if (gQueueOwner == this)
        gQueueOwner = nullptr;
    if (mQueue.empty())
        return;
    const QueuedVertex& first = mQueue.front();
    const bool colored = (mQueueFormat & D3DFVF_DIFFUSE) != 0;
    const bool textured = (mQueueFormat & D3DFVF_TEX1) != 0;
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(4, GL_FLOAT, sizeof(QueuedVertex), first.position);
    if (colored) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, sizeof(QueuedVertex), first.color);
    }
    if (textured) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, sizeof(QueuedVertex), first.texCoord);
    }
    if (mQueueNearest) {
        glTexParameteri(mTextureTarget, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(mTextureTarget, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    if (mQueueOpaque)
        glDisable(GL_BLEND);
    glDrawArrays(mQueueMode, 0, static_cast<GLsizei>(mQueue.size()));
    if (mQueueOpaque)
        glEnable(GL_BLEND);
    // Every texture is otherwise sampled linearly (the surfaces' own GL
    // drawing relies on it).
    if (mQueueNearest) {
        glTexParameteri(mTextureTarget, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(mTextureTarget, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    // Immediate mode left the last vertex's colour and coordinates current;
    // after an array draw they are undefined, so they are put back.
    const QueuedVertex& last = mQueue.back();
    if (colored)
        glColor4fv(last.color);
    if (textured)
        glTexCoord2fv(last.texCoord);
    mQueue.clear();
    ++gWork.mDrawCalls;
}

void IDirect3DDevice8::TexCoordFor(const float uv[2], float out[2]) const
{
    // The rectangle target counts in texels, from where the surface sits in
    // its texture.
    if (mTextureTarget == GL_TEXTURE_RECTANGLE_ARB) {
        out[0] = uv[0] * static_cast<float>(mBoundTexWidth) + mBoundTexLeft;
        out[1] = uv[1] * static_cast<float>(mBoundTexHeight) + mBoundTexTop;
    } else {
        out[0] = uv[0];
        out[1] = uv[1];
    }
}

bool IDirect3DDevice8::Queue(uint32_t type, uint32_t vertexCount, const uint8_t* data)
{
    const uint32_t format = mVertexFormat;
    if ((format & D3DFVF_NORMAL) != 0 || (format & (D3DFVF_XYZRHW | D3DFVF_XYZ)) == 0)
        return false;
    const bool rectangle = mTextureTarget == GL_TEXTURE_RECTANGLE_ARB;
    mScratch.resize(vertexCount);
    for (uint32_t i = 0; i < vertexCount; ++i) {
        ParsedVertex parsed;
        data = ParseVertex(format, data, &parsed);
        // A specular colour is a material change between vertices.
        if (HasSpecular(parsed))
            return false;
        QueuedVertex& out = mScratch[i];
        std::memcpy(out.position, parsed.position, sizeof(out.position));
        out.color[0] = static_cast<uint8_t>(parsed.color >> 16) / 255.0f;
        out.color[1] = static_cast<uint8_t>(parsed.color >> 8) / 255.0f;
        out.color[2] = static_cast<uint8_t>(parsed.color) / 255.0f;
        out.color[3] = static_cast<uint8_t>(parsed.color >> 24) / 255.0f;
        TexCoordFor(parsed.uv, out.texCoord);
    }

    const GLenum mode = QueueModeFor(type);
    const uint32_t carried = format & (D3DFVF_DIFFUSE | D3DFVF_TEX1);
    // Points and lines take their coordinates from the vertices, not from
    // pixel centres: only triangles qualify for the shortcuts below.
    const bool largeTextured = mode == GL_TRIANGLES && rectangle && mTextureBound && (format & D3DFVF_TEX1) != 0 &&
                               CoversManyPixels(mScratch.data(), vertexCount);
    // A picture scaled into the window puts pixel centres between texel
    // centres: it is filtered.
    const bool nearest = largeTextured && mContext != nullptr && mContext->DrawsOneToOne() &&
                         LandsOnTexelCentres(mScratch.data(), vertexCount);
    // Opaque texels under opaque vertex colours blend to the source itself:
    // the blend, a read and a mix of every pixel, can go. Filtered, they
    // stay opaque only while the filter reads no border colour.
    bool opaque = largeTextured && (format & D3DFVF_DIFFUSE) != 0 && StateIs(D3DRS_ALPHABLENDENABLE, 1) &&
                  mGLBlendKnown && mGLBlend[0] == GL_SRC_ALPHA && mGLBlend[1] == GL_ONE_MINUS_SRC_ALPHA &&
                  (nearest ? DIRECTDRAWSURFACE3::BoundTextureIsOpaque()
                           : DIRECTDRAWSURFACE3::BoundTextureFiltersOpaque());
    for (uint32_t i = 0; opaque && i < vertexCount; ++i)
        opaque = mScratch[i].color[3] == 1.0f;
    if (gQueueOwner != nullptr && gQueueOwner != this)
        gQueueOwner->Flush();
    if (!mQueue.empty() &&
        (mode != mQueueMode || carried != mQueueFormat || nearest != mQueueNearest || opaque != mQueueOpaque))
        Flush();
    mQueueMode = mode;
    mQueueFormat = carried;
    mQueueNearest = nearest;
    mQueueOpaque = opaque;

    // Strips, fans and line strips become lists, in the order GL itself
    // takes their vertices, so that they join and rasterise alike.
    const QueuedVertex* v = mScratch.data();
    switch (type) {
    case D3DPT_TRIANGLESTRIP:
        for (uint32_t i = 0; i + 2 < vertexCount; ++i) {
            const bool odd = (i & 1) != 0;
            mQueue.push_back(v[odd ? i + 1 : i]);
            mQueue.push_back(v[odd ? i : i + 1]);
            mQueue.push_back(v[i + 2]);
        }
        break;
    case D3DPT_TRIANGLEFAN:
        for (uint32_t i = 0; i + 2 < vertexCount; ++i) {
            mQueue.push_back(v[0]);
            mQueue.push_back(v[i + 1]);
            mQueue.push_back(v[i + 2]);
        }
        break;
    case D3DPT_LINESTRIP:
        for (uint32_t i = 0; i + 1 < vertexCount; ++i) {
            mQueue.push_back(v[i]);
            mQueue.push_back(v[i + 1]);
        }
        break;
    default: mQueue.insert(mQueue.end(), v, v + vertexCount); break;
    }
    gQueueOwner = this;
    return true;
}

void IDirect3DDevice8::DrawImmediate(uint32_t mode, uint32_t vertexCount, const uint8_t* data)
{
    glBegin(mode);
    for (uint32_t i = 0; i < vertexCount; ++i) {
        ParsedVertex parsed;
        data = ParseVertex(mVertexFormat, data, &parsed);
        if ((mVertexFormat & D3DFVF_NORMAL) != 0)
            glNormal3fv(parsed.normal);
        if ((mVertexFormat & D3DFVF_DIFFUSE) != 0)
            glColor4ub(static_cast<GLubyte>(parsed.color >> 16), static_cast<GLubyte>(parsed.color >> 8),
                       static_cast<GLubyte>(parsed.color), static_cast<GLubyte>(parsed.color >> 24));
        if (HasSpecular(parsed)) {
            const GLfloat specular[4] = {parsed.specular[0] / 255.0f, parsed.specular[1] / 255.0f,
                                         parsed.specular[2] / 255.0f, parsed.specular[3] / 255.0f};
            glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
        }
        if ((mVertexFormat & D3DFVF_TEX1) != 0) {
            float texCoord[2];
            TexCoordFor(parsed.uv, texCoord);
            glTexCoord2fv(texCoord);
        }
        // rhw is 1 for every vertex the renderer sends: x, y, z, 1.
        if (parsed.hasPosition)
            glVertex4fv(parsed.position);
    }
    glEnd();
    ++gWork.mDrawCalls;
}

long IDirect3DDevice8::DrawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void* vertices, uint32_t)
{
    VertexCounts counts;
    if (!CountsFor(type, &counts))
        return -1;
    std::lock_guard<std::recursive_mutex> lock(gCriticalRegion);
    mLastVertexCount = 0;
    if (primitiveCount == 0 || vertices == nullptr || !MakeCurrent())
        return 0;
    const uint32_t vertexCount = counts.first + (primitiveCount - 1) * counts.further;
    const uint8_t* data = static_cast<const uint8_t*>(vertices);
    if (!mQueueing || !Queue(type, vertexCount, data)) {
        FlushQueuedDraws();
        DrawImmediate(counts.mode, vertexCount, data);
    }
    mLastVertexCount = vertexCount;
    if (counts.first == 3 && mTextureBound && (mVertexFormat & D3DFVF_TEX1) != 0)
        mTexturedTriangleCount += primitiveCount;
    return 0;
}

} // namespace Talvo
