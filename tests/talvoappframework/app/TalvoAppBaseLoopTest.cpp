#include "talvoappframework/app/TalvoAppBase.h"

#include "talvoappframework/resources/ResourceManager.h"
#include "talvoappframework/platform/DesktopApi.h"
#include "tests/support/ScopedHostFakes.h"
#include "tests/support/TestApp.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

using TalvoTest::DeletionWitness;
using TalvoTest::TestApp;

class LoopTest : public ::testing::Test {
protected:
    // Runs main-loop steps, each taking 1 ms of fake time, until `done`.
    template <typename Done>
    void StepUntil(Done done, int maxSteps = 20000)
    {
        for (int i = 0; i < maxSteps && !done(); ++i) {
            mApp.UpdateAppStep(nullptr);
            mFakes.mClock.Advance(1);
        }
        ASSERT_TRUE(done()) << "the loop did not get there";
    }

    void RunFrames(size_t count)
    {
        StepUntil([&] { return mApp.mTicksPerFrame.size() >= count; });
    }

    bool mDeleted = false;  // outlives the application, whose list may delete
    TalvoTest::ScopedHostFakes mFakes;
    TestApp mApp;
};

struct TickPatternCase {
    const char* name;
    int refreshRate;
    std::vector<int> ticks;
};

const TickPatternCase kTickPatterns[] = {
    // 1.6666666 ticks a frame, carried in single precision: the third frame
    // holds 0.9999999, just under one tick.
    {"At60Hz", 60, {1, 2, 1, 2, 2, 1, 2, 2, 1, 2, 2, 1}},
    {"At75Hz", 75, {1, 1, 2, 1, 1, 2, 1, 1, 2, 1, 1, 2}},
    {"At100Hz", 100, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
};

class TickPatternTest : public LoopTest, public ::testing::WithParamInterface<TickPatternCase> {};

TEST_P(TickPatternTest, DisplayLengthFramesCarryTheirFraction)
{
    const TickPatternCase& c = GetParam();
    mApp.mSyncRefreshRate = c.refreshRate;
    RunFrames(c.ticks.size());
    const std::vector<int> first(mApp.mTicksPerFrame.begin(), mApp.mTicksPerFrame.begin() + c.ticks.size());
    EXPECT_EQ(first, c.ticks);
}

INSTANTIATE_TEST_SUITE_P(Loop, TickPatternTest, ::testing::ValuesIn(kTickPatterns),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoopTest, DisplayLengthFramesAt60HzRunAboutOneHundredTicksASecond)
{
    mApp.mSyncRefreshRate = 60;
    RunFrames(2);
    const uint32_t start = Talvo::timeGetTime();
    const int ticksBefore = mApp.mUpdateCount;
    StepUntil([&] { return Talvo::timeGetTime() - start >= 1000; });
    EXPECT_NEAR(mApp.mUpdateCount - ticksBefore, 100, 3);
}

TEST_F(LoopTest, StallBanksAtMost200MsAndStartsAtMostNineFramesBeforeADraw)
{
    mApp.mDisplayPacedUpdates = false;  // timer frames: one 10 ms tick each
    RunFrames(20);
    const size_t before = mApp.mDrawBeforeTick.size();
    mFakes.mClock.Advance(1000);
    RunFrames(mApp.mTicksPerFrame.size() + 30);

    ASSERT_GT(mApp.mBankAtTick.size(), before);
    EXPECT_DOUBLE_EQ(mApp.mBankAtTick[before], 200.0);

    // Ticks come in runs between draw attempts; the stall falls into one.
    std::vector<int> runs(1, 0);
    size_t stallRun = 0;
    for (size_t i = 0; i < mApp.mDrawBeforeTick.size(); ++i) {
        if (mApp.mDrawBeforeTick[i] && runs.back() > 0)
            runs.push_back(0);
        if (i == before)
            stallRun = runs.size() - 1;
        ++runs.back();
    }
    EXPECT_EQ(runs[stallRun], 9);
    for (int r : runs)
        EXPECT_LE(r, 9);
}

TEST_F(LoopTest, TimerFramesSleepTheRestOfTheFrame)
{
    mApp.mDisplayPacedUpdates = false;
    RunFrames(30);
    ASSERT_FALSE(mFakes.mSleeper.GetSleeps().empty());
    for (uint32_t ms : mFakes.mSleeper.GetSleeps()) {
        EXPECT_GT(ms, 0u);
        EXPECT_LE(ms, 10u);
    }
    EXPECT_EQ(mApp.mSleepCount, static_cast<int>(mFakes.mSleeper.GetSleeps().size()));
}

TEST_F(LoopTest, SpeedZeroStopsTimeButStillDeletesQueuedWidgets)
{
    mApp.mSpeedFactor = 0.0;
    mApp.mStepDepth = 1;  // queued by a step of the main loop
    mApp.SafeDeleteWidget(new DeletionWitness(&mDeleted));
    mApp.mStepDepth = 0;
    for (int i = 0; i < 50; ++i)
        mApp.UpdateAppStep(nullptr);
    EXPECT_EQ(mApp.mUpdateCount, 0);
    EXPECT_TRUE(mDeleted);
}

TEST_F(LoopTest, DeferredDeletionsWaitForTheStepDepthTheyWereQueuedAt)
{
    bool outerDeleted = false;
    bool innerDeleted = false;
    mApp.mStepDepth = 1;
    mApp.SafeDeleteWidget(new DeletionWitness(&outerDeleted));
    mApp.mStepDepth = 2;  // a modal loop inside the outer step
    mApp.SafeDeleteWidget(new DeletionWitness(&innerDeleted));

    mApp.ProcessSafeDeleteList();
    EXPECT_TRUE(innerDeleted);
    EXPECT_FALSE(outerDeleted);

    mApp.mStepDepth = 1;
    mApp.ProcessSafeDeleteList();
    EXPECT_TRUE(outerDeleted);
    mApp.mStepDepth = 0;
}

TEST_F(LoopTest, WidgetQueuedInsideANestedLoopIsDeletedThereAndTheOuterOneAfter)
{
    bool outerDeleted = false;
    bool innerDeleted = false;
    bool outerSurvivedNested = false;
    int outerDepth = 0;  // 0 until the outer tick has run
    mApp.mOnUpdate = [&] {
        if (outerDepth == 0) {
            outerDepth = mApp.mStepDepth;
            mApp.SafeDeleteWidget(new DeletionWitness(&outerDeleted));
            mApp.SafeDeleteWidget(nullptr);  // an empty entry is dropped quietly
            // A modal wait: its steps nest one level deeper.
            for (int i = 0; i < 200 && !innerDeleted; ++i) {
                mApp.UpdateAppStep(nullptr);
                mFakes.mClock.Advance(1);
            }
            outerSurvivedNested = !outerDeleted;
        } else if (!innerDeleted && mApp.mStepDepth == outerDepth + 1) {
            mApp.SafeDeleteWidget(new DeletionWitness(&innerDeleted));
        }
    };
    StepUntil([&] { return outerDeleted; });
    EXPECT_TRUE(innerDeleted);
    EXPECT_TRUE(outerSurvivedNested);
    mApp.mOnUpdate = nullptr;
}

TEST_F(LoopTest, LoadingThreadProgressAndCompletionAreHandledOnceOnTheMainThread)
{
    mApp.mPrimaryThreadId = Talvo::GetCurrentThreadId();
    mApp.mLoadTaskCount = 100;
    int procRuns = 0;
    mApp.mLoadingProc = [&] {
        ++procRuns;
        for (int i = 0; i < 100; ++i)
            ++mApp.mLoadTasksDone;
    };
    EXPECT_EQ(mApp.GetLoadingThreadProgress(), 0.0);

    mApp.StartLoadingThread();
    mApp.StartLoadingThread();  // never a second task
    EXPECT_TRUE(mApp.mLoaderRunning);
    // The steps take no real time, so the thread may not have run at all
    // within them: wait for the thread, then let the loop take its end over.
    mApp.WaitForLoadingThread();
    EXPECT_FALSE(mApp.mLoaderFinishHandled) << "only the main loop hands the end over";
    StepUntil([&] { return mApp.mLoaderFinishHandled; });
    RunFrames(mApp.mTicksPerFrame.size() + 5);

    EXPECT_EQ(procRuns, 1);
    EXPECT_EQ(mApp.mCompletedCount, 1);
    EXPECT_EQ(mApp.mCompletedThreadId, mApp.mPrimaryThreadId);
    EXPECT_NE(mApp.mLoaderThreadId, mApp.mPrimaryThreadId);
    EXPECT_FALSE(mApp.mLoaderRunning);
    EXPECT_EQ(mApp.GetLoadingThreadProgress(), 1.0);
}

TEST_F(LoopTest, LoadingProgressIsAFractionCappedAtOne)
{
    mApp.mLoaderStarted = true;  // counted as started without a thread
    mApp.mLoadTaskCount = 0;
    EXPECT_EQ(mApp.GetLoadingThreadProgress(), 0.0);
    mApp.mLoadTaskCount = 100;
    mApp.mLoadTasksDone = 25;
    EXPECT_DOUBLE_EQ(mApp.GetLoadingThreadProgress(), 0.25);
    mApp.mLoadTasksDone = 150;
    EXPECT_EQ(mApp.GetLoadingThreadProgress(), 1.0);
    mApp.mLoaderFinished = true;  // nothing to wait for at teardown
}

TEST_F(LoopTest, WhileLoadingAPassSleepsTwiceWhatItWorkedAtMost250)
{
    mApp.mLoaderRunning = true;
    mApp.mStepPhase = 1;
    mApp.mDrawPending = false;
    mApp.mDisplayPacedUpdates = false;
    mApp.mTimeBank = 0;
    mApp.mLastBankTick = static_cast<int>(Talvo::timeGetTime());
    mApp.Process(true);
    // The pass slept 10 ms for pacing and worked 0 ms: no extra sleep.
    const std::vector<uint32_t> expected = {10};
    EXPECT_EQ(mFakes.mSleeper.GetSleeps(), expected);
}

TEST_F(LoopTest, ShutdownOffTheMainThreadOnlySetsTheFlag)
{
    mApp.mPrimaryThreadId = Talvo::GetCurrentThreadId();
    std::thread([&] { mApp.Shutdown(); }).join();
    EXPECT_FALSE(mApp.mShutdown);
    EXPECT_TRUE(mApp.mLoadingFailed);
    EXPECT_TRUE(mApp.mCalls.empty());

    StepUntil([&] { return mApp.mShutdown.load(); });
    EXPECT_EQ(mApp.mCalls.front(), "ShutdownHook visible=0");
    EXPECT_FALSE(mApp.UpdateAppStep(nullptr));  // nested loops unwind
}

TEST_F(LoopTest, ResourceErrorOnTheLoadingThreadIsShownByTheMainThreadThenShutsDown)
{
    mApp.mPrimaryThreadId = Talvo::GetCurrentThreadId();
    mApp.mLoadingProc = [&] {
        mApp.mResourceManager->ParseResourcesFile("no-such-manifest.xml");
        mApp.ShowResourceError(false);
    };
    mApp.StartLoadingThread();
    mApp.WaitForLoadingThread();
    EXPECT_TRUE(mFakes.mBox.mShown.empty()) << "the loading thread showed a box";
    EXPECT_TRUE(mApp.mLoadingFailed);

    mApp.mStepPhase = 1;
    mApp.UpdateAppStep(nullptr);
    ASSERT_EQ(mFakes.mBox.mShown.size(), 1u);
    EXPECT_EQ(mFakes.mBox.mShown[0].mText, "Resource file not found: no-such-manifest.xml");
    EXPECT_EQ(mFakes.mBox.mShown[0].mCaption, "FATAL ERROR");
    EXPECT_TRUE(mApp.mShutdown);
}

// Like the game's loader: it finishes the resource in progress after the
// shutdown, using the resource manager. It keeps nothing of its own, since a
// derived object's members are gone before the base destructor runs.
class LateLoaderApp : public Talvo::TalvoAppBase {
public:
    void LoadingThreadProc() override
    {
        gRunning = true;
        while (!mShutdown)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        mResourceManager->ParseResourcesFile("late.xml");
        gSeen = mResourceManager->GetErrorText();
    }
    static std::atomic<bool> gRunning;
    static std::string gSeen;
};
std::atomic<bool> LateLoaderApp::gRunning{false};
std::string LateLoaderApp::gSeen;

TEST(LoopTeardownTest, DestructionWaitsForTheLoaderBeforeDeletingWhatItUses)
{
    TalvoTest::ScopedHostFakes fakes;
    auto app = std::make_unique<LateLoaderApp>();
    app->mPrimaryThreadId = Talvo::GetCurrentThreadId();
    app->StartLoadingThread();
    while (!LateLoaderApp::gRunning)
        std::this_thread::yield();
    app.reset();  // Start never ran, so only the destructor waits
    EXPECT_EQ(LateLoaderApp::gSeen, "Resource file not found: late.xml");
}

TEST_F(LoopTest, ShutdownTwiceOnlyStopsOnce)
{
    mApp.Shutdown();
    mApp.Shutdown();
    EXPECT_EQ(mApp.mCalls, std::vector<std::string>{"ShutdownHook visible=0"});
    EXPECT_TRUE(mApp.mLeaveNestedLoops);
}

} // namespace
