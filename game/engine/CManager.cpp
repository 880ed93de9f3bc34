#include "game/engine/CManager.h"

#include "game/engine/CBall.h"
#include "game/engine/CLevel.h"
#include "game/engine/CMachine.h"
#include "game/engine/CMagnet.h"
#include "game/engine/CPteranodon.h"

namespace Talvo {

float g_BallPulse = 0;

CManager::CManager() : mLevel(new CLevel()) {}

CManager::~CManager()
{
    // The chains go first: they hold pointers back into this controller.
    mWaves.clear();
    delete mLevel;
    delete mMachine;
    delete mMagnet;
    delete mBallOnMachine;
    for (CBall* shot : mMachineQueue)
        delete shot;
    delete mPteranodon;
}

void CManager::ExplosionOccured(int /*count*/, int /*colour*/, TPoint<double> /*at*/) {}

float CManager::GetSurvivalSpeed()
{
    return 2;  // the first round's speed on one path
}

} // namespace Talvo
