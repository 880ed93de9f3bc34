/*
 * Writes the two files a test font is made from, a text descriptor and a glyph image, and reports
 * whether the write worked.
 */
#include "tests/support/FontFixtures.h"

#include "imagelib/Image.h"
#include "imagelib/ImageLib.h"
#include "tests/support/TempHome.h"

namespace TalvoTest {

bool WriteDescriptor(const std::string& path, const std::wstring& text)
{
    std::string bytes = "\xFF\xFE";
    for (wchar_t c : text) {
        // Low byte first: 'A' becomes 41 00. Only the low 16 bits are kept, and no surrogate pairs
        // are formed.
        bytes += static_cast<char>(static_cast<uint32_t>(c) & 0xFF);
        bytes += static_cast<char>((static_cast<uint32_t>(c) >> 8) & 0xFF);
    }
    return WriteFile(path, bytes);
}

bool WriteGlyphSheet(const std::string& path, int width, int height, const std::function<uint32_t(int, int)>& pixel)
{
    ImageLib::Image image;
    image.mWidth = width;
    image.mHeight = height;
    image.mBits = new uint32_t[static_cast<size_t>(width) * static_cast<size_t>(height)];
    for (int y = 0; y < height; ++y) {
        // Calls pixel row by row from the top left, once per pixel.
        for (int x = 0; x < width; ++x)
            image.mBits[y * width + x] = pixel(x, y);
    }
    return ImageLib::WritePNGImage(path, &image);
}

} // namespace TalvoTest
