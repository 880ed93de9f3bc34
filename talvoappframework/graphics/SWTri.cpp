/*
 * Turns the features of a draw (texture, texture alpha, vertex colours, global colour, blend,
 * pixel format) into a seven-bit index and runs the filler stored under it. Two tables hold
 * registered fillers, one for single triangles and one for four-corner strips. Where a 32-bit
 * combination has none, a template instantiated for each of its 64 indices steps in, handing a
 * span object to the rasteriser, which supplies the spans to draw. The tables are consulted on
 * every draw, so a registration takes effect from the next one; a combination's triangle filler
 * must be registered before its strip filler.
 */
#include "talvoappframework/graphics/SWTri.h"

#include "talvoappframework/graphics/PixelRows.h"
#include "talvoappframework/graphics/SWTriRaster.h"
#include "talvoappframework/graphics/SWTriSpans.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

namespace Talvo {

SWHelper::DrawTriFunc gDrawTriFunc[128] = {};

namespace {

// Strip fillers by the same index; empty where the triangles serve.
SWHelper::DrawTriFunc gDrawStripFunc[128] = {};

using namespace SWHelper;
using namespace SWHelper::Raster;

// One span of the general filler of a combination. It follows the standard
// fillers' arithmetic step by step, so for their combinations it gives the
// same pixels; vertex colours scale like the global colour.
template <bool kTex, bool kTAlpha, bool kMod, bool kGlob, bool kBlend, Dest kDest>
struct GeneralSpan {
    // Textured spans without vertex colours onto 32-bit pixels have vector
    // loops, picked once per triangle.
    static constexpr bool kVectorLoops = kTex && !kMod && (kDest == Dest::k8888 || kDest == Dest::k0888);

    // The texture is dereferenced only in textured combinations, so untextured ones may pass null;
    // GeneralFiller has turned away a null texture before it gets here.
    GeneralSpan(const SWTextureInfo* tex, const SWDiffuse* diffuse) : mTex(tex), mDiffuse(diffuse)
    {
        if constexpr (kVectorLoops) {
            // With gReferenceBlitters set, mVector stays null and the one-pixel loop draws the
            // whole span.
            if (!gReferenceBlitters) {
                const auto pick = kBlend ? &PickBilinearSpan : &PickNearestSpan;
                mVector = pick(*mTex, kGlob ? mDiffuse : nullptr, kTAlpha, kDest == Dest::k0888);
            }
        }
    }

