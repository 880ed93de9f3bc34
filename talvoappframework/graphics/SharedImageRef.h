#pragma once

namespace Talvo {

class DDImage;
class Image;
class MemoryImage;
class SharedImage;

/// A counted reference to a shared-image record, or an uncounted one to a
/// memory image somebody else keeps. The last release of a record only
/// raises the application's clean-up flag; CleanSharedImages deletes it.
class SharedImageRef {
public:
    SharedImageRef() = default;
    SharedImageRef(const SharedImageRef& other);
    explicit SharedImageRef(SharedImage* record);
    ~SharedImageRef();

    void Release();

    /// An unshared image of other is not taken over.
    SharedImageRef& operator=(const SharedImageRef& other);
    /// record must not be null.
    SharedImageRef& operator=(SharedImage* record);
    SharedImageRef& operator=(MemoryImage* image);

    operator DDImage*();
    operator MemoryImage*();
    operator Image*();
    MemoryImage* operator->();

    SharedImage* mSharedImage = nullptr;
    MemoryImage* mUnsharedImage = nullptr;
    bool         mOwnsUnshared = false;  // never set in this system
};

} // namespace Talvo
