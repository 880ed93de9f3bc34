#include "game/screens/GameOptionWidget.h"

#include "game/controls/CFrameButton.h"
#include "talvoappframework/widgets/WidgetManager.h"

namespace Talvo {

GameOptionWidget::GameOptionWidget(int openAnim, int closeAnim)
    : MenuBox(7, 6, false, "", ""), mCloseAnim(closeAnim)
{
    auto* resume = new CFrameButton(BUTTON_CONTINUE, this, TPoint<double>(0, 0), "Continue", 4);
    auto* leave = new CFrameButton(BUTTON_SAVE_EXIT, this, TPoint<double>(0, 0), "Save & Exit", 4);
    const int x = (mWidth - resume->mWidth) / 2;
    resume->Resize(x, 60, resume->mWidth, resume->mHeight);
    leave->Resize((mWidth - leave->mWidth) / 2, mHeight - leave->mHeight - 30, leave->mWidth, leave->mHeight);
    AddWidget(resume);
    AddWidget(leave);
    mWantsFocus = true;
    SetState(static_cast<unsigned int>(openAnim));
}

GameOptionWidget::~GameOptionWidget()
{
    RemoveAllWidgets(true, false);
}

void GameOptionWidget::Close(bool continueGame, bool restart)
{
    if (m_Closed)
        return;
    m_Closed = true;
    mContinue = continueGame;
    mRestart = restart;
    if (mParent != nullptr)
        mParent->RemoveWidget(this);
}

void GameOptionWidget::ButtonDepress(int id)
{
    if (id == BUTTON_CONTINUE)
        Close(true, false);
    else if (id == BUTTON_SAVE_EXIT)
        Close(false, false);
}

void GameOptionWidget::KeyDown(KeyCode key)
{
    if (key == KEYCODE_ESCAPE)
        Close(true, false);
    else
        MenuBox::KeyDown(key);
}

} // namespace Talvo
