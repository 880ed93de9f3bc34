#pragma once
#include "game/controls/MenuBox.h"                     // base class
#include "talvoappframework/widgets/ButtonListener.h"  // base class

class CFrameButton;

namespace Talvo {

/// The in-game menu over a paused level: "Continue" (or Escape), "Options"
/// (the volumes and the screen mode), "Difficulty" (Classic and Strategy: a
/// new difficulty, confirmed, restarts the level) and "Save & Exit". Added
/// as a child of the play field, it removes itself from its parent when
/// closed and leaves its answer in two flags: mContinue ("Continue" or
/// Escape) and mRestart (a difficulty change was confirmed and already
/// stored in the profile). Neither set means "Save & Exit". The parent
/// owns the box afterwards.
class GameOptionWidget : public MenuBox, public ButtonListener {
public:
    enum { BUTTON_CONTINUE = 1, BUTTON_SAVE_EXIT = 2, BUTTON_OPTIONS = 3, BUTTON_DIFFICULTY = 4 };

    GameOptionWidget(int openAnim, int closeAnim);
    ~GameOptionWidget() override;

    /// Sets the answer and leaves the parent at once; later answers do nothing.
    void Close(bool continueGame, bool restart);
    bool IsClosed() const { return m_Closed; }
    /// The player's answer: the box plays its closing animation (the
    /// constructor's closeAnim) and then closes with it. Input waits meanwhile.
    void Answer(bool continueGame, bool restart);
    bool IsClosing() const { return m_Closing; }
    /// The box open over this one (options, difficulty or its question), or null.
    Widget* GetDialog() const { return m_Dialog; }

    void ButtonDepress(int id) override;
    void KeyDown(KeyCode key) override;
    void UpdateF(float ticks) override;
    void RemoveWidget(Widget* widget) override;
    void AddedToManager(WidgetManager* manager) override;
    void DrawMenuBox(Graphics* g) override;

    bool mContinue = false;
    bool mRestart = false;
    int  mCloseAnim = 0;

    CFrameButton* m_ContinueButton = nullptr;  // owned as children
    CFrameButton* m_OptionsButton = nullptr;
    CFrameButton* m_DifficultyButton = nullptr;  // disabled in Survival
    CFrameButton* m_SaveExitButton = nullptr;
    int           m_NewDifficulty = -1;  // chosen, awaiting confirmation

private:
    void OpenDialog(Widget* dialog);

    Widget* m_Dialog = nullptr;  // owned as a child while open
    int     m_LineY = 0;         // baseline of the difficulty line
    bool    m_Closed = false;
    bool    m_Closing = false;  // the closing animation runs
    bool    m_PendingContinue = false;
    bool    m_PendingRestart = false;
};

} // namespace Talvo
