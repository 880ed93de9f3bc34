#pragma once
#include "game/app/CUserProfile.h"           // the stored player is held by value
#include "tests/game/app/GameAppTestApp.h"   // base class

#include <cstddef>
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
};

/// Runs the application on the generated data with a stored player, shows
/// the screen that `show` makes once the game's group is loaded and keeps
/// the frame drawn `captureAfter` updates later as `name`.png in the
/// screenshot folder. Returns the frame, empty when none was captured.
std::vector<uint32_t> Capture(const std::string& name, const std::function<void(CaptureApp*)>& show,
                              int captureAfter, const Talvo::CUserProfile& player);

/// The number of different colours on a coarse grid: a picture, not a flat fill.
std::size_t Colours(const std::vector<uint32_t>& frame);

/// A current player named Anna.
Talvo::CUserProfile Anna();

} // namespace TalvoTest
