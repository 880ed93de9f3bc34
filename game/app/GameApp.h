#pragma once
#include "talvoappframework/app/TalvoAppBase.h"  // base class

namespace Talvo {

/// The game's application object. So far only its place as the one
/// instance that the game's objects reach through gGameApp.
class GameApp : public TalvoAppBase {
public:
    GameApp();
    ~GameApp() override;
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;
};

/// The one game application; null before it is made and after it is gone.
extern GameApp* gGameApp;

} // namespace Talvo
