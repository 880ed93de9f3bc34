// The bonus round's end: the frame in which every chain is detonated (each
// stone's explosion, the pushers' gems and crush effect), and every frame
// after it until the round ends, on the generated data set. The round runs
// in the game application with its window; with 3-D the renderer draws on
// Mesa's llvmpipe under the offscreen driver, without it the software path
// draws the surface and the present uploads it.
//
// Each frame is the main loop's: one fixed tick, the smooth update and the
// draw with its present. The field draws as the play field does during play
// (linear blending, then the round's DrawGame); the times are wall time of
// the frame alone, with the process's CPU time (llvmpipe's threads count)
// beside them as counters.
#include "bench/BenchHome.h"
#include "game/app/GameApp.h"
#include "game/engine/CLevel.h"
#include "game/engine/CManager.h"
#include "game/engine/CWave.h"
#include "game/field/BonusBoard.h"
#include "game/field/CMonolit.h"
#include "game/field/Particle.h"
#include "game/res/Res.h"
#include "PakLib/ResourceFolder.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/platform/HostServices.h"
#include "talvoappframework/platform/HostWindow.h"
#include "talvoappframework/resources/ResourceManager.h"
#include "talvoappframework/sound/DSoundManager.h"
#include "talvoappframework/sound/MACDIRECTSOUND.h"
#include "talvoappframework/sound/MusicInterface.h"
#include "talvoappframework/sound/SoundMixer.h"
#include "talvoappframework/widgets/WidgetManager.h"
#include "tests/support/RecordingMessageBox.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kFrameTicks = 100.0f / 60;  // a 60 Hz frame in logic ticks
constexpr int   kMonolithLayer = 10;
constexpr int   kWarmUpFrames = 3000;        // 50 s of play: the chain has filled the path

/// The game application as the benchmark runs it: its window and display,
/// sound mixed into memory (there is no sound card), no music library.
class BenchGameApp : public Talvo::GameApp {
public:
    BenchGameApp() : mMixer(std::make_shared<Talvo::SoundMixer>()) { mNoSound = true; }

    bool ChangeDirHook(const char* /*dir*/) override { return true; }
    Talvo::SoundManager* CreateSoundManager(Talvo::HWND /*window*/, bool altLoader) override
    {
        return new Talvo::DSoundManager(altLoader, new MACDIRECTSOUND(mMixer));
    }
    Talvo::MusicInterface* CreateMusicInterface(Talvo::HWND /*window*/) override
    {
        return new Talvo::MusicInterface();
    }

    std::shared_ptr<Talvo::SoundMixer> mMixer;
};

/// The round drawn as the play field draws a running level.
class BenchRound : public Talvo::BonusBoard {
public:
    using BonusBoard::BonusBoard;
    void Draw(Talvo::Graphics* g) override
    {
        if (mSetUpFailed)
            return;
        g->SetLinearBlend(true);
        DrawGame(g);
    }
};

double ProcessSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct FrameTimes {
    double update = 0;  // wall seconds of the tick and the smooth update
    double draw = 0;    // wall seconds of the draw, the present and the wait below
    double wait = 0;    // wall seconds of waiting for llvmpipe's threads to finish the frame
    double cpu = 0;     // process CPU seconds of all of it
    double Total() const { return update + draw; }
};

