#include "game/field/Board.h"

#include "game/engine/CManager.h"
#include "game/field/Emiter1.h"
#include "game/particles/psParticleSystem.h"

#include <algorithm>

namespace Talvo {

std::vector<Board*> Board::m_sBoards;
bool Board::m_bstatAnyBoardPaused = false;

Board::Board()
{
    mPathEmitter1 = new Emiter1(220, 1.8f, 1, 3, &mPathParticles);
    mPathEmitter2 = new Emiter1(220, 1.8f, 1, 3, &mPathParticles);
    m_sBoards.push_back(this);
}

Board::~Board()
{
    delete mSkullSmokeTemplate;
    delete mFullBarTemplate;
    delete mPathEmitter1;
    delete mPathEmitter2;
    const auto it = std::find(m_sBoards.begin(), m_sBoards.end(), this);
    if (it != m_sBoards.end())
        m_sBoards.erase(it);
    Board::DeleteParticles();
    delete mLevelManager;
}

bool Board::IsAnyBoardPaused()
{
    m_bstatAnyBoardPaused = std::any_of(m_sBoards.begin(), m_sBoards.end(),
                                        [](const Board* board) { return board->mPaused || board->mFocusLost; });
    return m_bstatAnyBoardPaused;
}

} // namespace Talvo
