/*
 * Moves, animates, draws, saves and loads powerups. UpdateFxD runs the plain fall of UpdateF first
 * and then bends the velocity towards the launcher, so the pull shows from the next tick.
 * DrawPowerUp goes through DrawFramed to DrawIcon, with the subclasses supplying other offsets.
 * SetImageID keeps mKind and mImage in step.
 */
#include "game/engine/CPowerup.h"

#include "game/engine/SCurve.h"
#include "game/engine/SavedRecord.h"
#include "game/res/Res.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"

#include <algorithm>
#include <cmath>

namespace Talvo {

CPowerup::CPowerup() : TObject()
{
    mPosX = 0;
    mPosY = 0;
    mGravity = 0;
    mAnimSpeed = 4;
    mRotateSpeed = 0.05f;
}

CPowerup::CPowerup(float x, float y, float velX, float velY, int kind) : TObject()
{
    mPosX = x;
    mPosY = y;
    mVelX = velX;
    mVelY = velY;
    mGravity = 0.05f;
    mAnimSpeed = 4;
    mRotateSpeed = 0.05f;
    SetImageID(kind);
}

CPowerup::CPowerup(int kind, float weight, int stock) : TObject()
{
    mWeight = weight;
    mStock = stock;
    mAnimSpeed = 4;
    mRotateSpeed = 0.05f;
    SetImageID(kind);
}

void CPowerup::SetImageID(int kind)
{
    mKind = kind;
    mImage = GetImageById(kind);
}

void CPowerup::UpdateF(float dt)
{
    const float height = mImage != nullptr ? static_cast<float>(mImage->mHeight) : 0.0f;
    if (mPosX + mVelX >= 800 - height || mPosX + mVelX <= 0)
        mVelX = -mVelX;
    mAnimTimer += dt;
    if (mAnimTimer > mAnimSpeed) {
        mAnimTimer = 0;
        ++mFrame;
        if (mImage != nullptr && mFrame >= mImage->mNumCols)
            mFrame = 0;
    }
    UpdateRotate(dt);
    // The move uses the velocity from before this tick's gravity, which then counts for the next
    // move.
    mPosX += mVelX * dt;
    mPosY += mVelY * dt;
    mVelY += mGravity * dt;
}

void CPowerup::UpdateFxD(float dt, float launcherX)
{
    UpdateF(dt);
    float dx = (launcherX + 56) - (mPosX + 20);
    float dy = 554 - mPosY;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length > 0) {
        dx /= length;
        dy /= length;
    }
    // The distance is scaled by 900 and capped at 1 before the curve. The sideways factor is 400
    // times the vertical one, so the pull mainly steers and hardly changes the fall.
    const float pull = Smooth::SCurve(std::min(1.0f, length / 900));
    mVelX = static_cast<float>(mVelX + static_cast<double>(dt) * (pull * 0.08) * dx);
    mVelY = static_cast<float>(mVelY + static_cast<double>(dt) * (pull * 0.0002) * dy);
    const float speed2 = mVelX * mVelX + mVelY * mVelY;
    // 62500 is 250 squared, the speed limit. A velocity of (300, 400) has length 500 and is halved
    // to (150, 200), keeping its direction.
    if (speed2 >= 62500) {
        const float scale = 250 / std::sqrt(speed2);
        mVelX *= scale;
        mVelY *= scale;
    }
}

void CPowerup::DrawIcon(Graphics* g, int dx, int dy)
{
    if (mImage == nullptr)
        return;
    g->DrawImageCel(mImage, static_cast<int>(mPosX) + dx, static_cast<int>(mPosY) + dy, mFrame);
}

void CPowerup::DrawFramed(Graphics* g, int dx, int dy)
{
    if (IMAGE_POWERUP_FRAME != nullptr) {
        // The transform is a member, so without the reset the rotations of earlier draws would add
        // up.
        mTransform.Reset();
        mTransform.Translate(0, -2);
        mTransform.RotateRad(mRotate);
        g->DrawImageTransformF(IMAGE_POWERUP_FRAME, mTransform, mPosX + mFrameOffsetX, mPosY + mFrameOffsetY);
    }
    DrawIcon(g, dx, dy);
}

void CPowerup::DrawPowerUp(Graphics* g)
{
    DrawFramed(g, 4, 5);
}

int CPowerup::SavePowerToFile(std::ofstream* out)
{
    RecordWriter w;
    // The kind is written twice: the caller reads this one to pick the class, and
    // LoadPowerFromFile reads the second.
    w.I32(mKind);
    WriteObjectRecord(w);
    w.I32(mStock);
    w.I32(mKind);
    w.I32(mSparkleCounter);
    w.F32(mWeight);
    w.F32(mAnimTimer);
    w.F32(mVelX);
    w.F32(mVelY);
    w.F32(mGravity);
    return w.Flush(out);
}

int CPowerup::LoadPowerFromFile(std::ifstream* in)
{
    // The leading kind is already consumed, which leaves 90 of the 94 bytes. Catch radius and
    // frame offsets are not in the record and stay as the constructor set them.
    constexpr int kAfterKind = kRecordSize - 4;
    const std::string bytes = RecordReader::Take(in, kAfterKind);
    if (bytes.size() != kAfterKind)
        return static_cast<int>(bytes.size());
    RecordReader r(bytes);
    ReadObjectRecord(r);
    mStock = r.I32();
    mKind = r.I32();
    mSparkleCounter = r.I32();
    mWeight = r.F32();
    mAnimTimer = r.F32();
    mVelX = r.F32();
    mVelY = r.F32();
    mGravity = r.F32();
    if (mKind != 0)
        mImage = GetImageById(mKind);
    return kAfterKind;
}

} // namespace Talvo
