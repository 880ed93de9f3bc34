#include "game/app/GameApp.h"

namespace Talvo {

GameApp* gGameApp = nullptr;

GameApp::GameApp()
{
    gGameApp = this;
}

GameApp::~GameApp()
{
    if (gGameApp == this)
        gGameApp = nullptr;
}

} // namespace Talvo
