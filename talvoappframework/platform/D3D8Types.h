/*
 * Supplies the records, enumerations and flag values that callers share with a Direct3D 8 style
 * device. It holds data only: the records start zeroed and the caller fills in what it needs. The
 * numbers are part of the interface, so they must not be renumbered.
 */
#pragma once
#include <cstdint>

namespace Talvo {

// A forward declaration is enough, since the records hold only a pointer to the window.
class HostWindow;

// The records and numbers of the Direct3D 8 style rendering device; values
// are the published ones.

/// Read by Reset: the back-buffer size, the window and the windowed flag.
struct D3DPRESENT_PARAMETERS {
    uint32_t    BackBufferWidth = 0;
    uint32_t    BackBufferHeight = 0;
    uint32_t    BackBufferFormat = 0;
    uint32_t    BackBufferCount = 0;
    uint32_t    MultiSampleType = 0;
    uint32_t    SwapEffect = 0;
    // A plain pointer: the record neither owns the window nor keeps it alive.
    HostWindow* hDeviceWindow = nullptr;
    // A 32-bit integer used as a flag, nonzero meaning true.
    int32_t     Windowed = 0;
    int32_t     EnableAutoDepthStencil = 0;
    uint32_t    AutoDepthStencilFormat = 0;
    uint32_t    Flags = 0;
    uint32_t    FullScreen_RefreshRateInHz = 0;
    uint32_t    FullScreen_PresentationInterval = 0;
};

// The defaults describe an empty area with a depth range of 0 to 0, so size and MaxZ must be set
// before use.
struct _D3DVIEWPORT8 {
    uint32_t X = 0;
    uint32_t Y = 0;
    uint32_t Width = 0;
    uint32_t Height = 0;
    float    MinZ = 0.0f;
    float    MaxZ = 0.0f;
};

// Two corners, not a corner and a size: the width is x2 - x1.
struct _D3DRECT {
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;
};

// The type decides how many primitives the vertices make: six give two triangles as a list but
// four as a strip or fan.
enum D3DPRIMITIVETYPE : uint32_t {
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
};

// The values have gaps and reach 171, so a table indexed by state needs 172 entries.
enum D3DRENDERSTATETYPE : uint32_t {
    D3DRS_ZENABLE = 7,
    D3DRS_ZWRITEENABLE = 14,
    D3DRS_ALPHATESTENABLE = 15,
    D3DRS_SRCBLEND = 19,
    D3DRS_DESTBLEND = 20,
    D3DRS_CULLMODE = 22,
    D3DRS_ZFUNC = 23,
    D3DRS_ALPHAREF = 24,
    D3DRS_ALPHAFUNC = 25,
    D3DRS_DITHERENABLE = 26,
    D3DRS_ALPHABLENDENABLE = 27,
    D3DRS_SPECULARENABLE = 29,
    D3DRS_STENCILENABLE = 52,
    D3DRS_STENCILPASS = 55,
    D3DRS_STENCILFUNC = 56,
    D3DRS_STENCILREF = 57,
    D3DRS_CLIPPING = 136,
    D3DRS_LIGHTING = 137,
    D3DRS_COLORVERTEX = 141,
    D3DRS_LOCALVIEWER = 142,
    D3DRS_NORMALIZENORMALS = 143,
    D3DRS_DIFFUSEMATERIALSOURCE = 145,
    D3DRS_POINTSIZE = 154,
    D3DRS_POINTSPRITEENABLE = 156,
    D3DRS_POINTSCALEENABLE = 157,
    D3DRS_COLORWRITEENABLE = 168,
    D3DRS_BLENDOP = 171,
};

enum D3DTEXTURESTAGESTATETYPE : uint32_t {
    D3DTSS_ALPHAOP = 4,
    D3DTSS_ADDRESSU = 13,
    D3DTSS_ADDRESSV = 14,
    D3DTSS_MAGFILTER = 16,
    D3DTSS_MINFILTER = 17,
    D3DTSS_MIPFILTER = 18,
};

// These groups are plain integers with overlapping values, D3DBLEND_SRCALPHA and D3DCMP_GREATER
// both being 5, so the compiler cannot catch a mix-up.
constexpr uint32_t D3DBLEND_ONE = 2;
constexpr uint32_t D3DBLEND_SRCALPHA = 5;
constexpr uint32_t D3DBLEND_INVSRCALPHA = 6;
constexpr uint32_t D3DBLEND_DESTCOLOR = 9;
constexpr uint32_t D3DCULL_NONE = 1;
constexpr uint32_t D3DCMP_LESS = 2;
constexpr uint32_t D3DCMP_GREATER = 5;
constexpr uint32_t D3DCMP_ALWAYS = 8;
constexpr uint32_t D3DSTENCILOP_KEEP = 1;
constexpr uint32_t D3DSTENCILOP_REPLACE = 3;
constexpr uint32_t D3DTADDRESS_WRAP = 1;
constexpr uint32_t D3DTADDRESS_CLAMP = 3;
constexpr uint32_t D3DTOP_MODULATE = 4;
constexpr uint32_t D3DTEXF_LINEAR = 2;

// Separate bits, to be combined with or: target and depth together are 3, all three 7.
constexpr uint32_t D3DCLEAR_TARGET = 1;
constexpr uint32_t D3DCLEAR_ZBUFFER = 2;
constexpr uint32_t D3DCLEAR_STENCIL = 4;

constexpr uint32_t D3DFVF_XYZ = 0x002;
// An alternative to D3DFVF_XYZ, for positions already transformed. With diffuse, specular and one
// texture pair it makes 0x004 + 0x040 + 0x080 + 0x100 = 0x1C4.
constexpr uint32_t D3DFVF_XYZRHW = 0x004;
constexpr uint32_t D3DFVF_NORMAL = 0x010;
constexpr uint32_t D3DFVF_DIFFUSE = 0x040;
constexpr uint32_t D3DFVF_SPECULAR = 0x080;
constexpr uint32_t D3DFVF_TEX1 = 0x100;
/// The renderer's vertex: position with rhw, diffuse, specular, one texture pair.
constexpr uint32_t D3DFVF_TLVERTEX = 0x1C4;

} // namespace Talvo
