#pragma once
#include "talvoappframework/platform/WindowTypes.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Talvo {

class TalvoAppBase;

/// The screen saver shows its blank state: no updates, no drawing. Nothing
/// in this system sets it.
extern bool gScreenSaverActive;
/// When the last monitor-power system command came (GetTickCount()).
extern uint32_t gPowerSaveTick;

/// The message filter of screen-saver mode: the first key press, click,
/// deactivation or real mouse movement closes the application. The mode is
/// never switched on in this system; the filter keeps its rules.
class ScreenSaverFilter {
public:
    /// True when the message is swallowed, with `result` for the window
    /// procedure to return; false lets the window procedure handle it.
    bool Filter(TalvoAppBase* app, HWND window, uint32_t message, uint32_t wParam, int32_t lParam,
                int32_t& result);

    bool mClosed = false;   // closing has begun: everything passes from then on
    bool mCreated = false;  // the start position has been taken
    int  mLastMouseX = 0;
    int  mLastMouseY = 0;
    int  mMouseMoveCount = 0;
    /// A host password check, true to let the user out; none exists here.
    std::function<bool(HWND)> mPasswordFunc;

private:
    bool Close(TalvoAppBase* app, HWND window, uint32_t message);
    void TakeMousePosition(HWND window);
};

/// The one filter the window procedure consults.
ScreenSaverFilter& GetScreenSaverFilter();

/// Writes one "text date-time tick" entry to the log at `path`: replacing the
/// file when *firstTime is set, appending otherwise. *firstTime is cleared
/// even when the file cannot be opened, in which case nothing is written.
void WriteScreenSaverLog(const std::string& path, const std::string& text, bool* firstTime, uint32_t tick);

} // namespace Talvo
