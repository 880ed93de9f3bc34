// The packed and vector blit loops against the plain per-pixel loops they
// replace: the same draws through both must give the same pixels, bit for
// bit, over every alpha pair and over random images, colours and scales.
#include "talvoappframework/core/Color.h"
#include "talvoappframework/display/DDInterface.h"
#include "talvoappframework/graphics/DDImage.h"
#include "talvoappframework/graphics/MemoryImage.h"
#include "talvoappframework/graphics/PixelRows.h"
#include "talvoappframework/platform/DIRECTDRAW2.h"
#include "tests/support/DrawTestApp.h"
#include "tests/talvoappframework/graphics/VectorSetTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Talvo::Color;
using Talvo::MemoryImage;
using Talvo::TRect;

struct ReferenceLoops {
    explicit ReferenceLoops(bool on) { Talvo::gReferenceBlitters = on; }
    ~ReferenceLoops() { Talvo::gReferenceBlitters = false; }
};

std::unique_ptr<MemoryImage> Image(const std::vector<uint32_t>& pixels, int width, int height)
{
    auto image = std::make_unique<MemoryImage>();
    TalvoTest::SetPixels(*image, pixels, width, height);
    return image;
}

// Draws onto two copies of the destination, once through each form, and
// returns the index of the first pixel that differs, or -1.
long FirstDifference(const std::vector<uint32_t>& destPixels, int width, int height, bool hasAlpha,
                     const std::function<void(MemoryImage&)>& draw, uint32_t* reference, uint32_t* fast)
{
    std::vector<uint32_t> out[2];
    for (int pass = 0; pass < 2; ++pass) {
        auto dest = Image(destPixels, width, height);
        dest->mHasAlpha = hasAlpha;
        dest->mHasTrans = hasAlpha;
        {
            const ReferenceLoops loops(pass == 0);
            draw(*dest);
        }
        const uint32_t* bits = dest->GetBits();
        out[pass].assign(bits, bits + static_cast<size_t>(width) * height);
    }
    for (size_t i = 0; i < out[0].size(); ++i) {
        if (out[0][i] != out[1][i]) {
            *reference = out[0][i];
            *fast = out[1][i];
            return static_cast<long>(i);
        }
    }
    return -1;
}

#define EXPECT_SAME_PIXELS(destPixels, width, height, hasAlpha, draw, what)                                 \
    do {                                                                                                    \
        uint32_t ref = 0, fast = 0;                                                                         \
        const long at = FirstDifference(destPixels, width, height, hasAlpha, draw, &ref, &fast);            \
        EXPECT_EQ(at, -1) << (what) << ": pixel " << at << " reference " << std::hex << ref << " fast " << fast; \
    } while (0)

// Source alpha runs along x, destination alpha along y: every pair once.
std::vector<uint32_t> AlphaRamp(bool alongX, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<uint32_t> pixels(256 * 256);
    for (uint32_t y = 0; y < 256; ++y)
        for (uint32_t x = 0; x < 256; ++x)
            pixels[y * 256 + x] = ((alongX ? x : y) << 24) | (rng() & 0x00FFFFFF);
    return pixels;
}

// Sprite-like pixels of few enough colours to take a palette.
std::vector<uint32_t> FewColours(int width, int height, uint32_t seed)
{
    std::vector<uint32_t> pixels = TalvoTest::SpritePixels(width, height, seed);
    for (uint32_t& p : pixels) {
        const uint32_t a = p >> 24;
        p = ((a >= 0xF0 ? 0xFFu : a & 0xC0u) << 24) | (p & 0x00C0C080u);
    }
    return pixels;
}

// What may happen to a source between two of its draws. The fast loops
// keep copies derived from a source's pixels; after each change they must
// draw the new pixels, as the reference loops (which keep none) do.
struct SourceChange {
    const char*                       mName;
    std::function<void(MemoryImage&)> mChange;
};

