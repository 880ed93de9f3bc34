#pragma once
#include "game/controls/CButton2.h"                    // base class of the mode buttons
#include "talvoappframework/widgets/ButtonListener.h"  // base class
#include "talvoappframework/widgets/Widget.h"          // base class

#include <string>
#include <vector>

class CFrameButton;

namespace Talvo {

class CManager;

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

    /// What the box open over the menu asks.
    enum DialogKind { DIALOG_OTHER, DIALOG_CONTINUE, DIALOG_DIFFICULTY };
    /// The file of the menu's decoration and demo chain.
    static constexpr const char* kDecorationFile = "Levels\\MainMenu.txt";

    /// animate: the buttons play their entry animation.
    explicit MainMenu(bool animate);
    ~MainMenu() override;

    bool IsModeUnlocked(int mode) const;
    /// False (and a notice) for a locked mode; else stores the mode and
    /// goes on: Survival to its set-up screen, a campaign to the question
    /// whether to continue the game in progress, or to the difficulty of a
    /// new one.
    bool StartGame(int mode);
    /// A campaign game has been played in the mode and is not over.
    static bool HasGameInProgress(int mode);
    /// A new game of the current mode on the difficulty, stored; then the
    /// campaign.
    void StartNewGame(int difficulty);
    /// The how-to-play screen while the profile asks for it, else the hub.
    void ShowCampaign();
    /// The demo chain's controller, or null when the decoration file is missing.
    CManager* GetDemo() const { return m_Demo; }
    /// The box open over the menu, or null.
    Widget* GetDialog() const { return m_Dialog; }
    const std::vector<Notice>& GetPendingNotices() const { return m_Notices; }

    void ButtonDepress(int id) override;
    void ButtonMouseEnter(int id) override;
    void KeyDown(KeyCode key) override;
    void RemoveWidget(Widget* widget) override;
    void AddedToManager(WidgetManager* manager) override;
    void Update() override;
    void UpdateF(float ticks) override;
    void Draw(Graphics* g) override;

    bool              mAnimate;
    MainMenuButton*   m_ModeButtons[3] = {};  // owned as children
    std::vector<CFrameButton*> m_Buttons;     // owned as children: hi-scores .. exit
    int               m_StartedMode = -1;     // the last mode started
    bool              m_Left = false;         // a transition away has begun

private:
    /// Notices of unlocks not yet shown, in the order they are shown.
    void QueueNotices();
    /// Opens the next queued notice, setting its "shown" flag.
    void ShowNextNotice();
    void OpenDialog(Widget* dialog, DialogKind kind = DIALOG_OTHER);
    /// The answer of a continue or difficulty box that has just closed.
    void Answered(DialogKind kind, int result);
    void Leave(Widget* next, bool fromLeft);
    /// Reads the decoration and lays the demo chain on its path.
    void LoadDemo();
    void UpdateDemo();
    void UpdateLocks();
    void PlayButtonSound(int sound);

    Widget*             m_Dialog = nullptr;  // owned as a child while open
    DialogKind          m_DialogKind = DIALOG_OTHER;
    CManager*           m_Demo = nullptr;    // owned; its mBoard stays null
    std::vector<Notice> m_Notices;
};

} // namespace Talvo
