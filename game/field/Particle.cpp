/*
 * Moves sprite particles and turns their age into alpha and size. UpdateParticle advances the step
 * timer and, for most kinds, the position, while the owner tests that timer, resets it and raises
 * mAge; the draws read mAge against FadeLife. Several draws also store the mScale for the next
 * draw, so drawing changes the particle. A draw usually sets colour and colourising, sends a
 * turned quad or a matrix image, and ends with colourising off. Kinds that switch the draw mode
 * leave it switched, so the caller has to set it before each particle and reset it after the last.
 */
#include "game/field/Particle.h"

#include "game/engine/SCurve.h"
#include "game/res/Res.h"
#include "talvoappframework/core/TriVertex.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"

#include <cmath>
#include <cstdlib>

namespace Talvo {

Transform m_gTrnas;

namespace {

constexpr int kImageNewSmoke = 137;  // IMAGE_PARTICLE_NEW_SMOKE

/// A fraction 0 <= R < 1 from rand().
double RandFraction()
{
    // RAND_MAX cannot exceed the largest int, so dividing by 2^31 keeps the result below 1.
    return static_cast<double>(rand()) / 2147483648.0;
}

int Columns(const Image* image)
{
    return image != nullptr && image->mNumCols > 0 ? image->mNumCols : 1;
}

/// An alpha for the drawing colour; fades of particles past their life or
/// odd designer lives stay inside the channel's range.
int ClampAlpha(double alpha)
{
    // Written as a negated test so that a NaN also gives 0; converting one to int would be
    // undefined.
    if (!(alpha > 0))
        return 0;
    return alpha >= 255 ? 255 : static_cast<int>(alpha);
}

/// int(f - (f / life) * age), the common fade.
int Fade(const Particle& p, float f)
{
    // With f 200 and a life of 10, age 4 gives 200 - 20 * 4 = 120.
    return ClampAlpha(static_cast<int>(f - (f / static_cast<float>(p.FadeLife())) * static_cast<float>(p.mAge)));
}

void SetDrawColor(Graphics* g, const Color& rgb, int alpha)
{
    g->SetColor(Color(rgb.mRed, rgb.mGreen, rgb.mBlue, ClampAlpha(alpha)));
}

/// After a kind's draw: colourising off, the colour's alpha back at 255.
void FinishDraw(Graphics* g)
{
    g->SetColorizeImages(false);
    // Red, green and blue stay as the particle left them, so whoever draws next with colourising
    // has to set a colour.
    Color c = g->GetColor();
    c.mAlpha = 255;
    g->SetColor(c);
}

void MatrixDraw(Graphics* g, Image* image, float x, float y, float scale, float angle)
{
    if (image == nullptr)
        return;
    // The transform is shared, so without the reset the previous particle's scale and turn would
    // carry over.
    m_gTrnas.Reset();
    m_gTrnas.Scale(scale, scale);
    m_gTrnas.RotateRad(angle);
    g->DrawImageMatrix(image, m_gTrnas.GetMatrix(), x, y);
}

struct Quad {
    float x[4];
    float y[4];
};

/// The corners P1..P4 of a square of half-side h turned by angle.
Quad MakeQuad(float x, float y, float h, float angle)
{
    // At angle 0 the corners run upper left, lower left, lower right, upper right. With x and y
    // 100 and h 16 they are (84, 84), (84, 116), (115, 115) and (116, 84): the third one is pulled
    // in by a pixel on both axes.
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float a = h * (c + s);
    const float b = h * (c - s);
    return Quad{{x - a, x - b, x + a - 1, x + b}, {y - b, y + a, y + b - 1, y - a}};
}

void QuadDraw(Graphics* g, Image* image, const Quad& q, float u0, float u1)
{
    if (image == nullptr)
        return;
    const TriVertex tris[2][3] = {
        {TriVertex(q.x[0], q.y[0], u0, 0), TriVertex(q.x[1], q.y[1], u0, 1), TriVertex(q.x[2], q.y[2], u1, 1)},
        {TriVertex(q.x[2], q.y[2], u1, 1), TriVertex(q.x[3], q.y[3], u1, 0), TriVertex(q.x[0], q.y[0], u0, 0)},
    };
    g->DrawTrianglesTex(image, tris, 2);
}

void QuadDraw(Graphics* g, const Particle& p, float h)
{
    QuadDraw(g, p.mImage, MakeQuad(p.mPosX, p.mPosY, h, p.mAngle), 0, 1);
}

/// The quad over cel `cel` of a strip image.
void CelQuadDraw(Graphics* g, const Particle& p, Image* strip, float h)
{
    // The column count comes from strip but the pixels from p.mImage, so the two must be the same
    // image. With 8 columns, cel 3 covers 0.375 to 0.5 of the width.
    const float columns = static_cast<float>(Columns(strip));
    QuadDraw(g, p.mImage, MakeQuad(p.mPosX, p.mPosY, h, p.mAngle), static_cast<float>(p.mCel) / columns,
             static_cast<float>(p.mCel + 1) / columns);
}

void DrawWhiteQuad(Graphics* g, const Particle& p, float h, int alpha)
{
    g->SetColorizeImages(true);
    SetDrawColor(g, Color::White, alpha);
    QuadDraw(g, p, h);
    FinishDraw(g);
}

} // namespace

Particle::Particle(float x, float y, float velX, float velY, float stepInterval, int imageId, float scale,
                   float angle)
    : mPosX(x), mPosY(y), mVelX(velX), mVelY(velY), mStepInterval(stepInterval), mScale(scale), mImageId(imageId),
      mAngle(angle)
{
    mImage = GetImageById(imageId);
    // A life of 0 ends at the first step under the owner's age test, so makers of particles with
    // other images set mLife afterwards.
    mLife = imageId == kImageNewSmoke ? 60 : 0;
}

void Particle::UpdateParticle(float dt)
{
    // The timer is not reset here; the owner does that when it exceeds the interval. The test is
    // strict: with interval 3 and dt 1 a step falls due on the fourth frame.
    mStepTimer += dt;
    mPosX += mVelX * dt;
    mPosY += mVelY * dt;
    // Gravity acts only in the frame in which a step falls due.
    if (mGravity != 0 && mStepTimer > mStepInterval)
        mVelY += mGravity * dt;
    if (mSpin > 0) {
        mAngle += mSpin * dt;
        if (mAngle < 0 || mAngle >= 360)
            mAngle = static_cast<float>(std::fmod(std::trunc(static_cast<double>(mAngle)), 360.0));
    }
}

void Particle::DrawParticle(Graphics* g)
{
    g->SetColorizeImages(true);
    SetDrawColor(g, Color::White, 255 - static_cast<int>(static_cast<float>(mAge) * (255.0f / FadeLife())));
    MatrixDraw(g, mImage, mPosX, mPosY, mScale, -mAngle);
    FinishDraw(g);
}

void Particle::SetColor(int id)
{
    switch (id) {
    case 58: mTint = Color(102, 176, 255, mTint.mAlpha); break;
    case 59: mTint = Color(255, 96, 88, mTint.mAlpha); break;
    case 60: mTint = Color(92, 255, 74, mTint.mAlpha); break;
    case 61: mTint = Color(255, 236, 0, mTint.mAlpha); break;
    case 62: mTint = Color(201, 201, 201, mTint.mAlpha); break;
    case 63: mTint = Color(190, 135, 191, mTint.mAlpha); break;
    case -1: mTint = Color(241, 184, 120, mTint.mAlpha); break;
    case 0: mTint = Color(0, 150, 255, mTint.mAlpha); break;
    default: mTint = Color(255, 255, 255, 255); break;
    }
}

StrikeFlash::StrikeFlash(float x, float y, float velX, float velY, float stepInterval, int imageId, float scale,
                         float angle)
    : Particle(x, y, velX, velY, stepInterval, imageId, scale, angle)
{
    mLife = 5;
}

void RingFire::DrawParticle(Graphics* g)
{
    const float h = mImage != nullptr ? mScale * static_cast<float>(mImage->mHeight) : 0;
    // The integer part of 255 / life is taken before the product.
    DrawWhiteQuad(g, *this, h, 255 - (255 / FadeLife()) * mAge);
    // Takes effect at the next draw and replaces the emitter's scale: age 5 gives 1.0, age 10
    // gives 2.0.
    mScale = 0.2f * static_cast<float>(mAge);
}

PusherP::PusherP(float x, float y, float velX, float velY, float stepInterval, int imageId, float scale, float angle)
    : Particle(x, y, velX, velY, stepInterval, imageId, scale, angle)
{
    mAge = 12;
    const int r = rand() % 12;
    mTurnMode = r <= 3 ? 0 : (r <= 7 ? 1 : 2);
    mSpin = 0.2f;
}

// Replaces the base motion, so gravity is not applied and mSpin serves as the turn rate of the
// loop. Wandering changes the heading about every ten ticks; after three such changes a stone with
// a turn mode starts its loop.
void PusherP::UpdateParticle(float dt)
{
    mStepTimer += dt;
    mWanderTimer += dt;
    if (mTurnMode != 0 && mWanderCount > 2) {
        if (mWanderTimer > 5) {
            // With dt 1 a turn of 0.2 comes every sixth frame, and the 32nd turn takes the sum
            // past 6.283. Mode 0 then lasts, so the loop is not repeated.
            const float turn = mTurnMode == 1 ? mSpin * dt : -mSpin * dt;
            mAngle += turn;
            mTurned += turn;
            if (std::fabs(mTurned) > 6.283f) {
                mTurnMode = 0;
                mWanderCount = 0;
            }
            mVelX = 3 * std::sin(mAngle);
            mVelY = 3 * std::cos(mAngle);
            mWanderTimer = 0;
        }
    } else if (mWanderTimer > 10) {
        mAngle += static_cast<float>((rand() % 91 - 45) * 3.1415 / 360);
        mVelX = 3 * std::sin(mAngle);
        mVelY = 3 * std::cos(mAngle);
        mWanderTimer = 0;
        mWanderCount += 1;
    }
    mPosX += mVelX * dt;
    mPosY += mVelY * dt;
}

void PusherP::DrawParticle(Graphics* g)
{
    // The owner moves mCel on; this keeps it cycling through 12, 13 and 14, whatever value the
    // emitter set.
    if (mCel > 14 || mCel < 12)
        mCel = 12;
    const float columns = static_cast<float>(Columns(IMAGE_SPYCHACZ));
    const float u0 = static_cast<float>(mCel) / columns;
    const float u1 = static_cast<float>(mCel + 1) / columns;
    const float h = 16 * mScale;
    // The stone's texture lies turned by a quarter against the other kinds'.
    auto draw = [g](Image* image, const Quad& q, float a, float b) {
        if (image == nullptr)
            return;
        const TriVertex tris[2][3] = {
            {TriVertex(q.x[2], q.y[2], a, 0), TriVertex(q.x[3], q.y[3], b, 0), TriVertex(q.x[0], q.y[0], b, 1)},
            {TriVertex(q.x[0], q.y[0], b, 1), TriVertex(q.x[1], q.y[1], a, 1), TriVertex(q.x[2], q.y[2], a, 0)},
        };
        g->DrawTrianglesTex(image, tris, 2);
    };
    draw(IMAGE_SPYCHACZ_SHADOW, MakeQuad(mPosX + 20, mPosY + 20, h, mAngle), 0, 1);
    draw(IMAGE_SPYCHACZ, MakeQuad(mPosX, mPosY, h, mAngle), u0, u1);
}

void FireBallSpark::DrawParticle(Graphics* g)
{
    g->SetDrawMode(1);
    // A saw-tooth: alpha climbs from 0 to 255 over eleven ages and drops back, age 4 giving 102.
    DrawWhiteQuad(g, *this, 16 * mScale, static_cast<int>(static_cast<float>(mAge % 11) * 25.5f));
}

void Smoke::DrawParticle(Graphics* g)
{
    // Five steps of fading in, the rest fading out; the minimum of 1 keeps the division valid for
    // lives of 5 or less.
    const int   rest = FadeLife() - 5 > 0 ? FadeLife() - 5 : 1;
    const float late = static_cast<float>(mAge - 5);
    const int   alpha = mAge <= 5 ? mAge * 51 : 255 - static_cast<int>(late * (255.0f / static_cast<float>(rest)));
    DrawWhiteQuad(g, *this, 16 * mScale, alpha);
    // Grows to 1.5 by age 5, then shrinks towards 1.0 at the end of the life.
    mScale = mAge <= 5 ? 0.3f * static_cast<float>(mAge) : 1.5f - (0.5f / static_cast<float>(rest)) * late;
}

void MeteorSmoke::DrawParticle(Graphics* g)
{
    const float life = static_cast<float>(FadeLife());
    DrawWhiteQuad(g, *this, 16 * mScale, 255 - static_cast<int>(static_cast<float>(mAge) * (255.0f / life)));
    // Swells from 1 towards 2 while fading: with life 60, age 30 sets 1.5 for the next draw.
    mScale = 1 + static_cast<float>(mAge) / life;
}

void StardustCore::DrawParticle(Graphics* g)
{
    g->SetDrawMode(1);
    g->SetColorizeImages(true);
    SetDrawColor(g, mUseTint ? mTint : Color::White, Fade(*this, 125));
    QuadDraw(g, *this, 16 * mScale);
    FinishDraw(g);
}

void SpearDust::DrawParticle(Graphics* g)
{
    g->SetDrawMode(1);
    g->SetColorizeImages(true);
    SetDrawColor(g, mTint, Fade(*this, 255));
    QuadDraw(g, *this, 16 * mScale);
    g->SetColorizeImages(false);  // the alpha stays as drawn
}

Flash::Flash(float x, float y, float velX, float velY, float stepInterval, int imageId, float scale, float angle)
    : Particle(x, y, velX, velY, stepInterval, imageId, scale, angle)
{
    mLife = 10;
}

void Flash::DrawParticle(Graphics* g)
{
    const float h = mImage != nullptr ? mScale * static_cast<float>(mImage->mHeight) : 0;
    DrawWhiteQuad(g, *this, h, Fade(*this, 175));
}

void Glare::DrawParticle(Graphics* g)
{
    if (mCel >= Columns(IMAGE_PARTICLE_GLARE))
        mCel = 0;
    g->SetDrawMode(mAdditive ? 1 : 0);
    g->SetColorizeImages(false);
    CelQuadDraw(g, *this, IMAGE_PARTICLE_GLARE, 16 * mScale);
    FinishDraw(g);
}

void Stardust::DrawParticle(Graphics* g)
{
    if (mCel >= Columns(mImage))
        mCel = 0;
    g->SetDrawMode(1);
    g->SetColorizeImages(true);
    SetDrawColor(g, Color::White, Fade(*this, 200));
    CelQuadDraw(g, *this, mImage, 16 * mScale);
    FinishDraw(g);
}

Rock::Rock(float x, float y, float velX, float velY, float stepInterval, int imageId, float scale, float angle)
    : Particle(x, y, velX, velY, stepInterval, imageId, scale, angle)
{
    mLife = 50;
    mSpin = 0.2f + static_cast<float>(rand() % 3) / 10;
}

void Rock::DrawParticle(Graphics* g)
{
    g->SetColorizeImages(true);
    SetDrawColor(g, mTint, Fade(*this, 255));
    MatrixDraw(g, mImage, mPosX, mPosY, mScale, -mAngle);
    // For the first third of the life the image is laid over itself, with an alpha that runs from
    // 175 towards 0. With life 30, age 4 gives 175 - 17.5 * 4 = 105.
    if (mAge < FadeLife() / 3) {
        const float alpha = 175 - (525.0f / static_cast<float>(FadeLife())) * static_cast<float>(mAge);
        SetDrawColor(g, mTint, static_cast<int>(alpha));
        MatrixDraw(g, mImage, mPosX, mPosY, mScale, -mAngle);
    }
    FinishDraw(g);
}

void CloudColor::DrawParticle(Graphics* g)
{
    const Color found = g->GetColor();
    g->SetColorizeImages(true);
    SetDrawColor(g, mTint, Fade(*this, 255));
    QuadDraw(g, *this, 16 * mScale);
    g->SetColorizeImages(false);
    g->SetColor(found);
    mScale = 1.5f - (0.5f / static_cast<float>(FadeLife())) * static_cast<float>(mAge);
}

void Lightning::UpdateParticle(float dt)
{
    // The timer still has to run, or the owner would never age the bolt or move its cel.
    mStepTimer += dt;
}

void Lightning::DrawParticle(Graphics* g)
{
    Image* bolt = IMAGE_POWERUP_LIGHTNING;
    if (bolt == nullptr)
        return;
    const float columns = static_cast<float>(Columns(bolt));
    const float u0 = static_cast<float>(mCel) / columns;
    const float u1 = static_cast<float>(mCel + 1) / columns;
    // mPosX is the left edge of the cel, not its middle. With scale 1, x 200 and a cel 64 wide,
    // the bolt spans 184 to 280.
    const float x0 = mPosX - 16 * mScale;
    const float x1 = mPosX + static_cast<float>(bolt->GetCelWidth()) + 16 * mScale;
    const TriVertex tris[2][3] = {
        {TriVertex(x0, 10, u0, 0), TriVertex(x1, 10, u1, 0), TriVertex(x1, mPosY, u1, 1)},
        {TriVertex(x1, mPosY, u1, 1), TriVertex(x0, mPosY, u0, 1), TriVertex(x0, 10, u0, 0)},
    };
    g->SetColor(Color::White);
    g->SetColorizeImages(false);
    g->DrawTrianglesTex(bolt, tris, 2);
    FinishDraw(g);
}

WziewParticle::WziewParticle(float x, float y, TPoint<double> target)
    : Particle(x, y, 0, 0, 0, 302, 0, 0), mTarget(target)
{
    // One draw after the other, in this order.
    mScale = static_cast<float>(0.8 + RandFraction() * 0.8);
    mAngle = static_cast<float>(RandFraction() * 6.28);
    mFadeStart = mFade = static_cast<float>(0.8 + RandFraction() / 2);
    mSpeed = static_cast<float>(50 + RandFraction() * 10);
    mSpin = static_cast<float>(1.5 * (RandFraction() * 6.28 - 3.14));
    mLife = 10;
    mAge = 0;
    mStepTimer = 0;
    mStepInterval = 1;
    mGravity = static_cast<float>(0.15 + RandFraction() * 0.3);
    mAccel = static_cast<float>(9 + RandFraction() * 5);
    const double dx = target.mX - x;
    const double dy = target.mY - y;
    const double length = std::sqrt(dx * dx + dy * dy);
    // A particle born on its target has no direction; the test avoids dividing by zero and leaves
    // it still.
    if (length > 0) {
        mVelX = static_cast<float>(dx / length);
        mVelY = static_cast<float>(dy / length);
    }
}

void WziewParticle::UpdateParticle(float dt)
{
    const float t = dt / 100;
    mFade -= t;
    if (mFade < 0) {
        // Ready for deletion at the owner's very next test.
        mFade = 0;
        // Until now the step timer has stood still, so the owner neither aged nor removed the
        // particle. Setting it past the interval and the age to the full life makes both of the
        // owner's tests succeed at once.
        mStepTimer = mStepInterval + 1;
        mAge = mLife;
    }
    mPosX += mSpeed * mVelX * t;
    mPosY += mSpeed * mVelY * t;
    mAngle += mSpin * t;
    mSpeed += mAccel * t;
}

void WziewParticle::DrawParticle(Graphics* g)
{
    const float r = mFadeStart != 0 ? mFade / mFadeStart : 0;
    int alpha = 120;
    if (r > 0.75f)
        alpha = static_cast<int>(120 * Smooth::SCurve(1 - r / 0.75f));
    else if (r < 0.1f)
        alpha = static_cast<int>(120 * Smooth::SCurve(r / 0.1f));
    // r runs from 1 to 0, which takes the scale from mScale to the end scale in mGravity: 1.2 and
    // 0.3 give 0.75 at r 0.5.
    const float scale = (r - 1) * (mScale - mGravity) + mScale;
    g->SetDrawMode(0);
    g->SetColorizeImages(true);
    SetDrawColor(g, mTint, alpha);
    MatrixDraw(g, mImage, mPosX, mPosY, scale, mAngle);
    g->SetColorizeImages(false);
    g->SetColor(Color::White);
}

} // namespace Talvo
