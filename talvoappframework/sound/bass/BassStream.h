#pragma once
#include "talvoappframework/sound/bass/BassChannel.h"

#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Talvo {

/// One OGG stream, decoded while it plays and resampled to the output rate.
/// Positions are bytes of decoded 16-bit samples.
class BassStream : public BassChannel {
public:
    /// Null when the file is not an OGG Vorbis file of one or two channels.
    static std::unique_ptr<BassStream> Open(const std::string& path, int outputRate);
    ~BassStream() override;
    BassStream(const BassStream&) = delete;
    BassStream& operator=(const BassStream&) = delete;

    bool     IsMusic() const override { return false; }
    void     Play(bool restart) override;
    void     SetFlags(uint32_t flags) override;
    void     SetAttributes(int32_t frequency, int32_t volume, int32_t pan) override;
    void     GetAttributes(uint32_t* frequency, uint32_t* volume, int32_t* pan) const override;
    bool     SetPosition(uint64_t bytes) override;
    uint64_t GetPosition() const override { return mCurrentFrame * BlockAlign(); }
    uint64_t GetLength() const override { return mTotalFrames * BlockAlign(); }
    void     MixInto(int32_t* mix, int frames, int globalVolume) override;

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
    /// Back to the first frame for a looping stream; false for one that ends.
    bool Restart();
    void Prime();
    void UpdateStep();

    OggVorbis_File       mFile{};
    bool                 mFileOpen = false;
    int                  mChannels = 1;
    int                  mSourceRate = 44100;
    int                  mOutputRate = 44100;
    uint64_t             mTotalFrames = 0;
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