const std::vector<SourceChange>& SourceChanges()
{
    static const std::vector<SourceChange> changes = {
        {"bits written", [](MemoryImage& s) {
             uint32_t* bits = s.GetBits();
             for (int i = 0; i < s.mWidth * s.mHeight; i += 3)
                 bits[i] = 0xC0FFFFFFu - static_cast<uint32_t>(i);
             s.BitsChanged();
         }},
        {"new bits", [](MemoryImage& s) {
             TalvoTest::SetPixels(s, FewColours(s.mWidth, s.mHeight, 99), s.mWidth, s.mHeight);
         }},
        {"new bits of another size", [](MemoryImage& s) {
             TalvoTest::SetPixels(s, TalvoTest::NoisePixels(s.mWidth + 3, s.mHeight + 1, 98), s.mWidth + 3,
                                  s.mHeight + 1);
         }},
        {"cleared", [](MemoryImage& s) { s.Clear(); }},
        {"part cleared", [](MemoryImage& s) { s.ClearRect(TRect<int>(2, 1, s.mWidth - 4, s.mHeight - 2)); }},
        {"filled", [](MemoryImage& s) { s.FillRect(TRect<int>(0, 0, s.mWidth, 5), Color(250, 20, 90, 160), 0); }},
        {"drawn on", [](MemoryImage& s) {
             auto other = std::make_unique<MemoryImage>();
             TalvoTest::SetPixels(*other, TalvoTest::NoisePixels(9, 7, 97), 9, 7);
             s.Blt(other.get(), 3, 2, TRect<int>(0, 0, 9, 7), Color::White, 0);
         }},
        {"made anew", [](MemoryImage& s) {
             s.Create(s.mWidth, s.mHeight);
             s.FillRect(TRect<int>(1, 1, 6, 6), Color(10, 200, 30, 90), 0);
         }},
        {"palettised", [](MemoryImage& s) { s.Palletize(); }},
        {"palettised, new bits, palettised", [](MemoryImage& s) {
             s.Palletize();
             TalvoTest::SetPixels(s, FewColours(s.mWidth, s.mHeight, 96), s.mWidth, s.mHeight);
             s.Palletize();
         }},
        {"palette expanded and written", [](MemoryImage& s) {
             s.Palletize();
             s.GetBits()[5] = 0x80FF00FFu;
             s.BitsChanged();
         }},
    };
    return changes;
}

// Each test runs once per vector set (VectorSetTest), the fast pass limited
// to that set.
class FastBlitTest : public TalvoTest::VectorSetTest {
protected:
    TalvoTest::DrawTestApp mApp;
};

TEST_P(FastBlitTest, EveryAlphaPairBlendsAsTheReference)
{
    const std::vector<uint32_t> src = AlphaRamp(true, 1);
    const std::vector<uint32_t> dest = AlphaRamp(false, 2);
    auto source = Image(src, 256, 256);
    const TRect<int> all(0, 0, 256, 256);
    const Color tints[] = {Color::White, Color(90, 90, 90, 200), Color(40, 220, 7, 131), Color(255, 255, 255, 0)};
    for (const Color& tint : tints) {
        for (int mode = 0; mode < 2; ++mode) {
            for (bool hasAlpha : {false, true}) {
                source->mHasAlpha = hasAlpha;  // the additive blit reads the flag as it stands
                EXPECT_SAME_PIXELS(dest, 256, 256, hasAlpha,
                                   [&](MemoryImage& d) { d.Blt(source.get(), 0, 0, all, tint, mode); },
                                   "blit mode " + std::to_string(mode) + " alpha " + std::to_string(tint.mAlpha) +
                                       (hasAlpha ? " over alpha" : " over opaque"));
            }
        }
    }
}

// Rows of 12 leave the widest loops nothing: 8 pixels go to the next and
// 4 to the narrowest, so each vector width meets every alpha pair.
TEST_P(FastBlitTest, EveryAlphaPairBlendsAsTheReferenceInRowsTooShortForTheWidestLoop)
{
    constexpr int kWidth = 12;
    constexpr int kHeight = (65536 + kWidth - 1) / kWidth;
    std::mt19937 rng(7);
    std::vector<uint32_t> src(static_cast<size_t>(kWidth) * kHeight);
    std::vector<uint32_t> dest(src.size());
    for (size_t i = 0; i < src.size(); ++i) {
        src[i] = ((i & 0xFFu) << 24) | (rng() & 0x00FFFFFFu);
        dest[i] = (((i >> 8) & 0xFFu) << 24) | (rng() & 0x00FFFFFFu);
    }
    auto source = Image(src, kWidth, kHeight);
    const TRect<int> all(0, 0, kWidth, kHeight);
    for (bool hasAlpha : {false, true}) {
        EXPECT_SAME_PIXELS(dest, kWidth, kHeight, hasAlpha,
                           [&](MemoryImage& d) { d.Blt(source.get(), 0, 0, all, Color::White, 0); },
                           hasAlpha ? "over alpha" : "over opaque");
    }
}

