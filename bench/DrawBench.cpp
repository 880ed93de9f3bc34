// The same draws on the same 800 × 600 ARGB buffers through our software
// blitters and through pixman, in one run; prints ours / pixman per pair.
// pixman composes premultiplied pixels and we straight ones, so each side
// gets the source in its own form; the pixels differ, the work does not.
#include "bench/BenchSupport.h"
#include "talvoappframework/core/Color.h"
#include "talvoappframework/graphics/MemoryImage.h"
#include "tests/support/DrawTestApp.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <memory>
#include <vector>

namespace {

using Talvo::Color;
using Talvo::MemoryImage;
using Talvo::TRect;
using namespace TalvoBench;

// Everything a pair of benchmarks draws; made once.
struct Scene {
    // Holds straight-alpha pixels only; the pixman benchmarks convert their own copies with
    // Premultiplied. The sheet and both destinations are 800 × 600, the half sheet 400 × 300.
    Scene()
        : mSheet(SpriteSheet(kWidth, kHeight)),
          mHalfSheet(SpriteSheet(kWidth / 2, kHeight / 2)),
          mOpaqueDest(OpaqueNoise(kWidth, kHeight))
    {
        // These pixels keep the alpha NoisePixels gives them, where mOpaqueDest has its alpha
        // forced to 255.
        mTranslucentDest = TalvoTest::NoisePixels(kWidth, kHeight, 13);
    }

