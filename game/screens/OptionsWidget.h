#pragma once
#include "game/controls/MenuBox.h"                       // base class
#include "talvoappframework/widgets/ButtonListener.h"    // base class
#include "talvoappframework/widgets/CheckboxListener.h"  // base class
#include "talvoappframework/widgets/SliderListener.h"    // base class

class CCheckbox;
class CFrameButton;

namespace Talvo {

class Slider;

/// The options box of the main menu: the music and effects volumes, the
/// "Fullscreen" box and "Done" (or Escape), which stores the settings and
/// removes the box from its parent (the parent owns it then).
class OptionsWidget : public MenuBox, public ButtonListener, public SliderListener, public CheckboxListener {
public:
    enum { BUTTON_DONE = 1, SLIDER_MUSIC = 2, SLIDER_SFX = 3, CHECKBOX_FULLSCREEN = 4 };
    static constexpr const char* kTitle = "Options";

    OptionsWidget();
    ~OptionsWidget() override;

    void Close();
    bool IsClosed() const { return m_Closed; }

    void ButtonDepress(int id) override;
    void SliderVal(int id, double value) override;
    void CheckboxChecked(int id, bool checked) override;
    void KeyDown(KeyCode key) override;
    void AddedToManager(WidgetManager* manager) override;
    void DrawMenuBox(Graphics* g) override;

    Slider*       m_MusicSlider = nullptr;  // owned as children
    Slider*       m_SfxSlider = nullptr;
    CCheckbox*    m_Fullscreen = nullptr;
    CFrameButton* m_DoneButton = nullptr;

private:
    bool m_Closed = false;
};

} // namespace Talvo