TEST_P(FastBlitTest, EveryAlphaPairStretchesAsTheReference)
{
    const std::vector<uint32_t> src = AlphaRamp(true, 4);
    const std::vector<uint32_t> dest = AlphaRamp(false, 5);
    auto source = Image(src, 256, 256);
    // The same size resamples every pixel to itself: each source alpha
    // meets each destination alpha.
    const TRect<int> all(0, 0, 256, 256);
    for (bool fastStretch : {true, false}) {
        EXPECT_SAME_PIXELS(dest, 256, 256, true,
                           [&](MemoryImage& d) {
                               d.StretchBlt(source.get(), all, all, all, Color::White, 0, fastStretch);
                           },
                           fastStretch ? "nearest" : "filtered");
    }
}

// A sprite's clear margin and opaque body give whole groups of sums with
// an alpha of 0 or of 255, which the vectors take apart from the rest.
TEST_P(FastBlitTest, FilteredStretchOfASpritesClearAndOpaqueRunsMatchesTheReference)
{
    const std::vector<uint32_t> src = TalvoTest::SpritePixels(64, 48, 9);
    auto source = Image(src, 64, 48);
    const std::vector<uint32_t> dest = AlphaRamp(false, 6);
    const TRect<int> all(0, 0, 256, 256);
    const struct {
        const char* what;
        TRect<int>  target;
    } kTargets[] = {{"enlarged", TRect<int>(3, 5, 200, 150)},
                    {"same size", TRect<int>(10, 7, 64, 48)},
                    {"reduced", TRect<int>(0, 0, 37, 29)}};
    for (const auto& t : kTargets) {
        EXPECT_SAME_PIXELS(dest, 256, 256, true,
                           [&](MemoryImage& d) {
                               d.StretchBlt(source.get(), t.target, TRect<int>(0, 0, 64, 48), all, Color::White, 0,
                                            false);
                           },
                           t.what);
    }
}

TEST_P(FastBlitTest, FillsOfEveryAlphaOverEveryAlphaMatchTheReference)
{
    const std::vector<uint32_t> dest = AlphaRamp(false, 3);
    for (int alpha = 0; alpha < 256; ++alpha) {
        const Color color(static_cast<int>(alpha * 7 % 256), 255 - alpha, alpha, alpha);
        EXPECT_SAME_PIXELS(dest, 256, 256, true,
                           [&](MemoryImage& d) { d.FillRect(TRect<int>(3, 0, 250, 256), color, 0); },
                           "fill alpha " + std::to_string(alpha));
    }
}

// Noise with clear and opaque pixels among it, as sprites have.
template <class Pick>
std::vector<uint32_t> SpriteNoise(int width, int height, uint32_t seed, Pick& pick)
{
    std::vector<uint32_t> pixels = TalvoTest::NoisePixels(width, height, seed);
    for (uint32_t& p : pixels) {
        const int kind = pick(0, 3);
        if (kind == 0)
            p &= pick(0, 1) != 0 ? 0x00FFFFFFu : 0u;
        else if (kind == 1)
            p |= 0xFF000000u;
    }
    return pixels;
}

TEST_P(FastBlitTest, RandomDrawsMatchTheReference)
{
    std::mt19937 rng(20260101);
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 300; ++round) {
        const int sw = pick(1, 70), sh = pick(1, 50);
        const int dw = pick(1, 90), dh = pick(1, 70);
        std::vector<uint32_t> srcPixels = SpriteNoise(sw, sh, static_cast<uint32_t>(round), pick);
        const std::vector<uint32_t> destPixels = TalvoTest::NoisePixels(dw, dh, static_cast<uint32_t>(round + 7));
        const bool palette = pick(0, 3) == 0;
        if (palette) {
            // Few enough colours to take a palette.
            for (uint32_t& p : srcPixels) {
                const uint32_t a = p >> 24;
                p = ((a == 255 ? 255u : a & 0xC0u) << 24) | (p & 0x00C0C080u);
            }
        }
        auto source = Image(srcPixels, sw, sh);
        if (palette) {
            EXPECT_TRUE(source->Palletize());
        }
        const int c = pick(0, 255);
        const Color colors[] = {Color::White, Color(c, c, c, pick(0, 255)),
                                Color(pick(0, 255), pick(0, 255), pick(0, 255), pick(0, 255)),
                                Color(255, 255, 255, pick(0, 255))};
        const Color color = colors[pick(0, 3)];
        const int mode = pick(0, 1);
        const bool destAlpha = pick(0, 1) != 0;
        source->mHasAlpha = pick(0, 1) != 0;
        const std::string what = "round " + std::to_string(round);

        // An unscaled blit of a part that fits.
        const int w = pick(1, std::min(sw, dw)), h = pick(1, std::min(sh, dh));
        const TRect<int> part(pick(0, sw - w), pick(0, sh - h), w, h);
        const int x = pick(0, dw - w), y = pick(0, dh - h);
        EXPECT_SAME_PIXELS(destPixels, dw, dh, destAlpha,
                           [&](MemoryImage& d) { d.Blt(source.get(), x, y, part, color, mode); }, what + " blit");

        // A scaled draw, clipped, fast and filtered.
        const TRect<int> target(pick(-20, dw), pick(-20, dh), pick(1, 120), pick(1, 120));
        const TRect<int> clip(pick(0, dw / 2), pick(0, dh / 2), pick(1, dw), pick(1, dh));
        const TRect<int> clipInside = clip.Intersection(TRect<int>(0, 0, dw, dh));
        for (bool fastStretch : {true, false}) {
            EXPECT_SAME_PIXELS(destPixels, dw, dh, destAlpha,
                               [&](MemoryImage& d) {
                                   d.StretchBlt(source.get(), target, TRect<int>(0, 0, sw, sh), clipInside, color,
                                                mode, fastStretch);
                               },
                               what + (fastStretch ? " nearest" : " filtered"));
        }

        // A fill of a part.
        const int fw = pick(1, dw), fh = pick(1, dh);
        const TRect<int> fill(pick(0, dw - fw), pick(0, dh - fh), fw, fh);
        EXPECT_SAME_PIXELS(destPixels, dw, dh, destAlpha,
                           [&](MemoryImage& d) { d.FillRect(fill, color, mode); }, what + " fill");
    }
}

