/*
 * Moves a sun beam and draws its image with a pulsing alpha. UpdateF advances position, rotation
 * and a frame counter that picks no image cel: Draw turns it into alpha, and mPingPong says
 * whether the ramp is rising or falling. Draw puts colour and colorizing back as it found them,
 * but leaves draw mode at 0.
 */
#include "game/field/CSunBeam.h"

#include "game/field/SceneTransform.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"

namespace Talvo {

void CSunBeam::SetRotate(float degrees)
{
    mRotate = static_cast<float>(degrees * 3.1415 / 180);
}

void CSunBeam::UpdateF(float dt)
{
    mPosX += mSpeedX * dt;
    mPosY += mSpeedY * dt;
    mFrameTimer += dt;
    UpdateRotate(dt);
    if (mFrameTimer >= mAnimSpeed) {
        mFrameTimer = 0;
        // One ramp lasts mFrameCount frames, then the direction flips. With 8 frames the step is
        // 5, so alpha runs 70 down to 35, then 30 up to 65.
        if (++mFrame >= mFrameCount) {
            mPingPong = !mPingPong;
            mFrame = 0;
        }
    }
}

void CSunBeam::Draw(Graphics* g)
{
    if (mImage == nullptr || mImage->mWidth <= 0 || mImage->mHeight <= 0)
        return;
    const float w = static_cast<float>(mImage->mWidth);
    const float h = static_cast<float>(mImage->mHeight);
    g_Trans1.Reset();
    g_Trans1.Translate(w / 2, h / 2);
    // The two factors swap the image's sides before the quarter turn below swaps them back: a 200
    // by 50 image becomes 50 by 200, mirrored in x.
    g_Trans1.Scale(-(h / w) * mScale, (w / h) * mScale);
    g_Trans1.RotateRad(1.57075f - mRotate);
    // A designer period of 0 frames would divide by zero: it stays dim.
    const float step = mFrameCount > 0 ? 40.0f / static_cast<float>(mFrameCount) : 0.0f;
    const float frame = static_cast<float>(mFrame);
    const int alpha = mPingPong ? static_cast<int>(30 + step * frame) : static_cast<int>(70 - step * frame);
    const Color oldColor = g->GetColor();
    const bool oldColorize = g->GetColorizeImages();
    g->SetColor(Color(255, 255, 255, alpha));
    g->SetColorizeImages(true);
    g->SetDrawMode(1);
    g->DrawImageMatrix(mImage, g_Trans1.GetMatrix(), mPosX + static_cast<float>(g->mImageOffsetX),
                       mPosY + static_cast<float>(g->mImageOffsetY));
    g->SetColorizeImages(oldColorize);
    g->SetColor(oldColor);
    g->SetDrawMode(0);
}

} // namespace Talvo
