// Screens at rest: each is shown in the real game application and left
// alone for ten seconds of wall time under the game's own main loop and
// frame pacing. A row gives the process's CPU as a percentage of one core
// (llvmpipe's worker threads count), the frames drawn (a pass that found a
// dirty screen) and the presents. Software: the game's own choice on a
// machine whose GL is a software rasteriser; 3D: GL over llvmpipe.
#include "bench/BenchGameApp.h"
#include "bench/BenchHome.h"
#include "game/campaign/CampaignHub.h"
#include "game/screens/HiScoreScreen.h"
#include "game/screens/MainMenu.h"
#include "game/screens/TrophyRoom.h"
#include "PakLib/ResourceFolder.h"
#include "talvoappframework/platform/HostWindow.h"
#include "talvoappframework/widgets/Widget.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr double kSettleMs = 1000;   // fades and slides end before the count
constexpr double kRestMs = 10000;    // the measured stretch

/// Counts the passes that draw: a dirty, visible screen on the widget manager.
class RestApp : public BenchGameApp {
public:
    bool DrawDirtyStuff() override
    {
        for (const Talvo::Widget* widget : mWidgetManager->mWidgets)
            if (widget->mDirty && widget->mVisible) {
                ++mFramesDrawn;
                break;
            }
        return BenchGameApp::DrawDirtyStuff();
    }

    int mFramesDrawn = 0;
};

enum class Screen { kHiScores, kCampaignMap, kTrophyRoom, kMainMenu };

Talvo::Widget* MakeScreen(Screen screen)
{
    switch (screen) {
    case Screen::kHiScores:
        return new Talvo::HiScoreScreen(Talvo::gGameApp, Talvo::gGameApp, [](Talvo::HiScoreScreen*) {});
    case Screen::kCampaignMap:
        return new Talvo::CampaignHub();
    case Screen::kTrophyRoom:
        return new Talvo::TrophyRoom([](Talvo::TrophyRoom*) {});
    case Screen::kMainMenu:
    default:
        return new Talvo::MainMenu(false);
    }
}

/// The main loop's passes, as the game runs them, for `ms` of wall time.
void RunFor(RestApp& app, double ms)
{
    const Stamp start;
    while (!app.mShutdown && start.WallSince() < ms) {
        app.UpdateApp();
        app.ShowStoreNotices();
    }
}

template <Screen Shown, bool With3D>
void BM_Rest(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto app = std::make_unique<RestApp>();
        const std::string error = app->InitWithGame(With3D);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        // A player with a game of Classic under way, past the help screens.
        app->StartClassicPlayer("Bench", 7);
        app->AddScreen(MakeScreen(Shown));
        RunFor(*app, kSettleMs);
        state.ResumeTiming();

        const int drawn = app->mFramesDrawn;
        const int presents = app->mPresentCount;
        const int ticks = app->mUpdateCount;
        const Stamp start;
        RunFor(*app, kRestMs);
        const double wall = start.WallSince();
        const double cpu = start.CpuSince();

        state.counters["cpu_pct"] = 100.0 * cpu / wall;
        state.counters["drawn_per_s"] = 1000.0 * (app->mFramesDrawn - drawn) / wall;
        state.counters["presents_per_s"] = 1000.0 * (app->mPresentCount - presents) / wall;
        state.counters["ticks_per_s"] = 1000.0 * (app->mUpdateCount - ticks) / wall;
        state.counters["3d"] = app->Is3DAccelerated() ? 1 : 0;
        CountMemory(state);
        state.PauseTiming();
        app.reset();  // the application deletes its screens
        state.ResumeTiming();
    }
}

#define REST_ROWS(screen, name)                                                                              \
    BENCHMARK(BM_Rest<screen, false>)->Name("Rest/" name "/software")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(1); \
    BENCHMARK(BM_Rest<screen, true>)->Name("Rest/" name "/3D_llvmpipe")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(1)

REST_ROWS(Screen::kHiScores, "hiscores");
REST_ROWS(Screen::kCampaignMap, "campaign_map");
REST_ROWS(Screen::kTrophyRoom, "trophy_room");
REST_ROWS(Screen::kMainMenu, "main_menu");

} // namespace

int main(int argc, char** argv)
{
    return RunOverGameData("restbench", KRAVELLA_DATA_DIR, argc, argv);
}
