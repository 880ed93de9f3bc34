// The software frame's enlargement for a full-screen present (800 x 600 to
// the offscreen display's 1024 x 768), in each vector set the processor
// runs, beside the images' general filtered stretch of the same frame that
// it stands in for.
#include "talvoappframework/core/Color.h"
#include "talvoappframework/core/TRect.h"
#include "talvoappframework/display/PresentScaler.h"
#include "talvoappframework/graphics/MemoryImage.h"
#include "talvoappframework/graphics/VectorSets.h"
#include "tests/support/DrawTestApp.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
// 1024 / 800 and 768 / 600 are both 1.28, so the enlargement keeps the frame's proportions.
constexpr int kDestWidth = 1024;
constexpr int kDestHeight = 768;

template <Talvo::PixelRows::VectorSet Set>
void BM_PresentScale(benchmark::State& state)
{
    using namespace Talvo::PixelRows;
    // Checked before the limit is touched, so a skipped row returns with nothing to put back.
    if (!CanRun(Set)) {
        state.SkipWithError("this processor does not run the set");
        return;
    }
    LimitVectorSet(Set);
    const std::vector<uint32_t> frame = TalvoTest::NoisePixels(kWidth, kHeight, 5);
    Talvo::PresentScaler scaler;
    for (auto _ : state) {
        // Using the result and clobbering memory keep the compiler from dropping pixel writes that
        // nothing here reads.
        benchmark::DoNotOptimize(
            scaler.Scale(frame.data(), kWidth, kWidth, kHeight, kDestWidth, kDestHeight, 0, kDestHeight));
        benchmark::ClobberMemory();
    }
    // Raised to the highest set the rows use, so that this row's limit does not carry over into
    // the rows that run after it.
    LimitVectorSet(VectorSet::Avx512);
    // An item is one destination pixel, 1024 x 768 = 786,432 per iteration; the stretch below
    // counts the same way, so the two rates compare directly.
    state.SetItemsProcessed(state.iterations() * kDestWidth * kDestHeight);
}

void BM_ImagesFilteredStretch(benchmark::State& state)
{
    // Declared before the images so that it is destroyed after them.
    TalvoTest::DrawTestApp app;
    Talvo::MemoryImage frame;
    TalvoTest::SetPixels(frame, TalvoTest::SolidPixels(kWidth, kHeight, 0xFF336699u), kWidth, kHeight);
    Talvo::MemoryImage scaled;
    // Created once, outside the timed loop, so a pass measures the stretch without the allocation.
    scaled.Create(kDestWidth, kDestHeight);
    const Talvo::TRect<int> all(0, 0, kDestWidth, kDestHeight);
    for (auto _ : state) {
        scaled.StretchBlt(&frame, all, Talvo::TRect<int>(0, 0, kWidth, kHeight), all, Talvo::Color::White, 0, false);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kDestWidth * kDestHeight);
}

} // namespace

// The shared name prefix lets one benchmark filter, PresentScale, select all five rows.
BENCHMARK(BM_PresentScale<Talvo::PixelRows::VectorSet::Scalar>)->Name("PresentScale/Scalar")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentScale<Talvo::PixelRows::VectorSet::Sse2>)->Name("PresentScale/Sse2")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentScale<Talvo::PixelRows::VectorSet::Avx2>)->Name("PresentScale/Avx2")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentScale<Talvo::PixelRows::VectorSet::Avx512>)->Name("PresentScale/Avx512")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImagesFilteredStretch)->Name("PresentScale/images_filtered_stretch")->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
