#pragma once
#include "game/controls/MenuBox.h"                     // base class
#include "talvoappframework/widgets/ButtonListener.h"  // base class

#include <string>
#include <vector>

class CFrameButton;

namespace Talvo {

/// A box with a title, a few lines of text and one button. Added as a
/// child, it removes itself from its parent when closed (button, Enter or
/// Escape); the parent owns it from then on. Subclasses act on closing.
class NoticeWidget : public MenuBox, public ButtonListener {
public:
    enum { BUTTON_CLOSE = 1 };

    NoticeWidget(std::string title, std::vector<std::string> lines, std::string button = "OK");
    ~NoticeWidget() override;

    /// Runs OnClose once and leaves the parent.
    void Close();
    bool IsClosed() const { return m_Closed; }

    void ButtonDepress(int id) override;
    void KeyDown(KeyCode key) override;
    void AddedToManager(WidgetManager* manager) override;
    void DrawMenuBox(Graphics* g) override;

    std::vector<std::string> m_Lines;
    CFrameButton*            m_Button = nullptr;  // owned as a child

protected:
    virtual void OnClose() {}

private:
    bool m_Closed = false;
};

/// The help box shown before the first bonus round; closing it clears the
/// profile's bonus-round help flag and stores the profile.
class HowToPlayBonusRoundWidget : public NoticeWidget {
public:
    HowToPlayBonusRoundWidget();

protected:
    void OnClose() override;
};

/// The help box shown at the start of the first Strategy game; closing it
/// clears the profile's Strategy help flag and stores the profile.
class HowToPlayStrategyWidget : public NoticeWidget {
public:
    HowToPlayStrategyWidget();

protected:
    void OnClose() override;
};

/// The hint shown after the first bonus round; closing it clears the
/// profile's after-bonus flag and stores the profile.
class AfterBonusWidget : public NoticeWidget {
public:
    AfterBonusWidget();

protected:
    void OnClose() override;
};

/// Stores the application's current profile in the list and the file.
void StoreCurrentProfile();

} // namespace Talvo
