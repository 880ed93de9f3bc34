// The play field's particles per frame: the update (owner rule, trails,
// emitters) and the draw, with the present, as the main loop runs them.
// Two scenes: the bonus round's detonation of 150 stones at its peak (the
// frame right after every stone exploded), and a busy level in its steady
// state (path sparkles, skull smoke and breath, the full-bar sparks, a held
// fireball, explosions and dust). With 3-D the renderer draws on Mesa's
// llvmpipe under the offscreen driver; without, the software path draws.
// The particles are soft discs made here, or, in the rows so named, the
// game's own images from the generated data (shards, smoke with clear
// margins). CPU time is the process's, so llvmpipe's worker threads count.
#include "bench/BenchHome.h"
#include "game/field/Board.h"
#include "game/field/CSkullOfDoom.h"
#include "game/field/Emiter1.h"
#include "game/field/Particle.h"
#include "game/particles/psParticleSystem.h"
#include "game/res/Res.h"
#include "PakLib/ResourceFolder.h"
#include "talvoappframework/display/DDInterface.h"
#include "talvoappframework/graphics/DDImage.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/platform/HostWindow.h"
#include "talvoappframework/resources/ResourceManager.h"
#include "talvoappframework/widgets/WidgetManager.h"
#include "tests/integration/scene/SceneApp.h"
#include "tests/support/PsiFiles.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kFrameTicks = 100.0f / 60;  // a 60 Hz frame in logic ticks
constexpr int kStones = 150;

// main sets this before any row runs. GameImages turns the resource folder to the generated data
// and back to this one, so the particle templates are read from here in every scene.
std::string gDataFolder;

/// A play field that runs only its particles: each frame's update advances
/// them (and, for the busy level, emits what a level emits), each draw
/// clears the field and draws the lists and emitters as the play field does.
class ParticleField : public Talvo::Board {
public:
    // The size equals the 800 by 600 rectangle that Draw fills.
    ParticleField() { Resize(0, 0, 800, 600); }

    // A busy frame emits before it updates, so new particles are advanced once before they are
    // first drawn. MarkDirty must follow each update: Frame draws through DrawDirtyStuff, and the
    // picture changes every time.
    void UpdateF(float dt) override
    {
        if (mBusy)
            EmitBusyFrame();
        UpdateParticles(dt);
        MarkDirty();
    }
    // The fill covers the whole field, so nothing of the last frame shows through. The two
    // DrawPathParticles passes put one part of the path particles beneath the main list and the
    // other part on top of it; the full-bar systems come last, above both.
    void Draw(Talvo::Graphics* g) override
    {
        g->SetColor(Talvo::Color(20, 30, 40));
        g->FillRect(0, 0, 800, 600);
        DrawPathParticles(g, false);
        DrawParticles(g);
        DrawPathParticles(g, true);
        for (PSys::psParticleSystem* system : mBarSystems)
            system->Render(g);
    }

    // Starts from deleted particles and a fixed seed, so every call repeats the same sequence of
    // rand() and bursts do not pile up from one iteration to the next. The multipliers scatter the
    // stones without random numbers, x within 40 to 759 and y within 60 to 539. Stone 20, for
    // example, gets x = 40 + 740 % 720 = 60, y = 60 + 1060 % 480 = 160 and the last argument 58 +
    // 2 = 60.
    void Detonate()
    {
        DeleteParticles();
        srand(1234);
        for (int i = 0; i < kStones; ++i)
            EmitBallExlosion(40 + (i * 37) % 720, 60 + (i * 53) % 480, 58 + i % 6);
    }

    // Counts the two particle lists only; the smoke and bar systems are reported apart, as the
    // "systems" counter.
    size_t Particles() const { return mParticles.size() + mPathParticles.size(); }

