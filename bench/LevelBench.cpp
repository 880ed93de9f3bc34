// A busy level of the generated data set, per frame: the level's update and
// draw as the play field runs them, with the present. The level is the last
// Volcano level with two paths; its chains are let roll until about 150
// stones are on the field, then every frame the level goes on with
// matches, combo banners, score captions, meteor showers and the full
// bar's sparks. The update is the controller's tick
// (once or twice a frame, 100 ticks a second against 60 frames) and the
// frame updates of what the play field has so far (particles, skulls,
// meteors, weather, powerups, banners, top bar, aim); the draw makes the
// play field's calls in their order: background, scenery layers with the
// chains between them, skulls, launcher and aim, meteors, weather, top
// bar, particles, banners. With 3-D the renderer draws on Mesa's llvmpipe
// under the offscreen driver; without, the software path draws.
// CPU time is the process's, so llvmpipe's worker threads count.
#include "game/engine/CBall.h"
#include "game/engine/CLevel.h"
#include "game/engine/CMachine.h"
#include "game/engine/CMagnet.h"
#include "game/engine/CManager.h"
#include "game/engine/CWave.h"
#include "game/field/Board.h"
#include "game/field/CUpperGuiBar.h"
#include "game/res/Res.h"
#include "PakLib/ResourceFolder.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/platform/HostWindow.h"
#include "talvoappframework/resources/ResourceManager.h"
#include "talvoappframework/widgets/WidgetManager.h"
#include "tests/integration/scene/SceneApp.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>

namespace {

constexpr float kFrameTicks = 100.0f / 60;  // a 60 Hz frame in logic ticks
constexpr int   kBusyStones = 150;

int gBusyLevel = -1;  // 0-based; chosen in main

int Stones(const Talvo::CManager& manager)
{
    int stones = 0;
    for (const Talvo::CWave& chain : manager.mWaves)
        stones += static_cast<int>(chain.mBallsList.size()) - 1;
    return stones;
}

/// The play field as far as it exists, running one level with the calls
/// the full play field makes, plus the busy level's events.
class BusyField : public Talvo::Board {
public:
    BusyField() { Resize(0, 0, 800, 600); }

    /// Sets the level up afresh on this field and lets its chains roll in
    /// until the field is busy; false when it did not load with two paths.
    /// A level object loads its paths once, so each start makes a new one.
    bool Start()
    {
        delete mLevelManager;
        mLevelManager = new Talvo::CManager(nullptr);
        Talvo::CManager& m = *mLevelManager;
        m.mBoard = this;
        m.LoadMachine();
        m.mMagnet = new Talvo::CMagnet();
        char file[64];
        std::snprintf(file, sizeof file, "Levels\\Level%dSet.txt", gBusyLevel + 1);
        if (m.mLevel->LoadParametersForLvl(file) != 0 || !m.mLevel->mSecondPath)
            return false;
        m.mLevel->SetActualLevel(gBusyLevel);
        m.mIntroRunning = false;
        m.mIntroCountdown = 0;
        m.mIntroFade = 0;
        mShowPathDone = true;
        if (mMeteorsActive)
            DeactivateMeteors(false);
        DeleteParticles();
        delete mUpperGuiBar;
        mUpperGuiBar = new Talvo::CUpperGuiBar(this);
        m.InitMap();
        m.mTargetBalls = 100000;  // the level goes on feeding its paths
        // Rolled in, and a good way along both paths.
        for (int i = 0; i < 3000 && m.GetDistance() < 0.45f; ++i) {
            Feed();
            m.Update();
        }
        return Stones(m) >= kBusyStones - 30 && m.mWaves.size() >= 2;
    }

