// The rotated, bilinear software blit of MemoryImage (BltF draws through it).
#include "talvoappframework/graphics/MemoryImage.h"

#include "talvoappframework/core/Color.h"
#include "talvoappframework/graphics/DrawHelpers.h"
#include "talvoappframework/app/TalvoAppBase.h"

#include <algorithm>
#include <cmath>

namespace Talvo {

namespace {

using namespace DrawHelpers;

struct RotatedPixelParams {
    int                  mDu;
    int                  mDv;
    uint32_t             mColorAlpha;
    uint32_t             mCr, mCg, mCb;   // colour + 1, for the normal modulated blend
    uint32_t             mMr, mMg, mMb;   // colour × alpha / 255, for the additive one
    const unsigned char* mClamp;
};

// One row of destination pixels from column left to right inclusive; u and v
// are already at column left and every sample stays inside the source
// rectangle (the span limits saw to that).
template <bool Additive, bool Modulated, typename Texels>
void RotatedSpan(uint32_t* d, int count, int u, int v, const Texels& src, const RotatedPixelParams& p)
{
    for (int i = 0; i < count; ++i, u += p.mDu, v += p.mDv) {
        auto [p00, p10, p01, p11, a00, a10, a01, a11] = SampleBilinear(src, u, v);
        if constexpr (!Additive && Modulated) {
            a00 = (a00 * p.mColorAlpha) >> 8;
            a10 = (a10 * p.mColorAlpha) >> 8;
            a01 = (a01 * p.mColorAlpha) >> 8;
            a11 = (a11 * p.mColorAlpha) >> 8;
        }
        const uint32_t A = a00 + a10 + a01 + a11;
        if (A == 0)
            continue;
        const uint32_t SR = (p00 & 0xFF0000) * a00 + (p10 & 0xFF0000) * a10 + (p01 & 0xFF0000) * a01 +
                            (p11 & 0xFF0000) * a11;
        const uint32_t SG =
            (p00 & 0xFF00) * a00 + (p10 & 0xFF00) * a10 + (p01 & 0xFF00) * a01 + (p11 & 0xFF00) * a11;
        const uint32_t SB = (p00 & 0xFF) * a00 + (p10 & 0xFF) * a10 + (p01 & 0xFF) * a01 + (p11 & 0xFF) * a11;
        const uint32_t dw = d[i];

        if constexpr (Additive) {
            const unsigned char* t = p.mClamp;
            uint32_t r, g, b;
            if constexpr (Modulated) {
                r = t[(((SR >> 24) * p.mMr) >> 8) + ((dw >> 16) & 0xFF)];
                g = t[((SG * p.mMg) >> 24) + ((dw >> 8) & 0xFF)];
                b = t[((SB * p.mMb) >> 16) + (dw & 0xFF)];
            } else {
                r = t[(SR >> 24) + ((dw >> 16) & 0xFF)];
                g = t[(SG >> 16) + ((dw >> 8) & 0xFF)];
                b = t[(SB >> 8) + (dw & 0xFF)];
            }
            d[i] = (dw & 0xFF000000) | (r << 16) | (g << 8) | b;
        } else {
            // R, G, B: premultiplied sums one byte above their final place.
            uint32_t R, G, B;
            if constexpr (Modulated) {
                R = ((SR >> 8) * p.mCr) & 0xFF000000;
                G = ((SG & 0xFF0000) * p.mCg) & 0xFF000000;
                B = ((SB & 0xFF00) * p.mCb) & 0xFF0000;
                if (A > 250) {
                    d[i] = 0xFF000000 | (R >> 8) | (G >> 16) | (B >> 16);
                    continue;
                }
                G >>= 8;
                B >>= 8;
            } else {
                R = SR & 0xFF000000;
                G = SG & 0xFF0000;
                B = SB & 0xFF00;
                if (A > 250) {
                    d[i] = 0xFF000000 | (R >> 8) | (G >> 8) | (B >> 8);
                    continue;
                }
            }
            const uint32_t da = dw >> 24;
            const uint32_t dR = (((dw & 0xFF0000) * da) >> 8) & 0xFF0000;
            const uint32_t dG = (((dw & 0xFF00) * da) >> 8) & 0xFF00;
            const uint32_t dB = (((dw & 0xFF) * da) >> 8) & 0xFF;
            const uint32_t oa = 256 - (((256 - A) * (256 - da)) >> 8);
            d[i] = ((oa - 1) << 24) | ((((256 - A) * dR + R) / oa) & 0xFF0000) |
                   ((((256 - A) * dG + G) / oa) & 0xFF00) | ((((256 - A) * dB + B) / oa) & 0xFF);
        }
    }
}

using SpanFn = void (*)(uint32_t*, int, int, int, const void*, const RotatedPixelParams&);

template <bool Additive, bool Modulated, typename Texels>
void RotatedSpanErased(uint32_t* d, int count, int u, int v, const void* src, const RotatedPixelParams& p)
{
    RotatedSpan<Additive, Modulated>(d, count, u, v, *static_cast<const Texels*>(src), p);
}

template <typename Texels>
SpanFn PickSpan(bool additive, bool modulated)
{
    if (additive)
        return modulated ? &RotatedSpanErased<true, true, Texels> : &RotatedSpanErased<true, false, Texels>;
    return modulated ? &RotatedSpanErased<false, true, Texels> : &RotatedSpanErased<false, false, Texels>;
}

} // namespace

bool MemoryImage::BltRotatedClipHelper(float& x, float& y, const TRect<int>& srcRect, const TRect<int>& clipRect,
                                       double rot, TRect<double>& destRect, float rotCenterX, float rotCenterY)
{
    const float c = std::cos(static_cast<float>(rot));
    const float s = std::sin(static_cast<float>(rot));
    const float w = static_cast<float>(srcRect.mWidth);
    const float h = static_cast<float>(srcRect.mHeight);
    const float corners[4][2] = {{0.0f, 0.0f}, {w, 0.0f}, {w, h}, {0.0f, h}};
    float minX = 10000000.0f, minY = 10000000.0f;
    float maxX = -10000000.0f, maxY = -10000000.0f;
    for (const auto& corner : corners) {
        const float dx = corner[0] - rotCenterX;
        const float dy = corner[1] - rotCenterY;
        const float px = x + ((dx * c + rotCenterX) + dy * s);
        const float py = y + ((dy * c + rotCenterY) - dx * s);
        if (px < minX)
            minX = px;
        if (px > maxX)
            maxX = px;
        if (py < minY)
            minY = py;
        if (py > maxY)
            maxY = py;
    }
    const TRect<double> box(minX, minY, static_cast<float>(maxX - minX), static_cast<float>(maxY - minY));
    const TRect<double> clip(clipRect.mX, clipRect.mY, clipRect.mWidth, clipRect.mHeight);
    const TRect<double> result = box.Intersection(clip);
    if (result.mWidth <= 0 || result.mHeight <= 0)
        return false;
    destRect = result;
    return true;
}

void MemoryImage::BltRotated(Image* image, float x, float y, const TRect<int>& srcRect,
                             const TRect<int>& clipRect, const Color& color, int drawMode, double rot,
                             float rotCenterX, float rotCenterY)
{
    image->mDrawn = true;
    TRect<double> destRect;
    if (!BltRotatedClipHelper(x, y, srcRect, clipRect, rot, destRect, rotCenterX, rotCenterY))
        return;
    MemoryImage* src = dynamic_cast<MemoryImage*>(image);
    if (src == nullptr)
        return;

    const ptrdiff_t first = static_cast<ptrdiff_t>(srcRect.mY) * src->mWidth + srcRect.mX;
    DirectTexels direct{};
    PaletteTexels palette{};
    const void* texels;
    SpanFn span;
    const bool additive = drawMode != 0;
    const bool modulated = !(color == Color::White);
    // Destination first: drawing an image onto itself expands its palette.
    uint32_t* destBits = GetBits();
    if (src->mColorTable != nullptr) {
        palette = PaletteTexels{src->mColorIndices + first, src->mColorTable, src->mWidth};
        texels = &palette;
        span = PickSpan<PaletteTexels>(additive, modulated);
    } else {
        direct = DirectTexels{src->GetBits() + first, src->mWidth};
        texels = &direct;
        span = PickSpan<DirectTexels>(additive, modulated);
    }

    const double cosA = std::cos(rot);
    const double sinA = std::sin(rot);
    RotatedPixelParams params{};
    params.mDu = static_cast<int>(65536.0 * cosA);
    params.mDv = static_cast<int>(65536.0 * sinA);
    params.mColorAlpha = static_cast<uint32_t>(color.mAlpha);
    params.mCr = static_cast<uint32_t>(color.mRed) + 1;
    params.mCg = static_cast<uint32_t>(color.mGreen) + 1;
    params.mCb = static_cast<uint32_t>(color.mBlue) + 1;
    params.mMr = static_cast<uint32_t>(color.mRed * color.mAlpha / 255);
    params.mMg = static_cast<uint32_t>(color.mGreen * color.mAlpha / 255);
    params.mMb = static_cast<uint32_t>(color.mBlue * color.mAlpha / 255);
    params.mClamp = mApp->mAddClampTable;

    const int W = srcRect.mWidth;
    const int H = srcRect.mHeight;
    const int destX = static_cast<int>(destRect.mX);
    const int destY = static_cast<int>(destRect.mY);
    for (int r = 0; r < destRect.mHeight; ++r) {
        const int X0 = destX;
        const int Y = destY + r;
        const float fx = (static_cast<float>(X0) - rotCenterX) - x;
        const float fy = (static_cast<float>(Y) - rotCenterY) - y;
        const int u = SaturatedInt(65536.0 * (fx * cosA - fy * sinA + rotCenterX));
        const int v = SaturatedInt(65536.0 * (fy * cosA + fx * sinA + rotCenterY));
        int left = 0;
        int right = static_cast<int>(destRect.mWidth - 1.0);
        // The u rules, then the v rules. For decreasing u the far end keeps
        // 0x7FFF of margin; for decreasing v it keeps none.
        if (!LimitRotatedRow(u, params.mDu, W, 0x7FFF, left, right))
            continue;
        if (!LimitRotatedRow(v, params.mDv, H, 0, left, right))
            continue;
        if (left > right)
            continue;
        const int u0 = ClampToInt(u + static_cast<int64_t>(left) * params.mDu);
        const int v0 = ClampToInt(v + static_cast<int64_t>(left) * params.mDv);
        uint32_t* d = destBits + static_cast<ptrdiff_t>(Y) * mWidth + X0 + left;
        span(d, right - left + 1, u0, v0, texels, params);
    }
    BitsChanged();
}

} // namespace Talvo