TEST_P(FastBlitTest, RotatedDrawsMatchTheReference)
{
    std::mt19937 rng(20261227);
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    for (int round = 0; round < 400; ++round) {
        const int sw = pick(1, 40), sh = pick(1, 40);
        const int dw = pick(1, 60), dh = pick(1, 60);
        const std::vector<uint32_t> srcPixels = SpriteNoise(sw, sh, static_cast<uint32_t>(round), pick);
        // Mostly opaque destinations, with translucent and clear pixels
        // among them: the blend over those divides.
        std::vector<uint32_t> destPixels = TalvoTest::NoisePixels(dw, dh, static_cast<uint32_t>(round + 7));
        const int opaqueShare = pick(0, 4);
        for (uint32_t& p : destPixels)
            if (pick(0, 3) < opaqueShare)
                p |= 0xFF000000u;
        auto source = Image(srcPixels, sw, sh);
        if (pick(0, 4) == 0)
            source->Palletize();
        const Color colors[] = {Color::White, Color::White, Color(255, 255, 255, 254),
                                Color(pick(0, 255), pick(0, 255), pick(0, 255), pick(0, 255))};
        const Color color = colors[pick(0, 3)];
        const int mode = pick(0, 2);
        const double angles[] = {0.0, 1e-6, M_PI / 2, -M_PI, real(-7.0, 7.0), real(-7.0, 7.0)};
        const double angle = angles[pick(0, 5)];
        const int w = pick(1, sw), h = pick(1, sh);
        const TRect<int> part(pick(0, sw - w), pick(0, sh - h), w, h);
        const int cw = pick(1, dw), ch = pick(1, dh);
        const TRect<int> clip(pick(0, dw - cw), pick(0, dh - ch), cw, ch);
        const float x = static_cast<float>(real(-20.0, dw)), y = static_cast<float>(real(-20.0, dh));
        const float cx = static_cast<float>(real(-5.0, w + 5.0)), cy = static_cast<float>(real(-5.0, h + 5.0));
        const auto draw = [&](MemoryImage& d) {
            d.BltRotated(source.get(), x, y, part, clip, color, mode, angle, cx, cy);
        };
        EXPECT_SAME_PIXELS(destPixels, dw, dh, false, draw, "round " + std::to_string(round));
    }
}

// Surfaces need the display object but no window; the saturation tables
// are what the display's set-up would build.
class FastSurfaceBlitTest : public FastBlitTest {
protected:
    void SetUp() override
    {
        FastBlitTest::SetUp();
        if (IsSkipped())
            return;
        mApp.mDDInterface->mDirectDraw = new Talvo::DIRECTDRAW2(nullptr);  // owned by the display
        for (std::vector<int>* table : {&mApp.mDDInterface->mRedAddClamp, &mApp.mDDInterface->mGreenAddClamp,
                                        &mApp.mDDInterface->mBlueAddClamp}) {
            table->resize(511);
            for (int i = 0; i < 511; ++i)
                (*table)[static_cast<size_t>(i)] = std::min(i, 255);
        }
    }

    // The surface's words after draw, through the reference loops or not.
    static ::testing::AssertionResult WhiteBltMatches(std::mt19937& rng, Talvo::MemoryImage& source, int round);

