/*
 * Flies a creature back along a path, flaps its wings and draws it with a shadow. MoveForward sets
 * index, screen point and angle; UpdatePteranodon steps the frame counters, from which
 * DrawPteranodon takes the image column and the size. The saved record holds no path pointers, so
 * these must come from the constructor or SetPathPointers.
 */
#include "game/engine/CPteranodon.h"

#include "game/engine/SavedRecord.h"
#include "game/res/Res.h"
#include "talvoappframework/core/TriVertex.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Talvo {

int ptera_fix = 0;

namespace {

constexpr int    kImageId = 228;            // IMAGE_PTERONODON
constexpr double kHiddenBefore = 1280.0 / 11;  // one stone pitch from the start
constexpr float  kShadowOffset = 50;
constexpr int    kFlapCycles = 4;           // wing cycles per flap phase

} // namespace

CPteranodon::CPteranodon(TPoint<double>* points, float* angles, float speed, int startIndex, int pathLength)
    : mPathPoints(points), mPathAngles(angles), mPathLength(pathLength), mPosInCurve(startIndex)
{
    mSpeedX = speed;
    mImageID = kImageId;
    mImage = IMAGE_PTERONODON;
    mFrame = 0;
    mAnimSpeed = 2;
}

void CPteranodon::SetPathPointers(TPoint<double>* points, float* angles)
{
    mPathPoints = points;
    mPathAngles = angles;
}

int CPteranodon::Columns() const
{
    // At least 1, because DrawPteranodon divides by it.
    return mImage != nullptr ? std::max(1, mImage->mNumCols) : 1;
}

int CPteranodon::MoveForward()
{
    // The step loses its fraction: a speed of 3.7 moves 3 indices. A step that would pass the
    // start ends at 0.
    if (static_cast<float>(mPosInCurve) - mSpeedX < 0)
        mPosInCurve = 0;
    else
        mPosInCurve -= static_cast<int32_t>(mSpeedX);
    // A loaded index may lie past the path; read only points that exist.
    if (mPathPoints != nullptr && mPathLength > 0) {
        const int at = std::clamp(static_cast<int>(mPosInCurve), 0, mPathLength - 1);
        SetPosXY(static_cast<float>(mPathPoints[at].mX), static_cast<float>(mPathPoints[at].mY));
        if (mPathAngles != nullptr)
            mAngle = mPathAngles[at];
    }
    return mPosInCurve;
}

void CPteranodon::UpdatePteranodon()
{
    mFrameTimer += 1;
    if (mFrameTimer < mAnimSpeed)
        return;
    mFrameTimer = 0;
    if (++mFrame < Columns())
        return;
    mFrame = 0;
    // The count runs from 0 to 4, so a phase lasts five passes over the columns; the 5.0 in
    // DrawPteranodon depends on that.
    if (++mFrameCount > kFlapCycles) {
        mFrameCount = 0;
        mPingPong = !mPingPong;
    }
}

void CPteranodon::DestroyedBall()
{
    // Counts down what may still be eaten, and GetBallDestroyed returns this remainder.
    mBallsLeft = std::max(0, mBallsLeft - 1);
}

void CPteranodon::DrawPteranodon(Graphics* g)
{
    if (mPosInCurve < kHiddenBefore || mImage == nullptr)
        return;
    // The context adds its own translation when it draws the triangles.
    const float px = mPosX;
    const float py = mPosY;
    const int   c = Columns();
    const float h = static_cast<float>(mImage->GetHeight());
    // The angle grows to about a quarter turn over one phase. The size factor falls from 0.75 to
    // 0.5 along the cosine, then rises back along the sine, so the phases join without a jump.
    const double phi = (mFrameCount * c + mFrame + 1) * 1.57075 / (c * 5.0);
    const float  k = static_cast<float>(0.5 + 0.25 * (mPingPong ? std::sin(phi) : std::cos(phi)));
    // Corners of a rotated square: at angle 0 both values are k * h, so k = 0.5 gives a side equal
    // to the image height.
    const float  u = k * h * (std::cos(mAngle) + std::sin(mAngle));
    const float  v = k * h * (std::cos(mAngle) - std::sin(mAngle));
    const float  u0 = static_cast<float>(mFrame) / static_cast<float>(c);
    const float  u1 = static_cast<float>(mFrame + 1) / static_cast<float>(c);
    auto draw = [&](Image* image, float dx, float dy) {
        if (image == nullptr)
            return;
        const TriVertex a(px + u + dx, py + v + dy, u0, 0);
        const TriVertex b(px + v + dx, py - u + dy, u1, 0);
        const TriVertex cc(px - u + dx, py - v + dy, u1, 1);
        const TriVertex d(px - v + dx, py + u + dy, u0, 1);
        const TriVertex triangles[2][3] = {{a, b, cc}, {cc, d, a}};
        g->DrawTrianglesTex(image, triangles, 2);
    };
    // The shadow goes first so that the creature covers it.
    draw(IMAGE_PTERONODON_SHADOW, kShadowOffset, kShadowOffset);
    draw(mImage, 0, 0);
}

int CPteranodon::SavePteranodon(std::ofstream* out)
{
    RecordWriter writer;
    WriteObjectRecord(writer);
    // LoadPteranodon reads these fields in the same order, so both must change together with
    // kRecordSize.
    writer.I32(mTicks);
    writer.I32(mPathLength);
    writer.I32(mPosInCurve);
    writer.I32(mBallsLeft);
    writer.I32(mOnPath2);
    writer.F32(mAngle);
    return writer.Flush(out);
}

int CPteranodon::LoadPteranodon(std::ifstream* in)
{
    const std::string bytes = RecordReader::Take(in, kRecordSize);
    if (bytes.size() == kRecordSize) {
        RecordReader reader(bytes);
        ReadObjectRecord(reader);
        mTicks = reader.I32();
        mPathLength = reader.I32();
        mPosInCurve = reader.I32();
        mBallsLeft = reader.I32();
        mOnPath2 = reader.I32();
        mAngle = reader.F32();
    }
    return static_cast<int>(bytes.size());
}

} // namespace Talvo
