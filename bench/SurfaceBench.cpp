// The surface image's direct blits into its 800 × 600 surface beside pixman
// on the same pixels, in one run; prints ours / pixman per pair. As in
// DrawBench, pixman gets the source premultiplied and we the straight
// form (our blit premultiplies once, into the source's cache).
#include "talvoappframework/Color.h"
#include "talvoappframework/DDImage.h"
#include "talvoappframework/DDInterface.h"
#include "talvoappframework/MemoryImage.h"
#include "talvoappframework/platform/DIRECTDRAW2.h"
#include "tests/support/DrawTestApp.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Talvo::Color;
using Talvo::DDImage;
using Talvo::MemoryImage;
using Talvo::TRect;

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// 64 × 64 effect sprites tiled over the buffer: black margins (skipped as
// runs by our additive blit), a soft rim and a bright body.
std::vector<uint32_t> SpriteSheet(int width, int height)
{
    const std::vector<uint32_t> tile = TalvoTest::SpritePixels(64, 64, 3);
    std::vector<uint32_t> sheet(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            sheet[static_cast<size_t>(y) * width + x] = tile[static_cast<size_t>(y % 64) * 64 + (x % 64)];
    return sheet;
}

std::vector<uint32_t> Premultiplied(const std::vector<uint32_t>& pixels)
{
    std::vector<uint32_t> out(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t p = pixels[i];
        const uint32_t a = p >> 24;
        const auto c = [&](int shift) { return ((((p >> shift) & 0xFF) * a + 127) / 255) << shift; };
        out[i] = (a << 24) | c(16) | c(8) | c(0);
    }
    return out;
}

std::vector<uint32_t> OpaqueNoise(int width, int height)
{
    std::vector<uint32_t> pixels = TalvoTest::NoisePixels(width, height, 9);
    for (uint32_t& p : pixels)
        p |= 0xFF000000u;
    return pixels;
}

struct PixmanImage {
    PixmanImage(std::vector<uint32_t> pixels, int width, int height) : mPixels(std::move(pixels))
    {
        mImage = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, mPixels.data(), width * 4);
    }
    ~PixmanImage() { pixman_image_unref(mImage); }
    PixmanImage(const PixmanImage&) = delete;
    PixmanImage& operator=(const PixmanImage&) = delete;

    std::vector<uint32_t> mPixels;
    pixman_image_t*       mImage;
};

void SetCounters(benchmark::State& state, int pixels)
{
    state.SetItemsProcessed(state.iterations() * pixels);
}

// --- Additive surface blit ------------------------------------------------------

void OursAdditiveBlt(benchmark::State& state)
{
    auto src = std::make_unique<MemoryImage>();
    const std::vector<uint32_t> sheet = SpriteSheet(kWidth, kHeight);
    src->SetBits(sheet.data(), kWidth, kHeight, true);
    DDImage dest;
    const std::vector<uint32_t> noise = OpaqueNoise(kWidth, kHeight);
    dest.SetBits(noise.data(), kWidth, kHeight, true);
    if (dest.GetSurface() == nullptr) {
        state.SkipWithError("no surface");
        return;
    }
    dest.AdditiveBlt(src.get(), 0, 0, TRect<int>(0, 0, kWidth, kHeight), Color::White);  // builds the caches
    for (auto _ : state) {
        dest.AdditiveBlt(src.get(), 0, 0, TRect<int>(0, 0, kWidth, kHeight), Color::White);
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

// Keeps every run's time per iteration so the ratios can be printed last.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "mean")
                mTimes[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> mTimes;
};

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

    // Pairs: name, ours, pixman.
    struct Pair {
        std::string                             name;
        std::function<void(benchmark::State&)> ours;
        std::function<void(benchmark::State&)> pixman;
    };
    const std::vector<Pair> pairs = {
        {"SurfaceAdd", OursAdditiveBlt, PixmanAdd},
    };
    for (const Pair& p : pairs) {
        benchmark::RegisterBenchmark((p.name + "/ours").c_str(), p.ours)->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.2);
        benchmark::RegisterBenchmark((p.name + "/pixman").c_str(), p.pixman)->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.2);
    }

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n%-24s %12s\n", "surface draw (800 x 600)", "ours/pixman");
    for (const Pair& p : pairs) {
        const auto ours = reporter.mTimes.find(p.name + "/ours");
        const auto theirs = reporter.mTimes.find(p.name + "/pixman");
        if (ours != reporter.mTimes.end() && theirs != reporter.mTimes.end() && theirs->second > 0)
            std::printf("%-24s %12.2f\n", p.name.c_str(), ours->second / theirs->second);
    }
    return 0;
}
