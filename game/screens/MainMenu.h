#pragma once
#include "game/controls/CButton2.h"                    // base class of the mode buttons
#include "talvoappframework/widgets/ButtonListener.h"  // base class
#include "talvoappframework/widgets/Widget.h"          // base class

#include <functional>
#include <string>
#include <vector>

class CFrameButton;

namespace Talvo {

/// A stone tablet of the main menu with its label; a locked one is dimmed
/// and says so.
class MainMenuButton : public CButton2 {
public:
    MainMenuButton(int id, ButtonListener* listener, TPoint<double> position, TRect<int> source,
                   std::string label);
    void Draw(Graphics* g) override;

    std::string m_Label;
    bool        m_Locked = false;
};

/// The main menu: the three game modes (Strategy and Survival locked until
/// the player unlocks them, each announced once), the hi-scores, the
/// trophy room, the options, the help, the player list and the exit through
/// the quit confirmation. With no player yet it opens the name entry first.
class MainMenu : public Widget, public ButtonListener {
public:
    enum {
        BUTTON_CLASSIC = 1,
        BUTTON_STRATEGY,
        BUTTON_SURVIVAL,
        BUTTON_HISCORES,
        BUTTON_TROPHIES,
        BUTTON_OPTIONS,
        BUTTON_HELP,
        BUTTON_PROFILE,
        BUTTON_EXIT,
    };
    enum Notice { NOTICE_STRATEGY, NOTICE_SURVIVAL, NOTICE_SKILL_MASTER };

    /// Starting a game needs the play field, which this menu does not make
    /// yet: a set hook is called with the mode (0 Classic, 1 Strategy,
    /// 2 Survival) once the mode is chosen and stored in the profile.
    using StartGameHook = std::function<void(MainMenu*, int)>;
    static StartGameHook sStartGame;

    /// animate: the buttons play their entry animation.
    explicit MainMenu(bool animate);
    ~MainMenu() override;

    bool IsModeUnlocked(int mode) const;
    /// False (and a notice) for a locked mode; else stores the mode.
    bool StartGame(int mode);
    /// The box open over the menu, or null.
    Widget* GetDialog() const { return m_Dialog; }
    const std::vector<Notice>& GetPendingNotices() const { return m_Notices; }

    void ButtonDepress(int id) override;
    void ButtonMouseEnter(int id) override;
    void KeyDown(KeyCode key) override;
    void RemoveWidget(Widget* widget) override;
    void AddedToManager(WidgetManager* manager) override;
    void Draw(Graphics* g) override;

    bool              mAnimate;
    MainMenuButton*   m_ModeButtons[3] = {};  // owned as children
    std::vector<CFrameButton*> m_Buttons;     // owned as children: hi-scores .. exit
    int               m_StartedMode = -1;     // the last mode started, for the hook's callers

private:
    /// Notices of unlocks not yet shown, in the order they are shown.
    void QueueNotices();
    /// Opens the next queued notice, setting its "shown" flag.
    void ShowNextNotice();
    void OpenDialog(Widget* dialog);
    void UpdateLocks();
    void PlayButtonSound(int sound);

    Widget*             m_Dialog = nullptr;  // owned as a child while open
    std::vector<Notice> m_Notices;
};

} // namespace Talvo
