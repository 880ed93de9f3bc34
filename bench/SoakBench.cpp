// Ten minutes of play under the game's own main loop: Classic from its first
// level, a scripted player taking and shooting at stones of their colour,
// going on through the result screen and the map when a level is won and
// replaying it when lost, every frame drawn and presented. Time is a fake
// clock that moves only when the loop sleeps, so the ten minutes of game
// time (60,000 ticks of 10 ms) pass as fast as the frames can be made. A
// row prints the resident memory at each game minute; its counters give
// the first and last minute, the growth between them, the peak and what
// was played. Software: the game's own choice on a machine whose GL is a
// software rasteriser; 3D: GL over llvmpipe.
#include "bench/BenchGameApp.h"
#include "bench/BenchHome.h"
#include "game/campaign/CStatWidget.h"
#include "game/campaign/CStatWidgetLoose.h"
#include "game/campaign/CampaignHub.h"
#include "game/controls/CFrameButton.h"
#include "game/engine/CLevel.h"
#include "game/engine/CManager.h"
#include "game/field/Board.h"
#include "PakLib/ResourceFolder.h"
#include "talvoappframework/platform/EventShell.h"
#include "talvoappframework/platform/HostServices.h"
#include "talvoappframework/platform/HostWindow.h"
#include "talvoappframework/platform/Sleeper.h"
#include "talvoappframework/widgets/Widget.h"
#include "talvoappframework/widgets/WidgetManager.h"
#include "tests/support/BoardPlayer.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeEventSource.h"
#include "tests/support/RecordingMessageBox.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

constexpr int kTicksPerMinute = 6000;  // the main loop's logic runs at 100 Hz
constexpr int kMinutes = 10;
// A result box or button is pressed this long after it shows, as a player
// reads it first; its zoom has ended by then.
constexpr int kReadTicks = 150;
// No screen the player can act on for this long: the run has stuck.
constexpr int kStuckTicks = 6000;

/// Sleeping moves the fake clock at once; nothing is kept.
class ClockSleeper : public Talvo::Sleeper {
public:
    explicit ClockSleeper(TalvoTest::FakeClock* clock) : mClock(clock) {}
    void Sleep(uint32_t milliseconds) override { mClock->Advance(milliseconds); }

private:
    TalvoTest::FakeClock* mClock;
};

/// The fake clock, sleeper, event source and message box in place of the
/// host's while the row runs.
struct FakeHost {
    FakeHost()
    {
        Talvo::EventShell::Get().Reset();
        Talvo::HostServices::SetClock(&mClock);
        Talvo::HostServices::SetSleeper(&mSleeper);
        Talvo::HostServices::SetEventSource(&mEvents);
        Talvo::HostServices::SetMessageBoxHost(&mBox);
    }
    ~FakeHost()
    {
        Talvo::EventShell::Get().Reset();
        Talvo::HostServices::SetClock(nullptr);
        Talvo::HostServices::SetSleeper(nullptr);
        Talvo::HostServices::SetEventSource(nullptr);
        Talvo::HostServices::SetMessageBoxHost(nullptr);
    }
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    TalvoTest::FakeClock           mClock;
    ClockSleeper                   mSleeper{&mClock};
    TalvoTest::FakeEventSource     mEvents;
    TalvoTest::RecordingMessageBox mBox;
};

template <typename T>
T* ChildOf(Talvo::Widget* parent)
{
    for (Talvo::Widget* widget : parent->mWidgets)
        if (T* child = dynamic_cast<T*>(widget))
            return child;
    return nullptr;
}

/// The game whose every logic tick starts with the scripted player's
/// decision on the play field shown, as a player's hand moves between ticks.
class SoakApp : public BenchGameApp {
public:
    void UpdateFrames() override
    {
        if (mPlayer != nullptr && mBoard != nullptr && mWidgetManager->HasWidget(mBoard))
            mPlayer->Act();
        BenchGameApp::UpdateFrames();
    }

