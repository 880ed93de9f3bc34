#pragma once
#include "game/controls/MenuBox.h"                     // base class
#include "talvoappframework/widgets/ButtonListener.h"  // base class

#include <string>
#include <vector>

class CFrameButton;

namespace Talvo {

/// A box asking for one of a few answers, one button each, stacked under
/// a title and a line or two; Escape cancels. Added as a child, it removes
/// itself from its parent when answered; the parent reads GetResult in its
/// RemoveWidget and owns the box from then on.
class ChoiceWidget : public MenuBox, public ButtonListener {
public:
    static constexpr int kCancelled = -1;

    struct Choice {
        std::string label;
        bool        enabled = true;
    };

    ChoiceWidget(std::string title, std::vector<std::string> lines, std::vector<Choice> choices);
    ~ChoiceWidget() override;

    /// The index of the choice taken, or kCancelled.
    int  GetResult() const { return m_Result; }
    /// Records the answer and leaves the parent; later answers, and a
    /// disabled choice, do nothing.
    void Answer(int result);
    bool IsAnswered() const { return m_Answered; }

    void ButtonDepress(int id) override;
    void KeyDown(KeyCode key) override;
    void AddedToManager(WidgetManager* manager) override;
    void DrawMenuBox(Graphics* g) override;

    std::vector<std::string>   m_Lines;
    std::vector<CFrameButton*> m_Buttons;  // owned as children, one per choice

private:
    int  m_ContentTop = 0;  // top of the lines, in box coordinates
    int  m_Result = kCancelled;
    bool m_Answered = false;
};

/// The difficulty of a new campaign game: Easy, Normal, Challenge and Skill
/// Master (offered only when unlocked), then "Cancel". Its result is the
/// difficulty, or kCancelled (also for "Cancel").
ChoiceWidget* MakeDifficultyChoice(bool skillMasterUnlocked);

/// The names of the four difficulties, 0 Easy .. 3 Skill Master.
const char* DifficultyName(int difficulty);

} // namespace Talvo
