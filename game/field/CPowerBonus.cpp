/*
 * Animates a powerup icon and can swell it once. UpdateF advances the frame and the pulse phase,
 * from which it sets mScale while mPulse is on, and Draw cuts the frame out of a one-row strip and
 * stretches it to that scale.
 */
#include "game/field/CPowerBonus.h"

#include "game/engine/SCurve.h"
#include "game/res/Res.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"

#include <algorithm>

namespace Talvo {

CPowerBonus::CPowerBonus() : TObject()
{
    mPingPong = true;
    mFrame = 0;
    mFrameCount = 30;
    mScale = 1;
    mFrameTimer = 0;
    mAnimSpeed = 6;
}

CPowerBonus::CPowerBonus(float x, float y, int imageId) : TObject(x, y)
{
    mImageID = imageId;
    mImage = GetImageById(imageId);
    mPingPong = true;
    mFrame = 0;
    mFrameCount = 30;
    mScale = 1;
    mFrameTimer = 0;
    mAnimSpeed = 6;
}

void CPowerBonus::ResetParameters()
{
    mFrameCount = 30;
    mFrameTimer = 0;
    mFrame = 0;
    mAnimSpeed = 6;
    mPulsePhase = 0;
    // A new icon starts with mPulse on, but after a reset it swells again only if the owner turns
    // it on.
    mPulse = false;
    mScale = 1;
}

void CPowerBonus::UpdateF(float dt)
{
    mFrameTimer += dt;
    if (mFrameTimer > mAnimSpeed) {
        mFrameTimer = 0;
        ++mFrame;
        if (mImage == nullptr || mFrame >= mImage->mNumCols)
            mFrame = 0;
    }
    // The phase gains 1 in 50 ticks: the first half grows the icon, the second shrinks it, and it
    // then stays at 2, so the swelling does not repeat.
    mPulsePhase = std::min(2.0f, mPulsePhase + dt / 50);
    if (mPulse) {
        const float p = mPulsePhase;
        mScale = p <= 1 ? 1 + Smooth::SCurve(p) / 2 : 1.5f - Smooth::SCurve(p - 1) / 2;
    }
}

void CPowerBonus::Draw(Graphics* g)
{
    if (mImage == nullptr)
        return;
    const float c = static_cast<float>(mImage->mWidth / std::max(1, mImage->mNumCols));
    const float h = static_cast<float>(mImage->mHeight);
    const float s = mScale;
    // A frame 80 wide at scale 1.5 is drawn 120 wide and 40 further left, so its right edge stays
    // put. At scale 0.5 it moves 20 right, which keeps it centred across.
    const float o = s >= 1 ? (1 - s) * c : (1 - s) * c / 2;
    const TRect<int> src(static_cast<int>(static_cast<float>(mFrame) * c), 0, static_cast<int>(c), mImage->mHeight);
    const TRect<int> dest(static_cast<int>(mPosX + o), static_cast<int>(mPosY + o), static_cast<int>(s * c),
                          static_cast<int>(s * h));
    g->DrawImage(mImage, dest, src);
}

} // namespace Talvo
