/*
 * Plays one voice of a loaded sound on its own duplicate buffer, so that several voices of one
 * sound can overlap. Base and own settings are stored apart, and a change to either pushes the
 * combined value to the buffer. Control ends in IsReleased: the manager polls it, and a finished
 * auto-release voice marks itself released there, after which the manager may delete it.
 */
#include "talvoappframework/sound/DSoundInstance.h"

#include "talvoappframework/sound/DSoundManager.h"
#include "talvoappframework/sound/MACDIRECTSOUND.h"
#include "talvoappframework/sound/macDirectSoundBuffer.h"

#include <algorithm>
#include <cmath>

namespace Talvo {

DSoundInstance::DSoundInstance(DSoundManager* manager, macDirectSoundBuffer* source)
    : mManager(manager)
    , mSourceBuffer(source)
{
    if (mSourceBuffer != nullptr && mManager->GetDevice() != nullptr) {
        macDirectSoundBuffer* copy = nullptr;
        if (mManager->GetDevice()->DuplicateSoundBuffer(mSourceBuffer, &copy) == DS_OK) {
            mBuffer = copy;
            mBuffer->GetFrequency(&mBaseFrequency);
        } else if (copy != nullptr) {
            copy->Release();  // the manager hands out no instance then
        }
    }
    RehupVolume();
}

DSoundInstance::~DSoundInstance()
{
    if (mBuffer != nullptr)
        mBuffer->Release();
}

void DSoundInstance::RehupVolume()
{
    if (mBuffer != nullptr)
        mBuffer->SetVolume(DSoundManager::VolumeToDB(mManager->GetEffectsVolume() * (mBaseVolume * mVolume)));
}

void DSoundInstance::RehupPan()
{
    if (mBuffer != nullptr)
        mBuffer->SetPan(mBasePan + mPan);
}

void DSoundInstance::Release()
{
    Stop();
    mReleased = true;
}

void DSoundInstance::SetBaseVolume(double volume)
{
    mBaseVolume = volume;
    RehupVolume();
}

void DSoundInstance::SetBasePan(int pan)
{
    mBasePan = pan;
    RehupPan();
}

void DSoundInstance::AdjustPitch(double semitones)
{
    if (mBuffer == nullptr)
        return;
    // Twelve steps double the rate: from 44100, +12 gives about 88200, while +24 gives about
    // 176400 and is clamped to 100000. It starts from mBaseFrequency, so repeated calls do not add
    // up.
    double frequency = mBaseFrequency * std::pow(1.0594630943592953, semitones);
    frequency = std::clamp(frequency, 100.0, 100000.0);
    mBuffer->SetFrequency(static_cast<uint32_t>(frequency));
}

void DSoundInstance::SetVolume(double volume)
{
    mVolume = volume;
    RehupVolume();
}

void DSoundInstance::SetPan(int pan)
{
    mPan = pan;
    RehupPan();
}

bool DSoundInstance::Play(bool looping, bool autoRelease)
{
    // Stop clears mAutoRelease, so the flag has to be stored after this call.
    Stop();
    mHasPlayed = true;
    mAutoRelease = autoRelease;
    if (mBuffer == nullptr)
        return false;
    return mBuffer->Play(0, 0, looping ? DSBPLAY_LOOPING : 0) == DS_OK;
}

void DSoundInstance::Stop()
{
    if (mBuffer != nullptr) {
        mBuffer->Stop();
        mBuffer->SetCurrentPosition(0);
        mAutoRelease = false;
    }
}

bool DSoundInstance::IsPlaying()
{
    if (!mHasPlayed || mBuffer == nullptr)
        return false;
    uint32_t status = 0;
    mBuffer->GetStatus(&status);
    return (status & DSBSTATUS_PLAYING) != 0;
}

bool DSoundInstance::IsReleased()
{
    // A voice not yet played is left alone, as it may still be waiting for its Play call.
    if (!mReleased && mAutoRelease && mHasPlayed && !IsPlaying())
        Release();
    return mReleased;
}

double DSoundInstance::GetVolume()
{
    return mVolume;
}

} // namespace Talvo