    static std::vector<uint32_t> Drawn(const std::vector<uint32_t>& destPixels, int width, int height,
                                       bool reference, const std::function<void(Talvo::DDImage&)>& draw)
    {
        Talvo::DDImage dest;
        dest.SetBits(destPixels.data(), width, height, true);
        std::vector<uint32_t> out;
        if (dest.GetSurface() == nullptr) {
            ADD_FAILURE() << "no surface";
            return out;
        }
        {
            const ReferenceLoops loops(reference);
            draw(dest);
        }
        if (!dest.LockSurface()) {
            ADD_FAILURE() << "no lock";
            return out;
        }
        const auto* bits = static_cast<const uint32_t*>(dest.mLockedDesc.lpSurface);
        const ptrdiff_t pitch = dest.mLockedDesc.lPitch / 4;
        for (int row = 0; row < height; ++row)
            out.insert(out.end(), bits + row * pitch, bits + row * pitch + width);
        dest.UnlockSurface();
        return out;
    }
};

// A surface holds no partial alpha.
std::vector<uint32_t> OpaqueNoise(int width, int height, uint32_t seed)
{
    std::vector<uint32_t> pixels = TalvoTest::NoisePixels(width, height, seed);
    for (uint32_t& p : pixels)
        p |= 0xFF000000u;
    return pixels;
}

// Draws part of source white at a place on a surface of noise, all picked
// from rng, through the reference loops and the fast ones; the result
// takes the caller's message.
::testing::AssertionResult FastSurfaceBlitTest::WhiteBltMatches(std::mt19937& rng, Talvo::MemoryImage& source,
                                                                 int round)
{
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int sw = source.mWidth, sh = source.mHeight;
    const int dw = pick(sw, 100), dh = pick(sh, 16);
    const std::vector<uint32_t> destPixels = OpaqueNoise(dw, dh, static_cast<uint32_t>(round + 5));
    const int w = pick(1, sw), h = pick(1, sh);
    const TRect<int> part(pick(0, sw - w), pick(0, sh - h), w, h);
    const int x = pick(0, dw - w), y = pick(0, dh - h);
    const auto draw = [&](Talvo::DDImage& dest) { dest.NormalBlt(&source, x, y, part, Color::White); };
    if (Drawn(destPixels, dw, dh, true, draw) == Drawn(destPixels, dw, dh, false, draw))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the fast loops drew other pixels";
}

// Sources of clear and opaque pixels alone are copied, their clear pixels
// (the colour key's) left out; runs of either kind, and mixed groups. A
// quarter of the sources are wholly opaque, copied without a key.
TEST_P(FastSurfaceBlitTest, PlainAndKeyedCopiesMatchTheReference)
{
    std::mt19937 rng(91);
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 120; ++round) {
        const int sw = pick(1, 90), sh = pick(1, 12);
        std::vector<uint32_t> srcPixels = TalvoTest::NoisePixels(sw, sh, static_cast<uint32_t>(round));
        for (size_t i = 0; i < srcPixels.size();) {
            const bool clear = round % 4 != 0 && pick(0, 1) != 0;
            for (size_t end = std::min(srcPixels.size(), i + static_cast<size_t>(pick(1, 20))); i < end; ++i)
                srcPixels[i] = clear ? srcPixels[i] & 0x00FFFFFFu : srcPixels[i] | 0xFF000000u;
        }
        auto source = Image(srcPixels, sw, sh);
        EXPECT_TRUE(WhiteBltMatches(rng, *source, round)) << "round " << round;
    }
}

// Sources of clear, opaque and translucent runs of 1 to 40 pixels (their
// own words, or palettised), drawn white in part and anywhere.
TEST_P(FastSurfaceBlitTest, AlphaBlendedCopiesMatchTheReference)
{
    std::mt19937 rng(57);
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 120; ++round) {
        const int sw = pick(1, 90), sh = pick(1, 12);
        const bool palette = round % 2 == 0;
        std::vector<uint32_t> srcPixels(static_cast<size_t>(sw) * sh);
        for (size_t i = 0; i < srcPixels.size();) {
            const int kind = pick(0, 2);
            for (size_t end = std::min(srcPixels.size(), i + static_cast<size_t>(pick(1, 40))); i < end; ++i) {
                const uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<uint32_t>(pick(1, 254));
                const uint32_t c = static_cast<uint32_t>(palette ? pick(0, 7) * 0x1F2F3F : pick(0, 0xFFFFFF));
                srcPixels[i] = ((palette ? a & 0xE0 : a) << 24) | c;
                if (kind == 1)
                    srcPixels[i] |= 0xFF000000u;
            }
        }
        auto source = Image(srcPixels, sw, sh);
        if (palette) {
            EXPECT_TRUE(source->Palletize());
        }
        EXPECT_TRUE(WhiteBltMatches(rng, *source, round)) << "round " << round << " palette " << palette;
    }
}

