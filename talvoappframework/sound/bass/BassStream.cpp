/*
 * Decodes an OGG Vorbis file on demand and resamples it to the output rate by linear interpolation
 * between two neighbouring frames. Refill reads samples into mDecoded, Pull takes frames out of it
 * with their index, and MixInto steps mFraction from mCurrent towards mNext, pulling a new frame
 * at each whole step. SetPosition moves the decoder and mPullIndex together and then calls Prime,
 * which drops the read-ahead and loads the pair afresh.
 */
#include "talvoappframework/sound/bass/BassStream.h"

#include "talvoappframework/sound/bass/bass.h"

#include <algorithm>

namespace Talvo {

std::unique_ptr<BassStream> BassStream::Open(const std::string& path, int outputRate)
{
    std::unique_ptr<BassStream> stream(new BassStream);
    if (ov_fopen(path.c_str(), &stream->mFile) < 0)
        return nullptr;
    // From here the destructor must call ov_clear, also when the checks below refuse the file.
    stream->mFileOpen = true;
    const vorbis_info* info = ov_info(&stream->mFile, -1);
    const ogg_int64_t total = ov_pcm_total(&stream->mFile, -1);
    if (info == nullptr || info->channels < 1 || info->channels > 2 || info->rate < 1 || total < 0)
        return nullptr;
    stream->mChannels = info->channels;
    stream->mSourceRate = static_cast<int>(info->rate);
    stream->mOutputRate = outputRate;
    stream->mTotalFrames = static_cast<uint64_t>(total);
    stream->UpdateStep();
    stream->Prime();
    return stream;
}

BassStream::~BassStream()
{
    if (mFileOpen)
        ov_clear(&mFile);
}

// The step is source frames per output frame in 32.32 fixed point: 22050 Hz into 44100 gives 0.5,
// or 2147483648. A frequency under 100 means the file's own rate.
void BassStream::UpdateStep()
{
    const double rate = mFrequency >= 100 ? mFrequency : mSourceRate;
    mStep = static_cast<uint64_t>(rate / mOutputRate * 4294967296.0);
}

// Makes up to eight reads, so that holes and the wrap of a looping stream are passed over without
// spinning on data that yields nothing.
bool BassStream::Refill()
{
    mDecoded.resize(4096);
    mDecodedPos = 0;
    for (int attempt = 0; attempt < 8; ++attempt) {
        int link = 0;
        const long got = ov_read(&mFile, reinterpret_cast<char*>(mDecoded.data()),
                                 static_cast<int>(mDecoded.size() * sizeof(int16_t)), 0, 2, 1, &link);
        if (got > 0) {
            const vorbis_info* info = ov_info(&mFile, link);
            if (info == nullptr || info->channels != mChannels)
                return false;  // a chained link of another layout: treat as the end
            // The count is in bytes; shrinking the buffer to it lets Pull see where the real
            // samples end.
            mDecoded.resize(static_cast<size_t>(got) / sizeof(int16_t));
            return true;
        }
        if (got == 0 && !Restart())
            return false;
        // a hole in the data: read on
    }
    return false;
}

bool BassStream::Restart()
{
    // The end: a looping stream goes on with its first frame, no gap.
    if (!mLooping || mTotalFrames == 0 || ov_pcm_seek(&mFile, 0) != 0)
        return false;
    mPullIndex = 0;
    return true;
}

bool BassStream::Pull(Frame* frame, uint64_t* index)
{
    // The length the file declares ends the track, even where a broken file
    // decodes to more: a position never passes the length.
    if (mPullIndex >= mTotalFrames) {
        if (!Restart())
            return false;
        mDecodedPos = mDecoded.size();  // what was read ahead lies past the end
    }
    const size_t frameSamples = static_cast<size_t>(mChannels);
    if (mDecodedPos + frameSamples > mDecoded.size() && !Refill())
        return false;
    frame->left = mDecoded[mDecodedPos];
    frame->right = mChannels == 2 ? mDecoded[mDecodedPos + 1] : frame->left;
    mDecodedPos += frameSamples;
    *index = mPullIndex++;
    return true;
}

// Expects the decoder and mPullIndex to stand at the wanted frame. Two frames are loaded because
// interpolation needs a neighbour; on the last frame of a non-looping stream mNextValid is false,
// and with none left the stream counts as ended.
void BassStream::Prime()
{
    mDecoded.clear();
    mDecodedPos = 0;
    mFraction = 0;
    mCurrentValid = Pull(&mCurrent, &mCurrentFrame);
    mNextValid = mCurrentValid && Pull(&mNext, &mNextFrame);
    mEnded = !mCurrentValid;
}

bool BassStream::SetPosition(uint64_t bytes)
{
    // Rounds down to a whole frame: in stereo a frame is 4 bytes, so byte 10 means frame 2. The
    // length itself is accepted.
    const uint64_t frame = bytes / BlockAlign();
    if (frame > mTotalFrames || ov_pcm_seek(&mFile, static_cast<ogg_int64_t>(frame)) != 0)
        return false;
    mPullIndex = frame;
    Prime();
    // Nothing could be pulled, so the index is set by hand and GetPosition reports the requested
    // place.
    if (!mCurrentValid)
        mCurrentFrame = frame;
    return true;
}

void BassStream::Play(bool restart)
{
    // A stream that has played to its end starts again from the beginning.
    if (restart || mEnded)
        SetPosition(0);
    mState = State::Playing;
}

void BassStream::SetFlags(uint32_t flags)
{
    mLooping = (flags & BASS_SAMPLE_LOOP) != 0;
}

void BassStream::SetAttributes(int32_t frequency, int32_t volume, int32_t pan)
{
    if (frequency >= 0) {
        mFrequency = frequency;
        UpdateStep();
    }
    if (volume >= 0)
        mVolume = std::min(volume, 100);
    if (pan >= -100)
        mPan = std::min(pan, 100);
}

void BassStream::GetAttributes(uint32_t* frequency, uint32_t* volume, int32_t* pan) const
{
    if (frequency != nullptr)
        *frequency = static_cast<uint32_t>(mFrequency >= 100 ? mFrequency : mSourceRate);
    if (volume != nullptr)
        *volume = static_cast<uint32_t>(mVolume);
    if (pan != nullptr)
        *pan = mPan;
}

void BassStream::MixInto(int32_t* mix, int frames, int globalVolume)
{
    if (mState != State::Playing)
        return;
    // Read at every block, so a volume change is heard within one device buffer.
    const int64_t gain = static_cast<int64_t>(mVolume) * globalVolume;  // of 10000
    // Pan weakens the opposite side: volume 50 under global 80 gives 4000, and pan 50 cuts the
    // left to 2000 while the right stays at 4000.
    const int64_t leftGain = mPan > 0 ? gain * (100 - mPan) / 100 : gain;
    const int64_t rightGain = mPan < 0 ? gain * (100 + mPan) / 100 : gain;
    for (int i = 0; i < frames; ++i) {
        if (!mCurrentValid) {
            // Out of frames: the position becomes the length, the rest of the block gets nothing
            // from this stream, and mEnded makes the next Play rewind.
            mCurrentFrame = mTotalFrames;
            mEnded = true;
            mState = State::Stopped;
            return;
        }
        Frame value = mCurrent;
        if (mNextValid && mFraction != 0) {
            // The top 16 bits of the fraction are the weight: halfway is 32768, and a difference
            // of 1000 then adds 500.
            const int64_t f = static_cast<int64_t>(mFraction >> 16);
            value.left += static_cast<int32_t>(((mNext.left - mCurrent.left) * f) >> 16);
            value.right += static_cast<int32_t>(((mNext.right - mCurrent.right) * f) >> 16);
        }
        mix[i * 2] += static_cast<int32_t>(value.left * leftGain / 10000);
        mix[i * 2 + 1] += static_cast<int32_t>(value.right * rightGain / 10000);
        mFraction += mStep;
        // A step above one source frame passes several here: at 88200 Hz into 44100, two per
        // output frame. The break keeps Pull from being called again after the end; the next pass
        // or block then stops the channel.
        while (mFraction >= (1ull << 32)) {
            mFraction -= 1ull << 32;
            mCurrent = mNext;
            mCurrentFrame = mNextFrame;
            mCurrentValid = mNextValid;
            if (!mCurrentValid)
                break;
            mNextValid = Pull(&mNext, &mNextFrame);
        }
    }
}

} // namespace Talvo
