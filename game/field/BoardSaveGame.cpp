#include "game/field/Board.h"

#include "game/app/GameApp.h"
#include "game/engine/CLevel.h"
#include "game/engine/CManager.h"

namespace Talvo {

// The saved-game file is not written yet: every level starts fresh.

bool Board::SaveGame(const std::string& /*playerName*/)
{
    return false;
}

void Board::LoadGame(const std::string& /*playerName*/)
{
    CManager* m = mLevelManager;
    if (m == nullptr)
        return;
    m->mIntroFade = 255;
    m->mIntroCountdown = 250;
    m->mIntroRunning = true;
    m->mIntroMachineX = -80.0;
    mContinueGame = false;
    const int level = m->mLevel->GetActualLevel();
    // A pending bonus round ignores any saved game.
    if (gGameApp != nullptr && gGameApp->m_UserProfile.GetBonusLvl())
        m->SetBonusMap(level);
    else
        m->SetMap(level);
}

} // namespace Talvo
