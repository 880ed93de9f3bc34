/*
 * Drives the application one step at a time through mStepPhase. Phase 0 takes in events and
 * messages, phase 1 runs a frame's first tick or else draws or sleeps, phase 2 runs the frame's
 * remaining ticks and the fractional update, and phase 3 sends the next step back to 0. Time waits
 * in mTimeBank, in milliseconds, unless the display itself sets the pace. mStepDepth counts steps
 * nested inside one another, and the deferred delete list uses it to spare widgets that an outer
 * step may still be using.
 */
#include "talvoappframework/app/TalvoAppBase.h"

#include "talvoappframework/app/ScreenSaver.h"
#include "talvoappframework/core/MTRand.h"
#include "talvoappframework/sound/MusicInterface.h"
#include "talvoappframework/widgets/Widget.h"
#include "talvoappframework/widgets/WidgetManager.h"
#include "talvoappframework/platform/DesktopApi.h"
#include "talvoappframework/platform/WindowShell.h"

#include <algorithm>
#include <cmath>

namespace Talvo {

void TalvoAppBase::DoMainLoop()
{
    while (!mShutdown) {
        // The flag makes every nested UpdateApp return false; only this outermost loop clears it,
        // once they have unwound.
        if (mLeaveNestedLoops)
            mLeaveNestedLoops = false;
        UpdateApp();
    }
}

// Steps until one of them has run a tick, so a call may draw and sleep several times first. False
// means the loops are being left.
bool TalvoAppBase::UpdateApp()
{
    for (;;) {
        bool updated = false;
        if (!UpdateAppStep(&updated))
            return false;
        if (updated)
            return true;
    }
}

bool TalvoAppBase::UpdateAppStep(bool* updated)
{
    if (updated != nullptr)
        *updated = false;
    if (mLeaveNestedLoops)
        return false;
    if (mStepPhase == 3)
        mStepPhase = 0;
    ++mStepDepth;

    if (mStepPhase == 0) {
        PumpHostEvents();
        ProcessDemo();  // nothing unless a demo plays
        // While this returns true the phase stays 0, so pending messages are worked off before the
        // next tick.
        if (!ProcessDeferredMessages(true))
            mStepPhase = 1;
    }
    if (mStepPhase == 1 || mStepPhase == 2) {
        if (mSingleStepMode == 0) {
            const int before = mUpdateCount;
            Process(true);
            if (updated != nullptr)
                *updated = mUpdateCount != before;
        } else if (mSingleStepMode == 2) {
            Sleep(static_cast<uint32_t>(mFrameTime));
            // Held in single-step mode, the loop still goes back to phase 0, so events keep being
            // handled.
            mStepPhase = 3;
        } else {
            // Runs one tick and one draw, then falls back to the held mode.
            mSingleStepMode = 2;
            DoUpdateFrames();
            DoUpdateFramesF(1.0f);
            DrawDirtyStuff();
        }
    }

    --mStepDepth;
    return true;
}

bool TalvoAppBase::Process(bool allowSleep)
{
    ShowDeferredPopups();
    if (mLoadingFailed) {
        mExitStatus = 1;
        Shutdown();
    }

    // When paced, presenting a frame is what waits, so UpdateFTimeAcc is not called and the clock
    // adds nothing to mTimeBank.
    const bool paced = !mDemoPlaying && mDisplayPacedUpdates && !mNothingPresented && !mDisplayPacingBroken &&
                       (!mDisplayWindowed || (mWaitForVSync && !mSleepPacedWindow));
    double frameMs = 0.0;
    double ticksPerFrame = 1.0;
    if (mDisplayPacedUpdates) {
        frameMs = 1000.0 / mSyncRefreshRate / mSpeedFactor;
        // At 60 Hz with a 10 ms frame time this is about 1.67 ticks per displayed frame.
        ticksPerFrame = static_cast<float>(1000.0 / (mFrameTime * mSyncRefreshRate));
    } else {
        frameMs = mFrameTime / mSpeedFactor;
    }

    if ((mDemoPlaying || mDemoSkipMuted) && DemoFullSpeedStep(ticksPerFrame)) {
        ProcessSafeDeleteList();
        return true;
    }

    if (!mHalted && mSpeedFactor > 0) {
        const uint32_t start = timeGetTime();
        uint32_t slept = 0;
        if (!paced)
            UpdateFTimeAcc();

        bool didUpdate = false;
        if (mStepPhase == 1) {
            ++mUpdatesSinceDraw;
            // Forces a draw when updates fall behind. At speed 1.0 the limit is 10, and the pass
            // that reaches it draws instead of ticking.
            if (mUpdatesSinceDraw < static_cast<int>(std::ceil(10.0 * mSpeedFactor))) {
                const bool due = paced ? (!mDrawPending || mTimeBank >= static_cast<int>(0.75 * frameMs))
                                       : (mTimeBank >= frameMs);
                if (due) {
                    if (!mDemoPlaying && mSpeedFactor == 1.0)
                        RunFastRunTest(start);
                    if (DoUpdateFrames())
                        mStepPhase = 2;
                    mDrawPending = true;
                    didUpdate = true;
                }
            }
        } else if (mStepPhase == 2) {
            mStepPhase = 3;
            // The fraction carries over between frames. At 1.67 ticks per frame, the first frame
            // leaves 0.67 and runs no further tick; the second reaches 1.33 and runs one.
            mTickFraction += ticksPerFrame;
            mTickFraction -= 1.0;  // the frame's first tick ran in the step before
            ProcessSafeDeleteList();
            while (mTickFraction >= 1.0) {
                ProcessDemo();
                ++mUpdatesSinceDraw;
                if (!DoUpdateFrames())
                    break;
                ProcessSafeDeleteList();
                mTickFraction -= 1.0;
            }
            DoUpdateFramesF(static_cast<float>(ticksPerFrame));
            ProcessSafeDeleteList();
            if (paced) {
                mTimeBank = mTimeBank - frameMs - static_cast<double>(0.2f);
                if (!(mTimeBank > 0))
                    mTimeBank = 0;
            } else {
                // The remainder is kept: 25 ms banked at 10 ms a frame pays for two frames and
                // leaves 5.
                mTimeBank -= frameMs;
            }
            if (mBacklogGraceMs > 0)
                mTimeBank = 0;
            didUpdate = true;
        }

        if (!didUpdate) {
            mStepPhase = 3;
            mUpdatesSinceDraw = 0;
            if (mDrawPending) {
                DrawDirtyStuff();
            } else {
                // With 10 ms frames and 4 ms banked, 6 ms are left to sleep.
                const int wait = static_cast<int>(frameMs - mTimeBank);
                if (wait > 0) {
                    if (!allowSleep)
                        return false;
                    ++mSleepCount;
                    Sleep(static_cast<uint32_t>(wait));
                    slept += static_cast<uint32_t>(wait);
                }
            }
        }

        if (mLoaderRunning) {
            // Give the loading thread the processor: twice what this pass worked.
            const int64_t worked = static_cast<int64_t>(timeGetTime() - start) - slept;
            // Sleep already taken counts towards the share: 10 ms worked and 5 slept gives 15
            // more, while 25 slept gives none. The cap keeps one slow pass from stalling the loop.
            const int64_t extra = std::min<int64_t>(2 * worked - slept, 250);
            if (extra >= 0) {
                if (!allowSleep)
                    return false;
                Sleep(static_cast<uint32_t>(extra));
            }
        }
    }

    ProcessSafeDeleteList();
    return true;
}

// With a 10 ms frame time the check falls due after about 100 updates, which should take a second.
// A window of 800 ms or less is too fast, and the third in a row ends display pacing.
void TalvoAppBase::RunFastRunTest(uint32_t start)
{
    ++mPacingCheckFrames;
    if (mPacingCheckFrames < (mFrameTime + 999) / mFrameTime)
        return;
    if (start - static_cast<uint32_t>(mPacingCheckTick) > 800) {
        mFastWindowCount = 0;
    } else if (++mFastWindowCount > 2) {
        mDisplayPacingBroken = true;  // presents are not waiting for the display
    }
    mPacingCheckTick = static_cast<int>(start);
    mPacingCheckFrames = 0;
}

void TalvoAppBase::UpdateFTimeAcc()
{
    const uint32_t now = timeGetTime();
    if (mLastBankTick != 0) {
        // Unsigned subtraction keeps the difference right when the tick counter wraps around.
        const int delta = static_cast<int>(now - static_cast<uint32_t>(mLastBankTick));
        // After a long stall at most 200 ms are made up, which is 20 frames of 10 ms.
        mTimeBank = std::min(mTimeBank + delta, 200.0);
        if (mBacklogGraceMs > 0)
            mBacklogGraceMs = std::max(0, mBacklogGraceMs - delta);
    }
    mLastBankTick = static_cast<int>(now);
}

void TalvoAppBase::ClearUpdateBacklog(bool relax)
{
    mLastBankTick = static_cast<int>(timeGetTime());
    mTimeBank = 0.0;
    // For the next second Process empties the bank after each frame, so slow frames are not caught
    // up.
    if (relax)
        mBacklogGraceMs = 1000;
}

bool TalvoAppBase::DoUpdateFrames()
{
    if (gScreenSaverActive || DemoHoldsUpdates())
        return false;
    // A played demo hands the loader over where the recording did.
    if (mLoaderFinished && !mLoaderFinishHandled && (!mDemoPlaying || mDemoLoaderDone)) {
        // Set before the callback, so a nested step started from it cannot run the completion
        // twice.
        mLoaderFinishHandled = true;
        mLoaderRunning = false;
        LoadingThreadCompleted();
        WriteDemoLoaderDone();
    }
    UpdateFrames();
    return true;
}

void TalvoAppBase::UpdateFrames()
{
    // Counted even while minimized, because UpdateAppStep recognises an update by this number
    // changing.
    ++mUpdateCount;
    if (!mMinimized)
        mWidgetManager->UpdateFrame();
    if (mMusicInterface != nullptr)
        mMusicInterface->Update();
    CleanSharedImages();
}

void TalvoAppBase::DoUpdateFramesF(float frac)
{
    if (mDisplayPacedUpdates && !mMinimized)
        mWidgetManager->UpdateFrameF(frac);
}

void TalvoAppBase::SafeDeleteWidget(Widget* widget)
{
    mDeferredDeletes.push_back({mStepDepth, widget});
}

void TalvoAppBase::ProcessSafeDeleteList()
{
    MTAutoDisallowRand noRand;
    for (auto it = mDeferredDeletes.begin(); it != mDeferredDeletes.end();) {
        // A widget queued at depth 1 survives a nested step at depth 2 and is deleted once the
        // outer step gets here itself.
        if (it->mUpdateAppDepth < mStepDepth) {
            ++it;  // an outer step queued it: it may still be on the call stack
            continue;
        }
        Widget* widget = it->mWidget;
        it = mDeferredDeletes.erase(it);  // before delete: a destructor may queue more
        delete widget;
    }
}

void TalvoAppBase::MacTimerProc(void* window)
{
    // The window receives a WM_COMMAND carrying kFrameworkCommandCode and WM_TIMER, not a plain
    // WM_TIMER message.
    SendMessage(static_cast<HWND>(window), static_cast<int>(WM_COMMAND), static_cast<int>(kFrameworkCommandCode),
                static_cast<int>(WM_TIMER));
}

} // namespace Talvo
