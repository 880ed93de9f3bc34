/*
 * Tracks the application's memory images and loads, shares and copies images. The display's
 * mCritSect guards both the image set and the shared image map. Threads asking for the same shared
 * image meet on one record: the first loads it, the others sleep on mSharedImageLoaded until
 * mLoading clears. Records without references are dropped later by CleanSharedImages. Where both
 * locks are needed, mCritSect is taken before mSharedImageLoadMutex, and changing that order in
 * one place could deadlock.
 */
#include "talvoappframework/app/TalvoAppBase.h"

#include "imagelib/Image.h"
#include "imagelib/ImageLib.h"
#include "talvoappframework/core/AutoCrit.h"
#include "talvoappframework/core/Common.h"
#include "talvoappframework/core/TalvoAssert.h"
#include "talvoappframework/display/DDInterface.h"
#include "talvoappframework/graphics/DDImage.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/SharedImage.h"

#include <memory>
#include <mutex>
#include <vector>

namespace Talvo {

void TalvoAppBase::AddMemoryImage(MemoryImage* image)
{
    // The display's lock guards the set: images need the display to exist.
    TALVO_ASSERT(mDDInterface != nullptr);
    AutoCrit lock(mDDInterface->mCritSect);
    mMemoryImageSet.insert(image);
}

void TalvoAppBase::RemoveMemoryImage(MemoryImage* image)
{
    TALVO_ASSERT(mDDInterface != nullptr);
    AutoCrit lock(mDDInterface->mCritSect);
    mMemoryImageSet.erase(image);
    Remove3DData(image);
}

void TalvoAppBase::Remove3DData(MemoryImage* image)
{
    if (mDDInterface != nullptr)
        mDDInterface->Remove3DData(image);
}

void TalvoAppBase::ReInitImages()
{
    if (mDDInterface == nullptr)
        return;  // no display yet, so no images
    // Under the lock: the loading thread may add images meanwhile.
    AutoCrit lock(mDDInterface->mCritSect);
    for (MemoryImage* image : mMemoryImageSet)
        image->ReInit();
}

void TalvoAppBase::DeleteNativeImageData()
{
    if (mDDInterface == nullptr)
        return;  // no display yet, so no images
    AutoCrit lock(mDDInterface->mCritSect);
    for (MemoryImage* image : mMemoryImageSet)
        image->DeleteNativeData();
}

void TalvoAppBase::DeleteExtraImageData()
{
    if (mDDInterface == nullptr)
        return;  // no display yet, so no images
    AutoCrit lock(mDDInterface->mCritSect);
    for (MemoryImage* image : mMemoryImageSet)
        image->DeleteExtraBuffers();
}

// Returns null when the file cannot be decoded; otherwise the caller owns the new image.
DDImage* TalvoAppBase::GetImage(const std::string& fileName, bool commitBits)
{
    std::unique_ptr<ImageLib::Image> decoded(ImageLib::GetImage(fileName, true));
    if (decoded == nullptr)
        return nullptr;
    DDImage* image = new DDImage(mDDInterface);
    image->mFilePath = fileName;
    image->SetBits(decoded->GetBits(), decoded->GetWidth(), decoded->GetHeight(), commitBits);
    return image;
}

SharedImageRef TalvoAppBase::GetSharedImage(const std::string& fileName, const std::string& variant, bool* isNew)
{
    // Upper-casing makes the lookup ignore case, so "ui/Button" and "UI/BUTTON" share one record.
    const SharedImageKey key(StringToUpper(fileName), StringToUpper(variant));
    SharedImageRef ref;
    SharedImage* record = nullptr;
    bool created = false;
    {
        AutoCrit lock(mDDInterface->mCritSect);
        auto [it, inserted] = mSharedImageMap.try_emplace(key);
        // This pointer is used after the lock is released, so the map must not move its elements
        // when others are added.
        record = &it->second;
        created = inserted;
        if (created) {
            std::lock_guard<std::mutex> loadLock(mSharedImageLoadMutex);
            // Marked before mCritSect is released, so no other thread can find the new record and
            // take it for loaded.
            record->mLoading = true;
        }
        ref = record;
    }
    if (isNew != nullptr)
        *isNew = created;

    if (created) {
        // Loaded outside the display's lock: the main thread keeps drawing.
        DDImage* image = !fileName.empty() && fileName[0] == '!' ? new DDImage(mDDInterface)
                                                                : GetImage(fileName, false);
        {
            AutoCrit lock(mDDInterface->mCritSect);
            std::lock_guard<std::mutex> loadLock(mSharedImageLoadMutex);
            // A failed load stores null and still clears mLoading. Waiters wake to a record
            // without an image, and later calls get the same record until it is cleaned away.
            record->mImage = image;
            record->mLoading = false;
        }
        mSharedImageLoaded.notify_all();
    } else {
        // Our reference keeps the record alive while we wait.
        std::unique_lock<std::mutex> loadLock(mSharedImageLoadMutex);
        // mCritSect must not be held here, since the loader needs it to publish the image. The
        // predicate also covers a load that finished before the wait began.
        mSharedImageLoaded.wait(loadLock, [record] { return !record->mLoading; });
    }
    return ref;
}

void TalvoAppBase::CleanSharedImages()
{
    if (mDDInterface == nullptr)
        return;  // no display yet, so no images
    AutoCrit lock(mDDInterface->mCritSect);
    // This runs on every update, so the map is walked only after the flag has been raised.
    if (!mSharedImagesReleased)
        return;
    std::vector<DDImage*> unused;
    for (auto it = mSharedImageMap.begin(); it != mSharedImageMap.end();) {
        // mLoading is written under both locks, so holding mCritSect alone is enough to read it.
        if (it->second.mRefCount == 0 && !it->second.mLoading) {
            unused.push_back(it->second.mImage);
            it = mSharedImageMap.erase(it);
        } else {
            ++it;
        }
    }
    mSharedImagesReleased = false;
    for (DDImage* image : unused)
        delete image;
}

DDImage* TalvoAppBase::CopyImage(Image* image, const TRect<int>& rect)
{
    DDImage* copy = new DDImage(mDDInterface);
    copy->Create(rect.mWidth, rect.mHeight);
    {
        Graphics g(copy);
        // The negative offset brings the rectangle's corner to the origin: with mX 10 and mY 20,
        // source pixel (10, 20) lands at (0, 0).
        g.DrawImage(image, -rect.mX, -rect.mY);
    }
    copy->CopyAttributes(image);
    return copy;
}

DDImage* TalvoAppBase::CopyImage(Image* image)
{
    return CopyImage(image, TRect<int>(0, 0, image->GetWidth(), image->GetHeight()));
}

} // namespace Talvo
