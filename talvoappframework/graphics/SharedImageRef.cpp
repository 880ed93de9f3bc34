/*
 * Keeps a shared record's count in step with the references that hold it. Constructors and
 * assignments raise the count, and Release, which the destructor and every assignment use, lowers
 * it and leaves the reference empty, so calling it again is harmless.
 */
#include "talvoappframework/graphics/SharedImageRef.h"

#include "talvoappframework/graphics/DDImage.h"
#include "talvoappframework/graphics/SharedImage.h"
#include "talvoappframework/app/TalvoAppBase.h"

namespace Talvo {

// The copy's mOwnsUnshared stays false, so it never deletes the unshared image.
SharedImageRef::SharedImageRef(const SharedImageRef& other)
    : mSharedImage(other.mSharedImage), mUnsharedImage(other.mUnsharedImage)
{
    if (mSharedImage != nullptr)
        ++mSharedImage->mRefCount;
}

SharedImageRef::SharedImageRef(SharedImage* record) : mSharedImage(record)
{
    if (mSharedImage != nullptr)
        ++mSharedImage->mRefCount;
}

SharedImageRef::~SharedImageRef()
{
    Release();
}

void SharedImageRef::Release()
{
    if (mOwnsUnshared)
        delete mUnsharedImage;
    mUnsharedImage = nullptr;
    mOwnsUnshared = false;
    if (mSharedImage != nullptr) {
        // Testing the decrement's own result lets just one of several concurrent releases see 0.
        if (--mSharedImage->mRefCount == 0)
            gTalvoAppBase->mSharedImagesReleased = true;
        mSharedImage = nullptr;
    }
}

SharedImageRef& SharedImageRef::operator=(const SharedImageRef& other)
{
    // Otherwise Release would drop this reference's own unshared image.
    if (this == &other)
        return *this;
    SharedImage* record = other.mSharedImage;
    // Count the new record before releasing, in case both are the same.
    if (record != nullptr)
        ++record->mRefCount;
    Release();
    mSharedImage = record;
    return *this;
}

SharedImageRef& SharedImageRef::operator=(SharedImage* record)
{
    // Reassigning a record held once counts 1, 2, 1, never reaching 0 and raising the flag.
    ++record->mRefCount;
    Release();
    mSharedImage = record;
    return *this;
}

SharedImageRef& SharedImageRef::operator=(MemoryImage* image)
{
    Release();
    mUnsharedImage = image;
    return *this;
}

SharedImageRef::operator DDImage*()
{
    // An unshared image yields null here.
    return mSharedImage != nullptr ? mSharedImage->mImage : nullptr;
}

SharedImageRef::operator MemoryImage*()
{
    // The unshared image takes precedence.
    if (mUnsharedImage != nullptr)
        return mUnsharedImage;
    return mSharedImage != nullptr ? mSharedImage->mImage : nullptr;
}

SharedImageRef::operator Image*()
{
    return static_cast<MemoryImage*>(*this);
}

MemoryImage* SharedImageRef::operator->()
{
    return static_cast<MemoryImage*>(*this);
}

} // namespace Talvo