    // Off for the detonation rows, so that nothing refills the field while it empties;
    // BM_BusyLevel turns it on after the scene is built.
    bool                mBusy = false;
    // Counts busy frames only; the scene's first frame runs with mBusy off and leaves it at 0.
    int                 mFrame = 0;
    // Handed to EmitWziew on each busy frame; ParticleScene sets it open beforehand.
    Talvo::CSkullOfDoom mSkull;

private:
    // Everything here follows from mFrame, which is raised first, so the first call sees 1. The
    // emissions tested against 1 therefore start on that first frame, while those tested against 0
    // wait for a full period, the ball explosion for instance until frame 20.
    void EmitBusyFrame()
    {
        ++mFrame;
        // An angle in radians: at 0.02 a frame the emitters go round once in about 314 frames.
        const float t = static_cast<float>(mFrame) * 0.02f;
        mPathEmitter1->SetPos(400 + 300 * std::cos(t), 300 + 200 * std::sin(t));
        mPathEmitter1->SetAngle(t);
        mPathEmitter1->UpdateF(kFrameTicks);
        // The second emitter runs half a turn from the first on a smaller ellipse: at t = 0 they
        // would stand at (150, 300) and (700, 300). Both ellipses stay inside the field.
        mPathEmitter2->mUpperLayer = true;
        mPathEmitter2->SetPos(400 - 250 * std::cos(t), 300 - 150 * std::sin(t));
        mPathEmitter2->SetAngle(-t);
        mPathEmitter2->UpdateF(kFrameTicks);
        if (mFrame % 60 == 1) {
            EmitSkullSmoke(120, 420, false);
            EmitSkullSmoke(680, 420, true);
        }
        if (mFrame % 120 == 1)
            EmitFullBar();
        EmitWziew(&mSkull, kFrameTicks);
        EmitFireParticles(400, 540, 3, 1);
        // The y runs from 200 up to 499 and jumps back every 300 frames.
        EmitSpearParticles(300, 200 + static_cast<float>(mFrame % 300), 3, 2);
        // Frame 20 gives x = 100 + 140 = 240, y = 100 + 220 = 320 and the last argument 58 + 2 =
        // 60; frames 40 and 60 pass 62 and 58, after which the three values repeat.
        if (mFrame % 20 == 0)
            EmitBallExlosion(100 + (mFrame * 7) % 600, 100 + (mFrame * 11) % 400, 58 + mFrame % 6);
        if (mFrame % 10 == 0)
            EmitDust(200 + (mFrame * 3) % 400, 300, 1, 1, false, 2);
        if (mFrame % 45 == 0)
            EmitStarDust(400, 50, 4, 0, 1.5f, false);
    }
};

/// Images for every particle kind, made on the display and bound into the
/// resource table's handles for as long as the scene lives.
class ParticleImages {
public:
    explicit ParticleImages(Talvo::DDInterface* display)
    {
        // The id indexes gResources. The width is that of the whole strip and must divide evenly
        // by the columns: 480 over 15 columns makes cells 32 pixels wide. The height counts as a
        // single row.
        struct Shape {
            int id, width, height, columns;
        };
        std::vector<Shape> shapes = {
            {51, 480, 32, 15}, {52, 32, 32, 1},  {131, 64, 64, 1}, {132, 32, 32, 1}, {134, 96, 32, 3},
            {135, 32, 32, 1},  {136, 128, 64, 2}, {137, 64, 64, 1}, {138, 64, 64, 1}, {140, 16, 16, 1},
            {141, 64, 64, 1},  {142, 16, 16, 1}, {173, 160, 400, 4}, {181, 32, 32, 1}, {182, 32, 32, 1},
            {302, 32, 32, 1},
        };
        for (int id = 115; id <= 130; ++id)
            shapes.push_back({id, 16, 16, 1});
        for (const Shape& s : shapes) {
            auto image = std::make_unique<Talvo::DDImage>(display);
            image->Create(s.width, s.height);
            image->mNumCols = s.columns;
            uint32_t* bits = image->GetBits();
            for (int y = 0; y < s.height; ++y)
                for (int x = 0; x < s.width; ++x) {
                    // Maps the pixel's centre within its own cell to -1..1. In a 32 pixel cell, x
                    // = 0 gives -0.96875 and x = 31 gives 0.96875; x = 32 starts the next cell at
                    // -0.96875 again, so each column gets its own disc.
                    const float cx = (static_cast<float>(x % (s.width / s.columns)) + 0.5f) /
                                         static_cast<float>(s.width / s.columns) * 2 - 1;
                    const float cy = (static_cast<float>(y) + 0.5f) / static_cast<float>(s.height) * 2 - 1;
                    // The limit of 1 matters in the corners, where the distance reaches about 1.37
                    // in a 32 pixel square: without it alpha would go negative, and converting
                    // that to an unsigned integer is undefined.
                    const float d = std::fmin(1.0f, std::sqrt(cx * cx + cy * cy));
                    // Falls off linearly from the centre to 0 at the rim. The pixels nearest the
                    // centre of a 32 by 32 disc have d of about 0.044 and get 243.
                    const auto alpha = static_cast<uint32_t>(255 * (1 - d));
                    // Alpha goes into the top byte; the colour below it is the same in every pixel
                    // and is not scaled by alpha.
                    bits[y * s.width + x] = (alpha << 24) | 0x00FFD0A0u;
                }
            // Comes once for each image, after its last pixel is written.
            image->BitsChanged();
            *static_cast<Talvo::Image**>(Talvo::gResources[s.id]) = image.get();
            // Remembered so that the destructor clears just the handles set here. Moving the
            // unique_ptr below does not move the image, so the raw pointer in the handle stays
            // valid.
            mBound.push_back(s.id);
            mImages.push_back(std::move(image));
        }
    }
    // The body runs before the members are destroyed, so the handles are null by the time mImages
    // frees the images they pointed to.
    ~ParticleImages()
    {
        for (int id : mBound)
            *static_cast<Talvo::Image**>(Talvo::gResources[id]) = nullptr;
    }
    ParticleImages(const ParticleImages&) = delete;
    ParticleImages& operator=(const ParticleImages&) = delete;

private:
    std::vector<std::unique_ptr<Talvo::DDImage>> mImages;
    std::vector<int>                             mBound;
};

