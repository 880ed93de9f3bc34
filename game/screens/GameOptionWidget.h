#pragma once
#include "game/controls/MenuBox.h"                     // base class
#include "talvoappframework/widgets/ButtonListener.h"  // base class

namespace Talvo {

/// The in-game menu over a paused level. Added as a child of the play
/// field, it removes itself from its parent when closed and leaves its
/// answer in two flags: mContinue ("Continue" or Escape) and mRestart (a
/// difficulty change was confirmed and already stored in the profile).
/// Neither set means "Save & Exit". The parent owns the box afterwards.
class GameOptionWidget : public MenuBox, public ButtonListener {
public:
    enum { BUTTON_CONTINUE = 1, BUTTON_SAVE_EXIT = 2 };

    GameOptionWidget(int openAnim, int closeAnim);
    ~GameOptionWidget() override;

    /// Sets the answer and leaves the parent; later answers do nothing.
    void Close(bool continueGame, bool restart);
    bool IsClosed() const { return m_Closed; }

    void ButtonDepress(int id) override;
    void KeyDown(KeyCode key) override;

    bool mContinue = false;
    bool mRestart = false;
    int  mCloseAnim = 0;

private:
    bool m_Closed = false;
};

} // namespace Talvo
