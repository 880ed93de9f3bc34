#pragma once
#include <cstdint>

namespace ImageLib {

/// A decoded image file: width × height pixels 0xAARRGGBB, rows top to bottom
/// with no gap. The readers fill the fields directly.
class Image {
public:
    Image() = default;
    virtual ~Image();

    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    int       GetWidth() const { return mWidth; }
    int       GetHeight() const { return mHeight; }
    uint32_t* GetBits() const { return mBits; }

    int       mWidth = 0;
    int       mHeight = 0;
    uint32_t* mBits = nullptr;  // owned, allocated with new[]
};

} // namespace ImageLib