    /// While the field holds fewer than the busy count: stones added behind
    /// the last chain of each path, as a bonus round refills its chains,
    /// and a new chain on a path once its last one has left the start.
    void Feed()
    {
        Talvo::CManager& m = *mLevelManager;
        for (int path = 0; path < 2 && Stones(m) < kBusyStones; ++path) {
            Talvo::CWave* last = nullptr;
            for (Talvo::CWave& chain : m.mWaves)
                if (chain.mOnPath2 == path)
                    last = &chain;
            if (last == nullptr || last->mBallsList.size() < 2)
                continue;
            const double rear = last->mBallsList.back().mPosInCurve;
            if (Stones(m) < kBusyStones - 40 && rear >= 3 * Talvo::CBall::kPitch)
                m.AddWave(m.mLevel->GetWaveLength(), m.mLevel->GetActiveBalls(), path == 0);
            else if (std::prev(last->mBallsList.end(), 2)->mPosInCurve >= Talvo::CBall::kPitch)
                m.AddBallsToWave(last, m.mLevel->GetActiveBalls());
        }
    }

    /// The play field's tick: the level update, the launcher and the aim.
    void Update() override
    {
        Talvo::CManager& m = *mLevelManager;
        ++mTicks;
        Feed();
        if (m.Update() == -1 || m.GetDistance() > 0.93f || Stones(m) < kBusyStones - 40)
            mNeedsRefill = true;
        const float x = 400 + 300 * std::sin(static_cast<float>(mTicks) * 0.01f);
        m.mMachine->mLastX = m.mMachine->GetPosX();
        m.mMachine->UpdateF(1);
        m.mMachine->SetPosXY(x - 56.5f, 522);
        m.UpdateMagnet();
        MarkDirty();
    }

    /// The play field's frame update of what exists, and the busy level's
    /// events: a match every 20 frames, a banner every 90, the full bar's
    /// sparks every 120, a meteor shower every 5 seconds. Its meteors
    /// destroy stones; the field is set up again, outside the timing, once
    /// it holds 40 fewer than the busy count.
    void UpdateF(float dt) override
    {
        Talvo::CManager& m = *mLevelManager;
        ++mFrames;
        if (mFrames % 20 == 0 && !m.mWaves.empty()) {
            const std::vector<Talvo::TPoint<double>> stones = m.GetBallPositions();
            const Talvo::TPoint<double>& at = stones[static_cast<std::size_t>(mFrames * 7) % stones.size()];
            EmitBallExlosion(static_cast<int>(at.mX), static_cast<int>(at.mY), 58 + mFrames % 6);
            m.mCombo += 1;
            m.ExplosionOccured(3, 58 + mFrames % 6, at);
        }
        if (mFrames % 90 == 0)
            AddComboInfo(mFrames % 180 == 0 ? COMBO_AVALANCHE : CHAIN_GOOD);
        if (mFrames % 120 == 0) {
            EmitFullBar();
            mUpperGuiBar->ShowGlow();
        }
        if (!mMeteorsActive && mFrames % 300 == 0)
            ActivateMeteors();
        m.mMagnet->UpdateF(dt);
        // The captions rise and go as the play field's caption update moves them.
        for (auto it = mCaptions.begin(); it != mCaptions.end();) {
            if (it->mLife == 0) {
                it = mCaptions.erase(it);
                continue;
            }
            it->mY += it->mSpeedY * dt;
            it->mLife -= 1;
            ++it;
        }
        UpdateFlingBonusesF(dt);
        UpdatePteroRound(dt);
        mUpperGuiBar->UpdateF(dt);
        UpdateParticles(dt);
        UpdateWeather(dt);
        UpdateMeteors(dt);
        UpdatePowerUps(dt);
        ShakeLevel(dt);
        UpdateSkullOfDoom(dt, 0);
        UpdateSkullOfDoom(dt, 1);
        UpdateLayer4Rotate(dt, 4);
        UpdateLayer4Rotate(dt, 11);
        UpdateLayer4Rotate(dt, 14);
    }

