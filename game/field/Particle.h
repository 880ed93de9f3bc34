#pragma once
#include "talvoappframework/core/Color.h"  // mTint is held by value
#include "talvoappframework/core/TPoint.h"
#include "talvoappframework/core/Transform.h"

namespace Talvo {

class Graphics;
class Image;

/// A sprite particle of the play field and a few screens: moves, spins,
/// fades and is deleted by its owner once it has aged out. Time is in logic
/// ticks, positions in play-field pixels. The kinds below differ mostly in
/// how they draw; every kind lives in this one pair of files for that reason.
class Particle {
public:
    /// x, y, x velocity, y velocity (pixels per tick), ticks per step, image
    /// resource id, scale, angle (radians when drawn).
    Particle(float x, float y, float velX, float velY, float stepInterval, int imageId, float scale, float angle);
    virtual ~Particle() = default;
    Particle(const Particle&) = default;
    Particle& operator=(const Particle&) = default;

    /// The owner has chosen the draw mode already.
    virtual void DrawParticle(Graphics* g);
    /// The tint of a stone colour (image id 58..63), a plain rock (-1), 0, or white.
    virtual void SetColor(int id);
    virtual void UpdateParticle(float dt);

    /// mLife, at least 1, for the fades: particles made outside the emitters
    /// may not have set it.
    int FadeLife() const { return mLife > 0 ? mLife : 1; }

    bool   mUpperLayer = false;  // path particles: drawn in the upper path pass
    float  mPosX = 0;
    float  mPosY = 0;
    float  mVelX = 0;
    float  mVelY = 0;
    int    mAge = 0;             // steps lived; negative: immortal
    float  mStepTimer = 0;
    float  mStepInterval = 0;
    Image* mImage = nullptr;     // borrowed from the resource table
    bool   mAdditive = false;
    float  mScale = 1;
    float  mSpin = 0;            // per tick, applied only when positive
    float  mGravity = 0;
    int    mLife = 0;            // the owner deletes the particle at this age
    int    mImageId = 0;
    float  mAngle = 0;
    int    mCel = 0;
    Color  mTint;
};

class StrikeFlash : public Particle {
public:
    StrikeFlash(float x, float y, float velX, float velY, float stepInterval, int imageId, float scale, float angle);
};

class RingFire : public Particle {
public:
    using Particle::Particle;
    void DrawParticle(Graphics* g) override;
};

/// The crushed pusher stone: wanders, and in two of three cases loops once.
class PusherP : public Particle {
public:
    PusherP(float x, float y, float velX, float velY, float stepInterval, int imageId, float scale, float angle);
    void DrawParticle(Graphics* g) override;
    void UpdateParticle(float dt) override;

    float mWanderTimer = 0;
    int   mTurnMode = 0;     // 0 wander, 1 loop turning up, 2 loop turning down
    int   mWanderCount = 0;
    float mTurned = 0;
};

class FireBallSpark : public Particle {
public:
    using Particle::Particle;
    void DrawParticle(Graphics* g) override;
};

class Smoke : public Particle {
public:
    using Particle::Particle;
    void DrawParticle(Graphics* g) override;
};

class MeteorSmoke : public Particle {
public:
    using Particle::Particle;
    void DrawParticle(Graphics* g) override;
};

class StardustCore : public Particle {
public:
    using Particle::Particle;
    void DrawParticle(Graphics* g) override;

    bool mUseTint = false;
};

class SpearDust : public Particle {
public:
    using Particle::Particle;
    void DrawParticle(Graphics* g) override;
};

class Flash : public Particle {
public:
    Flash(float x, float y, float velX, float velY, float stepInterval, int imageId, float scale, float angle);
    void DrawParticle(Graphics* g) override;
};

class Glare : public Particle {
public:
    using Particle::Particle;
    void DrawParticle(Graphics* g) override;
};

class Stardust : public Particle {
public:
    using Particle::Particle;
    void DrawParticle(Graphics* g) override;
};

class Rock : public Particle {
public:
    Rock(float x, float y, float velX, float velY, float stepInterval, int imageId, float scale, float angle);
    void DrawParticle(Graphics* g) override;
};

class CloudColor : public Particle {
public:
    using Particle::Particle;
    void DrawParticle(Graphics* g) override;
};

/// A bolt from the top of the field down to its position; it does not move.
class Lightning : public Particle {
public:
    using Particle::Particle;
    void DrawParticle(Graphics* g) override;
    void UpdateParticle(float dt) override;
};

/// Breath drawn into the skull's mouth: flies towards its target, speeding
/// up, shrinking and fading; deleted once its fade runs out.
class WziewParticle : public Particle {
public:
    WziewParticle(float x, float y, TPoint<double> target);
    void DrawParticle(Graphics* g) override;
    void UpdateParticle(float dt) override;

    TPoint<double> mTarget;
    float          mFadeStart = 0;
    float          mFade = 0;
    float          mSpeed = 0;
    float          mAccel = 0;
    // The end scale is kept in mGravity, which this kind never applies.
};

/// The work transform of every matrix-drawn particle; each draw resets it.
/// Main thread only.
extern Transform m_gTrnas;

} // namespace Talvo