    /// The screen of kind T the widget manager shows, or null.
    template <typename T>
    T* Shown() const
    {
        for (Talvo::Widget* widget : mWidgetManager->mWidgets)
            if (T* screen = dynamic_cast<T*>(widget))
                return screen;
        return nullptr;
    }

    /// A press and release on the middle of `widget`, through the widget
    /// manager as the pointer's events arrive.
    void Click(Talvo::Widget* widget)
    {
        int x = widget->mWidth / 2;
        int y = widget->mHeight / 2;
        for (Talvo::WidgetContainer* w = widget; w != nullptr; w = w->mParent) {
            x += w->mX;
            y += w->mY;
        }
        mWidgetManager->MouseMove(x, y);
        mWidgetManager->MouseDown(x, y, 1);
        mWidgetManager->MouseUp(x, y, 1);
    }

    /// The play field's state, for the minute's line.
    std::string FieldText() const
    {
        Talvo::Board* board = Shown<Talvo::Board>();
        if (board == nullptr)
            return ScreensText();
        Talvo::CManager* m = board->GetLevelManager();
        if (m == nullptr || m->mLevel == nullptr)
            return "a field without a level";
        char text[160];
        std::snprintf(text, sizeof text, "%slevel %d: %d of %d stones, head at %.2f%s, %d shots",
                      board->IsBonus() ? "bonus round after " : "", m->mLevel->GetActualLevel() + 1, m->mDestroyed,
                      m->GetTargetBalls(), m->GetDistance(), board->mWidgets.empty() ? "" : ", a box open",
                      mPlayer != nullptr ? mPlayer->mShots : 0);
        return text;
    }

    std::string ScreensText() const
    {
        std::string text;
        for (const Talvo::Widget* widget : mWidgetManager->mWidgets) {
            text += typeid(*widget).name();
            text += widget->mWidgets.empty() ? " " : "(+children) ";
        }
        return text;
    }

    TalvoTest::BoardPlayer* mPlayer = nullptr;
    Talvo::Board*           mBoard = nullptr;  // the field the player plays; never read once it left the manager
};

/// What a row played, and where it stuck if it did.
struct Played {
    int         mWon = 0;
    int         mLost = 0;
    int         mHighestLevel = 0;
    std::string mStuck;
};

/// Moves the player on from the screen shown: the field is played, a
/// result's button pressed once read, the map's start button pressed.
class Walker {
public:
    Walker(SoakApp& app, TalvoTest::BoardPlayer& player) : mApp(app), mPlayer(player) {}

    void Look(Played* played)
    {
        const int now = mApp.mUpdateCount;
        Talvo::Board* board = mApp.Shown<Talvo::Board>();
        if (board != mApp.mBoard) {
            mApp.mBoard = board;
            if (board != nullptr)
                mPlayer.SetBoard(board);
        }
        Talvo::Widget* target = nullptr;
        if (board != nullptr) {
            if (Talvo::CManager* m = board->GetLevelManager())
                if (m->mLevel != nullptr)
                    played->mHighestLevel = std::max(played->mHighestLevel, m->mLevel->GetActualLevel() + 1);
            if (auto* won = ChildOf<Talvo::CStatWidget>(board)) {
                target = won->m_ContinueButton;
                Count(won, &played->mWon);
            } else if (auto* lost = ChildOf<Talvo::CStatWidgetLoose>(board)) {
                target = lost->m_ReplayButton;
                Count(lost, &played->mLost);
            } else {
                mCounted = nullptr;
                if (board->mWidgets.empty())
                    mLastProgress = now;  // in play
            }
        } else if (auto* hub = mApp.Shown<Talvo::CampaignHub>()) {
            mCounted = nullptr;
            target = hub->m_PlayButton;
        }
        if (target != mTarget) {
            mTarget = target;
            mSeen = now;
        }
        if (target != nullptr && target->mVisible && now - mSeen >= kReadTicks) {
            mApp.Click(target);
            mLastProgress = now;
            mTarget = nullptr;
        }
        if (now - mLastProgress > kStuckTicks && played->mStuck.empty())
            played->mStuck = "no progress after tick " + std::to_string(mLastProgress) + ": " + mApp.ScreensText();
    }

private:
    void Count(const Talvo::Widget* result, int* count)
    {
        if (result != mCounted) {
            mCounted = result;
            ++*count;
        }
    }

