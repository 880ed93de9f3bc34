/*
 * Turns a PNG read through the pak layer into a new Image of 32-bit pixel words, or returns null
 * on failure. GetPNGImage opens and closes the file, ReadPng drives libpng, and a callback hands
 * libpng its bytes. Once the jump target is set, a libpng error, whether raised by the library or
 * by the checks here, lands in one cleanup block that frees the read struct and the pixels.
 */
#include "imagelib/ImageReaders.h"

#include "imagelib/Image.h"
#include "PakLib/PakInterface.h"

#include <csetjmp>
#include <cstdint>

#include <png.h>

namespace ImageLib {

namespace {

// libpng takes no result from this callback, so a short or failed read has to end in png_error,
// which jumps to ReadPng's setjmp and does not return.
void png_pak_read_data(png_structp png, png_bytep data, png_size_t length)
{
    PFILE* file = static_cast<PFILE*>(png_get_io_ptr(png));
    const int read = p_fread(data, 1, static_cast<int>(length), file);
    if (read < 0 || static_cast<png_size_t>(read) != length)
        png_error(png, "Read Error");
}

// Between setjmp and a library error jump there is only plain C data: a long
// jump must not skip a destructor.
Image* ReadPng(PFILE* file)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return nullptr;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    uint32_t* volatile bits = nullptr;  // volatile: set after setjmp, freed after the jump
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        delete[] bits;
        return nullptr;
    }

    png_set_read_fn(png, file, png_pak_read_data);
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    // Rejected before anything is allocated: bits is still null when the jump lands, and delete[]
    // on null does nothing.
    if (!IsAcceptedSize(width, height))
        png_error(png, "Image too large");

    // Every layout comes out as 8-bit blue, green, red, alpha: the pixel word.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_palette_to_rgb(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // png_read_row writes a full row without knowing the buffer's size, so a width of 100 must
    // give exactly 400 bytes.
    if (png_get_rowbytes(png, info) != size_t(width) * 4)
        png_error(png, "Unexpected row size");

    bits = new uint32_t[size_t(width) * height];
    // An interlaced file takes several passes over the same rows, each filling in more pixels, so
    // the buffer must persist between passes.
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, reinterpret_cast<png_bytep>(bits + size_t(y) * width), nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);

    Image* image = new Image;
    image->mWidth = static_cast<int>(width);
    image->mHeight = static_cast<int>(height);
    image->mBits = bits;
    return image;
}

} // namespace

Image* GetPNGImage(const std::string& fileName)
{
    PFILE* file = p_fopen(fileName.c_str(), "rb");
    if (file == nullptr)
        return nullptr;
    Image* image = ReadPng(file);
    p_fclose(file);
    return image;
}

} // namespace ImageLib
