#pragma once
#include "talvoappframework/core/TPoint.h"

#include <vector>

namespace Talvo {

class Particle;

/// A small moving source that leaves a trail of sparkles in a particle list
/// (the play field's path particles) while it is moved each frame.
class Emiter1 {
public:
    /// `rate` particles per second of scale `scale` ± `scaleVar`, scattered
    /// ± `spread` along the direction; `list` is borrowed.
    Emiter1(float rate, float scale, float scaleVar, float spread, std::vector<Particle*>* list);

    void SetPos(float x, float y);
    void SetAngle(float angle) { mAngle = angle; }
    /// Emits along the segment from the previous to the current position;
    /// dt in ticks. Any emission drops the unspent remainder.
    void UpdateF(float dt);

    bool                    mUpperLayer = false;  // copied into every particle made
    std::vector<Particle*>* mParticles;
    TPoint<double>          mPos;
    TPoint<double>          mPrevPos;
    float                   mAccum = 0;  // seconds
    float                   mRate;
    float                   mScale;
    float                   mScaleVar;
    float                   mAngle = 0;
    float                   mSpread;
    bool                    mFirstPos = true;
};

} // namespace Talvo
