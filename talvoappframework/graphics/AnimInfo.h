#pragma once
#include <vector>

namespace Talvo {

enum AnimType { AnimNone = 0, AnimOnce = 1, AnimPingPong = 2, AnimLoop = 3 };

/// How the cels of an image follow each other. Delays are in the caller's
/// time unit; nothing here interprets them.
class AnimInfo {
public:
    AnimInfo() = default;
    AnimInfo(const AnimInfo&) = default;
    AnimInfo& operator=(const AnimInfo&) = default;

    /// Lengthens the list with zeros when needed; frame must not be negative.
    void SetPerFrameDelay(int frame, int delay);
    /// Fills in the frame map, the per-frame delays and the total time.
    /// Delays of 0 or less mean "none".
    void Compute(int numCels, int beginFrameDelay, int endFrameDelay);

    int              mAnimType = AnimNone;
    int              mFrameDelay = 1;
    int              mNumCels = 1;
    std::vector<int> mPerFrameDelay;  // empty: every frame takes mFrameDelay
    std::vector<int> mFrameMap;       // empty: frame i shows cel i
    int              mTotalAnimTime = 0;
};

} // namespace Talvo