    void Draw(Talvo::Graphics* g) override
    {
        Talvo::CManager& m = *mLevelManager;
        Talvo::CLevel& level = *m.mLevel;
        g->SetLinearBlend(true);
        g->mImageOffsetX = static_cast<int>(mShakeOffsetX);
        g->mImageOffsetY = static_cast<int>(mShakeOffsetY);
        m.DrawLevel(g);
        DrawSkullOfDoomBootm(g);
        for (int layer = 0; layer <= 13; ++layer) {
            level.DrawLayer(g, layer);
            if (layer == 2) {
                m.DrawBalls(g);
                DrawPathParticles(g, false);
            } else if (layer == 3) {
                DrawPathParticles(g, true);
            }
        }
        m.DrawPteranodon(g);
        DrawSkullOfDoom(g, 0);
        const int shakeX = g->mImageOffsetX, shakeY = g->mImageOffsetY;
        g->mImageOffsetX = g->mImageOffsetY = 0;
        const std::list<Talvo::TObject*>& front = level.mLayers[14];
        if (!front.empty())
            front.front()->Draw(g);
        m.DrawMagnet(g, m.mBallOnMachine != nullptr);
        m.mMachine->DrawMachine(g);
        m.mMachine->DrawHead(g);
        g->mImageOffsetX = shakeX;
        g->mImageOffsetY = shakeY;
        for (auto it = front.begin(); it != front.end(); ++it)
            if (it != front.begin())
                (*it)->Draw(g);
        g->mImageOffsetX = g->mImageOffsetY = 0;
        DrawPowerUps(g);
        DrawMeteors(g);
        DrawWeather(g);
        mUpperGuiBar->Draw(g, true);
        DrawParticles(g);
        DrawPowerUps(g);
        DrawFlingAddBonuses(g);
        DrawPterRound(g);
    }

    bool mNeedsRefill = false;
    int  mTicks = 0;
    int  mFrames = 0;
};

/// The application with the data folder's groups loaded and the busy
/// field shown, ready for frames.
class LevelScene {
public:
    explicit LevelScene(bool with3D)
    {
        mApp = std::make_unique<TalvoTest::SceneApp>();
        mApp->Init();
        if (!mApp->mInitialized || mApp->mDDInterface == nullptr) {
            mError = "Init failed";
            return;
        }
        if (!with3D)
            mApp->Set3DAcclerated(false, true);
        if (mApp->Is3DAccelerated() != with3D) {
            mError = "the display did not take the asked 3-D mode";
            return;
        }
        mApp->LoadResourceManifest();
        const std::string levelGroup = "Level" + std::to_string(gBusyLevel + 1);
        for (const std::string& group : {std::string("Init"), std::string("Game"), levelGroup}) {
            if (!mApp->mResourceManager->LoadResources(group) ||
                !Talvo::ExtractResourcesByName(mApp->mResourceManager, group.c_str())) {
                mError = "group " + group + ": " + mApp->mResourceManager->GetErrorText();
                return;
            }
        }
        srand(20240611);
        mField = std::make_unique<BusyField>();
        mField->LoadParticleTemplates();
        if (!mField->Start()) {
            mError = "the busy level did not load with two paths and its stones";
            return;
        }
        mApp->mWidgetManager->AddWidget(mField.get());
        mApp->mWindow->Show();
        for (int i = 0; i < 120; ++i)  // textures are made on the first draws; effects reach their steady state
            Frame();
    }
    ~LevelScene()
    {
        if (mField != nullptr)
            mApp->mWidgetManager->RemoveWidget(mField.get());
        mField.reset();
        mApp.reset();
    }
    LevelScene(const LevelScene&) = delete;
    LevelScene& operator=(const LevelScene&) = delete;

    /// The ticks this frame is due, then the frame update.
    void Update()
    {
        mTickDebt += kFrameTicks;
        while (mTickDebt >= 1) {
            mApp->UpdateFrames();
            mTickDebt -= 1;
        }
        mApp->DoUpdateFramesF(kFrameTicks);
    }
    void Draw() { mApp->DrawDirtyStuff(); }
    void Frame()
    {
        Update();
        Draw();
    }
    /// New chains when the level neared its end; false when it did.
    bool KeepBusy()
    {
        if (!mField->mNeedsRefill)
            return false;
        mField->Start();
        mField->mNeedsRefill = false;
        return true;
    }

