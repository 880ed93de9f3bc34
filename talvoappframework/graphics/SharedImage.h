#pragma once
#include <atomic>

namespace Talvo {

class DDImage;

/// One record of the application's shared-image map.
class SharedImage {
public:
    SharedImage() = default;
    SharedImage(const SharedImage&) = delete;
    SharedImage& operator=(const SharedImage&) = delete;

    DDImage*         mImage = nullptr;  // owned by the application's map
    // References are copied on the loading thread and released on the main
    // thread, so the count is atomic.
    std::atomic<int> mRefCount{0};
    // Set while the request that made the record is still loading its image;
    // later requests wait for it. Written under the application's load lock.
    bool             mLoading = false;
};

} // namespace Talvo
