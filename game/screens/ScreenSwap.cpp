#include "game/screens/ScreenSwap.h"

#include "game/app/GameApp.h"
#include "talvoappframework/widgets/Widget.h"
#include "talvoappframework/widgets/WidgetManager.h"

namespace Talvo {

void ShowScreen(Widget* screen)
{
    if (screen == nullptr || gGameApp == nullptr)
        return;
    WidgetManager* manager = gGameApp->mWidgetManager;
    // A screen starts with the pointer, whatever the screen before chose;
    // a play field hides it again as it starts its level.
    gGameApp->SetCursor(0);
    if (!manager->HasWidget(screen))
        gGameApp->AddScreen(screen);
    // A screen that handed the focus to one of its own controls as it
    // joined (the first run's name entry) keeps it there.
    for (WidgetContainer* up = manager->mFocusWidget; up != nullptr; up = up->mParent)
        if (up == screen)
            return;
    manager->SetFocus(screen);
}

void TakeScreenAway(Widget* screen, bool deleteNow)
{
    if (screen == nullptr || gGameApp == nullptr)
        return;
    WidgetManager* manager = gGameApp->mWidgetManager;
    if (manager->HasWidget(screen))
        manager->RemoveWidget(screen);
    if (deleteNow)
        delete screen;
    else
        gGameApp->SafeDeleteWidget(screen);
}

} // namespace Talvo
