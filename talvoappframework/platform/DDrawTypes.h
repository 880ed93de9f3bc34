#pragma once
#include <cstdint>

namespace Talvo {

class HostWindow;

// The records, flags and result codes of the DirectDraw-style interface the
// display and the renderer are written against. Values are the published ones.

constexpr int32_t DD_OK = 0;
constexpr int32_t E_FAIL = static_cast<int32_t>(0x80004005u);
// The DirectDraw codes carry the top byte 0xFA and the published number below.
constexpr int32_t DDERR_INVALIDPIXELFORMAT = static_cast<int32_t>(0xFA000000u | 145u);
constexpr int32_t DDERR_SURFACENOTATTACHED = static_cast<int32_t>(0xFA000000u | 460u);
/// The pixel memory of a new surface could not be obtained.
constexpr int32_t DDERR_NOPIXELMEMORY = -375;

constexpr uint32_t DDSD_CAPS = 0x1;
constexpr uint32_t DDSD_HEIGHT = 0x2;
constexpr uint32_t DDSD_WIDTH = 0x4;
constexpr uint32_t DDSD_PITCH = 0x8;
constexpr uint32_t DDSD_BACKBUFFERCOUNT = 0x20;
constexpr uint32_t DDSD_LPSURFACE = 0x800;
constexpr uint32_t DDSD_PIXELFORMAT = 0x1000;

constexpr uint32_t DDSCAPS_ALPHA = 0x2;
constexpr uint32_t DDSCAPS_BACKBUFFER = 0x4;
constexpr uint32_t DDSCAPS_COMPLEX = 0x8;
constexpr uint32_t DDSCAPS_FLIP = 0x10;
constexpr uint32_t DDSCAPS_FRONTBUFFER = 0x20;
constexpr uint32_t DDSCAPS_OFFSCREENPLAIN = 0x40;
constexpr uint32_t DDSCAPS_PRIMARYSURFACE = 0x200;
constexpr uint32_t DDSCAPS_SYSTEMMEMORY = 0x800;
constexpr uint32_t DDSCAPS_TEXTURE = 0x1000;
constexpr uint32_t DDSCAPS_3DDEVICE = 0x2000;
constexpr uint32_t DDSCAPS_VIDEOMEMORY = 0x4000;

constexpr uint32_t DDPF_ALPHAPIXELS = 0x1;
constexpr uint32_t DDPF_RGB = 0x40;

constexpr uint32_t DDSCL_FULLSCREEN = 0x1;
constexpr uint32_t DDSCL_NORMAL = 0x8;
constexpr uint32_t DDSCL_EXCLUSIVE = 0x10;

constexpr uint32_t DDCKEY_DESTBLT = 0x2;
constexpr uint32_t DDCKEY_SRCBLT = 0x8;

constexpr uint32_t DDBLT_ALPHADEST = 0x1;
constexpr uint32_t DDBLT_UPSIDEDOWN = 0x4;  // the emulation's own meaning of 0x4
constexpr uint32_t DDBLT_COLORFILL = 0x400;
constexpr uint32_t DDBLT_KEYSRC = 0x8000;
constexpr uint32_t DDBLT_ROP = 0x20000;
constexpr uint32_t DDBLT_WAIT = 0x1000000;

constexpr uint32_t DDLOCK_WAIT = 0x1;
constexpr uint32_t DDLOCK_READONLY = 0x10;
constexpr uint32_t DDLOCK_WRITEONLY = 0x20;

constexpr uint32_t BLACKNESS = 0x00000042;
constexpr uint32_t WHITENESS = 0x00FF0062;

/// A rectangle of the interface: right and bottom lie just outside. (The
/// framework's RECT has the same layout; this layer cannot include it.)
struct DDRECT {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct DDCOLORKEY {
    uint32_t dwColorSpaceLowValue = 0;
    uint32_t dwColorSpaceHighValue = 0;
};

struct DDPIXELFORMAT {
    uint32_t dwSize = 32;
    uint32_t dwFlags = 0;
    uint32_t dwFourCC = 0;
    uint32_t dwRGBBitCount = 0;
    uint32_t dwRBitMask = 0;
    uint32_t dwGBitMask = 0;
    uint32_t dwBBitMask = 0;
    uint32_t dwRGBAlphaBitMask = 0;
};

struct DDSCAPS {
    uint32_t dwCaps = 0;
};

/// The plain surface description. For a primary surface lpSurface carries
/// the window (a HostWindow*) the surface is shown in.
struct DDSURFACEDESC {
    uint32_t      dwSize = sizeof(DDSURFACEDESC);
    uint32_t      dwFlags = 0;
    uint32_t      dwHeight = 0;
    uint32_t      dwWidth = 0;
    int32_t       lPitch = 0;
    uint32_t      dwBackBufferCount = 0;
    uint32_t      dwRefreshRate = 0;
    uint32_t      dwAlphaBitDepth = 0;
    uint32_t      dwReserved = 0;
    void*         lpSurface = nullptr;
    DDCOLORKEY    ddckCKDestOverlay;
    DDCOLORKEY    ddckCKDestBlt;
    DDCOLORKEY    ddckCKSrcOverlay;
    DDCOLORKEY    ddckCKSrcBlt;
    DDPIXELFORMAT ddpfPixelFormat;
    DDSCAPS       ddsCaps;
};
using DDSURFACEDESC2 = DDSURFACEDESC;

struct DDBLTFX {
    uint32_t dwSize = sizeof(DDBLTFX);
    uint32_t dwDDFX = 0;
    uint32_t dwROP = 0;
    uint32_t dwAlphaDestConst = 0;
    uint32_t dwFillColor = 0;
};

/// What GetDC hands out: the surface's own ARGB words, drawn into in place.
struct GrafPort {
    uint32_t* mBits = nullptr;
    int32_t   mWidth = 0;
    int32_t   mHeight = 0;
    int32_t   mRowBytes = 0;
};

} // namespace Talvo
