#include "game/engine/CManager.h"

#include "game/engine/CBall.h"
#include "game/engine/CLevel.h"
#include "game/engine/CMachine.h"
#include "game/engine/CMagnet.h"
#include "talvoappframework/sound/SoundInstance.h"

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
    for (CBall* ball : mMachineQueue)
        delete ball;
    if (mWarningSound != nullptr)
        mWarningSound->Release();
}

} // namespace Talvo
