// The rotated blit written straight into a surface image's 800 × 600 surface,
// beside pixman turning the same source by the same angle about the same
// centre, in one run; prints ours / pixman per pair. pixman composes
// premultiplied pixels and we straight ones, so each side gets the source in
// its own form. Run with SDL_VIDEODRIVER=offscreen where there is no display.
#include "bench/BenchSupport.h"
#include "talvoappframework/core/Color.h"
#include "talvoappframework/graphics/DDImage.h"
#include "talvoappframework/display/DDInterface.h"
#include "talvoappframework/graphics/MemoryImage.h"
#include "talvoappframework/app/TalvoAppBase.h"
#include "talvoappframework/platform/DIRECTDRAW2.h"
#include "tests/support/DrawTestApp.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <vector>

namespace {

using Talvo::Color;
using Talvo::TRect;
using namespace TalvoBench;

constexpr double kAngle = 0.5;

void OursOnSurface(benchmark::State& state, int mode)
{
    Talvo::DDInterface* display = Talvo::gTalvoAppBase->mDDInterface;
    Talvo::MemoryImage source(Talvo::gTalvoAppBase);
    source.SetBits(SpriteSheet(kWidth, kHeight).data(), kWidth, kHeight, true);
    Talvo::DDImage dest(display);
    const std::vector<uint32_t> noise = OpaqueNoise(kWidth, kHeight);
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
    SetCounters(state, kWidth * kHeight);
}

void PixmanRotated(benchmark::State& state, pixman_op_t op, pixman_filter_t filter)
{
    PixmanImage src(Premultiplied(SpriteSheet(kWidth, kHeight)), kWidth, kHeight);
    PixmanImage dest(OpaqueNoise(kWidth, kHeight), kWidth, kHeight);
    const pixman_transform_t transform = RotateTransform(kWidth, kHeight, kAngle);
    pixman_image_set_transform(src.mImage, &transform);
    pixman_image_set_filter(src.mImage, filter, nullptr, 0);
    for (auto _ : state) {
        pixman_image_composite32(op, src.mImage, nullptr, dest.mImage, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    SetCounters(state, kWidth * kHeight);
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
    const std::vector<Pair> pairs = {
        {"RotateVsNearest", [](benchmark::State& st) { OursOnSurface(st, 0); },
         [](benchmark::State& st) { PixmanRotated(st, PIXMAN_OP_OVER, PIXMAN_FILTER_NEAREST); }},
        {"RotateVsBilinear", [](benchmark::State& st) { OursOnSurface(st, 0); },
         [](benchmark::State& st) { PixmanRotated(st, PIXMAN_OP_OVER, PIXMAN_FILTER_BILINEAR); }},
        {"RotateAddVsBilinear", [](benchmark::State& st) { OursOnSurface(st, 1); },
         [](benchmark::State& st) { PixmanRotated(st, PIXMAN_OP_ADD, PIXMAN_FILTER_BILINEAR); }},
    };
    RunPairs(argc, argv, pairs, "surface draw (800 x 600)");
    return 0;
}
