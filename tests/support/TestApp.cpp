/*
 * Sets the game's start values without sound and records what the application base does. The
 * overrides note their facts in public members and, where the base has work to do, pass the call
 * on. UpdateFrames and DrawDirtyStuff share mDrewSinceTick, while DoUpdateFramesF compares
 * mUpdateCount with its value at the previous smooth update.
 */
#include "tests/support/TestApp.h"

#include "talvoappframework/platform/DesktopApi.h"
#include "talvoappframework/platform/HostWindow.h"

namespace TalvoTest {

TestApp::TestApp()
{
    mProductTitle = "Kravella!";
    mProductVersion = "";
    mWindowTitle = mProductTitle;
    mRegKey = "Quorrin\\TalvoAppFramework\\Kravella";
    mDebugKeysEnabled = false;
    mWidth = 800;
    mHeight = 600;
    mLoadOnStart = false;
    mDisplayPacedUpdates = true;
    mNoSound = true;  // there is no sound card, and no music library
}

bool TestApp::UpdateAppStep(bool* updated)
{
    const bool result = TalvoAppBase::UpdateAppStep(updated);
    // The clock moves after the base step, so that step still sees the time from before its own
    // millisecond.
    if (mStepClock != nullptr)
        mStepClock->Advance(1);
    return result;
}

void TestApp::UpdateFrames()
{
    // The flag is stored and cleared before the base tick runs, so a draw made during the tick
    // counts for the next entry.
    mDrawBeforeTick.push_back(mDrewSinceTick);
    mDrewSinceTick = false;
    mBankAtTick.push_back(mTimeBank);
    TalvoAppBase::UpdateFrames();
    if (mOnUpdate)
        mOnUpdate();
}

void TestApp::DoUpdateFramesF(float frac)
{
    // If mUpdateCount went from 5 to 7 since the last smooth update, this adds 2.
    mTicksPerFrame.push_back(mUpdateCount - mCountAtLastFrame);
    mCountAtLastFrame = mUpdateCount;
    TalvoAppBase::DoUpdateFramesF(frac);
}

bool TestApp::DrawDirtyStuff()
{
    ++mDraws;
    mDrewSinceTick = true;
    return TalvoAppBase::DrawDirtyStuff();
}

void TestApp::ShutdownHook()
{
    const bool visible = mWindow != nullptr && mWindow->IsVisible();
    mCalls.push_back(std::string("ShutdownHook visible=") + (visible ? "1" : "0"));
}

void TestApp::WriteToRegistry()
{
    const bool visible = mWindow != nullptr && mWindow->IsVisible();
    mCalls.push_back(std::string("WriteToRegistry visible=") + (visible ? "1" : "0"));
    TalvoAppBase::WriteToRegistry();
}

void TestApp::LoadingThreadProc()
{
    mLoaderThreadId = Talvo::GetCurrentThreadId();
    if (mLoadingProc)
        mLoadingProc();
}

void TestApp::LoadingThreadCompleted()
{
    mCompletedThreadId = Talvo::GetCurrentThreadId();
    ++mCompletedCount;
}

} // namespace TalvoTest
