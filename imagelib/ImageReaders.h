#pragma once
#include <cstddef>
#include <string>

// The per-format readers behind GetImage. Each takes the complete file name
// and returns a new image or null; they are internal to the layer (and its
// tests and fuzz targets).

// A damaged header must not make a reader allocate gigabytes. The fuzz build
// lowers the cap so that a tiny input cannot push one run past the fuzzer's
// memory limit; the code path is the same.
#ifndef TALVO_IMAGE_MAX_SIDE
#define TALVO_IMAGE_MAX_SIDE 16384
#endif

namespace ImageLib {

class Image;

constexpr int kMaxImageSide = TALVO_IMAGE_MAX_SIDE;

/// True when width × height is a size the readers accept (1..cap each side).
inline bool IsAcceptedSize(size_t width, size_t height)
{
    return width >= 1 && height >= 1 && width <= static_cast<size_t>(kMaxImageSide) &&
           height <= static_cast<size_t>(kMaxImageSide);
}

Image* GetTGAImage(const std::string& fileName);
Image* GetJPEGImage(const std::string& fileName);
Image* GetPNGImage(const std::string& fileName);
Image* GetGIFImage(const std::string& fileName);
Image* GetJPEG2000Image(const std::string& fileName);

} // namespace ImageLib
