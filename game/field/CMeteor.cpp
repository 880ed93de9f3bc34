/*
 * Drops a stone at a fixed speed while its shadow slides left along the target height. The
 * constructor derives the shadow's speed from the length of the fall.
 */
#include "game/field/CMeteor.h"

#include "game/res/Res.h"
#include "talvoappframework/graphics/Graphics.h"

#include <cstdlib>

namespace Talvo {

CMeteor::CMeteor(float x, float y, float targetY) : TObject(x, y)
{
    mSpeedY = 14;
    mStartX = static_cast<int>(x);
    mTargetY = static_cast<int>(targetY);
    mShadowX = 800 + rand() % 100;
    // A fall of 420 takes 30 steps. With the shadow at 850 and the stone at 200, it then moves 650
    // / 30 = 21 pixels a tick, in whole numbers.
    mSteps = static_cast<int>((mTargetY - static_cast<int>(y)) / 14.0);
    // A fall shorter than one step would otherwise divide by zero below.
    if (mSteps == 0)
        mSteps = 1;
    mShadowSpeed = (mShadowX - mStartX) / mSteps;
    mImageID = 184;  // IMAGE_POWERUP_SHOWER_BULLET
    mImage = GetImageById(mImageID);
    mAnimSpeed = 3;
    mDropSound = true;
}

void CMeteor::UpdateF(float dt)
{
    mPosY += mSpeedY * dt;
    if (mPosY >= static_cast<float>(mTargetY)) {
        mSteps = -1;
        mPosY = static_cast<float>(mTargetY);
    }
    mShadowX -= static_cast<int>(static_cast<float>(mShadowSpeed) * dt);
}

void CMeteor::Draw(Graphics* g)
{
    if (IMAGE_BALL_BLACK != nullptr)
        g->DrawImage(IMAGE_BALL_BLACK, mShadowX, mTargetY);
    if (mImage != nullptr)
        g->DrawImage(mImage, static_cast<int>(mPosX), static_cast<int>(mPosY));
}

} // namespace Talvo
