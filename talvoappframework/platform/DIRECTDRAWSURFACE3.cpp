#include "talvoappframework/platform/DIRECTDRAWSURFACE3.h"

#include "talvoappframework/platform/DisplayHost.h"
#include "talvoappframework/platform/EmulatedGLContext.h"
#include "talvoappframework/platform/IDirect3DDevice8.h"
#include "talvoappframework/platform/PictureScaler.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace Talvo {

namespace {

// The port keeps 16-bit coordinates, so no surface side may exceed this.
constexpr int kMaxSide = 32767;

// The rectangle texture GL has bound, as far as the last binding here knows:
// valid only in the host context it was bound in.
struct BoundTexture {
    void*  context = nullptr;
    GLuint name = 0;
    bool   opaque = false;  // a surface's, all of whose loaded pixels are opaque
    bool   shared = false;  // a page of small surfaces, each inside a border of its own texels
};
BoundTexture gBound;

// A deleted name unbinds itself in GL, and may come back for a new texture.
// Only the thread with the context may touch what it has bound; a surface
// released elsewhere has its texture deleted later, and a name that comes
// back is bound afresh when its texture is made (BindNewTexture).
// True when what gBound knows holds for the calling thread's context.
bool BoundHere()
{
    return gBound.context != nullptr && gBound.context == EmulatedGLContext::CurrentHostContext();
}

void ForgetBinding(uint32_t name)
{
    if (gBound.name == name && BoundHere())
        gBound = BoundTexture();
}

bool AllOpaque(const uint32_t* pixels, size_t count)
{
    uint32_t alpha = 0xFF000000u;
    for (size_t i = 0; i < count; ++i)
        alpha &= pixels[i];
    return alpha == 0xFF000000u;
}

void BindNewTexture(GLuint name)
{
    gBound = BoundTexture();
    DIRECTDRAWSURFACE3::BindTextureName(name);
}

int16_t ToPortCoord(int value)
{
    return static_cast<int16_t>(std::clamp(value, -32768, 32767));
}

QDRect ToPortRect(const DDRECT& rect)
{
    return QDRect{ToPortCoord(rect.top), ToPortCoord(rect.left), ToPortCoord(rect.bottom),
                  ToPortCoord(rect.right)};
}

void DrawTexturedQuad(const QDRect& dest, float left, float top, float right, float bottom)
{
    ++IDirect3DDevice8::GetWorkCounts().mDrawCalls;
    glBegin(GL_QUADS);
    glTexCoord2f(left, top);
    glVertex2f(dest.left, dest.top);
    glTexCoord2f(right, top);
    glVertex2f(dest.right, dest.top);
    glTexCoord2f(right, bottom);
    glVertex2f(dest.right, dest.bottom);
    glTexCoord2f(left, bottom);
    glVertex2f(dest.left, dest.bottom);
    glEnd();
}

// The frame-buffer calls of GL 3.0, looked up once; null members when the
// context has none.
struct FramebufferCalls {
    PFNGLGENFRAMEBUFFERSPROC        gen = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC     remove = nullptr;
    PFNGLBINDFRAMEBUFFERPROC        bind = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC   attach = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC status = nullptr;
    PFNGLBLITFRAMEBUFFERPROC        blit = nullptr;

    bool Complete() const { return gen && remove && bind && attach && status && blit; }
};

const FramebufferCalls& GetFramebufferCalls()
{
    static const FramebufferCalls calls = [] {
        FramebufferCalls found;
        found.gen = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(SDL_GL_GetProcAddress("glGenFramebuffers"));
        found.remove = reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(SDL_GL_GetProcAddress("glDeleteFramebuffers"));
        found.bind = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(SDL_GL_GetProcAddress("glBindFramebuffer"));
        found.attach = reinterpret_cast<PFNGLFRAMEBUFFERTEXTURE2DPROC>(SDL_GL_GetProcAddress("glFramebufferTexture2D"));
        found.status =
            reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(SDL_GL_GetProcAddress("glCheckFramebufferStatus"));
        found.blit = reinterpret_cast<PFNGLBLITFRAMEBUFFERPROC>(SDL_GL_GetProcAddress("glBlitFramebuffer"));
        return found;
    }();
    return calls;
}

// The frame-buffer calls, when a blit can write the window: a frame buffer
// of GL 3.0, the window drawn to, and not multisampled (a blit cannot write
// that). Null otherwise.
const FramebufferCalls* WindowBlitCalls()
{
    const FramebufferCalls& calls = GetFramebufferCalls();
    if (!calls.Complete())
        return nullptr;
    GLint drawing = 0;
    GLint sampled = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawing);
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampled);
    return drawing == 0 && sampled == 0 ? &calls : nullptr;
}

