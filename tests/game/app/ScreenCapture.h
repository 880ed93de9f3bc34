#pragma once
// Runs the game on the generated data through the real window, display and
// main loop under the offscreen driver and keeps one presented frame.
#include "game/app/CUserProfile.h"  // the stored player is passed by value
#include "tests/game/app/GameAppTestApp.h"  // base class

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace TalvoTest {

/// Keeps the frame presented after a request.
class CaptureApp : public GameTestApp {
public:
    void Redraw(Talvo::TRect<int>* rect) override;

    bool                  mCaptureRequested = false;
    std::vector<uint32_t> mFrame;
    bool                  mReadWindow = false;  // also keep the window's own pixels
    std::vector<uint32_t> mWindowPixels;        // what the window shows, bars and all, rows from the top
    int                   mWindowWidth = 0;
    int                   mWindowHeight = 0;
};

/// Runs the application on the data folder `dataDir` with `player` stored,
/// shows the screen that `show` makes once the game's group is loaded and
/// keeps the frame drawn `captureAfter` updates later as the PNG `pngPath`.
/// `step`, when given, runs on every later update with the number of updates
/// since `show`; `inspect`, when given, runs once the loop has ended, with
/// the window's own pixels read too. `fullScreen` starts the game full
/// screen. Returns the frame (800 × 600), empty when none was captured.
std::vector<uint32_t> CaptureScreen(const std::string& dataDir, const std::string& pngPath,
                                    const std::function<void(CaptureApp*)>& show, int captureAfter,
                                    const Talvo::CUserProfile& player,
                                    const std::function<void(CaptureApp*, int)>& step = {},
                                    const std::function<void(CaptureApp*)>& inspect = {}, bool fullScreen = false);

/// The number of different colours on a coarse grid: a picture, not a flat fill.
size_t Colours(const std::vector<uint32_t>& frame);

} // namespace TalvoTest
