#pragma once
#include "game/controls/MenuBox.h"                     // base class
#include "talvoappframework/widgets/ButtonListener.h"  // base class

#include <cstdint>

class CFrameButton;

namespace Talvo {

class Board;
class Graphics;

/// The level-lost box of Classic and Strategy, a child of the play field
/// that lost. Making it deletes the mode's saved game; "Replay" plays the
/// level again (easier) and the other button leads to the main menu.
class CStatWidgetLoose : public MenuBox, public ButtonListener {
public:
    enum { BUTTON_REPLAY = 1, BUTTON_MAIN_MENU = 2 };

    explicit CStatWidgetLoose(Board* board);
    ~CStatWidgetLoose() override;
    CStatWidgetLoose(const CStatWidgetLoose&) = delete;
    CStatWidgetLoose& operator=(const CStatWidgetLoose&) = delete;

    /// A new play field of the same level with mRetry set (the bonus round
    /// when one is pending) through the shutter. Returns it.
    Board* Replay();
    void   ToMainMenu();

    void ButtonDepress(int id) override;
    void DrawMenuBox(Graphics* g) override;
    void KeyDown(KeyCode key) override;

    Board*        mBoard;  // borrowed: the parent play field
    uint32_t      mPlayTime = 0;
    bool          mLeft = false;
    CFrameButton* m_ReplayButton = nullptr;  // owned as children
    CFrameButton* m_MenuButton = nullptr;
};

} // namespace Talvo