    // start and step hold u and v first, then alpha, red, green and blue when vertex colours are
    // on, all 16.16. row is the beginning of the destination row, not of the span, since x indexes
    // it.
    void operator()(uint8_t* row, int x, int count, const int32_t* start, const int32_t* step) const
    {
        // Unsigned, so that stepping past 32 bits wraps instead of being signed overflow.
        uint32_t u = static_cast<uint32_t>(start[0]);
        uint32_t v = static_cast<uint32_t>(start[1]);
        int32_t  colour[4] = {};
        if constexpr (kMod)
            std::copy(start + 2, start + 6, colour);
        int i = 0;
        if constexpr (kVectorLoops) {
            // The nearest loops leave the shortest spans: no call for them.
            if (mVector != nullptr && (kBlend || count >= kShortestNearestRun)) {
                // The loop returns how many pixels it finished, which may be fewer than count. If
                // it did 8 of 10, x, u and v move on 8 steps and the loop below draws the last 2.
                // Vertex colours need no such catching up, as vector loops exclude them.
                i = mVector(*mTex, kGlob ? mDiffuse : nullptr, reinterpret_cast<uint32_t*>(row) + x, count, u, v,
                            step[0], step[1]);
                x += i;
                u += static_cast<uint32_t>(i) * static_cast<uint32_t>(step[0]);
                v += static_cast<uint32_t>(i) * static_cast<uint32_t>(step[1]);
            }
        }
        for (; i < count; ++i, ++x) {
            uint32_t t = 0xFFFFFFFFu;
            // Stays 255 when the texture's alpha isn't used, so only the global and vertex alphas
            // can lower it.
            uint32_t ta = 255;
            bool     skip = false;
            if constexpr (kTex) {
                // Past the texture there is nothing to draw, alpha or not.
                if constexpr (kBlend)
                    t = BilinearTexel(*mTex, static_cast<int32_t>(u), static_cast<int32_t>(v));
                else
                    skip = !NearestTexelInside(*mTex, u, v, t);
                if constexpr (kTAlpha) {
                    // The cut is made on the texel's own alpha, before any scaling: 8 is dropped
                    // and 9 is drawn, however faint the colours below make it.
                    ta = t >> 24;
                    skip = skip || ta <= 8;
                }
            }
            if (!skip) {
                t &= 0xFFFFFF;
                if constexpr (kGlob) {
                    // Scaling by >> 8 loses a little even at full strength: 255 × 255 >> 8 is 254,
                    // and a full vertex alpha after that gives 253.
                    ta = (static_cast<uint32_t>(mDiffuse->mA) * ta) >> 8;
                    t = Modulate(t, static_cast<uint32_t>(mDiffuse->mR), static_cast<uint32_t>(mDiffuse->mG),
                                 static_cast<uint32_t>(mDiffuse->mB));
                }
                if constexpr (kMod) {
                    // A stepped colour can leave its range, so it is clamped after dropping the
                    // fraction: 0x01000000 would be 256 and becomes 255, a negative one 0.
                    const auto c = [&](int k) { return static_cast<uint32_t>(std::clamp(colour[k] >> 16, 0, 255)); };
                    ta = (c(0) * ta) >> 8;
                    t = Modulate(t, c(1), c(2), c(3));
                }
                PutPixel<kDest>(row, x, t, ta);
            }
            // Skipped pixels step too, or the rest of the span would sample the wrong place.
            if constexpr (kTex) {
                u += static_cast<uint32_t>(step[0]);
                v += static_cast<uint32_t>(step[1]);
            }
            if constexpr (kMod)
                for (int k = 0; k < 4; ++k)
                    colour[k] = Wrap(int64_t{colour[k]} + step[2 + k]);
        }
    }

