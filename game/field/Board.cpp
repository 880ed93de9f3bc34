#include "game/field/Board.h"

#include "game/engine/CManager.h"

#include <algorithm>

namespace Talvo {

std::vector<Board*> Board::m_sBoards;
bool Board::m_bstatAnyBoardPaused = false;

Board::Board()
{
    InitShakeSound();
    m_sBoards.push_back(this);
}

Board::~Board()
{
    DeleteFallingAndMeteors();
    delete mLevelManager;
    const auto it = std::find(m_sBoards.begin(), m_sBoards.end(), this);
    if (it != m_sBoards.end())
        m_sBoards.erase(it);
}

bool Board::IsAnyBoardPaused()
{
    m_bstatAnyBoardPaused = std::any_of(m_sBoards.begin(), m_sBoards.end(),
                                        [](const Board* board) { return board->mPaused || board->mFocusLost; });
    return m_bstatAnyBoardPaused;
}

} // namespace Talvo
