// The filtered textured spans of the triangle filler, as the play field's
// particles use them: 600 turned and scaled quads of a soft round sprite,
// tinted and translucent, onto a surface whose alpha is ignored (0x888)
// and onto one with alpha. One row per vector set the build contains, the
// spans limited to it (Scalar draws one pixel at a time). Then the same
// quads with nearest texels, tinted, onto the surface whose alpha is
// ignored, as the detonation's rocks (16x16) and larger sprites (64x64).
#include "bench/BenchSupport.h"
#include "talvoappframework/core/Color.h"
#include "talvoappframework/core/TriVertex.h"
#include "talvoappframework/graphics/MemoryImage.h"
#include "talvoappframework/graphics/SWTri.h"
#include "talvoappframework/graphics/VectorSets.h"
#include "tests/support/DrawTestApp.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using Talvo::Color;
using Talvo::MemoryImage;
using Talvo::TriVertex;
using Talvo::TRect;
using namespace TalvoBench;

constexpr int kQuads = 600;
constexpr int kSprite = 32;
const Color kParticleColor(255, 200, 120, 200);

// Opaque in the middle, fading to nothing at three quarters of the way to
// the rim; about half of it is transparent, as in the particle sprites.
std::vector<uint32_t> SoftDisc()
{
    std::vector<uint32_t> pixels(kSprite * kSprite);
    std::mt19937 rng(3);
    for (int y = 0; y < kSprite; ++y) {
        for (int x = 0; x < kSprite; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f) / kSprite * 2 - 1;
            const float dy = (static_cast<float>(y) + 0.5f) / kSprite * 2 - 1;
            const float edge = std::clamp(0.75f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            const auto a = static_cast<uint32_t>(std::min(255.0f, edge * 3 * 255));
            pixels[static_cast<size_t>(y) * kSprite + x] = (a << 24) | (rng() & 0xFFFFFF);
        }
    }
    return pixels;
}

struct Scene {
    // A third of the quads upright, as unturned particles are.
    Scene() : mSprite(SoftDisc()), mDest(OpaqueNoise(kWidth, kHeight)), mQuads(TurnedQuads(kQuads, 0, 4, 24, 3)) {}

    std::vector<uint32_t>      mSprite;
    std::vector<uint32_t>      mDest;
    std::vector<QuadTriangles> mQuads;
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

// The nearest spans' texture, by its side.
const std::vector<uint32_t>& SquareSprite(int side)
{
    static const std::vector<uint32_t> small = TalvoTest::SpritePixels(16, 16, 5);
    static const std::vector<uint32_t> large = TalvoTest::SpritePixels(64, 64, 5);
    return side == 16 ? small : large;
}

// The scene's quads with a square sprite of the given side, filtered or
// nearest, the spans limited to set.
void Quads(benchmark::State& state, Talvo::PixelRows::VectorSet set, const std::vector<uint32_t>& pixels, int side,
           bool ignoredAlpha, bool filtered)
{
    using namespace Talvo::PixelRows;
    if (!IsBuilt(set) || !CanRun(set)) {
        state.SkipWithError("this build or processor lacks the set");
        return;
    }
    LimitVectorSet(set);
    Scene& s = GetScene();
    MemoryImage sprite;
    TalvoTest::SetPixels(sprite, pixels, side, side);
    MemoryImage dest;
    TalvoTest::SetPixels(dest, s.mDest, kWidth, kHeight);
    if (ignoredAlpha)
        dest.SetImageMode(false, false);
    static_assert(sizeof(QuadTriangles) == 2 * sizeof(TriVertex[3]));
    const auto* tris = reinterpret_cast<const TriVertex(*)[3]>(s.mQuads.data());
    const int count = 2 * static_cast<int>(s.mQuads.size());
    for (auto _ : state) {
        dest.BltTrianglesTex(&sprite, tris, count, TRect<int>(0, 0, kWidth, kHeight), kParticleColor, 0, 0, 0,
                             filtered);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
    LimitVectorSet(VectorSet::Avx512);
}

} // namespace

int main(int argc, char** argv)
{
    TalvoTest::DrawTestApp app;
    GetScene();
    for (const Talvo::PixelRows::VectorSet set : Talvo::PixelRows::kVectorSets) {
        for (const bool ignoredAlpha : {true, false}) {
            const std::string name = std::string("FilteredParticles/") + (ignoredAlpha ? "0888/" : "8888/") +
                                     Talvo::PixelRows::GetVectorSetName(set);
            benchmark::RegisterBenchmark(name.c_str(), [set, ignoredAlpha](benchmark::State& st) {
                Quads(st, set, GetScene().mSprite, kSprite, ignoredAlpha, true);
            })->Unit(benchmark::kMicrosecond);
        }
    }
    for (const Talvo::PixelRows::VectorSet set : Talvo::PixelRows::kVectorSets) {
        for (const int side : {16, 64}) {
            const std::string name = "NearestParticles/" + std::to_string(side) + "x" + std::to_string(side) + "/" +
                                     Talvo::PixelRows::GetVectorSetName(set);
            benchmark::RegisterBenchmark(name.c_str(), [set, side](benchmark::State& st) {
                Quads(st, set, SquareSprite(side), side, true, false);
            })->Unit(benchmark::kMicrosecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
