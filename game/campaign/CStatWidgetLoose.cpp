/*
 * Closes a lost level: the constructor drops the mode's saved game from the profile and the disk,
 * then lays out two buttons over the base class's box. Replay and ToMainMenu are the two ways out,
 * and both check and set mLeft, so only the first one chosen acts.
 */
#include "game/campaign/CStatWidgetLoose.h"

#include "game/app/GameApp.h"
#include "game/campaign/CStatWidget.h"
#include "game/campaign/PlayFieldStart.h"
#include "game/controls/CFrameButton.h"
#include "game/field/Board.h"
#include "game/res/Res.h"
#include "game/screens/MainMenu.h"
#include "game/screens/Zwieracz.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/platform/DesktopApi.h"

namespace Talvo {

namespace {

constexpr unsigned int kTilesX = 6;
constexpr unsigned int kTilesY = 3;
constexpr int kButtonGap = 16;      // between the two buttons
constexpr int kButtonBottom = 30;   // from the box's lower edge

} // namespace

CStatWidgetLoose::CStatWidgetLoose(Board* board)
    : MenuBox(kTilesX, kTilesY, true, "Level Lost", ""), mBoard(board)
{
    // Measured once here, so the time shown stands still while the box is open.
    mPlayTime = timeGetTime() - board->mStartTime;
    CUserProfile& profile = gGameApp->m_UserProfile;
    const int mode = profile.GetGameMode();
    profile.SavedInGame(mode, false);
    profile.RemoveSaveFiles(static_cast<unsigned>(mode), gGameApp->m_DataPath);
    // Follows SavedInGame so that the profile handed on already has the saved-game mark cleared.
    gGameApp->m_ProfileManager.UpdateProfile(profile, true, false);

    // Both buttons start at (0, 0) because their final places depend on their own width and
    // height.
    m_ReplayButton = new CFrameButton(BUTTON_REPLAY, this, TPoint<double>(0, 0), "Replay", 5);
    m_MenuButton = new CFrameButton(BUTTON_MAIN_MENU, this, TPoint<double>(0, 0), "Main Menu", 5);
    const int buttonY = mHeight - m_ReplayButton->mHeight - kButtonBottom;
    // The gap is split around the box's middle: with 16, this button ends 8 to the left of it and
    // the other starts 8 to the right.
    m_ReplayButton->Resize(mWidth / 2 - m_ReplayButton->mWidth - kButtonGap / 2, buttonY, m_ReplayButton->mWidth,
                           m_ReplayButton->mHeight);
    m_MenuButton->Resize(mWidth / 2 + kButtonGap / 2, buttonY, m_MenuButton->mWidth, m_MenuButton->mHeight);
    AddWidget(m_ReplayButton);
    AddWidget(m_MenuButton);
    SetState(STATE_ZOOM_IN);
}

CStatWidgetLoose::~CStatWidgetLoose()
{
    RemoveAllWidgets(true, false);
}

Board* CStatWidgetLoose::Replay()
{
    if (mLeft)
        return nullptr;
    // Set before the new level starts, so another click or Return gets null instead of a second
    // board.
    mLeft = true;
    return StartNextLevel(gGameApp, mBoard, true);
}

void CStatWidgetLoose::ToMainMenu()
{
    if (mLeft)
        return;
    mLeft = true;
    gGameApp->m_Zwieracz->RunTrasition(mBoard, new Talvo::MainMenu(false));
}

void CStatWidgetLoose::ButtonDepress(int id)
{
    if (id == BUTTON_REPLAY)
        Replay();
    else if (id == BUTTON_MAIN_MENU)
        ToMainMenu();
}

void CStatWidgetLoose::DrawMenuBox(Graphics* g)
{
    // The base draws first so that the time lands on top of the box; without the font the box
    // appears with no time line.
    MenuBox::DrawMenuBox(g);
    if (FONT_DEFAULT == nullptr)
        return;
    g->SetFont(FONT_DEFAULT);
    g->SetColor(Color::White);
    WriteCenteredLine(g, m_nTitleHeight + 60, CStatWidget::PlayTimeText(mPlayTime));
}

void CStatWidgetLoose::KeyDown(KeyCode key)
{
    if (key == KEYCODE_RETURN)
        Replay();
    else
        MenuBox::KeyDown(key);
}

} // namespace Talvo
