#include "game/field/MiniBoard.h"

namespace Talvo {

MiniBoard::MiniBoard(GameApp* app, int level, TPoint<double> pos)
    : Board(app), mMiniLevel(level)
{
    Resize(static_cast<int>(pos.mX), static_cast<int>(pos.mY), static_cast<int>(800 * mMiniScale),
           static_cast<int>(530 * mMiniScale));
}

MiniBoard::~MiniBoard()
{
    DeleteParticles();
}

} // namespace Talvo
