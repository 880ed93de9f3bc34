/*
 * Checks PNG reading and writing through real temporary files. The decode table pairs a
 * description of an encoded PNG with the exact 0xAARRGGBB pixels expected, covering colour types,
 * bit depths, transparency and interlacing. A second table feeds damaged or oversized files that
 * must give null. The writer is tested by reading its output back with the same reader, and then
 * by images and paths it has to refuse.
 */
#include "imagelib/ImageLib.h"
#include "imagelib/ImageReaders.h"

#include "imagelib/Image.h"
#include "tests/imagelib/ImageFixtures.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include <png.h>

using ImageLibTest::EncodePng;
using ImageLibTest::Pixels;
using ImageLibTest::PngDescription;

namespace {

std::unique_ptr<ImageLib::Image> ReadPng(const std::string& bytes)
{
    const std::string path = TalvoTest::MakeTempDir("png") + "/a.png";
    EXPECT_TRUE(TalvoTest::WriteFile(path, bytes));
    return std::unique_ptr<ImageLib::Image>(ImageLib::GetPNGImage(path));
}

// The width is widened to size_t before multiplying, so the pixel count is not computed in int.
Pixels PixelsOf(const ImageLib::Image& image)
{
    return Pixels(image.GetBits(), image.GetBits() + size_t(image.GetWidth()) * image.GetHeight());
}

// Fills in the common fields and leaves palette, transparency and interlacing at their defaults
// for the caller to set. The rows are packed bytes as PNG stores them, so their length depends on
// depth and colour type, not just on width.
PngDescription DescribePng(int width, int height, int colorType, int bitDepth, std::vector<uint8_t> rows)
{
    PngDescription description;
    description.width = width;
    description.height = height;
    description.colorType = colorType;
    description.bitDepth = bitDepth;
    description.rows = std::move(rows);
    return description;
}

} // namespace

struct PngCase {
    const char*    name;
    PngDescription description;
    Pixels         expected;
};
void PrintTo(const PngCase& c, std::ostream* os) { *os << c.name; }

std::vector<PngCase> PngCases()
{
    PngDescription palette = DescribePng(3, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2});
    // Three RGB entries, used by the indices 0, 1, 2. Entry 0 with alpha 0x00 becomes 0x00FF0000:
    // its red must survive although the pixel is fully clear. Entry 1 with alpha 0x80 becomes
    // 0x8000FF00.
    palette.palette = {0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x10, 0x20, 0x30};
    palette.transparency = {0x00, 0x80};  // the third entry stays opaque
    // Nine by nine is one more than the 8 × 8 tile of PNG interlacing, so the pass pattern has to
    // repeat in both directions. The values run from 0 to 240 in steps of 3 without wrapping, so
    // no two pixels match and a misplaced one shows.
    PngDescription interlaced = DescribePng(9, 9, PNG_COLOR_TYPE_GRAY, 8, {});
    Pixels interlacedPixels;
    for (int i = 0; i < 81; ++i) {
        interlaced.rows.push_back(static_cast<uint8_t>(i * 3));
        const uint32_t g = static_cast<uint32_t>(i * 3);
        interlacedPixels.push_back(0xFF000000u | g << 16 | g << 8 | g);
    }
    interlaced.interlaced = true;
    // In the two-bit case 0x1B is 00 01 10 11, and each value is scaled by 85 to 0x00, 0x55, 0xAA,
    // 0xFF. The sixteen-bit case keeps the high byte of each channel: 0x34FF gives 0x34, where
    // rounding would give 0x35. File order is red, green, blue, alpha, while the expected pixels
    // carry alpha in the top byte.
    return {
        {"RgbAlpha", DescribePng(2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {0x10, 0x20, 0x30, 0x40, 0xFF, 0xFE, 0xFD, 0x00}),
         {0x40102030, 0x00FFFEFD}},
        {"RgbGetsOpaqueAlpha", DescribePng(2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6}), {0xFF010203, 0xFF040506}},
        {"PaletteWithTransparency", palette, {0x00FF0000, 0x8000FF00, 0xFF102030}},
        {"Grey", DescribePng(2, 1, PNG_COLOR_TYPE_GRAY, 8, {0x00, 0x7F}), {0xFF000000, 0xFF7F7F7F}},
        {"GreyBelowEightBits", DescribePng(4, 1, PNG_COLOR_TYPE_GRAY, 2, {0x1B}), {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF}},
        {"GreyAlpha", DescribePng(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {0x33, 0x44}), {0x44333333}},
        {"SixteenBitsStripped", DescribePng(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, {0x12, 0x00, 0x34, 0xFF, 0x56, 0x01, 0x78, 0x80}),
         {0x78123456}},
        {"InterlacedComesOutInOrder", interlaced, interlacedPixels},
    };
}

