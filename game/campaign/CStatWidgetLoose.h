#pragma once
#include "talvoappframework/core/TRect.h"
#include "talvoappframework/widgets/Widget.h"  // base class

#include <cstdint>

namespace Talvo {

class Board;
class Graphics;

/// The level-lost box of Classic and Strategy, a child of the play field
/// that lost. Making it deletes the mode's saved game; "Replay" plays the
/// level again (easier) and the other button leads to the main menu.
class CStatWidgetLoose : public Widget {
public:
    static const TRect<int> kReplayButton;
    static const TRect<int> kMenuButton;

    explicit CStatWidgetLoose(Board* board);

    /// A new play field of the same level with mRetry set (the bonus round
    /// when one is pending) through the shutter. Returns it.
    Board* Replay();
    void   ToMainMenu();

    void Draw(Graphics* g) override;
    void MouseDown(int x, int y, int clickCount) override;
    void KeyDown(KeyCode key) override;

    Board*   mBoard;  // borrowed: the parent play field
    uint32_t mPlayTime = 0;
    bool     mLeft = false;
};

} // namespace Talvo
