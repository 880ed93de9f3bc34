/*
 * Keeps one stone's state and draws it in two settings. On a path, mPosInCurve is an index into
 * the path's point array; MoveForward turns it into a screen position, which Draw and DrawShadow
 * combine with mPathAngle. On the launcher the path plays no part: UpdateOnMachine advances
 * position, rotation and frame, and DrawOnMachine paints a textured square. Saving and loading
 * walk the same fields in the same order.
 */
#include "game/engine/CBall.h"

#include "game/engine/CManager.h"
#include "game/engine/SavedRecord.h"
#include "game/engine/StoneKinds.h"
#include "game/field/Board.h"
#include "game/res/Res.h"
#include "talvoappframework/core/TriVertex.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"

#include <algorithm>
#include <cstdlib>

namespace Talvo {

namespace {

// About half of pi, in radians; added to the path angle before a stone's image is turned.
constexpr float kQuarterTurn = 1.57075f;

} // namespace

CBall::CBall() : CBall(400, 500) {}

CBall::CBall(float x, float y)
{
    mPosX = x;
    mPosY = y;
    mSpeedY = 10;
    mCanMove = false;
    mScale = 1;
    mFrame = 0;
}

// The path position is copied but mPosX and mPosY are not, so the stone stays where it was on
// screen until MoveForward looks up its point. The path length, index, angle and fuse also stay
// the stone's own.
CBall& CBall::operator=(const CBall& tmpl)
{
    mImage = tmpl.mImage;
    mImageID = tmpl.mImageID;
    // The kind is derived from the template's image id, not from its mBallColor: image 60 gives
    // kind 60, and the pusher's image gives -1.
    mBallColor = static_cast<int16_t>(tmpl.mImageID == StoneKind::kPusher ? -1 : tmpl.mImageID);
    mBallSpeed = tmpl.mBallSpeed;
    mPowerUp = tmpl.mPowerUp;
    mPosInCurve = tmpl.mPosInCurve;
    mFitToFront = tmpl.mFitToFront;
    mCFront = tmpl.mCFront;
    mCBack = tmpl.mCBack;
    mJoinMark = tmpl.mJoinMark;
    mSpeedY = tmpl.mSpeedY;
    mCanMove = tmpl.mCanMove;
    mCrushHits = tmpl.mCrushHits;
    return *this;
}

// The kind is stored as given and only the image id is shifted: c = 2 stores kind 2 and shows
// image 60.
void CBall::SetBallColor(int c)
{
    mBallColor = static_cast<int16_t>(c);
    mImageID = c < 0 ? StoneKind::kPusher : c + 58;
    mImage = GetImageById(mImageID);
}

// The whole part of the position picks the point and the fraction is kept, so small steps add up:
// 10.6 reads point 10, and a further 0.6 makes 11.2 and reads point 11. Only the lower end is held
// here, so the caller must keep the position inside the array.
void CBall::MoveForward(TPoint<double>* points, float d)
{
    mPosInCurve += d;
    if (mPosInCurve < 0)
        mPosInCurve = 0;
    const TPoint<double>& p = points[static_cast<int>(mPosInCurve)];
    mPosX = static_cast<float>(p.mX);
    mPosY = static_cast<float>(p.mY);
}

// Kinds without an entry give opaque white. DrawOnMachine uses the result to tint the cloud shot.
Color CBall::GetObjectColor() const
{
    switch (mBallColor) {
    case 0:  return Color(0, 150, 255);
    case 58: return Color(22, 176, 255);
    case 59: return Color(255, 96, 88);
    case 60: return Color(12, 255, 74);
    case 61: return Color(255, 255, 0);
    case 62: return Color(186, 186, 186);
    case 63: return Color(230, 125, 241);
    case -1: return Color(241, 184, 120);
    default: return Color(255, 255, 255, 255);
    }
}

// Cels lie side by side: a strip 128 wide with 4 columns has cels of 32, and frame 2 starts at 64.
// A frame past the end gives a rectangle of width 0, and a column count of 0 is treated as 1 to
// avoid dividing by zero. The image must not be null.
TRect<int> CBall::CelRect() const
{
    const int celWidth = mImage->mWidth / std::max(1, mImage->mNumCols);
    const int x = std::min(mFrame * celWidth, mImage->mWidth);
    return TRect<int>(x, 0, std::min(celWidth, mImage->mWidth - x), mImage->mHeight);
}

void CBall::Draw(Graphics* g)
{
    // Nothing is drawn before the first point or past the path's end. The null test must come
    // before CelRect, which reads the image.
    if (mPosInCurve < 1 || mPosInCurve > mPathLength || mImage == nullptr)
        return;
    const float ox = static_cast<float>(g->mImageOffsetX);
    const float oy = static_cast<float>(g->mImageOffsetY);
    const TRect<int> cel = CelRect();
    const double angle = mPathAngle + kQuarterTurn;

    // The pusher turns about half its own image height instead of the fixed 16, and returns before
    // any highlight, jitter or glint.
    if (mBallColor == -1) {
        const float half = static_cast<float>(mImage->mHeight / 2);
        g->DrawImageRotatedF(mImage, mPosX - half + ox, mPosY - half + oy, angle, half, half, &cel);
        return;
    }

    const bool highlighted = mInReach || mLastMatch;
    mJitterX = 0;
    mJitterY = 0;
    // Each axis shakes by -1, 0 or 1 pixel, scaled by the pulse for a last match. The jitter was
    // zeroed just before, so a stone stands still as soon as its highlight ends, a board is paused
    // or the context carries an image offset.
    if (highlighted && !Board::m_bstatAnyBoardPaused && g->mImageOffsetX == 0 && g->mImageOffsetY == 0) {
        mJitterX = static_cast<float>(rand() % 3 - 1);
        mJitterY = static_cast<float>(rand() % 3 - 1);
        if (mLastMatch) {
            mJitterX *= g_BallPulse;
            mJitterY *= g_BallPulse;
        }
    }
    const float jx = mJitterX;
    const float jy = mJitterY;

    // The glint is drawn with a source rectangle so that the context's image
    // offsets, already in the corner, are not added a second time.
    auto drawBlik = [&](float left, float top) {
        if (IMAGE_BLIK == nullptr)
            return;
        g->SetDrawMode(1);
        g->DrawImage(IMAGE_BLIK, static_cast<int>(left), static_cast<int>(top),
                     TRect<int>(0, 0, IMAGE_BLIK->mWidth, IMAGE_BLIK->mHeight));
    };

    // Focus wins over the highlight: a focused stone is drawn steady and without the glow.
    if (mFocused || !highlighted) {
        const float left = mPosX - 16 + ox;
        const float top = mPosY - 16 + oy;
        g->DrawImageRotatedF(mImage, left, top, angle, 16, 16, &cel);
        drawBlik(left, top);
    } else {
        if (IMAGE_BALL_GLOW != nullptr)
            g->DrawImage(IMAGE_BALL_GLOW, static_cast<int>(mPosX - 20 + ox + jx), static_cast<int>(mPosY - 20 + oy + jy),
                         TRect<int>(0, 0, IMAGE_BALL_GLOW->mWidth, IMAGE_BALL_GLOW->mHeight));
        const float left = mPosX - 16 + ox + jx;
        const float top = mPosY - 16 + oy + jy;
        g->DrawImageRotatedF(mImage, left, top, angle, 16, 16, &cel);
        drawBlik(left, top);
    }
    // drawBlik leaves draw mode 1 set, so it is put back here before the second pass.
    g->SetDrawMode(0);

    // The second pass lays the same cel over the stone again in draw mode 1.
    if (mFocused) {
        g->SetDrawMode(1);
        g->DrawImageRotatedF(mImage, mPosX - 16 + ox, mPosY - 16 + oy, angle, 16, 16, &cel);
    } else if (highlighted) {
        const Color oldColor = g->GetColor();
        const bool oldColorize = g->GetColorizeImages();
        g->SetColorizeImages(true);
        g->SetDrawMode(1);
        // For a last match the alpha follows the pulse: 0 gives 40, 0.5 gives 135 and 1 gives 230.
        const int alpha = mLastMatch ? static_cast<int>(40 + g_BallPulse * 190) : 255;
        g->SetColor(Color(255, 255, 255, alpha));
        g->DrawImageRotatedF(mImage, mPosX - 16 + ox + jx, mPosY - 16 + oy + jy, angle, 16, 16, &cel);
        // The context is shared with later drawing, so its colour and colorize flag go back to
        // what they were.
        g->SetColor(oldColor);
        g->SetColorizeImages(oldColorize);
    }
    g->SetDrawMode(0);
}

// The shadow starts one stone pitch (about 116 points) into the path, later than the stone itself,
// which shows from point 1. The pusher's shadow turns with the path; a stone's is drawn unturned.
void CBall::DrawShadow(Graphics* g, float dx, float dy)
{
    if (mPosInCurve < kPitch || mPosInCurve > mPathLength)
        return;
    if (mBallColor == -1) {
        Image* shadow = IMAGE_SPYCHACZ_SHADOW;
        if (shadow == nullptr || mImage == nullptr)
            return;
        const float half = static_cast<float>(mImage->mHeight / 2);
        g->DrawImageRotatedF(shadow, mPosX + dx - half + 8 + static_cast<float>(g->mImageOffsetX),
                             mPosY + dy - half + 8 + static_cast<float>(g->mImageOffsetY), mPathAngle + kQuarterTurn,
                             half, half, nullptr);
        return;
    }
    Image* shadow = GetImageById(64);
    if (shadow != nullptr)
        g->DrawImage(shadow, static_cast<int>(mPosX - 16 + dx), static_cast<int>(mPosY - 16 + dy));
}

// Upright maps the image straight onto the square. Otherwise the texture corners are shifted by
// one, so the image's top-left lands at the top right: a quarter turn clockwise. u0 and u1 bound
// the cel within the strip.
void CBall::DrawQuad(Graphics* g, Image* image, float left, float top, float side, float u0, float u1, bool upright)
{
    const float right = left + side;
    const float bottom = top + side;
    TriVertex tl(left, top, u0, upright ? 0.0f : 1.0f);
    TriVertex tr(right, top, upright ? u1 : u0, 0.0f);
    TriVertex br(right, bottom, u1, upright ? 1.0f : 0.0f);
    TriVertex bl(left, bottom, upright ? u0 : u1, 1.0f);
    const TriVertex triangles[2][3] = {{tl, tr, br}, {tl, br, bl}};
    g->DrawTrianglesTex(image, triangles, 2);
}

// x and y only place the glow of a lightning shot; the stone itself is drawn at its own position
// plus its draw offset.
void CBall::DrawOnMachine(Graphics* g, float x, float y)
{
    if (mImage == nullptr)
        return;
    const Color oldColor = g->GetColor();
    if (mImageID == StoneKind::kLightningShot) {
        // Must come before the scale is chosen, because DrawGlow sets mScale to 1.
        DrawGlow(g, x, y);
        // k runs from 0 to 0.2 in steps of 0.02, so the scale flickers between 0.5 and 0.7. The
        // offsets take back half the growth: with a height of 64, k = 0.2 adds 12.8 to the side
        // and raises the top by 6.4.
        const float k = static_cast<float>(rand() % 11) * 0.02f;
        mScale = 0.5f + k;
        mDrawOffsetX = -0.5f * k * static_cast<float>(mImage->mWidth);
        mDrawOffsetY = 6 - 0.5f * k * static_cast<float>(mImage->mHeight);
        g->SetColor(Color(255, 255, 255, 155 + rand() % 100));
        g->SetDrawMode(1);
    }
    const float left = mPosX + mDrawOffsetX;
    const float top = mPosY + mDrawOffsetY;
    const float side = mScale * static_cast<float>(mImage->mHeight);
    float u0 = 0;
    float u1 = 1;
    if (mImage->mNumCols >= 2) {
        // Frame 2 of 4 columns spans 0.5 to 0.75 of the texture's width.
        u0 = static_cast<float>(mFrame) / static_cast<float>(mImage->mNumCols);
        u1 = static_cast<float>(mFrame + 1) / static_cast<float>(mImage->mNumCols);
    }
    const bool upright = mImageID == StoneKind::kSpearShot || mImageID == StoneKind::kFireballShot;
    if (mImageID == StoneKind::kCloudShot) {
        g->SetColorizeImages(true);
        g->SetColor(GetObjectColor());
        DrawQuad(g, mImage, left, top, side, u0, u1, upright);
        // The second copy reaches 3 pixels further on every side, around the same centre.
        DrawQuad(g, mImage, left - 3, top - 3, side + 6, u0, u1, upright);
        g->SetColorizeImages(false);
    } else {
        DrawQuad(g, mImage, left, top, side, u0, u1, upright);
    }
    g->SetColor(oldColor);
    g->SetDrawMode(0);
}

// The flash shares the stone's mFrame, but its size comes from the strike image's height.
void CBall::DrawGlow(Graphics* g, float x, float y)
{
    mScale = 1;
    Image* flash = IMAGE_POWERUP_LIGHTNING_FLASH;
    if (flash == nullptr || IMAGE_POWERUP_STRIKE == nullptr)
        return;
    const float side = mScale * static_cast<float>(IMAGE_POWERUP_STRIKE->mHeight);
    const float cols = static_cast<float>(std::max(1, flash->mNumCols));
    g->SetDrawMode(0);
    DrawQuad(g, flash, x - 5, y - 5, side, static_cast<float>(mFrame) / cols, static_cast<float>(mFrame + 1) / cols,
             true);
}

// One call is one tick: the frame advances once every mAnimSpeed calls, and a lightning shot turns
// at double speed.
void CBall::UpdateOnMachine()
{
    mPosX += mSpeedX;
    mFrameTimer += 1;
    mRotate += mRotateSpeed;
    if (mImageID == StoneKind::kLightningShot)
        mRotate += mRotateSpeed;
    if (mRotate < -360 || mRotate >= 360)
        mRotate = static_cast<float>(static_cast<long long>(mRotate) % 360);
    if (mFrameTimer >= mAnimSpeed) {
        mFrameTimer = 0;
        FrameStep();
    }
}

// The order and widths written here are the file format. LoadBallFromFile must read the same
// sequence, and the total must equal kRecordSize, or every later record is read from the wrong
// place.
int CBall::SavaBallToFile(std::ofstream* out)
{
    RecordWriter w;
    WriteObjectRecord(w);
    w.F64(mBallSpeed);
    w.F64(mPosInCurve);
    w.F32(mPathAngle);
    w.Bool(mPowerUp);
    w.Bool(mEntering);
    w.Bool(mFitToFront);
    w.Bool(mJoinMark);
    w.Bool(mCFront);
    w.Bool(mCBack);
    w.Bool(mUpperLayer);
    w.I32(mFuse);
    w.I16(mBallColor);
    w.F32(mDrawOffsetX);
    w.F32(mDrawOffsetY);
    w.I32(mCrushHits);
    return w.Flush(out);
}

// Values outside the record, such as mPathLength and mIndex, are left as they were. A result below
// kRecordSize tells the caller that the load failed.
int CBall::LoadBallFromFile(std::ifstream* in)
{
    const std::string bytes = RecordReader::Take(in, kRecordSize);
    if (bytes.size() != kRecordSize)
        return static_cast<int>(bytes.size());
    RecordReader r(bytes);
    ReadObjectRecord(r);
    mBallSpeed = r.F64();
    mPosInCurve = r.F64();
    mPathAngle = r.F32();
    mPowerUp = r.Bool();
    mEntering = r.Bool();
    mFitToFront = r.Bool();
    mJoinMark = r.Bool();
    mCFront = r.Bool();
    mCBack = r.Bool();
    mUpperLayer = r.Bool();
    mFuse = r.I32();
    mBallColor = r.I16();
    mDrawOffsetX = r.F32();
    mDrawOffsetY = r.F32();
    mCrushHits = r.I32();
    return kRecordSize;
}

} // namespace Talvo
