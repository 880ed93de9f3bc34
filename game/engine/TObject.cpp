/*
 * Moves, animates, draws and saves the common part of a play-field object. UpdateF applies speeds
 * and rotation, then lets FrameStep advance the animation when the frame timer is due; Draw turns
 * the result into a matrix and a centre point. The saved record is one fixed byte sequence, so the
 * write and read methods must stay in step field by field.
 */
#include "game/engine/TObject.h"

#include "game/engine/SavedRecord.h"
#include "game/res/Res.h"
#include "talvoappframework/core/Transform.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"

#include <cmath>

namespace Talvo {

float FoldRotation(float rotate)
{
    // Inside the range the fraction survives; outside it is dropped, so 725.5 becomes 5 and -725.5
    // becomes -5.
    if (rotate > -360 && rotate < 360)
        return rotate;
    // C++'s % keeps the dividend's sign, which the fold wants.
    return static_cast<float>(static_cast<long long>(rotate) % 360);
}

TObject::TObject() = default;

TObject::TObject(float x, float y)
    : mPosX(x), mPosY(y), mCanMove(true), mScale(0), mSpeedX(0), mSpeedY(0), mAnimSpeed(0), mRotate(0),
      mRotateSpeed(0), mImageID(0)
{
}

void TObject::ResizeMiniLevel(float factor)
{
    mScale *= factor;
    mPosX *= factor;
    mPosY *= factor;
}

void TObject::UpdateRotate(float dt)
{
    mRotate = FoldRotation(mRotate + mRotateSpeed * dt);
}

void TObject::FrameStep()
{
    if (mImage == nullptr)
        return;
    // With two or more columns mFrame is the cel and wraps to 0. Otherwise it only counts, and
    // with the default mFrameCount of 80 mPingPong flips on every 80th step.
    if (mImage->mNumCols >= 2) {
        if (++mFrame >= mImage->mNumCols)
            mFrame = 0;
    } else if (++mFrame >= mFrameCount) {
        mPingPong = !mPingPong;
        mFrame = 0;
    }
}

void TObject::UpdateF(float dt)
{
    mPosX += mSpeedX * dt;
    mPosY += mSpeedY * dt;
    mFrameTimer += dt;
    UpdateRotate(dt);
    // mAnimSpeed is a period in ticks, not a rate: larger values animate more slowly, and 0 steps
    // on every update. Any time beyond the period is discarded.
    if (mFrameTimer >= mAnimSpeed) {
        mFrameTimer = 0;
        FrameStep();
    }
}

void TObject::Draw(Graphics* g)
{
    if (mImage == nullptr)
        return;
    Transform transform;
    transform.RotateRad(static_cast<float>(mRotate * 3.1415 / 180));
    transform.Scale(mScale, mScale);
    // The position is the top-left corner before rotation. At x 100, width 40 and scale 0.5 the
    // centre is 110, before the image offset.
    const float cx = mPosX + static_cast<float>(g->mImageOffsetX) + mScale * static_cast<float>(mImage->mWidth / 2);
    const float cy = mPosY + static_cast<float>(g->mImageOffsetY) + mScale * static_cast<float>(mImage->mHeight / 2);
    g->DrawImageMatrix(mImage, transform.GetMatrix(), cx, cy);
}

void TObject::WriteObjectRecord(RecordWriter& w) const
{
    // The widths must add up to kRecordSize: 14 bytes of flags and integers, 12 of positions, 4 of
    // flag and padding, 28 of floats, 58 in all.
    w.Bool(mPingPong);
    w.Bool(mCanMove);
    w.I32(mFrame);
    w.I32(mImageID);
    w.I32(mFrameCount);
    w.F32(mPosX);
    w.F32(mPosY);
    w.F32(mPosY);
    w.Bool(mCanMove);
    w.Zeros(3);
    w.F32(mScale);
    w.F32(mSpeedX);
    w.F32(mSpeedY);
    w.F32(mAnimSpeed);
    w.F32(mRotate);
    w.F32(mRotateSpeed);
    w.F32(mFrameTimer);
}

void TObject::ReadObjectRecord(RecordReader& r)
{
    mPingPong = r.Bool();
    mCanMove = r.Bool();
    mFrame = r.I32();
    mImageID = r.I32();
    mFrameCount = r.I32();
    mPosX = r.F32();
    mPosY = r.F32();
    // The record holds Y and mCanMove twice; the later copy wins.
    mPosY = r.F32();
    mCanMove = r.Bool();
    r.Skip(3);
    mScale = r.F32();
    mSpeedX = r.F32();
    mSpeedY = r.F32();
    mAnimSpeed = r.F32();
    mRotate = r.F32();
    mRotateSpeed = r.F32();
    mFrameTimer = r.F32();
    // A damaged file can carry any id: the checked lookup gives null for those.
    mImage = mImageID != 0 ? GetImageById(mImageID) : nullptr;
}

int TObject::SaveObjectToFile(std::ofstream* out)
{
    RecordWriter writer;
    WriteObjectRecord(writer);
    return writer.Flush(out);
}

int TObject::LoadObjectFromFile(std::ifstream* in)
{
    const std::string bytes = RecordReader::Take(in, kRecordSize);
    if (bytes.size() == kRecordSize) {
        RecordReader reader(bytes);
        ReadObjectRecord(reader);
    }
    return static_cast<int>(bytes.size());
}

} // namespace Talvo
