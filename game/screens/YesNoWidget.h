#pragma once
#include "game/controls/MenuBox.h"                     // base class
#include "talvoappframework/widgets/ButtonListener.h"  // base class

#include <string>

class CFrameButton;

namespace Talvo {

/// A two-line question answered "Continue" (1) or "Cancel" (0); Enter and
/// Escape answer the same. Added as a child, it removes itself from its
/// parent when answered; the parent reads GetResult in its RemoveWidget and
/// owns the box from then on (the box never deletes itself).
class YesNoWidget : public MenuBox, public ButtonListener {
public:
    enum { BUTTON_CONTINUE = 1, BUTTON_CANCEL = 2 };

    YesNoWidget(std::string line1, std::string line2);
    ~YesNoWidget() override;

    int  GetResult() const { return m_Result; }
    /// Records the answer and leaves the parent; later answers do nothing.
    void Answer(int result);
    bool IsAnswered() const { return m_Answered; }

    void ButtonDepress(int id) override;
    void KeyDown(KeyCode key) override;
    void AddedToManager(WidgetManager* manager) override;
    void DrawMenuBox(Graphics* g) override;

    std::string   m_Line1;
    std::string   m_Line2;
    int           m_Result = 0;
    CFrameButton* m_ContinueButton = nullptr;  // owned as children
    CFrameButton* m_CancelButton = nullptr;

private:
    bool m_Answered = false;
    int  m_LinesY = 0;  // baseline of the first line
};

} // namespace Talvo
