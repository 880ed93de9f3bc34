/*
 * Builds a box of text lines and stacked buttons and reports which button was taken. The frame's
 * rows are worked out from the content before the base class is built; the constructor then
 * centres the content and places the buttons. Clicks and Escape both lead to Answer, which accepts
 * a single answer, stores it and has the parent remove the box. DrawMenuBox starts the text from
 * the same content top that placed the buttons, so the two stay aligned.
 */
#include "game/screens/ChoiceWidget.h"

#include "game/controls/CFrameButtonDisable.h"
#include "game/res/Res.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/fonts/Font.h"
#include "talvoappframework/graphics/Image.h"
#include "talvoappframework/widgets/WidgetManager.h"

#include <algorithm>
#include <utility>

namespace Talvo {

namespace {

constexpr int kLineHeight = 26;
constexpr int kButtonGap = 8;
constexpr int kPad = 12;  // around the lines and the buttons

int Height(Image* image, int fallback)
{
    return image != nullptr ? image->GetHeight() : fallback;
}

int EdgeRowHeight()
{
    const int tile = Height(IMAGE_FRAME_2_1, 32);
    // RowsFor divides by this height, so a zero from the image must not get through.
    return tile > 0 ? tile : 32;
}

/// The height the lines and the stacked buttons take.
int ContentHeight(std::size_t lines, std::size_t buttons)
{
    const int button = Height(IMAGE_FRAME_BUTTON_MIDDLE, 40) + kButtonGap;
    // Each button counts with its gap, and one gap is taken back because none follows the last.
    // One line and five buttons 40 high take 12 + 26 + 12 + 240 - 8 + 12 = 294.
    return kPad + static_cast<int>(lines) * kLineHeight + kPad + static_cast<int>(buttons) * button - kButtonGap +
           kPad;
}

/// Enough frame rows that the content lies between the upper and the
/// lower bar, not on them.
unsigned int RowsFor(std::size_t lines, std::size_t buttons)
{
    const int tile = EdgeRowHeight();
    // Rounds up and adds the two bar rows: 294 over tiles of 32 gives 2 + 325 / 32 = 12.
    const int rows = 2 + (ContentHeight(lines, buttons) + tile - 1) / tile;
    return static_cast<unsigned int>(rows > 3 ? rows : 3);
}

/// Frame-button tiles for the widest label, so that every label fits with
/// a margin and the stacked buttons share one width; six at the least.
int TilesFor(const std::vector<ChoiceWidget::Choice>& choices)
{
    constexpr int kMinTiles = 6;
    Image* middle = IMAGE_FRAME_BUTTON_MIDDLE;
    if (FONT_DEFAULT == nullptr || middle == nullptr || middle->GetWidth() <= 0)
        return kMinTiles;
    int tiles = kMinTiles;
    for (const ChoiceWidget::Choice& choice : choices) {
        const int width = FONT_DEFAULT->StringWidth(choice.label);
        // Rounds the label up to whole tiles and adds two for the margin: 130 pixels over tiles of
        // 20 give 2 + 7 = 9.
        tiles = std::max(tiles, 2 + (width + middle->GetWidth() - 1) / middle->GetWidth());
    }
    return tiles;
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
    // Pushed in order from 0 to 3, so that a choice's index is the difficulty itself.
    for (int difficulty = 0; difficulty < 4; ++difficulty)
        choices.push_back({DifficultyName(difficulty), difficulty < 3 || skillMasterUnlocked});
    choices.push_back({"Cancel", true});
    return new ChoiceWidget("New Game", {"Choose the difficulty:"}, std::move(choices));
}

// The base is initialised before m_Lines, so lines.size() is read while lines still holds its
// text.
ChoiceWidget::ChoiceWidget(std::string title, std::vector<std::string> lines, std::vector<Choice> choices)
    : MenuBox(5, RowsFor(lines.size(), choices.size()), true, std::move(title), ""), m_Lines(std::move(lines))
{
    // The content centred in the inside of the frame.
    const int inside = (static_cast<int>(m_nTilesY) - 2) * EdgeRowHeight();
    m_ContentTop = m_nTitleHeight + Height(IMAGE_FRAME_1_1, 32) +
                   (inside - ContentHeight(m_Lines.size(), choices.size())) / 2 + kPad;
    int y = m_ContentTop + static_cast<int>(m_Lines.size()) * kLineHeight + kPad;
    const int tiles = TilesFor(choices);
    for (std::size_t i = 0; i < choices.size(); ++i) {
        // A choice not open yet is shown grey as well as refused.
        auto* button = new CFrameButtonDisable(static_cast<int>(i) + 1, this, TPoint<double>(0, 0), choices[i].label,
                                               tiles, !choices[i].enabled);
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
    // kCancelled skips the range check, since it stands for no button; other results must index an
    // enabled one.
    if (result != kCancelled &&
        (result < 0 || result >= static_cast<int>(m_Buttons.size()) || m_Buttons[result]->mDisabled))
        return;
    m_Answered = true;
    m_Result = result;
    // Comes last: the result must be stored for the parent to read during the removal, and the box
    // belongs to the parent afterwards.
    if (mParent != nullptr)
        mParent->RemoveWidget(this);
}

void ChoiceWidget::ButtonDepress(int id)
{
    // Button ids start at 1, choice indexes at 0.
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
    int y = m_ContentTop + kLineHeight - 8;  // the first line's baseline
    for (const std::string& line : m_Lines) {
        WriteCenteredLine(g, y, line);
        y += kLineHeight;
    }
}

} // namespace Talvo
