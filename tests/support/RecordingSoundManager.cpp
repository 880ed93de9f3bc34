/*
 * Hands out sound instances that only note what was done to them. Release just sets a flag, so the
 * lookups for live instances skip released ones, while InstancesOf and Tagged still return them.
 */
#include "tests/support/RecordingSoundManager.h"

namespace TalvoTest {

RecordingSoundInstance::RecordingSoundInstance(Talvo::DSoundManager* manager, unsigned int soundId)
    : Talvo::DSoundInstance(manager, nullptr), mSoundId(soundId)
{
}

bool RecordingSoundInstance::Play(bool looping, bool autoRelease)
{
    mPlaying = true;
    mLooping = looping;
    mAutoRelease = autoRelease;
    ++mPlays;
    return true;
}

RecordingSoundManager::RecordingSoundManager() : Talvo::DSoundManager(nullptr, false) {}

RecordingSoundManager::~RecordingSoundManager() = default;

// The manager owns the instance, so callers must not delete it. Its address stays valid as
// mInstances grows, since the vector moves only the unique_ptrs.
Talvo::SoundInstance* RecordingSoundManager::GetSoundInstance(unsigned int id)
{
    if (mRefuse || id >= kMaxSounds)
        return nullptr;
    mInstances.push_back(std::make_unique<RecordingSoundInstance>(this, id));
    return mInstances.back().get();
}

// The tag is noted even if nothing matches. With two live instances tagged 5, the first call ends
// the first one and a second call ends the other. Instances start with tag 0, so 0 matches
// untagged ones.
void RecordingSoundManager::StopSound(int tag)
{
    mStopped.push_back(tag);
    for (auto& instance : mInstances)
        if (!instance->mReleased && instance->mTag == tag) {
            instance->Stop();
            instance->Release();
            return;
        }
}

Talvo::SoundInstance* RecordingSoundManager::GetTaggedInstance(int tag)
{
    for (auto& instance : mInstances)
        if (!instance->mReleased && instance->mTag == tag)
            return instance.get();
    return nullptr;
}

std::vector<RecordingSoundInstance*> RecordingSoundManager::InstancesOf(unsigned int id) const
{
    std::vector<RecordingSoundInstance*> found;
    for (const auto& instance : mInstances)
        if (instance->mSoundId == id)
            found.push_back(instance.get());
    return found;
}

std::vector<RecordingSoundInstance*> RecordingSoundManager::Tagged(int tag) const
{
    std::vector<RecordingSoundInstance*> found;
    for (const auto& instance : mInstances)
        if (instance->mTag == tag)
            found.push_back(instance.get());
    return found;
}

} // namespace TalvoTest
