// The rotated blit written straight into a surface image's 800 × 600 surface,
// beside pixman turning the same source by the same angle about the same
// centre, in one run; prints ours / pixman per pair. pixman composes
// premultiplied pixels and we straight ones, so each side gets the source in
// its own form. Run with SDL_VIDEODRIVER=offscreen where there is no display.
#include "talvoappframework/Color.h"
#include "talvoappframework/DDImage.h"
#include "talvoappframework/DDInterface.h"
#include "talvoappframework/MemoryImage.h"
#include "talvoappframework/TalvoAppBase.h"
#include "talvoappframework/platform/DIRECTDRAW2.h"
#include "tests/support/DrawTestApp.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Talvo::Color;
using Talvo::TRect;

constexpr int    kWidth = 800;
constexpr int    kHeight = 600;
constexpr double kAngle = 0.5;

// 64 × 64 sprites tiled over the whole buffer, as the game's sheets hold them.
std::vector<uint32_t> SpriteSheet()
{
    const std::vector<uint32_t> tile = TalvoTest::SpritePixels(64, 64, 3);
    std::vector<uint32_t> sheet(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            sheet[static_cast<size_t>(y) * kWidth + x] = tile[static_cast<size_t>(y % 64) * 64 + (x % 64)];
    return sheet;
}

std::vector<uint32_t> OpaqueNoise()
{
    std::vector<uint32_t> pixels = TalvoTest::NoisePixels(kWidth, kHeight, 9);
    for (uint32_t& p : pixels)
        p |= 0xFF000000u;
    return pixels;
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

struct PixmanImage {
    explicit PixmanImage(std::vector<uint32_t> pixels) : mPixels(std::move(pixels))
    {
        mImage = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, mPixels.data(), kWidth * 4);
    }
    ~PixmanImage() { pixman_image_unref(mImage); }
    PixmanImage(const PixmanImage&) = delete;
    PixmanImage& operator=(const PixmanImage&) = delete;

    std::vector<uint32_t> mPixels;
    pixman_image_t*       mImage;
};

void SetCounters(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void OursOnSurface(benchmark::State& state, int mode)
{
    Talvo::DDInterface* display = Talvo::gTalvoAppBase->mDDInterface;
    Talvo::MemoryImage source(Talvo::gTalvoAppBase);
    source.SetBits(SpriteSheet().data(), kWidth, kHeight, true);
    Talvo::DDImage dest(display);
    const std::vector<uint32_t> noise = OpaqueNoise();
    dest.SetBits(noise.data(), kWidth, kHeight, true);
    if (dest.GetSurface() == nullptr) {
        state.SkipWithError("no surface");
        return;
    }
    const TRect<int> whole(0, 0, kWidth, kHeight);
    for (auto _ : state) {
        dest.BltRotated(&source, 0, 0, whole, whole, Color::White, mode, kAngle, kWidth / 2.0f, kHeight / 2.0f);
        benchmark::ClobberMemory();
    }
    SetCounters(state);
}

pixman_transform_t RotateTransform()
{
    // Destination to source: turn about the buffer's centre.
    pixman_transform_t t;
    pixman_transform_init_translate(&t, pixman_int_to_fixed(-kWidth / 2), pixman_int_to_fixed(-kHeight / 2));
    pixman_transform_rotate(&t, nullptr, pixman_double_to_fixed(std::cos(kAngle)),
                            pixman_double_to_fixed(-std::sin(kAngle)));
    pixman_transform_translate(&t, nullptr, pixman_int_to_fixed(kWidth / 2), pixman_int_to_fixed(kHeight / 2));
    return t;
}

void PixmanRotated(benchmark::State& state, pixman_op_t op, pixman_filter_t filter)
{
    PixmanImage src(Premultiplied(SpriteSheet()));
    PixmanImage dest(OpaqueNoise());
    const pixman_transform_t transform = RotateTransform();
    pixman_image_set_transform(src.mImage, &transform);
    pixman_image_set_filter(src.mImage, filter, nullptr, 0);
    for (auto _ : state) {
        pixman_image_composite32(op, src.mImage, nullptr, dest.mImage, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    SetCounters(state);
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
    // Off-screen surfaces need the display object but no window; a display
    // without 3-D sends the rotated blit to the surface.
    app.mDDInterface->mDirectDraw = new Talvo::DIRECTDRAW2(nullptr);
    app.mDDInterface->mIs3D = false;

    struct Pair {
        std::string                             name;
        std::function<void(benchmark::State&)> ours;
        std::function<void(benchmark::State&)> pixman;
    };
    // Our rotated blit is always bilinear: against both pixman filters.
    const std::vector<Pair> pairs = {
        {"RotateVsNearest", [](benchmark::State& st) { OursOnSurface(st, 0); },
         [](benchmark::State& st) { PixmanRotated(st, PIXMAN_OP_OVER, PIXMAN_FILTER_NEAREST); }},
        {"RotateVsBilinear", [](benchmark::State& st) { OursOnSurface(st, 0); },
         [](benchmark::State& st) { PixmanRotated(st, PIXMAN_OP_OVER, PIXMAN_FILTER_BILINEAR); }},
        {"RotateAddVsBilinear", [](benchmark::State& st) { OursOnSurface(st, 1); },
         [](benchmark::State& st) { PixmanRotated(st, PIXMAN_OP_ADD, PIXMAN_FILTER_BILINEAR); }},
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