// The additive blits, plain and mirrored, over random sources with black
// runs, colours and rectangles.
TEST_P(FastSurfaceBlitTest, AdditiveBlitsMatchTheReference)
{
    std::mt19937 rng(77);
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 120; ++round) {
        const int sw = pick(1, 300), sh = pick(1, 20);
        std::vector<uint32_t> srcPixels = TalvoTest::NoisePixels(sw, sh, static_cast<uint32_t>(round));
        for (uint32_t& p : srcPixels)
            if (pick(0, 2) == 0)
                p &= 0xFF000000u;  // black runs, skipped whole
        // Some sources in palette form, their words read through indices.
        const bool palette = pick(0, 3) == 0;
        if (palette)
            srcPixels = FewColours(sw, sh, static_cast<uint32_t>(round));
        auto source = Image(srcPixels, sw, sh);
        if (palette) {
            EXPECT_TRUE(source->Palletize());
        }
        const int dw = pick(sw, 320), dh = pick(sh, 30);
        const std::vector<uint32_t> destPixels = OpaqueNoise(dw, dh, static_cast<uint32_t>(round + 3));
        const Color color = pick(0, 1) != 0 ? Color::White
                                            : Color(pick(0, 255), pick(0, 255), pick(0, 255), pick(0, 255));
        const int w = pick(1, sw), h = pick(1, sh);
        const TRect<int> part(pick(0, sw - w), pick(0, sh - h), w, h);
        const int x = pick(0, dw - w), y = pick(0, dh - h);
        for (bool mirror : {false, true}) {
            const auto draw = [&](Talvo::DDImage& dest) {
                if (mirror)
                    dest.AdditiveBltMirror(source.get(), x, y, part, color);
                else
                    dest.AdditiveBlt(source.get(), x, y, part, color);
            };
            EXPECT_EQ(Drawn(destPixels, dw, dh, true, draw), Drawn(destPixels, dw, dh, false, draw))
                << "round " << round << (mirror ? " mirrored" : "") << (palette ? " palette" : "");
        }
    }
}

// A palette source's words are kept looked up for the rotated blit; its
// next draw after a change shows the change.
TEST_P(FastSurfaceBlitTest, RotatedBlitsDrawTheSourceAsItIsNow)
{
    const std::vector<uint32_t> destPixels = OpaqueNoise(64, 48, 12);
    for (const SourceChange& change : SourceChanges()) {
        for (double angle : {0.0, 0.7}) {
            std::vector<uint32_t> out[2];
            for (int pass = 0; pass < 2; ++pass) {
                auto source = Image(FewColours(40, 24, 5), 40, 24);
                EXPECT_TRUE(source->Palletize());
                const auto draw = [&](Talvo::DDImage& dest) {
                    const TRect<int> all(0, 0, source->mWidth, source->mHeight);
                    const TRect<int> clip(0, 0, 64, 48);
                    dest.BltRotated(source.get(), 6.25f, 4.5f, all, clip, Color::White, 0, angle, 20.0f, 12.0f);
                    change.mChange(*source);
                    const TRect<int> now(0, 0, source->mWidth, source->mHeight);
                    dest.BltRotated(source.get(), 9.5f, 7.75f, now, clip, Color::White, 0, angle, 20.0f, 12.0f);
                };
                out[pass] = Drawn(destPixels, 64, 48, pass == 0, draw);
            }
            EXPECT_EQ(out[0], out[1]) << change.mName << " angle " << angle;
        }
    }
}

