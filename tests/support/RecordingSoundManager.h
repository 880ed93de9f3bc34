#pragma once
#include "talvoappframework/sound/DSoundInstance.h"  // base class
#include "talvoappframework/sound/DSoundManager.h"   // base class

#include <memory>
#include <string>
#include <vector>

namespace TalvoTest {

/// A silent sound instance that records what the game does with it.
class RecordingSoundInstance : public Talvo::DSoundInstance {
public:
    RecordingSoundInstance(Talvo::DSoundManager* manager, unsigned int soundId);

    void   Release() override { mReleased = true; }
    void   SetBaseVolume(double volume) override { mBaseVolume = volume; }
    void   SetBasePan(int pan) override { mBasePan = pan; }
    void   AdjustPitch(double semitones) override { mPitch = semitones; }
    void   SetVolume(double volume) override { mVolume = volume; }
    void   SetPan(int pan) override { mPan = pan; }
    bool   Play(bool looping, bool autoRelease) override;
    void   Stop() override { mPlaying = false; }
    bool   IsPlaying() override { return mPlaying; }
    bool   IsReleased() override { return mReleased; }
    double GetVolume() override { return mVolume; }
    void   SetID(int tag) override { mTag = tag; }
    int    GetID() override { return mTag; }

    unsigned int mSoundId;
    int    mTag = 0;
    int    mPan = 0;
    int    mBasePan = 0;
    double mVolume = 1.0;
    double mBaseVolume = 1.0;
    double mPitch = 0;
    bool   mPlaying = false;
    bool   mLooping = false;
    bool   mAutoRelease = false;
    int    mPlays = 0;
    bool   mReleased = false;
};

/// A sound manager without a device that hands out recording instances and
/// keeps every one it handed out until it goes, so a test can read them
/// after the game let go of them.
class RecordingSoundManager : public Talvo::DSoundManager {
public:
    RecordingSoundManager();
    ~RecordingSoundManager() override;

    Talvo::SoundInstance* GetSoundInstance(unsigned int id) override;
    /// Stops and releases the first live instance tagged `tag`, as the real
    /// manager does, and records the call.
    void StopSound(int tag) override;
    /// The first live instance tagged `tag`, as the real manager's channels.
    Talvo::SoundInstance* GetTaggedInstance(int tag) override;

    /// Instances handed out, in order.
    std::vector<std::unique_ptr<RecordingSoundInstance>> mInstances;
    /// Tags passed to StopSound, in order.
    std::vector<int> mStopped;
    /// When set, GetSoundInstance gives null (no free channel).
    bool mRefuse = false;
    /// Instances of sound id `id`, in order.
    std::vector<RecordingSoundInstance*> InstancesOf(unsigned int id) const;
    /// Instances tagged `tag`, in order.
    std::vector<RecordingSoundInstance*> Tagged(int tag) const;
};

} // namespace TalvoTest
