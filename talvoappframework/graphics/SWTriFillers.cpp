// The four fillers the system registers: textured with texture alpha and a
// global colour, nearest texel, no vertex colours, one per pixel format.
#include "talvoappframework/graphics/SWTri.h"

#include "talvoappframework/graphics/PixelRows.h"
#include "talvoappframework/graphics/SWTriRaster.h"
#include "talvoappframework/graphics/SWTriSpans.h"

namespace Talvo {

namespace {

using namespace SWHelper;
using namespace SWHelper::Raster;

// Rasterise and RasteriseStrip call this once per row span. It borrows the texture and colour
// pointers, so both must outlive the walk.
template <Dest kDest>
struct StandardSpan {
    // 32-bit pixels have vector loops, picked once per triangle.
    static constexpr bool kVectorLoops = kDest == Dest::k8888 || kDest == Dest::k0888;

    StandardSpan(const SWTextureInfo* tex, const SWDiffuse* diffuse) : mTex(tex), mDiffuse(diffuse)
    {
        // mVector stays null for 16-bit formats, under gReferenceBlitters, or when the picker
        // refuses, for instance for a colour component outside 0..255. The one-pixel loop then
        // draws the whole span.
        if (kVectorLoops && !gReferenceBlitters)
            mVector = PickNearestSpan(*mTex, mDiffuse, true, kDest == Dest::k0888);
    }

    void operator()(uint8_t* row, int x, int count, const int32_t* start, const int32_t* step) const
    {
        // 16.16 coordinates are stepped unsigned so that overflow wraps with a defined result. A u
        // of -1.0 becomes 0xFFFF0000, column 65535, which on row 0 of a smaller texture lies past
        // the end and reads as transparent.
        uint32_t u = static_cast<uint32_t>(start[0]);
        uint32_t v = static_cast<uint32_t>(start[1]);
        const uint32_t du = static_cast<uint32_t>(step[0]);
        const uint32_t dv = static_cast<uint32_t>(step[1]);
        const SWDiffuse& c = *mDiffuse;
        int i = 0;
        if (mVector != nullptr && count >= kShortestNearestRun) {
            // The return value is taken as the number of pixels already handled. Column and
            // coordinates move on by it, and the loop below finishes the rest from there.
            i = mVector(*mTex, mDiffuse, reinterpret_cast<uint32_t*>(row) + x, count, u, v, step[0], step[1]);
            x += i;
            u += static_cast<uint32_t>(i) * du;
            v += static_cast<uint32_t>(i) * dv;
        }
        for (; i < count; ++i, ++x, u += du, v += dv) {
            uint32_t t = NearestTexel(*mTex, u, v);
            uint32_t ta = t >> 24;
            // Tested before the colour's alpha applies.
            if (ta <= 8)
                continue;
            // Dividing by 256 makes 255 × 255 come out as 254, still above the 239 at which
            // PutPixel writes without blending. An opaque texel is written solid from mA 241 up
            // (240); mA 240 gives 239 and blends.
            ta = (static_cast<uint32_t>(c.mA) * ta) >> 8;
            // Modulate drops the alpha byte, so ta has to be taken from t beforehand.
            t = Modulate(t, static_cast<uint32_t>(c.mR), static_cast<uint32_t>(c.mG), static_cast<uint32_t>(c.mB));
            PutPixel<kDest>(row, x, t, ta);
        }
    }

    const SWTextureInfo* mTex;
    const SWDiffuse*     mDiffuse;
    SpanFn               mVector = nullptr;
};

template <Dest kDest, bool kStrip = false>
void StandardFiller(SWVertex* verts, void* bits, unsigned int pitch, const SWTextureInfo* tex, SWDiffuse& diffuse)
{
    // Must precede the span, whose constructor may dereference tex.
    if (tex == nullptr || tex->mTexBits == nullptr)
        return;
    StandardSpan<kDest> span(tex, &diffuse);
    // Two attributes means only u and v are interpolated; corner colours are never read. verts
    // holds four corners for a strip, three otherwise.
    if constexpr (kStrip)
        RasteriseStrip<2>(verts, static_cast<uint8_t*>(bits), pitch, span);
    else
        Rasterise<2>(verts, static_cast<uint8_t*>(bits), pitch, span);
}

} // namespace

void DrawTriangle_8888_TEX1_TALPHA1_MOD0_GLOB1_BLEND0(SWVertex* verts, void* bits, unsigned int pitch,
                                                     const SWTextureInfo* tex, SWDiffuse& diffuse)
{
    StandardFiller<Dest::k8888>(verts, bits, pitch, tex, diffuse);
}

// Destination alpha is not read here, and written pixels get alpha 255.
void DrawTriangle_0888_TEX1_TALPHA1_MOD0_GLOB1_BLEND0(SWVertex* verts, void* bits, unsigned int pitch,
                                                     const SWTextureInfo* tex, SWDiffuse& diffuse)
{
    StandardFiller<Dest::k0888>(verts, bits, pitch, tex, diffuse);
}

void DrawTriangle_0565_TEX1_TALPHA1_MOD0_GLOB1_BLEND0(SWVertex* verts, void* bits, unsigned int pitch,
                                                     const SWTextureInfo* tex, SWDiffuse& diffuse)
{
    StandardFiller<Dest::k0565>(verts, bits, pitch, tex, diffuse);
}

void DrawTriangle_0555_TEX1_TALPHA1_MOD0_GLOB1_BLEND0(SWVertex* verts, void* bits, unsigned int pitch,
                                                     const SWTextureInfo* tex, SWDiffuse& diffuse)
{
    StandardFiller<Dest::k0555>(verts, bits, pitch, tex, diffuse);
}

void SWTri_RegisterStandardFillers()
{
    // Each format key must match the function's Dest, which fixes the pixel size written: 32 bits
    // for 0x8888 and 0x888, 16 for the others.
    SWTri_AddDrawTriFunc(true, true, false, true, 0x8888, false, DrawTriangle_8888_TEX1_TALPHA1_MOD0_GLOB1_BLEND0);
    SWTri_AddDrawTriFunc(true, true, false, true, 0x888, false, DrawTriangle_0888_TEX1_TALPHA1_MOD0_GLOB1_BLEND0);
    SWTri_AddDrawTriFunc(true, true, false, true, 0x565, false, DrawTriangle_0565_TEX1_TALPHA1_MOD0_GLOB1_BLEND0);
    SWTri_AddDrawTriFunc(true, true, false, true, 0x555, false, DrawTriangle_0555_TEX1_TALPHA1_MOD0_GLOB1_BLEND0);
    // Strip versions share the triangle keys but draw both triangles in one call.
    SWTri_AddDrawStripFunc(true, true, false, true, 0x8888, false, &StandardFiller<Dest::k8888, true>);
    SWTri_AddDrawStripFunc(true, true, false, true, 0x888, false, &StandardFiller<Dest::k0888, true>);
    SWTri_AddDrawStripFunc(true, true, false, true, 0x565, false, &StandardFiller<Dest::k0565, true>);
    SWTri_AddDrawStripFunc(true, true, false, true, 0x555, false, &StandardFiller<Dest::k0555, true>);
}

} // namespace Talvo
