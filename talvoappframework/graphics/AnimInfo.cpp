/*
 * Works out an animation's frame order, per-frame delays and total time; Compute starts from the
 * type, the default delay and any delays or frame map already set, and the frame map it settles on
 * decides how many delays are kept.
 */
#include "talvoappframework/graphics/AnimInfo.h"

#include "talvoappframework/core/TalvoAssert.h"

#include <cstddef>

namespace Talvo {

void AnimInfo::SetPerFrameDelay(int frame, int delay)
{
    TALVO_ASSERT(frame >= 0);
    if (static_cast<int>(mPerFrameDelay.size()) <= frame)
        mPerFrameDelay.resize(static_cast<std::size_t>(frame) + 1, 0);
    mPerFrameDelay[static_cast<std::size_t>(frame)] = delay;
}

void AnimInfo::Compute(int numCels, int beginFrameDelay, int endFrameDelay)
{
    mNumCels = numCels <= 0 ? 1 : numCels;
    if (mFrameDelay <= 0)
        mFrameDelay = 1;

    if (mAnimType == AnimPingPong && mNumCels > 1) {
        mFrameMap.clear();
        for (int i = 0; i < numCels; ++i)
            mFrameMap.push_back(i);
        // The way back leaves out both end cels, so they do not show twice in a row: 4 cels give 0
        // 1 2 3 2 1, which is 6 frames.
        for (int i = numCels - 2; i >= 1; --i)
            mFrameMap.push_back(i);
    }
    // A frame map, given or built, decides the number of frames.
    if (!mFrameMap.empty())
        mNumCels = static_cast<int>(mFrameMap.size());

    if (beginFrameDelay > 0)
        SetPerFrameDelay(0, beginFrameDelay);
    // mNumCels is the frame count by now, so the 6 frames above take the end delay at index 5.
    if (endFrameDelay > 0)
        SetPerFrameDelay(mNumCels - 1, endFrameDelay);

    if (!mPerFrameDelay.empty()) {
        mPerFrameDelay.resize(static_cast<std::size_t>(mNumCels), 0);
        mTotalAnimTime = 0;
        for (int& delay : mPerFrameDelay) {
            if (delay <= 0)
                delay = mFrameDelay;
            mTotalAnimTime += delay;
        }
    } else {
        mTotalAnimTime = mFrameDelay * mNumCels;
    }

    if (!mFrameMap.empty())
        mFrameMap.resize(static_cast<std::size_t>(mNumCels), 0);
}

} // namespace Talvo
