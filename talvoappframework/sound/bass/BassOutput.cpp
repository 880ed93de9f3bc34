/*
 * Keeps one process-wide table of playable channels, hands out integer handles for them and mixes
 * them into 16-bit stereo. A Create call opens a file, Add stores the channel under a new handle,
 * and later calls look the handle up with Find and forward to the channel. The device's thread
 * enters through RenderThunk to Render, which sums the channels into mMix. mLock guards the table,
 * the settings and the channels themselves, so opening files and opening or joining the device
 * happen while it is not held.
 */
#include "talvoappframework/sound/bass/BassOutput.h"

#include "talvoappframework/sound/bass/BassMusic.h"
#include "talvoappframework/sound/bass/BassStream.h"
#include "talvoappframework/sound/bass/bass.h"

#include <algorithm>

namespace Talvo {

BassOutput& BassOutput::Get()
{
    static BassOutput output;
    return output;
}

BassOutput::~BassOutput()
{
    Free();
}

bool BassOutput::Init()
{
    std::unique_ptr<AudioDevice> device;
    {
        std::lock_guard<std::mutex> hold(mLock);
        if (mDevice)
            return true;
    }
    // Opened outside the lock: the output may call Render at once.
    device = OpenAudioOutput(kRate, &BassOutput::RenderThunk, this);
    std::lock_guard<std::mutex> hold(mLock);
    mDevice = std::move(device);
    mStarted = true;
    return true;
}

// Ends with no device and no channels, so old handles stop resolving; the volumes and the next
// handle number carry over to a later Init.
void BassOutput::Free()
{
    std::unique_ptr<AudioDevice> device;
    {
        std::lock_guard<std::mutex> hold(mLock);
        device = std::move(mDevice);
    }
    device.reset();  // joins the output outside the lock the mix takes
    // Cleared after the join, when the device's thread can no longer be mixing these channels.
    std::lock_guard<std::mutex> hold(mLock);
    mChannels.clear();
}

void BassOutput::Start()
{
    std::lock_guard<std::mutex> hold(mLock);
    mStarted = true;
}

// The output goes silent but the device keeps running: Render skips MixInto, so playing channels
// hold their positions until Start.
void BassOutput::Stop()
{
    std::lock_guard<std::mutex> hold(mLock);
    mStarted = false;
}

// Returns 1 for a known option and 0 otherwise. The two volumes are read at the next Render, so
// they also act on channels already playing; 250 is stored as 100.
uint32_t BassOutput::SetConfig(uint32_t option, uint32_t value)
{
    std::lock_guard<std::mutex> hold(mLock);
    switch (option) {
    case BASS_CONFIG_BUFFER:
        mBufferMs = value;  // kept for GetConfig; the mix follows changes per device buffer anyway
        return 1;
    case BASS_CONFIG_GVOL_STREAM:
        mStreamVolume = std::min<uint32_t>(value, 100);
        return 1;
    case BASS_CONFIG_GVOL_MUSIC:
        mMusicVolume = std::min<uint32_t>(value, 100);
        return 1;
    default:
        return 0;
    }
}

uint32_t BassOutput::GetConfig(uint32_t option)
{
    std::lock_guard<std::mutex> hold(mLock);
    switch (option) {
    case BASS_CONFIG_BUFFER:
        return mBufferMs;
    case BASS_CONFIG_GVOL_STREAM:
        return mStreamVolume;
    case BASS_CONFIG_GVOL_MUSIC:
        return mMusicVolume;
    default:
        return 0xFFFFFFFFu;
    }
}

// The caller must hold mLock and keep it while using the result, because Remove or Free may
// destroy the channel once it is released. Find does not lock by itself: mLock is not recursive.
BassChannel* BassOutput::Find(uint32_t handle)
{
    const auto it = mChannels.find(handle);
    return it == mChannels.end() ? nullptr : it->second.get();
}

// Takes ownership. A null channel, which is how a failed Open arrives, gives 0, so the Create
// calls need no check of their own.
uint32_t BassOutput::Add(std::unique_ptr<BassChannel> channel)
{
    if (!channel)
        return 0;
    std::lock_guard<std::mutex> hold(mLock);
    const uint32_t handle = mNextHandle++;
    if (mNextHandle == 0)
        mNextHandle = 1;  // 0 means "no handle"
    mChannels[handle] = std::move(channel);
    return handle;
}

// The kind must match too: a stream's handle given to FreeMusic returns false and leaves the
// stream in place.
bool BassOutput::Remove(uint32_t handle, bool music)
{
    // Locals are destroyed in reverse order, so this must stay declared above the guard for the
    // channel's destructor to run unlocked.
    std::unique_ptr<BassChannel> removed;  // released after the lock
    std::lock_guard<std::mutex> hold(mLock);
    const auto it = mChannels.find(handle);
    if (it == mChannels.end() || it->second->IsMusic() != music)
        return false;
    removed = std::move(it->second);
    mChannels.erase(it);
    return true;
}

uint32_t BassOutput::CreateStream(const std::string& path)
{
    return Add(BassStream::Open(path, kRate));
}

bool BassOutput::FreeStream(uint32_t handle)
{
    return Remove(handle, false);
}

uint32_t BassOutput::CreateMusic(const std::string& path, uint64_t offset, uint64_t length, uint32_t flags)
{
    // Opened outside the lock: reading and checking a module takes a while.
    return Add(BassMusic::Open(path, offset, length, flags, kRate));
}

bool BassOutput::FreeMusic(uint32_t handle)
{
    return Remove(handle, true);
}

bool BassOutput::SetMusicAmplify(uint32_t handle, uint32_t amplify)
{
    std::lock_guard<std::mutex> hold(mLock);
    BassChannel* channel = Find(handle);
    if (channel == nullptr || !channel->IsMusic())
        return false;
    // The cast relies on the IsMusic test above: BassMusic answers true, BassStream false.
    static_cast<BassMusic*>(channel)->SetAmplify(amplify);
    return true;
}

uint32_t BassOutput::GetMusicAmplify(uint32_t handle)
{
    std::lock_guard<std::mutex> hold(mLock);
    BassChannel* channel = Find(handle);
    if (channel == nullptr || !channel->IsMusic())
        return ~0u;
    return static_cast<BassMusic*>(channel)->GetAmplify();
}

bool BassOutput::Play(uint32_t handle, bool restart)
{
    std::lock_guard<std::mutex> hold(mLock);
    BassChannel* channel = Find(handle);
    if (channel == nullptr)
        return false;
    channel->Play(restart);
    return true;
}

bool BassOutput::StopChannel(uint32_t handle)
{
    std::lock_guard<std::mutex> hold(mLock);
    BassChannel* channel = Find(handle);
    if (channel == nullptr)
        return false;
    channel->Stop();
    return true;
}

// Succeeds for a playing channel alone; a stopped or already paused one returns false.
bool BassOutput::Pause(uint32_t handle)
{
    std::lock_guard<std::mutex> hold(mLock);
    BassChannel* channel = Find(handle);
    if (channel == nullptr || channel->GetState() != BassChannel::State::Playing)
        return false;
    channel->Pause();
    return true;
}

bool BassOutput::SetAttributes(uint32_t handle, int32_t frequency, int32_t volume, int32_t pan)
{
    std::lock_guard<std::mutex> hold(mLock);
    BassChannel* channel = Find(handle);
    if (channel == nullptr)
        return false;
    channel->SetAttributes(frequency, volume, pan);
    return true;
}

bool BassOutput::GetAttributes(uint32_t handle, uint32_t* frequency, uint32_t* volume, int32_t* pan)
{
    std::lock_guard<std::mutex> hold(mLock);
    BassChannel* channel = Find(handle);
    if (channel == nullptr)
        return false;
    channel->GetAttributes(frequency, volume, pan);
    return true;
}

// The unit depends on the channel: bytes of decoded samples for a stream, order and row for a
// module. A negative value is refused before the cast, which would turn -1 into 2^64 - 1.
bool BassOutput::SetPosition(uint32_t handle, int64_t position)
{
    std::lock_guard<std::mutex> hold(mLock);
    BassChannel* channel = Find(handle);
    if (channel == nullptr || position < 0)
        return false;
    return channel->SetPosition(static_cast<uint64_t>(position));
}

uint64_t BassOutput::GetPosition(uint32_t handle)
{
    std::lock_guard<std::mutex> hold(mLock);
    BassChannel* channel = Find(handle);
    return channel == nullptr ? ~0ull : channel->GetPosition();
}

uint64_t BassOutput::GetLength(uint32_t handle)
{
    std::lock_guard<std::mutex> hold(mLock);
    BassChannel* channel = Find(handle);
    return channel == nullptr ? ~0ull : channel->GetLength();
}

bool BassOutput::SetFlags(uint32_t handle, uint32_t flags)
{
    std::lock_guard<std::mutex> hold(mLock);
    BassChannel* channel = Find(handle);
    if (channel == nullptr)
        return false;
    channel->SetFlags(flags);
    return true;
}

// An unknown or freed handle reads as stopped, not as an error.
uint32_t BassOutput::IsActive(uint32_t handle)
{
    std::lock_guard<std::mutex> hold(mLock);
    BassChannel* channel = Find(handle);
    if (channel == nullptr)
        return BASS_ACTIVE_STOPPED;
    switch (channel->GetState()) {
    case BassChannel::State::Playing:
        return BASS_ACTIVE_PLAYING;
    case BassChannel::State::Paused:
        return BASS_ACTIVE_PAUSED;
    default:
        return BASS_ACTIVE_STOPPED;
    }
}

void BassOutput::RenderThunk(void* self, int16_t* stereo, int frames)
{
    static_cast<BassOutput*>(self)->Render(stereo, frames);
}

void BassOutput::Render(int16_t* stereo, int frames)
{
    std::lock_guard<std::mutex> hold(mLock);
    // Zeroed at each call because MixInto adds to what is there. With mStarted false the zeros go
    // out as silence.
    mMix.assign(static_cast<size_t>(frames) * 2, 0);
    if (mStarted)
        for (auto& [handle, channel] : mChannels)
            channel->MixInto(mMix.data(), frames,
                             static_cast<int>(channel->IsMusic() ? mMusicVolume : mStreamVolume));
    // The sum is 32 bits wide so that loud channels can add up before the cut: 30000 + 10000 gives
    // 40000 and is written as 32767, where a plain cast would wrap to a negative sample.
    for (size_t i = 0; i < mMix.size(); ++i)
        stereo[i] = static_cast<int16_t>(std::clamp<int32_t>(mMix[i], -32768, 32767));
}

} // namespace Talvo
