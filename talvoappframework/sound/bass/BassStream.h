#pragma once
#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Talvo {

/// One OGG stream, decoded while it plays and resampled to the output rate.
/// Not locked itself: BassOutput calls it under its one lock.
class BassStream {
public:
    enum class State { Stopped, Playing, Paused };

    /// Null when the file is not an OGG Vorbis file of one or two channels.
    static std::unique_ptr<BassStream> Open(const std::string& path, int outputRate);
    ~BassStream();
    BassStream(const BassStream&) = delete;
    BassStream& operator=(const BassStream&) = delete;

    State GetState() const { return mState; }
    void  Play(bool restart);
    void  Stop() { mState = State::Stopped; }
    void  Pause();
    void  SetLooping(bool looping) { mLooping = looping; }
    /// 0..100, or -1 to keep.
    void  SetAttributes(int32_t frequency, int32_t volume, int32_t pan);
    void  GetAttributes(uint32_t* frequency, uint32_t* volume, int32_t* pan) const;
    /// Bytes of decoded 16-bit samples; false past the end.
    bool     SetPosition(uint64_t bytes);
    uint64_t GetPosition() const { return mCurrentFrame * BlockAlign(); }
    uint64_t GetLength() const { return mTotalFrames * BlockAlign(); }

    /// Adds `frames` output frames into `mix` (interleaved stereo), scaled by
    /// the stream's volume and the global one (0..100).
    void MixInto(int32_t* mix, int frames, int globalVolume);

private:
    struct Frame {
        int32_t left = 0;
        int32_t right = 0;
    };

    BassStream() = default;
    uint64_t BlockAlign() const { return static_cast<uint64_t>(mChannels) * 2; }
    /// The next decoded frame and its index; false at the end of a stream that does not loop.
    bool Pull(Frame* frame, uint64_t* index);
    bool Refill();
    void Prime();
    void UpdateStep();

    OggVorbis_File       mFile{};
    bool                 mFileOpen = false;
    int                  mChannels = 1;
    int                  mSourceRate = 44100;
    int                  mOutputRate = 44100;
    uint64_t             mTotalFrames = 0;
    State                mState = State::Stopped;
    bool                 mLooping = false;
    bool                 mEnded = false;
    int32_t              mVolume = 100;
    int32_t              mPan = 0;
    int32_t              mFrequency = 0;  // 0 = the file's own rate

    std::vector<int16_t> mDecoded;  // frames read ahead from the file
    size_t               mDecodedPos = 0;
    uint64_t             mPullIndex = 0;  // index of the next frame to come out of Pull
    Frame                mCurrent;
    Frame                mNext;
    bool                 mCurrentValid = false;
    bool                 mNextValid = false;
    uint64_t             mCurrentFrame = 0;
    uint64_t             mNextFrame = 0;
    uint64_t             mFraction = 0;  // 0.32 between current and next
    uint64_t             mStep = 1ull << 32;
};

} // namespace Talvo
