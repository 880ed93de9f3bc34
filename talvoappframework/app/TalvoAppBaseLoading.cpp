/*
 * Runs the loading thread and reports its progress; a repeated start does nothing.
 */
#include "talvoappframework/app/TalvoAppBase.h"

#include "talvoappframework/platform/DesktopApi.h"

#include <algorithm>

namespace Talvo {

void TalvoAppBase::StartLoadingThread()
{
    if (mLoaderStarted)
        return;
    mLoaderRunning = true;
    mLoaderStarted = true;
    mLoadingThread = std::thread([this] {
        LoadingThreadProc();
        mLoaderFinished.store(true);  // the last write: everything before it is visible with it
    });
}

void TalvoAppBase::WaitForLoadingThread()
{
    while (mLoaderStarted && !mLoaderFinished)
        Sleep(20);
    // Joinable only if a thread was started and not yet joined, so repeated waits are fine.
    if (mLoadingThread.joinable())
        mLoadingThread.join();
}

double TalvoAppBase::GetLoadingThreadProgress()
{
    if (mLoaderFinishHandled)
        return 1.0;
    // Also avoids dividing by zero; 3 of 4 tasks gives 0.75.
    if (!mLoaderStarted || mLoadTaskCount == 0)
        return 0.0;
    return std::min(static_cast<double>(mLoadTasksDone) / mLoadTaskCount, 1.0);
}

} // namespace Talvo
