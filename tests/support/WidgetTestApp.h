#pragma once
#include "tests/support/DrawTestApp.h"  // base class

#include <memory>

namespace Talvo {
class MemoryImage;
}

namespace TalvoTest {

/// An application for widget tests without a window: its widget manager
/// covers the 800 × 600 game screen (window pixels equal game coordinates)
/// and draws into an 800 × 600 memory image. One at a time: it becomes
/// gTalvoAppBase. Widgets still in the manager at the end are removed (not
/// deleted), so a test that fails halfway does not trip the tree's checks.
class WidgetTestApp : public DrawTestApp {
public:
    WidgetTestApp();
    ~WidgetTestApp() override;

    /// The screen pixel at (x, y), 0xAARRGGBB.
    uint32_t ScreenPixel(int x, int y);

    std::unique_ptr<Talvo::MemoryImage> mScreen;
};

} // namespace TalvoTest