// Unturned draws at fractional positions (the sprites of a moving scene)
// step one texel per pixel; turned ones gather their texels first.
TEST_P(FastSurfaceBlitTest, FractionalAndTurnedBlitsMatchTheReference)
{
    std::mt19937 rng(91);
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const auto real = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    for (int round = 0; round < 150; ++round) {
        const int sw = pick(2, 300), sh = pick(2, 40);
        const bool palette = pick(0, 1) == 0;
        auto source = Image(palette ? FewColours(sw, sh, static_cast<uint32_t>(round))
                                    : TalvoTest::SpritePixels(sw, sh, static_cast<uint32_t>(round)),
                            sw, sh);
        if (palette) {
            EXPECT_TRUE(source->Palletize());
        }
        const int dw = pick(8, 340), dh = pick(8, 50);
        const std::vector<uint32_t> destPixels = OpaqueNoise(dw, dh, static_cast<uint32_t>(round + 5));
        const TRect<int> clip(pick(0, dw / 2), pick(0, dh / 2), pick(1, dw), pick(1, dh));
        const TRect<int> clipInside = clip.Intersection(TRect<int>(0, 0, dw, dh));
        const float x = real(-20.0f, static_cast<float>(dw)), y = real(-20.0f, static_cast<float>(dh));
        const TRect<int> all(0, 0, sw, sh);
        const double angle = pick(0, 1) == 0 ? 0.0 : real(-7.0f, 7.0f);
        const float cx = real(0.0f, static_cast<float>(sw)), cy = real(0.0f, static_cast<float>(sh));
        // Additive draws, white or coloured, beside the normal white ones.
        const int mode = pick(0, 2) == 0 ? 1 : 0;
        const Color color = mode == 0 || pick(0, 1) == 0
                                ? Color::White
                                : Color(pick(0, 255), pick(0, 255), pick(0, 255), pick(0, 255));
        const auto draw = [&](Talvo::DDImage& dest) {
            if (angle == 0.0)
                dest.BltF(source.get(), x, y, all, clipInside, color, mode);
            else
                dest.BltRotated(source.get(), x, y, all, clipInside, color, mode, angle, cx, cy);
        };
        EXPECT_EQ(Drawn(destPixels, dw, dh, true, draw), Drawn(destPixels, dw, dh, false, draw))
            << "round " << round << " mode " << mode;
    }
}

// Point-sampled stretches straight into the surface, plain and mirrored,
// shrunk and grown by any factor, from a source's own words or a palette,
// white, coloured or additive.
TEST_P(FastSurfaceBlitTest, DirectStretchesMatchTheReference)
{
    std::mt19937 rng(23);
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 150; ++round) {
        const int sw = pick(1, 130), sh = pick(1, 20);
        const bool palette = round % 3 == 0;
        // Noise of every alpha, a few pixels clear, so that each sample of
        // a wide row counts.
        std::vector<uint32_t> noise = TalvoTest::NoisePixels(sw, sh, static_cast<uint32_t>(round));
        for (size_t i = 0; i < noise.size(); i += static_cast<size_t>(pick(1, 6)))
            noise[i] &= 0x00FFFFFFu;
        auto source = Image(palette ? FewColours(sw, sh, static_cast<uint32_t>(round)) : noise, sw, sh);
        if (palette) {
            EXPECT_TRUE(source->Palletize());
        }
        const int dw = pick(1, 200), dh = pick(1, 24);
        const std::vector<uint32_t> destPixels = OpaqueNoise(dw, dh, static_cast<uint32_t>(round + 9));
        // Direct draws leave the surface's top bytes 0; a pixel a stretch
        // leaves alone keeps its own.
        const bool clearTops = round % 2 == 1;
        const int pw = pick(1, sw), ph = pick(1, sh);
        const TRect<double> part(pick(0, sw - pw), pick(0, sh - ph), pw, ph);
        const int w = pick(1, dw), h = pick(1, dh);
        const TRect<int> area(pick(0, dw - w), pick(0, dh - h), w, h);
        const bool mirror = pick(0, 1) == 1;
        const int mode = pick(0, 3) == 0 ? 1 : 0;
        const Color color =
            pick(0, 1) == 0 ? Color::White : Color(pick(0, 255), pick(0, 255), pick(0, 255), pick(0, 255));
        const auto draw = [&](Talvo::DDImage& dest) {
            if (clearTops && dest.LockSurface()) {
                auto* bits = static_cast<uint32_t*>(dest.mLockedDesc.lpSurface);
                for (int row = 0; row < dh; ++row)
                    for (int x = 0; x < dw; ++x)
                        bits[row * (dest.mLockedDesc.lPitch / 4) + x] &= 0x00FFFFFFu;
                dest.UnlockSurface();
            }
            dest.DirectStretchBlt(source.get(), area, part, color, mode, mirror);
        };
        EXPECT_EQ(Drawn(destPixels, dw, dh, true, draw), Drawn(destPixels, dw, dh, false, draw))
            << "round " << round << " mirror " << mirror << " palette " << palette << " mode " << mode << " tops "
            << clearTops;
    }
}

// The source draws, changes, and draws again, all through one form of the
// loops; returns the destination's pixels.
std::vector<uint32_t> DrawChangeDraw(bool reference, bool palette, const SourceChange& change,
                                     const std::function<void(MemoryImage& dest, MemoryImage& src)>& draw)
{
    const ReferenceLoops loops(reference);
    auto source = Image(FewColours(40, 24, 5), 40, 24);
    if (palette && !source->Palletize())
        ADD_FAILURE() << "no palette";
    auto dest = Image(TalvoTest::NoisePixels(64, 40, 6), 64, 40);
    draw(*dest, *source);
    change.mChange(*source);
    draw(*dest, *source);
    const uint32_t* bits = dest->GetBits();
    return std::vector<uint32_t>(bits, bits + 64 * 40);
}

