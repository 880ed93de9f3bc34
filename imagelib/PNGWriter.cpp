#include "imagelib/ImageLib.h"

#include "imagelib/Image.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>

#include <png.h>

namespace ImageLib {

namespace {

// Plain C data only between setjmp and a library error jump.
bool WritePng(FILE* file, const Image* image)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }

    png_init_io(png, file);
    png_color_8 significant = {};
    significant.red = 8;
    significant.green = 8;
    significant.blue = 8;
    significant.alpha = 8;
    png_set_sBIT(png, info, &significant);
    // The library refuses a zero or oversized width or height with an error jump.
    png_set_IHDR(png, info, static_cast<png_uint_32>(image->GetWidth()), static_cast<png_uint_32>(image->GetHeight()),
                 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);

    const size_t width = static_cast<size_t>(image->GetWidth());
    for (int y = 0; y < image->GetHeight(); ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(image->GetBits() + size_t(y) * width));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool WritePNGImage(const std::string& fileName, const Image* image)
{
    if (image == nullptr || image->GetBits() == nullptr || image->GetWidth() <= 0 || image->GetHeight() <= 0)
        return false;
    FILE* file = std::fopen(fileName.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = WritePng(file, image);
    // Data still buffered can fail to reach the disk only at close.
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

} // namespace ImageLib
