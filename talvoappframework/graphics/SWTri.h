#pragma once
#include "talvoappframework/core/TRect.h"  // clip rectangles by reference

#include <cstdint>

namespace Talvo {

class Color;
class MemoryImage;

namespace SWHelper {

/// One corner of a triangle handed to a filler, in destination pixels.
struct SWVertex {
    int32_t mX;  // 16.16
    int32_t mY;  // 16.16
    int32_t mA;  // 0..255 << 16, vertex-colour combinations only
    int32_t mR;
    int32_t mG;
    int32_t mB;
    int32_t mU;  // 16.16 texels, textured combinations only
    int32_t mV;
};

struct SWTextureInfo {
    const uint32_t* mTexBits;  // ARGB, rows of mTexWidth texels
    int             mTexRowShift;
    int             mTexMaxU;
    int             mTexMaxV;
    int             mTexWidth;
    int             mTexSize;  // mTexWidth × mTexHeight; no texel at or past it is read
    int             mTexHeight;
};

/// The drawing colour, each channel 0..255.
struct SWDiffuse {
    int32_t mA;
    int32_t mR;
    int32_t mG;
    int32_t mB;
};

/// One float vertex of the shape path.
struct XYZStruct {
    float    mX;  // destination pixels
    float    mY;
    float    mU;  // 0..1 across the whole texture
    float    mV;
    uint32_t mVertexColor;  // packed ARGB, 0 when the vertex has none
};

/// Fills one clipped triangle; the caller guarantees every pixel the
/// triangle covers lies inside the destination.
using DrawTriFunc = void (*)(SWVertex* verts, void* bits, unsigned int pitch, const SWTextureInfo* tex,
                             SWDiffuse& diffuse);

/// Index of a combination in the filler table: bits 0..4 are blend, global
/// colour, vertex colours, texture alpha and textured; bits 5..6 the format
/// (0x8888 and unknown 0, 0x888 1, 0x565 2, 0x555 3).
int DrawTriIndex(bool textured, bool talpha, bool mod, bool glob, int pixelFormat, bool blend);

/// Fills a triangle with the filler of its combination. A combination
/// nobody registered is filled by the general filler of a 32-bit format,
/// and skipped for a 16-bit one, so no draw calls an empty slot.
void SWDrawTriangle(bool textured, bool talpha, bool mod, bool glob, SWVertex* verts, unsigned int* bits,
                    unsigned int pitch, const SWTextureInfo* tex, SWDiffuse& diffuse, int pixelFormat, bool blend);

/// Fills the four-corner strip a b c d (its triangles a b c and b d c) as
/// those two triangles, walked as one shape when they make a parallelogram
/// and the combination has a strip filler (see SWTri_AddDrawStripFunc).
void SWDrawStrip(bool textured, bool talpha, bool mod, bool glob, SWVertex* strip, unsigned int* bits,
                 unsigned int pitch, const SWTextureInfo* tex, SWDiffuse& diffuse, int pixelFormat, bool blend);

/// Draws the vertices as a triangle strip, each triangle clipped to
/// clipRect minus its last column and row. The caller keeps clipRect inside
/// the destination. Serves one thread at a time: the clip vertices live in
/// one static reservoir.
void SWDrawShape(XYZStruct* verts, int numVerts, MemoryImage* texture, const Color& color, int drawMode,
                 const TRect<int>& clipRect, void* bits, int pitch, int pixelFormat, bool blend, bool vertexColors);

/// Clips a triangle (three pointers) against the four planes into outList
/// (null-ended, room for 64 pointers); the vertex count, 0 when fewer than
/// three are left. New vertices come from the static reservoir and are
/// valid until the next call.
int clipShape(XYZStruct** outList, XYZStruct** inTriangle, float left, float right, float top, float bottom);

} // namespace SWHelper

/// 128 fillers indexed by SWHelper::DrawTriIndex; empty until registered.
extern SWHelper::DrawTriFunc gDrawTriFunc[128];

/// Puts filler into the table under its combination, replacing what was there.
void SWTri_AddDrawTriFunc(bool textured, bool talpha, bool mod, bool glob, int pixelFormat, bool blend,
                          SWHelper::DrawTriFunc filler);

/// Puts a filler of four-corner strips (see SWHelper::SWDrawStrip) under its
/// combination. Registering a triangle filler empties the combination's
/// strip slot, so that its strips are then drawn as its triangles.
void SWTri_AddDrawStripFunc(bool textured, bool talpha, bool mod, bool glob, int pixelFormat, bool blend,
                            SWHelper::DrawTriFunc filler);

/// Registers the four standard fillers (textured, texture alpha, global
/// colour, in 0x8888, 0x888, 0x565 and 0x555) and their strip fillers; the
/// particle-system emitter calls it whenever one is constructed.
void SWTri_RegisterStandardFillers();

/// The general filler of a 32-bit combination (index below 64), serving
/// every combination that has none registered.
SWHelper::DrawTriFunc SWTri_GetGeneralFiller(int index);

void DrawTriangle_8888_TEX1_TALPHA1_MOD0_GLOB1_BLEND0(SWHelper::SWVertex* verts, void* bits, unsigned int pitch,
                                                     const SWHelper::SWTextureInfo* tex,
                                                     SWHelper::SWDiffuse& diffuse);
void DrawTriangle_0888_TEX1_TALPHA1_MOD0_GLOB1_BLEND0(SWHelper::SWVertex* verts, void* bits, unsigned int pitch,
                                                     const SWHelper::SWTextureInfo* tex,
                                                     SWHelper::SWDiffuse& diffuse);
void DrawTriangle_0565_TEX1_TALPHA1_MOD0_GLOB1_BLEND0(SWHelper::SWVertex* verts, void* bits, unsigned int pitch,
                                                     const SWHelper::SWTextureInfo* tex,
                                                     SWHelper::SWDiffuse& diffuse);
void DrawTriangle_0555_TEX1_TALPHA1_MOD0_GLOB1_BLEND0(SWHelper::SWVertex* verts, void* bits, unsigned int pitch,
                                                     const SWHelper::SWTextureInfo* tex,
                                                     SWHelper::SWDiffuse& diffuse);

} // namespace Talvo
