#include "game/screens/MainMenu.h"

#include "game/app/GameApp.h"
#include "game/res/Res.h"
#include "talvoappframework/core/Color.h"
#include "talvoappframework/graphics/Graphics.h"

namespace Talvo {

MainMenu::MainMenu(bool animate)
    : mAnimate(animate)
{
    Resize(0, 0, 800, 600);
    mWantsFocus = true;
    if (gGameApp != nullptr)
        gGameApp->m_SessionLevels = 0;
}

void MainMenu::KeyDown(KeyCode key)
{
    if (key == KEYCODE_ESCAPE && gGameApp != nullptr)
        gGameApp->RunConfirmClose(true);
    else
        Widget::KeyDown(key);
}

void MainMenu::Draw(Graphics* g)
{
    g->SetColor(Color(24, 40, 24));
    g->FillRect(0, 0, mWidth, mHeight);
    if (FONT_DEFAULT == nullptr)
        return;
    g->SetFont(FONT_DEFAULT);
    g->SetColor(Color::White);
    WriteCenteredLine(g, 300, "Kravella!");
}

} // namespace Talvo
