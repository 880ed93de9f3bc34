#pragma once
#include "talvoappframework/widgets/Widget.h"  // base class

namespace Talvo {

class Graphics;

/// The main menu. So far a plain screen that the title screen leads to:
/// Escape opens the quit confirmation, as the menu's EXIT button will.
class MainMenu : public Widget {
public:
    /// animate: the buttons play their entry animation.
    explicit MainMenu(bool animate);

    void KeyDown(KeyCode key) override;
    void Draw(Graphics* g) override;

    bool mAnimate;
};

} // namespace Talvo
