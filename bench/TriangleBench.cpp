// 1,000 small particle triangles on an 800 × 600 buffer: our textured
// triangle path (clip, fixed point, standard filler) beside pixman's
// triangle compositing of the same triangles with the same sprite as
// source. pixman composes premultiplied pixels through a coverage mask and
// does not map texture coordinates per triangle, so the pixels differ;
// the covered area and the blending work are the same.
#include "bench/BenchSupport.h"
#include "talvoappframework/core/Color.h"
#include "talvoappframework/graphics/MemoryImage.h"
#include "talvoappframework/graphics/SWTri.h"
#include "talvoappframework/core/TriVertex.h"
#include "tests/support/DrawTestApp.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Talvo::Color;
using Talvo::MemoryImage;
using Talvo::TriVertex;
using Talvo::TRect;
using namespace TalvoBench;

constexpr int kTriangles = 1000;
constexpr int kSprite = 16;
const Color kParticleColor(255, 200, 120, 200);

// Particle quads as the emitter makes them: two triangles of a turned
// square of 8 to 16 pixels each, spread over the screen from a fixed seed.
struct Scene {
    Scene()
        : mSprite(TalvoTest::SpritePixels(kSprite, kSprite, 11)),
          mOpaqueDest(OpaqueNoise(kWidth, kHeight))
    {
        for (const QuadTriangles& quad : TurnedQuads(kTriangles / 2, 8.0f, 4.0f, 8.0f, 0)) {
            mTriangles.push_back({{quad.mFirst[0], quad.mFirst[1], quad.mFirst[2]}});
            mTriangles.push_back({{quad.mSecond[0], quad.mSecond[1], quad.mSecond[2]}});
        }
        for (const auto& t : mTriangles) {
            const auto fixed = [](float v) { return pixman_double_to_fixed(v); };
            mPixmanTriangles.push_back({{fixed(t[0].x), fixed(t[0].y)},
                                        {fixed(t[1].x), fixed(t[1].y)},
                                        {fixed(t[2].x), fixed(t[2].y)}});
        }
    }

    struct Triangle {
        TriVertex v[3];
        const TriVertex& operator[](int i) const { return v[i]; }
    };

    std::vector<uint32_t>          mSprite;
    std::vector<uint32_t>          mOpaqueDest;
    std::vector<Triangle>          mTriangles;
    std::vector<pixman_triangle_t> mPixmanTriangles;
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

void Ours(benchmark::State& state, bool opaqueDest)
{
    Scene& s = GetScene();
    MemoryImage sprite;
    TalvoTest::SetPixels(sprite, s.mSprite, kSprite, kSprite);
    MemoryImage dest;
    TalvoTest::SetPixels(dest, s.mOpaqueDest, kWidth, kHeight);
    if (opaqueDest)
        dest.SetImageMode(false, false);  // the 0x888 filler, as on a surface
    static_assert(sizeof(Scene::Triangle) == sizeof(TriVertex[3]));
    const auto* tris = reinterpret_cast<const TriVertex(*)[3]>(s.mTriangles.data());
    for (auto _ : state) {
        dest.BltTrianglesTex(&sprite, tris, kTriangles, TRect<int>(0, 0, kWidth, kHeight), kParticleColor, 0, 0, 0,
                             false);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTriangles);
}

// One call for all triangles builds one mask over their common extent (here
// the whole screen); one call per triangle keeps each mask small.
void Pixman(benchmark::State& state, bool perTriangle)
{
    Scene& s = GetScene();
    PixmanImage sprite(Premultiplied(s.mSprite), kSprite, kSprite);
    pixman_image_set_repeat(sprite.mImage, PIXMAN_REPEAT_NORMAL);
    PixmanImage dest(Premultiplied(s.mOpaqueDest), kWidth, kHeight);
    for (auto _ : state) {
        if (perTriangle) {
            for (const pixman_triangle_t& t : s.mPixmanTriangles)
                pixman_composite_triangles(PIXMAN_OP_OVER, sprite.mImage, dest.mImage, PIXMAN_a8, 0, 0, 0, 0, 1, &t);
        } else {
            pixman_composite_triangles(PIXMAN_OP_OVER, sprite.mImage, dest.mImage, PIXMAN_a8, 0, 0, 0, 0, kTriangles,
                                       s.mPixmanTriangles.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTriangles);
}

} // namespace

int main(int argc, char** argv)
{
    TalvoTest::DrawTestApp app;
    Talvo::SWTri_RegisterStandardFillers();
    GetScene();

    benchmark::RegisterBenchmark("ParticleTriangles/ours8888", [](benchmark::State& st) { Ours(st, false); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ParticleTriangles/ours0888", [](benchmark::State& st) { Ours(st, true); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ParticleTriangles/pixmanOneCall", [](benchmark::State& st) { Pixman(st, false); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ParticleTriangles/pixmanPerTriangle",
                                 [](benchmark::State& st) { Pixman(st, true); })
        ->Unit(benchmark::kMicrosecond);

    const benchmark::ConsoleReporter::OutputOptions options = ReporterOptions(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(options);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n%-28s %14s %18s\n", "1,000 triangles (800 x 600)", "ours/one call", "ours/per triangle");
    const auto time = [&](const std::string& name) {
        const auto found = reporter.mTimes.find(name);
        return found != reporter.mTimes.end() ? found->second : 0.0;
    };
    const double oneCall = time("ParticleTriangles/pixmanOneCall");
    const double perTriangle = time("ParticleTriangles/pixmanPerTriangle");
    for (const char* name : {"ParticleTriangles/ours8888", "ParticleTriangles/ours0888"}) {
        const double ours = time(name);
        if (ours > 0 && oneCall > 0 && perTriangle > 0)
            std::printf("%-28s %14.2f %18.2f\n", name, ours / oneCall, ours / perTriangle);
    }
    return 0;
}
