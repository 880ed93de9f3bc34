// The rotated blit written straight into a surface image's 800 × 600 surface,
// beside pixman turning the same source by the same angle about the same
// centre, in one run; prints ours / pixman per pair. pixman composes
// premultiplied pixels and we straight ones, so each side gets the source in
// its own form. Run with SDL_VIDEODRIVER=offscreen where there is no display.
#include "bench/BenchSupport.h"
#include "talvoappframework/Color.h"
#include "talvoappframework/DDImage.h"
#include "talvoappframework/DDInterface.h"
#include "talvoappframework/MemoryImage.h"
#include "talvoappframework/TalvoAppBase.h"
#include "talvoappframework/platform/DIRECTDRAW2.h"
#include "tests/support/DrawTestApp.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <vector>

namespace {

using Talvo::Color;
using Talvo::TRect;
using TalvoBench::PixmanImage;
using TalvoBench::Premultiplied;

constexpr int    kWidth = 800;
constexpr int    kHeight = 600;
constexpr double kAngle = 0.5;

std::vector<uint32_t> SpriteSheet()
{
    return TalvoBench::SpriteSheet(kWidth, kHeight);
}

std::vector<uint32_t> OpaqueNoise()
{
    return TalvoBench::OpaqueNoise(kWidth, kHeight);
}

void SetCounters(benchmark::State& state)
{
    TalvoBench::SetCounters(state, kWidth * kHeight);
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

void PixmanRotated(benchmark::State& state, pixman_op_t op, pixman_filter_t filter)
{
    PixmanImage src(Premultiplied(SpriteSheet()), kWidth, kHeight);
    PixmanImage dest(OpaqueNoise(), kWidth, kHeight);
    const pixman_transform_t transform = TalvoBench::RotateTransform(kWidth, kHeight, kAngle);
    pixman_image_set_transform(src.mImage, &transform);
    pixman_image_set_filter(src.mImage, filter, nullptr, 0);
    for (auto _ : state) {
        pixman_image_composite32(op, src.mImage, nullptr, dest.mImage, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    SetCounters(state);
}

} // namespace

int main(int argc, char** argv)
{
    TalvoTest::DrawTestApp app;
    // Off-screen surfaces need the display object but no window; a display
    // without 3-D sends the rotated blit to the surface.
    app.mDDInterface->mDirectDraw = new Talvo::DIRECTDRAW2(nullptr);
    app.mDDInterface->mIs3D = false;

    // Our rotated blit is always bilinear: against both pixman filters.
    const std::vector<TalvoBench::Pair> pairs = {
        {"RotateVsNearest", [](benchmark::State& st) { OursOnSurface(st, 0); },
         [](benchmark::State& st) { PixmanRotated(st, PIXMAN_OP_OVER, PIXMAN_FILTER_NEAREST); }},
        {"RotateVsBilinear", [](benchmark::State& st) { OursOnSurface(st, 0); },
         [](benchmark::State& st) { PixmanRotated(st, PIXMAN_OP_OVER, PIXMAN_FILTER_BILINEAR); }},
        {"RotateAddVsBilinear", [](benchmark::State& st) { OursOnSurface(st, 1); },
         [](benchmark::State& st) { PixmanRotated(st, PIXMAN_OP_ADD, PIXMAN_FILTER_BILINEAR); }},
    };
    TalvoBench::RunPairs(argc, argv, pairs, "surface draw (800 x 600)");
    return 0;
}
