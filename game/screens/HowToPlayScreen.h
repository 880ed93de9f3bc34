#pragma once
#include "talvoappframework/widgets/ButtonListener.h"    // base class
#include "talvoappframework/widgets/CheckboxListener.h"  // base class
#include "talvoappframework/widgets/Widget.h"            // base class

#include <string>
#include <vector>

class CCheckbox;
class CFrameButton;

namespace Talvo {

/// How the game is played, as every help text tells it.
const std::vector<std::string>& ControlsHelpLines();

/// Shown before the first campaign game while the profile's how-to-play
/// flag is set: how to play and what the powerups do. "Play" starts the
/// profile's next level through the shutter, clearing the flag (and storing
/// the profile) when "Don't show this again" is ticked; "Back" (or Escape)
/// slides back to the main menu.
class HowToPlayScreen : public Widget, public ButtonListener, public CheckboxListener {
public:
    enum { BUTTON_PLAY = 1, BUTTON_BACK = 2, CHECKBOX_DONT_SHOW = 3 };
    static constexpr const char* kGroup = "HowToPlayScreen";

    HowToPlayScreen();
    ~HowToPlayScreen() override;

    void Play();
    void Back();

    void ButtonDepress(int id) override;
    void CheckboxChecked(int id, bool checked) override;
    void KeyDown(KeyCode key) override;
    void AddedToManager(WidgetManager* manager) override;
    void Draw(Graphics* g) override;

    CFrameButton* m_PlayButton = nullptr;  // owned as children
    CFrameButton* m_BackButton = nullptr;
    CCheckbox*    m_DontShow = nullptr;
    bool          m_Left = false;          // Play or Back was taken
    bool          m_GroupLoaded = false;
};

} // namespace Talvo
