#pragma once
#include "game/particles/psParticle.h"  // held by value
#include "game/particles/psVector.h"
#include "talvoappframework/core/TPoint.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Talvo {
class Graphics;
class Image;
} // namespace Talvo

namespace PSys {

/// An emitter of up to 500 textured particles described by a particle file
/// (".psi"): a 128-byte record and, optionally, tagged blocks after it. It
/// steps at a fixed rate and draws through the framework's drawing context,
/// optionally clipped to a polygon. Main thread only.
class psParticleSystem {
public:
    static constexpr int kMaxParticles = 500;
    static constexpr int kRecordSize = 128;

    /// Reads `fileName` through p_fopen. A file that does not open leaves an
    /// emitter without image that never draws and never emits. `image` is
    /// borrowed; `updatesPerSecond` 0 steps with every Update's time.
    psParticleSystem(const char* fileName, Talvo::Image* image, float updatesPerSecond, bool readExtension);
    psParticleSystem(const psParticleSystem&) = default;
    psParticleSystem& operator=(const psParticleSystem&) = default;
    ~psParticleSystem() = default;

    /// The record and (when `readExtension`) the tags from bytes, as the
    /// constructor reads a file; fields not present stay as they were.
    void ReadFrom(const uint8_t* data, size_t size, bool readExtension);

    void FireAt(float x, float y);
    void Fire();
    /// No more emission; with `killParticles` the live particles vanish too.
    void Stop(bool killParticles);
    void MoveTo(float x, float y, bool moveParticles);
    /// Advances by `seconds`: at most one fixed step per call.
    void Update(float seconds);
    void Render(Talvo::Graphics* g);

    int   GetParticlesAlive() const { return particlesAlive; }
    float GetAge() const { return age; }

    psParticleSystemInfo              info;
    std::vector<Talvo::TPoint<int>>   clipPolygon;  // pixels; 3 points or more clip the draw
    std::vector<Talvo::TPoint<int>>   pathPoints;   // kept and copied, nothing plays them
    bool                              additive = false;
    std::string                       name;         // the file's name tag is skipped; stays empty
    int                               pathMode = 0;
    float                             pathTime = 0;
    float                             updateSpeed = 0;    // seconds per step, 0 for a variable rate
    float                             updateResidue = 0;  // seconds
    float                             age = -2;           // seconds since Fire; -1 endless, -2 stopped
    float                             emissionResidue = 0;
    psVector                          prevLocation;
    psVector                          location;
    int                               particlesAlive = 0;
    psParticle                        particles[kMaxParticles];

private:
    void Step(float dt);
    bool InsideClip(int x, int y) const;
};

} // namespace PSys
