#include "game/campaign/CStatWidgetLoose.h"

#include "game/app/GameApp.h"
#include "game/campaign/PlayFieldStart.h"
#include "game/field/Board.h"
#include "game/res/Res.h"
#include "game/screens/MainMenu.h"
#include "game/screens/Zwieracz.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/platform/DesktopApi.h"

namespace Talvo {

const TRect<int> CStatWidgetLoose::kReplayButton(200, 360, 180, 50);
const TRect<int> CStatWidgetLoose::kMenuButton(420, 360, 180, 50);

CStatWidgetLoose::CStatWidgetLoose(Board* board)
    : mBoard(board)
{
    Resize(0, 0, 800, 600);
    mPlayTime = timeGetTime() - board->mStartTime;
    CUserProfile& profile = gGameApp->m_UserProfile;
    const int mode = profile.GetGameMode();
    profile.SavedInGame(mode, false);
    profile.RemoveSaveFiles(static_cast<unsigned>(mode), gGameApp->m_DataPath);
    gGameApp->m_ProfileManager.UpdateProfile(profile, true, false);
}

Board* CStatWidgetLoose::Replay()
{
    if (mLeft)
        return nullptr;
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

void CStatWidgetLoose::Draw(Graphics* g)
{
    g->SetColor(Color(0, 0, 0, 160));
    g->FillRect(0, 0, mWidth, mHeight);
    g->SetColor(Color(255, 255, 255));
    g->SetFont(FONT_DEFAULT);
    const unsigned seconds = mPlayTime / 1000;
    g->DrawString("Level Lost", 360, 240);
    g->DrawString("Time: " + std::to_string(seconds / 60) + ":" + (seconds % 60 < 10 ? "0" : "") +
                      std::to_string(seconds % 60),
                  360, 280);
    g->SetColor(Color(90, 60, 30));
    g->FillRect(kReplayButton);
    g->FillRect(kMenuButton);
    g->SetColor(Color(255, 255, 255));
    g->DrawString("Replay", kReplayButton.mX + 55, kReplayButton.mY + 32);
    g->DrawString("Main Menu", kMenuButton.mX + 40, kMenuButton.mY + 32);
}

void CStatWidgetLoose::MouseDown(int x, int y, int /*clickCount*/)
{
    if (kReplayButton.Contains(x, y))
        Replay();
    else if (kMenuButton.Contains(x, y))
        ToMainMenu();
}

void CStatWidgetLoose::KeyDown(KeyCode key)
{
    if (key == KEYCODE_RETURN)
        Replay();
}

} // namespace Talvo
