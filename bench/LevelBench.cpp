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
// The long_path rows show how a frame's cost grows with the stones: the
// same level on two long paths the bench writes itself, holding 1x, 2x
// and 4x the busy count.
#include "bench/BenchGameApp.h"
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
#include "talvoappframework/display/DDInterface.h"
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
#include <fstream>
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

/// The game application with its "Game" group loaded and a player on the
/// busy level, and the play field shown, ready for frames.
class LevelScene {
public:
    /// `stones` are kept on the field; the chains first roll until their
    /// heads have come `fillDistance` of the way (a fraction of the path).
    /// Without `meteors` no shower falls: on a field packed with stones one
    /// takes more of them than the feed can put back. `windowed` shows the
    /// picture one to one, where full screen scales it to the display.
    explicit LevelScene(bool with3D, int stones = kBusyStones, float fillDistance = 0.45f, bool meteors = true,
                        bool windowed = false)
        : mTarget(stones), mFillDistance(fillDistance), mMeteors(meteors)
    {
        mApp = std::make_unique<BenchGameApp>();
        mError = mApp->InitWithGame(with3D);
        if (!mError.empty())
            return;
        // As the player's switch; an earlier row's stored screen mode may
        // have started this one in the other.
        if (windowed != mApp->mIsWindowed)
            mApp->SwitchScreenMode(windowed);
        if (windowed != mApp->mIsWindowed) {
            mError = windowed ? "the game did not take a window" : "the game did not start full screen";
            return;
        }
        Talvo::CUserProfile& player = mApp->m_UserProfile;
        player.SetUserName("Bench");
        BenchGameApp::MakeClassicPlayer(player, gBusyLevel);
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
    /// The last frame shown once more: the present alone.
    void Present() { mApp->mDDInterface->Redraw(nullptr); }
    void Frame()
    {
        Update();
        Draw();
    }
    /// A new play field when the level neared its end; false when it did not.
    bool KeepBusy()
    {
        Talvo::CManager& m = *mBoard->mLevelManager;
        if (!mBoard->mLevelEnd && m.GetDistance() <= 0.93f && Stones(m) >= mTarget - 40)
            return false;
        StartBoard();
        ++mRefills;
        return true;
    }

    Talvo::Board&      Field() { return *mBoard; }
    bool               Accelerated() const { return mApp->Is3DAccelerated(); }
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
        for (int i = 0; i < 6000 && (m->GetDistance() < mFillDistance || Stones(*m) < mTarget - 30); ++i)
            Update();
        if (Stones(*m) < mTarget - 30 || m->mWaves.size() < 2 || mBoard->mLevelEnd) {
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
        for (int path = 0; path < 2 && Stones(m) < mTarget; ++path) {
            Talvo::CWave* last = nullptr;
            for (Talvo::CWave& chain : m.mWaves)
                if (chain.mOnPath2 == path)
                    last = &chain;
            if (last == nullptr || last->mBallsList.size() < 2)
                continue;
            const double rear = last->mBallsList.back().mPosInCurve;
            if (Stones(m) < mTarget - 40 && rear >= 3 * Talvo::CBall::kPitch)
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
        if (mMeteors && !board.mMeteorsActive && frame % 300 == 0)
            board.ActivateMeteors();
    }

    std::unique_ptr<BenchGameApp> mApp;
    Talvo::Board*                 mBoard = nullptr;  // the widget manager's
    std::string                   mError;
    int                           mTarget;        // stones kept on the field
    float                         mFillDistance;  // how far the heads roll before the frames count
    bool                          mMeteors;       // a meteor shower every five seconds
    float                         mTickDebt = 0;
    int                           mFrames = 0;
    int                           mRefills = 0;
    int                           mBusyFrames = -1;  // frames since the field got busy; -1 before
};

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

enum class Part { kUpdate, kDraw, kFrame, kPresent };

constexpr int kFrames = 600;  // ten seconds of play at 60 frames a second

/// The frames of a row: per frame the part `What`, timed; the rest untimed.
template <Part What>
void MeasureFrames(benchmark::State& state, LevelScene& scene)
{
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
        if (What == Part::kPresent) {
            state.PauseTiming();
            scene.Frame();
            state.ResumeTiming();
        }
        const Stamp start;
        if (What == Part::kDraw)
            scene.Draw();
        else if (What == Part::kPresent)
            scene.Present();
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
    double wallSum = 0, cpuSum = 0;
    for (std::size_t i = 0; i < wall.size(); ++i) {
        wallSum += wall[i];
        cpuSum += cpu[i];
    }
    state.counters["cpu_pct"] = wallSum > 0 ? 100.0 * cpuSum / wallSum : 0;  // of one core, while timed
    if (scene.Accelerated())  // each refill draws 60 frames besides the timed ones
        CountGLWork(state, work, n + 60.0 * scene.Refills());
    CountMemory(state);
}

template <bool With3D, Part What, bool Windowed = false>
void BM_BusyLevel(benchmark::State& state)
{
    LevelScene scene(With3D, kBusyStones, 0.45f, true, Windowed);
    MeasureFrames<What>(state, scene);
}

std::string gDataFolder;      // the generated data, with the trailing separator
std::string gLongPathFolder;  // the same with the busy level on a long path; "" when not made

/// The busy level on its long path, with 1x, 2x or 4x its stones, its
/// matches, banners and sparks but no meteor showers. The chains roll in at
/// the entry speed as they fill; the frames count once the field holds its
/// stones.
template <bool With3D>
void BM_Stones(benchmark::State& state)
{
    if (gLongPathFolder.empty()) {
        state.SkipWithError("the long path could not be written");
        return;
    }
    Talvo::SetResourceFolder(gLongPathFolder);
    {
        LevelScene scene(With3D, kBusyStones * static_cast<int>(state.range(0)), 0.0f, false);
        MeasureFrames<Part::kFrame>(state, scene);
    }
    Talvo::SetResourceFolder(gDataFolder);
}

BENCHMARK(BM_BusyLevel<true, Part::kFrame>)->Name("BusyLevel/frame/3D_llvmpipe")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(kFrames);
BENCHMARK(BM_BusyLevel<true, Part::kFrame, true>)->Name("BusyLevel/frame/3D_llvmpipe_windowed")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(kFrames);
BENCHMARK(BM_BusyLevel<true, Part::kUpdate>)->Name("BusyLevel/update/3D_llvmpipe")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(kFrames);
BENCHMARK(BM_BusyLevel<true, Part::kDraw>)->Name("BusyLevel/draw/3D_llvmpipe")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(kFrames);
BENCHMARK(BM_BusyLevel<false, Part::kFrame>)->Name("BusyLevel/frame/software")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(kFrames);
// In a window the picture is not scaled: the present is a plain copy.
BENCHMARK(BM_BusyLevel<false, Part::kFrame, true>)->Name("BusyLevel/frame/software_windowed")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(kFrames);
BENCHMARK(BM_BusyLevel<false, Part::kPresent>)->Name("BusyLevel/present/software")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(kFrames);
BENCHMARK(BM_BusyLevel<false, Part::kPresent, true>)->Name("BusyLevel/present/software_windowed")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(kFrames);
BENCHMARK(BM_BusyLevel<false, Part::kUpdate>)->Name("BusyLevel/update/software")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(kFrames);
BENCHMARK(BM_BusyLevel<false, Part::kDraw>)->Name("BusyLevel/draw/software")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(kFrames);

BENCHMARK(BM_Stones<false>)->Name("BusyLevel/long_path/software")->ArgName("x_stones")->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(kFrames);
BENCHMARK(BM_Stones<true>)->Name("BusyLevel/long_path/3D_llvmpipe")->ArgName("x_stones")->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(kFrames);

/// Writes a path file: a serpentine of cubic segments over the field,
/// `rows` rows from x 30 to 770, `spacing` apart from `top` down, joined by
/// half-turns at the sides. False when the file could not be written.
bool WriteSerpentine(const std::filesystem::path& file, float top, float spacing, int rows)
{
    std::vector<float> points;
    const auto add = [&points](float x, float y) {
        points.push_back(x);
        points.push_back(y);
    };
    constexpr float kLeft = 30, kRight = 770, kThird = (kRight - kLeft) / 3;
    add(kLeft, top);
    for (int row = 0; row < rows; ++row) {
        const float y = top + spacing * static_cast<float>(row);
        const bool right = row % 2 == 0;
        const float from = right ? kLeft : kRight, to = right ? kRight : kLeft, step = right ? kThird : -kThird;
        add(from + step, y);
        add(from + 2 * step, y);
        add(to, y);
        if (row + 1 == rows)
            break;
        const float bulge = right ? spacing * 0.66f : -spacing * 0.66f;
        add(to + bulge, y);
        add(to + bulge, y + spacing);
        add(to, y + spacing);
    }
    const auto count = static_cast<float>(points.size() / 2);  // 3k + 1 control points
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&count), sizeof count);
    out.write(reinterpret_cast<const char*>(points.data()), static_cast<std::streamsize>(points.size() * sizeof(float)));
    return static_cast<bool>(out);
}

