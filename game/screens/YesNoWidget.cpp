#include "game/screens/YesNoWidget.h"

#include "game/controls/CFrameButton.h"
#include "game/res/Res.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/widgets/WidgetManager.h"

#include <utility>

namespace Talvo {

YesNoWidget::YesNoWidget(std::string line1, std::string line2)
    : MenuBox(7, 4, false, "", ""), m_Line1(std::move(line1)), m_Line2(std::move(line2))
{
    m_ContinueButton = new CFrameButton(BUTTON_CONTINUE, this, TPoint<double>(0, 0), "Continue", 4);
    m_CancelButton = new CFrameButton(BUTTON_CANCEL, this, TPoint<double>(0, 0), "Cancel", 4);
    const int buttonY = mHeight - m_ContinueButton->mHeight - 30;
    m_ContinueButton->Resize(mWidth / 2 - m_ContinueButton->mWidth - 8, buttonY, m_ContinueButton->mWidth,
                             m_ContinueButton->mHeight);
    m_CancelButton->Resize(mWidth / 2 + 8, buttonY, m_CancelButton->mWidth, m_CancelButton->mHeight);
    AddWidget(m_ContinueButton);
    AddWidget(m_CancelButton);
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
    manager->SetFocus(this);
}

void YesNoWidget::DrawMenuBox(Graphics* g)
{
    MenuBox::DrawMenuBox(g);
    if (FONT_DEFAULT == nullptr)
        return;
    g->SetFont(FONT_DEFAULT);
    g->SetColor(Color::White);
    WriteCenteredLine(g, 55, m_Line1);
    WriteCenteredLine(g, 85, m_Line2);
}

} // namespace Talvo
