#pragma once
#include "game/particles/psParticleSystem.h"  // the emitters are held by value

#include <array>
#include <optional>

namespace Talvo {

class Graphics;

/// The dust two of the transitions raise along the ground: two emitters of
/// "Particles\ballsmoke.psi", each fired at and moved along the ground line.
/// Before Load (or without the file) every call does nothing.
class TransitionSmoke {
public:
    static constexpr int   kEmitters = 2;
    static constexpr float kGroundY = 575;

    /// Needs the group "Game" (the smoke image).
    void Load();
    bool IsLoaded() const { return mEmitters[0].has_value(); }

    /// Starts emitter `which` (0 or 1) at x on the ground, dropping what it still had.
    void FireAt(int which, float x);
    void MoveTo(int which, float x);
    /// No more emission; the puffs in the air finish their lives unless `clear`.
    void Stop(bool clear);
    /// Once per logic tick.
    void Tick();
    void Render(Graphics* g);
    /// Something is still emitting or in the air.
    bool IsAlive() const;

private:
    std::array<std::optional<PSys::psParticleSystem>, kEmitters> mEmitters;
};

} // namespace Talvo
