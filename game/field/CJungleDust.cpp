/*
 * Fades a sprite in and out while it drifts, and moves it to a new random spot after a set number
 * of fades. UpdateF counts frames; each full run of them flips mPingPong and adds one to mCycles,
 * and Draw turns the frame and that flag into an alpha for DrawFaded. PlaceInArea picks the spot
 * both at construction and at a respawn. ResizeMiniLevel scales the area and the speed ranges as
 * well as the current position, so later respawns also fit the resized level.
 */
#include "game/field/CJungleDust.h"

#include "game/field/SceneTransform.h"
#include "game/res/Res.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"

#include <algorithm>
#include <cstdlib>

namespace Talvo {

namespace {

// Designer ranges feed rand() %: a range below 1 counts as 1.
int RandBelow(int range)
{
    return rand() % std::max(1, range);
}

} // namespace

CJungleDust::CJungleDust(const TRect<int>& area, int imageId) : TObject(), mArea(area)
{
    mImageID = imageId;
    mImage = GetImageById(imageId);
    PlaceInArea();
    // The ranges and bases arrive after construction and are first read at a respawn, so the mote
    // starts its first mMaxCycles fades with the values set here.
    mSpeedX = 0;
    mSpeedY = 0;
    mAnimSpeed = 2;
    mFrameCount = 10;
    mCycles = 0;
    mFrame = rand() % 10;
    mScale = 0.5f;
}

void CJungleDust::PlaceInArea()
{
    // In 64 bits: a designer's area may lie at the end of int.
    mPosX = static_cast<float>(static_cast<long long>(mArea.mX) + RandBelow(mArea.mWidth));
    mPosY = static_cast<float>(static_cast<long long>(mArea.mY) + RandBelow(mArea.mHeight));
}

void CJungleDust::UpdateF(float dt)
{
    mPosX += mSpeedX * dt;
    mPosY += mSpeedY * dt;
    mFrameTimer += dt;
    if (mFrameTimer < mAnimSpeed)
        return;
    mFrameTimer = 0;
    if (++mFrame < mFrameCount)
        return;
    mPingPong = !mPingPong;
    mFrame = 0;
    if (++mCycles < mMaxCycles)
        return;
    PlaceInArea();
    mSpeedX = static_cast<float>(RandBelow(mSpeedXRange)) + mSpeedXBase;
    mSpeedY = static_cast<float>(RandBelow(mSpeedYRange)) + mSpeedYBase;
    // A range of 5 adds 0 to 0.4 to the base, in steps of a tenth.
    mScale = static_cast<float>(RandBelow(mScaleRange)) / 10 + mScaleBase;
    mCycles = 0;
    mFrame = RandBelow(mFrameCount);
}

void CJungleDust::DrawFaded(Graphics* g, int alpha)
{
    if (mImage == nullptr)
        return;
    const bool scaled = mScale != 1;
    const bool rotated = mRotate != 0;
    // The transform is shared, so what its last user left in it must be cleared first.
    g_Trans1.Reset();
    if (scaled)
        g_Trans1.Scale(mScale, mScale);
    if (rotated)
        g_Trans1.RotateRad(mRotate);
    g->SetColor(Color(255, 255, 255, alpha));
    g->SetColorizeImages(true);
    if (mAdditive)
        g->SetDrawMode(1);
    if (scaled && rotated) {
        g->DrawImageMatrix(mImage, g_Trans1.GetMatrix(), mPosX, mPosY);
    } else if (rotated) {
        g->DrawImageRotatedF(mImage, mPosX, mPosY, mRotate, nullptr);
    } else if (scaled) {
        g->DrawImage(mImage, static_cast<int>(mPosX), static_cast<int>(mPosY),
                     static_cast<int>(mScale * static_cast<float>(mImage->mWidth)),
                     static_cast<int>(mScale * static_cast<float>(mImage->mHeight)));
    } else {
        g->DrawImageF(mImage, mPosX, mPosY);
    }
}

void CJungleDust::Draw(Graphics* g)
{
    const int frames = std::max(1, static_cast<int>(mFrameCount));
    // With 10 frames the step is 20: a rising fade runs from 0 to 180, a falling one from 200 down
    // to 20. Above 200 frames the step is 0 and the alpha stays the same through a fade.
    const int step = 200 / frames;
    DrawFaded(g, mPingPong ? step * mFrame : 200 - step * mFrame);
    g->SetColor(Color(255, 255, 255, 255));
    g->SetDrawMode(0);
}

void CJungleDust::ResizeMiniLevel(float f)
{
    mScale *= f;
    mScaleBase *= f;
    mPosX *= f;
    mPosY *= f;
    mArea.mX = static_cast<int>(static_cast<float>(mArea.mX) * f);
    mArea.mY = static_cast<int>(static_cast<float>(mArea.mY) * f);
    mArea.mWidth = std::max(1, static_cast<int>(static_cast<float>(mArea.mWidth) * f));
    mArea.mHeight = std::max(1, static_cast<int>(static_cast<float>(mArea.mHeight) * f));
    mSpeedX *= f;
    mSpeedY *= f;
    // Truncation would soon leave small ranges without spread. A range of 2 at half size gives 1,
    // which is raised to 2, so RandBelow can still return 0 or 1.
    auto shrinkRange = [f](int range) {
        const int scaled = static_cast<int>(static_cast<float>(range) * f);
        return scaled <= 2 ? scaled + 1 : scaled;
    };
    mSpeedXRange = shrinkRange(mSpeedXRange);
    mSpeedYRange = shrinkRange(mSpeedYRange);
    if (mSpeedXBase * f != 0)
        mSpeedXBase *= f;
    if (mSpeedYBase * f != 0)
        mSpeedYBase *= f;
}

} // namespace Talvo
