/*
 * Asks a two-line question in a menu box and keeps the reply for its parent. The buttons and the
 * Return and Escape keys all end in Answer, which stores the result before it takes the box out of
 * the parent. The parent can therefore read the result while it handles the removal.
 */
#include "game/screens/YesNoWidget.h"

#include "game/controls/CFrameButton.h"
#include "game/res/Res.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"
#include "talvoappframework/widgets/WidgetManager.h"

#include <utility>

namespace Talvo {

YesNoWidget::YesNoWidget(std::string line1, std::string line2)
    : MenuBox(7, 4, false, "", ""), m_Line1(std::move(line1)), m_Line2(std::move(line2))
{
    // Six tiles: "Continue" is wider than four.
    m_ContinueButton = new CFrameButton(BUTTON_CONTINUE, this, TPoint<double>(0, 0), "Continue", 6);
    m_CancelButton = new CFrameButton(BUTTON_CANCEL, this, TPoint<double>(0, 0), "Cancel", 6);
    const int buttonY = mHeight - m_ContinueButton->mHeight - 30;
    // The buttons stand 16 apart around the middle: in a box 400 wide, two of width 150 start at x
    // 42 and 208.
    m_ContinueButton->Resize(mWidth / 2 - m_ContinueButton->mWidth - 8, buttonY, m_ContinueButton->mWidth,
                             m_ContinueButton->mHeight);
    m_CancelButton->Resize(mWidth / 2 + 8, buttonY, m_CancelButton->mWidth, m_CancelButton->mHeight);
    AddWidget(m_ContinueButton);
    AddWidget(m_CancelButton);
    // The two lines in the middle between the frame's upper bar and the buttons.
    const int top = IMAGE_FRAME_1_1 != nullptr ? IMAGE_FRAME_1_1->GetHeight() : 0;
    // The lines are 32 apart, so starting 16 above the middle spreads them evenly around it.
    m_LinesY = (top + buttonY) / 2 - 16;
    mWantsFocus = true;
    SetState(STATE_ZOOM_IN);
}

YesNoWidget::~YesNoWidget()
{
    RemoveAllWidgets(true, false);
}

void YesNoWidget::Answer(int result)
{
    if (m_Answered)
        return;
    m_Answered = true;
    m_Result = result;
    // Kept last, since the parent owns the box from here on and may delete it.
    if (mParent != nullptr)
        mParent->RemoveWidget(this);
}

void YesNoWidget::ButtonDepress(int id)
{
    if (id == BUTTON_CONTINUE)
        Answer(1);
    else if (id == BUTTON_CANCEL)
        Answer(0);
}

void YesNoWidget::KeyDown(KeyCode key)
{
    if (key == KEYCODE_RETURN)
        Answer(1);
    else if (key == KEYCODE_ESCAPE)
        Answer(0);
    else
        MenuBox::KeyDown(key);
}

void YesNoWidget::AddedToManager(WidgetManager* manager)
{
    MenuBox::AddedToManager(manager);
    // The keys need the focus, and only now is there a manager to ask for it.
    manager->SetFocus(this);
}

void YesNoWidget::DrawMenuBox(Graphics* g)
{
    MenuBox::DrawMenuBox(g);
    if (FONT_DEFAULT == nullptr)
        return;
    g->SetFont(FONT_DEFAULT);
    g->SetColor(Color::White);
    WriteCenteredLine(g, m_LinesY, m_Line1);
    WriteCenteredLine(g, m_LinesY + 32, m_Line2);
}

} // namespace Talvo
