#pragma once
#include "talvoappframework/sound/SoundInstance.h"

#include <cstdint>

class macDirectSoundBuffer;

namespace Talvo {

class DSoundManager;

/// A sound instance on its own duplicate of the loaded sound's buffer.
/// Made only by DSoundManager::GetSoundInstance, deleted only by the manager.
class DSoundInstance : public SoundInstance {
public:
    /// With no source (no device) the instance is silent: Play returns false.
    DSoundInstance(DSoundManager* manager, macDirectSoundBuffer* source);
    ~DSoundInstance() override;
    DSoundInstance(const DSoundInstance&) = delete;
    DSoundInstance& operator=(const DSoundInstance&) = delete;

    void   Release() override;
    void   SetBaseVolume(double volume) override;
    void   SetBasePan(int pan) override;
    void   AdjustPitch(double semitones) override;
    void   SetVolume(double volume) override;
    void   SetPan(int pan) override;
    bool   Play(bool looping, bool autoRelease) override;
    void   Stop() override;
    bool   IsPlaying() override;
    bool   IsReleased() override;
    double GetVolume() override;

    virtual void SetID(int id) { mId = id; }
    virtual int  GetID() { return mId; }

    /// Whether a source was given but no copy of it could be made.
    bool DuplicationFailed() const { return mSourceBuffer != nullptr && mBuffer == nullptr; }
    bool GetAutoRelease() const { return mAutoRelease; }
    void SetAutoRelease(bool autoRelease) { mAutoRelease = autoRelease; }
    macDirectSoundBuffer* GetBuffer() const { return mBuffer; }

private:
    void RehupVolume();
    void RehupPan();

    DSoundManager*        mManager;       // borrowed
    macDirectSoundBuffer* mSourceBuffer;  // borrowed
    macDirectSoundBuffer* mBuffer = nullptr;  // owned, released in the destructor
    bool                  mAutoRelease = false;
    bool                  mHasPlayed = false;
    bool                  mReleased = false;
    int                   mBasePan = 0;
    double                mBaseVolume = 1.0;
    int                   mId = 0;
    int                   mPan = 0;
    double                mVolume = 1.0;
    uint32_t              mBaseFrequency = 44100;
};

} // namespace Talvo
