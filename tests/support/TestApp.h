#pragma once
#include "talvoappframework/widgets/KeyCodes.h"
#include "talvoappframework/app/TalvoAppBase.h"
#include "talvoappframework/widgets/Widget.h"
#include "tests/support/FakeClock.h"

#include <functional>
#include <string>
#include <vector>

namespace TalvoTest {

/// Plays the game's part over the application base: the game's constructor
/// values, no change of the working folder, and a record of the hooks.
class TestApp : public Talvo::TalvoAppBase {
public:
    TestApp();

    bool ChangeDirHook(const char* /*dir*/) override { return true; }
    /// Work takes no time on a fake clock: with mStepClock each step takes 1 ms.
    bool UpdateAppStep(bool* updated) override;
    void UpdateFrames() override;
    void DoUpdateFramesF(float frac) override;
    bool DrawDirtyStuff() override;
    void GotFocus() override { mCalls.push_back("GotFocus"); }
    void LostFocus() override { mCalls.push_back("LostFocus"); }
    void ShutdownHook() override;
    void PreTerminate() override { mCalls.push_back("PreTerminate"); }
    void WriteToRegistry() override;
    void LoadingThreadProc() override;
    void LoadingThreadCompleted() override;

    std::vector<std::string> mCalls;
    /// Ticks run by each frame, one entry per smooth update.
    std::vector<int> mTicksPerFrame;
    /// Per fixed tick: true when a draw attempt came since the tick before.
    std::vector<bool> mDrawBeforeTick;
    std::vector<double> mBankAtTick;
    int mDraws = 0;
    std::function<void()> mOnUpdate;   // runs inside each fixed tick
    std::function<void()> mLoadingProc;  // runs on the loading thread
    int mLoaderThreadId = 0;
    int mCompletedThreadId = 0;
    int mCompletedCount = 0;
    FakeClock* mStepClock = nullptr;  // borrowed

private:
    int  mCountAtLastFrame = 0;
    bool mDrewSinceTick = false;
};

/// Records every input event the widget manager hands it.
class RecordingWidget : public Talvo::Widget {
public:
    void KeyChar(char c) override { mEvents.push_back("KeyChar " + std::to_string(static_cast<int>(c))); }
    void KeyDown(Talvo::KeyCode key) override { mEvents.push_back("KeyDown " + std::to_string(key)); }
    void KeyUp(Talvo::KeyCode key) override { mEvents.push_back("KeyUp " + std::to_string(key)); }
    void MouseMove(int x, int y) override { Add("MouseMove", x, y); }
    void MouseDown(int x, int y, int clickCount) override { Add("MouseDown", x, y, clickCount); }
    void MouseUp(int x, int y, int clickCount) override { Add("MouseUp", x, y, clickCount); }
    void MouseWheel(int delta) override { mEvents.push_back("MouseWheel " + std::to_string(delta)); }

    std::vector<std::string> mEvents;

private:
    void Add(const char* what, int x, int y)
    {
        mEvents.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y));
    }
    void Add(const char* what, int x, int y, int clickCount)
    {
        mEvents.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y) + " " +
                          std::to_string(clickCount));
    }
};

/// A widget that tells when it is deleted.
class DeletionWitness : public Talvo::Widget {
public:
    explicit DeletionWitness(bool* deleted) : mDeleted(deleted) {}
    ~DeletionWitness() override { *mDeleted = true; }

private:
    bool* mDeleted;
};

} // namespace TalvoTest