TEST_P(FastBlitTest, AdditiveBlitsDrawTheSourceAsItIsNow)
{
    // White over a source with alpha: the form that adds a premultiplied copy.
    const auto add = [](MemoryImage& dest, MemoryImage& src) {
        src.mHasAlpha = true;
        dest.Blt(&src, 5, 3, TRect<int>(0, 0, 40, 24), Color::White, 1);
    };
    for (bool palette : {false, true}) {
        for (const SourceChange& change : SourceChanges()) {
            EXPECT_EQ(DrawChangeDraw(true, palette, change, add), DrawChangeDraw(false, palette, change, add))
                << change.mName << (palette ? ", palette source" : "");
        }
    }
}

TEST_P(FastBlitTest, AdditiveBlitOntoItselfMatchesTheReference)
{
    // Rows below the first read pixels the same blit has already added to.
    std::vector<uint32_t> out[2];
    for (int pass = 0; pass < 2; ++pass) {
        const ReferenceLoops loops(pass == 0);
        auto image = Image(TalvoTest::SpritePixels(50, 30, 8), 50, 30);
        image->mHasAlpha = true;
        image->Blt(image.get(), 3, 2, TRect<int>(0, 0, 40, 25), Color::White, 1);
        const uint32_t* bits = image->GetBits();
        out[pass].assign(bits, bits + 50 * 30);
    }
    EXPECT_EQ(out[0], out[1]);
}

// Drawn onto itself where the areas meet, an image's later rows and words
// are read after the same draw has written them: the fast loops must then
// give what the reference loops do, whatever the direction of the shift.
TEST_P(FastBlitTest, DrawsOntoOverlappingPartsOfItselfMatchTheReference)
{
    struct Shift {
        int mX, mY;
    };
    const Shift shifts[] = {{2, 0}, {5, 0}, {0, 6}, {3, 2}, {-2, -3}, {-4, 0}, {30, 0}};
    const TRect<int> from(6, 4, 40, 22);
    for (const Shift& shift : shifts) {
        for (int draw = 0; draw < 4; ++draw) {
            for (bool hasAlpha : {false, true}) {
                std::vector<uint32_t> out[2];
                for (int pass = 0; pass < 2; ++pass) {
                    const ReferenceLoops loops(pass == 0);
                    auto image = Image(TalvoTest::SpritePixels(56, 34, 8), 56, 34);
                    image->mHasAlpha = hasAlpha;
                    image->mHasTrans = hasAlpha;
                    const int x = from.mX + shift.mX;
                    const int y = from.mY + shift.mY;
                    const TRect<int> to(x, y, from.mWidth, from.mHeight);
                    if (draw < 2)
                        image->Blt(image.get(), x, y, from, Color::White, draw);
                    else
                        image->StretchBlt(image.get(), to, from, to, Color::White, 0, draw == 2);
                    const uint32_t* bits = image->GetBits();
                    out[pass].assign(bits, bits + 56 * 34);
                }
                EXPECT_EQ(out[0], out[1]) << "draw " << draw << " shift " << shift.mX << "," << shift.mY
                                          << (hasAlpha ? " over alpha" : " over opaque");
            }
        }
    }
}

TEST(PixelRowsTest, AddClampTableCheckKnowsThePlainTable)
{
    // Each table's first, a middle and its last entry changed in turn.
    for (int changed : {-1, 0, 300, 511}) {
        unsigned char bytes[512];
        for (int i = 0; i < 512; ++i)
            bytes[i] = static_cast<unsigned char>(i < 255 ? i : 255);
        if (changed >= 0)
            bytes[changed] = 7;
        EXPECT_EQ(Talvo::PixelRows::IsAddClampTable(bytes), changed < 0) << "byte " << changed;
    }
    for (int changed : {-1, 0, 300, 510}) {
        int ints[511];
        for (int i = 0; i < 511; ++i)
            ints[i] = i < 255 ? i : 255;
        if (changed >= 0)
            ints[changed] = 7;
        EXPECT_EQ(Talvo::PixelRows::IsAddClampTable(ints), changed < 0) << "int " << changed;
    }
}

TALVO_INSTANTIATE_VECTOR_SETS(FastBlitTest);
TALVO_INSTANTIATE_VECTOR_SETS(FastSurfaceBlitTest);

} // namespace
