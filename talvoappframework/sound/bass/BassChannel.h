#pragma once
#include <cstdint>

namespace Talvo {

/// What the channel calls reach: an OGG stream or a module music. Not locked
/// itself: BassOutput calls it under its one lock.
class BassChannel {
public:
    enum class State { Stopped, Playing, Paused };

    virtual ~BassChannel() = default;

    /// Module musics answer to the music calls and the global music volume;
    /// streams to the stream calls and the global stream volume.
    virtual bool  IsMusic() const = 0;
    State         GetState() const { return mState; }
    /// A channel that has played to its end starts again from its beginning.
    virtual void  Play(bool restart) = 0;
    void          Stop() { mState = State::Stopped; }
    void          Pause()
    {
        if (mState == State::Playing)
            mState = State::Paused;
    }
    /// The library's play flags (loop, volume ramping).
    virtual void  SetFlags(uint32_t flags) = 0;
    /// Volume 0..100 and pan -100..100; -1 and -101 keep a value.
    virtual void  SetAttributes(int32_t frequency, int32_t volume, int32_t pan) = 0;
    virtual void  GetAttributes(uint32_t* frequency, uint32_t* volume, int32_t* pan) const = 0;
    /// False for a position past the end; the units are the channel kind's.
    virtual bool     SetPosition(uint64_t position) = 0;
    virtual uint64_t GetPosition() const = 0;
    virtual uint64_t GetLength() const = 0;

    /// Adds `frames` output frames into `mix` (interleaved stereo), scaled by
    /// the channel's volume and the global one (0..100).
    virtual void MixInto(int32_t* mix, int frames, int globalVolume) = 0;

protected:
    State mState = State::Stopped;
};

} // namespace Talvo
