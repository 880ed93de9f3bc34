#include "game/engine/CManager.h"

#include "game/engine/CBall.h"
#include "game/engine/CLevel.h"

namespace Talvo {

float g_BallPulse = 0;

CManager::~CManager()
{
    delete mBallOnMachine;
    delete mLevel;
}

} // namespace Talvo
