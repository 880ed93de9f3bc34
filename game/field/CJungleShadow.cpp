/*
 * Steps through the image's columns, one per mAnimSpeed ticks, and stays at frame 0 without an
 * image.
 */
#include "game/field/CJungleShadow.h"

#include "talvoappframework/graphics/Image.h"

namespace Talvo {

void CJungleShadow::UpdateF(float dt)
{
    mFrameTimer += dt;
    if (mFrameTimer >= mAnimSpeed) {
        mFrameTimer = 0;
        ++mFrame;
        if (mImage == nullptr || mFrame >= mImage->mNumCols)
            mFrame = 0;
    }
}

} // namespace Talvo
