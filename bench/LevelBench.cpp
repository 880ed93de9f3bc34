// A busy level of the generated data set, per frame: the real play field's
// update and draw, with the present. The game application runs with a
// window under the offscreen driver; its play field joins the widget
// manager on the last Volcano level with two paths and plays its intro and
// path preview through. Its chains are then let roll a good way along both
// paths and kept at about 150 stones, and every frame the level goes on
// with matches (score captions), combo banners, meteor showers and the
// full bar's sparks. A frame is the game's own 60 Hz frame: the fixed
// 100 Hz ticks it is due (once or twice) and the frame update, then the
// draw of the dirty widgets and the present. With 3-D the renderer draws
// on Mesa's llvmpipe; without, the software path draws.
// CPU time is the process's, so llvmpipe's worker threads count. Beside
// the means, each row gives the medians of its timed part per frame.
#include "bench/BenchHome.h"
#include "game/app/GameApp.h"
#include "game/engine/CBall.h"
#include "game/engine/CLevel.h"
#include "game/engine/CManager.h"
#include "game/engine/CWave.h"
#include "game/field/Board.h"
#include "game/field/CUpperGuiBar.h"
#include "game/res/Res.h"
#include "game/screens/CommScreen.h"
#include "PakLib/ResourceFolder.h"
#include "talvoappframework/platform/HostWindow.h"
#include "talvoappframework/resources/ResourceManager.h"
#include "talvoappframework/sound/DSoundManager.h"
#include "talvoappframework/sound/MACDIRECTSOUND.h"
#include "talvoappframework/sound/MusicInterface.h"
#include "talvoappframework/sound/SoundMixer.h"
#include "talvoappframework/widgets/WidgetManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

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

/// The game application without a sound card or music library: effects
/// mix into memory, and the working folder stays.
class BenchGameApp : public Talvo::GameApp {
public:
    BenchGameApp() { mNoSound = true; }

    bool ChangeDirHook(const char* /*dir*/) override { return true; }
    Talvo::SoundManager* CreateSoundManager(Talvo::HWND /*window*/, bool altLoader) override
    {
        return new Talvo::DSoundManager(altLoader, new MACDIRECTSOUND(mMixer));
    }
    Talvo::MusicInterface* CreateMusicInterface(Talvo::HWND /*window*/) override
    {
        return new Talvo::MusicInterface();
    }

private:
    std::shared_ptr<Talvo::SoundMixer> mMixer = std::make_shared<Talvo::SoundMixer>();
};

/// The game application with its "Game" group loaded and a player on the
/// busy level, and the play field shown, ready for frames.
class LevelScene {
public:
    explicit LevelScene(bool with3D)
    {
        mApp = std::make_unique<BenchGameApp>();
        // Without 3-D the game's own choice stands: software drawing over llvmpipe.
        if (with3D)
            mApp->mSoftwareOverSoftwareGL = false;
        mApp->Init();
        if (!mApp->mInitialized || mApp->mShutdown || mApp->mDDInterface == nullptr) {
            mError = "Init failed";
            return;
        }
        if (!with3D)
            mApp->Set3DAcclerated(false, true);
        if (mApp->Is3DAccelerated() != with3D) {
            mError = "the display did not take the asked 3-D mode";
            return;
        }
        // The start-up screens are skipped: the game's group is loaded here.
        if (!mApp->mResourceManager->LoadResources("Game") ||
            !Talvo::ExtractResourcesByName(mApp->mResourceManager, "Game")) {
            mError = "group Game: " + mApp->mResourceManager->GetErrorText();
            return;
        }
        mApp->m_ResourcesLoaded = true;
        if (mApp->m_CommScreen != nullptr) {
            mApp->mWidgetManager->RemoveWidget(mApp->m_CommScreen);
            mApp->SafeDeleteWidget(mApp->m_CommScreen);
            mApp->m_CommScreen = nullptr;
            mApp->ProcessSafeDeleteList();
        }
        Talvo::CUserProfile& player = mApp->m_UserProfile;
        player.SetUserName("Bench");
        player.m_IsCurrent = 1;
        player.SetGameMode(0);
        player.m_ClassicLevel = gBusyLevel;
        player.m_LevelsAvailable = gBusyLevel + 1;
        player.m_ShowHowToPlay = player.m_ShowBonusRoundHelp = player.m_ShowStrategyHelp = 0;
        player.m_ShowAfterBonusHint = 0;
        mApp->mWindow->Show();
        srand(20240611);
        if (!StartBoard())
            return;
        for (int i = 0; i < 120; ++i)  // textures are made on the first draws; effects reach their steady state
            Frame();
    }
    ~LevelScene() { mApp.reset(); }  // the application deletes its screens
    LevelScene(const LevelScene&) = delete;
    LevelScene& operator=(const LevelScene&) = delete;

