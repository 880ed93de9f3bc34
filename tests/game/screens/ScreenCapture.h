#pragma once
// The menu screens' captures: the game's own capture over the generated
// data, kept under the screenshot folder by name.
#include "tests/game/app/ScreenCapture.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace TalvoTest {

/// CaptureScreen on the generated data, kept as `name`.png in the
/// screenshot folder; `inspect` and `fullScreen` as CaptureScreen takes
/// them. Returns the frame, empty when none was captured.
std::vector<uint32_t> Capture(const std::string& name, const std::function<void(CaptureApp*)>& show,
                              int captureAfter, const Talvo::CUserProfile& player,
                              const std::function<void(CaptureApp*)>& inspect = {}, bool fullScreen = false);

/// A current player named Anna.
Talvo::CUserProfile Anna();

} // namespace TalvoTest
