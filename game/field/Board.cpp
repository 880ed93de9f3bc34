#include "game/field/Board.h"

#include "game/engine/CManager.h"
#include "game/field/Emiter1.h"
#include "game/particles/psParticleSystem.h"
#include "talvoappframework/app/TalvoAppBase.h"
#include "talvoappframework/platform/DesktopApi.h"

#include <algorithm>

namespace Talvo {

std::vector<Board*> Board::m_sBoards;
bool Board::m_bstatAnyBoardPaused = false;

Board::Board(GameApp* app)
    : mApp(app)
{
    mPathEmitter1 = new Emiter1(220, 1.8f, 1, 3, &mPathParticles);
    mPathEmitter2 = new Emiter1(220, 1.8f, 1, 3, &mPathParticles);
    InitShakeSound();
    m_sBoards.push_back(this);
    Resize(0, 0, 800, 600);
    mStartTime = timeGetTime();
}

Board::~Board()
{
    // The level-result screens are the board's children and go with it.
    RemoveAllWidgets(true);
    DeleteBannersAndBar();
    Board::DeleteParticles();
    delete mSkullSmokeTemplate;
    delete mFullBarTemplate;
    delete mPathEmitter1;
    delete mPathEmitter2;
    DeleteFallingAndMeteors();
    delete mLevelManager;
    const auto it = std::find(m_sBoards.begin(), m_sBoards.end(), this);
    if (it != m_sBoards.end())
        m_sBoards.erase(it);
}

void Board::Pause(bool paused, bool focusLost, bool showText)
{
    mPaused = paused;
    mFocusLost = focusLost;
    mShowPauseText = showText;
    if ((paused || focusLost) && gTalvoAppBase != nullptr)
        gTalvoAppBase->SetCursor(0);
}

void Board::PauseAllBoards(bool focusLost)
{
    if (focusLost && gTalvoAppBase != nullptr)
        gTalvoAppBase->SetCursor(0);
    for (Board* board : m_sBoards) {
        const bool paused = focusLost || board->mPaused;
        board->Pause(paused, focusLost, paused);
    }
}

void Board::PauseAllBoardsExit(bool entering)
{
    for (Board* board : m_sBoards) {
        if (entering) {
            board->mPausedBeforeExit = board->mPaused;
            board->Pause(true, board->mFocusLost, board->mShowPauseText);
        } else {
            board->Pause(board->mPausedBeforeExit, board->mFocusLost, board->mShowPauseText);
        }
    }
}

bool Board::IsAnyBoardPaused()
{
    m_bstatAnyBoardPaused = std::any_of(m_sBoards.begin(), m_sBoards.end(),
                                        [](const Board* board) { return board->mPaused || board->mFocusLost; });
    return m_bstatAnyBoardPaused;
}

void Board::ExitSaveAll()
{
    // A copy: saving must not be confused by a board that goes meanwhile.
    const std::vector<Board*> boards = m_sBoards;
    for (Board* board : boards)
        if (board->HasSavableGame())
            board->ExitSave();
}

} // namespace Talvo