class PngDecodeTest : public ::testing::TestWithParam<PngCase> {};

TEST_P(PngDecodeTest, GivesExactPixels)
{
    const PngCase& c = GetParam();
    auto image = ReadPng(EncodePng(c.description));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), c.description.width);
    EXPECT_EQ(image->GetHeight(), c.description.height);
    EXPECT_EQ(PixelsOf(*image), c.expected);
}

INSTANTIATE_TEST_SUITE_P(PngReader, PngDecodeTest, ::testing::ValuesIn(PngCases()),
                         [](const auto& i) { return std::string(i.param.name); });

std::string WithWidth(unsigned width)
{
    std::string bytes = EncodePng(DescribePng(1, 1, PNG_COLOR_TYPE_GRAY, 8, {0}));
    // IHDR is the first chunk: length at 8, width's low half at 18.
    ImageLibTest::PatchU16(&bytes, 18, width, true);
    // The checksum covers the patched width, so it is recomputed; otherwise the file could be
    // refused for a bad CRC before its width mattered.
    ImageLibTest::FixPngChunkCrc(&bytes, 8);
    return bytes;
}

struct BadPngCase {
    const char* name;
    std::string bytes;
};
// Keeps failure messages to the case name instead of a dump of the file bytes.
void PrintTo(const BadPngCase& c, std::ostream* os) { *os << c.name; }

class BadPngTest : public ::testing::TestWithParam<BadPngCase> {};

TEST_P(BadPngTest, GivesNull)
{
    EXPECT_EQ(ReadPng(GetParam().bytes), nullptr);
}

// Signature and IHDR take 8 + 25 = 33 bytes, so cutting at 40 ends inside the next chunk's
// eight-byte header, before any pixel data. RowsMissing declares 1000 grey pixels, a row of 1001
// bytes with its filter byte, but the compressed data still holds the 2 bytes of a one-pixel row.
INSTANTIATE_TEST_SUITE_P(
    PngReader, BadPngTest,
    ::testing::Values(BadPngCase{"Empty", ""}, BadPngCase{"NotPng", "GIF89a and so on"},
                      BadPngCase{"Truncated", EncodePng(DescribePng(2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6})).substr(0, 40)},
                      BadPngCase{"WiderThanCap", WithWidth(ImageLib::kMaxImageSide + 1)},
                      BadPngCase{"RowsMissing", WithWidth(1000)}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(PngWriter, WrittenFileReadsBackIdentical)
{
    const int width = 37, height = 5;
    ImageLib::Image image;
    image.mWidth = width;
    image.mHeight = height;
    image.mBits = new uint32_t[width * height];
    // The fixed seed gives the same pixels on every run. Random alpha matters too: a writer that
    // premultiplied colour or dropped it under low alpha would fail the comparison.
    std::mt19937 rng(3);
    for (int i = 0; i < width * height; ++i)
        image.mBits[i] = static_cast<uint32_t>(rng());

    const std::string path = TalvoTest::MakeTempDir("pngw") + "/shot.png";
    ASSERT_TRUE(ImageLib::WritePNGImage(path, &image));
    std::unique_ptr<ImageLib::Image> back(ImageLib::GetPNGImage(path));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetWidth(), width);
    EXPECT_EQ(back->GetHeight(), height);
    EXPECT_EQ(PixelsOf(*back), Pixels(image.mBits, image.mBits + width * height));
}

TEST(PngWriter, FailuresReturnFalse)
{
    // Left as constructed, with no size or pixels set, in a folder that does exist.
    ImageLib::Image empty;
    const std::string dir = TalvoTest::MakeTempDir("pngw");
    EXPECT_FALSE(ImageLib::WritePNGImage(dir + "/empty.png", &empty));
    EXPECT_FALSE(ImageLib::WritePNGImage(dir + "/null.png", nullptr));

    // A valid one-pixel image, so the failures below come from the destination. /dev/full on Linux
    // can be opened but refuses written data for lack of space.
    ImageLib::Image one;
    one.mWidth = one.mHeight = 1;
    one.mBits = new uint32_t[1]{0xFF000000};
    EXPECT_FALSE(ImageLib::WritePNGImage(dir + "/no/such/folder/a.png", &one));
    // A full disk surfaces as a write error, not as success.
    EXPECT_FALSE(ImageLib::WritePNGImage("/dev/full", &one));
}
