#pragma once
#include "talvoappframework/SharedImageRef.h"  // GetSharedImage returns it by value
#include "talvoappframework/TRect.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace Talvo {

class DDImage;
class DDInterface;
class Image;
class MemoryImage;
class SharedImage;

/// The application object: here only its image registry and shared images.
class TalvoAppBase {
public:
    TalvoAppBase();
    virtual ~TalvoAppBase();
    TalvoAppBase(const TalvoAppBase&) = delete;
    TalvoAppBase& operator=(const TalvoAppBase&) = delete;

    void AddMemoryImage(MemoryImage* image);
    /// Also drops the image's hardware textures.
    void RemoveMemoryImage(MemoryImage* image);
    void Remove3DData(MemoryImage* image);
    bool Is3DAccelerated();

    virtual void ReInitImages();
    virtual void DeleteNativeImageData();
    virtual void DeleteExtraImageData();

    /// Null when the file does not load; the caller owns the result.
    virtual DDImage* GetImage(const std::string& fileName, bool commitBits);
    /// One record per (file name, variant), letter case ignored. A name
    /// beginning with '!' gives an empty image for its user to fill. A
    /// request for a record another thread is still loading waits for it.
    virtual SharedImageRef GetSharedImage(const std::string& fileName, const std::string& variant, bool* isNew);
    /// Deletes the records nobody refers to; cheap when nothing was released.
    void CleanSharedImages();

    /// New images; the caller owns them.
    DDImage* CopyImage(Image* image, const TRect<int>& rect);
    DDImage* CopyImage(Image* image);

    using SharedImageKey = std::pair<std::string, std::string>;

    DDInterface*                          mDDInterface;        // owned, deleted in ~TalvoAppBase
    unsigned char                         mAddClampTable[512]; // i for i < 256, else 255
    std::set<MemoryImage*>                mMemoryImageSet;     // not owned
    std::map<SharedImageKey, SharedImage> mSharedImageMap;     // guarded by the display's lock
    std::atomic<bool>                     mSharedImagesReleased;

private:
    // Waiting for a record another request is still loading. The display's
    // lock is not held while the file loads, so it cannot be waited on.
    std::mutex              mSharedImageLoadMutex;
    std::condition_variable mSharedImageLoaded;
};

/// The one application object; set by its constructor.
extern TalvoAppBase* gTalvoAppBase;

} // namespace Talvo