    /// The ticks this frame is due, then the frame update, as the main
    /// loop runs them; the busy level's events come first.
    void Update()
    {
        Events();
        mBoard->mMouseX = 400 + static_cast<int>(300 * std::sin(static_cast<float>(mFrames) * 0.017f));
        mTickDebt += kFrameTicks;
        while (mTickDebt >= 1) {
            Feed();
            mApp->UpdateFrames();
            mTickDebt -= 1;
        }
        mApp->DoUpdateFramesF(kFrameTicks);
        mApp->ProcessSafeDeleteList();
        ++mFrames;
    }
    void Draw() { mApp->DrawDirtyStuff(); }
    void Frame()
    {
        Update();
        Draw();
    }
    /// A new play field when the level neared its end; false when it did not.
    bool KeepBusy()
    {
        Talvo::CManager& m = *mBoard->mLevelManager;
        if (!mBoard->mLevelEnd && m.GetDistance() <= 0.93f && Stones(m) >= kBusyStones - 40)
            return false;
        StartBoard();
        ++mRefills;
        return true;
    }

    Talvo::Board&      Field() { return *mBoard; }
    int                Refills() const { return mRefills; }
    const std::string& Error() const { return mError; }

private:
    /// A fresh play field on the busy level: it joins the widget manager,
    /// plays its intro and path preview through, and its chains roll a good
    /// way along both paths. Updates only; the draws come after.
    bool StartBoard()
    {
        if (mBoard != nullptr) {
            mApp->mWidgetManager->RemoveWidget(mBoard);
            mApp->SafeDeleteWidget(mBoard);
            mBoard = nullptr;
            mApp->ProcessSafeDeleteList();
        }
        mBoard = new Talvo::Board(mApp.get());
        mApp->AddScreen(mBoard);
        mBusyFrames = -1;
        Talvo::CManager* m = mBoard->mLevelManager;
        if (m == nullptr || !m->mLevel->mSecondPath) {
            mError = "the busy level did not load with two paths";
            return false;
        }
        for (int i = 0; i < 3000 && (m->mIntroRunning || m->mIntroCountdown > 0 || !mBoard->mShowPathDone); ++i)
            Update();
        // The bar fills to the brim while the chains roll a good way in; the
        // feed holds it one stone short of the target, so the level never
        // enters its end phase.
        m->mTargetBalls = 1000;
        m->mDestroyed = m->mTargetBalls - 1;
        for (int i = 0; i < 3000 && m->GetDistance() < 0.45f; ++i)
            Update();
        if (Stones(*m) < kBusyStones - 30 || m->mWaves.size() < 2 || mBoard->mLevelEnd) {
            mError = "the busy level did not fill with its stones";
            return false;
        }
        mBusyFrames = 0;
        return true;
    }

