/*
 * Creates a cleared memory image and connects it to the widget manager as its screen, then takes
 * that link apart on destruction.
 */
#include "tests/support/WidgetTestApp.h"

#include "talvoappframework/graphics/MemoryImage.h"
#include "talvoappframework/core/TRect.h"
#include "talvoappframework/widgets/WidgetManager.h"

namespace TalvoTest {

WidgetTestApp::WidgetTestApp() : mScreen(std::make_unique<Talvo::MemoryImage>(this))
{
    mScreen->Create(800, 600);
    mScreen->ClearRect(Talvo::TRect<int>(0, 0, 800, 600));
    const Talvo::TRect<int> screen(0, 0, 800, 600);
    mWidgetManager->Resize(screen, screen);
    mWidgetManager->mScreenImage = mScreen.get();
}

WidgetTestApp::~WidgetTestApp()
{
    mWidgetManager->RemoveAllWidgets(false, true);
    // mScreen is freed after this body, so the manager must drop its pointer first.
    mWidgetManager->mScreenImage = nullptr;
}

uint32_t WidgetTestApp::ScreenPixel(int x, int y)
{
    // Rows follow one another: (3, 2) is index 2 * 800 + 3 = 1603.
    return mScreen->GetBits()[y * mScreen->GetWidth() + x];
}

} // namespace TalvoTest
