#pragma once
#include "game/controls/MenuBox.h"                     // base class
#include "talvoappframework/widgets/ButtonListener.h"  // base class

#include <string>

class CFrameButton;

namespace Talvo {

/// The quit question: "Yes" saves every running play field and quits,
/// "No" closes the box with its fade, whose end closes the quit
/// confirmation. The button sounds belong to the group "Game" and play
/// only once it is loaded.
class CConfirmCloseGameWidget : public MenuBox, public ButtonListener {
public:
    enum { BUTTON_YES = 1, BUTTON_NO = 2 };
    static constexpr const char* kTitle = "Quit Game";
    static constexpr const char* kQuestion = "Do you really want to quit?";

    CConfirmCloseGameWidget();
    ~CConfirmCloseGameWidget() override;

    void Confirm();
    /// Starts the closing fade; a second call while it runs does nothing.
    void Cancel();
    bool IsClosing() const { return mClosing; }

    void ButtonDepress(int id) override;
    void ButtonMouseEnter(int id) override;
    void UpdateF(float ticks) override;
    void DrawMenuBox(Graphics* g) override;

    CFrameButton* mYesButton = nullptr;  // owned as children
    CFrameButton* mNoButton = nullptr;

private:
    void PlayButtonSound(int sound, int pan);

    bool mClosing = false;
    bool mConfirmed = false;
};

/// The invisible full-screen holder of the quit question, made the base
/// modal widget by the application: Enter confirms, Escape cancels.
class CConfirmCloseGameWidgetINV : public Widget {
public:
    CConfirmCloseGameWidgetINV();
    ~CConfirmCloseGameWidgetINV() override;
    CConfirmCloseGameWidgetINV(const CConfirmCloseGameWidgetINV&) = delete;
    CConfirmCloseGameWidgetINV& operator=(const CConfirmCloseGameWidgetINV&) = delete;

    void KeyDown(KeyCode key) override;
    void AddedToManager(WidgetManager* manager) override;

    CConfirmCloseGameWidget* mBox;  // owned as a child
};

} // namespace Talvo
