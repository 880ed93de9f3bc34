/*
 * Loads a TGA file from the pak layer into a new Image, accepting only uncompressed 32-bit pixels
 * with the one descriptor value tested below. The header is checked first, then the optional
 * blocks are skipped and the pixels are read in one go. Each failure closes the file and returns
 * null.
 */
#include "imagelib/ImageReaders.h"

#include "imagelib/Image.h"
#include "PakLib/PakInterface.h"

#include <bit>
#include <cstdint>
#include <cstdio>

namespace ImageLib {

namespace {

// The pixel words are read straight from the file's blue, green, red, alpha.
static_assert(std::endian::native == std::endian::little);

constexpr int kHeaderSize = 18;
constexpr uint8_t kTopLeftEightAlphaBits = 0x28;
constexpr uint8_t kUncompressedTrueColour = 2;

// Joins two bytes, low byte first, so 0x80 0x02 gives 0x0280, or 640. Working by bytes also avoids
// an unaligned read at odd header offsets such as 5.
unsigned ReadU16(const uint8_t* p)
{
    return static_cast<unsigned>(p[0]) | (static_cast<unsigned>(p[1]) << 8);
}

} // namespace

Image* GetTGAImage(const std::string& fileName)
{
    PFILE* file = p_fopen(fileName.c_str(), "rb");
    if (file == nullptr)
        return nullptr;

    uint8_t header[kHeaderSize];
    if (p_fread(header, 1, kHeaderSize, file) != kHeaderSize) {
        p_fclose(file);
        return nullptr;
    }
    const unsigned idLength = header[0];
    const unsigned colorMapType = header[1];
    const unsigned imageType = header[2];
    const unsigned colorMapLength = ReadU16(header + 5);
    const unsigned colorMapEntryBits = header[7];
    const size_t width = ReadU16(header + 12);
    const size_t height = ReadU16(header + 14);
    const unsigned bitsPerPixel = header[16];
    const unsigned descriptor = header[17];

    // Only uncompressed true colour: other types store their pixels otherwise.
    if (imageType != kUncompressedTrueColour || bitsPerPixel != 32 || descriptor != kTopLeftEightAlphaBits ||
        !IsAcceptedSize(width, height)) {
        p_fclose(file);
        return nullptr;
    }

    // The pixels follow the image ID and the colour map, when the file has them.
    long skip = static_cast<long>(idLength);
    // A true colour file may still carry a colour map. Entry sizes round up to whole bytes: 256
    // entries of 15 bits take (15 + 7) / 8 = 2 bytes each, so 512 are skipped.
    if (colorMapType != 0)
        skip += static_cast<long>(colorMapLength) * ((colorMapEntryBits + 7) / 8);
    if (skip > 0 && p_fseek(file, skip, SEEK_CUR) != 0) {
        p_fclose(file);
        return nullptr;
    }

    const size_t count = width * height;
    uint32_t* bits = new uint32_t[count];
    // The element size is 4, so the result counts pixels rather than bytes and is compared with
    // count.
    const int read = p_fread(bits, 4, static_cast<int>(count), file);
    p_fclose(file);
    if (read < 0 || static_cast<size_t>(read) != count) {
        delete[] bits;
        return nullptr;
    }

    Image* image = new Image;
    image->mWidth = static_cast<int>(width);
    image->mHeight = static_cast<int>(height);
    image->mBits = bits;
    return image;
}

} // namespace ImageLib
