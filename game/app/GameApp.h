#pragma once
#include "game/app/CProfileManager.h"  // m_ProfileManager is held by value
#include "game/app/CUserProfile.h"     // m_UserProfile is held by value
#include "game/app/HiScoreTables.h"    // base class
#include "game/app/TuningTables.h"     // base class
#include "talvoappframework/app/TalvoAppBase.h"  // base class

#include <set>
#include <string>

namespace Talvo {

class CConfirmCloseGameWidgetINV;
class CommScreen;
class FadeWidget;
class Przesuwacz;
class TitleScreen;
class WideScrennBars;
class Widget;
class Zwieracz;

/// The game's application object: the one instance every screen reaches
/// through gGameApp. It owns the current profile, the profile manager, the
/// per-user data folder, the tuning tables and the hi-score tables, makes
/// the overlays that screens hand their successors to, and runs start-up,
/// the loading thread, focus changes, the quit confirmation and shut-down.
class GameApp : public TalvoAppBase, public TuningTables, public HiScoreTables {
public:
    static constexpr const char* kNo3DText =
        "You need hardware acceleration to play this game!\nSee it's technical requirements for details.";
    static constexpr int kMusicTracks = 18;
    /// The music files by track id: per land its music and its danger music,
    /// then the menus' and the events' tracks.
    static const char* const kMusicFiles[kMusicTracks];

    GameApp();
    /// Stores the current profile, removes every widget, then writes "Settings.dat".
    ~GameApp() override;
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;

    void LoadingThreadCompleted() override;
    /// Loading thread: loads the group "Game" one resource at a time.
    void LoadingThreadProc() override;
    void Init() override;
    using TalvoAppBase::SwitchScreenMode;
    void SwitchScreenMode(bool wantWindowed) override;
    void GotFocus() override;
    void LostFocus() override;
    void DoMainLoop() override;
    /// The window's close button shuts the game down at once: the running
    /// level is saved first, as the quit confirmation saves it.
    void CloseRequestAsync() override;

    /// Reads the manifest and loads and binds the group "Init"; a failure
    /// shows the resource error and exits.
    virtual void InitResources();
    void LoadCommercialScreen();
    /// Called by the logo screen when its logos are over.
    void LoadTitleScreen();
    /// Opens (true) or closes (false) the quit confirmation; opening while
    /// one is open, or closing with none open, does nothing.
    void RunConfirmClose(bool open);
    /// Adds a screen to the widget manager below the overlays.
    void AddScreen(Widget* screen);

    int ReadUserSettings();
    int SaveUserSettings();
    /// Tells the player, once per file and in the game's box, of each write
    /// that failed and each damaged profiles file kept aside since the last
    /// call; the game goes on. Runs after every main-loop pass and at exit.
    void ShowStoreNotices();

    TitleScreen*   m_TitleScreen = nullptr;  // borrowed: the widget manager owns screens
    CommScreen*    m_CommScreen = nullptr;   // borrowed
    /// The group "Game" is loaded and bound.
    bool           m_ResourcesLoaded = false;
    int            m_SessionLevels = 0;
    CProfileManager m_ProfileManager;
    CUserProfile   m_UserProfile;
    std::string    m_DataPath;               // no trailing separator
    // The overlays, added to the widget manager for the whole run.
    Zwieracz*      m_Zwieracz = nullptr;
    Przesuwacz*    m_Przesuwacz = nullptr;
    FadeWidget*    m_FadeWidget = nullptr;
    WideScrennBars* m_WideScrennBars = nullptr;
    CConfirmCloseGameWidgetINV* m_ConfirmCloseWidget = nullptr;  // the open quit box, or null

private:
    /// The framework's own folder (its sound cache) becomes the game's.
    void UseOneDataFolder();

    bool                  m_ExitSaved = false;  // the running levels were saved for a close or quit
    std::set<std::string> m_Told;               // files the player was told about
};

/// The one game application; null before it is made and after it is gone.
extern GameApp* gGameApp;

} // namespace Talvo
