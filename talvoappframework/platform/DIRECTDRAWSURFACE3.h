#pragma once
#include "talvoappframework/platform/DDrawTypes.h"
#include "talvoappframework/platform/DIRECTDRAW2.h"  // QDRect is held by value
#include "talvoappframework/platform/TextureAtlas.h"  // the Place is held by value

#include <cstdint>
#include <memory>

namespace Talvo {

class EmulatedGLContext;

/// A surface of the DirectDraw-style interface: 32-bit ARGB memory plus one
/// GL rectangle texture. Only the primary is tied to the window's context.
/// Release empties it; the record itself is deleted by its owner, and a
/// second Release does nothing.
class DIRECTDRAWSURFACE3 {
public:
    DIRECTDRAWSURFACE3();
    ~DIRECTDRAWSURFACE3();

    DIRECTDRAWSURFACE3(const DIRECTDRAWSURFACE3&) = delete;
    DIRECTDRAWSURFACE3& operator=(const DIRECTDRAWSURFACE3&) = delete;

    int32_t Lock(const DDRECT* rect, DDSURFACEDESC* out, uint32_t flags, void* event);
    int32_t Unlock(void* pointer);
    int32_t GetSurfaceDesc(DDSURFACEDESC* out);
    int32_t SetColorKey(uint32_t flags, const DDCOLORKEY* key);
    int32_t SetPalette(void* palette);
    int32_t GetAttachedSurface(const DDSCAPS* caps, DIRECTDRAWSURFACE3** out);
    int32_t Blt(const DDRECT* destRect, DIRECTDRAWSURFACE3* source, const DDRECT* sourceRect,
                uint32_t flags, const DDBLTFX* effects);
    int32_t Flip(DIRECTDRAWSURFACE3* overrideSurface, uint32_t flags);
    /// A port over the surface's own ARGB words; the pixels are not changed.
    int32_t GetDC(GrafPort* out);
    void    Release();

    /// Binds the surface's texture to the rectangle target in the current
    /// context, loading the pixels first when they changed. False when the
    /// surface has no pixels (released).
    bool BindTexture();
    /// Binds a texture name to the rectangle target unless the current
    /// context has it bound already; draws the device's queue first when
    /// the binding changes. Every rectangle binding goes through here.
    static void BindTextureName(uint32_t name);
    /// Binds a name glGenTextures has just returned: it may be a deleted
    /// texture's, which the last binding still names.
    static void BindNewTextureName(uint32_t name);
    /// Samples the bound rectangle texture linearly, clamped to its edge
    /// texels, as every surface texture is.
    static void SetBoundTextureLinearClamp();
    /// True when the texture bound in the current context is a surface's
    /// whose loaded pixels all have alpha 255.
    static bool BoundTextureIsOpaque();
    /// True when, besides, the linear filter reads only the image's own
    /// texels at its edges, so that it is opaque wherever it samples.
    static bool BoundTextureFiltersOpaque();
    /// True when the texture bound in the current context is a page of
    /// small surfaces, each inside a border of its own edge texels.
    static bool BoundTextureIsShared();

    uint32_t  GetWidth() const { return mDesc.dwWidth; }
    uint32_t  GetHeight() const { return mDesc.dwHeight; }
    uint32_t  GetCaps() const { return mCaps; }
    uint32_t* GetPixels() const { return mPixels.get(); }
    bool      IsChanged() const { return mChanged; }
    bool      HasColorKey() const { return mHasColorKey; }
    uint32_t  GetColorKey() const { return mColorKey; }
    /// The texture the pixels are loaded into: the surface's own, or the
    /// shared page it sits in.
    uint32_t  GetTextureName() const { return mTexture != 0 ? mTexture : TextureAtlas::TextureOf(mPlace); }
    /// The texel of the texture where the surface's top-left pixel is.
    int       GetTextureLeft() const { return mPlace.left; }
    int       GetTextureTop() const { return mPlace.top; }
    /// How often the pixels went to the texture; tests read it.
    int       GetUploadCount() const { return mUploadCount; }

private:
    friend class DIRECTDRAW2;

    struct Frame {
        EmulatedGLContext* mContext = nullptr;  // borrowed: the display object's
        HostWindow*        mWindow = nullptr;
        uint32_t           mBoundTexture = 0;   // the drawable's copy as a texture
        void*              mBoundTextureContext = nullptr;  // the host GL context it was made in
    };

    bool    AllocatePixels(int width, int height);
    void    CreateFrame(const QDRect& rect);
    bool    EnsureTexture();
    /// After the pixels went to the texture.
    void    NoteUpload();
    /// Gives the surface's room in its shared texture back.
    void    LeavePage();
    void    UploadPixels();
    int32_t NewBlt(const DDRECT* destRect, DIRECTDRAWSURFACE3* source, const DDRECT* sourceRect,
                   uint32_t flags, const DDBLTFX* effects);
    void    GLBlt(const QDRect& dest, DIRECTDRAWSURFACE3* source, const QDRect& src, uint32_t flags,
                  const DDBLTFX* effects);
    void    MemoryBlt(const QDRect& dest, DIRECTDRAWSURFACE3* source, const QDRect& src, uint32_t flags);
    void    Fill(const QDRect& dest, uint32_t color);
    bool    PresentUnscaled(const QDRect& dest, DIRECTDRAWSURFACE3* source, const QDRect& src);
    bool    PresentStretched(const QDRect& dest, DIRECTDRAWSURFACE3* source, const QDRect& src);
    /// True when rect lies inside the surface.
    bool    Contains(const QDRect& rect) const;
    EmulatedGLContext* TargetContext() const;

    std::unique_ptr<Frame>              mFrame;
    DDRECT                           mLockRect;
    std::unique_ptr<uint32_t[]>         mPixels;
    QDRect                              mPortRect;
    uint32_t                            mTexture = 0;
    void*                               mTextureContext = nullptr;  // the host GL context mTexture was made in
    TextureAtlas::Place                 mPlace;  // where a small surface sits in a shared texture instead
    DDSURFACEDESC                       mDesc;
    bool                                mChanged = false;
    bool                                mHasColorKey = false;
    uint32_t                            mColorKey = 0;
    std::unique_ptr<DIRECTDRAWSURFACE3> mAttached;  // the back buffer of a flipping primary
    uint32_t                            mCaps = 0;
    int                                 mUploadCount = 0;
    bool                                mOpaque = false;  // every loaded pixel has alpha 255
};

} // namespace Talvo
