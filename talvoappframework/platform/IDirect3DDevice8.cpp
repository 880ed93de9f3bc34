#include "talvoappframework/platform/IDirect3DDevice8.h"

#include "talvoappframework/platform/DIRECTDRAWSURFACE3.h"
#include "talvoappframework/platform/DisplayHost.h"
#include "talvoappframework/platform/EmulatedGLContext.h"
#include "talvoappframework/platform/HostWindow.h"

#include <GL/gl.h>

#include <cstring>

namespace Talvo {

namespace {

// Shared by every device, so that calls of an old and a new device never
// interleave.
std::recursive_mutex gCriticalRegion;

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

} // namespace

IDirect3DDevice8::IDirect3DDevice8() : mTextureTarget(GL_TEXTURE_RECTANGLE_ARB) {}

IDirect3DDevice8::~IDirect3DDevice8() = default;

std::recursive_mutex& IDirect3DDevice8::GetCriticalRegion()
{
    return gCriticalRegion;
}

bool IDirect3DDevice8::MakeCurrent()
{
    return mContext != nullptr && mContext->MakeCurrent();
}

long IDirect3DDevice8::Reset(D3DPRESENT_PARAMETERS* params)
{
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
    if (MakeCurrent())
        mContext->SwapBuffers();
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
    glBlendFunc(mSrcBlend, mDestBlend);
}

void IDirect3DDevice8::ApplyAlphaFunc()
{
    glAlphaFunc(mAlphaFunc, mAlphaRef);
}

void IDirect3DDevice8::ApplyStencilFunc()
{
    glStencilFunc(mStencilFunc, static_cast<GLint>(mStencilRef), mStencilMask);
}

int32_t IDirect3DDevice8::SetRenderState(uint32_t state, uint32_t value)
{
    std::lock_guard<std::recursive_mutex> lock(gCriticalRegion);
    if (!MakeCurrent())
        return 0;
    switch (state) {
    case D3DRS_ZENABLE: SetCapability(GL_DEPTH_TEST, value); break;
    case D3DRS_ZWRITEENABLE: glDepthMask(static_cast<GLboolean>(value & 0xFF)); break;
    case D3DRS_ALPHATESTENABLE: SetCapability(GL_ALPHA_TEST, value); break;
    case D3DRS_SRCBLEND:
        mSrcBlend = BlendFactor(value, mSrcBlend);
        ApplyBlend();
        break;
    case D3DRS_DESTBLEND:
        mDestBlend = BlendFactor(value, mDestBlend);
        ApplyBlend();
        break;
    case D3DRS_CULLMODE:
        if (value == D3DCULL_NONE)
            glDisable(GL_CULL_FACE);
        break;
    case D3DRS_ALPHAREF:
        mAlphaRef = static_cast<float>(value) / 255.0f;
        ApplyAlphaFunc();
        break;
    case D3DRS_ALPHAFUNC:
        if (value == D3DCMP_GREATER)
            mAlphaFunc = GL_GREATER;
        ApplyAlphaFunc();
        break;
    case D3DRS_DITHERENABLE: SetCapability(GL_DITHER, value); break;
    case D3DRS_ALPHABLENDENABLE: SetCapability(GL_BLEND, value); break;
    case D3DRS_STENCILENABLE: SetCapability(GL_STENCIL_TEST, value); break;
    case D3DRS_STENCILPASS:
        if (value == D3DSTENCILOP_REPLACE)
            mStencilPass = GL_REPLACE;
        else if (value == D3DSTENCILOP_KEEP)
            mStencilPass = GL_KEEP;
        else
            DisplayHost::Get().DebuggerBreak();
        glStencilOp(mStencilFail != 0 ? mStencilFail : GL_KEEP, mStencilDepthFail != 0 ? mStencilDepthFail : GL_KEEP,
                    mStencilPass != 0 ? mStencilPass : GL_KEEP);
        break;
    case D3DRS_STENCILFUNC:
        if (value == D3DCMP_ALWAYS)
            mStencilFunc = GL_ALWAYS;
        else if (value == D3DCMP_LESS)
            mStencilFunc = GL_LESS;
        else
            DisplayHost::Get().DebuggerBreak();
        ApplyStencilFunc();
        break;
    case D3DRS_STENCILREF:
        mStencilRef = value;
        ApplyStencilFunc();
        break;
    case D3DRS_LIGHTING: SetCapability(GL_LIGHTING, value); break;
    case D3DRS_LOCALVIEWER: glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, value != 0 ? 1 : 0); break;
    case D3DRS_NORMALIZENORMALS:
        SetCapability(GL_NORMALIZE, value);
        SetCapability(GL_RESCALE_NORMAL, value);
        break;
    case D3DRS_COLORWRITEENABLE:
        glColorMask((value & 1) != 0, (value & 2) != 0, (value & 4) != 0, (value & 8) != 0);
        break;
    case D3DRS_ZFUNC:
    case D3DRS_SPECULARENABLE:
    case D3DRS_CLIPPING:
    case D3DRS_COLORVERTEX:
    case D3DRS_DIFFUSEMATERIALSOURCE:
    case D3DRS_POINTSIZE:
    case D3DRS_POINTSPRITEENABLE:
    case D3DRS_POINTSCALEENABLE:
    case D3DRS_BLENDOP:
        break;
    default: DisplayHost::Get().DebuggerBreak(); break;
    }
    return 0;
}

