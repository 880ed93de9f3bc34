// What the benchmarks that set our draws beside pixman's all need: the
// buffers they draw on, pixman's form of them, and the ratio table printed
// after the runs. Header only: each benchmark is one source file.
#pragma once
#include "bench/BenchHome.h"
#include "talvoappframework/core/TriVertex.h"
#include "tests/support/DrawTestApp.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace TalvoBench {

// Every benchmark draws on a buffer of the game's screen size.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// 64 × 64 sprites tiled over the whole buffer: runs of transparent, soft and
// opaque pixels as in the game's sprite sheets.
inline std::vector<uint32_t> SpriteSheet(int width, int height)
{
    const std::vector<uint32_t> tile = TalvoTest::SpritePixels(64, 64, 3);
    std::vector<uint32_t> sheet(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            sheet[static_cast<size_t>(y) * width + x] = tile[static_cast<size_t>(y % 64) * 64 + (x % 64)];
    return sheet;
}

// The noise every benchmark draws onto, with its alpha made opaque.
inline std::vector<uint32_t> OpaqueNoise(int width, int height)
{
    std::vector<uint32_t> pixels = TalvoTest::NoisePixels(width, height, 9);
    for (uint32_t& p : pixels)
        p |= 0xFF000000u;
    return pixels;
}

/// A particle quad as the emitters make one: a turned square of two
/// triangles, texture coordinates 0 to 1 across it.
struct QuadTriangles {
    Talvo::TriVertex mFirst[3];
    Talvo::TriVertex mSecond[3];
};

/// count quads from a fixed seed: centres from margin outside the buffer's
/// edges to margin past them, half-sides from least to most, every
/// uprightEvery-th one unturned (0: all turned).
inline std::vector<QuadTriangles> TurnedQuads(int count, float margin, float least, float most, int uprightEvery)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> px(-margin, kWidth + margin);
    std::uniform_real_distribution<float> py(-margin, kHeight + margin);
    std::uniform_real_distribution<float> size(least, most);
    std::uniform_real_distribution<float> turn(0.0f, 6.2831853f);
    std::vector<QuadTriangles> quads;
    for (int i = 0; i < count; ++i) {
        const float cx = px(rng);
        const float cy = py(rng);
        const float r = size(rng);
        const float a = uprightEvery > 0 && i % uprightEvery == 0 ? 0.0f : turn(rng);
        const float c = r * std::cos(a);
        const float s = r * std::sin(a);
        const Talvo::TriVertex tl(cx - c + s, cy - s - c, 0, 0);
        const Talvo::TriVertex tr(cx + c + s, cy + s - c, 1, 0);
        const Talvo::TriVertex bl(cx - c - s, cy - s + c, 0, 1);
        const Talvo::TriVertex br(cx + c - s, cy + s + c, 1, 1);
        quads.push_back({{tl, tr, bl}, {tr, br, bl}});
    }
    return quads;
}

// pixman composes premultiplied pixels and we straight ones: each side gets
// the source in its own form.
inline std::vector<uint32_t> Premultiplied(const std::vector<uint32_t>& pixels)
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

// A pixman image over pixels it keeps alive.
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

// pixman maps destination to source: a turn by angle about the buffer's
// centre.
inline pixman_transform_t RotateTransform(int width, int height, double angle)
{
    pixman_transform_t t;
    pixman_transform_init_translate(&t, pixman_int_to_fixed(-width / 2), pixman_int_to_fixed(-height / 2));
    pixman_transform_rotate(&t, nullptr, pixman_double_to_fixed(std::cos(angle)),
                            pixman_double_to_fixed(-std::sin(angle)));
    pixman_transform_translate(&t, nullptr, pixman_int_to_fixed(width / 2), pixman_int_to_fixed(height / 2));
    return t;
}

inline void SetCounters(benchmark::State& state, int pixels)
{
    state.SetItemsProcessed(state.iterations() * pixels);
}

// Keeps every run's time per iteration so the ratios can be printed last:
// with repetitions, the median of them (a shared machine's load spikes
// pull a mean far more).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(OutputOptions options) : ConsoleReporter(options) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                mTimes[name] = run.GetAdjustedRealTime();
                mMedian[name] = true;
            } else if (run.run_type == Run::RT_Iteration && !mMedian[name]) {
                mTimes[name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> mTimes;

private:
    std::map<std::string, bool> mMedian;
};

// Colour codes unless --benchmark_color=false (or no, 0), NO_COLOR or an
// output that is not a terminal asks for plain text: the table is pasted
// into notes.
inline benchmark::ConsoleReporter::OutputOptions ReporterOptions(int argc, char** argv)
{
    bool colour = std::getenv("NO_COLOR") == nullptr && isatty(fileno(stdout)) != 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const std::string flag = "--benchmark_color=";
        if (arg.rfind(flag, 0) == 0) {
            const std::string v = arg.substr(flag.size());
            colour = !(v == "false" || v == "no" || v == "0");
        }
    }
    return colour ? benchmark::ConsoleReporter::OO_ColorTabular : benchmark::ConsoleReporter::OO_Tabular;
}

// One comparison: ours and pixman's doing the same work, run as
// "name/ours" and "name/pixman".
struct Pair {
    std::string                             name;
    std::function<void(benchmark::State&)> ours;
    std::function<void(benchmark::State&)> pixman;
};

// Registers and runs the pairs, then prints ours / pixman for each under
// title.
inline void RunPairs(int& argc, char** argv, const std::vector<Pair>& pairs, const char* title)
{
    for (const Pair& p : pairs) {
        for (const auto& [suffix, run] : {std::pair{"/ours", &p.ours}, std::pair{"/pixman", &p.pixman}})
            benchmark::RegisterBenchmark((p.name + suffix).c_str(), *run)
                ->Unit(benchmark::kMicrosecond)
                ->MinWarmUpTime(0.2);
    }

    const benchmark::ConsoleReporter::OutputOptions options = ReporterOptions(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(options);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n%-24s %12s\n", title, "ours/pixman");
    for (const Pair& p : pairs) {
        const auto ours = reporter.mTimes.find(p.name + "/ours");
        const auto theirs = reporter.mTimes.find(p.name + "/pixman");
        if (ours != reporter.mTimes.end() && theirs != reporter.mTimes.end() && theirs->second > 0)
            std::printf("%-24s %12.2f\n", p.name.c_str(), ours->second / theirs->second);
    }
    std::printf("\npeak resident memory: %.0f MB\n", PeakResidentMegabytes());
}

} // namespace TalvoBench
