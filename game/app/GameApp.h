#pragma once
#include "game/app/CUserProfile.h"  // m_UserProfile is held by value
#include "game/app/TuningTables.h"  // base class
#include "talvoappframework/app/TalvoAppBase.h"  // base class

namespace Talvo {

/// The game's application object: the one instance the game's objects
/// reach through gGameApp. So far the tuning tables (its own members, by
/// its base) and the current player's profile.
class GameApp : public TalvoAppBase, public TuningTables {
public:
    GameApp();
    ~GameApp() override;
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;

    CUserProfile m_UserProfile;
};

/// The one game application; null before it is made and after it is gone.
extern GameApp* gGameApp;

} // namespace Talvo