/// The "Game" group of the generated data loaded and bound; its image
/// handles are cleared again when this goes, before the images do.
class GameImages {
public:
    // Stops at the first step that fails and keeps the manager's text in mError; the caller must
    // check Error() before using the images.
    explicit GameImages(Talvo::ResourceManager* manager)
    {
        Talvo::SetResourceFolder(std::string(KRAVELLA_DATA_DIR) + "/");
        if (!manager->ParseResourcesFile("properties/resources.xml") || !manager->LoadResources("Game") ||
            !Talvo::ExtractResourcesByName(manager, "Game"))
            mError = "group Game: " + manager->GetErrorText();
        // Reached after a failure as well, since the error is only stored. The scene loads its
        // particle templates next and needs the bench's own folder back.
        Talvo::SetResourceFolder(gDataFolder);
    }
    // Goes through the whole table and clears every handle of the image kind, whichever group it
    // belongs to. It frees no image.
    ~GameImages()
    {
        for (int id = 0; id < Talvo::kResourceCount; ++id)
            if (Talvo::GetResourceKind(id) == Talvo::ResourceKind::Image)
                *static_cast<Talvo::Image**>(Talvo::gResources[id]) = nullptr;
    }
    GameImages(const GameImages&) = delete;
    GameImages& operator=(const GameImages&) = delete;

    const std::string& Error() const { return mError; }

private:
    std::string mError;
};

/// The application with the particle field shown, ready for frames.
class ParticleScene {
public:
    // A failure is stored and ends the construction early, leaving later members null, so callers
    // must look at Error() before they use Field() or Frame().
    explicit ParticleScene(bool with3D, bool gameImages = false)
    {
        mApp = std::make_unique<TalvoTest::SceneApp>();
        mApp->Init();
        if (!mApp->mInitialized || mApp->mDDInterface == nullptr) {
            mError = "Init failed";
            return;
        }
        // Only the software path is asked for; with 3-D the application must have come up
        // accelerated by itself. The check below catches a wrong mode in both cases, so a row
        // never reports times for the other renderer.
        if (!with3D)
            mApp->Set3DAcclerated(false, true);
        if (mApp->Is3DAccelerated() != with3D) {
            mError = "the display did not take the asked 3-D mode";
            return;
        }
        // Just one of the two image sources is made, and before the field exists, so the handles
        // are bound by the first draw.
        if (gameImages) {
            mGameImages = std::make_unique<GameImages>(mApp->mResourceManager);
            if (!mGameImages->Error().empty()) {
                mError = mGameImages->Error();
                return;
            }
        } else {
            mImages = std::make_unique<ParticleImages>(mApp->mDDInterface);
        }
        mField = std::make_unique<ParticleField>();
        mField->LoadParticleTemplates();
        // A null template here means that its file was not loaded, and the row is skipped with an
        // error.
        if (mField->mSkullSmokeTemplate == nullptr || mField->mFullBarTemplate == nullptr) {
            mError = "the particle files did not load";
            return;
        }
        mField->mSkull.mOpen = true;
        // Both glares lie outside the 800 by 600 field.
        mField->EmitGlare(-200, -200, 10);
        mField->EmitGlare(-200, -200, 10);
        mApp->mWidgetManager->AddWidget(mField.get());
        mApp->mWindow->Show();
        // Being in the constructor, this frame stays out of the timed loops.
        Frame();  // textures are made on the first draw
    }
    // The order matters: the widget manager lets go of the field before it is deleted, the image
    // handles are cleared next, and the application, which holds the display and the resource
    // manager, goes last.
    ~ParticleScene()
    {
        if (mField != nullptr)
            mApp->mWidgetManager->RemoveWidget(mField.get());
        mField.reset();
        mImages.reset();
        mGameImages.reset();
        mApp.reset();
    }
    ParticleScene(const ParticleScene&) = delete;
    ParticleScene& operator=(const ParticleScene&) = delete;