    std::vector<uint32_t> mSheet;
    std::vector<uint32_t> mHalfSheet;
    std::vector<uint32_t> mOpaqueDest;
    std::vector<uint32_t> mTranslucentDest;
};

// The buffers are built on the first call and live until the process ends, so references to them
// stay valid in the lambdas main registers. The library may call a benchmark function several
// times, and none of those calls builds them again.
Scene& GetScene()
{
    static Scene scene;
    return scene;
}

std::unique_ptr<MemoryImage> Ours(const std::vector<uint32_t>& pixels, int width, int height)
{
    auto image = std::make_unique<MemoryImage>();
    image->SetBits(pixels.data(), width, height, true);
    return image;
}

// --- Plain blits -----------------------------------------------------------

void OursBlt(benchmark::State& state, bool opaqueDest, int mode)
{
    // Both images and the run-length alpha data are made ahead of the loop, since the clock runs
    // only inside it. The destination is not restored between iterations: each blit lands on the
    // result of the one before.
    Scene& s = GetScene();
    auto src = Ours(s.mSheet, kWidth, kHeight);
    auto dest = Ours(opaqueDest ? s.mOpaqueDest : s.mTranslucentDest, kWidth, kHeight);
    src->GetRLAlphaData();  // built once in the game too, at first draw
    for (auto _ : state) {
        dest->Blt(src.get(), 0, 0, TRect<int>(0, 0, kWidth, kHeight), Color::White, mode);
        // Makes the compiler assume the written pixels are read, so it cannot drop the drawing as
        // unused.
        benchmark::ClobberMemory();
    }
    // Counts 480,000 items per iteration, so the reported items per second are pixels per second.
    SetCounters(state, kWidth * kHeight);
}

void PixmanComposite(benchmark::State& state, bool opaqueDest, pixman_op_t op)
{
    Scene& s = GetScene();
    PixmanImage src(Premultiplied(s.mSheet), kWidth, kHeight);
    PixmanImage dest(Premultiplied(opaqueDest ? s.mOpaqueDest : s.mTranslucentDest), kWidth, kHeight);
    for (auto _ : state) {
        // The null mask means full coverage. The six zeros are the source, mask and destination
        // origins, so the whole sheet lands on the whole buffer, as in OursBlt.
        pixman_image_composite32(op, src.mImage, nullptr, dest.mImage, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    SetCounters(state, kWidth * kHeight);
}

// --- Fills -------------------------------------------------------------------

void OursFill(benchmark::State& state, int alpha)
{
    auto dest = Ours(GetScene().mOpaqueDest, kWidth, kHeight);
    // Straight colour: the channels are not scaled by alpha here. PixmanFill must use the same 40,
    // 120, 200 for the pair to match.
    const Color color(40, 120, 200, alpha);
    for (auto _ : state) {
        dest->FillRect(TRect<int>(0, 0, kWidth, kHeight), color, 0);
        benchmark::ClobberMemory();
    }
    SetCounters(state, kWidth * kHeight);
}

void PixmanFill(benchmark::State& state, int alpha)
{
    PixmanImage dest(Premultiplied(GetScene().mOpaqueDest), kWidth, kHeight);
    // pixman colours have 16 bits per channel; 257 spreads 0 to 255 over the full range, as 255 *
    // 257 = 65535. Alpha 128 becomes 32896.
    const uint16_t a = static_cast<uint16_t>(alpha * 257);
    // Premultiplies while widening. Multiplying before dividing keeps the precision: 200 at alpha
    // 128 gives 51400 * 128 / 255 = 25800. The largest product, 255 * 257 * 255, still fits an
    // int.
    const auto scaled = [&](int c) { return static_cast<uint16_t>(c * 257 * alpha / 255); };
    const pixman_color_t color{scaled(40), scaled(120), scaled(200), a};
    const pixman_rectangle16_t rect{0, 0, kWidth, kHeight};
    // At alpha 255 OVER would give the same pixels as SRC, but SRC states outright that the
    // destination need not be read.
    const pixman_op_t op = alpha == 255 ? PIXMAN_OP_SRC : PIXMAN_OP_OVER;
    for (auto _ : state) {
        pixman_image_fill_rectangles(op, dest.mImage, &color, 1, &rect);
        benchmark::ClobberMemory();
    }
    SetCounters(state, kWidth * kHeight);
}

// --- Scaled and rotated ----------------------------------------------------------

void OursStretch(benchmark::State& state, bool fast)
{
    Scene& s = GetScene();
    auto src = Ours(s.mHalfSheet, kWidth / 2, kHeight / 2);
    auto dest = Ours(s.mOpaqueDest, kWidth, kHeight);
    for (auto _ : state) {
        // Enlarges 400 × 300 to 800 × 600, clipped to the whole buffer. main pairs fast with
        // pixman's nearest filter and the other setting with its bilinear one.
        dest->StretchBlt(src.get(), TRect<int>(0, 0, kWidth, kHeight), TRect<int>(0, 0, kWidth / 2, kHeight / 2),
                         TRect<int>(0, 0, kWidth, kHeight), Color::White, 0, fast);
        benchmark::ClobberMemory();
    }
    SetCounters(state, kWidth * kHeight);
}

void PixmanTransformed(benchmark::State& state, const pixman_transform_t& transform, pixman_filter_t filter,
                       const std::vector<uint32_t>& srcPixels, int srcW, int srcH)
{
    PixmanImage src(Premultiplied(srcPixels), srcW, srcH);
    PixmanImage dest(Premultiplied(GetScene().mOpaqueDest), kWidth, kHeight);
    // Transform and filter belong to the source image, so they are set once and hold for every
    // composite. With no repeat mode set, samples outside the source are transparent, and OVER
    // leaves those destination pixels as they were: the corners of a turned sheet.
    pixman_image_set_transform(src.mImage, &transform);
    pixman_image_set_filter(src.mImage, filter, nullptr, 0);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, src.mImage, nullptr, dest.mImage, 0, 0, 0, 0, 0, 0, kWidth,
                                 kHeight);
        benchmark::ClobberMemory();
    }
    SetCounters(state, kWidth * kHeight);
}

pixman_transform_t ScaleTransform()
{
    // pixman maps destination to source: half size.
    pixman_transform_t t;
    // Destination x 600 samples source x 300, so the half sheet doubles in size and fills the
    // buffer.
    pixman_transform_init_scale(&t, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
    return t;
}

// In radians, about 28.6 degrees. Both sides take it from here, so they turn the sheet equally
// far.
constexpr double kAngle = 0.5;

void OursRotated(benchmark::State& state)
{
    Scene& s = GetScene();
    auto src = Ours(s.mSheet, kWidth, kHeight);
    auto dest = Ours(s.mOpaqueDest, kWidth, kHeight);
    for (auto _ : state) {
        // The last two arguments are the centre of the turn, (400, 300), the same point
        // RotateTransform turns about.
        dest->BltRotated(src.get(), 0, 0, TRect<int>(0, 0, kWidth, kHeight), TRect<int>(0, 0, kWidth, kHeight),
                         Color::White, 0, kAngle, kWidth / 2.0f, kHeight / 2.0f);
        benchmark::ClobberMemory();
    }
    SetCounters(state, kWidth * kHeight);
}

} // namespace

int main(int argc, char** argv)
{
    TalvoTest::DrawTestApp app;
    // Builds the buffers before any benchmark runs.
    Scene& s = GetScene();

    // Names must differ: RunPairs looks the times up by name, and a second pair of the same name
    // would overwrite the first one's.
    const std::vector<Pair> pairs = {
        {"SpriteOverOpaque", [](benchmark::State& st) { OursBlt(st, true, 0); },
         [](benchmark::State& st) { PixmanComposite(st, true, PIXMAN_OP_OVER); }},
        {"SpriteOverTranslucent", [](benchmark::State& st) { OursBlt(st, false, 0); },
         [](benchmark::State& st) { PixmanComposite(st, false, PIXMAN_OP_OVER); }},
        {"SpriteAdd", [](benchmark::State& st) { OursBlt(st, true, 1); },
         [](benchmark::State& st) { PixmanComposite(st, true, PIXMAN_OP_ADD); }},
        {"FillOpaque", [](benchmark::State& st) { OursFill(st, 255); },
         [](benchmark::State& st) { PixmanFill(st, 255); }},
        {"FillTranslucent", [](benchmark::State& st) { OursFill(st, 128); },
         [](benchmark::State& st) { PixmanFill(st, 128); }},
        {"ScaleNearest", [](benchmark::State& st) { OursStretch(st, true); },
         [&s](benchmark::State& st) {
             PixmanTransformed(st, ScaleTransform(), PIXMAN_FILTER_NEAREST, s.mHalfSheet, kWidth / 2, kHeight / 2);
         }},
        {"ScaleFiltered", [](benchmark::State& st) { OursStretch(st, false); },
         [&s](benchmark::State& st) {
             PixmanTransformed(st, ScaleTransform(), PIXMAN_FILTER_BILINEAR, s.mHalfSheet, kWidth / 2, kHeight / 2);
         }},
        // Our rotated blit is always bilinear: against both pixman filters.
        {"RotateVsNearest", [](benchmark::State& st) { OursRotated(st); },
         [&s](benchmark::State& st) {
             PixmanTransformed(st, RotateTransform(kWidth, kHeight, kAngle), PIXMAN_FILTER_NEAREST, s.mSheet, kWidth,
                               kHeight);
         }},
        {"RotateVsBilinear", [](benchmark::State& st) { OursRotated(st); },
         [&s](benchmark::State& st) {
             PixmanTransformed(st, RotateTransform(kWidth, kHeight, kAngle), PIXMAN_FILTER_BILINEAR, s.mSheet, kWidth,
                               kHeight);
         }},
    };
    // A ratio below 1 means our side was faster: 0.50 is half of pixman's time.
    RunPairs(argc, argv, pairs, "draw (800 x 600)");
    return 0;
}
