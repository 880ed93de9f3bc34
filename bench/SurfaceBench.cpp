// The surface image's direct blits into its 800 × 600 surface beside pixman
// on the same pixels, in one run; prints ours / pixman per pair. Then our
// point-sampled direct stretches of a quarter of a sprite sheet over the
// whole surface, coloured and tinted additive, without a pair. As in
// DrawBench, pixman gets the source premultiplied and we the straight
// form (our blit premultiplies once, into the source's cache).
#include "bench/BenchSupport.h"
#include "talvoappframework/core/Color.h"
#include "talvoappframework/graphics/DDImage.h"
#include "talvoappframework/display/DDInterface.h"
#include "talvoappframework/graphics/MemoryImage.h"
#include "talvoappframework/platform/DIRECTDRAW2.h"
#include "tests/support/DrawTestApp.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using Talvo::Color;
using Talvo::DDImage;
using Talvo::MemoryImage;
using Talvo::TRect;
using namespace TalvoBench;

// A sprite sheet and a surface of noise the size of the screen.
struct SurfaceScene {
    SurfaceScene()
    {
        mSrc->SetBits(mSheet.data(), kWidth, kHeight, true);
        mDest.SetBits(mNoise.data(), kWidth, kHeight, true);
    }

    std::vector<uint32_t>        mSheet = SpriteSheet(kWidth, kHeight);
    std::vector<uint32_t>        mNoise = OpaqueNoise(kWidth, kHeight);
    std::unique_ptr<MemoryImage> mSrc = std::make_unique<MemoryImage>();
    DDImage                      mDest;
};

// --- Additive surface blit ------------------------------------------------------

void OursAdditiveBlt(benchmark::State& state)
{
    SurfaceScene scene;
    MemoryImage* src = scene.mSrc.get();
    DDImage& dest = scene.mDest;
    if (dest.GetSurface() == nullptr) {
        state.SkipWithError("no surface");
        return;
    }
    dest.AdditiveBlt(src, 0, 0, TRect<int>(0, 0, kWidth, kHeight), Color::White);  // builds the caches
    for (auto _ : state) {
        dest.AdditiveBlt(src, 0, 0, TRect<int>(0, 0, kWidth, kHeight), Color::White);
        benchmark::ClobberMemory();
    }
    SetCounters(state, kWidth * kHeight);
}

void PixmanAdd(benchmark::State& state)
{
    PixmanImage src(Premultiplied(SpriteSheet(kWidth, kHeight)), kWidth, kHeight);
    PixmanImage dest(OpaqueNoise(kWidth, kHeight), kWidth, kHeight);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_ADD, src.mImage, nullptr, dest.mImage, 0, 0, 0, 0, 0, 0, kWidth,
                                 kHeight);
        benchmark::ClobberMemory();
    }
    SetCounters(state, kWidth * kHeight);
}

// --- Direct stretches -------------------------------------------------------------

void OursDirectStretch(benchmark::State& state, int drawMode)
{
    SurfaceScene scene;
    DDImage& dest = scene.mDest;
    if (dest.GetSurface() == nullptr) {
        state.SkipWithError("no surface");
        return;
    }
    const TRect<int> all(0, 0, kWidth, kHeight);
    const Talvo::TRect<double> quarter(0, 0, kWidth / 2.0, kHeight / 2.0);
    const Color tint(200, 160, 90, 180);
    for (auto _ : state) {
        dest.DirectStretchBlt(scene.mSrc.get(), all, quarter, tint, drawMode, false);
        benchmark::ClobberMemory();
    }
    SetCounters(state, kWidth * kHeight);
}

} // namespace

int main(int argc, char** argv)
{
    TalvoTest::DrawTestApp app;
    // Plain surfaces need the display object but no window; the saturation
    // tables are what the display's set-up would build.
    app.mDDInterface->mDirectDraw = new Talvo::DIRECTDRAW2(nullptr);  // owned by the display
    for (std::vector<int>* table :
         {&app.mDDInterface->mRedAddClamp, &app.mDDInterface->mGreenAddClamp, &app.mDDInterface->mBlueAddClamp}) {
        table->resize(511);
        for (int i = 0; i < 511; ++i)
            (*table)[static_cast<size_t>(i)] = std::min(i, 255);
    }

    for (const auto& [name, mode] : {std::pair{"SurfaceStretch/coloured", 0}, std::pair{"SurfaceStretch/added_tinted", 1}})
        benchmark::RegisterBenchmark(name, [mode = mode](benchmark::State& st) { OursDirectStretch(st, mode); })
            ->Unit(benchmark::kMicrosecond)
            ->MinWarmUpTime(0.2);

    const std::vector<Pair> pairs = {
        {"SurfaceAdd", OursAdditiveBlt, PixmanAdd},
    };
    RunPairs(argc, argv, pairs, "surface draw (800 x 600)");
    return 0;
}