    // DoUpdateFramesF brings the field's UpdateF, which marks it dirty; DrawDirtyStuff must come
    // after it to draw this frame's state.
    void Frame()
    {
        mApp->UpdateFrames();
        mApp->DoUpdateFramesF(kFrameTicks);
        mApp->DrawDirtyStuff();
    }

    ParticleField&     Field() { return *mField; }
    const std::string& Error() const { return mError; }

private:
    std::unique_ptr<TalvoTest::SceneApp> mApp;
    std::unique_ptr<ParticleImages>      mImages;
    std::unique_ptr<GameImages>          mGameImages;
    std::unique_ptr<ParticleField>       mField;
    std::string                          mError;
};

// Each iteration detonates anew with the clock stopped, so every timed frame is the first after
// the burst. The particles are counted before that frame's update.
template <bool With3D, bool GameArt = false>
void BM_DetonationPeak(benchmark::State& state)
{
    ParticleScene scene(With3D, GameArt);
    if (!scene.Error().empty()) {
        state.SkipWithError(scene.Error().c_str());
        return;
    }
    double particles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.Field().Detonate();
        particles += static_cast<double>(scene.Field().Particles());
        state.ResumeTiming();
        scene.Frame();
    }
    state.counters["particles"] = particles / static_cast<double>(state.iterations());
}

/// The update alone at the peak: the owner rule over every particle.
void BM_DetonationUpdate(benchmark::State& state)
{
    // Needs no application, display or images, because UpdateParticles is called directly and
    // nothing is drawn.
    ParticleField field;
    double particles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        field.Detonate();
        particles += static_cast<double>(field.Particles());
        state.ResumeTiming();
        field.UpdateParticles(kFrameTicks);
    }
    state.counters["particles"] = particles / static_cast<double>(state.iterations());
}