// A rectangle texture read as a frame buffer, for copies onto the window;
// the window's reading goes back to the default at the end.
class TextureReader {
public:
    TextureReader(const FramebufferCalls& calls, GLuint texture) : mCalls(calls)
    {
        mCalls.gen(1, &mReading);
        if (mReading == 0)
            return;
        mCalls.bind(GL_READ_FRAMEBUFFER, mReading);
        mCalls.attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_RECTANGLE_ARB, texture, 0);
        mComplete = mCalls.status(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    ~TextureReader()
    {
        if (mReading == 0)
            return;
        mCalls.bind(GL_READ_FRAMEBUFFER, 0);
        mCalls.remove(1, &mReading);
    }
    TextureReader(const TextureReader&) = delete;
    TextureReader& operator=(const TextureReader&) = delete;

    /// False when the texture cannot be read as a frame buffer.
    bool Complete() const { return mComplete; }

    /// Copies the texels of `src` (rows top-down) onto the window one to
    /// one, the rectangle's top-left at window column `left` and below
    /// window row `top` (GL's rows, counted from the bottom).
    void CopyToWindow(const QDRect& src, int left, int top) const
    {
        // The window's rows run bottom-up, the texture's top-down.
        mCalls.blit(src.left, src.top, src.right, src.bottom, left, top, left + (src.right - src.left),
                    top - (src.bottom - src.top), GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }

private:
    const FramebufferCalls& mCalls;
    GLuint                  mReading = 0;
    bool                    mComplete = false;
};

bool CopyToWindow(const FramebufferCalls& calls, GLuint texture, const QDRect& src, int left, int top)
{
    const TextureReader reader(calls, texture);
    if (!reader.Complete())
        return false;
    reader.CopyToWindow(src, left, top);
    return true;
}

} // namespace

DIRECTDRAWSURFACE3::DIRECTDRAWSURFACE3()
{
    mLockRect.left = -1;
}

DIRECTDRAWSURFACE3::~DIRECTDRAWSURFACE3()
{
    Release();
}

bool DIRECTDRAWSURFACE3::AllocatePixels(int width, int height)
{
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return false;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    mPixels.reset(new (std::nothrow) uint32_t[count]());
    return mPixels != nullptr;
}

void DIRECTDRAWSURFACE3::CreateFrame(const QDRect&)
{
    // The texture itself is made at the first upload: surfaces may be made
    // on the loading thread, where no GL context is current.
    if ((mCaps & DDSCAPS_PRIMARYSURFACE) != 0) {
        mFrame = std::make_unique<Frame>();
        mFrame->mContext = g_DDraw != nullptr ? g_DDraw->GetContext() : nullptr;
        mFrame->mWindow = g_ourWindow;
    }
}

bool DIRECTDRAWSURFACE3::EnsureTexture()
{
    if (mTexture != 0 || mPlace.page != nullptr)
        return true;
    if (mPixels == nullptr || !EmulatedGLContext::AnyContextCurrent())
        return false;
    // A frame's surfaces are copied whole onto the window: they keep a
    // texture of their own.
    const bool framePart = mFrame != nullptr || (mCaps & (DDSCAPS_PRIMARYSURFACE | DDSCAPS_BACKBUFFER)) != 0;
    if (!framePart && TextureAtlas::Reserve(static_cast<int>(mDesc.dwWidth), static_cast<int>(mDesc.dwHeight), &mPlace)) {
        TextureAtlas::Upload(mPlace, mPixels.get());
        NoteUpload();
        gBound.opaque = mOpaque;
        gBound.shared = true;
        return true;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    mTexture = name;
    mTextureContext = EmulatedGLContext::CurrentHostContext();
    BindNewTexture(mTexture);
    SetBoundTextureLinearClamp();
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_RECTANGLE_ARB, 0, GL_RGBA, static_cast<GLsizei>(mDesc.dwWidth),
                 static_cast<GLsizei>(mDesc.dwHeight), 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, mPixels.get());
    NoteUpload();
    gBound.opaque = mOpaque;
    return true;
}

void DIRECTDRAWSURFACE3::NoteUpload()
{
    mChanged = false;
    ++mUploadCount;
    ++IDirect3DDevice8::GetWorkCounts().mUploads;
    mOpaque = AllOpaque(mPixels.get(), static_cast<size_t>(mDesc.dwWidth) * mDesc.dwHeight);
}

void DIRECTDRAWSURFACE3::LeavePage()
{
    // A page emptied here may have been deleted with it.
    if (const uint32_t deleted = TextureAtlas::Free(&mPlace); deleted != 0)
        ForgetBinding(deleted);
}

void DIRECTDRAWSURFACE3::BindNewTextureName(uint32_t name)
{
    BindNewTexture(name);
}

void DIRECTDRAWSURFACE3::SetBoundTextureLinearClamp()
{
    glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void DIRECTDRAWSURFACE3::BindTextureName(uint32_t name)
{
    void* context = EmulatedGLContext::CurrentHostContext();
    if (context != nullptr && gBound.context == context && gBound.name == name)
        return;
    IDirect3DDevice8::FlushQueuedDraws();
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, name);
    gBound.context = context;
    gBound.name = name;
    gBound.opaque = false;
    gBound.shared = false;
    ++IDirect3DDevice8::GetWorkCounts().mTextureBinds;
}

void DIRECTDRAWSURFACE3::UploadPixels()
{
    // Queued draws with this texture must see the pixels they were given.
    IDirect3DDevice8::FlushQueuedDraws();
    if (mPlace.page != nullptr) {
        TextureAtlas::Upload(mPlace, mPixels.get());
    } else {
        SetBoundTextureLinearClamp();
        glTexSubImage2D(GL_TEXTURE_RECTANGLE_ARB, 0, 0, 0, static_cast<GLsizei>(mDesc.dwWidth),
                        static_cast<GLsizei>(mDesc.dwHeight), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, mPixels.get());
    }
    NoteUpload();
}

bool DIRECTDRAWSURFACE3::BoundTextureIsOpaque()
{
    return gBound.opaque && BoundHere();
}

bool DIRECTDRAWSURFACE3::BoundTextureIsShared()
{
    return gBound.shared && BoundHere();
}

bool DIRECTDRAWSURFACE3::BoundTextureFiltersOpaque()
{
    if (!BoundTextureIsOpaque())
        return false;
    if (gBound.shared)
        return true;
    // Clamped without "to edge", the filter mixes the border colour in at
    // the edges.
    GLint wrapS = 0;
    GLint wrapT = 0;
    glGetTexParameteriv(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_WRAP_S, &wrapS);
    glGetTexParameteriv(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_WRAP_T, &wrapT);
    return wrapS == GL_CLAMP_TO_EDGE && wrapT == GL_CLAMP_TO_EDGE;
}

bool DIRECTDRAWSURFACE3::BindTexture()
{
    if (mPixels == nullptr)
        return false;
    // A page goes with its context: the pixels are then loaded afresh.
    if (mPlace.page != nullptr && !TextureAtlas::Usable(mPlace))
        LeavePage();
    if (mTexture == 0 && mPlace.page == nullptr)
        return EnsureTexture();
    BindTextureName(GetTextureName());
    if (mChanged)
        UploadPixels();
    gBound.opaque = mOpaque;
    gBound.shared = mPlace.page != nullptr;
    return true;
}

int32_t DIRECTDRAWSURFACE3::GetSurfaceDesc(DDSURFACEDESC* out)
{
    out->dwFlags = DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_LPSURFACE | DDSD_PIXELFORMAT;
    out->dwWidth = mDesc.dwWidth;
    out->dwHeight = mDesc.dwHeight;
    out->lPitch = mDesc.lPitch;
    out->lpSurface = mPixels.get();
    out->ddpfPixelFormat.dwRGBBitCount = 32;
    out->ddpfPixelFormat.dwRGBAlphaBitMask = 0xFF000000u;
    out->ddpfPixelFormat.dwRBitMask = 0x00FF0000u;
    out->ddpfPixelFormat.dwGBitMask = 0x0000FF00u;
    out->ddpfPixelFormat.dwBBitMask = 0x000000FFu;
    return DD_OK;
}

int32_t DIRECTDRAWSURFACE3::Lock(const DDRECT* rect, DDSURFACEDESC* out, uint32_t, void*)
{
    GetSurfaceDesc(out);
    if (rect != nullptr) {
        mLockRect = *rect;
        if (mPixels != nullptr)
            out->lpSurface = reinterpret_cast<uint8_t*>(mPixels.get()) +
                             static_cast<ptrdiff_t>(rect->top) * mDesc.lPitch + static_cast<ptrdiff_t>(rect->left) * 4;
    } else {
        mLockRect = DDRECT();
        mLockRect.left = -1;
    }
    // A framed surface shows only what is written between Lock and Unlock.
    if (mFrame != nullptr && mPixels != nullptr)
        std::memset(mPixels.get(), 0, static_cast<size_t>(mDesc.lPitch) * mDesc.dwHeight);
    return DD_OK;
}

int32_t DIRECTDRAWSURFACE3::Unlock(void*)
{
    if (mFrame == nullptr) {
        mChanged = true;
        return DD_OK;
    }
    if (mPixels == nullptr || mFrame->mContext == nullptr || !mFrame->mContext->MakeCurrent())
        return DD_OK;
    IDirect3DDevice8::ForgetGLState();
    GLuint temporary = 0;
    glGenTextures(1, &temporary);
    BindNewTexture(temporary);
    SetBoundTextureLinearClamp();
    glTexImage2D(GL_TEXTURE_RECTANGLE_ARB, 0, GL_RGBA, static_cast<GLsizei>(mDesc.dwWidth),
                 static_cast<GLsizei>(mDesc.dwHeight), 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, mPixels.get());
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    const QDRect whole{0, 0, ToPortCoord(static_cast<int>(mDesc.dwHeight)), ToPortCoord(static_cast<int>(mDesc.dwWidth))};
    DrawTexturedQuad(whole, 0.0f, 0.0f, static_cast<float>(mDesc.dwWidth), static_cast<float>(mDesc.dwHeight));
    glFlush();
    glDeleteTextures(1, &temporary);
    ForgetBinding(temporary);
    if (g_DDraw != nullptr && g_DDraw->GetContext() != nullptr)
        g_DDraw->GetContext()->MakeCurrent();
    return DD_OK;
}

int32_t DIRECTDRAWSURFACE3::SetColorKey(uint32_t flags, const DDCOLORKEY* key)
{
    if (key == nullptr)
        return DD_OK;
    // Only a single source colour is supported; anything else is taken as one.
    if (key->dwColorSpaceLowValue != key->dwColorSpaceHighValue || (flags & DDCKEY_DESTBLT) != 0)
        DisplayHost::Get().DebuggerBreak();
    mColorKey = key->dwColorSpaceLowValue;
    mHasColorKey = true;
    return DD_OK;
}

int32_t DIRECTDRAWSURFACE3::SetPalette(void*)
{
    return DD_OK;
}

int32_t DIRECTDRAWSURFACE3::GetAttachedSurface(const DDSCAPS*, DIRECTDRAWSURFACE3** out)
{
    if (mAttached == nullptr)
        return DDERR_SURFACENOTATTACHED;
    *out = mAttached.get();
    return DD_OK;
}

int32_t DIRECTDRAWSURFACE3::Blt(const DDRECT* destRect, DIRECTDRAWSURFACE3* source, const DDRECT* sourceRect,
                                uint32_t flags, const DDBLTFX* effects)
{
    return NewBlt(destRect, source, sourceRect, flags, effects);
}

int32_t DIRECTDRAWSURFACE3::Flip(DIRECTDRAWSURFACE3*, uint32_t)
{
    if ((mCaps & DDSCAPS_PRIMARYSURFACE) != 0 && g_DDraw != nullptr && g_DDraw->GetContext() != nullptr)
        g_DDraw->GetContext()->SwapBuffers();
    return DD_OK;
}

int32_t DIRECTDRAWSURFACE3::GetDC(GrafPort* out)
{
    // System-font text draws straight into the ARGB words: nothing is rotated.
    out->mBits = mPixels.get();
    out->mWidth = static_cast<int32_t>(mDesc.dwWidth);
    out->mHeight = static_cast<int32_t>(mDesc.dwHeight);
    out->mRowBytes = mDesc.lPitch;
    return DD_OK;
}

void DIRECTDRAWSURFACE3::Release()
{
    // A surface may go while its context is not current (on the loading
    // thread, say): its textures are then deleted when it is current again.
    if (mFrame != nullptr) {
        ForgetBinding(mFrame->mBoundTexture);
        EmulatedGLContext::DeleteTexture(mFrame->mBoundTexture, mFrame->mBoundTextureContext);
        mFrame.reset();
    }
    if ((mCaps & DDSCAPS_PRIMARYSURFACE) != 0 && g_DDraw != nullptr)
        g_DDraw->DropScaledFrame();
    if (mPlace.page != nullptr)
        LeavePage();
    if (mTexture != 0) {
        ForgetBinding(mTexture);
        EmulatedGLContext::DeleteTexture(mTexture, mTextureContext);
        mTexture = 0;
        mTextureContext = nullptr;
    }
    mPixels.reset();
    mChanged = false;
}

EmulatedGLContext* DIRECTDRAWSURFACE3::TargetContext() const
{
    if (mFrame != nullptr && mFrame->mContext != nullptr)
        return mFrame->mContext;
    return g_DDraw != nullptr ? g_DDraw->GetContext() : nullptr;
}

int32_t DIRECTDRAWSURFACE3::NewBlt(const DDRECT* destRect, DIRECTDRAWSURFACE3* source, const DDRECT* sourceRect,
                                   uint32_t flags, const DDBLTFX* effects)
{
    QDRect dest = destRect != nullptr ? ToPortRect(*destRect) : mPortRect;
    QDRect src;
    if (sourceRect != nullptr)
        src = ToPortRect(*sourceRect);
    else if (source != nullptr)
        src = source->mPortRect;

    // A destination reaching below the surface is cut at its bottom, with
    // the source alike, when both have one height.
    if (dest.bottom > mPortRect.bottom && dest.bottom - dest.top == src.bottom - src.top) {
        const int excess = dest.bottom - mPortRect.bottom;
        dest.bottom = ToPortCoord(dest.bottom - excess);
        src.bottom = ToPortCoord(src.bottom - excess);
    }

    const bool fill = (flags & DDBLT_COLORFILL) != 0;
    const bool rop = (flags & DDBLT_ROP) != 0 && effects != nullptr &&
                     (effects->dwROP == BLACKNESS || effects->dwROP == WHITENESS);
    if (fill || rop) {
        uint32_t color = 0;
        if (fill)
            color = effects != nullptr ? effects->dwFillColor : 0;
        else
            color = effects->dwROP == WHITENESS ? 0xFFFFFFFFu : 0xFF000000u;
        Fill(dest, color);
        return DD_OK;
    }
    if (source == nullptr || source->mPixels == nullptr || mPixels == nullptr)
        return DD_OK;

    if ((mCaps & DDSCAPS_BACKBUFFER) != 0 || mFrame != nullptr)
        GLBlt(dest, source, src, flags, effects);
    else
        MemoryBlt(dest, source, src, flags);
    return DD_OK;
}

void DIRECTDRAWSURFACE3::Fill(const QDRect& dest, uint32_t color)
{
    if ((mCaps & DDSCAPS_BACKBUFFER) != 0 || mFrame != nullptr) {
        EmulatedGLContext* context = TargetContext();
        if (context == nullptr || !context->MakeCurrent())
            return;
        IDirect3DDevice8::ForgetGLState();
        ++IDirect3DDevice8::GetWorkCounts().mDrawCalls;
        uint32_t alpha = color >> 24;
        if (alpha == 0)
            alpha = 1;
        glDisable(GL_TEXTURE_RECTANGLE_ARB);
        glColor4ub(static_cast<GLubyte>(color >> 16), static_cast<GLubyte>(color >> 8),
                   static_cast<GLubyte>(color), static_cast<GLubyte>(alpha));
        glBegin(GL_QUADS);
        glVertex2f(dest.left, dest.top);
        glVertex2f(dest.right, dest.top);
        glVertex2f(dest.right, dest.bottom);
        glVertex2f(dest.left, dest.bottom);
        glEnd();
        glEnable(GL_TEXTURE_RECTANGLE_ARB);
        return;
    }
    if (mPixels == nullptr)
        return;
    const int width = static_cast<int>(mDesc.dwWidth);
    const int height = static_cast<int>(mDesc.dwHeight);
    for (int y = std::max<int>(dest.top, 0); y < std::min<int>(dest.bottom, height); ++y)
        for (int x = std::max<int>(dest.left, 0); x < std::min<int>(dest.right, width); ++x)
            mPixels[static_cast<size_t>(y) * width + x] = color;
    mChanged = true;
}

void DIRECTDRAWSURFACE3::GLBlt(const QDRect& dest, DIRECTDRAWSURFACE3* source, const QDRect& src, uint32_t flags,
                               const DDBLTFX* effects)
{
    EmulatedGLContext* context = TargetContext();
    if (context == nullptr || !context->MakeCurrent())
        return;
    IDirect3DDevice8::ForgetGLState();

    // A frame presented onto the window replaces what is there (see below).
    const bool present = (mCaps & (DDSCAPS_PRIMARYSURFACE | DDSCAPS_BACKBUFFER)) != 0 && (flags & DDBLT_ALPHADEST) == 0;
    if (present && (flags & DDBLT_UPSIDEDOWN) == 0 && source->mFrame == nullptr &&
        (PresentUnscaled(dest, source, src) || PresentStretched(dest, source, src))) {
        if ((mCaps & DDSCAPS_PRIMARYSURFACE) != 0)
            context->SwapBuffers();
        return;
    }

    float top = src.top;
    float bottom = src.bottom;
    if (source->mFrame != nullptr) {
        // A framed source is what its window shows: copy the drawable into
        // the frame's texture at every blit. GL rows run bottom-up.
        if (source->mFrame->mBoundTexture == 0) {
            GLuint name = 0;
            glGenTextures(1, &name);
            source->mFrame->mBoundTexture = name;
            source->mFrame->mBoundTextureContext = EmulatedGLContext::CurrentHostContext();
        }
        BindNewTexture(source->mFrame->mBoundTexture);  // its name may be new
        SetBoundTextureLinearClamp();
        glCopyTexImage2D(GL_TEXTURE_RECTANGLE_ARB, 0, GL_RGBA8, 0, 0, static_cast<GLsizei>(source->mDesc.dwWidth),
                         static_cast<GLsizei>(source->mDesc.dwHeight), 0);
        top = static_cast<float>(source->mDesc.dwHeight) - src.top;
        bottom = static_cast<float>(source->mDesc.dwHeight) - src.bottom;
    } else if (!source->BindTexture()) {
        return;
    }
    // A surface in a shared texture sits away from its origin.
    top += static_cast<float>(source->mPlace.top);
    bottom += static_cast<float>(source->mPlace.top);
    const float left = static_cast<float>(src.left + source->mPlace.left);
    const float right = static_cast<float>(src.right + source->mPlace.left);
    if ((flags & DDBLT_UPSIDEDOWN) != 0)
        std::swap(top, bottom);

    float alpha = 1.0f;
    if ((flags & DDBLT_ALPHADEST) != 0 && effects != nullptr)
        alpha = static_cast<float>(effects->dwAlphaDestConst & 0xFF) / 255.0f;
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    // A frame presented onto the window replaces what is there: blending it
    // by its top byte would mix in whatever the back buffer held last, and
    // the direct-surface lines and fills leave that byte 0.
    if (present)
        glDisable(GL_BLEND);
    DrawTexturedQuad(dest, left, top, right, bottom);
    if (present)
        glEnable(GL_BLEND);

    // A blit onto the primary is the present of a 2-D frame; a back buffer
    // waits for Flip.
    if ((mCaps & DDSCAPS_PRIMARYSURFACE) != 0)
        context->SwapBuffers();
}

// Presented one to one, every pixel centre falls on a texel centre, where
// the linear filter gives the texel itself, so the texture may be copied
// instead of drawn: Mesa's software rasterizer would shade every pixel of
// the quad on all its threads, while a frame-buffer blit of one size onto
// the window is a plain row copy. False, leaving the quad to draw it, when
// the frame would be scaled on its way (a viewport of another size than the
// port, as a picture fitted into a larger window has) or the blit is not to
// be had.
bool DIRECTDRAWSURFACE3::PresentUnscaled(const QDRect& dest, DIRECTDRAWSURFACE3* source, const QDRect& src)
{
    const int width = src.right - src.left;
    const int height = src.bottom - src.top;
    if (width <= 0 || height <= 0 || dest.right - dest.left != width || dest.bottom - dest.top != height)
        return false;
    if (!source->Contains(src))
        return false;
    const int portWidth = mPortRect.right - mPortRect.left;
    const int portHeight = mPortRect.bottom - mPortRect.top;
    // A blit is not clipped to the viewport: it must stay off the bars.
    if (dest.left < 0 || dest.top < 0 || dest.right > portWidth || dest.bottom > portHeight)
        return false;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (viewport[2] != portWidth || viewport[3] != portHeight)
        return false;
    const FramebufferCalls* calls = WindowBlitCalls();
    if (calls == nullptr || !source->BindTexture())
        return false;
    // The port sits where the viewport puts it.
    const QDRect texels{ToPortCoord(src.top + source->mPlace.top), ToPortCoord(src.left + source->mPlace.left),
                        ToPortCoord(src.bottom + source->mPlace.top), ToPortCoord(src.right + source->mPlace.left)};
    return CopyToWindow(*calls, source->GetTextureName(), texels, viewport[0] + dest.left,
                        viewport[1] + portHeight - dest.top);
}

// A whole frame enlarged into the viewport, where GL rasterises on the
// processor: the framework's stretch filters it there in a fraction of what
// the quad's shading costs, and the result is copied onto the viewport one
// to one. False, leaving the quad to draw it, on a hardware GL, for a part
// of the frame (it would land on fractions of the window's pixels), for a
// picture made smaller (the quad's cost falls with its size) or when the
// stretch or the blit is not to be had.
bool DIRECTDRAWSURFACE3::PresentStretched(const QDRect& dest, DIRECTDRAWSURFACE3* source, const QDRect& src)
{
    DIRECTDRAW2* display = g_DDraw;
    if (display == nullptr || display->mScaler == nullptr || !display->mSoftwareGL)
        return false;
    if (dest.left != 0 || dest.top != 0 || dest.right != mPortRect.right || dest.bottom != mPortRect.bottom ||
        mPortRect.left != 0 || mPortRect.top != 0)
        return false;
    const int sourceWidth = src.right - src.left;
    const int sourceHeight = src.bottom - src.top;
    if (sourceWidth <= 0 || sourceHeight <= 0 || !source->Contains(src))
        return false;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int width = viewport[2];
    const int height = viewport[3];
    if (width < sourceWidth || height < sourceHeight || (width == sourceWidth && height == sourceHeight))
        return false;
    const FramebufferCalls* calls = WindowBlitCalls();
    if (calls == nullptr)
        return false;
    const int pitch = static_cast<int>(source->mDesc.dwWidth);
    const uint32_t* frame = source->mPixels.get() + static_cast<ptrdiff_t>(src.top) * pitch + src.left;
    // Bands of about 256 KB: each is stretched, uploaded and copied onto the
    // window while it is still in the cache.
    const int band = std::clamp((1 << 16) / width, 1, height);
    const uint32_t* scaled =
        display->mScaler->Scale(frame, pitch, sourceWidth, sourceHeight, width, height, 0, band);
    if (scaled == nullptr)
        return false;

    // The binding the other blits left stays theirs.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_RECTANGLE_ARB, &bound);
    void* const host = EmulatedGLContext::CurrentHostContext();
    if (display->mScaledTexture != 0 && display->mScaledTextureContext != host)
        display->DropScaledFrame();
    if (display->mScaledTexture == 0) {
        GLuint name = 0;
        glGenTextures(1, &name);
        display->mScaledTexture = name;
        display->mScaledTextureContext = host;
    }
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, display->mScaledTexture);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (display->mScaledWidth != width || display->mScaledHeight != height) {
        SetBoundTextureLinearClamp();
        glTexImage2D(GL_TEXTURE_RECTANGLE_ARB, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                     nullptr);
        display->mScaledWidth = width;
        display->mScaledHeight = height;
    }
    bool copied = false;
    {
        const TextureReader reader(*calls, display->mScaledTexture);
        copied = reader.Complete();
        for (int top = 0; copied && top < height; top += band) {
            const int rows = std::min(band, height - top);
            if (top > 0)
                scaled = display->mScaler->Scale(frame, pitch, sourceWidth, sourceHeight, width, height, top, rows);
            if (scaled == nullptr) {
                copied = false;  // the quad draws the whole frame over it
                break;
            }
            glTexSubImage2D(GL_TEXTURE_RECTANGLE_ARB, 0, 0, top, width, rows, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                            scaled);
            reader.CopyToWindow(QDRect{ToPortCoord(top), 0, ToPortCoord(top + rows), ToPortCoord(width)},
                                viewport[0], viewport[1] + height - top);
        }
    }
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, static_cast<GLuint>(bound));
    return copied;
}