int32_t IDirect3DDevice8::SetTextureStageState(uint32_t, uint32_t state, uint32_t value)
{
    // Acts on the context the previous device call made current.
    switch (state) {
    case D3DTSS_ADDRESSU:
    case D3DTSS_ADDRESSV: {
        const GLenum which = state == D3DTSS_ADDRESSU ? GL_TEXTURE_WRAP_S : GL_TEXTURE_WRAP_T;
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
    if (viewport != nullptr)
        mViewport = *viewport;
    return 0;
}

int32_t IDirect3DDevice8::SetTexture(uint32_t stage, DIRECTDRAWSURFACE3* surface)
{
    if (stage != 0)
        DisplayHost::Get().DebuggerBreak();
    std::lock_guard<std::recursive_mutex> lock(gCriticalRegion);
    if (!MakeCurrent())
        return 0;
    if (surface == nullptr) {
        glBindTexture(mTextureTarget, 0);
        mTextureBound = false;
        return 0;
    }
    mTextureBound = surface->BindTexture();
    if (mTextureBound) {
        mBoundTexWidth = static_cast<int>(surface->GetWidth());
        mBoundTexHeight = static_cast<int>(surface->GetHeight());
    }
    return 0;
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
    const bool rectangle = mTextureTarget == GL_TEXTURE_RECTANGLE_ARB;

    glBegin(counts.mode);
    for (uint32_t i = 0; i < vertexCount; ++i) {
        float position[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        const bool transformed = (mVertexFormat & D3DFVF_XYZRHW) != 0;
        if (transformed) {
            std::memcpy(position, data, 4 * sizeof(float));
            data += 4 * sizeof(float);
        } else if ((mVertexFormat & D3DFVF_XYZ) != 0) {
            std::memcpy(position, data, 3 * sizeof(float));
            data += 3 * sizeof(float);
        }
        if ((mVertexFormat & D3DFVF_NORMAL) != 0) {
            float normal[3];
            std::memcpy(normal, data, sizeof(normal));
            glNormal3fv(normal);
            data += sizeof(normal);
        }
        if ((mVertexFormat & D3DFVF_DIFFUSE) != 0) {
            uint32_t color;
            std::memcpy(&color, data, sizeof(color));
            glColor4ub(static_cast<GLubyte>(color >> 16), static_cast<GLubyte>(color >> 8), static_cast<GLubyte>(color),
                       static_cast<GLubyte>(color >> 24));
            data += sizeof(color);
        }
        if ((mVertexFormat & D3DFVF_SPECULAR) != 0) {
            uint8_t bytes[4];
            std::memcpy(bytes, data, sizeof(bytes));
            if (bytes[0] != 0 || bytes[1] != 0 || bytes[2] != 0 || bytes[3] != 0) {
                const GLfloat specular[4] = {bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f};
                glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
            }
            data += sizeof(bytes);
        }
        if ((mVertexFormat & D3DFVF_TEX1) != 0) {
            float uv[2];
            std::memcpy(uv, data, sizeof(uv));
            if (rectangle)
                glTexCoord2f(uv[0] * static_cast<float>(mBoundTexWidth), uv[1] * static_cast<float>(mBoundTexHeight));
            else
                glTexCoord2f(uv[0], uv[1]);
            data += sizeof(uv);
        }
        // rhw is 1 for every vertex the renderer sends: x, y, z, 1.
        if (transformed || (mVertexFormat & D3DFVF_XYZ) != 0)
            glVertex4fv(position);
    }
    glEnd();
    mLastVertexCount = vertexCount;
    if (counts.first == 3 && mTextureBound && (mVertexFormat & D3DFVF_TEX1) != 0)
        mTexturedTriangleCount += primitiveCount;
    return 0;
}

} // namespace Talvo
