/*
 * Drives a fixed pair of smoke emitters for the screen transitions. Load fills the optional slots
 * and the other calls pass over an empty one, so a transition takes the same steps with or without
 * smoke. Its owner calls Tick on each logic step and can ask IsAlive whether there is still
 * something to redraw.
 */
#include "game/screens/TransitionSmoke.h"

#include "game/res/Res.h"

namespace Talvo {

namespace {

constexpr float kUpdatesPerSecond = 30;
constexpr float kSecondsPerTick = 0.01f;
constexpr float kStopped = -2;

} // namespace

void TransitionSmoke::Load()
{
    for (auto& emitter : mEmitters)
        emitter.emplace("Particles\\ballsmoke.psi", IMAGE_PARTICLE_SMOKE2, kUpdatesPerSecond, true);
}

void TransitionSmoke::FireAt(int which, float x)
{
    if (which < 0 || which >= kEmitters || !mEmitters[which])
        return;
    mEmitters[which]->Stop(true);
    mEmitters[which]->FireAt(x, kGroundY);
}

void TransitionSmoke::MoveTo(int which, float x)
{
    if (which >= 0 && which < kEmitters && mEmitters[which])
        mEmitters[which]->MoveTo(x, kGroundY, false);
}

void TransitionSmoke::Stop(bool clear)
{
    for (auto& emitter : mEmitters)
        if (emitter)
            emitter->Stop(clear);
}

void TransitionSmoke::Tick()
{
    for (auto& emitter : mEmitters)
        if (emitter)
            emitter->Update(kSecondsPerTick);
}

void TransitionSmoke::Render(Graphics* g)
{
    for (auto& emitter : mEmitters)
        if (emitter)
            emitter->Render(g);
}

bool TransitionSmoke::IsAlive() const
{
    // A stopped emitter can still have puffs in the air, so its age alone does not settle the
    // question.
    for (const auto& emitter : mEmitters)
        if (emitter && (emitter->GetAge() != kStopped || emitter->GetParticlesAlive() > 0))
            return true;
    return false;
}

} // namespace Talvo