    /// While the field holds fewer than the busy count: stones added behind
    /// the last chain of each path, as a bonus round refills its chains,
    /// and a new chain on a path once its last one has left the start.
    void Feed()
    {
        Talvo::CManager& m = *mBoard->mLevelManager;
        if (m.mIntroRunning || m.mIntroCountdown > 0 || !mBoard->mShowPathDone)
            return;
        m.mDestroyed = std::min(m.mDestroyed, m.mTargetBalls - 1);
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

    /// A match every 20 frames, a banner every 90, the full bar's sparks
    /// every 120, a meteor shower every 5 seconds; its meteors destroy stones.
    void Events()
    {
        Talvo::Board& board = *mBoard;
        Talvo::CManager& m = *board.mLevelManager;
        if (mBusyFrames < 0 || board.mLevelEnd)
            return;
        const int frame = mBusyFrames++;
        if (frame % 20 == 0 && !m.mWaves.empty()) {
            const std::vector<Talvo::TPoint<double>> stones = m.GetBallPositions();
            if (!stones.empty()) {
                const Talvo::TPoint<double>& at = stones[static_cast<std::size_t>(frame * 7) % stones.size()];
                board.EmitBallExlosion(static_cast<int>(at.mX), static_cast<int>(at.mY), 58 + frame % 6);
                m.mCombo += 1;
                m.ExplosionOccured(3, 58 + frame % 6, at);
            }
        }
        if (frame % 90 == 0)
            board.AddComboInfo(frame % 180 == 0 ? Talvo::Board::COMBO_AVALANCHE : Talvo::Board::CHAIN_GOOD);
        if (frame % 120 == 0) {
            board.EmitFullBar();
            if (board.mUpperGuiBar != nullptr)
                board.mUpperGuiBar->ShowGlow();
        }
        if (!board.mMeteorsActive && frame % 300 == 0)
            board.ActivateMeteors();
    }

    std::unique_ptr<BenchGameApp> mApp;
    Talvo::Board*                 mBoard = nullptr;  // the widget manager's
    std::string                   mError;
    float                         mTickDebt = 0;
    int                           mFrames = 0;
    int                           mRefills = 0;
    int                           mBusyFrames = -1;  // frames since the field got busy; -1 before
};

/// Wall and process CPU time of a stretch, in milliseconds.
struct Stamp {
    std::chrono::steady_clock::time_point mWall = std::chrono::steady_clock::now();
    double mCpu = CpuMs();

    static double CpuMs()
    {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
    }
    double WallSince() const
    {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - mWall).count();
    }
    double CpuSince() const { return CpuMs() - mCpu; }
};

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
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
    const Talvo::GLWorkCounts work = Talvo::IDirect3DDevice8::GetWorkCounts();
    std::vector<double> wall, cpu;
    wall.reserve(kFrames);
    cpu.reserve(kFrames);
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
        }
        const Stamp start;
        if (What == Part::kDraw)
            scene.Draw();
        else if (What == Part::kUpdate)
            scene.Update();
        else
            scene.Frame();
        wall.push_back(start.WallSince());
        cpu.push_back(start.CpuSince());
        if (What == Part::kUpdate) {
            state.PauseTiming();
            scene.Draw();
            state.ResumeTiming();
        }
        Talvo::Board& board = scene.Field();
        stones += Stones(*board.mLevelManager);
        particles += static_cast<double>(board.mParticles.size() + board.mPathParticles.size());
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["stones"] = stones / n;
    state.counters["particles"] = particles / n;
    state.counters["refills"] = scene.Refills();
    state.counters["wall_med_ms"] = Median(wall);
    state.counters["cpu_med_ms"] = Median(cpu);
    if (With3D)  // each refill draws 60 frames besides the timed ones
        CountGLWork(state, work, n + 60.0 * scene.Refills());
    CountMemory(state);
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
    const std::string home = UsePrivateHome("levelbench");
    if (home.empty())
        return 1;

    Talvo::SetResourceFolder(std::string(KRAVELLA_DATA_DIR) + "/");
    gBusyLevel = FindBusyLevel();
    if (gBusyLevel < 0) {
        std::fprintf(stderr, "no Volcano level with two paths in %s\n", KRAVELLA_DATA_DIR);
        return 1;
    }
    std::printf("busy level: %d\n", gBusyLevel + 1);

    const bool ran = RunBenchmarks(argc, argv);

    LeavePrivateHome(home);
    return ran ? 0 : 1;
}