/// Every frame of the detonation until the field is empty, per frame.
template <bool With3D, bool GameArt = false>
void BM_DetonationWhole(benchmark::State& state)
{
    ParticleScene scene(With3D, GameArt);
    if (!scene.Error().empty()) {
        state.SkipWithError(scene.Error().c_str());
        return;
    }
    int64_t frames = 0;
    double  seconds = 0;  // wall time of the frames alone
    for (auto _ : state) {
        // This call counts towards the benchmark's own time per detonation, but not towards the
        // wall time measured below.
        scene.Field().Detonate();
        const auto start = std::chrono::steady_clock::now();
        // The frames end once four or fewer particles are left in the two lists together.
        while (scene.Field().Particles() > 4) {
            scene.Frame();
            ++frames;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // Frames are summed over all iterations: 600 in 3 iterations would give 200 for a detonation.
    state.counters["frames/detonation"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["wall_ms/frame"] = seconds * 1000 / static_cast<double>(frames);
}

template <bool With3D>
void BM_BusyLevel(benchmark::State& state)
{
    ParticleScene scene(With3D);
    if (!scene.Error().empty()) {
        state.SkipWithError(scene.Error().c_str());
        return;
    }
    scene.Field().mBusy = true;
    // The 300 frames take in five rounds of skull smoke (frames 1, 61, 121, 181 and 241) and three
    // of full-bar sparks (1, 121 and 241). The first timed frame is number 301, which starts a new
    // round of smoke.
    for (int i = 0; i < 300; ++i)  // into the steady state
        scene.Frame();
    double particles = 0;
    for (auto _ : state) {
        scene.Frame();
        particles += static_cast<double>(scene.Field().Particles());
    }
    state.counters["particles"] = particles / static_cast<double>(state.iterations());
    // A snapshot after the last frame, unlike the particles, which are averaged over the frames.
    state.counters["systems"] =
        static_cast<double>(scene.Field().mSmokeSystems.size() + scene.Field().mBarSystems.size());
    CountMemory(state);
}

BENCHMARK(BM_DetonationPeak<true>)->Name("Detonation/peak_frame/3D_llvmpipe")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_DetonationPeak<false>)->Name("Detonation/peak_frame/software")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_DetonationPeak<true, true>)->Name("Detonation/peak_frame/3D_llvmpipe/game_images")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_DetonationPeak<false, true>)->Name("Detonation/peak_frame/software/game_images")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_DetonationUpdate)->Name("Detonation/peak_update_only")->Unit(benchmark::kMillisecond);
// One iteration is a whole detonation of many frames, so the count is fixed at 3 instead of left
// to the library.
BENCHMARK(BM_DetonationWhole<true>)->Name("Detonation/whole/3D_llvmpipe")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);
BENCHMARK(BM_DetonationWhole<false>)->Name("Detonation/whole/software")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);
BENCHMARK(BM_DetonationWhole<true, true>)->Name("Detonation/whole/3D_llvmpipe/game_images")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);
BENCHMARK(BM_DetonationWhole<false, true>)->Name("Detonation/whole/software/game_images")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);
BENCHMARK(BM_BusyLevel<true>)->Name("BusyLevel/frame/3D_llvmpipe")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_BusyLevel<false>)->Name("BusyLevel/frame/software")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Replaces an existing file. If it cannot be opened the stream is already in a failed state, the
// write does nothing and the result is false.
bool WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Makes the two files behind the templates that ParticleScene checks, and must run before the
// first scene is built.
bool WriteParticleFiles(const std::string& folder)
{
    std::filesystem::create_directories(folder + "/Particles");
    TalvoTest::PsiRecord smoke;
    smoke.emission = 40;
    smoke.lifetime = 2;
    smoke.lifeMin = 0.8f;
    smoke.lifeMax = 1.6f;
    smoke.spread = 0.8f;
    smoke.speedMin = 0.5f;
    smoke.speedMax = 1.5f;
    smoke.sizeStart = 0.5f;
    smoke.sizeEnd = 1.5f;
    smoke.sizeVar = 0.3f;
    smoke.spinEnd = 2;
    smoke.colorStart[3] = 0.6f;
    smoke.colorEnd[3] = 0;
    // Starts as a copy, so the sizes, the spin and the colours, with their fade from 0.6 to 0 in
    // the fourth component, carry over from the smoke.
    TalvoTest::PsiRecord bar = smoke;
    bar.emission = 100;
    bar.lifetime = 1;
    bar.lifeMin = 0.3f;
    bar.lifeMax = 0.6f;
    bar.spread = 6.28f;
    bar.gravityMin = bar.gravityMax = 3;
    const std::string additive = TalvoTest::PsiTags().Additive(true).Bytes();
    // The additive tag bytes follow the record in the second file only. If the first file fails,
    // the second is not written.
    return WriteBytes(folder + "/Particles/SkullSmoke.psi", smoke.Bytes()) &&
           WriteBytes(folder + "/Particles/FullBar.psi", bar.Bytes() + additive);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string home = UsePrivateHome("particlebench");
    if (home.empty())
        return 1;

    gDataFolder = home + "/data";
    if (!WriteParticleFiles(gDataFolder)) {
        std::fprintf(stderr, "cannot write the particle files\n");
        return 1;
    }
    Talvo::SetResourceFolder(gDataFolder);

    // The rows registered above run only here, when the folder is set and its files exist.
    const bool ran = RunBenchmarks(argc, argv);

    LeavePrivateHome(home);
    return ran ? 0 : 1;
}
