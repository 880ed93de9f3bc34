/*
 * Chooses the next play field and sends it through the shutter. A pending bonus round comes before
 * a level board, and retry then has no effect.
 */
#include "game/campaign/PlayFieldStart.h"

#include "game/app/GameApp.h"
#include "game/field/BonusBoard.h"
#include "game/screens/Zwieracz.h"

namespace Talvo {

Board* MakePlayField(GameApp* app, bool retry)
{
    if (app->m_UserProfile.GetBonusLvl())
        return new BonusBoard(app);
    Board* board = new Board(app);
    board->mRetry = retry;
    return board;
}

Board* StartNextLevel(GameApp* app, Widget* shown, bool retry)
{
    Board* board = MakePlayField(app, retry);
    app->m_Zwieracz->RunTrasition(shown, board);
    return board;
}

} // namespace Talvo
