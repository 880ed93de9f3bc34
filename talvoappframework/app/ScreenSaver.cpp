/*
 * Decides, message by message, when screen-saver mode should end, and writes a small log. Filter
 * swallows some system commands and the first few pointer moves, and hands the messages that may
 * end the mode to Close. Close can still decline, because of another window, a recent
 * monitor-power change or a refused password; otherwise it sets mClosed and queues a WM_CLOSE on
 * the application's deferred messages. Once mClosed is set, Filter lets everything through,
 * including that queued close.
 */
#include "talvoappframework/app/ScreenSaver.h"

#include "talvoappframework/app/TalvoAppBase.h"
#include "talvoappframework/platform/DesktopApi.h"
#include "talvoappframework/platform/EventShell.h"

#include <cstdio>
#include <ctime>

namespace Talvo {

bool gScreenSaverActive = false;
uint32_t gPowerSaveTick = 0;

namespace {

constexpr uint32_t WM_SYSKEYDOWN_MSG = 260;
constexpr uint32_t WM_SYSCOMMAND_MSG = 274;

} // namespace

ScreenSaverFilter& GetScreenSaverFilter()
{
    static ScreenSaverFilter filter;
    return filter;
}

void ScreenSaverFilter::TakeMousePosition(HWND window)
{
    int x = 0;
    int y = 0;
    EventShell::Get().GetPointerInWindow(window, &x, &y);
    mLastMouseX = x;
    mLastMouseY = y;
}

bool ScreenSaverFilter::Filter(TalvoAppBase* app, HWND window, uint32_t message, uint32_t wParam, int32_t lParam,
                               int32_t& result)
{
    if (mClosed)
        return false;
    switch (message) {
    case WM_CREATE:
        if (!mCreated) {
            mCreated = true;
            TakeMousePosition(window);
        }
        return false;
    case WM_SYSCOMMAND_MSG:
        // Next window, previous window, close and start screen saver are swallowed.
        if (wParam == 0xF040 || wParam == 0xF050 || wParam == 0xF060 || wParam == 0xF140) {
            result = 0;
            return true;
        }
        return false;
    case WM_MOUSEMOVE: {
        // The position is packed with x in the low 16 bits and y in the high: 0x00C80064 is x 100,
        // y 200.
        const int x = static_cast<int>(static_cast<uint32_t>(lParam) & 0xFFFF);
        const int y = static_cast<int>(static_cast<uint32_t>(lParam) >> 16);
        if (x != mLastMouseX || y != mLastMouseY) {
            mLastMouseX = x;
            mLastMouseY = y;
            ++mMouseMoveCount;
        }
        // A few moves are the pointer settling, not the user.
        if (mMouseMoveCount <= 3) {
            result = 0;
            return true;
        }
        return Close(app, window, message);
    }
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
        // A nonzero wParam means activation; only losing it may close.
        if (wParam != 0)
            return false;
        return Close(app, window, message);
    case WM_CLOSE:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN_MSG:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        return Close(app, window, message);
    default:
        return false;
    }
}

// Returns false on every path, so the message that triggered the close still reaches the window
// procedure.
bool ScreenSaverFilter::Close(TalvoAppBase* app, HWND window, uint32_t message)
{
    if (app != nullptr && window != app->mWindow)
        return false;
    // The monitor switching off or on does not end the screen saver.
    if (GetTickCount() - gPowerSaveTick <= 999 &&
        (message == WM_ACTIVATE || message == WM_CLOSE || message == WM_ACTIVATEAPP ||
         message == WM_MOUSEMOVE))
        return false;

    if (mPasswordFunc && app != nullptr && app->mInitialized) {
        app->mNoDefer = true;
        // Set while the password check runs, so that messages arriving at Filter meanwhile pass
        // through and cannot start a second close.
        mClosed = true;
        const bool accepted = mPasswordFunc(window);
        mClosed = false;
        app->mNoDefer = false;
        app->ClearUpdateBacklog(false);
        if (!accepted) {
            // After a refusal the count starts afresh from where the pointer is now, so movement
            // during the prompt is not held against the user.
            TakeMousePosition(window);
            mMouseMoveCount = 0;
            return false;
        }
        // Dropped once accepted, so it is not asked again.
        mPasswordFunc = nullptr;
    }

    mClosed = true;
    // The close arrives as the window procedure would queue it.
    if (app != nullptr) {
        tagMSG close;
        close.hwnd = window;
        close.message = WM_CLOSE;
        close.wParam = 0;
        close.lParam = 0;
        app->mDeferredMessages.push_back(close);
    }
    return false;
}

void WriteScreenSaverLog(const std::string& path, const std::string& text, bool* firstTime, uint32_t tick)
{
    const char* mode = *firstTime ? "w" : "a+";
    *firstTime = false;
    FILE* file = std::fopen(path.c_str(), mode);
    if (file == nullptr)
        return;
    const std::time_t now = std::time(nullptr);
    char stamp[64] = "";
    std::tm local {};
    // The stamp ends in a newline, so the tick lands on a second line of the entry. If the local
    // time is unavailable the stamp stays empty and the entry is one line.
    if (localtime_r(&now, &local) != nullptr)
        std::strftime(stamp, sizeof stamp, "%a %b %e %H:%M:%S %Y\n", &local);  // ctime's form
    std::fprintf(file, "%s %s %u\n", text.c_str(), stamp, tick);
    std::fclose(file);
}

} // namespace Talvo
