#include "game/screens/ChoiceWidget.h"

#include "game/controls/CFrameButtonDisable.h"
#include "game/res/Res.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"
#include "talvoappframework/widgets/WidgetManager.h"

#include <utility>

namespace Talvo {

namespace {

constexpr int kLineHeight = 26;
constexpr int kButtonGap = 8;
constexpr int kTitleHeight = 40;  // the box's title band
constexpr int kMargin = 30;

int Height(Image* image, int fallback)
{
    return image != nullptr ? image->GetHeight() : fallback;
}

/// Enough frame rows for the title, the lines and the stacked buttons.
unsigned int RowsFor(std::size_t lines, std::size_t buttons)
{
    const int button = Height(IMAGE_FRAME_BUTTON_MIDDLE, 40) + kButtonGap;
    const int needed = kTitleHeight + kMargin + static_cast<int>(lines) * kLineHeight + 10 +
                       static_cast<int>(buttons) * button + kMargin;
    const int edges = Height(IMAGE_FRAME_1_1, 32) + Height(IMAGE_FRAME_3_1, 32);
    const int tile = Height(IMAGE_FRAME_2_1, 32) > 0 ? Height(IMAGE_FRAME_2_1, 32) : 32;
    const int rows = 2 + (needed - kTitleHeight - edges + tile - 1) / tile;
    return static_cast<unsigned int>(rows > 3 ? rows : 3);
}

} // namespace

const char* DifficultyName(int difficulty)
{
    static const char* const kNames[4] = {"Easy", "Normal", "Challenge", "Skill Master"};
    return difficulty >= 0 && difficulty < 4 ? kNames[difficulty] : "";
}

ChoiceWidget* MakeDifficultyChoice(bool skillMasterUnlocked)
{
    std::vector<ChoiceWidget::Choice> choices;
    for (int difficulty = 0; difficulty < 4; ++difficulty)
        choices.push_back({DifficultyName(difficulty), difficulty < 3 || skillMasterUnlocked});
    choices.push_back({"Cancel", true});
    return new ChoiceWidget("New Game", {"Choose the difficulty:"}, std::move(choices));
}

ChoiceWidget::ChoiceWidget(std::string title, std::vector<std::string> lines, std::vector<Choice> choices)
    : MenuBox(5, RowsFor(lines.size(), choices.size()), true, std::move(title), ""), m_Lines(std::move(lines))
{
    int y = m_nTitleHeight + kMargin + static_cast<int>(m_Lines.size()) * kLineHeight + 10;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        // A choice not open yet is shown grey as well as refused.
        auto* button = new CFrameButtonDisable(static_cast<int>(i) + 1, this, TPoint<double>(0, 0), choices[i].label,
                                               6, !choices[i].enabled);
        button->Resize(mWidth / 2 - button->mWidth / 2, y, button->mWidth, button->mHeight);
        button->SetDisabled(!choices[i].enabled);
        y += button->mHeight + kButtonGap;
        m_Buttons.push_back(button);
        AddWidget(button);
    }
    mWantsFocus = true;
    SetState(STATE_ZOOM_IN);
}

ChoiceWidget::~ChoiceWidget()
{
    RemoveAllWidgets(true, false);
}

void ChoiceWidget::Answer(int result)
{
    if (m_Answered)
        return;
    if (result != kCancelled &&
        (result < 0 || result >= static_cast<int>(m_Buttons.size()) || m_Buttons[result]->mDisabled))
        return;
    m_Answered = true;
    m_Result = result;
    if (mParent != nullptr)
        mParent->RemoveWidget(this);
}

void ChoiceWidget::ButtonDepress(int id)
{
    Answer(id - 1);
}

void ChoiceWidget::KeyDown(KeyCode key)
{
    if (key == KEYCODE_ESCAPE)
        Answer(kCancelled);
    else
        MenuBox::KeyDown(key);
}

void ChoiceWidget::AddedToManager(WidgetManager* manager)
{
    MenuBox::AddedToManager(manager);
    manager->SetFocus(this);
}

void ChoiceWidget::DrawMenuBox(Graphics* g)
{
    MenuBox::DrawMenuBox(g);
    if (FONT_DEFAULT == nullptr)
        return;
    g->SetFont(FONT_DEFAULT);
    g->SetColor(Color::White);
    int y = m_nTitleHeight + kMargin + kLineHeight / 2;
    for (const std::string& line : m_Lines) {
        WriteCenteredLine(g, y, line);
        y += kLineHeight;
    }
}

} // namespace Talvo
