/*
 * Raises an obelisk out of the ground, holds it up with a powerup icon above it, then sinks it and
 * prepares the next powerup. UpdateF runs this cycle: mRising gives the direction, mShown the
 * visible share of the image, and mShowTimer the time spent at full height. Once sunk it clears
 * mActive and does nothing more until its owner sets that flag again. Collision and the icon's
 * update and drawing depend on IsMaxShowed.
 */
#include "game/field/CMonolit.h"

#include "game/field/Board.h"
#include "game/res/Res.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"

#include <algorithm>
#include <cstdlib>

namespace Talvo {

CMonolit::CMonolit() : TObject()
{
    mImageID = 110;  // IMAGE_OBELISK
    mImage = GetImageById(mImageID);
    mFrameCount = 400;  // show time in ticks
    mFrame = 0;
    mAnimSpeed = 3;
    mTopHeight = mImage != nullptr ? kFullyShown * static_cast<float>(mImage->mHeight) : 0.0f;
    mShowTimer = 0;
    SetMonolitColor(58 + rand() % 4);
    SetPowerID(rand() % 4);
}

void CMonolit::SetMonolitColor(int c)
{
    mColor = c;
    switch (c) {
    case 58: mTint = Color(22, 176, 255, 255); break;
    case 59: mTint = Color(255, 60, 60, 255); break;
    case 60: mTint = Color(12, 255, 74, 255); break;
    case 61: mTint = Color(255, 255, 0, 255); break;
    case 62: mTint = Color(186, 186, 186, 255); break;
    case 63: mTint = Color(230, 125, 241, 255); break;
    default: mTint = Color(255, 255, 255, 255); break;
    }
}

void CMonolit::SetPowerID(int k)
{
    mPowerId = k;
    int image = 0;
    switch (k) {
    case 0: image = 164; break;  // IMAGE_POWERUP_FIREBALL
    case 1: image = 168; break;  // IMAGE_POWERUP_SPEAR
    case 2: image = 171; break;  // IMAGE_POWERUP_STRIKE
    case 3: image = 225; break;  // IMAGE_DIAMOND3
    // An unknown power changes mPowerId but leaves the icon's image and place as they were.
    default: return;
    }
    mBonus.mImageID = image;
    mBonus.mImage = GetImageById(image);
    if (k == 3)
        mBonus.SetPosXY(mPosX, mPosY - 85);
    else
        mBonus.SetPosXY(mPosX + 15, mPosY - 80);
    mBonus.mScale = 1;
}

void CMonolit::UpdateFA(float dt)
{
    if (IsMaxShowed())
        mBonus.UpdateF(dt);
}

void CMonolit::UpdateF(float dt)
{
    if (!mActive)
        return;
    UpdateFA(dt);
    // The second test lets sinking begin, since mShown still equals kFullyShown at that moment.
    if (!IsMaxShowed() || !mRising) {
        mFrameTimer += dt;
        if (mFrameTimer >= mAnimSpeed) {
            mFrameTimer = 0;
            if (mRising) {
                // The clamp lands on kFullyShown itself, which the exact comparison in IsMaxShowed
                // relies on. At dt 1 the steps run 0.1, 0.2 and so on to 0.7, and the eighth gives
                // 0.78 instead of 0.8.
                mShown = std::min(kFullyShown, mShown + mRiseSpeed * dt);
            } else {
                mShown -= mRiseSpeed;
                if (mShown <= 0) {
                    // Back at the start of the cycle, ready to rise with a new powerup. The icon's
                    // reset also ends any swelling left from the last one.
                    mShown = 0;
                    mActive = false;
                    mRising = true;
                    mHidden = true;
                    mTimedOut = false;
                    mPowerId = rand() % 4;
                    mBonus.ResetParameters();
                    SetPowerID(mPowerId);
                }
            }
        }
    }
    if (IsMaxShowed() && mRising && mTimed) {
        mShowTimer += dt;
        if (static_cast<int>(mShowTimer) >= mFrameCount) {
            if (mCanSink) {
                mRising = false;
                mTimedOut = true;
                mFrame = 0;
                mShowTimer = 0;
            } else {
                // Held at the limit, the timer makes the obelisk sink on the first update after
                // mCanSink is set again.
                mShowTimer = static_cast<float>(mFrameCount);
            }
        }
    }
}

bool CMonolit::IsInCollision(float x, float y) const
{
    if (!mActive || !mRising || !IsMaxShowed() || mImage == nullptr)
        return false;
    // The hit box is narrower on the right by twice the margin, because left is already shifted by
    // it. With mPosX 100, width 80 and margin 10, x must lie between 58 and 160. Vertically it
    // reaches from the visible top down to mPosY, widened by 16 at both ends.
    const float left = mPosX - static_cast<float>(mHitMargin);
    const float width = static_cast<float>(mImage->mWidth);
    const float height = static_cast<float>(mImage->mHeight);
    return left - 32 < x && x < left + width - static_cast<float>(mHitMargin) && mPosY - mShown * height < y + 16 &&
           y - 16 < mPosY;
}

void CMonolit::Draw(Graphics* g)
{
    if (mShown <= 0 || mImage == nullptr)
        return;
    const int width = mImage->mWidth;
    const int height = mImage->mHeight;
    const float h1 = mShown * static_cast<float>(height);
    int jitterX = 0;
    int jitterY = 0;
    // It shakes by up to one pixel each way during the last 100 ticks before its time is up, but
    // holds still while a board is paused.
    if (IsMaxShowed() && static_cast<float>(mFrameCount) - mShowTimer < 100 && !Board::IsAnyBoardPaused()) {
        jitterX = rand() % 3 - 1;
        jitterY = rand() % 3 - 1;
        g->Translate(jitterX, jitterY);
    }
    const int x = static_cast<int>(mPosX) + g->mImageOffsetX;
    const int y = static_cast<int>(mPosY) + g->mImageOffsetY;
    const bool oldColorize = g->GetColorizeImages();
    g->SetColorizeImages(true);
    g->SetColor(mTint);
    // mPosY is the ground line: the top h1 rows of the image are drawn to end there, so the
    // obelisk seems to grow out of the ground.
    g->DrawImage(mImage, x, y - static_cast<int>(h1), TRect<int>(0, 0, width, static_cast<int>(h1)));
    g->SetColor(Color(255, 255, 255, 255));
    g->SetColorizeImages(false);
    // The untinted foot below the ground line grows in the same proportion. An image 100 high
    // shows 78 rows above the line and 22 below it at full height.
    const int h2 = static_cast<int>(mShown / kFullyShown * (static_cast<float>(height) - mTopHeight));
    g->DrawImage(mImage, x, y, TRect<int>(0, height - h2, width, h2));
    if (IsMaxShowed() && mRising)
        mBonus.Draw(g);
    // Takes back the shake so that later drawing is not shifted.
    if (jitterX != 0 || jitterY != 0)
        g->Translate(-jitterX, -jitterY);
    g->SetColorizeImages(oldColorize);
}

} // namespace Talvo
