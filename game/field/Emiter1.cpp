/*
 * Turns elapsed time into sparkles strewn along the path the source has just covered. SetPos
 * should come before UpdateF in each frame, since it sets the segment that UpdateF fills. New
 * particles go into the borrowed list and are never deleted here, so freeing them falls to the
 * list's user.
 */
#include "game/field/Emiter1.h"

#include "game/field/Particle.h"
#include "game/res/Res.h"
#include "talvoappframework/graphics/Image.h"

#include <cmath>
#include <cstdlib>

namespace Talvo {

namespace {

// The divisor is 2 to the power 31, so where RAND_MAX is one less than that the result runs from 0
// to just under 1.
double RandFraction()
{
    return static_cast<double>(rand()) / 2147483648.0;
}

} // namespace

Emiter1::Emiter1(float rate, float scale, float scaleVar, float spread, std::vector<Particle*>* list)
    : mParticles(list), mRate(rate), mScale(scale), mScaleVar(scaleVar), mSpread(spread)
{
}

void Emiter1::SetPos(float x, float y)
{
    mPrevPos = mPos;
    mPos = TPoint<double>(x, y);
    // The first position has no predecessor; without this the first trail would start at the
    // origin.
    if (mFirstPos) {
        mFirstPos = false;
        mPrevPos = mPos;
    }
}

void Emiter1::UpdateF(float dt)
{
    mAccum += 0.01f * dt;
    // Time too short for a whole particle stays in mAccum. At rate 60, one tick gives 0.6 and
    // emits nothing, the next gives 1.2 and emits one.
    const int n = static_cast<int>(mAccum * mRate);
    mAccum -= mRate * static_cast<float>(n);
    if (mAccum < 0)
        mAccum = 0;
    if (mParticles == nullptr)
        return;
    const double c = std::cos(mAngle);
    const double s = std::sin(mAngle);
    for (int i = 0; i < n; ++i) {
        const double o = 2 * mSpread * RandFraction() - mSpread;
        // A random point on the segment, so that a fast source leaves no clumps, shifted by up to
        // mSpread along mAngle.
        const double px = c * o + mPrevPos.mX + RandFraction() * (mPos.mX - mPrevPos.mX);
        const double py = s * o + mPrevPos.mY + RandFraction() * (mPos.mY - mPrevPos.mY);
        const double sc = mScale + 2 * mScaleVar * RandFraction() - mScaleVar;
        auto* core = new Particle(static_cast<float>(px), static_cast<float>(py), 0, 0, 2, 135,
                                  static_cast<float>(sc), 0);  // IMAGE_PARTICLE_STARDUST_CORE
        // A fraction in 0..1 gives a life of 5 to 14; the larger star below gets 8 to 17.
        core->mLife = static_cast<int>(RandFraction() * 10 + 15 - 10);
        core->mUpperLayer = mUpperLayer;
        mParticles->push_back(core);
        if (RandFraction() > 0.6) {
            auto* star = new Stardust(static_cast<float>(px), static_cast<float>(py), 0, 0, 1, 134,
                                      static_cast<float>(0.2 + sc), 0);  // IMAGE_PARTICLE_STARDUST
            star->mLife = static_cast<int>(RandFraction() * 10 + 18 - 10);
            star->mUpperLayer = mUpperLayer;
            const int columns = IMAGE_PARTICLE_STARDUST != nullptr && IMAGE_PARTICLE_STARDUST->mNumCols > 0
                                    ? IMAGE_PARTICLE_STARDUST->mNumCols
                                    : 1;
            // The fallback to one column avoids a modulo by zero when the image is missing.
            star->mCel = rand() % columns;
            mParticles->push_back(star);
        }
    }
}

} // namespace Talvo
