/*
 * Turns a bare name into a PNG path under SCREENSHOT_DIR and forwards the rest to CaptureScreen,
 * whose sixth argument stays empty and out of the callers' reach; Anna builds a profile for the
 * player argument.
 */
#include "tests/game/screens/ScreenCapture.h"

namespace TalvoTest {

std::vector<uint32_t> Capture(const std::string& name, const std::function<void(CaptureApp*)>& show,
                              int captureAfter, const Talvo::CUserProfile& player,
                              const std::function<void(CaptureApp*)>& inspect, bool fullScreen)
{
    return CaptureScreen(KRAVELLA_DATA_DIR, std::string(SCREENSHOT_DIR) + "/" + name + ".png", show, captureAfter,
                         player, {}, inspect, fullScreen);
}

Talvo::CUserProfile Anna()
{
    Talvo::CUserProfile anna;
    anna.SetUserName("Anna");
    anna.m_IsCurrent = 1;
    return anna;
}

} // namespace TalvoTest
