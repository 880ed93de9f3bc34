#include "game/engine/CManager.h"

#include "game/engine/CBall.h"
#include "game/engine/CLevel.h"
#include "game/engine/CMachine.h"

#include <cmath>

namespace Talvo {

float g_BallPulse = 0;

CManager::~CManager()
{
    for (CBall* ball : mMachineQueue)
        delete ball;
    delete mBallOnMachine;
    delete mMachine;
    delete mLevel;
}

void CManager::Stop(float seconds)
{
    // Rounded, since 3.6 s in float is a hair under 360 ticks.
    mStopTimer += static_cast<int>(std::lround(100.0 * seconds));
}

} // namespace Talvo
