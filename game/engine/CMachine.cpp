/*
 * Animates and draws a machine that walks along a rope, crouches while firing and carries a head
 * with a glowing sun. UpdateF advances all timers and frame counters, and the draw methods only
 * read them. The flags mFiring, mHolding and mBallSeated tie the parts together: the end of a
 * crouch seats the ball, which lets DrawHead show the closed head. Body and head share
 * mCrouchFrame, so they crouch in step.
 */
#include "game/engine/CMachine.h"

#include "game/res/Res.h"
#include "talvoappframework/core/Transform.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"

#include <algorithm>
#include <cstdlib>

namespace Talvo {

namespace {

constexpr int kCrouchBody = 199;  // IMAGE_DINO_MACHINE_CROUCH0..7
constexpr int kWalkBody = 207;    // IMAGE_DINO_MACHINE_MOVE0..13
constexpr int kCrouchHead = 191;  // IMAGE_DINO_HEAD_CROUCH0..7
constexpr int kSun = 147;         // IMAGE_DINO_SUN0..8

float RandFraction()
{
    return static_cast<float>(rand() / 2147483648.0);
}

void DrawAt(Graphics* g, Image* image, float x, float y)
{
    if (image != nullptr)
        g->DrawImageF(image, x, y);
}

} // namespace

CMachine::CMachine(float x, float y) : TObject()
{
    mPosX = x;
    mPosY = y;
    EnableMove();
    // Matches the nine sun frames that UpdateF cycles through. mAnimSpeed is the time per frame
    // for both the sun and the walk.
    mFrameCount = 9;
    mAnimSpeed = 4;
}

void CMachine::UpdateF(float dt)
{
    mFrameTimer += dt;
    if (mFrameTimer >= mAnimSpeed) {
        // The timer restarts at zero instead of keeping the surplus, so one call advances by one
        // frame at most, however large dt is.
        mFrameTimer = 0;
        if (++mFrame >= 9)
            mFrame = 0;
    }

    if (mFiring) {
        mCrouchTimer += dt;
        if (mCrouchTimer >= 4) {
            mCrouchTimer = 0;
            // Eight frames of at least 4 time units each; after the last one, firing ends and the
            // ball counts as seated.
            if (++mCrouchFrame > 7) {
                mCrouchFrame = 0;
                mFiring = false;
                mBallSeated = true;
            }
        }
    }

    if (mMoving) {
        mWalkTimer += dt;
        if (mWalkTimer >= mAnimSpeed) {
            mWalkTimer = 0;
            if (mMovingLeft) {
                if (++mWalkFrameLeft > 7) {
                    mWalkFrameLeft = 0;
                    mFiring = false;
                }
                // Copies the count over, so a change of direction starts from it.
                mWalkFrameRight = mWalkFrameLeft;
            } else {
                if (--mWalkFrameRight < 0) {
                    mWalkFrameRight = 13;
                    mFiring = false;
                }
                mWalkFrameLeft = mWalkFrameRight;
            }
        }
    }

    for (Flash& flash : mFlashes) {
        flash.mTimer -= dt;
        if (flash.mTimer <= 0) {
            // A new life lasts 15 to 34 units. The flash gains 1/10 per unit, then loses 1/20 per
            // unit once under 9 remain: a life of 20 reaches full alpha and has faded to about
            // 0.55 when it restarts at 0.
            flash.mTimer = static_cast<float>(rand() % 20 + 15);
            flash.mSpin = (RandFraction() * 2 - 1) * 2;
            flash.mAngle = RandFraction() * 6.29f - 3.14f;
            flash.mAlpha = 0;
        }
        if (flash.mTimer < 9)
            flash.mAlpha = std::max(0.0f, flash.mAlpha - dt / 20);
        else if (flash.mAlpha < 1)
            flash.mAlpha = std::min(1.0f, flash.mAlpha + dt / 10);
        flash.mAngle += flash.mSpin * dt * 0.01f;
    }
}

void CMachine::DrawMachine(Graphics* g)
{
    const float x = mPosX;
    const float y = mPosY;
    DrawAt(g, IMAGE_DINO_SHADOW, x + 15, y + 15);
    // The play field writes these frames too: one out of range must not
    // pick a neighbouring resource.
    const int body = mFiring ? kCrouchBody + std::clamp(mCrouchFrame, 0, 7)
                             : kWalkBody + std::clamp(mMovingLeft ? mWalkFrameLeft : mWalkFrameRight, 0, 13);
    DrawAt(g, GetImageById(body), x, y);

    Image* rope = IMAGE_DINO_ROPE;
    // The width is a divisor below, so an empty image must not get through.
    if (rope == nullptr || rope->mWidth <= 0)
        return;
    const float w = static_cast<float>(rope->mWidth);
    // Tiles to the right edge at 800: with x 200 and w 100 the limit is 5.87, so six pieces start
    // at 313 to 813.
    for (int i = 0; i < 1 + (800 - x - 113) / w; ++i)
        DrawAt(g, rope, x + 113 + static_cast<float>(i) * w, y + 46);
    // Tiles leftwards past 0: the same numbers give pieces at 100, 0 and -100.
    for (int i = 1; i < 2 + x / w; ++i)
        DrawAt(g, rope, x - static_cast<float>(i) * w, y + 46);
}

void CMachine::DrawHead(Graphics* g)
{
    // Firing outranks a seated ball. The open head covers the rest: nothing held, or held but not
    // yet seated.
    if (mHolding && mFiring) {
        DrawAt(g, GetImageById(kCrouchHead + std::clamp(mCrouchFrame, 0, 7)), mPosX, mPosY);
    } else if (mHolding && mBallSeated) {
        DrawAt(g, IMAGE_DINO_HEAD_CLOSE, mPosX, mPosY);
        DrawHeadSun(g, false);
    } else {
        DrawAt(g, IMAGE_DINO_HEAD_OPEN, mPosX, mPosY);
    }
}

void CMachine::DrawHeadSun(Graphics* g, bool withFlashes)
{
    Image* sun = GetImageById(kSun + std::clamp(mFrame, 0, 8));
    if (sun != nullptr) {
        DrawAt(g, sun, mPosX - 14.5f, mPosY + 3);
        // Draws the sun a second time at half alpha in mode 1, then restores mode and colour, as
        // later drawing uses the same Graphics.
        g->SetDrawMode(1);
        g->SetColor(Color(255, 255, 255, 128));
        DrawAt(g, sun, mPosX - 14.5f, mPosY + 3);
        g->SetDrawMode(0);
        g->SetColor(Color(255, 255, 255, 255));
    }
    if (!withFlashes || IMAGE_POWERUP_STRIKE_FLASH == nullptr)
        return;
    g->SetDrawMode(1);
    for (const Flash& flash : mFlashes) {
        Transform transform;
        transform.Scale(1.5f, 1.5f);
        transform.RotateRad(flash.mAngle);
        g->SetColor(Color(255, 255, 255, static_cast<int>(255 * flash.mAlpha)));
        g->DrawImageTransform(IMAGE_POWERUP_STRIKE_FLASH, transform, mPosX + 58, mPosY + 25);
    }
    g->SetColor(Color(255, 255, 255, 255));
    g->SetDrawMode(0);
}

} // namespace Talvo
