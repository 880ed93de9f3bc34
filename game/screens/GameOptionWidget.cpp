/*
 * Builds the in-game menu box and turns its buttons, Escape and the results of nested boxes into
 * one answer for the parent. Clicks and Escape lead to Answer, which may start a closing
 * animation; UpdateF sees its end and calls Close, which sets the public flags and leaves the
 * parent. OpenDialog and RemoveWidget work as a pair: one adds a child box and disables the
 * buttons, the other reads the result once that box is removed and may open a follow-up question.
 * m_Dialog, m_Closing and m_Closed keep a second answer out meanwhile.
 */
#include "game/screens/GameOptionWidget.h"

#include "game/app/GameApp.h"
#include "game/controls/CFrameButton.h"
#include "game/res/Res.h"
#include "game/screens/ChoiceWidget.h"
#include "game/screens/NoticeWidget.h"
#include "game/screens/OptionsWidget.h"
#include "game/screens/YesNoWidget.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"
#include "talvoappframework/widgets/WidgetManager.h"

namespace Talvo {

namespace {

constexpr int kSurvival = 2;
constexpr int kButtonGap = 8;
constexpr int kLineHeight = 26;  // the difficulty line above the buttons
constexpr int kButtons = 4;

int Height(Image* image, int fallback)
{
    return image != nullptr && image->GetHeight() > 0 ? image->GetHeight() : fallback;
}

} // namespace

GameOptionWidget::GameOptionWidget(int openAnim, int closeAnim)
    : MenuBox(5, 5, true, "Menu", ""), mCloseAnim(closeAnim)
{
    // The difficulty line and the buttons centred between the upper and
    // the lower bar of the frame.
    const int inside = (static_cast<int>(m_nTilesY) - 2) * Height(IMAGE_FRAME_2_1, 32);
    // The gap after the last button is taken off again: with 40-pixel buttons this is 26 + 4 * 48
    // - 8 = 210.
    const int content = kLineHeight + kButtons * (Height(IMAGE_FRAME_BUTTON_MIDDLE, 40) + kButtonGap) - kButtonGap;
    // The text's baseline lies 8 above the lower edge of its 26-pixel line; the first button's y
    // adds those 8 back.
    m_LineY = m_nTitleHeight + Height(IMAGE_FRAME_1_1, 32) + (inside - content) / 2 + kLineHeight - 8;
    int y = m_LineY + 8 + kButtonGap;
    // Captures y by reference, so each call places its button below the one before, by that
    // button's real height.
    auto add = [this, &y](int id, const char* label) {
        auto* button = new CFrameButton(id, this, TPoint<double>(0, 0), label, 6);
        button->Resize((mWidth - button->mWidth) / 2, y, button->mWidth, button->mHeight);
        y += button->mHeight + kButtonGap;
        AddWidget(button);
        return button;
    };
    m_ContinueButton = add(BUTTON_CONTINUE, "Continue");
    m_OptionsButton = add(BUTTON_OPTIONS, "Options");
    m_DifficultyButton = add(BUTTON_DIFFICULTY, "Difficulty");
    m_SaveExitButton = add(BUTTON_SAVE_EXIT, "Save & Exit");
    // Survival has no difficulty to change.
    m_DifficultyButton->SetDisabled(gGameApp == nullptr || gGameApp->m_UserProfile.GetGameMode() == kSurvival);
    // The boxes opened from here (options, difficulty) are larger than this
    // one: they are drawn whole, while this box's own frame keeps to its
    // rectangle.
    mClip = false;
    m_bNoClip = false;
    mWantsFocus = true;
    SetState(static_cast<unsigned int>(openAnim));
}

GameOptionWidget::~GameOptionWidget()
{
    // Cleared first, so that a box still open no longer matches in RemoveWidget and is deleted
    // once, as a plain child.
    m_Dialog = nullptr;
    RemoveAllWidgets(true, false);
}

void GameOptionWidget::Close(bool continueGame, bool restart)
{
    if (m_Closed || m_Dialog != nullptr)
        return;
    m_Closed = true;
    // The flags are set before the box leaves, so the parent can already read them while it
    // handles the removal.
    mContinue = continueGame;
    mRestart = restart;
    if (mParent != nullptr)
        mParent->RemoveWidget(this);
}

void GameOptionWidget::Answer(bool continueGame, bool restart)
{
    if (m_Closed || m_Closing || m_Dialog != nullptr)
        return;
    // UpdateF closes only on STATE_CLOSED, so with any other animation value, or without a
    // manager, the box closes at once instead of waiting for that state.
    const bool animated = mCloseAnim == STATE_ZOOM_OUT || mCloseAnim == STATE_FADE_OUT;
    if (!animated || mWidgetManager == nullptr) {
        Close(continueGame, restart);
        return;
    }
    m_Closing = true;
    m_PendingContinue = continueGame;
    m_PendingRestart = restart;
    SetState(static_cast<unsigned int>(mCloseAnim));
}

void GameOptionWidget::UpdateF(float ticks)
{
    MenuBox::UpdateF(ticks);
    if (m_Closing && !m_Closed && GetState() == STATE_CLOSED)
        Close(m_PendingContinue, m_PendingRestart);
}

void GameOptionWidget::OpenDialog(Widget* dialog)
{
    m_Dialog = dialog;
    // The boxes centre themselves on the screen; as children they count
    // from this box's corner.
    dialog->Resize(dialog->mX - mX, dialog->mY - mY, dialog->mWidth, dialog->mHeight);
    for (CFrameButton* button : {m_ContinueButton, m_OptionsButton, m_SaveExitButton})
        button->SetDisabled(true);
    m_DifficultyButton->SetDisabled(true);
    AddWidget(dialog);
}

void GameOptionWidget::RemoveWidget(Widget* widget)
{
    MenuBox::RemoveWidget(widget);
    if (widget == nullptr || widget != m_Dialog)
        return;
    // Cleared before the result is handled: Answer refuses to run while m_Dialog is set, and a
    // follow-up OpenDialog sets it anew.
    m_Dialog = nullptr;
    // The deletion is deferred, which the code below relies on: it still reads the result out of
    // the removed box.
    gTalvoAppBase->SafeDeleteWidget(widget);
    for (CFrameButton* button : {m_ContinueButton, m_OptionsButton, m_SaveExitButton})
        button->SetDisabled(false);
    // Follows the constructor's rule instead of simply enabling the button, so it stays disabled
    // in Survival.
    m_DifficultyButton->SetDisabled(gGameApp == nullptr || gGameApp->m_UserProfile.GetGameMode() == kSurvival);
    if (mWidgetManager != nullptr)
        mWidgetManager->SetFocus(this);

    if (auto* choice = dynamic_cast<ChoiceWidget*>(widget)) {
        // A result outside 0 to 3, or the difficulty already in use, ends here without a question.
        const int difficulty = choice->GetResult();
        if (difficulty >= 0 && difficulty < 4 && gGameApp != nullptr &&
            difficulty != gGameApp->m_UserProfile.GetDifficult()) {
            m_NewDifficulty = difficulty;
            OpenDialog(new YesNoWidget(std::string("Change the difficulty to ") + DifficultyName(difficulty) + "?",
                                       "The level will start again."));
        }
    } else if (auto* question = dynamic_cast<YesNoWidget*>(widget)) {
        // Taken out and reset whatever the reply, so a refused question leaves no difficulty
        // waiting.
        const int difficulty = m_NewDifficulty;
        m_NewDifficulty = -1;
        if (question->GetResult() == 1 && gGameApp != nullptr) {
            // Stored before the play field hears of the restart.
            gGameApp->m_UserProfile.SetDifficult(difficulty);
            StoreCurrentProfile();
            Answer(false, true);
        }
    }
}

void GameOptionWidget::ButtonDepress(int id)
{
    if (m_Dialog != nullptr || m_Closed || m_Closing)
        return;
    switch (id) {
    case BUTTON_CONTINUE: Answer(true, false); break;
    case BUTTON_SAVE_EXIT: Answer(false, false); break;
    case BUTTON_OPTIONS: OpenDialog(new OptionsWidget()); break;
    case BUTTON_DIFFICULTY:
        if (gGameApp != nullptr && gGameApp->m_UserProfile.GetGameMode() != kSurvival)
            OpenDialog(MakeDifficultyChoice(gGameApp->m_UserProfile.m_SkillMasterUnlocked != 0));
        break;
    default: break;
    }
}

void GameOptionWidget::KeyDown(KeyCode key)
{
    if (key == KEYCODE_ESCAPE && m_Dialog == nullptr)
        Answer(true, false);
    else
        MenuBox::KeyDown(key);
}

void GameOptionWidget::AddedToManager(WidgetManager* manager)
{
    MenuBox::AddedToManager(manager);
    manager->SetFocus(this);
}

void GameOptionWidget::DrawMenuBox(Graphics* g)
{
    MenuBox::DrawMenuBox(g);
    if (FONT_DEFAULT == nullptr || gGameApp == nullptr)
        return;
    const CUserProfile& profile = gGameApp->m_UserProfile;
    g->SetFont(FONT_DEFAULT);
    g->SetColor(Color::White);
    if (profile.GetGameMode() != kSurvival)
        WriteCenteredLine(g, m_LineY,
                          std::string("Difficulty: ") + DifficultyName(profile.GetDifficult()));
}

} // namespace Talvo