    BusyField&         Field() { return *mField; }
    const std::string& Error() const { return mError; }

private:
    std::unique_ptr<TalvoTest::SceneApp> mApp;
    std::unique_ptr<BusyField>           mField;
    std::string                          mError;
    float                                mTickDebt = 0;
};

void Count(benchmark::State& state, LevelScene& scene, double stones, double particles)
{
    const auto n = static_cast<double>(state.iterations());
    state.counters["stones"] = stones / n;
    state.counters["particles"] = particles / n;
    state.counters["meteors"] = static_cast<double>(scene.Field().mMeteors.size());
}

enum class Part { kUpdate, kDraw, kFrame };

constexpr int kFrames = 600;  // ten seconds of play at 60 frames a second

template <bool With3D, Part What>
void BM_BusyLevel(benchmark::State& state)
{
    LevelScene scene(With3D);
    if (!scene.Error().empty()) {
        state.SkipWithError(scene.Error().c_str());
        return;
    }
    double stones = 0, particles = 0;
    for (auto _ : state) {
        if (scene.KeepBusy()) {
            state.PauseTiming();
            for (int i = 0; i < 60; ++i)
                scene.Frame();
            state.ResumeTiming();
        }
        if (What == Part::kDraw) {
            state.PauseTiming();
            scene.Update();
            state.ResumeTiming();
            scene.Draw();
        } else if (What == Part::kUpdate) {
            scene.Update();
            state.PauseTiming();
            scene.Draw();
            state.ResumeTiming();
        } else {
            scene.Frame();
        }
        stones += Stones(*scene.Field().mLevelManager);
        particles += static_cast<double>(scene.Field().mParticles.size() + scene.Field().mPathParticles.size());
    }
    Count(state, scene, stones, particles);
}

BENCHMARK(BM_BusyLevel<true, Part::kFrame>)->Name("BusyLevel/frame/3D_llvmpipe")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(kFrames);
BENCHMARK(BM_BusyLevel<true, Part::kUpdate>)->Name("BusyLevel/update/3D_llvmpipe")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(kFrames);
BENCHMARK(BM_BusyLevel<true, Part::kDraw>)->Name("BusyLevel/draw/3D_llvmpipe")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(kFrames);
BENCHMARK(BM_BusyLevel<false, Part::kFrame>)->Name("BusyLevel/frame/software")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(kFrames);
BENCHMARK(BM_BusyLevel<false, Part::kUpdate>)->Name("BusyLevel/update/software")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(kFrames);
BENCHMARK(BM_BusyLevel<false, Part::kDraw>)->Name("BusyLevel/draw/software")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(kFrames);

/// The last Volcano level with two paths.
int FindBusyLevel()
{
    for (int level = 74; level >= 60; --level) {
        Talvo::CLevel probe;
        const std::string file = "Levels\\Level" + std::to_string(level + 1) + "Set.txt";
        if (probe.LoadParametersForLvl(file.c_str()) == 0 && probe.mSecondPath)
            return level;
    }
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    // The framework writes its settings and caches under HOME: give it a
    // folder of its own, and the offscreen drivers unless others were chosen.
    char pattern[] = "/tmp/levelbench-XXXXXX";
    const char* home = mkdtemp(pattern);
    if (home == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    setenv("HOME", home, 1);
    setenv("XDG_CONFIG_HOME", (std::string(home) + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (std::string(home) + "/.local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (std::string(home) + "/.cache").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    Talvo::SetResourceFolder(std::string(KRAVELLA_DATA_DIR) + "/");
    gBusyLevel = FindBusyLevel();
    if (gBusyLevel < 0) {
        std::fprintf(stderr, "no Volcano level with two paths in %s\n", KRAVELLA_DATA_DIR);
        return 1;
    }
    std::printf("busy level: %d\n", gBusyLevel + 1);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    Talvo::SetResourceFolder("");
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return 0;
}