    const SWTextureInfo* mTex;
    const SWDiffuse*     mDiffuse;
    SpanFn               mVector = nullptr;
};

// Unpacks the bits that DrawTriIndex packs, so the two layouts must change together. As the index
// is a template argument, unused features cost nothing per pixel.
template <int kIndex, bool kStrip = false>
void GeneralFiller(SWVertex* verts, void* bits, unsigned int pitch, const SWTextureInfo* tex, SWDiffuse& diffuse)
{
    constexpr bool kBlend = (kIndex & 1) != 0;
    constexpr bool kGlob = (kIndex & 2) != 0;
    constexpr bool kMod = (kIndex & 4) != 0;
    constexpr bool kTAlpha = (kIndex & 8) != 0;
    constexpr bool kTex = (kIndex & 16) != 0;
    constexpr Dest kDest = (kIndex & 32) != 0 ? Dest::k0888 : Dest::k8888;
    if (kTex && (tex == nullptr || tex->mTexBits == nullptr))
        return;
    GeneralSpan<kTex, kTAlpha, kMod, kGlob, kBlend, kDest> span(tex, &diffuse);
    // The number of values interpolated along the triangle: u and v, plus four colours when vertex
    // colours are on, which is what GeneralSpan reads from start and step.
    if constexpr (kStrip)
        RasteriseStrip<kMod ? 6 : 2>(verts, static_cast<uint8_t*>(bits), pitch, span);
    else
        Rasterise<kMod ? 6 : 2>(verts, static_cast<uint8_t*>(bits), pitch, span);
}

// The indices expand in ascending order, so entry i is the filler compiled for index i.
template <bool kStrip, size_t... kIndex>
constexpr std::array<DrawTriFunc, sizeof...(kIndex)> MakeGeneralFillers(std::index_sequence<kIndex...>)
{
    return {&GeneralFiller<static_cast<int>(kIndex), kStrip>...};
}

// 64 entries cover the indices without bit 6, the two 32-bit formats.
constexpr std::array<DrawTriFunc, 64> kGeneralFillers = MakeGeneralFillers<false>(std::make_index_sequence<64>());
constexpr std::array<DrawTriFunc, 64> kGeneralStripFillers = MakeGeneralFillers<true>(std::make_index_sequence<64>());

} // namespace

// Textured with texture alpha and global colour, unblended, is 2 + 8 + 16 = 26 in 0x8888, 58 in
// 0x888, 90 in 0x565 and 122 in 0x555.
int SWHelper::DrawTriIndex(bool textured, bool talpha, bool mod, bool glob, int pixelFormat, bool blend)
{
    int index = (blend ? 1 : 0) | (glob ? 2 : 0) | (mod ? 4 : 0) | (talpha ? 8 : 0) | (textured ? 16 : 0);
    switch (pixelFormat) {
    case 0x888: index |= 32; break;
    case 0x565: index |= 64; break;
    case 0x555: index |= 96; break;
    default: break;
    }
    return index;
}

void SWHelper::SWDrawTriangle(bool textured, bool talpha, bool mod, bool glob, SWVertex* verts, unsigned int* bits,
                              unsigned int pitch, const SWTextureInfo* tex, SWDiffuse& diffuse, int pixelFormat,
                              bool blend)
{
    const int index = DrawTriIndex(textured, talpha, mod, glob, pixelFormat, blend);
    DrawTriFunc filler = gDrawTriFunc[index];
    if (filler == nullptr)
        filler = SWTri_GetGeneralFiller(index);
    if (filler != nullptr)
        filler(verts, bits, pitch, tex, diffuse);
}

void SWHelper::SWDrawStrip(bool textured, bool talpha, bool mod, bool glob, SWVertex* strip, unsigned int* bits,
                           unsigned int pitch, const SWTextureInfo* tex, SWDiffuse& diffuse, int pixelFormat,
                           bool blend)
{
    const int index = DrawTriIndex(textured, talpha, mod, glob, pixelFormat, blend);
    DrawTriFunc filler = gDrawStripFunc[index];
    // A registered triangle filler rules out the general strip filler, which would otherwise
    // bypass it and draw strips differently from triangles.
    if (filler == nullptr && gDrawTriFunc[index] == nullptr && index < static_cast<int>(kGeneralStripFillers.size()))
        filler = kGeneralStripFillers[static_cast<size_t>(index)];
    if (filler != nullptr) {
        filler(strip, bits, pitch, tex, diffuse);
        return;
    }
    // Fillers get mutable vertices, so each triangle has its own copy of the two shared corners.
    // The order b d c makes both triangles turn the same way.
    SWVertex first[3] = {strip[0], strip[1], strip[2]};
    SWVertex second[3] = {strip[1], strip[3], strip[2]};
    SWDrawTriangle(textured, talpha, mod, glob, first, bits, pitch, tex, diffuse, pixelFormat, blend);
    SWDrawTriangle(textured, talpha, mod, glob, second, bits, pitch, tex, diffuse, pixelFormat, blend);
}

void SWTri_AddDrawTriFunc(bool textured, bool talpha, bool mod, bool glob, int pixelFormat, bool blend,
                          SWHelper::DrawTriFunc filler)
{
    const int index = SWHelper::DrawTriIndex(textured, talpha, mod, glob, pixelFormat, blend);
    // A null filler empties the slot, which gives a 32-bit combination back to the general filler.
    gDrawTriFunc[index] = filler;
    // Its strips are drawn as its triangles until a strip filler comes too.
    gDrawStripFunc[index] = nullptr;
}

void SWTri_AddDrawStripFunc(bool textured, bool talpha, bool mod, bool glob, int pixelFormat, bool blend,
                            SWHelper::DrawTriFunc filler)
{
    gDrawStripFunc[SWHelper::DrawTriIndex(textured, talpha, mod, glob, pixelFormat, blend)] = filler;
}

SWHelper::DrawTriFunc SWTri_GetGeneralFiller(int index)
{
    return index >= 0 && index < static_cast<int>(kGeneralFillers.size()) ? kGeneralFillers[static_cast<size_t>(index)]
                                                                           : nullptr;
}

} // namespace Talvo
