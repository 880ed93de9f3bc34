/*
 * Sways an object by reversing its turn outside 0 to 30 degrees.
 */
#include "game/field/CCactusTop.h"

namespace Talvo {

void CCactusTop::UpdateF(float dt)
{
    if (mRotate > 30 || mRotate < 0)
        mRotateSpeed = -mRotateSpeed;
    UpdateRotate(dt);
}

} // namespace Talvo
