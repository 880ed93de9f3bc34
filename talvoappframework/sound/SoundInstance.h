#pragma once

namespace Talvo {

/// One playing (or played) copy of a loaded sound. Volumes are linear
/// (1.0 full), pans -10000 left .. 10000 right, pitch in semitones.
/// Instances belong to the sound manager: hold one only until it is released.
class SoundInstance {
public:
    virtual ~SoundInstance() = default;
    virtual void   Release() = 0;
    virtual void   SetBaseVolume(double volume) = 0;
    virtual void   SetBasePan(int pan) = 0;
    virtual void   AdjustPitch(double semitones) = 0;
    virtual void   SetVolume(double volume) = 0;
    virtual void   SetPan(int pan) = 0;
    virtual bool   Play(bool looping, bool autoRelease) = 0;
    virtual void   Stop() = 0;
    virtual bool   IsPlaying() = 0;
    virtual bool   IsReleased() = 0;
    virtual double GetVolume() = 0;
};

} // namespace Talvo