/// A copy of the data folder made of links, under `home`, in which the busy
/// level's description names two long serpentine paths (about 14 800
/// pixels each, the second between the rows of the first) in place of its
/// own and its covers and path stretches, which belong to its own paths, are
/// left out. Returns the folder with its trailing separator, or "".
std::string MakeLongPathData(const std::string& home)
{
    namespace fs = std::filesystem;
    const fs::path data(KRAVELLA_DATA_DIR);
    const fs::path copy = fs::path(home) / "longpath-data";
    std::error_code error;
    fs::create_directories(copy, error);
    for (const fs::directory_entry& entry : fs::directory_iterator(data, error)) {
        const std::string name = entry.path().filename().string();
        if (name != "Levels" && name != "Paths") {
            fs::create_directory_symlink(entry.path(), copy / name, error);
            continue;
        }
        fs::create_directory(copy / name, error);
        for (const fs::directory_entry& file : fs::directory_iterator(entry.path(), error))
            fs::create_symlink(file.path(), copy / name / file.path().filename(), error);
    }
    if (error)
        return "";
    const std::string levelFile = "Level" + std::to_string(gBusyLevel + 1) + "Set.txt";
    std::ifstream in(data / "Levels" / levelFile);
    std::string text, line;
    while (std::getline(in, line))
        if (line.rfind("Path=", 0) != 0 && line.rfind("CollBox", 0) != 0 && line.rfind("LayerPoint", 0) != 0)
            text += line + "\n";
    text += "Path=benchlong.dat\n";
    fs::remove(copy / "Levels" / levelFile, error);
    std::ofstream out(copy / "Levels" / levelFile);
    out << text;
    if (!in.eof() || !out || !WriteSerpentine(copy / "Paths" / "benchlong.dat", 30, 30, 19) ||
        !WriteSerpentine(copy / "Paths" / "benchlonga.dat", 45, 30, 18))
        return "";
    return copy.string() + "/";
}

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

    gDataFolder = std::string(KRAVELLA_DATA_DIR) + "/";
    Talvo::SetResourceFolder(gDataFolder);
    gBusyLevel = FindBusyLevel();
    if (gBusyLevel < 0) {
        std::fprintf(stderr, "no Volcano level with two paths in %s\n", KRAVELLA_DATA_DIR);
        return 1;
    }
    std::printf("busy level: %d\n", gBusyLevel + 1);
    gLongPathFolder = MakeLongPathData(home);

    const bool ran = RunBenchmarks(argc, argv);

    LeavePrivateHome(home);
    return ran ? 0 : 1;
}
