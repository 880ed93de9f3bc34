/*
 * Sways an object by reversing its turn outside 0 to 15 degrees.
 */
#include "game/field/CCactusBottom.h"

namespace Talvo {

void CCactusBottom::UpdateF(float dt)
{
    if (mRotate > 15 || mRotate < 0)
        mRotateSpeed = -mRotateSpeed;
    UpdateRotate(dt);
}

} // namespace Talvo