/// One bonus round on the generated data, played without shots until its
/// chain has filled the path, then held just before its end so that the
/// detonation can be run again and again.
class RoundScene {
public:
    RoundScene(bool with3D, int classicLevel) : mWith3D(with3D), mLevel(classicLevel)
    {
        Talvo::HostServices::SetMessageBoxHost(&mBoxes);
        srand(20240611);
        mApp = std::make_unique<BenchGameApp>();
        // The application base's start-up alone: the game's own start-up
        // refuses the software path and shows its logo screens.
        mApp->TalvoAppBase::Init();
        if (!mApp->mInitialized || mApp->mShutdown) {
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
        for (const char* group : {"Init", "Game"}) {
            if (!mApp->mResourceManager->LoadResources(group) ||
                !Talvo::ExtractResourcesByName(mApp->mResourceManager, group)) {
                mError = std::string("group ") + group + ": " + mApp->mResourceManager->GetErrorText();
                return;
            }
        }
        mApp->m_ResourcesLoaded = true;
        mApp->LoadBalanseParams();
        mApp->LoadProgressMap("Data\\ProgressMap.txt");

        Talvo::CUserProfile& player = mApp->m_UserProfile;
        player.SetUserName("Bench");
        player.SetGameMode(0);
        player.m_ClassicLevel = classicLevel;
        player.SetBonusLvl(true);

        mRound = new BenchRound(mApp.get());
        mApp->AddScreen(mRound);
        mApp->mWidgetManager->SetFocus(mRound);
        mApp->mWindow->Show();
        Talvo::CManager* manager = mRound->mLevelManager;
        if (mRound->mSetUpFailed || manager == nullptr || manager->mLevel == nullptr) {
            mError = "the bonus round did not set up";
            return;
        }
        if (!mBoxes.mShown.empty()) {
            mError = "a message box was shown: " + mBoxes.mShown.front().mText;
            return;
        }

        // The start sequence is the play field's, still to come: the level
        // is started as its end starts it, and play begins at once.
        manager->InitMap();
        manager->mIntroRunning = false;
        manager->mIntroFade = 0;
        manager->mIntroCountdown = 0;
        mRound->mShowPathDone = true;
        if (mRound->mFirstMonolithPending)
            mRound->SetUpFirstMonolith();
        for (int i = 0; i < kWarmUpFrames; ++i) {
            Tick();
            if (i % 60 == 0)
                mApp->DrawDirtyStuff();  // images turn into textures on their first draw
        }
        if (manager->mWaves.empty()) {
            mError = "no chain rolled in";
            return;
        }
        mWaves = manager->mWaves;
        mStones = Stones();

        // The round's last obelisk has gone: the next frame detonates. Once
        // untimed, so that the effects' images are textures already.
        Arm();
        while (!mRound->mLevelEnd && mRound->mLevelManager->mWaves.empty() == false)
            Frame();
        RunToEnd(nullptr);
    }
    ~RoundScene()
    {
        if (mApp != nullptr && mRound != nullptr) {
            mApp->mWidgetManager->RemoveWidget(mRound);
            delete mRound;
        }
        mApp.reset();
        Talvo::HostServices::SetMessageBoxHost(nullptr);
    }
    RoundScene(const RoundScene&) = delete;
    RoundScene& operator=(const RoundScene&) = delete;

    /// Every particle, falling object and caption gone, as at a level's start.
    void DropEffects()
    {
        mRound->DeleteParticles();
        for (int i = 0; i < (mRound->mLevelManager->mLevel->mSecondPath ? 4 : 2); ++i)
            mRound->EmitGlare(-200, -200, 10);  // the skull glares the level's start makes
        mRound->DeletePowerUps();
        for (Talvo::Particle* p : mRound->mTopParticles)
            delete p;
        mRound->mTopParticles.clear();
        mRound->mCaptions.clear();
    }

    /// Puts the chains back as they were after the warm-up, with no effect
    /// running, and every obelisk done.
    void Arm()
    {
        Talvo::CManager* manager = mRound->mLevelManager;
        manager->mWaves = mWaves;
        manager->mMissionStatus = false;
        DropEffects();
        mRound->mLevelEnd = false;
        mRound->mLevelWon = false;
        mRound->mMonolithPhase = true;
        Talvo::CLevel* map = manager->mLevel;
        for (Talvo::CMonolit* monolith : mRound->Monoliths(kMonolithLayer)) {
            monolith->mActive = false;
            monolith->mShown = 0;
            monolith->mHidden = false;
            monolith->mTimedOut = false;
        }
        mRound->mMonolithsRaised = 0;
        mRound->mMonolithsDone = map->mNumMonolits;
        map->mMaxMonolits = 0;
        mRound->MarkDirty();
    }

    /// The tick and the smooth update of one frame.
    void Tick()
    {
        mApp->UpdateFrames();
        mApp->DoUpdateFramesF(kFrameTicks);
    }

    /// One frame, timed; with `withoutEffects` the effects the update made
    /// are dropped before the draw, which then draws the field alone.
    FrameTimes Frame(bool withoutEffects = false)
    {
        FrameTimes t;
        const double cpu0 = ProcessSeconds();
        const double t0 = WallSeconds();
        Tick();
        const double t1 = WallSeconds();
        if (withoutEffects)
            DropEffects();
        mApp->DrawDirtyStuff();
        const double t2 = WallSeconds();
        // llvmpipe rasterises on its own threads after the present returns,
        // on both paths (the software path's present uploads its surface
        // through GL): the frame is done when they are, or its work would
        // fall into whatever comes next.
        glFinish();
        const double t3 = WallSeconds();
        t.update = t1 - t0;
        t.draw = t3 - t1;
        t.wait = t3 - t2;
        t.cpu = ProcessSeconds() - cpu0;
        return t;
    }

    /// Frames until the round has ended (its main particle list down to its
    /// last few): each frame's times into *frames when given.
    void RunToEnd(std::vector<FrameTimes>* frames)
    {
        for (int i = 0; i < 3000 && !mRound->mLevelEnd; ++i) {
            const FrameTimes t = Frame();
            if (frames != nullptr)
                frames->push_back(t);
        }
    }

    size_t Particles() const { return mRound->mParticles.size() + mRound->mTopParticles.size(); }
    size_t FallingObjects() const { return mRound->mPowerUps.size(); }
    size_t Stones() const
    {
        size_t n = 0;
        for (const Talvo::CWave& wave : mRound->mLevelManager->mWaves)
            n += wave.mBallsList.size();
        return n;
    }
    bool Chains() const { return !mRound->mLevelManager->mWaves.empty(); }
    bool Ended() const { return mRound->mLevelEnd; }

    bool               mWith3D;
    int                mLevel;
    size_t             mStones = 0;  // chain stones (pushers too) when armed
    const std::string& Error() const { return mError; }

private:
    TalvoTest::RecordingMessageBox mBoxes;
    std::unique_ptr<BenchGameApp>  mApp;
    BenchRound*                    mRound = nullptr;  // owned
    std::list<Talvo::CWave>        mWaves;
    std::string                    mError;
};

/// One scene at a time, kept across the repetitions of a benchmark: the
/// warm-up costs far more than the frames measured.
std::unique_ptr<RoundScene> gScene;  // reset in main, before the window system goes

RoundScene* Scene(bool with3D, int level)
{
    if (gScene == nullptr || gScene->mWith3D != with3D || gScene->mLevel != level) {
        gScene.reset();
        gScene = std::make_unique<RoundScene>(with3D, level);
    }
    return gScene.get();
}

void SetSceneCounters(benchmark::State& state, const RoundScene& scene)
{
    state.counters["stones"] = static_cast<double>(scene.mStones);
}

/// The detonation frame: the tick and update that blow up every chain, and
/// the draw of all its effects. With `withoutEffects`, the same frame with
/// the effects dropped before its draw: what the field costs without them.
void DetonationPeak(benchmark::State& state, bool with3D, int level, bool withoutEffects)
{
    RoundScene* scene = Scene(with3D, level);
    if (!scene->Error().empty()) {
        state.SkipWithError(scene->Error().c_str());
        return;
    }
    double update = 0, draw = 0, wait = 0, cpu = 0, particles = 0;
    for (auto _ : state) {
        scene->Arm();
        const FrameTimes t = scene->Frame(withoutEffects);
        if (scene->Chains()) {
            state.SkipWithError("the frame did not detonate the chains");
            return;
        }
        state.SetIterationTime(t.Total());
        update += t.update;
        draw += t.draw;
        wait += t.wait;
        cpu += t.cpu;
        particles += static_cast<double>(scene->Particles());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["update_ms"] = update * 1000 / n;
    state.counters["draw_ms"] = draw * 1000 / n;
    state.counters["wait_ms"] = wait * 1000 / n;
    state.counters["cpu_ms"] = cpu * 1000 / n;
    state.counters["particles"] = particles / n;
    SetSceneCounters(state, *scene);
    CountMemory(state);
}

/// Every frame from the detonation to the end of the round: the time is the
/// worst frame's; the counters the 95th percentile, the mean frame, and
/// where the worst one fell (0 the detonation frame).
void DetonationToEnd(benchmark::State& state, bool with3D, int level)
{
    RoundScene* scene = Scene(with3D, level);
    if (!scene->Error().empty()) {
        state.SkipWithError(scene->Error().c_str());
        return;
    }
    double frames = 0, sum = 0, update = 0, draw = 0, cpu = 0, p95 = 0, worstAt = 0;
    for (auto _ : state) {
        scene->Arm();
        std::vector<FrameTimes> times;
        scene->RunToEnd(&times);
        if (!scene->Ended() || times.empty()) {
            state.SkipWithError("the round did not end");
            return;
        }
        std::vector<double> totals;
        for (const FrameTimes& t : times) {
            totals.push_back(t.Total());
            sum += t.Total();
            update += t.update;
            draw += t.draw;
            cpu += t.cpu;
        }
        const auto worst = std::max_element(totals.begin(), totals.end());
        worstAt += static_cast<double>(worst - totals.begin());
        state.SetIterationTime(*worst);
        std::sort(totals.begin(), totals.end());
        p95 += totals[std::min(totals.size() - 1, totals.size() * 95 / 100)];
        frames += static_cast<double>(times.size());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["frames"] = frames / n;
    state.counters["p95_ms"] = p95 * 1000 / n;
    state.counters["worst_at"] = worstAt / n;
    state.counters["mean_ms"] = sum * 1000 / frames;
    state.counters["mean_update_ms"] = update * 1000 / frames;
    state.counters["mean_draw_ms"] = draw * 1000 / frames;
    state.counters["mean_cpu_ms"] = cpu * 1000 / frames;
    SetSceneCounters(state, *scene);
    CountMemory(state);
}

/// Each scene's benchmarks one after the other, so that each is built once.
/// Level 5 leads to the first bonus map (four colours), level 70 to the
/// fifth (five colours, a faster chain).
void RegisterBenchmarks()
{
    for (const bool with3D : {true, false})
        for (const int level : {5, 70}) {
            const std::string suffix = std::string(with3D ? "3D_llvmpipe" : "software") + "/after_level_" +
                                       std::to_string(level);
            benchmark::RegisterBenchmark(("BonusDetonation/peak_frame/" + suffix).c_str(),
                                         [=](benchmark::State& s) { DetonationPeak(s, with3D, level, false); })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(20)
                ->Repetitions(5)
                ->DisplayAggregatesOnly(true);
            benchmark::RegisterBenchmark(("BonusDetonation/peak_frame_without_effects/" + suffix).c_str(),
                                         [=](benchmark::State& s) { DetonationPeak(s, with3D, level, true); })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(20)
                ->Repetitions(5)
                ->DisplayAggregatesOnly(true);
            benchmark::RegisterBenchmark(("BonusDetonation/to_end_worst_frame/" + suffix).c_str(),
                                         [=](benchmark::State& s) { DetonationToEnd(s, with3D, level); })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(2)
                ->Repetitions(5)
                ->DisplayAggregatesOnly(true);
        }
}

} // namespace

int main(int argc, char** argv)
{
    const std::string home = UsePrivateHome("bonusroundbench");
    if (home.empty())
        return 1;
    Talvo::SetResourceFolder(std::string(KRAVELLA_DATA_DIR) + "/");

    RegisterBenchmarks();
    const bool ran = RunBenchmarks(argc, argv);
    gScene.reset();

    LeavePrivateHome(home);
    return ran ? 0 : 1;
}