    SoakApp&                mApp;
    TalvoTest::BoardPlayer& mPlayer;
    Talvo::Widget*          mTarget = nullptr;
    const Talvo::Widget*    mCounted = nullptr;
    int                     mSeen = 0;
    int                     mLastProgress = 0;
};

template <bool With3D>
void BM_Soak(benchmark::State& state)
{
    for (auto _ : state) {
        FakeHost host;
        auto app = std::make_unique<SoakApp>();
        const std::string error = app->InitWithGame(With3D);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        // A new player in Classic, past the help boxes.
        app->StartClassicPlayer("Soak", 0);
        srand(20261227);

        TalvoTest::BoardPlayer hand(app->mWidgetManager, &host.mEvents);
        app->mPlayer = &hand;
        Walker walker(*app, hand);
        Played played;
        app->AddScreen(new Talvo::CampaignHub());

        std::vector<double> minutes;
        const int start = app->mUpdateCount;
        int next = start + kTicksPerMinute;
        while (!app->mShutdown && app->mUpdateCount - start < kMinutes * kTicksPerMinute) {
            // The loop's steps as UpdateApp runs them. A step that neither
            // ticked, drew nor slept waits for less than a millisecond of
            // the time bank, which a real clock brings and the fake one
            // does not: the clock moves on by one.
            const uint32_t clockBefore = host.mClock.GetMilliseconds();
            const int presentsBefore = app->mPresentCount;
            bool updated = false;
            app->UpdateAppStep(&updated);
            if (!updated && app->mPresentCount == presentsBefore && host.mClock.GetMilliseconds() == clockBefore)
                host.mClock.Advance(1);
            app->ShowStoreNotices();
            walker.Look(&played);
            if (!played.mStuck.empty())
                break;
            if (app->mUpdateCount >= next) {
                minutes.push_back(ResidentMegabytes());
                std::printf("%s minute %zu: %.1f MB resident, %d won, %d lost; %s\n", With3D ? "3D" : "software",
                            minutes.size(), minutes.back(), played.mWon, played.mLost, app->FieldText().c_str());
                std::fflush(stdout);
                next += kTicksPerMinute;
            }
        }
        app->mPlayer = nullptr;
        if (!played.mStuck.empty()) {
            state.SkipWithError(played.mStuck.c_str());
            return;
        }
        if (minutes.size() < static_cast<size_t>(kMinutes)) {
            state.SkipWithError("the game shut down before ten minutes");
            return;
        }
        state.counters["rss_min1_mb"] = minutes.front();
        state.counters["rss_min10_mb"] = minutes.back();
        state.counters["growth_min2_10_mb"] = minutes.back() - minutes[1];
        state.counters["won"] = played.mWon;
        state.counters["lost"] = played.mLost;
        state.counters["level"] = played.mHighestLevel;
        state.counters["boxes"] = static_cast<double>(host.mBox.mShown.size());
        state.counters["presents"] = app->mPresentCount;
        state.counters["3d"] = app->Is3DAccelerated() ? 1 : 0;
        CountMemory(state);
        app.reset();  // the application deletes its screens
    }
}

BENCHMARK(BM_Soak<false>)->Name("Soak/classic_10min/software")->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Soak<true>)->Name("Soak/classic_10min/3D_llvmpipe")->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return RunOverGameData("soakbench", KRAVELLA_DATA_DIR, argc, argv);
}