bool DIRECTDRAWSURFACE3::Contains(const QDRect& rect) const
{
    return rect.left >= 0 && rect.top >= 0 && rect.right <= static_cast<int>(mDesc.dwWidth) &&
           rect.bottom <= static_cast<int>(mDesc.dwHeight);
}

void DIRECTDRAWSURFACE3::MemoryBlt(const QDRect& dest, DIRECTDRAWSURFACE3* source, const QDRect& src, uint32_t flags)
{
    const int srcWidth = static_cast<int>(source->mDesc.dwWidth);
    const int srcHeight = static_cast<int>(source->mDesc.dwHeight);
    const int dstWidth = static_cast<int>(mDesc.dwWidth);
    const int dstHeight = static_cast<int>(mDesc.dwHeight);
    const bool keyed = (flags & DDBLT_KEYSRC) != 0 && source->mHasColorKey;

    // Rows and columns outside either surface are skipped.
    for (int sy = src.top; sy < src.bottom; ++sy) {
        const int dy = dest.top + (sy - src.top);
        if (sy < 0 || sy >= srcHeight || dy < 0 || dy >= dstHeight)
            continue;
        const uint32_t* srcRow = source->mPixels.get() + static_cast<size_t>(sy) * srcWidth;
        uint32_t* dstRow = mPixels.get() + static_cast<size_t>(dy) * dstWidth;
        for (int sx = src.left; sx < src.right; ++sx) {
            const int dx = dest.left + (sx - src.left);
            if (sx < 0 || sx >= srcWidth || dx < 0 || dx >= dstWidth)
                continue;
            const uint32_t s = srcRow[sx];
            if (keyed && s == source->mColorKey)
                continue;
            const uint32_t a = s >> 24;
            if (a == 0)
                continue;
            const uint32_t d = dstRow[dx];
            uint32_t result = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const uint32_t sb = (s >> shift) & 0xFF;
                const uint32_t db = (d >> shift) & 0xFF;
                result |= ((db * (256 - a) + sb * a) / 256) << shift;
            }
            dstRow[dx] = result;
        }
    }
    mChanged = true;
}

} // namespace Talvo
