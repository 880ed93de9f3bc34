#include "game/engine/CManager.h"

#include "game/engine/CBall.h"
#include "game/engine/CLevel.h"
#include "game/engine/CMachine.h"
#include "game/engine/CMagnet.h"
#include "game/engine/CPteranodon.h"
#include "talvoappframework/sound/SoundInstance.h"

#include <cmath>

namespace Talvo {

float g_BallPulse = 0;

CManager::CManager() : mLevel(new CLevel()) {}

CManager::~CManager()
{
    // The chains go first: they hold pointers back into this controller.
    mWaves.clear();
    for (CBall* ball : mMachineQueue)
        delete ball;
    delete mLevel;
    delete mMachine;
    delete mMagnet;
    delete mBallOnMachine;
    delete mPteranodon;
    if (mWarningSound != nullptr)
        mWarningSound->Release();
}

void CManager::Stop(float seconds)
{
    // Rounded, since 3.6 s in float is a hair under 360 ticks.
    mStopTimer += static_cast<int>(std::lround(100.0 * seconds));
}

} // namespace Talvo
